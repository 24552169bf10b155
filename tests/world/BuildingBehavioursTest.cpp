// Each kind of building at work in a small level: a deep mine draws fuel until its patch is
// spent, a camp spawns up to its limits, a factory queues, cancels, produces and sends units to
// the rally point, a turret picks and tracks the nearest enemy it can hit, a health node heals,
// an upgrader and a recycler finish with the unit they hold, research counts down.
#include "platform/Timer.h"
#include "mechanics/GameMechanics.h"
#include "tests/world/BuildingTestSupport.h"
#include "world/Agent.h"
#include "world/AgentCombat.h"
#include "world/AgentTypeRegistry.h"
#include "world/ProjectileSystem.h"
#include "platform/MathUtil.h"
#include "platform/StringTable.h"
#include "world/MissionHooks.h"
#include "world/WeaponDef.h"
#include "world/WorldQueries.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>
#include <cstring>

namespace {

// Fixture for the building tests: on top of BuildingWorld it adds a helper that places agents and
// one that counts them per side. It also holds a Recorder that installedHooks puts in
// TheCombatHooks, so statistics, float text, player messages, intakes and debris raised by the
// code under test can be checked in record.
class BuildingBehaviours : public BuildingWorld {
protected:
    // A unit of the type, in the level at cell (column, row).
    Agent* Unit(const char* type, int column, int row)
    {
        // gtest's ASSERT macros need a void function, so this pointer-returning helper can only
        // use EXPECT: a failed creation is reported and returns null.
        Agent* agent = TheScene.CreateAgent(type, false);
        EXPECT_NE(agent, nullptr);
        if (!agent) return nullptr;
        agent->SetPosition(Corner(column, row));
        EXPECT_NE(TheScene.AddEntity(agent), nullptr);
        return agent;
    }
    // Agents of the pool in the level (the level's own, not the prototypes).
    int AgentsInLevel(int alignment)
    {
        int count = 0;
        // Counts ground and air lists for both sides. It skips empty nodes, anything without
        // ENTITY_AGENT and any other alignment. It does not check ENTITY_DEAD, so a dead agent
        // still in a list is counted.
        for (int segment : {SEGMENT_UNIT, SEGMENT_AIR_UNIT, SEGMENT_ENEMY_UNIT, SEGMENT_ENEMY_AIR_UNIT})
            for (Scene::Node* node = TheScene.FirstInList(segment); node; node = TheScene.NextInList(node))
                if (node->value && (node->value->flags & ENTITY_AGENT) && node->value->alignment == alignment) ++count;
        return count;
    }
    // What the fights tell the player's record and the screen.
    struct Recorder : CombatHooks {
        // Keyed by statistic name. operator[] starts an unseen name at 0, so checking a statistic
        // that never fired reads 0.
        std::map<std::string, int> counts;
        std::vector<std::string> texts, told;
        std::vector<int> debris;
        void CountStatistic(const char* name) override { ++counts[name]; }
        void FloatText(const char* text, const Vec3&) override { texts.push_back(text); }
        // The lines for the player, which the game shows on its message bar.
        void TellPlayer(const char* text, float) override { told.push_back(text); }
        // One entry per intake, holding the building that took the unit in, so repeated intakes
        // show up as repeats.
        void UnitTakenIn(Building* upgrader) override { takenIn.push_back(upgrader); }
        std::vector<Building*> takenIn;
        // Every kind thrown is kept in order, but only the size of the last throw survives in
        // debrisSize.
        void ThrowDebris(const Vec3&, int kind, bool, float size) override
        {
            debris.push_back(kind);
            debrisSize = size;
        }
        float debrisSize = 0.0f;
    } record;
    // Set up after record, as members are initialised in declaration order, so the address handed
    // to TheCombatHooks is of a constructed Recorder.
    ScopedGlobal<CombatHooks*> installedHooks{TheCombatHooks, &record};
};

}  // namespace

TEST_F(BuildingBehaviours, ADeepMineDrawsFuelByLevelPowerResearchAndNode)
{
    // The player's rate under each mix. From the cases: level 1 gives 2 a second and level 2 gives
    // 3, short power halves that, and research 1 or node 2 lifts 2 to 2.4. With short power,
    // research 1 and node 1, the halved 1.0 becomes 1.1, so only the node adds on top.
    struct Case {
        int level;
        bool shortPower;
        int research;
        int node;
        float perSecond;
    } cases[] = {
        {1, false, 0, 0, 2.0f}, {2, false, 0, 0, 3.0f}, {2, true, 0, 0, 1.5f},
        {1, false, 1, 0, 2.4f}, {1, false, 0, 2, 2.4f}, {1, true, 1, 1, 1.1f},  // research counts nothing on short power
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " short " << c.shortPower << " research "
                                        << c.research << " node " << c.node);
        // Each case starts from an empty level, an empty profile and a reset ledger, so fuel and
        // the patch depend on this case alone.
        TheScene.ReleaseEntities();
        GetPlayerProfile()->Clear();
        ledger.Reset();
        // A demand of 30 is what puts the fixture's ledger short in these cases; the halved rates
        // in the table rely on it.
        if (c.shortPower) ledger.demand = 30.0f;
        // Research is counted by the Scene's own tally of power.
        TheScene.unitControl.demand = c.shortPower ? 30.0f : 0.0f;
        BuildItem* lab = Definition("lab", BUILD_RESEARCH_COMPUTER);
        lab->level = c.research;
        // The lab is placed only when research is above 0, so the level-0 cases have no research
        // building at all.
        if (c.research > 0) Put(lab, ALIGN_PLAYER, 40, 40)->researchKind = 6;
        BuildItem* drill = Definition("drill", BUILD_DEEP_MINE);
        drill->level = c.level;
        Building* mine = Put(drill, ALIGN_PLAYER, 10, 10);
        // Indexed by c.node: 0 sets no flag, and 1 to 3 set the matching power-level bit on the
        // mine.
        const uint32_t nodeBits[] = {0, BUILDING_POWER_LEVEL_1, BUILDING_POWER_LEVEL_2, BUILDING_POWER_LEVEL_3};
        mine->stateFlags |= nodeBits[c.node];
        Entity* patch = NewEntity(ENTITY_FUEL);
        patch->SetMaxHealth(1000.0f);
        patch->SetHealth(1000.0f);
        ASSERT_NE(TheScene.AddEntity(patch), nullptr);
        mine->linkedEntity.Set(patch);
        // Three one-second updates, so fuel should be 3 × perSecond. For level 2 on short power
        // that is 3 × 1.5 = 4.5.
        for (int second = 0; second < 3; ++second) mine->UpdateDeepMine(1.0f);
        EXPECT_NEAR(GetPlayerProfile()->fuel, 3.0f * c.perSecond, 1e-4f);
        // The patch loses only the base amount, without research or node bonuses. For level 1 on
        // short power with research and node: 2 × 0.5 = 1 a second, so the patch ends at 997 while
        // the player gets 3.3.
        float amount = (c.level <= 1 ? 2.0f : 3.0f) * (c.shortPower ? 0.5f : 1.0f);
        EXPECT_NEAR(patch->health, 1000.0f - 3.0f * amount, 1e-3f) << "the patch loses the base amount";
    }
    // This demand lives on TheScene, not the ledger, so it is put back to 0 to keep the last
    // case's short power from staying behind.
    TheScene.unitControl.demand = 0.0f;
}

TEST_F(BuildingBehaviours, AMineWithoutAPatchDrawsNothingAndASpentPatchStopsIt)
{
    BuildItem* drill = Definition("drill", BUILD_DEEP_MINE);
    Building* lonely = Put(drill, ALIGN_PLAYER, 10, 10);
    // No linked entity: the update adds no fuel.
    lonely->UpdateDeepMine(1.0f);
    EXPECT_FLOAT_EQ(GetPlayerProfile()->fuel, 0.0f);

    Building* mine = Put(drill, ALIGN_PLAYER, 20, 10);
    Entity* patch = NewEntity(ENTITY_FUEL);
    patch->SetMaxHealth(10.0f);
    // At 2 a second from 5.5: 3.5 after one update, 1.5 after two. The third would reach -0.5 but
    // stops at 0.1, and that is the update that sets the depleted flag.
    patch->SetHealth(5.5f);
    ASSERT_NE(TheScene.AddEntity(patch), nullptr);
    mine->linkedEntity.Set(patch);
    mine->UpdateDeepMine(1.0f);
    EXPECT_FLOAT_EQ(patch->health, 3.5f);
    mine->UpdateDeepMine(1.0f);
    mine->UpdateDeepMine(1.0f);
    EXPECT_FLOAT_EQ(patch->health, 0.1f) << "a patch is never mined away";
    EXPECT_TRUE(mine->stateFlags & BUILDING_VENT_DEPLETED);
    float fuel = GetPlayerProfile()->fuel;
    // Once the flag is set, a further update adds nothing, even though 0.1 is still left in the
    // patch.
    mine->UpdateDeepMine(1.0f);
    EXPECT_FLOAT_EQ(GetPlayerProfile()->fuel, fuel) << "depleted for good";
}

TEST_F(BuildingBehaviours, ACampSpawnsUpToItsLimitsAndEndsAtItsTotal)
{
    DefineUnit("scav", ALIGN_ENEMY);
    struct Case {
        // together and total go into spawnCounts[0] and [1]. spawnedAfterTen is the count expected
        // after ten seconds with a one-second interval.
        int difficulty, together, total, spawnedAfterTen;
        bool exhausted;
        // The health column scales 100 by 2/3, 1 and 4/3 for difficulties 0, 1 and 2. The spawn
        // limits follow the difficulty too: 2 together gives 1, 2 and 3. The last case has a total
        // of 2 below its limit of 5, so it stops at 2 and is the only exhausted one.
        float health;  // of each one bred, by the difficulty's share
    } cases[] = {
        {0, 1, 5, 0, false, 0.0f},  // the limit is 0: never a spawn
        {0, 2, 5, 1, false, 200.0f / 3.0f},
        {1, 2, 5, 2, false, 100.0f},
        {2, 2, 5, 3, false, 400.0f / 3.0f},
        {2, 5, 2, 2, true, 400.0f / 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " together " << c.together);
        TheScene.ReleaseEntities();
        config.Difficulty = c.difficulty;
        BuildItem* nest = Definition("nest", BUILD_SPAWNPOINT);
        CopyText(nest->spawnType, sizeof nest->spawnType, "scav");
        nest->spawnCounts[0] = c.together;
        nest->spawnCounts[1] = c.total;
        nest->spawnInterval = 1.0f;
        Building* camp = Put(nest, ALIGN_ENEMY, 30, 30);
        // 100 updates of 0.1 seconds are ten seconds, ten of the camp's intervals.
        for (int i = 0; i < 100; ++i) camp->UpdateSpawner(0.1f);
        EXPECT_EQ(camp->spawnedTotal, c.spawnedAfterTen);
        EXPECT_EQ(AgentsInLevel(ALIGN_ENEMY), c.spawnedAfterTen);
        // The camp's own list, the level's agents and spawnedTotal must all agree, since nothing
        // has died.
        EXPECT_EQ(camp->agents.count, c.spawnedAfterTen);
        EXPECT_EQ((camp->stateFlags & BUILDING_SPAWNER_EXHAUSTED) != 0, c.exhausted);
        // Each bred enemy must point back at its camp, carry the spawned and placed marks, and
        // start at full scaled health.
        for (Scene::Node* node = TheScene.FirstInList(SEGMENT_ENEMY_UNIT); node; node = TheScene.NextInList(node)) {
            Agent* agent = static_cast<Agent*>(node->value);
            EXPECT_EQ(agent->spawner.Get(), camp);
            EXPECT_TRUE(agent->classWord & AGENT_SPAWNED);
            EXPECT_TRUE(agent->flags & ENTITY_PLACED);
            EXPECT_FLOAT_EQ(agent->GetMaxHealth(), c.health);
            EXPECT_FLOAT_EQ(agent->health, c.health);
        }
    }
    // One of the camp's falls: the camp makes another after its interval.
    TheScene.ReleaseEntities();
    // A limit of 1 with a total of 10: three seconds bring the one allowed spawn and no more.
    config.Difficulty = 1;
    BuildItem* nest = Definition("nest2", BUILD_SPAWNPOINT);
    CopyText(nest->spawnType, sizeof nest->spawnType, "scav");
    nest->spawnCounts[0] = 1;
    nest->spawnCounts[1] = 10;
    nest->spawnInterval = 1.0f;
    Building* camp = Put(nest, ALIGN_ENEMY, 30, 30);
    for (int i = 0; i < 30; ++i) camp->UpdateSpawner(0.1f);
    ASSERT_EQ(camp->spawnedTotal, 1);
    // Marking the one living spawn dead frees its place under the limit. The next three seconds
    // bring a second one, and spawnedTotal counts both, well under the total of 10.
    camp->agents.head->value->flags |= ENTITY_DEAD;
    for (int i = 0; i < 30; ++i) camp->UpdateSpawner(0.1f);
    EXPECT_EQ(camp->spawnedTotal, 2);
}

TEST_F(BuildingBehaviours, AFactoryQueuesCancelsTheLastOrderAndProducesToTheRallyPoint)
{
    // From the checks below, the numbers after the side are ore, fuel and build time: the tank
    // costs 50 ore, 10 fuel and 4 seconds, the scout 20 ore, no fuel and 2 seconds.
    AgentType* tank = DefineUnit("tank", ALIGN_PLAYER, 50, 10, 4.0f);
    AgentType* scout = DefineUnit("scout", ALIGN_PLAYER, 20, 0, 2.0f);
    PlayerProfile* profile = GetPlayerProfile();
    profile->ore = 500.0f;
    profile->fuel = 100.0f;
    profile->unitControl = 10;
    BuildItem* works = Definition("works", BUILD_UNIT_FACTORY);
    Building* factory = Put(works, ALIGN_PLAYER, 20, 20);
    factory->GetFootprintBounds(nullptr, nullptr);

    // QueueUnit returns the sound to play. "blip" marks an accepted order and "bad" a refused one.
    EXPECT_STREQ(factory->QueueUnit(tank), "blip");
    EXPECT_FLOAT_EQ(factory->productionTimer, 4.0f) << "the first order sets the clock";
    EXPECT_STREQ(factory->QueueUnit(scout), "blip");
    EXPECT_STREQ(factory->QueueUnit(scout), "blip");
    EXPECT_FLOAT_EQ(factory->productionTimer, 4.0f) << "later orders leave it alone";
    // One tank and two scouts: 50 + 20 + 20 = 90 ore and 10 fuel taken at order time, and
    // unitsInUse counts queued units as well.
    EXPECT_FLOAT_EQ(profile->ore, 500.0f - 90.0f);
    EXPECT_FLOAT_EQ(profile->fuel, 90.0f);
    EXPECT_EQ(profile->unitsInUse, 3);

    // Cancel takes the last order back; the tank in production keeps its progress.
    factory->productionTimer = 1.5f;
    // The last scout is taken back with its 20 ore and its unit slot (430 and 2), while the tank
    // at the head keeps its 1.5 seconds.
    factory->CancelQueuedUnit();
    EXPECT_EQ(factory->buildQueue->count, 2);
    EXPECT_EQ(factory->buildQueue->head->value, tank);
    EXPECT_EQ(factory->buildQueue->tail->value, scout);
    EXPECT_FLOAT_EQ(factory->productionTimer, 1.5f);
    EXPECT_FLOAT_EQ(profile->ore, 500.0f - 70.0f);
    EXPECT_EQ(profile->unitsInUse, 2);

    // Produced: the head comes out beside the factory and walks to the rally point.
    factory->rallyPoint = Corner(30, 20);
    // With the rally flag set, a finished unit gets the rally point as a move order.
    factory->stateFlags |= BUILDING_RALLY_POINT;
    // 1.5 less 1.0 leaves 0.5, so nothing comes out yet. The second update runs the clock out,
    // produces the head and starts the scout's 2 seconds.
    factory->UpdateFactory(1.0f);
    EXPECT_EQ(AgentsInLevel(ALIGN_PLAYER), 0);
    factory->UpdateFactory(1.0f);
    ASSERT_EQ(AgentsInLevel(ALIGN_PLAYER), 1);
    Agent* made = static_cast<Agent*>(TheScene.FirstInList(SEGMENT_UNIT)->value);
    EXPECT_STREQ(made->name, "tank");
    EXPECT_TRUE(made->classWord & AGENT_CLASS_LEVELLING);
    EXPECT_LT(made->DistanceTo(factory->GetCenter()), 5.0f);
    Vec3 order;
    // The order is already queued when the unit appears, so it needs no further update.
    ASSERT_TRUE(made->moveQueue.Pop(&order)) << "sent on as soon as it stands";
    EXPECT_TRUE(Vec3NearEqual(order, factory->rallyPoint, 0.001f));
    EXPECT_EQ(factory->buildQueue->count, 1);
    EXPECT_FLOAT_EQ(factory->productionTimer, 2.0f) << "the next order's time";

    // The last order cancelled: the clock stops.
    factory->CancelQueuedUnit();
    // Cancelling the only remaining order, the one in production, also zeroes the clock. A cancel
    // on an empty queue changes nothing.
    EXPECT_EQ(factory->buildQueue->count, 0);
    EXPECT_FLOAT_EQ(factory->productionTimer, 0.0f);
    factory->CancelQueuedUnit();  // nothing left: nothing happens
    EXPECT_EQ(factory->buildQueue->count, 0);
}

TEST_F(BuildingBehaviours, OrdersBeyondControlMeansOrRoomAreRefused)
{
    AgentType* tank = DefineUnit("tank", ALIGN_PLAYER, 50, 0, 4.0f);
    PlayerProfile* profile = GetPlayerProfile();
    // The refusal texts come from this table, so it must be initialised and installed before
    // QueueUnit. Messages are matched as substrings of what the player is told.
    StringTable strings;  // the refusals tell the player what to build, in the game's words
    ASSERT_TRUE(strings.Init());
    ScopedGlobal<StringTable*> installed{Strings, &strings};
    BuildItem* works = Definition("works", BUILD_UNIT_FACTORY);
    Building* factory = Put(works, ALIGN_PLAYER, 20, 20);
    struct Case {
        // inUse against control and cap decide the unit checks, ore is checked against the tank's
        // 50, and state is the factory's build state.
        int inUse, control, cap;
        float ore;
        int state;
        const char* sound;
        const char* message;
    } cases[] = {
        {4, 4, 50, 500.0f, BUILD_STATE_READY, "bad", "build a Control tower"},
        {50, 60, 50, 500.0f, BUILD_STATE_READY, "bad", UNIT_CAP_MESSAGE},
        {0, 4, 50, 49.0f, BUILD_STATE_READY, "bad", nullptr},
        {0, 4, 50, 500.0f, BUILD_STATE_CONSTRUCTING, "bad", nullptr},
        {3, 4, 50, 500.0f, BUILD_STATE_READY, "blip", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inUse << " of " << c.control << ", ore " << c.ore);
        record.told.clear();
        profile->unitsInUse = c.inUse;
        profile->unitControl = c.control;
        profile->maxUnitControl = c.cap;
        profile->ore = c.ore;
        factory->buildState = c.state;
        // The queue is emptied between cases so the one accepted order shows as a count of 1.
        // buildQueue may still be null before the first order, hence the checks.
        if (factory->buildQueue) factory->buildQueue->Clear();
        EXPECT_STREQ(factory->QueueUnit(tank), c.sound);
        EXPECT_EQ(factory->buildQueue ? factory->buildQueue->count : 0, strcmp(c.sound, "blip") == 0 ? 1 : 0);
        if (c.message) {
            ASSERT_EQ(record.told.size(), 1u);
            EXPECT_NE(record.told[0].find(c.message), std::string::npos) << record.told[0];
        } else {
            EXPECT_TRUE(record.told.empty());
        }
    }
    // A full queue of eight takes nothing and costs nothing.
    profile->unitsInUse = 0;
    // Room for every order and plenty of ore, so the queue size is the only limit. Nine orders all
    // return "blip", yet the ninth is neither queued nor charged: 10000 − 8 × 50 = 9600.
    profile->unitControl = 50;
    profile->ore = 10000.0f;
    factory->buildQueue->Clear();
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(factory->QueueUnit(tank), "blip");
    EXPECT_EQ(factory->buildQueue->count, 8);
    EXPECT_FLOAT_EQ(profile->ore, 10000.0f - 8 * 50.0f);
}

TEST_F(BuildingBehaviours, ATurretTakesTheNearestEnemyInRangeAndTurnsToIt)
{
    DefineUnit("raider", ALIGN_ENEMY);
    BuildItem* gun = Definition("gun", BUILD_TURRET);
    gun->weapon = WEAPON_LASER;
    Building* turret = Put(gun, ALIGN_PLAYER, 40, 40);
    // Twenty cells north make 50 units, so a cell is 2.5 units; the near raider's six cells east
    // are 15.
    Agent* far = Unit("raider", 40, 60);  // 50 units off
    turret->UpdateTurretTargeting(0.1f);
    EXPECT_EQ(turret->linkedEntity.Get(), nullptr) << "out of range";
    Agent* near = Unit("raider", 46, 40);  // 15 units east
    turret->UpdateTurretTargeting(0.1f);
    EXPECT_EQ(turret->linkedEntity.Get(), near);
    (void)far;

    // Turning: 60 degrees a second toward the heading of the target (east is 90).
    turret->headAngle = 0.0f;
    // Ten steps of 0.1 seconds are one second, 60 degrees. The second second would reach 120, but
    // the head stops at the target's 90.
    for (int i = 0; i < 10; ++i) turret->UpdateTurretAim(0.1f);
    EXPECT_NEAR(turret->headAngle, 60.0f, 0.01f);
    for (int i = 0; i < 10; ++i) turret->UpdateTurretAim(0.1f);
    EXPECT_NEAR(turret->headAngle, 90.0f, 1.0f);

    // Aimed and ready: a missile turret shoots every three seconds, and so does a pulse turret.
    ProjectileSystem shots;
    // A real projectile system is loaded and installed in TheProjectiles so that shots can be
    // counted.
    shots.Init();
    shots.LoadResources();
    ScopedGlobal<ProjectileSystem*> installedShots(TheProjectiles, &shots);
    gun->weapon = WEAPON_MISSILE;
    // A timer of 3.5 is past the three seconds: the missile goes out and the timer restarts at 0.
    // A timer of 2.9 does not fire.
    turret->actionTimer = 3.5f;
    turret->UpdateTurretAim(0.1f);
    EXPECT_EQ(shots.ActiveProjectiles(), 1);
    EXPECT_FLOAT_EQ(turret->actionTimer, 0.0f);
    turret->actionTimer = 2.9f;
    turret->UpdateTurretAim(0.1f);
    EXPECT_EQ(shots.ActiveProjectiles(), 1) << "not yet";
    gun->weapon = WEAPON_PULSE;
    turret->actionTimer = 3.5f;
    turret->UpdateTurretAim(0.1f);
    EXPECT_EQ(shots.ActiveProjectiles(), 2) << "a pulse turret fires its bolt";
    shots.Clear();
    gun->weapon = WEAPON_LASER;

    // A dead target is dropped.
    near->flags |= ENTITY_DEAD;
    // The dead target is let go even though it is still in range and in the level.
    turret->UpdateTurretTargeting(0.1f);
    EXPECT_EQ(turret->linkedEntity.Get(), nullptr);

    // Flame and mortar turrets never take air units; the others do.
    Agent* flyer = Unit("raider", 44, 40);
    // The flyer at 10 units is now the only living enemy in range: near is dead and far is out of
    // range.
    flyer->classWord |= AGENT_CLASS_AIR_UNIT;
    for (int weapon : {WEAPON_FLAME, WEAPON_MORTAR, WEAPON_MISSILE}) {
        gun->weapon = weapon;
        // Cleared before each weapon so the result reflects only this targeting pass.
        turret->linkedEntity.Clear();
        turret->UpdateTurretTargeting(0.1f);
        bool groundOnly = weapon != WEAPON_MISSILE;
        EXPECT_EQ(turret->linkedEntity.Get(), groundOnly ? nullptr : flyer) << weapon;
    }
}

TEST_F(BuildingBehaviours, AHealthNodeHealsItsOwnSideNearby)
{
    DefineUnit("bot", ALIGN_PLAYER);
    DefineUnit("raider", ALIGN_ENEMY);
    Building* node = Put(Definition("medic", BUILD_HEALTH_NODE), ALIGN_PLAYER, 40, 40);
    // One cell is 2.5 units, so near is within reach and far, at 12.5, is not. The enemy is close
    // but on the other side.
    Agent* near = Unit("bot", 41, 40);
    Agent* far = Unit("bot", 45, 40);
    Agent* enemy = Unit("raider", 41, 41);
    for (Agent* agent : {near, far, enemy}) agent->SetHealth(50.0f);
    // One second heals 5, from 50 to 55, and marks the unit as healing.
    node->UpdateHealthNode(1.0f);
    EXPECT_FLOAT_EQ(near->health, 55.0f);
    EXPECT_TRUE(near->classWord & AGENT_HEALING);
    EXPECT_FLOAT_EQ(far->health, 50.0f);
    EXPECT_FLOAT_EQ(enemy->health, 50.0f);
    near->SetHealth(99.0f);
    node->UpdateHealthNode(1.0f);
    EXPECT_FLOAT_EQ(near->health, 100.0f) << "never above the maximum";
    // A demand of 100 makes the ledger short, and then the node heals nothing.
    ledger.demand = 100.0f;
    near->SetHealth(50.0f);
    node->UpdateHealthNode(1.0f);
    EXPECT_FLOAT_EQ(near->health, 50.0f) << "no healing on short power";
}

TEST_F(BuildingBehaviours, AnUpgraderFinishesAndLetsTheUnitOut)
{
    DefineUnit("bot", ALIGN_PLAYER);
    Building* upgrader = Put(Definition("upgrader", BUILD_UNIT_UPGRADER), ALIGN_PLAYER, 40, 40);
    upgrader->GetFootprintBounds(nullptr, nullptr);
    Agent* bot = Unit("bot", 41, 40);
    bot->SetHealth(30.0f);
    // Unlinking and setting linkedEntity by hand puts the bot in the state of a unit held inside,
    // without going through TakeUnitIn.
    TheScene.UnlinkEntity(bot);  // inside the upgrader, out of the level
    upgrader->linkedEntity.Set(bot);
    upgrader->chosenUpgrades = UNIT_UPGRADE_SHIELD_1 | UNIT_UPGRADE_HULL_2;
    bot->processTimer = 1.0f;
    // 1.0 less 0.6 leaves 0.4, so the bot stays held. The second step finishes the upgrade,
    // applies the shield and hull choices, fills health, clears the choices and puts the bot back
    // in the level near the building.
    upgrader->UpdateUpgrader(0.6f);
    EXPECT_EQ(upgrader->HeldUnit(), bot);
    upgrader->UpdateUpgrader(0.6f);
    EXPECT_EQ(upgrader->HeldUnit(), nullptr);
    EXPECT_FLOAT_EQ(bot->shield, 50.0f);
    EXPECT_TRUE(bot->flags & ENTITY_SHIELD);
    EXPECT_FLOAT_EQ(bot->health, bot->GetMaxHealth());
    EXPECT_EQ(bot->upgradeFlags, UNIT_UPGRADE_SHIELD_1 | UNIT_UPGRADE_HULL_2);
    EXPECT_EQ(upgrader->chosenUpgrades, 0u);
    EXPECT_EQ(TheScene.Resolve(bot, bot->id), bot) << "back in the level";
    EXPECT_LT(bot->DistanceTo(upgrader->GetCenter()), 5.0f);
}

// Taking a unit in is the world's: the unit leaves the level for the building, a unit already
// inside comes out first, the choices start empty, and the player's side is told to offer them.
TEST_F(BuildingBehaviours, AnUpgraderTakesAUnitInAndTellsThePlayersSide)
{
    // Both bots start in the level. The choices are set before each intake to show that TakeUnitIn
    // clears them.
    DefineUnit("bot", ALIGN_PLAYER);
    Building* upgrader = Put(Definition("upgrader", BUILD_UNIT_UPGRADER), ALIGN_PLAYER, 40, 40);
    upgrader->GetFootprintBounds(nullptr, nullptr);
    Agent* first = Unit("bot", 41, 40);
    Agent* second = Unit("bot", 43, 40);
    upgrader->chosenUpgrades = UNIT_UPGRADE_SHIELD_1;
    upgrader->TakeUnitIn(first);
    EXPECT_EQ(upgrader->HeldUnit(), first);
    EXPECT_EQ(upgrader->chosenUpgrades, 0u);
    EXPECT_EQ(TheScene.Resolve(first, first->id), nullptr) << "inside, out of the level's lists";
    upgrader->chosenUpgrades = UNIT_UPGRADE_SHIELD_1;
    // Taking in a second unit first releases the one inside back into the level.
    upgrader->TakeUnitIn(second);
    EXPECT_EQ(upgrader->HeldUnit(), second);
    EXPECT_EQ(upgrader->chosenUpgrades, 0u);
    EXPECT_EQ(TheScene.Resolve(first, first->id), first) << "the unit inside came out first";
    // The hook is called once for each intake, with the upgrader both times.
    EXPECT_EQ(record.takenIn, (std::vector<Building*>{upgrader, upgrader}));
}

TEST_F(BuildingBehaviours, AnUpgraderThatFallsPaysBackARunningUpgrade)
{
    DefineUnit("bot", ALIGN_PLAYER);
    struct Case {
        // A running upgrade (timer above 0) pays back 150 ore and 75 fuel when the upgrader dies.
        // A timer of 0 means nothing is running, and nothing is paid.
        float timer;
        float ore, fuel;
    } cases[] = {{4.0f, 150.0f, 75.0f}, {0.0f, 0.0f, 0.0f}};  // shields 1 and hull 2: 300
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        TheScene.ReleaseEntities();
        GetPlayerProfile()->Clear();
        Building* upgrader = Put(Definition("upgrader", BUILD_UNIT_UPGRADER), ALIGN_PLAYER, 40, 40);
        upgrader->GetFootprintBounds(nullptr, nullptr);
        Agent* bot = Unit("bot", 41, 40);
        TheScene.UnlinkEntity(bot);
        upgrader->linkedEntity.Set(bot);
        upgrader->chosenUpgrades = UNIT_UPGRADE_SHIELD_1 | UNIT_UPGRADE_HULL_2;
        bot->processTimer = c.timer;
        // Zero health and the dead flag are set before Die, to match a building that was killed.
        upgrader->health = 0.0f;
        upgrader->flags |= ENTITY_DEAD;
        upgrader->Die(nullptr);
        EXPECT_FLOAT_EQ(GetPlayerProfile()->ore, c.ore);
        EXPECT_FLOAT_EQ(GetPlayerProfile()->fuel, c.fuel);
        EXPECT_EQ(TheScene.Resolve(bot, bot->id), bot) << "the unit comes out";
        EXPECT_FLOAT_EQ(bot->processTimer, 0.0f);
        EXPECT_EQ(bot->upgradeFlags, 0u) << "nothing it did not finish";
    }
}

TEST_F(BuildingBehaviours, ARecycledUnitPaysHalfItsOreAndIsNotLost)
{
    // A unit worth 75 ore.
    DefineUnit("bot", ALIGN_PLAYER, 75);
    Building* recycler = Put(Definition("recycler", BUILD_UNIT_RECYCLER), ALIGN_PLAYER, 40, 40);
    Agent* bot = Unit("bot", 41, 40);
    TheScene.UnlinkEntity(bot);
    recycler->linkedEntity.Set(bot);
    recycler->recycleTimer = 5.0f;
    // The pool's free count is read first, to show the recycled unit returns to it.
    int free = game.agentTypes->FreeCount();
    int died = 0;
    // Counts deaths reported through the mission hooks, to tell a recycle apart from a kill.
    struct Listener : MissionHooks {
        int* died;
        void OnEntityDied(Entity*) override { ++*died; }
    } listener;
    listener.died = &died;
    ScopedGlobal<MissionHooks*> hooks(TheMissionHooks, &listener);
    // 5 less 3 leaves 2 seconds, so no ore yet. The next three seconds finish the recycle: 75 / 2
    // gives 37, float text, the unit back in the pool, and no death or debris.
    recycler->UpdateRecycler(3.0f);
    EXPECT_FLOAT_EQ(GetPlayerProfile()->ore, 0.0f);
    recycler->UpdateRecycler(3.0f);
    EXPECT_FLOAT_EQ(GetPlayerProfile()->ore, 37.0f) << "half of 75, truncated";
    EXPECT_EQ(recycler->HeldUnit(), nullptr);
    EXPECT_EQ(game.agentTypes->FreeCount(), free + 1) << "the unit went back to the pool";
    EXPECT_EQ(died, 0) << "recycled, not killed";
    ASSERT_EQ(record.texts.size(), 1u);
    EXPECT_EQ(record.texts[0], "Ore +37");
    EXPECT_TRUE(record.debris.empty()) << "nothing left to burn";
}

TEST_F(BuildingBehaviours, ResearchCountsDownOnlyWhileReady)
{
    BuildItem* lab = Definition("lab", BUILD_RESEARCH_COMPUTER);
    lab->level = 1;
    Building* computer = Put(lab, ALIGN_PLAYER, 40, 40);
    computer->researchKind = 4;
    // One second of research: 0.6 leaves 0.4 with no level gained, and 0.8 more brings the timer
    // to 0 and raises the best level to the lab's level 1.
    computer->researchTimer = 1.0f;
    Run(computer, 0.6f);
    EXPECT_GT(computer->researchTimer, 0.0f);
    EXPECT_EQ(GetBestResearchLevel(4), 0);
    Run(computer, 0.8f);
    EXPECT_FLOAT_EQ(computer->researchTimer, 0.0f);
    EXPECT_EQ(GetBestResearchLevel(4), 1);
}

TEST_F(BuildingBehaviours, ABaseComesUpAndRunsForAMinute)
{
    // The tank costs 10 ore and takes 5 seconds, so two can be finished well within the minute.
    AgentType* tank = DefineUnit("tank", ALIGN_PLAYER, 10, 0, 5.0f);
    PlayerProfile* profile = GetPlayerProfile();
    profile->ore = 100.0f;
    profile->unitControl = 10;
    BuildItem* generator = Definition("generator", BUILD_RESOURCE);
    generator->resourcePower = 20;
    generator->resourceOre = 5;
    generator->buildTime = 2.0f;
    BuildItem* works = Definition("works", BUILD_UNIT_FACTORY);
    // A negative costPower counts as demand: 15 + 5 + 5 = 25, checked after the run against the
    // generator's 20 of supply.
    works->costPower = -15;
    works->buildTime = 2.0f;
    BuildItem* gun = Definition("gun", BUILD_TURRET);
    gun->costPower = -5;
    gun->buildTime = 2.0f;
    gun->weapon = WEAPON_LASER;
    BuildItem* drill = Definition("drill", BUILD_DEEP_MINE);
    drill->costPower = -5;
    drill->buildTime = 2.0f;
    Building* sites[] = {Put(generator, ALIGN_PLAYER, 40, 40, BUILD_STATE_CONSTRUCTING),
                         Put(works, ALIGN_PLAYER, 44, 40, BUILD_STATE_CONSTRUCTING),
                         Put(gun, ALIGN_PLAYER, 48, 40, BUILD_STATE_CONSTRUCTING),
                         Put(drill, ALIGN_PLAYER, 52, 40, BUILD_STATE_CONSTRUCTING)};
    Entity* patch = NewEntity(ENTITY_FUEL);
    patch->SetMaxHealth(1000.0f);
    patch->SetHealth(1000.0f);
    ASSERT_NE(TheScene.AddEntity(patch), nullptr);
    sites[3]->linkedEntity.Set(patch);
    for (Building* site : sites) site->flags |= ENTITY_PLACED;

    // The builders' work, at once.
    for (Building* site : sites) site->buildProgress = 2.0f;
    // Build progress equal to the 2-second build time lets every site finish on its first updates.
    Building* factory = sites[1];
    factory->rallyPoint = Corner(44, 50);
    factory->stateFlags |= BUILDING_RALLY_POINT;
    // 1200 frames of 0.05 seconds are 60 seconds. The two tanks are ordered at frame 20, one
    // second in, and cost 20 ore together.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        const WorldTickScope tick(0.05f);
        TheScene.Update();
        if (frame == 20) {
            EXPECT_STREQ(factory->QueueUnit(tank), "blip");
            EXPECT_STREQ(factory->QueueUnit(tank), "blip");
        }
    }
    for (Building* site : sites) EXPECT_EQ(site->buildState, BUILD_STATE_READY);
    EXPECT_FLOAT_EQ(ledger.supply, PowerLedger::START_SUPPLY + 20.0f);
    EXPECT_FLOAT_EQ(ledger.demand, 25.0f);
    EXPECT_FALSE(ledger.IsShort());
    // The drill gives 2 a second once ready, about 59 seconds of a 60-second run, hence the
    // tolerance.
    EXPECT_NEAR(profile->fuel, 2.0f * 59.0f, 4.0f) << "two fuel a second from the drill";
    EXPECT_NEAR(profile->ore, 100.0f - 20.0f + 5.0f * 11.0f, 5.0f) << "income every five seconds, less two tanks";
    EXPECT_EQ(AgentsInLevel(ALIGN_PLAYER), 2);
    for (Scene::Node* node = TheScene.FirstInList(SEGMENT_UNIT); node; node = TheScene.NextInList(node)) {
        Vec3 at = node->value->GetPosition(), goal = factory->rallyPoint;
        // Ground distance only (x and z), within 6 units of the rally point, so two tanks standing
        // side by side both pass.
        EXPECT_LE(std::fabs(at.x - goal.x) + std::fabs(at.z - goal.z), 6.0f) << "gathered at the rally point";
    }

    // The generator falls: the base is short of power and the turret hits half as hard.
    ScopedGlobal<int> state(game.state, GAME_STATE_PLAYING);
    // The game state is set to playing before the death, and the turret's base damage is 10 while
    // power is sufficient.
    sites[2]->damage = 10.0f;
    EXPECT_FLOAT_EQ(sites[2]->GetDamage(nullptr), 10.0f);
    sites[0]->health = 0.0f;
    sites[0]->flags |= ENTITY_DEAD;
    // Losing the generator's 20 supply leaves the 25 demand short, and the turret's damage drops
    // from 10 to 5.
    sites[0]->Die(nullptr);
    EXPECT_TRUE(ledger.IsShort());
    EXPECT_FLOAT_EQ(sites[2]->GetDamage(nullptr), 5.0f);

    // Four buildings finished, two tanks made, and one building lost from the generator's death.
    EXPECT_EQ(record.counts["buildingsProduced"], 4);
    EXPECT_EQ(record.counts["unitsProduced"], 2);
    EXPECT_EQ(record.counts["buildingsLost"], 1);
    EXPECT_EQ(record.debris, std::vector<int>{5}) << "a building's pieces";
    EXPECT_FLOAT_EQ(record.debrisSize, 4.0f);
    // A kill credited to the turret with no victim still counts a turret kill.
    sites[2]->AddKill(nullptr);
    EXPECT_EQ(record.counts["turretKills"], 1);
}
