// The player's game at a level's end: the lines the level told the player leave the message bar
// with it.
#include "interface/MessageLists.h"
#include "tests/interface/InterfaceTestSupport.h"

#include <gtest/gtest.h>

namespace {

using LevelEndMessages = MainDisplayTest;

TEST_F(LevelEndMessages, TheLinesOfTheLevelLeaveTheBarWithIt)
{
    ASSERT_NE(game->messageBar->AddMessage("Objective Complete!", 4.0f, 0), nullptr);
    game->EndLevel();
    EXPECT_EQ(game->messageBar->count, 0);
}

}  // namespace
