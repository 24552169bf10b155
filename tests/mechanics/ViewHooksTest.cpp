// With no screen (a replay's verifier, a test of the world) the level keeps the view it asks for,
// so that a save writes it back; nothing is on a screen, and what happens counts as seen.
#include "mechanics/ViewHooks.h"

#include "platform/MathUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelViewAnswers, ASaveWritesTheViewTheLevelAskedFor)
{
    ViewHooks view;
    view.PlaceView(Vec3(100.0f, 40.0f, -20.0f), 2.0f, -0.9f);
    LevelView kept = view.CurrentView();
    EXPECT_EQ(kept.eye, Vec3(100.0f, 40.0f, -20.0f));
    EXPECT_FLOAT_EQ(kept.yaw, 2.0f);
    EXPECT_FLOAT_EQ(kept.pitch, -0.9f);

    // A look at a point keeps the angles and stands back along them.
    struct Case {
        float distance;
        float expected;
    };
    const Case cases[] = {{30.0f, 30.0f}, {0.0f, 30.0f}, {12.5f, 12.5f}};
    Vec3 direction;
    DirectionFromAngles(-0.9f, 2.0f, &direction);
    for (const Case& c : cases) {
        view.LookAt(Vec3(10.0f, 0.0f, 10.0f), c.distance);
        kept = view.CurrentView();
        EXPECT_FLOAT_EQ(kept.distance, c.expected) << c.distance;
        const Vec3 seen = kept.eye + direction * c.expected;
        EXPECT_NEAR(seen.x, 10.0f, 1e-4f) << c.distance;
        EXPECT_NEAR(seen.y, 0.0f, 1e-4f) << c.distance;
        EXPECT_NEAR(seen.z, 10.0f, 1e-4f) << c.distance;
    }

    // A level opens following nothing.
    LevelView opening;
    opening.follow = true;
    view.OpenView(opening);
    EXPECT_FALSE(view.CurrentView().follow);
}

TEST(LevelViewAnswers, WithoutAScreenNothingIsOnItAndEverythingIsHeard)
{
    ViewHooks view;
    Vec3 nearPoint, farPoint;
    EXPECT_FALSE(view.ScreenRay(512.0f, 384.0f, &nearPoint, &farPoint)) << "no ray is cast";
    EXPECT_LE(view.ToScreen(Vec3()).z, 0.0f) << "no point is on the screen";
    EXPECT_TRUE(view.InPicture(Vec3(-3.0f, -3.0f, -3.0f), Vec3(3.0f, 3.0f, 3.0f))) << "a sound is heard";
}

}  // namespace
