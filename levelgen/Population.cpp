// The third stage of a random level: the layout and the kind grid become the level's contents.
#include "levelgen/MapGenerator.h"

#include "campaign/MissionCatalogue.h"
#include "campaign/MissionRecord.h"
#include "host/Log.h"
#include "host/Random.h"
#include "host/System.h"
#include "levelgen/Growth.h"
#include "levelgen/LevelGenerator.h"
#include "levelgen/MissionObjects.h"
#include "mechanics/EventManager.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Objectives.h"
#include "mechanics/Scene.h"
#include "mechanics/ViewHooks.h"
#include "platform/Files.h"
#include "platform/MathUtil.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Grid.h"

#include <cstdio>
#include <new>

namespace {

// Null when the level has no objectives list, so callers that write to the result skip those
// writes.
Objective* AddObjectiveText(const char* text, int type, const char* target)
{
    return TheObjectives ? TheObjectives->AddObjective(text, type, target) : nullptr;
}

// A creature spawner with its ground splat; the splat stays when a saved scene brings the
// spawner back. Only a nest an objective asks for is marked as the player's target: the
// level's own lairs are dangers, not destinations.
void CreateSpawner(const char* name, const Vec3& at, int level, bool loading, bool objective)
{
    if (!loading) {
        Building* spawner = TheScene.CreateBuilding(name);
        if (spawner) {
            spawner->SetPosition(at);
            spawner->flags |= ENTITY_PLACED | (objective ? ENTITY_OBJECT_OF_INTEREST : 0u);
            // Health grows with the mission level, which Populate clamps to zero or more.
            RaiseHealthForLevel(spawner, level);
        }
    }
    const BuildItemList* catalogue = TheGame ? TheGame->buildItems : nullptr;
    const BuildItem* item = catalogue ? catalogue->FindByName(name) : nullptr;
    char texture[MAX_PATH_TEXT], normal[MAX_PATH_TEXT];
    // The build item's first splat texture is used unless the item is unknown, its name is empty,
    // or it reads "none" in any case; the normal map then comes from the second entry under the
    // same folder.
    if (item && StrICmp(item->splatTextures[0], "none") != 0 && item->splatTextures[0][0]) {
        snprintf(texture, sizeof texture, "data/textures/splats/%s", item->splatTextures[0]);
        snprintf(normal, sizeof normal, "data/textures/splats/%s", item->splatTextures[1]);
    } else {
        CopyText(texture, sizeof texture, "data/textures/splats/splat_default.dds");
        CopyText(normal, sizeof normal, "data/textures/splats/splat_default_sn.dds");
    }
    // The splat is laid 0.05 above the given point, and it is made on a load as well as on a fresh
    // build.
    TheScene.AddSplat("splatXLarge", texture, normal, Vec3(at.x, at.y + 0.05f, at.z), 64);
}

void PlaceRig(Agent* rig, const Vec3& start, bool loading)
{
    if (!rig) return;
    rig->SetPosition(start);
    // With its move target at its own position, the rig starts standing still.
    rig->moveTarget = start;
    // Placed: its first update puts it on the ground and in its cell.
    rig->flags |= ENTITY_PLACED;
    // A rig that already carries ENTITY_PLAYER keeps its flags, class word and alignment; any
    // other rig is made a living player agent under AI, with the scan class bit.
    if (!(rig->flags & ENTITY_PLAYER)) {
        rig->flags |= ENTITY_PLAYER;
        rig->flags &= ~ENTITY_DEAD;
        rig->flags |= ENTITY_AGENT | ENTITY_AI;
        rig->alignment = ALIGN_PLAYER;
        rig->classWord |= AGENT_CLASS_SCAN;
    }
    // Only a fresh build adds the rig to the scene; a load only moves and flags it.
    if (!loading) TheScene.AddEntity(rig);
}

// Turns each objective site of the layout into an objective text, placed contents, or both,
// depending on the objective's type and target.
void PlaceObjectiveSites(const LevelGenerator& layout, int level, bool loading)
{
    char text[64];
    for (int i = 0; i < layout.objectiveSiteCount; ++i) {
        const Objective* o = layout.siteObjectives[i];
        if (!o) continue;
        const IntPoint site = layout.objectiveSites[i];
        // A site of (-1, -1) has no map point: its objective text is still added, but nothing is
        // placed for it.
        const bool placed = site != IntPoint(-1, -1);
        const Vec3 at = placed ? MapPointToWorld(site.x, site.y) : Vec3();
        Objective* added = nullptr;
        // Only the build, mining and discover cases keep the objective they add in `added`, so
        // only they get the layout objective's target count copied onto it at the end of the loop.
        switch (o->type) {
        case OBJECTIVE_BUILD:
            FormatObjectiveText(text, sizeof text, "Build %d %s", o->targetCount, o->target);
            added = AddObjectiveText(text, o->type, o->target);
            break;
        case OBJECTIVE_MINING:
            FormatObjectiveText(text, sizeof text, "Mine %s %d", o->target, o->targetCount);
            added = AddObjectiveText(text, o->type, o->target);
            break;
        case OBJECTIVE_DISCOVER_ORE:
            FormatObjectiveText(text, sizeof text, "Discover %d %s", o->targetCount, o->target);
            added = AddObjectiveText(text, o->type, o->target);
            break;
        case OBJECTIVE_ELIMINATE_ENEMIES:
            // A creature_nest target becomes a spawner marked as the player's target, then goes on
            // to the Eliminate text below.
            if (StrICmp(o->target, "creature_nest") == 0) {
                if (placed) CreateSpawner(o->target, at, level, loading, true);
            } else if (StrNICmp(o->target, "Elite_", 6) == 0) {
                if (placed && !loading) {
                    Agent* elite = TheScene.CreateAgent(o->target, true);
                    if (elite) {
                        elite->SetPosition(at);
                        elite->flags |= ENTITY_PLACED | ENTITY_OBJECT_OF_INTEREST;
                        RaiseHealthForLevel(elite, level);
                        ScaleEnemyForDifficulty(elite);
                        elite->botLevel = level;
                    }
                }
                if (placed && TheMissionObjects) TheMissionObjects->PlaceObject(o->target, at, 0.0f, level, loading, o);
            } else if (StrICmp(o->target, "scavengers") != 0) {
                if (placed && TheMissionObjects) TheMissionObjects->PlaceObject(o->target, at, 0.0f, level, loading, o);
                break;
            }
            FormatObjectiveText(text, sizeof text, "Eliminate %s", o->target);
            AddObjectiveText(text, o->type, o->target);
            break;
        default:
            // Every other objective type adds no text and only places its mission object.
            if (placed && TheMissionObjects) TheMissionObjects->PlaceObject(o->target, at, 0.0f, level, loading, o);
            break;
        }
        if (added) added->targetCount = o->targetCount;
    }
}

// Copies every event of the mission into the event manager as a new event that the manager owns
// and that starts enabled.
void CopyMissionEvents(const MissionRecord& mission)
{
    if (!TheEvents) return;
    for (int i = 0; i < mission.eventCount; ++i) {
        const MissionEvent* from = mission.events[i];
        if (!from) continue;
        MissionEvent* event = new (std::nothrow) MissionEvent();
        // An allocation failure stops the copying, so the events after it are left out.
        if (!event) return;
        CopyText(event->name, sizeof event->name, from->name);
        event->flags = from->flags | MISSION_EVENT_OWNED | MISSION_EVENT_ENABLED;
        for (int c = 0; c < from->conditionCount; ++c)
            if (const EventCondition* fc = from->conditions[c]) event->AddCondition(fc->type, fc->name, fc->value);
        for (int a = 0; a < from->actionCount; ++a) {
            const EventAction* fa = from->actions[a];
            // A null action entry, or one the event refuses, is skipped; AddAction is given only
            // type, giver and text, so the two values are copied after it.
            EventAction* action = fa ? event->AddAction(fa->type, fa->giver, fa->text) : nullptr;
            if (action) {
                action->values[0] = fa->values[0];
                action->values[1] = fa->values[1];
            }
        }
        for (int o = 0; o < from->objectiveCount; ++o) event->AddObjective(from->objectives[o]);
        // When the manager refuses the event, it is still this function's to delete.
        if (!TheEvents->Add(event)) delete event;
    }
}

// Adds an EndGame event only when no registered event already has the objectives-complete
// condition. Populate calls this after CopyMissionEvents, so a mission's own end event is found
// first.
void AddEndEvent(const MissionRecord* mission)
{
    if (!TheEvents || TheEvents->FindByConditionType(CONDITION_OBJECTIVES_COMPLETE)) return;
    MissionEvent* event = new (std::nothrow) MissionEvent();
    if (!event) return;
    CopyText(event->name, sizeof event->name, "EndGame");
    event->flags = MISSION_EVENT_ENABLED | MISSION_EVENT_OWNED;
    event->AddCondition(CONDITION_OBJECTIVES_COMPLETE, "none", 0);
    // The end action gets the mission's faction as giver, or "none" when there is no mission.
    event->AddAction(ACTION_END_GAME, mission ? mission->faction : "none", "<generic_end>");
    if (!TheEvents->Add(event)) delete event;
}

// The grass of a junction: none where nothing grows, dry grass wherever it is not said
// otherwise.
const char* JunctionGrass(const char* environment)
{
    if (StrICmp(environment, "moon") == 0 || StrICmp(environment, "lava") == 0) return nullptr;
    if (StrICmp(environment, "forest") == 0 || StrICmp(environment, "winter") == 0) return "grass";
    if (StrICmp(environment, "alien") == 0) return "grass_alien";
    return "grass_dry";
}

// Fills one map cell of the given kind; a cell of any other kind is left empty.
void PopulateCell(int kind, const Vec3& at, const char* environment, int level, bool loading)
{
    switch (kind) {
    case KIND_JUNCTION: {
        if (!TheGrowthDB) return;
        Vec3 ground = at;
        // Growth is planted at the terrain height under the point, not at the raised height
        // Populate passes in, and it is planted on a load too.
        ground.y = TheTerrain.GetHeight(at);
        TheGrowthDB->CreateInstance("forest", ground, false);
        if (const char* grass = JunctionGrass(environment)) TheGrowthDB->CreateInstance(grass, ground, false);
        return;
    }
    case KIND_GUARD_POST: {
        static const char* const guards[4] = {"scav_melee", "scav_small", "scav_brute", "scav_leader"};
        // The guard type is drawn before the loading check, so a load takes as many values from
        // Rand as a fresh build and every later draw stays the same; the ore and fuel draws follow
        // the same order.
        const char* type = guards[Rand() % 4];
        if (loading) return;
        if (Agent* guard = TheScene.CreateAgent(type, true)) {
            guard->SetPosition(at);
            guard->flags |= ENTITY_PLACED;
            ScaleEnemyForDifficulty(guard);
        }
        return;
    }
    case KIND_ORE: {
        char name[32];
        // 1 + Rand() % 4 names res_ore_1 to res_ore_4. The amount is 150 times 2 to 5, so 300 to
        // 750, and it is used as both health and maximum health.
        snprintf(name, sizeof name, "res_ore_%d", 1 + Rand() % 4);
        int oreType = Rand() % 3;
        float amount = 150.0f * (float)(2 + Rand() % 4);
        // The draw is scaled by 32768 into degrees: a draw of 16384 gives 180.
        float heading = (float)Rand() / 32768.0f * 360.0f;
        if (loading) return;
        if (Entity* ore = TheScene.AddResource(name, at, oreType)) {
            ore->maxHealth = amount;
            ore->health = amount;
            TurnEntity(ore, heading);
        }
        return;
    }
    case KIND_FUEL: {
        // 1000 plus 100 times 1 to 5 gives the vent 1100 to 1500.
        float amount = 1000.0f + 100.0f * (float)(1 + Rand() % 5);
        if (loading) return;
        if (Entity* vent = TheScene.AddFuelVent("res_fuel", at)) {
            vent->maxHealth = amount;
            vent->health = amount;
        }
        return;
    }
    case KIND_LAIR:
        // A lair's spawner carries no target mark, and its splat is made even on a load.
        CreateSpawner(PickCreatureSpawner(environment), at, level, loading, false);
        return;
    case KIND_DROPSHIP:
        if (loading) return;
        if (Building* dropship = TheScene.CreateBuilding("Scavenger_dropship")) {
            dropship->SetPosition(at);
            dropship->flags |= ENTITY_PLACED;
        }
        return;
    default:
        return;
    }
}

// A mission that asks for the end of the scavengers means every one the level starts with, not
// only the guards of a camp: each carries the mark the objective counts. Raiders that land
// later are not asked for.
void MarkScavengersForObjective(const MissionRecord* mission)
{
    bool asked = false;
    // A null mission, or null objective entries, leave `asked` false, and nothing is marked.
    for (int i = 0; mission && i < mission->objectiveCount; ++i) {
        const Objective* o = mission->objectives[i];
        asked |= o && o->type == OBJECTIVE_ELIMINATE_ENEMIES && StrICmp(o->target, "scavengers") == 0;
    }
    if (!asked) return;
    for (Entity* e = TheScene.FirstEntity(SEGMENTS_AGENTS); e; e = TheScene.NextEntity()) {
        Agent* agent = static_cast<Agent*>(e);
        // brainKind is read through the cast only after the ENTITY_AGENT test passes, by
        // short-circuit evaluation.
        if ((e->flags & ENTITY_AGENT) && e->alignment == ALIGN_ENEMY && agent->brainKind == BRAIN_ENEMY)
            agent->classWord |= AGENT_OBJECTIVE;
    }
    // EndIteration closes the walk that FirstEntity opened, and it is reached even when no agent
    // matched.
    TheScene.EndIteration();
}

void PlaceBridges(const LevelGenerator& layout)
{
    // With no crossings, no random draw is taken.
    if (layout.crossingCount < 1) return;
    // One draw picks the metal or the plain mesh set for every bridge of the level.
    const char* ending = Rand() % 2 == 0 ? "_metal.txt" : ".txt";
    char bridge[MAX_PATH_TEXT], trim[MAX_PATH_TEXT];
    snprintf(bridge, sizeof bridge, "data/mesh/doodads/bridge_6w%s", ending);
    snprintf(trim, sizeof trim, "data/mesh/doodads/bridge_6w_trim%s", ending);
    FixPath(bridge);
    FixPath(trim);
    for (int k = 0; k < layout.crossingCount; ++k) {
        const int river = layout.crossingRivers[k];
        // A crossing whose river index is out of range, or whose river has a parameter above zero,
        // gets no bridge.
        if (river < 0 || river >= layout.riverCount || layout.riverParameter[river] > 0.0f) continue;
        const Vec3 at = MapPointToWorld(layout.crossingPoints[k].x, layout.crossingPoints[k].y);
        // Crossings of a river along a column turn both meshes by -90 degrees; all others keep 0.
        const float turn = layout.riverOrientation[river] == RIVER_ALONG_COLUMN ? -90.0f : 0.0f;
        for (const char* mesh : {bridge, trim}) {
            Entity* entity = TheScene.CreateMeshEntity(mesh, &at, 0);
            if (!entity) continue;
            TurnEntity(entity, turn);
            // The test compares pointers, since the loop hands out the two arrays themselves; only
            // the bridge mesh, not the trim, gets ENTITY_COLLISION.
            if (mesh == bridge) entity->flags |= ENTITY_COLLISION;
            // An entity the scene will not link is deleted here.
            if (!TheScene.LinkEntity(entity)) delete entity;
        }
    }
}

// The level opens looking down on the map's middle from the south.
void ResetCamera()
{
    LevelView view;
    view.eye = Vec3(0.0f, 40.5f, 40.5f);
    view.yaw = PI;
    view.pitch = -1.0471975803375244f;
    view.distance = 43.14967727661133f;
    TheViewHooks->OpenView(view);
}

}  // namespace

// Converts a layout cell to a world point with x mirrored. Without a grid, each cell is 2.5 wide
// starting from -160: cell 64 maps to 0, and cell 0 maps to -160, which the mirror turns into 160.
Vec3 MapPointToWorld(int x, int y)
{
    const Grid* grid = CurrentGrid();
    Vec3 p = grid ? grid->CellToWorld(x, y) : Vec3(x * 2.5f - 160.0f, 0.0f, y * 2.5f - 160.0f);
    p.x = -p.x;
    return p;
}

const char* PickCreatureSpawner(const char* environmentName)
{
    static const char* const spawners[] = {"spawn_stump",  "creature_cave", "spawn_holes", "spawn_nest",
                                           "spawn_mantis", "spawn_spider",  "spawn_bio",   "spawn_flying"};
    // The draw is taken even where the environment overrides it. Alien always gives spawn_bio and
    // lava gives spawn_flying; elsewhere only the first six names can come.
    int index = Rand() % 6;
    if (StrICmp(environmentName, "alien") == 0) index = 6;
    if (StrICmp(environmentName, "lava") == 0) index = 7;
    return spawners[index];
}

void MapGenerator::Populate(bool loading)
{
    // The layout is copied whole, and everything below reads that copy.
    const LevelGenerator layout = TheLevelGenerator;
    // The generator's own environment name wins over the current environment whenever it is not
    // empty.
    const char* environment = environmentName[0] ? environmentName : CurrentEnvironmentName();
    const MissionRecord* mission = MissionCatalogue::GetCurrentMission();
    // A negative mission level counts as 0, as does a missing mission.
    const int level = mission ? std::max(mission->level, 0) : 0;

    PlaceRig(rig, MapPointToWorld(layout.startPoint.x, layout.startPoint.y), loading);
    PlaceObjectiveSites(layout, level, loading);
    // Mission events are copied before AddEndEvent, so it finds a mission's own
    // objectives-complete event and adds no second one.
    if (mission) CopyMissionEvents(*mission);
    // Named sites are placed with no objective attached; with no mission objects manager, none of
    // them is placed.
    for (int i = 0; i < layout.namedSiteCount; ++i) {
        if (!TheMissionObjects) break;
        const IntPoint site = layout.namedSites[i];
        TheMissionObjects->PlaceObject(layout.siteNames[i], MapPointToWorld(site.x, site.y), 0.0f, level, loading,
                                       nullptr);
    }
    AddEndEvent(mission);

    // The kind grid is read as mapWidth by mapWidth, row by row; cells at KIND_START or below hold
    // nothing to place.
    if (!kinds.empty()) {
        for (int y = 0; y < mapWidth; ++y)
            for (int x = 0; x < mapWidth; ++x) {
                const int kind = kinds[(size_t)y * mapWidth + x];
                if (kind <= KIND_START) continue;
                Vec3 at = MapPointToWorld(x, y);
                at.y += 0.05f;
                PopulateCell(kind, at, environment, level, loading);
            }
    }
    // Scavengers are marked only on a fresh build, after the guard posts have made them, so every
    // enemy the level starts with gets the mark.
    if (!loading) MarkScavengersForObjective(mission);
    Growth::ApplyEnvironmentDefinition(environment);
    PlaceBridges(layout);
    GenerateHeightImage();
    ResetCamera();
    heightsReady = 0;
}
