// What the fog lets the player find: whatever the units see is found at the same tick wherever
// the camera looks, and the first enemy found wakes the events that wait for one. (What shows in
// the picture is the drawing's: tests/drawing/EntityInPictureTest.cpp.)
#include "tests/world/EntityVisibilityTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A scout walks toward a raider: the tick at which the raider is found, and the events hear
// of it, is the same whether the camera looks at them, looks nowhere or has no view at all.
TEST_F(EntityVisibility, AnEnemyIsFoundAtTheSameTickWhereverTheCameraLooks)
{
    // The view as the world asks it: whether a box is in the picture.
    struct Seeing : ViewHooks {
        bool sees = true;
        bool InPicture(const Vec3&, const Vec3&) override { return sees; }
    } everywhere, nowhere;
    nowhere.sees = false;
    ViewHooks worlds;
    const struct {
        const char* what;
        ViewHooks* view;
    } views[] = {{"looking at them", &everywhere}, {"looking elsewhere", &nowhere}, {"no view", &worlds}};
    ScopedGlobal<ViewHooks*> installed{TheViewHooks};
    int found[3] = {-1, -1, -1};
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(views[v].what);
        TheViewHooks = views[v].view;
        eventManager.enemyDiscovered = false;
        Agent* scout = Place(NewAgent(ALIGN_PLAYER), 20, 20);
        Agent* raider = Place(NewAgent(ALIGN_ENEMY), 40, 20);
        for (int tick = 0; tick < 30 && found[v] < 0; ++tick) {
            scout->SetPosition(Corner(20 + tick, 20));
            NextFrame();
            if (eventManager.enemyDiscovered) found[v] = tick;
        }
        EXPECT_TRUE(raider->discovered);
        TheScene.ReleaseEntities();
        TheMinimap.fog.Free();
        TheMinimap.AllocateFogGrids();
    }
    EXPECT_GT(found[0], 0);
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(found[2], found[0]);
}

}  // namespace
