// What the minimap makes of the world, without a device: which entities get a dot, an icon or
// nothing, how far radars reach, and which enemies a radar marks as seen.
#include "mechanics/Scene.h"
#include "platform/Timer.h"
#include "terrain/Minimap.h"
#include "tests/world/WorldTestSupport.h"
#include "world/Item.h"

#include <gtest/gtest.h>

namespace {

class MinimapMarks : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        minimap.AllocateFogGrids();
    }
    // Adds the entity to the scene so that code walking the scene, such as MarkRadarContacts,
    // finds it, and hands it back with its own type.
    template <class T>
    T* In(T* entity)
    {
        EXPECT_NE(TheScene.AddEntity(entity), nullptr);
        return entity;
    }
    // Classifies as of the fixture's tick. The cases show an enemy counts as seen only when its
    // fogSeenTick equals that tick.
    MinimapMark Mark(Entity* e, bool icons = true) { return ClassifyForMinimap(minimap, e, tick, icons); }

    Minimap minimap;
    // Fixed so the cases can compare "this tick" (500) with "before" (499).
    const int tick = 500;
};

TEST_F(MinimapMarks, EachEntityGetsItsDotIconOrNothing)
{
    // One definition without flags and one with BUILD_NO_AUTO_ATTACK. An enemy building with the
    // quiet one gets no dot, yet gets an objective icon when flagged as an object of interest.
    BuildItem* hidesNothing = Definition("camp", 0);
    BuildItem* quiet = Definition("nest", BUILD_NO_AUTO_ATTACK);
    struct Case {
        const char* what;
        Entity* entity;
        int seenTick;
        MinimapMark mark;
    };
    Agent* rig = NewAgent(ALIGN_PLAYER);
    rig->flags |= ENTITY_PLAYER;
    Agent* goal = NewAgent(ALIGN_ENEMY);
    goal->flags |= ENTITY_OBJECT_OF_INTEREST;
    Building* camp = NewBuilding(ALIGN_ENEMY);
    camp->definition = hidesNothing;
    Building* nest = NewBuilding(ALIGN_ENEMY);
    nest->definition = quiet;
    Entity* ore = NewEntity(ENTITY_RESOURCE);
    Entity* revealed = NewEntity(ENTITY_RESOURCE | ENTITY_RESOURCE_REVEALED);
    Entity* loot = NewEntity(ENTITY_ITEM);
    Entity* vent = NewEntity(ENTITY_FUEL);
    Entity* knownVent = NewEntity(ENTITY_FUEL);
    knownVent->discovered = 1;
    Entity* beacon = NewEntity(ENTITY_STATIC | ENTITY_OBJECT_OF_INTEREST);
    Entity* ruin = NewEntity(ENTITY_STATIC);
    Building* cache = NewBuilding(ALIGN_ENEMY);
    cache->definition = quiet;
    cache->flags |= ENTITY_OBJECT_OF_INTEREST;
    Agent* fallen = NewAgent(ALIGN_ENEMY);
    fallen->flags |= ENTITY_OBJECT_OF_INTEREST | ENTITY_DEAD;
    Agent* critter = NewAgent(ALIGN_NEUTRAL);
    Agent* ally = NewAgent(ALIGN_FRIENDLY);
    // A seenTick of -1 means never seen. An enemy seen at 500 gets a dot but one seen at 499 gets
    // nothing, while a vent seen once at tick 3 keeps its dot.
    const Case cases[] = {
        {"a player unit", NewAgent(ALIGN_PLAYER), -1, MINIMAP_DOT_FRIENDLY},
        {"the rig", rig, -1, MINIMAP_NOTHING},
        {"an enemy seen this tick", NewAgent(ALIGN_ENEMY), tick, MINIMAP_DOT_ENEMY},
        {"an enemy seen before", NewAgent(ALIGN_ENEMY), tick - 1, MINIMAP_NOTHING},
        {"an objective under the fog", goal, -1, MINIMAP_OBJECTIVE_ICON},
        {"an enemy camp seen", camp, tick, MINIMAP_DOT_ENEMY},
        {"a nest that never attacks", nest, tick, MINIMAP_NOTHING},
        {"hidden ore", ore, -1, MINIMAP_NOTHING},
        {"revealed ore", revealed, -1, MINIMAP_DOT_RESOURCE},
        {"loot", loot, tick, MINIMAP_NOTHING},
        {"a vent never seen", vent, -1, MINIMAP_NOTHING},
        {"a vent once seen", vent, 3, MINIMAP_DOT_FUEL},
        {"a vent discovered", knownVent, -1, MINIMAP_DOT_FUEL},
        {"a creature seen", critter, tick, MINIMAP_DOT_NEUTRAL},
        {"a friend seen", ally, tick, MINIMAP_DOT_FRIENDLY},
        {"an objective's own object", beacon, -1, MINIMAP_OBJECTIVE_ICON},
        {"a mesh of no objective", ruin, tick, MINIMAP_NOTHING},
        {"a quiet building to destroy", cache, -1, MINIMAP_OBJECTIVE_ICON},
        {"an objective destroyed", fallen, tick, MINIMAP_NOTHING},
    };
    for (const Case& c : cases) {
        // The vent appears in two cases, first with -1 and then with 3, so each case sets its tick
        // before classifying.
        c.entity->fogSeenTick = c.seenTick;
        EXPECT_EQ(Mark(c.entity), c.mark) << c.what;
    }
    EXPECT_EQ(Mark(goal, false), MINIMAP_NOTHING) << "icons off: an objective gets nothing";
    minimap.SetFogEnabled(false);
    // Reset to never seen, so the dot below comes from the fog being off and not from the earlier
    // tick 3.
    vent->fogSeenTick = -1;
    EXPECT_EQ(Mark(vent), MINIMAP_DOT_FUEL) << "without fog every vent shows";
    for (Entity* e : {(Entity*)camp, (Entity*)nest, ore, revealed, loot, vent, knownVent, beacon, ruin, (Entity*)cache})
        delete e;
}

TEST_F(MinimapMarks, RadarsReachAsFarAsTheirKindAndPowerAllow)
{
    Building* tower = NewBuilding(ALIGN_PLAYER);
    tower->definition = Definition("radar", BUILD_RADAR);
    Building* depot = NewBuilding(ALIGN_PLAYER);
    depot->definition = Definition("depot", 0);
    Agent* scout = NewAgent(ALIGN_PLAYER);
    scout->classWord |= AGENT_CLASS_RADAR;
    Agent* grunt = NewAgent(ALIGN_PLAYER);
    Agent* rig = NewAgent(ALIGN_PLAYER);
    rig->flags |= ENTITY_PLAYER;
    Agent* enemy = NewAgent(ALIGN_ENEMY);
    enemy->classWord |= AGENT_CLASS_RADAR;

    // The second argument is being short of power and halves the tower's 100 to 50. The third is
    // being over the unit limit and halves the scout's 50 to 25.
    EXPECT_EQ(MinimapRadarRange(tower, false, false), 100.0f);
    EXPECT_EQ(MinimapRadarRange(tower, true, false), 50.0f) << "short of power";
    EXPECT_EQ(MinimapRadarRange(depot, false, false), 0.0f);
    EXPECT_EQ(MinimapRadarRange(scout, false, false), 50.0f);
    EXPECT_EQ(MinimapRadarRange(scout, false, true), 25.0f) << "over the unit limit";
    EXPECT_EQ(MinimapRadarRange(grunt, false, false), 0.0f);
    EXPECT_EQ(MinimapRadarRange(rig, false, false), 0.0f) << "no radar upgrade";
    EXPECT_EQ(MinimapRadarRange(enemy, false, false), 0.0f) << "only the player's radars are drawn";
    tower->stateFlags |= BUILDING_PREVIEW;
    EXPECT_EQ(MinimapRadarRange(tower, false, false), 0.0f) << "a placement preview";
    for (Building* b : {tower, depot}) delete b;
}

TEST_F(MinimapMarks, ARadarMarksTheEnemiesInItsRangeAsSeen)
{
    Building* tower = In(Standing(NewBuilding(ALIGN_PLAYER), 64, 64));
    tower->definition = Definition("radar", BUILD_RADAR);
    tower->buildState = BUILD_STATE_CONSTRUCTING;
    const Vec3 centre = tower->GetCenter();
    Agent* near = In(NewAgent(ALIGN_ENEMY));
    // 70 to the east, inside the reach of 100.
    near->SetPosition(centre + Vec3(70.0f, 0.0f, 0.0f));
    Agent* diagonal = In(NewAgent(ALIGN_ENEMY));
    // Both offsets of 75 are within 100, but the distance is about 106.07, so only a circular
    // range leaves it out.
    diagonal->SetPosition(centre + Vec3(75.0f, 0.0f, 75.0f));
    Agent* far = In(NewAgent(ALIGN_ENEMY));
    far->SetPosition(centre + Vec3(0.0f, 0.0f, -120.0f));
    for (Agent* a : {near, diagonal, far}) a->fogSeenTick = -1;
    // An unusual tick makes a fresh mark recognisable. The old count comes back when the test
    // ends.
    ScopedGlobal<int> now{WorldTicks.count, 77};

    minimap.MarkRadarContacts();
    EXPECT_EQ(near->fogSeenTick, -1) << "a radar under construction marks nothing";

    tower->buildState = BUILD_STATE_READY;
    minimap.MarkRadarContacts();
    EXPECT_EQ(near->fogSeenTick, 77);
    EXPECT_EQ(diagonal->fogSeenTick, -1) << "inside the box, outside the circle";
    EXPECT_EQ(far->fogSeenTick, -1);

    PowerLedger power;
    power.demand = 100.0f;
    // A demand of 100 on an otherwise default ledger leaves the radar short of power, so its reach
    // drops to 50 and the enemy at 70 stays unmarked. The scene's ledger is put back when the test
    // ends.
    ScopedGlobal<PowerLedger> ledger{TheScene.power, power};
    near->fogSeenTick = -1;
    minimap.MarkRadarContacts();
    EXPECT_EQ(near->fogSeenTick, -1) << "short of power the radar reaches 50";
}

}  // namespace
