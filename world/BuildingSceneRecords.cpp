// The lines a building writes into a scene file, the records of its own it reads back, and its
// count at the start of a level read from one.
#include "host/Log.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "platform/SceneText.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Grid.h"

#include <cstring>
#include <vector>

namespace {

// Both outputs start at -1, so with no current grid the SetMapCoord and RallyPoint lines carry -1
// -1.
void CellOf(const Vec3& position, int* column, int* row)
{
    *column = *row = -1;
    const Grid* grid = CurrentGrid();
    if (grid) grid->WorldToCell(position, column, row);
}

// Turns a cell back into a world position for reading. With no current grid it converts through a
// temporary Grid built with fixed arguments instead.
Vec3 CellCorner(int column, int row)
{
    const Grid* grid = CurrentGrid();
    if (grid) return grid->CellToWorld(column, row);
    Grid level(128, 2.5f);
    return level.CellToWorld(column, row);
}

}  // namespace

// Any value other than the three named alignments, out-of-range ones included, is written as
// NEUTRAL.
const char* AlignmentWord(int alignment)
{
    switch (alignment) {
    case ALIGN_FRIENDLY: return "FRIENDLY";
    case ALIGN_ENEMY: return "ENEMY";
    case ALIGN_PLAYER: return "PLAYER";
    default: return "NEUTRAL";
    }
}

// A null file writes nothing. Otherwise the file is wrapped in a SceneText and the SceneText
// overload writes the block.
void Building::SaveToScene(FILE* file)
{
    if (!file) return;
    SceneText out(file);
    SaveToScene(out);
}

void Building::SaveToScene(SceneText& out)
{
    // Opens the building's block with the definition's name when there is one, else the building's
    // own name. The block is closed by the empty line written last.
    out.Text("AddBuilding\t\t\t").Text(definition ? definition->name : name).Char('\n');
    // An empty name would take the next line's first word for the name.
    if (name[0]) out.Text("SetName\t\t\t\t").Text(name).Char('\n');
    // The scene's number for this building. BuildingState and BuildingUnits name other entities by
    // these same numbers, which the reader turns back with EntityOfSaveNumber.
    out.Text("SaveId\t\t\t\t").Int(TheScene.SaveNumberOf(this)).Char('\n');
    // Health and its maximum go on one line; the single uniform scale is written three times, once
    // per axis.
    const float hull[] = {health, maxHealth}, scales[] = {scale, scale, scale};
    out.Exacts("SetBothHealth\t\t\t", hull, 2, "\n");
    if (yaw != 0.0f) out.Exacts("SetRotate\t\t\t", &yaw, 1, "\n");
    out.Exacts("SetScale\t\t\t", scales, 3, "\n");
    int column, row;
    // The position is stored as a column and row, not as world coordinates.
    CellOf(GetPosition(), &column, &row);
    out.Text("SetMapCoord\t\t\t").Int(column).Char(' ').Int(row).Char('\n');
    out.Text("SetAlignment\t\t").Text(AlignmentWord(alignment)).Char('\n');
    if (TheGame) TheGame->WriteControlGroups(this, out);
    if (discovered) out.Text("SetVisited\t\t1\n");
    if (flags & ENTITY_OBJECT_OF_INTEREST) out.Text("SetFlag\t\t\t\tENTITY_OBJECT_OF_INTEREST\n");
    // Before the unit it may hold, whose lines the reader takes for that unit's.
    SaveStateToScene(out);
    if (stateFlags & BUILDING_RALLY_POINT) {
        CellOf(rallyPoint, &column, &row);
        out.Text("RallyPoint\t\t\t").Int(column).Char(' ').Int(row).Char('\n');
    }
    // Only one work line is written: constructing or disabled write their progress to four places
    // and nothing else. Otherwise the first matching definition flag wins, so a definition
    // carrying several of them writes only the first.
    if (buildState == BUILD_STATE_CONSTRUCTING) {
        out.Text("BuildState\t\t\tConstructing\t").Fixed(buildProgress, 4).Char('\n');
    } else if (buildState == BUILD_STATE_DISABLED) {
        out.Text("BuildState\t\t\tDisabled\t\t").Fixed(buildProgress, 4).Char('\n');
    } else if (definition) {
        uint32_t kind = definition->flags;
        if ((kind & BUILD_UNIT_FACTORY) && buildQueue && buildQueue->count > 0) {
            // Count, timer to three places, then each queued type name followed by two spaces. A
            // null entry is written as "none", which the reader looks up like any name and keeps
            // only if the registry finds it.
            out.Text("BuildQueue\t").Int(buildQueue->count).Char('\t').Fixed(productionTimer, 3).Char('\t');
            for (PooledList<AgentType*>::Node* node = buildQueue->head; node; node = node->next)
                out.Text(node->value ? node->value->name : "none").Text("  ");
            out.Char('\n');
        } else if (kind & BUILD_RESEARCH_COMPUTER) {
            out.Text("Research\t").Int(researchKind).Char('\t').Fixed(researchTimer, 2).Char('\n');
        } else if ((kind & BUILD_UNIT_UPGRADER) && HeldUnit()) {
            // Upgrader and recycler write their own line and then the held unit's whole block, so
            // that unit's lines follow this building's.
            out.Text("UpgraderFlags\t").Int((int)chosenUpgrades).Char('\n');
            HeldUnit()->SaveToScene(out);
        } else if ((kind & BUILD_UNIT_RECYCLER) && HeldUnit()) {
            out.Text("Recycler\t").Fixed(recycleTimer, 2).Char('\n');
            HeldUnit()->SaveToScene(out);
        }
    }
    // The empty line ends the building's block.
    out.Char('\n');
}

// A null file writes nothing; otherwise this defers to the SceneText overload, as SaveToScene
// does.
void Building::SaveStateToScene(FILE* file)
{
    if (!file) return;
    SceneText out(file);
    SaveStateToScene(out);
}

void Building::SaveStateToScene(SceneText& out)
{
    // The nineteen floats follow in a fixed order that ReadBuildingState's pointer table copies
    // index by index. Any change to the order here has to be made there too.
    out.Text("BuildingState\t\t").Int((int)stateFlags).Char(' ').Int(buildState).Char(' ').Exact(buildProgress);
    const float clocks[] = {actionTimer, ventTimer,   researchTimer, recycleTimer, upgradeTotalTime,
                            headAngle,   phaseAngle,  bobOffset,     productionTimer, tickTimer,
                            tickJitter,  ageTimers[0], ageTimers[1], sinceReset,   shield,
                            maxShield,   rallyPoint.x, rallyPoint.y, rallyPoint.z};
    out.Exacts(" ", clocks, sizeof clocks / sizeof clocks[0], "");
    // (Its ground decal is the drawing's: a loaded building lays its own. The unit it holds is
    // written with it, and taken back by its lines.)
    const Entity* linked = HeldUnit() ? nullptr : linkedEntity.Get();
    out.Char(' ').Int(researchKind).Char(' ').Int((int)chosenUpgrades).Char(' ').Int(spawnedTotal).Char(' ');
    out.Int(TheScene.SaveNumberOf(linked)).Char('\n');
    // The agent count, then each agent's save number on the same line.
    out.Text("BuildingUnits\t\t").Int(agents.count);
    for (const PooledList<Entity*>::Node* node = agents.head; node; node = node->next)
        out.Char(' ').Int(TheScene.SaveNumberOf(node->value));
    out.Char('\n');
}

namespace {

// One BuildingState line as read, kept whole so the deferred restore can capture a copy. The link
// defaults to -1 and every clock to zero.
struct BuildingValues {
    int stateFlags = 0, buildState = 0, researchKind = 0, chosenUpgrades = 0, spawnedTotal = 0, linked = -1;
    float buildProgress = 0.0f;
    float clocks[19] = {};
};

bool ReadBuildingState(Building* building, SceneRecordInput& in)
{
    BuildingValues v;
    // The && chain stops at the first failed read, so whole reports whether every field of the
    // line was present.
    bool whole = in.Int(&v.stateFlags) && in.Int(&v.buildState) && in.Float(&v.buildProgress);
    for (float& clock : v.clocks) whole = whole && in.Float(&clock);
    whole = whole && in.Int(&v.researchKind) && in.Int(&v.chosenUpgrades) && in.Int(&v.spawnedTotal) &&
            in.Int(&v.linked);
    // A short line is logged and nothing from it is applied, not even the fields that did read. It
    // still returns true, so the keyword counts as handled.
    if (!whole) {
        Log("WARNING: the state of %s in the save is cut short: it goes on without it\n", building->name);
        return true;
    }
    // The values are applied later, through PutBackOnceSettled, so v is captured by value: the
    // local is gone once this returns.
    TheScene.PutBackOnceSettled(building, [v](Entity* entity) {
        Building* b = static_cast<Building*>(entity);
        // What a building is never a preview once in the level.
        b->stateFlags = (uint32_t)v.stateFlags & ~BUILDING_PREVIEW;
        b->buildState = v.buildState;
        b->buildProgress = v.buildProgress;
        // The shield is summed by the world: read aside, then set.
        float shield = b->shield;
        float* const clocks[] = {&b->actionTimer,     &b->ventTimer,    &b->researchTimer, &b->recycleTimer,
                                 &b->upgradeTotalTime, &b->headAngle,   &b->phaseAngle,    &b->bobOffset,
                                 &b->productionTimer, &b->tickTimer,    &b->tickJitter,    &b->ageTimers[0],
                                 &b->ageTimers[1],    &b->sinceReset,   &shield,           &b->maxShield,
                                 &b->rallyPoint.x,    &b->rallyPoint.y, &b->rallyPoint.z};
        // Index i here matches index i of the writer's clocks array. For example, index 14 lands
        // in the local shield, and 16 to 18 are the rally point's x, y and z.
        for (size_t i = 0; i < sizeof clocks / sizeof clocks[0]; ++i) *clocks[i] = v.clocks[i];
        b->shield = shield;
        b->researchKind = v.researchKind;
        b->chosenUpgrades = (uint32_t)v.chosenUpgrades;
        b->spawnedTotal = v.spawnedTotal;
        // The unit it holds came back with its own lines.
        if (v.linked >= 0 || !b->HeldUnit()) b->linkedEntity.Set(TheScene.EntityOfSaveNumber(v.linked));
    });
    return true;
}

bool ReadBuildingUnits(Building* building, SceneRecordInput& in)
{
    int count = 0;
    // With no count the agent list is left as it was.
    if (!in.Int(&count)) return true;
    std::vector<int> numbers;
    // Numbers are read until count or the first failed read. Those past BUILDING_AGENT_NODES are
    // still consumed but dropped.
    for (int i = 0, number = -1; i < count && in.Int(&number); ++i)
        if (numbers.size() < (size_t)BUILDING_AGENT_NODES) numbers.push_back(number);
    TheScene.PutBackOnceSettled(building, [numbers](Entity* entity) {
        // In place of those settling found again by their spawn point: the same units, in the
        // order they were made.
        Building* b = static_cast<Building*>(entity);
        // The list is rebuilt from scratch. Numbers that resolve to no entity are skipped, so the
        // list can end up shorter than the count.
        b->agents.Clear();
        for (int number : numbers)
            if (Entity* made = TheScene.EntityOfSaveNumber(number)) b->agents.PushBack(made);
    });
    return true;
}

}  // namespace

// Returns true for every keyword handled here, even when its values are missing or unusable. It
// returns false only for keywords not listed.
bool Building::ReadSceneRecord(const char* keyword, SceneRecordInput& in)
{
    if (strcmp(keyword, "BuildingState") == 0) return ReadBuildingState(this, in);
    if (strcmp(keyword, "BuildingUnits") == 0) return ReadBuildingUnits(this, in);
    if (strcmp(keyword, "RallyPoint") == 0) {
        int column = 0, row = 0;
        if (in.Int(&column) && in.Int(&row)) {
            // The rally point becomes the cell's world position from CellCorner, unlike the exact
            // coordinates carried in BuildingState.
            rallyPoint = CellCorner(column, row);
            stateFlags |= BUILDING_RALLY_POINT;
        }
        return true;
    }
    if (strcmp(keyword, "BuildState") == 0) {
        char state[32] = "";
        in.Word(state, sizeof state);
        float progress = 0.0f;
        in.Float(&progress);
        // An unknown or missing state word changes nothing: the progress read with it is dropped,
        // and buildState and buildProgress keep their values.
        if (strcmp(state, "Constructing") == 0) {
            buildState = BUILD_STATE_CONSTRUCTING;
        } else if (strcmp(state, "Disabled") == 0) {
            buildState = BUILD_STATE_DISABLED;
        } else {
            return true;
        }
        buildProgress = progress;
        return true;
    }
    if (strcmp(keyword, "BuildQueue") == 0) {
        int count = 0;
        float timer = 0.0f;
        // Without a count and a timer, the existing queue and timer are left untouched.
        if (!in.Int(&count) || !in.Float(&timer)) return true;
        AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
        // If no queue can be had, the names are still read but none is kept.
        PooledList<AgentType*>* queue = EnsureBuildQueue();
        if (queue) queue->Clear();
        // The count is the file's word: never more names are taken than a queue holds.
        for (int i = 0; i < count && i < BUILD_QUEUE_NODES; ++i) {
            char typeName[128] = "";
            // Reading also stops at the first missing word. Unknown names are skipped without
            // disturbing the rest: count 3 with A, an unknown name, B gives the queue A, B.
            if (!in.Word(typeName, sizeof typeName)) break;
            AgentType* type = registry ? registry->FindType(typeName) : nullptr;
            if (type && queue) queue->PushBack(type);
        }
        productionTimer = timer;
        return true;
    }
    if (strcmp(keyword, "Research") == 0) {
        in.Int(&researchKind);
        in.Float(&researchTimer);
        return true;
    }
    if (strcmp(keyword, "UpgraderFlags") == 0) {
        int word = 0;
        // The upgrade bits pass through int both ways, matching the writer's cast.
        if (in.Int(&word)) chosenUpgrades = (uint32_t)word;
        return true;
    }
    if (strcmp(keyword, "Recycler") == 0) {
        in.Float(&recycleTimer);
        return true;
    }
    return false;
}

void Building::RestoreAtLevelStart()
{
    // Every vent shows on its ground what was drawn from it, a pump on it or not: a vent the
    // builder drew dry looks spent, one half drawn looks low.
    for (Entity* vent = TheScene.FirstInCategory(CATEGORY_TERRAIN, 0); vent; vent = TheScene.NextInCategory()) {
        if (!(vent->flags & ENTITY_FUEL)) continue;
        // For example, health 0.05 picks picture 0; 40 of 100 (0.4) picks picture 1; above half
        // keeps the current splat. The ratio is only taken when the maximum is above zero.
        if (vent->health < 0.11f)
            SwapVentSplat(vent, 0);
        else if (vent->GetMaxHealth() > 0.0f && vent->health / vent->GetMaxHealth() <= 0.5f)
            SwapVentSplat(vent, 1);
    }
    const Grid* grid = CurrentGrid();
    // Only player buildings that are ready and not yet completed get OnCompleted(true). Buildings
    // still constructing or already completed are passed over.
    for (Scene::Node* node = TheScene.FirstInList(SEGMENT_BUILDING); node; node = TheScene.NextInList(node)) {
        Entity* entity = node->value;
        if (!entity || !(entity->flags & ENTITY_BUILDING) || entity->alignment != ALIGN_PLAYER) continue;
        Building* building = static_cast<Building*>(entity);
        if (building->buildState != BUILD_STATE_READY || building->completed) continue;
        building->OnCompleted(true);
        const BuildItem* definition = building->definition;
        // Deep mines also link to the flagged cell found around them. The link is set even when
        // none is found, which clears an earlier one.
        if (!definition || !(definition->flags & BUILD_DEEP_MINE) || !grid) continue;
        Entity* patch = grid->FindFlaggedCellAround(building);
        building->linkedEntity.Set(patch);
        if (!patch) continue;
        // The same 0.11 threshold the vent pass uses for a spent vent.
        if (patch->health < 0.11f) building->stateFlags |= BUILDING_VENT_DEPLETED;
    }
}
