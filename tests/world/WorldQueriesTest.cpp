// What the miners, builders and scans ask of the level: the nearest drop-off that is really
// there, the nearest revealed ore, research levels that need power, power links between
// neighbouring buildings, ore revealed and enriched by grade.
#include "world/WorldQueries.h"

#include "mechanics/EventManager.h"
#include "tests/support/TestSupport.h"
#include "tests/world/WorldQueriesTestSupport.h"

#include <cstring>
#include <memory>

TEST_F(WorldQueries, TheNearestDropOffIsAFinishedBuildingOfTheRightKind)
{
    BuildItem* refinery = Definition("refinery", BUILD_RESOURCE_DROP);
    BuildItem* turret = Definition("turret", BUILD_TURRET);
    BuildItem* nest = Definition("nest", BUILD_SPAWNPOINT);
    Building* far = At(Built(refinery), 20.0f);
    Building* near = At(Built(refinery), 10.0f);
    // Each of these three refineries is nearer than `near`, yet the lookups below expect all three
    // to be passed over: one is still being built, one is only a preview and one is dead.
    At(Built(refinery), 5.0f)->buildState = BUILD_STATE_CONSTRUCTING;
    At(Built(refinery), 2.0f)->stateFlags |= BUILDING_PREVIEW;
    At(Built(refinery), 3.0f)->flags |= ENTITY_DEAD;
    At(Built(turret), 1.0f);
    // This enemy refinery at 4 is also nearer than `near`. The expected results show that a
    // refinery found for the player's miners must be the player's own.
    Building* theirs = At(NewBuilding(ALIGN_ENEMY), 4.0f);
    theirs->definition = refinery;
    ASSERT_NE(TheScene.AddEntity(theirs), nullptr);

    // From the origin the nearest refinery that qualifies is the one at 10. The turret at 1 does
    // not match the drop-off flag on its own.
    EXPECT_EQ(FindNearestBuilding(BUILD_RESOURCE_DROP, Vec3(), 50.0f), near);
    // The flags are matched as any-of: the turret at 1 carries one of them, so it beats the
    // refinery at 10.
    EXPECT_EQ(FindNearestBuilding(BUILD_RESOURCE_DROP | BUILD_TURRET, Vec3(), 50.0f)->definition, turret);
    // With a reach of 9 the refinery at 10 is out of range, and every nearer refinery is excluded
    // for its own reason, so nothing is returned.
    EXPECT_EQ(FindNearestBuilding(BUILD_RESOURCE_DROP, Vec3(), 9.0f), nullptr) << "beyond the limit";
    // From x = 25 the refinery at 20 is 5 away and the one at 10 is 15 away.
    EXPECT_EQ(FindNearestBuilding(BUILD_RESOURCE_DROP, Vec3(25.0f, 0.0f, 0.0f), 50.0f), far);

    // Spawn points are looked for among the camps.
    EXPECT_EQ(FindNearestBuilding(BUILD_SPAWNPOINT, Vec3(), 50.0f), nullptr);
    Building* camp = At(NewBuilding(ALIGN_ENEMY), 30.0f);
    camp->definition = nest;
    ASSERT_NE(TheScene.AddEntity(camp), nullptr);
    // The camp at 30 lies inside the reach of 50.
    EXPECT_EQ(FindNearestBuilding(BUILD_SPAWNPOINT, Vec3(), 50.0f), camp);
}

TEST_F(WorldQueries, MinersGoForTheNearestRevealedOreWithOreLeft)
{
    // The node at 2 is hidden, the one at 4 is revealed but has 0 ore, and the one at 1 is flagged
    // as fuel. The node at 8 is therefore the first that counts, and a reach of 7 stops short of
    // it.
    Ore(2.0f, false);
    Ore(4.0f, true, 0.0f);
    Entity* ore = Ore(8.0f, true);
    Ore(12.0f, true);
    Entity* vent = Ore(1.0f, true);
    vent->flags |= ENTITY_FUEL;
    EXPECT_EQ(FindOreNode(Vec3(), 50.0f), ore);
    EXPECT_EQ(FindOreNode(Vec3(), 7.0f), nullptr);
}

TEST_F(WorldQueries, ResearchCountsOnlyFinishedComputersAndNeedsPower)
{
    BuildItem* lab2 = Definition("lab2", BUILD_RESEARCH_COMPUTER);
    lab2->level = 2;
    BuildItem* lab3 = Definition("lab3", BUILD_RESEARCH_COMPUTER);
    lab3->level = 3;
    BuildItem* depot = Definition("depot", BUILD_RESOURCE_DROP);
    depot->level = 5;
    Built(lab2)->researchKind = 1;
    Building* busy = Built(lab3);
    busy->researchKind = 1;
    busy->researchTimer = 4.0f;
    Built(depot)->researchKind = 1;
    // The power counts are set after the computers are placed: a supply of 30 against a demand of
    // 20 leaves the base powered.
    ScopedGlobal<UnitControlCount> power(TheScene.unitControl);
    TheScene.unitControl.supply = 30.0f;
    TheScene.unitControl.demand = 20.0f;
    // Only the idle level-2 computer counts here. The level-3 one is busy with its timer at 4, and
    // the depot has a level but is not a research computer.
    EXPECT_EQ(GetBestResearchLevel(1), 2);
    // No computer is set to research kind 2.
    EXPECT_EQ(GetBestResearchLevel(2), 0);
    busy->researchTimer = 0.0f;
    // With its timer back at 0, the level-3 computer becomes the best.
    EXPECT_EQ(GetBestResearchLevel(1), 3);
    TheScene.unitControl.demand = 31.0f;
    EXPECT_EQ(GetBestResearchLevel(1), 0) << "a base short of power researches nothing";
}

TEST_F(WorldQueries, BuildingsBesideAPowerSourceTakeItsLevel)
{
    BuildItem* generator = Definition("generator", BUILD_RESOURCE);
    generator->resourcePower = 10;
    generator->level = 2;
    BuildItem* reactor = Definition("reactor", BUILD_RESOURCE);
    reactor->resourcePower = 30;
    reactor->level = 3;
    BuildItem* factory = Definition("factory", BUILD_UNIT_FACTORY);
    auto place = [&](BuildItem* definition, int column, int row, int size, int alignment = ALIGN_PLAYER) {
        Building* building = Standing(NewBuilding(alignment), column, row, size, size);
        building->definition = definition;
        EXPECT_NE(TheScene.AddEntity(building), nullptr);
        EXPECT_TRUE(building->StampGrid());
        return building;
    };
    Building* works = place(factory, 50, 50, 2);
    // The factory is 2 x 2 from (50, 50), and this 1 x 1 generator stands at (52, 51) directly
    // beside it. The one at (60, 60) is far off.
    Building* power = place(generator, 52, 51, 1);
    place(generator, 60, 60, 1);  // not beside it
    EXPECT_TRUE(IsPowerSource(power));
    EXPECT_FALSE(IsPowerSource(works));

    // The only neighbouring source is the level-2 generator, so the factory takes level 2 and
    // stores it as the matching state bit.
    EXPECT_EQ(UpdatePowerLevel(works), 2);
    EXPECT_EQ(works->stateFlags & (BUILDING_POWER_LEVEL_1 | BUILDING_POWER_LEVEL_2 | BUILDING_POWER_LEVEL_3),
              BUILDING_POWER_LEVEL_2);
    Building* big = place(reactor, 49, 52, 1);
    // Refreshing from the new source is enough to change the factory's stored bits: GetPowerLevel
    // below is read without a fresh UpdatePowerLevel on the factory.
    RefreshPowerNeighbours(big);
    EXPECT_EQ(GetPowerLevel(works), 3) << "the strongest neighbour";
    big->flags |= ENTITY_DEAD;
    EXPECT_EQ(UpdatePowerLevel(works), 2) << "a dead source feeds nothing";
    EXPECT_EQ(UpdatePowerLevel(power), 0) << "a source takes no level itself";
    // An enemy factory placed right beside the generator still gets 0.
    Building* camp = place(factory, 53, 50, 1, ALIGN_ENEMY);
    EXPECT_EQ(UpdatePowerLevel(camp), 0) << "only the player's buildings";

    // A stored word is read as its highest power bit. For example, bits 2 and 3 together read 3,
    // bits 1 and 2 read 2, and no bits read 0.
    const struct {
        uint32_t word;
        int level;
    } levels[] = {{0, 0}, {BUILDING_POWER_LEVEL_1, 1}, {BUILDING_POWER_LEVEL_2, 2}, {BUILDING_POWER_LEVEL_3, 3},
                  {BUILDING_POWER_LEVEL_2 | BUILDING_POWER_LEVEL_3, 3}, {BUILDING_POWER_LEVEL_1 | BUILDING_POWER_LEVEL_2, 2}};
    for (const auto& c : levels) {
        works->stateFlags = c.word;
        EXPECT_EQ(GetPowerLevel(works), c.level) << c.word;
    }
    EXPECT_EQ(GetPowerLevel(nullptr), 0);
}

TEST_F(WorldQueries, ScansRevealOreAndEnrichingRaisesItsGrade)
{
    // The node at 5 holds 30 ore, a little under half of the default 100 (the block mesh stands in
    // for the node's stages).
    Entity* close = Ore(5.0f, false, 30.0f);
    Entity* away = Ore(15.0f, false);
    auto full = std::unique_ptr<IndexedMesh>(BlockMesh(0, 1, 0, 1, 0, 1));
    auto worn = std::unique_ptr<IndexedMesh>(BlockMesh(0, 1, 0, 1, 0, 1));
    close->meshStates[1] = full.get();
    close->meshStates[2] = worn.get();
    close->meshCount = 3;
    EventManager events;
    ScopedGlobal<EventManager*> listening(TheEvents, &events);
    // A reach of 3 falls short of the node at 5.
    ScanPulse(Vec3(), 3.0f);
    EXPECT_FALSE(events.oreDiscovered) << "nothing in reach";
    // A reach of 10 takes in the node at 5 but not the one at 15.
    ScanPulse(Vec3(), 10.0f);
    EXPECT_TRUE(close->flags & ENTITY_RESOURCE_REVEALED);
    EXPECT_FALSE(away->flags & ENTITY_RESOURCE_REVEALED);
    EXPECT_TRUE(events.oreDiscovered) << "the mission hears of it";
    EXPECT_EQ(close->mesh, worn.get()) << "less than half its ore: the worn stage";

    EXPECT_FALSE(EnrichOreNode(away)) << "not revealed yet";
    EXPECT_EQ(close->kills, 0);
    // The grade is kept in `kills`. Each enrich step raises it by one and changes the texture of
    // one stage mesh: green on the worn stage at grade 1, blue on the full stage at grade 2.
    EXPECT_TRUE(EnrichOreNode(close));
    EXPECT_EQ(close->kills, 1);
    EXPECT_STREQ(worn->materials[0].textureName, "data/textures/ore_green.dds");
    EXPECT_TRUE(EnrichOreNode(close));
    EXPECT_EQ(close->kills, 2);
    EXPECT_STREQ(full->materials[0].textureName, "data/textures/ore_blue.dds");
    EXPECT_FALSE(EnrichOreNode(close)) << "grade 2 is the best";
    EXPECT_EQ(close->kills, 2);
    // The unique_ptrs above free these meshes at the end of the test, so the node's pointers to
    // them are cleared first.
    close->meshStates[1] = close->meshStates[2] = nullptr;
    close->mesh = nullptr;
}

TEST_F(WorldQueries, HopperMeshesByNameAndStage)
{
    auto empty = std::unique_ptr<IndexedMesh>(BlockMesh(0, 1, 0, 1, 0, 1));
    auto half = std::unique_ptr<IndexedMesh>(BlockMesh(0, 1, 0, 1, 0, 1));
    auto full = std::unique_ptr<IndexedMesh>(BlockMesh(0, 1, 0, 1, 0, 1));
    EXPECT_EQ(GetHopperMesh(nullptr, 0), nullptr) << "no primitives yet";
    // Three primitives named for the hopper stages, each carrying one of the test's meshes, are
    // pushed into the Scene's primitive list.
    for (auto stage : {std::make_pair("hopper_empty", empty.get()), std::make_pair("hopper_half", half.get()),
                       std::make_pair("hopper_full", full.get())}) {
        Entity* primitive = new Entity();
        strcpy(primitive->name, stage.first);
        primitive->mesh = stage.second;
        TheScene.primitives.PushBack(primitive);
    }
    // With no name given, the stage number picks the mesh: 0 for empty, 1 for half, 2 for full.
    EXPECT_EQ(GetHopperMesh(nullptr, 0), empty.get());
    EXPECT_EQ(GetHopperMesh(nullptr, 1), half.get());
    EXPECT_EQ(GetHopperMesh(nullptr, 2), full.get());
    EXPECT_EQ(GetHopperMesh("hopper_full"), full.get());
    // Names are matched regardless of case, and an unknown name falls back to the empty stage.
    EXPECT_EQ(GetHopperMesh("HOPPER_HALF"), half.get());
    EXPECT_EQ(GetHopperMesh("something"), empty.get());
    // The primitives stay in the Scene, so their mesh pointers are cleared before the unique_ptrs
    // free the meshes.
    for (Scene::Node* node = TheScene.primitives.head; node; node = node->next) node->value->mesh = nullptr;
    EXPECT_STREQ(GetVersionString(), "1.0");
}

