// What a ready building does with each tick, by the flags of its definition.
#include "campaign/MissionCatalogue.h"
#include "campaign/MissionRecord.h"
#include "campaign/PlayerProfile.h"
#include "host/Random.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "mechanics/ScreenHooks.h"
#include "platform/ConfigFile.h"
#include "platform/MathUtil.h"
#include "platform/StringTable.h"
#include "render/IndexedMesh.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/AgentCombat.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Effects.h"
#include "world/Grid.h"
#include "world/GridQueries.h"
#include "world/MissionHooks.h"
#include "world/WeaponDef.h"
#include "world/WorldQueries.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>

namespace {

// Seconds of actionTimer that must pass, strictly more, before UpdateIncome pays out the
// definition's ore, fuel and credits and sets the timer back to zero.
constexpr float INCOME_PERIOD = 5.0f;
// UpdateDeepMine draws once each time ventTimer, counted down by the tick length it is given,
// reaches zero, and then sets it back to this many seconds.
constexpr float VENT_PERIOD = 1.0f;
// Measured on the ground plane (x and z only), so a unit's height does not matter for healing.
constexpr float HEAL_RANGE = 6.0f;
// Multiplied by the tick length, after the power-node bonus, so each tick heals a share of this.
constexpr float HEAL_PER_SECOND = 5.0f;
// The turret fires only once actionTimer exceeds this. Fire resets actionTimer to zero.
constexpr float FIRE_PERIOD = 3.0f;

// Picked by Rand() % 5 when a spawner's type is "rand_scav", so the array must keep exactly five
// names.
const char* const RANDOM_SCAVENGERS[] = {"scav_melee", "scav_small", "scav_leader", "scav_brute", "scav_flamer"};

// The current mission's level, or 0 when there is none. A positive level raises the health of
// spawned units.
int CurrentMissionLevel()
{
    MissionRecord* mission = MissionCatalogue::GetCurrentMission();
    return mission ? mission->level : 0;
}

// A unit of the pool made for the level: type, side and place, settled by its first update.
}  // namespace

// Checks the stored pointer against the stored id directly rather than through the Scene, because
// a held unit has been unlinked from the level's lists. It must also be a live agent.
Agent* Building::HeldUnit() const
{
    Entity* held = linkedEntity.entity;
    return held && held->id == linkedEntity.id && (held->flags & ENTITY_AGENT) && held->IsAlive()
               ? static_cast<Agent*>(held)
               : nullptr;
}

namespace {

// A move order for a unit made this frame: it settles on the ground at its first update, and
// only then takes up the point waiting in its queue.
void SendNewUnit(Agent* agent, const Vec3& point)
{
    // Clearing first leaves the rally point as the only order waiting.
    agent->moveQueue.Clear();
    agent->moveQueue.Push(point);
}

Agent* MakeAgentAt(const char* typeName, int alignment, const Vec3& corner)
{
    // On any failure the caller gets null. An agent the Scene refuses goes back to the type
    // registry's pool rather than being left unowned.
    Agent* agent = TheScene.CreateAgent(typeName, false);
    if (!agent) return nullptr;
    agent->alignment = alignment;
    Vec3 position = corner;
    // The corner's own height is replaced by the terrain height, so the unit starts on the ground.
    position.y = TheTerrain.GetHeight(position);
    agent->SetPosition(position);
    agent->flags |= ENTITY_PLACED;
    if (!TheScene.AddEntity(agent)) {
        if (TheGame && TheGame->agentTypes) TheGame->agentTypes->ReturnAgent(agent);
        return nullptr;
    }
    return agent;
}

// Counts live agents and prunes dead or unresolvable ones in the same pass. previous advances only
// past kept nodes, so Unlink always gets the real predecessor.
int LiveAgents(PooledList<Entity*>& agents)
{
    int live = 0;
    PooledList<Entity*>::Node* previous = nullptr;
    for (PooledList<Entity*>::Node* node = agents.head; node;) {
        PooledList<Entity*>::Node* next = node->next;
        Entity* agent = node->value;
        // An agent that died or went back to the pool makes room for the next.
        if (!agent || !agent->IsAlive() || !TheScene.Resolve(agent, agent->id)) {
            agents.Unlink(previous, node);
        } else {
            ++live;
            previous = node;
        }
        node = next;
    }
    return live;
}

}  // namespace

// Square r has 2r+1 cells a side and is scanned whole, inner cells included, column by column from
// its low corner. It returns the first cell without an occupant.
bool FindCellOnGrowingSquares(int column, int row, Vec3* out)
{
    const Grid* grid = CurrentGrid();
    if (!grid) return false;
    // r is capped at the grid size, so the search ends even on a full grid.
    for (int r = 1; r <= grid->size; ++r)
        for (int i = -r; i <= r; ++i)
            for (int j = -r; j <= r; ++j) {
                const GridCell* cell = grid->GetCell(column + i, row + j);
                // GetCell gives null outside the grid; those cells are skipped, not treated as an
                // end.
                if (!cell || cell->occupant) continue;
                *out = grid->CellToWorld(column + i, row + j);
                return true;
            }
    return false;
}

// The tick length is not used here; only actionTimer paces the payout. The status text is
// rewritten on every tick.
void Building::UpdateIncome(float)
{
    const BuildItem* d = definition;
    if (actionTimer > INCOME_PERIOD) {
        actionTimer = 0.0f;
        if (PlayerProfile* profile = GetPlayerProfile()) {
            profile->AddOre((float)d->resourceOre);
            profile->AddFuel((float)d->resourceFuel);
            profile->credits += d->resourceCredits;
        }
    }
    // Shows the definition's rates, not the amounts earned so far.
    snprintf(statusText, sizeof statusText, "Pow:%d Met:%d Fuel:%d Cr:%d", d->resourcePower, d->resourceOre,
             d->resourceFuel, d->resourceCredits);
}

void Building::UpdateDeepMine(float t)
{
    ventTimer -= t;
    if (ventTimer > 0.0f) return;
    ventTimer = VENT_PERIOD;
    if (stateFlags & BUILDING_VENT_DEPLETED) return;
    // A mine standing on no fuel patch has nothing to draw from.
    Entity* patch = linkedEntity.Get();
    if (!patch) return;
    // Example: a level-2 mine while power is short gives amount 1.5. With research level 2 it adds
    // 2×0.2×1.5 = 0.6, and node level 1 adds 0.15, so the player gets 2.25 fuel. The patch loses
    // only the 1.5.
    float amount = definition->level <= 1 ? 2.0f : 3.0f;
    if (PowerIsShort()) amount *= 0.5f;
    float research = (float)GetBestResearchLevel(6) * 0.2f * amount;
    float node = (float)PowerNodeLevel() * amount * 0.1f;
    if (PlayerProfile* profile = GetPlayerProfile()) profile->AddFuel(amount + research + node);

    // The fractions before and after catch the draw that crosses half. Example: max 100, health 52
    // falling to 49 swaps to the low look, once only.
    float maximum = patch->GetMaxHealth();
    float before = maximum > 0.0f ? patch->health / maximum : 0.0f;
    patch->health -= amount;
    float after = maximum > 0.0f ? patch->health / maximum : 0.0f;
    if (patch->health <= 0.0f) {
        // A patch is never mined away: it stays, spent.
        patch->health = 0.1f;
        stateFlags |= BUILDING_VENT_DEPLETED;
        SwapVentSplat(patch, 0);
    } else if (before > 0.5f && after <= 0.5f) {
        SwapVentSplat(patch, 1);
    }
}

// Any mode other than 0 paints the low textures. Mode 0 also stops both of the patch's effects.
void Building::SwapVentSplat(Entity* vent, int mode)
{
    if (!vent) return;
    const char* colour = "data/textures/splats/splat_vent_low.dds";
    const char* normal = "data/textures/splats/splat_vent_sn_low.dds";
    if (mode == 0) {
        for (ParticleSystem** effect : {&vent->damageSmoke, &vent->secondEffect}) StopEffect(effect);
        colour = "data/textures/splats/splat_vent_depleted.dds";
        normal = "data/textures/splats/splat_vent_sn_depleted.dds";
    }
    // The patch keeps its ground splat in its parent link.
    PaintSplat(vent->attachParent, colour, normal);
}

// Example: spawnCounts[0] = 3 at difficulty 2 allows 4 live units at once. While at the limit the
// timer is held at a full interval, so a replacement comes a whole interval after a death.
void Building::UpdateSpawner(float t)
{
    if (stateFlags & BUILDING_SPAWNER_EXHAUSTED) return;
    // Without a config, difficulty 1 makes the limit exactly spawnCounts[0].
    int difficulty = Config ? Config->Difficulty : 1;
    int limit = definition->spawnCounts[0] + difficulty - 1;
    int live = LiveAgents(agents);
    if (live >= limit) {
        productionTimer = definition->spawnInterval;
        return;
    }
    productionTimer = std::max(productionTimer - t, 0.0f);
    if (productionTimer > 0.0f) return;
    productionTimer = definition->spawnInterval;

    const Grid* grid = CurrentGrid();
    int column, row;
    Vec3 corner;
    // The timer has already been reset, so a spawner with no free cell tries again only after a
    // full interval.
    if (!grid || !grid->WorldToCell(GetPosition(), &column, &row) || !FindCellOnGrowingSquares(column, row, &corner))
        return;
    const char* type = definition->spawnType;
    bool randomScavenger = strcmp(type, "rand_scav") == 0;
    if (randomScavenger) type = RANDOM_SCAVENGERS[Rand() % 5];
    Agent* agent = MakeAgentAt(type, alignment, corner);
    if (!agent) return;
    // The unit keeps a link back to its spawner and is marked as spawned before it is counted.
    agent->spawner.Set(this);
    agent->classWord |= AGENT_SPAWNED;
    agents.PushBack(agent);
    ++spawnedTotal;
    int level = CurrentMissionLevel();
    if (level > 0) {
        // Example: mission level 2 sets health to 1.5 times the unit's maximum.
        agent->SetHealth(agent->GetMaxHealth() * (1.0f + 0.25f * (float)level));
        if (randomScavenger) agent->botLevel = level;
    }
    if (agent->alignment == ALIGN_ENEMY) ScaleEnemyForDifficulty(agent);
    // spawnCounts[1] caps the lifetime total, dead units included. Past it the spawner stops for
    // good.
    if (spawnedTotal >= definition->spawnCounts[1]) stateFlags |= BUILDING_SPAWNER_EXHAUSTED;
}

// A rally entity that died or vanished is dropped with the rally flag. Only then does production
// time run, scaled by power and ten times faster with InstantBuild.
void Building::UpdateFactory(float t)
{
    Entity* link = linkedEntity.Get();
    if (linkedEntity.IsSet() && (!link || (link->flags & ENTITY_DEAD))) {
        linkedEntity.Clear();
        stateFlags &= ~BUILDING_RALLY_POINT;
        link = nullptr;
    }
    if (!buildQueue || buildQueue->count == 0) return;
    t = ScaledTick(t);
    if (InstantBuild) t *= 10.0f;
    productionTimer -= t;
    // A timer still at or above zero waits another tick.
    if (productionTimer >= 0.0f) return;
    productionTimer = 0.0f;
    // On failure the timer stays at zero, so the very next tick tries again.
    ProduceHead(t);
}

// With a mobile spawn point as the link, the unit appears only on that agent's own cell, if it is
// free and walkable. Otherwise a free cell near the factory is searched. Growing squares are the
// fallback either way.
bool Building::ProduceHead(float t)
{
    const Grid* grid = CurrentGrid();
    AgentType* type = buildQueue->head ? buildQueue->head->value : nullptr;
    if (!grid || !type) return false;
    Entity* link = linkedEntity.Get();
    bool warp = link && (link->flags & ENTITY_AGENT) &&
                (static_cast<Agent*>(link)->classWord & AGENT_CLASS_MOBILE_SPAWN_POINT);
    Vec3 centre = warp ? link->GetPosition() : GetCenter();
    int column, row;
    if (!grid->WorldToCell(centre, &column, &row)) {
        // Told at most once every ten seconds, whichever factory is stuck.
        if (FabricatorMessageCountdown <= 0.0001f) {
            TellPlayer("Fabricator can't find a spawn position!", 3.0f);
            FabricatorMessageCountdown = 10.0f;
        } else {
            FabricatorMessageCountdown -= t;
        }
        return false;
    }
    Vec3 place;
    bool found = false;
    if (warp) {
        const GridCell* cell = grid->GetCell(column, row);
        if (cell && cell->IsFreeWalkable()) {
            place = grid->CellToWorld(column, row);
            found = true;
        }
    } else {
        Vec3 from = centre;
        if (alignment == ALIGN_PLAYER && !(stateFlags & BUILDING_RALLY_POINT)) from.z += 0.1f;
        found = FindFreeCellNear(&place, this, from, 0.0f, nullptr);
    }
    if (!found) found = FindCellOnGrowingSquares(column, row, &place);
    if (!found) return false;

    Agent* unit = MakeAgentAt(type->name, alignment, place);
    if (!unit) return false;
    unit->classWord |= AGENT_CLASS_LEVELLING;
    if (warp) {
        StartEffect("warp", nullptr, unit->GetPosition(), EFFECT_ONCE);
    } else if (stateFlags & BUILDING_RALLY_POINT) {
        SendNewUnit(unit, rallyPoint);
    }
    NotifyEntityBuilt(unit);
    if (TheCombatHooks && alignment == ALIGN_PLAYER) TheCombatHooks->CountStatistic("unitsProduced");
    // The order leaves the queue only after its unit exists. The next head's build time starts at
    // once, and an empty queue leaves the timer at zero.
    buildQueue->Unlink(nullptr, buildQueue->head);
    if (buildQueue->head) productionTimer = buildQueue->head->value->buildTime;
    return true;
}

// A live target still in range is kept. Otherwise the nearest opposing entity becomes the target:
// player turrets look for enemies, all other sides for the player. Flame and mortar weapons ask
// for ground targets only.
void Building::UpdateTurretTargeting(float)
{
    if (stateFlags & BUILDING_PREVIEW) return;
    float range = GetTypeRadius();
    Entity* target = linkedEntity.GetLive();
    if (target && target->DistanceTo(GetCenter()) <= range) return;
    linkedEntity.Clear();
    int weaponType = definition->weapon;
    bool groundOnly = weaponType == WEAPON_FLAME || weaponType == WEAPON_MORTAR;
    int side = alignment == ALIGN_PLAYER ? ALIGN_ENEMY : ALIGN_PLAYER;
    float distance = 0.0f;
    Entity* nearest = TheScene.FindNearest(this, &distance, side, ENTITY_AGENT | ENTITY_BUILDING, groundOnly);
    if (nearest && distance <= range) linkedEntity.Set(nearest);
}

void Building::UpdateTurretAim(float dt)
{
    if (stateFlags & BUILDING_PREVIEW) return;
    Entity* target = linkedEntity.GetLive();
    if (!target) return;
    Vec3 centre = GetCenter();
    if (!(target->DistanceTo(centre) < GetTypeRadius())) return;
    Vec3 aim = target->GetCenter();
    float wanted = headAngle;
    HeadingFromVector(aim.x - centre.x, aim.z - centre.z, &wanted);
    float turn = 60.0f * dt * (1.0f + (float)GetBestResearchLevel(2));
    float delta = headAngle - wanted;
    if (std::fabs(delta) < 1.0f && actionTimer > FIRE_PERIOD) {
        actionTimer = 0.0f;
        FireAt(target);
    }
    // Folds the difference into ±180 so the head turns the short way. Example: at 350 wanting 10,
    // delta 340 becomes -20 and the heading grows toward 10.
    if (std::fabs(delta) > 180.0f) delta += delta > 0.0f ? -360.0f : 360.0f;
    // Within one step the head snaps to the wanted heading instead of overshooting.
    if (turn < std::fabs(delta))
        headAngle += delta >= 0.0f ? -turn : turn;
    else
        headAngle = wanted;
    // Keeps headAngle in [0, 360).
    if (headAngle < 0.0f) headAngle += 360.0f;
    if (headAngle >= 360.0f) headAngle -= 360.0f;
}

// Unlike the other behaviours, the node level lengthens the tick directly. Example: level 2 at t
// 0.1 gives 0.12, so 0.6 health. Healing is capped at maximum and marks the agent as healing.
void Building::UpdateHealthNode(float t)
{
    bool shortPower = PowerIsShort();
    if ((flags & ENTITY_PLAYER) && shortPower) return;
    int level = PowerNodeLevel();
    if (level > 0) t += (float)level * t * 0.1f;
    if (alignment != ALIGN_ENEMY && shortPower) return;
    Vec3 position = GetPosition();
    for (int segment : {SEGMENT_UNIT, SEGMENT_AIR_UNIT, SEGMENT_ENEMY_UNIT, SEGMENT_ENEMY_AIR_UNIT})
        for (Scene::Node* node = TheScene.FirstInList(segment); node; node = TheScene.NextInList(node)) {
            Entity* entity = node->value;
            if (!entity || !(entity->flags & ENTITY_AGENT) || entity->alignment != alignment || !entity->IsAlive())
                continue;
            Vec3 at = entity->GetPosition();
            float dx = at.x - position.x, dz = at.z - position.z;
            if (!(std::sqrt(dx * dx + dz * dz) < HEAL_RANGE) || !(entity->health < entity->GetMaxHealth())) continue;
            entity->health = std::min(entity->health + HEAL_PER_SECOND * t, entity->GetMaxHealth());
            static_cast<Agent*>(entity)->classWord |= AGENT_HEALING;
        }
}

void Building::UpdateUpgrader(float t)
{
    Agent* unit = HeldUnit();
    if (!unit || chosenUpgrades == 0) return;
    // Written as a negated comparison so an unset or non-positive timer leaves the unit waiting.
    // The timer is started elsewhere.
    if (!(unit->processTimer > 0.0f)) return;
    unit->processTimer -= ScaledTick(t);
    if (unit->processTimer > 0.0f) return;
    unit->processTimer = 0.0f;
    // Shield 2 gives 100 points and shield 1 gives 50. Any hull upgrade refills health to the new
    // maximum.
    unit->upgradeFlags |= chosenUpgrades;
    if (chosenUpgrades & (UNIT_UPGRADE_SHIELD_1 | UNIT_UPGRADE_SHIELD_2)) {
        float strength = (chosenUpgrades & UNIT_UPGRADE_SHIELD_2) ? 100.0f : 50.0f;
        unit->shield = unit->maxShield = strength;
        unit->flags |= ENTITY_SHIELD;
    }
    if (chosenUpgrades & (UNIT_UPGRADE_HULL_1 | UNIT_UPGRADE_HULL_2 | UNIT_UPGRADE_HULL_3)) unit->health = unit->GetMaxHealth();
    chosenUpgrades = 0;
    upgradeTotalTime = 0.0f;
    // Choices are cleared before release, so a later LetUnitOut refunds nothing.
    ReleaseHeldUnit();
}

// The link is cleared first, so HeldUnit is null from here on. The unit goes to a free cell near
// the centre, or to the building's own position, and is added back only if the Scene does not
// already know it.
void Building::ReleaseHeldUnit()
{
    Agent* unit = HeldUnit();
    linkedEntity.Clear();
    if (!unit) return;
    Vec3 place = GetPosition();
    Vec3 free;
    if (FindFreeCellNear(&free, this, GetCenter(), 0.0f, nullptr)) place = free;
    place.y = TheTerrain.GetHeight(place);
    unit->SetPosition(place);
    if (!TheScene.Resolve(unit, unit->id)) TheScene.AddEntity(unit);
    unit->ClaimGridCell(place);
    unit->activeBuilding.Clear();
    unit->processTimer = 0.0f;
    if (stateFlags & BUILDING_RALLY_POINT) unit->MoveTo(rallyPoint, true);
}

void Building::TakeUnitIn(Agent* unit)
{
    if (!unit) return;
    // Must run before linkedEntity is replaced, since LetUnitOut finds the unit through it.
    if (HeldUnit()) LetUnitOut();
    chosenUpgrades = 0;
    linkedEntity = unit;
    // Inside, the unit is the building's to draw: it leaves the level's lists and its cell.
    TheScene.UnlinkEntity(unit);
    unit->LeaveGridCell();
    if (unit->flags & ENTITY_SELECTION) {
        unit->flags &= ~ENTITY_SELECTION;
        unit->OnDeselect();
    }
    if (TheGame) TheGame->ForgetEntity(unit);
    // Called last, after the choices are cleared and the unit is out of the level.
    if (TheCombatHooks) TheCombatHooks->UnitTakenIn(this);
}

void Building::LetUnitOut()
{
    Agent* unit = HeldUnit();
    // A running upgrade is paid back from chosenUpgrades, so the cost is read before the choices
    // are cleared below.
    if (unit && unit->processTimer > 0.0f) {
        int ore = 0, fuel = 0;
        GetUpgradeCost(this, &ore, &fuel);
        if (PlayerProfile* profile = GetPlayerProfile()) {
            profile->AddOre((float)ore);
            profile->AddFuel((float)fuel);
        }
    }
    chosenUpgrades = 0;
    ReleaseHeldUnit();
    upgradeTotalTime = 0.0f;
}

namespace {

// The price of the highest level chosen of an upgrade of up to three levels.
int Tiered(uint32_t word, uint32_t first, uint32_t second, uint32_t third, int one, int two, int three)
{
    // A zero third bit marks a two-level upgrade. The highest tier set wins, so first plus third
    // costs three.
    if (third && (word & third)) return three;
    if (word & second) return two;
    if (word & first) return one;
    return 0;
}

// The chosen upgrades in units: a tiered upgrade counts one, two or three units by its tier, a
// single one counts one. The cost and the time are the same sum in units of their own.
int UpgradeUnits(const Building* building, int one, int two, int three)
{
    uint32_t word = building ? building->chosenUpgrades : 0;
    // Four tiered groups, the last with two levels, plus five single bits counting one each.
    int sum = Tiered(word, 0x1, 0x2, 0x4, one, two, three) + Tiered(word, 0x10, 0x20, 0x40, one, two, three) +
              Tiered(word, 0x8000, 0x10000, 0x20000, one, two, three) + Tiered(word, 0x100, 0x200, 0, one, two, 0);
    if (word & 0x80) sum += one;
    for (uint32_t bit : {0x400u, 0x800u, 0x2000u, 0x4000u})
        if (word & bit) sum += one;
    return sum;
}

}  // namespace

void GetUpgradeCost(const Building* building, int* ore, int* fuel)
{
    // Example: HULL_2 and SHIELD_1 sum to 300, costing 150 ore and 75 fuel. GetUpgradeTime gives
    // 15 + 10 = 25 seconds.
    const int sum = UpgradeUnits(building, 100, 200, 300);
    if (ore) *ore = (int)((float)sum * 0.5f);
    if (fuel) *fuel = (int)((float)sum * 0.25f);
}

float GetUpgradeTime(const Building* building)
{
    return (float)UpgradeUnits(building, 10, 15, 20);
}

// When recycleTimer, counted down by the scaled tick, runs out, the unit is paid back at half its
// ore cost, truncated: 75 ore gives 37. It is then removed without counting as a loss.
void Building::UpdateRecycler(float t)
{
    Agent* held = HeldUnit();
    if (!held || !(recycleTimer > 0.0f)) return;
    recycleTimer -= ScaledTick(t);
    if (recycleTimer > 0.0f) return;
    recycleTimer = 0.0f;
    int ore = held->agentType ? (int)((float)held->agentType->oreCost * 0.5f) : 0;
    if (PlayerProfile* profile = GetPlayerProfile()) profile->AddOre((float)ore);
    char text[32];
    snprintf(text, sizeof text, "Ore +%d", ore);
    if (TheCombatHooks) TheCombatHooks->FloatText(text, GetCenter());
    // Taken apart, not lost: no loss is counted and nothing is left to burn.
    linkedEntity.Clear();
    held->activeBuilding.Clear();
    held->health = 0.0f;
    held->flags |= ENTITY_DEAD;
    // The Scene's removal hands it back to the pool.
    TheScene.RemoveEntity(held, REMOVE_MASTER);
}

// ---- The production queue: the rules of the unit buttons

int UsableUnitControl(const PlayerProfile* profile)
{
    // The float unitControl is truncated before the cap applies.
    return std::min((int)profile->unitControl, profile->maxUnitControl);
}

// Checks run in order: construction, queue and profile, unit cap, cost, queue full. A unit slot is
// reserved and ore and fuel are paid when the order is queued, not when the unit is made.
const char* Building::QueueUnit(AgentType* type)
{
    if (buildState == BUILD_STATE_CONSTRUCTING) return "bad";
    PlayerProfile* profile = GetPlayerProfile();
    if (!EnsureBuildQueue() || !profile || !type) return "bad";
    if (profile->unitsInUse >= UsableUnitControl(profile)) {
        // Below the cap more unit-control buildings help, and the player is told which.
        // At the cap only a place freed helps: the player is told how one is freed.
        const char* text = UNIT_CAP_MESSAGE;
        if (profile->unitsInUse < profile->maxUnitControl) {
            const char* needed = Strings ? Strings->Lookup("<unit_control_needed>") : nullptr;
            text = needed ? needed : "Build more unit control!";
        }
        TellPlayer(text, 4.0f);
        return "bad";
    }
    // Both costs must be covered. Nothing is charged on refusal.
    if ((float)type->oreCost > profile->ore || (float)type->fuelCost > profile->fuel) return "bad";
    // A full queue takes nothing more.
    if (buildQueue->count >= BUILD_QUEUE_NODES) return "blip";
    // Only a first order sets the timer; later orders get theirs when they become the head.
    if (buildQueue->count == 0) productionTimer = type->buildTime;
    buildQueue->PushBack(type);
    ++profile->unitsInUse;
    profile->AddOre(-(float)type->oreCost);
    profile->AddFuel(-(float)type->fuelCost);
    return "blip";
}

void Building::CancelQueuedUnit()
{
    if (!definition || !(definition->flags & BUILD_UNIT_FACTORY) || !buildQueue || buildQueue->count == 0) return;
    // The last order is taken back; the unit already in production goes on where it was.
    PooledList<AgentType*>::Node* previous = nullptr;
    // The walk finds the tail's predecessor. With a single order it stays null and the head itself
    // is unlinked, resetting the timer.
    for (PooledList<AgentType*>::Node* node = buildQueue->head; node->next; node = node->next) previous = node;
    AgentType* type = buildQueue->tail->value;
    buildQueue->Unlink(previous, buildQueue->tail);
    if (buildQueue->count == 0) productionTimer = 0.0f;
    PlayerProfile* profile = GetPlayerProfile();
    if (!profile || !type) return;
    // The reserved slot is returned, never taking unitsInUse below zero, with the full price.
    if (profile->unitsInUse > 0) --profile->unitsInUse;
    profile->AddOre((float)type->oreCost);
    profile->AddFuel((float)type->fuelCost);
}

// The HUD hears of a building the hand takes or lets go (ScreenHooks).
void Building::OnSelect()
{
    if (TheScreenHooks) TheScreenHooks->BuildingSelected(this, true);
}

void Building::OnDeselect()
{
    if (TheScreenHooks) TheScreenHooks->BuildingSelected(this, false);
}
