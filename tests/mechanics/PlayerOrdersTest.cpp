// The player's orders that the world checks on open ground: a warp only to a seen spot of the
// agent's own walk region, and an instant build that needs its item and a building going up.
// (The mouse that gives the orders, the right click's dispatch, formations, Shift and the
// crossings, is the interface's: tests/interface/MouseOrdersTest.cpp.)
#include "tests/mechanics/PlayerOrdersTestSupport.h"

#include "levelgen/LevelGenerator.h"
#include "levelgen/MapGenerator.h"
#include "render/Camera.h"
#include "terrain/Minimap.h"
#include "tests/world/BlockMesh.h"
#include "tests/support/TestSupport.h"
#include "tests/world/AgentTestSupport.h"
#include "world/AiBrain.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Grid.h"
#include "world/Item.h"
#include "world/TaskManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using PlayerOrdersTest = PlayerOrdersWorld;

TEST_F(PlayerOrdersTest, AWarpTakesTheAgentOnlyToASeenSpotOfItsOwnWalkRegion)
{
    ScopedGlobal<bool> fog{TheMinimap.fogEnabled, false};
    Agent* bot = Unit(10, 10);
    Building* gate = Built(Definition("gate", BUILD_WARP_PLATFORM));
    gate->SetPosition(Corner(12, 12));
    EXPECT_FALSE(game.WarpAgent(bot, Corner(40, 40))) << "not headed for a platform";
    bot->activeBuilding.Set(gate);

    Cell(60, 60)->region = 7;
    EXPECT_FALSE(game.WarpAgent(bot, Corner(60, 60))) << "another walk region";
    EXPECT_LT(Ground(bot->GetPosition(), Corner(10, 10)), 0.01f);

    LastFeedbackSound = nullptr;
    ASSERT_TRUE(game.WarpAgent(bot, Corner(40, 40)));
    EXPECT_LT(Ground(bot->GetPosition(), Corner(40, 40)), 0.01f);
    EXPECT_EQ(Cell(40, 40)->occupant, bot);
    EXPECT_STREQ(LastFeedbackSound, "warp");
}

TEST_F(PlayerOrdersTest, AnInstantBuildNeedsTheItemAndABuildingGoingUp)
{
    Building* site = Built(Definition("post", 0));
    site->definition->buildTime = 30.0f;
    site->buildState = BUILD_STATE_CONSTRUCTING;
    site->buildProgress = 2.0f;
    game.ordered.target = site;
    Item kit;
    kit.stackCount = 0;
    for (Item* item : {(Item*)nullptr, &kit}) {
        LastFeedbackSound = nullptr;
        EXPECT_FALSE(game.UseHealItem(item));
        EXPECT_STREQ(LastFeedbackSound, "bad");
        EXPECT_FLOAT_EQ(site->buildProgress, 2.0f) << "nothing is built without the item";
    }
    kit.stackCount = 2;
    EXPECT_TRUE(game.UseHealItem(&kit));
    EXPECT_FLOAT_EQ(site->buildProgress, 30.0f);
    EXPECT_EQ(kit.stackCount, 1);
    EXPECT_STREQ(LastFeedbackSound, "heal");

    Entity* ore = NewEntity(ENTITY_RESOURCE);
    game.ordered.target = ore;
    kit.stackCount = 0;
    EXPECT_FALSE(game.UseEnrichmentCannister(&kit));
    EXPECT_STREQ(LastFeedbackSound, "bad");
    game.ordered.target = nullptr;
    delete ore;
}

}  // namespace
