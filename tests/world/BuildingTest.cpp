// Buildings as the player meets them: construction that research shortens, a power ledger that
// balances whatever is built, disabled or destroyed, turrets that hit half as hard without
// power, damage by weapon and material, and unit control given and taken back.
#include "platform/Timer.h"
#include "mechanics/GameMechanics.h"
#include "render/IndexedMesh.h"
#include "render/TextureManager.h"
#include "terrain/Minimap.h"
#include "terrain/MinimapPings.h"
#include "tests/world/BuildingTestSupport.h"
#include "tests/world/ToldLines.h"
#include "world/AgentCombat.h"
#include "world/WeaponDef.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class BuildingTest : public BuildingWorld {
protected:
    // Sets power and build time on the definition that Definition returns; a negative costPower is
    // drawn from the ledger, a positive one lowers its demand, and resourcePower is added to its
    // supply, as the ledger test's numbers show.
    BuildItem* Kind(const char* name, uint32_t flags, int costPower = 0, int resourcePower = 0, float buildTime = 10.0f)
    {
        BuildItem* item = Definition(name, flags);
        item->costPower = costPower;
        item->resourcePower = resourcePower;
        item->buildTime = buildTime;
        return item;
    }
    // Zero health and the dead flag are set before Die, so Die meets a building already down; its
    // power, node level and unit control are expected to come off the books there.
    void Destroy(Building* building)
    {
        building->health = 0.0f;
        building->flags |= ENTITY_DEAD;
        building->Die(nullptr);
    }
};

}  // namespace

TEST_F(BuildingTest, ConstructionTakesTheBuildTimeLessAFifthPerResearchLevel)
{
    // Each case sits either side of the finish line: with no research a 10 s build is done at 10.0
    // and not at 9.9, and one level takes a fifth off, so 8.0 finishes and 7.9 does not.
    struct Case {
        float buildTime;
        int research;  // level of a finished construction computer, 0 for none
        float progress;
        bool finished;
    } cases[] = {
        {10.0f, 0, 9.9f, false}, {10.0f, 0, 10.0f, true}, {10.0f, 1, 7.9f, false},
        {10.0f, 1, 8.0f, true},  {10.0f, 2, 6.0f, true},  {0.0f, 0, 0.0f, true},
    };
    // A zero build time with zero progress counts as finished at the first run.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buildTime << " s, research " << c.research << ", " << c.progress);
        // Buildings of the last case are released so a lab left over cannot lend its research
        // level to this one.
        TheScene.ReleaseEntities();
        BuildItem* lab = Kind("lab", BUILD_RESEARCH_COMPUTER);
        lab->level = c.research;
        // A lab is placed only when research is above zero, so the level-0 cases have no
        // construction computer at all.
        if (c.research > 0) Put(lab, ALIGN_PLAYER, 40, 40)->researchKind = 4;
        Building* site = Put(Kind("works", 0, -5, 0, c.buildTime), ALIGN_PLAYER, 10, 10, BUILD_STATE_CONSTRUCTING);
        site->buildProgress = c.progress;
        // The ledger starts empty for each case, so demand shows only this site's 5 if it finished
        // during the run.
        ledger.Reset();
        Run(site, 0.4f);
        EXPECT_EQ(site->buildState, c.finished ? BUILD_STATE_READY : BUILD_STATE_CONSTRUCTING);
        EXPECT_STREQ(site->statusText, c.finished ? "Ready" : "Constructing");
        EXPECT_FLOAT_EQ(ledger.demand, c.finished ? 5.0f : 0.0f) << "power counts from completion";
    }
    // The developer's switch finishes any site at its next tick.
    Building* site = Put(Kind("slow", 0, 0, 0, 100.0f), ALIGN_PLAYER, 20, 20, BUILD_STATE_CONSTRUCTING);
    // The site shows the scaffold registered as its construction mesh; on finishing it is expected
    // to switch to meshStates[0].
    IndexedMesh scaffold, finished;
    site->definition->constructionMeshes[0] = &scaffold;
    site->definition->constructionMeshCount = 1;
    // The building's own mesh is kept so it can be put back once the test has read the swap.
    IndexedMesh* own = site->mesh;
    site->meshStates[0] = &finished;
    site->mesh = &scaffold;
    // With the switch on, a 100 s build is expected to finish within a 0.2 s run.
    InstantBuild = true;
    Run(site, 0.2f);
    EXPECT_EQ(site->buildState, BUILD_STATE_READY);
    EXPECT_EQ(site->mesh, &finished) << "the scaffold gives way to the building";
    site->mesh = site->meshStates[0] = own;
}

TEST_F(BuildingTest, ThePowerLedgerBalancesAcrossBuildDisableAndDestroy)
{
    Building* generator = Put(Kind("generator", BUILD_RESOURCE, 0, 10), ALIGN_PLAYER, 10, 10);
    Building* consumer = Put(Kind("factory", 0, -6), ALIGN_PLAYER, 14, 10);
    Building* giver = Put(Kind("odd", 0, 3), ALIGN_PLAYER, 18, 10);
    // Supply goes from the level's 20 to 30 with the generator; demand is 6 drawn less the 3 the
    // positive cost gives back.
    generator->OnCompleted(false);
    consumer->OnCompleted(false);
    giver->OnCompleted(false);
    EXPECT_FLOAT_EQ(ledger.supply, 30.0f);
    EXPECT_FLOAT_EQ(ledger.demand, 3.0f) << "a positive cost lowers the demand";

    // Never completed here: read back disabled, or placed finished for free.
    Building* disabled = Put(Kind("mothballed", 0, -4), ALIGN_PLAYER, 22, 10, BUILD_STATE_DISABLED);
    Building* free = Put(Kind("gift", BUILD_RESOURCE, 0, 7), ALIGN_PLAYER, 26, 10);
    // Restored from a scene file and counted again as the level begins.
    Building* restored = Put(Kind("old", 0, -2), ALIGN_PLAYER, 30, 10);
    // Picks up the two ready buildings never completed here: supply 30 + 7 = 37 and demand 3 + 2 =
    // 5, while the disabled one's 4 stays out.
    Building::RestoreAtLevelStart();
    EXPECT_FLOAT_EQ(ledger.supply, 37.0f) << "every ready building is counted, once";
    EXPECT_FLOAT_EQ(ledger.demand, 5.0f) << "the disabled one is not";
    // A second call must find every building already counted and leave both totals alone.
    Building::RestoreAtLevelStart();
    EXPECT_FLOAT_EQ(ledger.supply, 37.0f) << "nothing is counted twice";
    EXPECT_FLOAT_EQ(ledger.demand, 5.0f);

    // Taking out all but the gift removes 10 of supply (37 to 27) and 3 + 2 of demand, leaving 0
    // because the disabled building's 4 was never added.
    for (Building* building : {generator, consumer, giver, disabled, restored}) Destroy(building);
    EXPECT_FLOAT_EQ(ledger.supply, 27.0f);
    EXPECT_FLOAT_EQ(ledger.demand, 0.0f) << "the disabled building took out nothing it never put in";
    // The last generator gone, supply falls back to what every level starts with.
    Destroy(free);
    EXPECT_FLOAT_EQ(ledger.supply, PowerLedger::START_SUPPLY);
    EXPECT_FLOAT_EQ(ledger.demand, 0.0f);
}

TEST_F(BuildingTest, AGeneratorRaisesItsNeighboursNodeLevelUntilItFalls)
{
    BuildItem* reactor = Kind("reactor", BUILD_RESOURCE, 0, 10);
    // The reactor's level 2 is the node level the factory is expected to take on.
    reactor->level = 2;
    Building* factory = Put(Kind("factory", BUILD_UNIT_FACTORY, -5), ALIGN_PLAYER, 12, 10);
    factory->OnCompleted(false);
    EXPECT_EQ(factory->PowerNodeLevel(), 0);
    Building* generator = Put(reactor, ALIGN_PLAYER, 11, 10);
    // Footprint bounds are worked out for both, with no output wanted, before the generator
    // completes and the factory's node level is read.
    generator->GetFootprintBounds(nullptr, nullptr);
    factory->GetFootprintBounds(nullptr, nullptr);
    generator->OnCompleted(false);
    EXPECT_EQ(factory->PowerNodeLevel(), 2);
    // Destroying the generator takes the factory back to level 0.
    Destroy(generator);
    EXPECT_EQ(factory->PowerNodeLevel(), 0);
}

// The ledger is the level's, not the HUD's: a world with no HUD made (as a replay verified with
// no display plays it) runs short of power as soon as its finished buildings draw more than they
// make, and its turrets then hit half as hard, as in a game on the screen.
TEST_F(BuildingTest, WithNoHudTheBaseRunsShortOfPowerAsWithOne)
{
    Building* turret = Put(Kind("turret", BUILD_TURRET, -5), ALIGN_PLAYER, 10, 10);
    turret->damage = 10.0f;
    // The power rule applies only in play, so the state is set to playing for this test and
    // restored after.
    ScopedGlobal<int> state(game.state, GAME_STATE_PLAYING);
    turret->OnCompleted(false);
    EXPECT_FALSE(PowerIsShort()) << "5 drawn of the 20 every level starts with";
    // 5 + 20 = 25 drawn against the starting 20 puts the base short, halving the turret's 10 to 5.
    Building* factory = Put(Kind("factory", BUILD_UNIT_FACTORY, -20), ALIGN_PLAYER, 14, 10);
    factory->OnCompleted(false);
    EXPECT_FLOAT_EQ(TheScene.power.demand, 25.0f);
    EXPECT_TRUE(PowerIsShort());
    EXPECT_FLOAT_EQ(turret->GetDamage(nullptr), 5.0f);
    // Back to 5 drawn, the turret hits with its full 10 again.
    Destroy(factory);
    EXPECT_FALSE(PowerIsShort());
    EXPECT_FLOAT_EQ(turret->GetDamage(nullptr), 10.0f);
}

TEST_F(BuildingTest, TurretsHitHalfAsHardWhileThePowerIsShort)
{
    Building* turret = Put(Kind("turret", BUILD_TURRET), ALIGN_PLAYER, 10, 10);
    Building* wall = Put(Kind("wall", 0), ALIGN_PLAYER, 14, 10);
    turret->damage = wall->damage = 10.0f;
    ScopedGlobal<int> state(game.state, GAME_STATE_PLAYING);
    struct Case {
        float supply, demand, expected;
    } cases[] = {{20.0f, 19.0f, 10.0f}, {20.0f, 20.0f, 10.0f}, {20.0f, 20.5f, 5.0f}};
    for (const Case& c : cases) {
        ledger.supply = c.supply;
        ledger.demand = c.demand;
        EXPECT_FLOAT_EQ(turret->GetDamage(nullptr), c.expected) << c.demand;
        // The turret's damage per second is half its hit with or without power.
        EXPECT_FLOAT_EQ(turret->GetDamagePerSecond(nullptr), c.expected / 2.0f);
        EXPECT_FLOAT_EQ(wall->GetDamage(nullptr), 0.0f) << "only turrets do damage";
    }
    // Outside play the same short ledger leaves the turret's hit at full.
    game.state = GAME_STATE_FRONT_END;
    EXPECT_FLOAT_EQ(turret->GetDamage(nullptr), 10.0f) << "the rule holds in play only";

    struct Range {
        int weapon;
        float radius;
    } ranges[] = {{WEAPON_MISSILE, 22.0f}, {WEAPON_ELECTRIC, 18.0f}, {WEAPON_FLAME, 18.0f}, {WEAPON_ACID, 18.0f},
                  {WEAPON_LASER, 20.0f},   {WEAPON_MORTAR, 20.0f},   {WEAPON_PULSE, 20.0f}};
    // Range depends only on the definition's weapon: missiles 22, electric, flame and acid 18,
    // laser, mortar and pulse 20.
    for (const Range& r : ranges) {
        turret->definition->weapon = r.weapon;
        EXPECT_FLOAT_EQ(turret->GetTypeRadius(), r.radius) << r.weapon;
    }
}

TEST_F(BuildingTest, DamageByWeaponAndMaterialAndAnAlertWhenOutOfSight)
{
    // The expected figures hold for difficulty 1 only.
    config.Difficulty = 1;
    struct Case {
        int weaponType;
        int composition;
        float taken;
    } cases[] = {
        {WEAPON_LASER, COMPOSITION_BIOLOGICAL, 13.3f}, {WEAPON_LASER, COMPOSITION_MECHANICAL, 10.0f},
        {WEAPON_MISSILE, COMPOSITION_MECHANICAL, 13.3f}, {WEAPON_MISSILE, COMPOSITION_BIOLOGICAL, 10.0f},
        {WEAPON_FLAME, COMPOSITION_MECHANICAL, 10.0f}, {WEAPON_NONE, COMPOSITION_BIOLOGICAL, 10.0f},
    };
    ToldLines told;
    ScopedGlobal<CombatHooks*> listening(TheCombatHooks, &told);
    BuildItem* hut = Kind("hut", 0);
    for (const Case& c : cases) {
        // Enemy buildings raise no alert, so none of these cases adds a told line.
        Building* building = Put(hut, ALIGN_ENEMY, 10, 10);
        building->SetMaxHealth(100.0f);
        building->SetHealth(100.0f);
        building->composition = c.composition;
        building->TakeDamage(10.0f, nullptr, nullptr, c.weaponType, true);
        EXPECT_NEAR(100.0f - building->health, c.taken, 0.001f) << c.weaponType << " on " << c.composition;
    }
    Building* preview = Put(hut, ALIGN_PLAYER, 20, 10);
    preview->SetMaxHealth(100.0f);
    preview->SetHealth(100.0f);
    // A preview takes no damage and tells the player nothing.
    preview->stateFlags |= BUILDING_PREVIEW;
    preview->TakeDamage(50.0f, nullptr, nullptr, WEAPON_LASER, true);
    EXPECT_FLOAT_EQ(preview->health, 100.0f) << "a placement preview takes nothing";
    EXPECT_TRUE(told.lines.empty());

    // The player hears of an attack out of sight once, and again after 600 ticks.
    ScopedGlobal<int> alert(BuildingAlertFrame, -100000);
    ScopedGlobal<int> ticks(WorldTicks.count);
    TheMinimap.pings.RemoveAll();
    Building* base = Put(hut, ALIGN_PLAYER, 30, 10);
    base->SetMaxHealth(1000.0f);
    base->SetHealth(1000.0f);
    WorldTicks.count = 5000;
    base->TakeDamage(1.0f, nullptr, nullptr, WEAPON_NONE, true);
    // The alert is one told line plus one damage ping on the minimap lasting 2 seconds.
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_EQ(told.lines[0], "A building is under attack!");
    ASSERT_EQ(TheMinimap.pings.list.count, 1);
    EXPECT_EQ(TheMinimap.pings.list.head->value.kind, PING_DAMAGE);
    EXPECT_FLOAT_EQ(TheMinimap.pings.list.head->value.timeLeft, 2.0f);
    TheMinimap.pings.RemoveAll();
    told.lines.clear();
    // 599 ticks after the alert is still inside the 600-tick quiet span; 5600 is the first tick
    // that may alert again.
    WorldTicks.count = 5599;
    base->TakeDamage(1.0f, nullptr, nullptr, WEAPON_NONE, true);
    EXPECT_TRUE(told.lines.empty());
    WorldTicks.count = 5600;
    base->TakeDamage(1.0f, nullptr, nullptr, WEAPON_NONE, true);
    EXPECT_EQ(told.lines.size(), 1u);
    told.lines.clear();
    // A building in sight is not alerted on, even with the quiet span long over.
    base->visible = 1;
    WorldTicks.count = 9000;
    base->TakeDamage(1.0f, nullptr, nullptr, WEAPON_NONE, true);
    EXPECT_TRUE(told.lines.empty()) << "one in sight needs no alert";
    TheMinimap.pings.RemoveAll();
}

// What a building tells the player goes out through the world's hooks, with its seconds: the
// world never writes the message bar itself, so a world with no interface loses nothing of its
// course for want of one.
TEST_F(BuildingTest, WhatABuildingTellsThePlayerGoesThroughTheHooks)
{
    struct Told : CombatHooks {
        std::vector<std::pair<std::string, float>> lines;
        // Keeps each line with its seconds so the test can check both.
        void TellPlayer(const char* text, float seconds) override { lines.emplace_back(text, seconds); }
        void CountStatistic(const char*) override {}
    } told;
    ScopedGlobal<CombatHooks*> hooks(TheCombatHooks, &told);
    ScopedGlobal<int> alert(BuildingAlertFrame, -100000);
    ScopedGlobal<int> ticks(WorldTicks.count, 5000);
    PlayerProfile* profile = GetPlayerProfile();
    // Base and current control are both 2, so losing the relay leaves 2 against the 5 units set as
    // in use below.
    profile->unitControl = profile->baseUnitControl = 2;
    Building* relay = Put(Kind("relay", BUILD_UNIT_CONTROL), ALIGN_PLAYER, 10, 10);
    relay->SetMaxHealth(1000.0f);
    relay->SetHealth(1000.0f);
    relay->OnCompleted(false);
    // The first hit alerts because the last alert frame is far in the past and the building is not
    // in sight.
    relay->TakeDamage(1.0f, nullptr, nullptr, WEAPON_NONE, true);
    profile->unitsInUse = 5;
    Destroy(relay);
    // The alert's minimap ping is cleared so it does not reach later tests.
    TheMinimap.pings.RemoveAll();
    const std::vector<std::pair<std::string, float>> expected = {
        {"A building is under attack!", 4.0f}, {"Warning: Insufficient unit control!", 4.0f}};
    EXPECT_EQ(told.lines, expected);
}

TEST_F(BuildingTest, UnitControlComesWithTheBuildingAndGoesWithIt)
{
    ToldLines told;
    ScopedGlobal<CombatHooks*> listening(TheCombatHooks, &told);
    PlayerProfile* profile = GetPlayerProfile();
    profile->unitControl = profile->baseUnitControl = 2;
    BuildItem* small = Kind("relay", BUILD_UNIT_CONTROL);
    BuildItem* big = Kind("hub", BUILD_UNIT_CONTROL);
    big->level = 1;
    Building* relay = Put(small, ALIGN_PLAYER, 10, 10);
    Building* hub = Put(big, ALIGN_PLAYER, 14, 10);
    relay->OnCompleted(false);
    hub->OnCompleted(false);
    // Worked from the numbers: 2 base + 5 from the level-0 relay + 10 from the level-1 hub = 17.
    EXPECT_EQ(profile->unitControl, 17);
    profile->unitsInUse = 8;
    // Losing the hub's 10 leaves 7, below the 8 in use, which is what raises the one warning.
    Destroy(hub);
    EXPECT_EQ(profile->unitControl, 7);
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_EQ(told.lines[0], "Warning: Insufficient unit control!");
    Destroy(relay);
    // Losing the relay's 5 brings control back to the base 2.
    EXPECT_EQ(profile->unitControl, 2) << "never below what the mission starts with";
}

TEST_F(BuildingTest, UpdatesOncePerFrameAndTicksAboutTenTimesASecond)
{
    BuildItem* mine = Kind("income", BUILD_RESOURCE);
    mine->resourceOre = 7;
    Building* building = Put(mine, ALIGN_PLAYER, 10, 10);
    {
        // The scope stands for one world tick of 3 seconds; a second Update within it adds
        // nothing, so the timer shows 3 and not 6.
        const WorldTickScope tick(3.0f);
        building->Update();
        building->Update();  // the same tick: nothing more
    }
    EXPECT_FLOAT_EQ(building->actionTimer, 3.0f);
    EXPECT_FLOAT_EQ(GetPlayerProfile()->ore, 0.0f);
    // Another 3 seconds brings the timer to 6, past the 5-second period, and pays the definition's
    // 7 ore once.
    Frame(building, 3.0f);
    EXPECT_FLOAT_EQ(GetPlayerProfile()->ore, 7.0f) << "income every five seconds";
    EXPECT_STREQ(building->statusText, "Pow:0 Met:7 Fuel:0 Cr:0");

    // Paused: time stands still.
    GamePaused = true;
    // With the game paused, ten seconds of running leave actionTimer at zero.
    Run(building, 10.0f);
    EXPECT_FLOAT_EQ(building->actionTimer, 0.0f);
}

TEST_F(BuildingTest, AnUnfinishedBuildingExplodesWithThePartOfItsChargeBuilt)
{
    struct Case {
        float buildTime, progress, damage;
    } cases[] = {{10.0f, 2.5f, 25.0f}, {10.0f, 10.0f, 100.0f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buildTime);
        Building* barrel = Put(Kind("barrel", BUILD_EXPLODE_ON_DEAD, 0, 0, c.buildTime), ALIGN_ENEMY, 10, 10,
                               BUILD_STATE_CONSTRUCTING);
        barrel->damage = 100.0f;
        barrel->buildProgress = c.progress;
        Destroy(barrel);
        EXPECT_FLOAT_EQ(barrel->damage, c.damage);
    }
}
