// The mission's end when the player's rig is lost, as the player sees it: the in-game menu's
// failed window opens, and the world stands still under it.
#include "interface/InGameMenu.h"
#include "platform/Timer.h"
#include "tests/mechanics/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST_F(SceneTest, TheLostRigEndsTheMissionWithTheFailedWindow)
{
    ScopedGlobal<int> frame(FrameTimer.frameCount, 10);
    InGameMenu menu;
    ScopedGlobal<InGameMenu*> installed(TheInGameMenu, &menu);
    ScopedGlobal<bool> paused(GamePaused, false);
    TheScene.firstFrame = false;
    Agent* rig = NewAgent(ALIGN_PLAYER);
    rig->flags |= ENTITY_PLAYER;
    ASSERT_NE(TheScene.AddEntity(rig), nullptr);

    ++FrameTimer.frameCount;
    {
        const WorldTickScope tick(FrameTimer.delta);
        TheScene.Update();
    }
    EXPECT_FALSE(menu.failedShown) << "a live rig";

    // The wreck stays where it fell, and the world stands still under the window.
    rig->flags |= ENTITY_DEAD;
    ++FrameTimer.frameCount;
    {
        const WorldTickScope tick(FrameTimer.delta);
        TheScene.Update();
    }
    EXPECT_TRUE(menu.failedShown);
    EXPECT_TRUE(GamePaused);
    std::vector<Entity*> listed;
    for (Entity* e = TheScene.FirstEntity(SEGMENTS_ALL); e; e = TheScene.NextEntity()) listed.push_back(e);
    EXPECT_EQ(listed, std::vector<Entity*>{rig});
}

}  // namespace
