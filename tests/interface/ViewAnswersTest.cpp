// The player's view: where the level asks the view to stand, the game's camera stands, and a
// save reads the camera where the player left it.
#include "interface/ViewAnswers.h"

#include "mechanics/Game.h"
#include "mechanics/ScreenHooks.h"
#include "mechanics/ViewHooks.h"
#include "platform/ConfigFile.h"
#include "platform/InputState.h"
#include "render/Camera.h"
#include "tests/support/Scoped.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewAnswers, WhatTheLevelAsksOfTheViewMovesThePlayersCamera)
{
    ScopedGlobal<Camera> camera(GameCamera, Camera());
    ViewHooks& view = PlayerViewAnswers();

    LevelView opening;
    opening.eye = Vec3(0.0f, 40.5f, 40.5f);
    opening.distance = 43.0f;
    GameCamera.follow = true;
    view.OpenView(opening);
    EXPECT_EQ(GameCamera.eye, opening.eye);
    EXPECT_FLOAT_EQ(GameCamera.distance, 43.0f);
    EXPECT_FALSE(GameCamera.follow) << "a level opens following nothing";

    // A scene file's view, and a look at a point from a distance given or kept.
    view.PlaceView(Vec3(10.0f, 30.0f, -20.0f), 2.0f, -0.9f);
    EXPECT_EQ(GameCamera.eye, Vec3(10.0f, 30.0f, -20.0f));
    EXPECT_FLOAT_EQ(GameCamera.yaw, 2.0f);
    EXPECT_FALSE(GameCamera.distanceMeasured) << "its distance is measured again from there";
    // A pitch no view takes is brought within the camera's range.
    view.PlaceView(Vec3(), 0.0f, 10.0f / 57.2957795f);
    EXPECT_FLOAT_EQ(GameCamera.pitch, Camera::PITCH_HIGHEST);
    view.PlaceView(Vec3(10.0f, 30.0f, -20.0f), 2.0f, -0.9f);
    for (float distance : {20.0f, 0.0f}) {
        view.LookAt(Vec3(5.0f, 0.0f, 5.0f), distance);
        EXPECT_FLOAT_EQ(GameCamera.distance, 20.0f) << distance;
        const Vec3 seen = GameCamera.eye + GameCamera.direction * 20.0f;
        EXPECT_NEAR(seen.x, 5.0f, 1e-3f) << distance;
        EXPECT_NEAR(seen.z, 5.0f, 1e-3f) << distance;
    }

    // The player turns the camera; a save writes it as it is.
    GameCamera.yaw = 1.0f;
    GameCamera.eye = Vec3(1.0f, 2.0f, 3.0f);
    const LevelView saved = view.CurrentView();
    EXPECT_EQ(saved.eye, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(saved.yaw, 1.0f);
}

// The hand is the player's: the ray under the cursor and the cursor's place at a level's start
// are the player's answers, read from and set on the mouse; the world's own read no mouse and
// move none, even with one there, so the world's course never hangs on where the hand is.
TEST(ViewAnswers, TheCursorIsThePlayersAndTheWorldReadsNoMouse)
{
    ScopedGlobal<Camera> camera(GameCamera, Camera());
    ScopedGlobal<Matrix> view(ViewMatrix), projection(ProjectionMatrix);
    GameCamera.BuildMatrices();
    ConfigFile config(nullptr, 800, 600);
    ScopedGlobal<ConfigFile*> installedConfig(Config, &config);
    MouseDevice mouse;
    ScopedGlobal<MouseDevice*> slot(Input.mouse, &mouse);
    mouse.cursorX = 100;
    mouse.cursorY = 200;

    Vec3 nearCursor, farCursor, nearPixel, farPixel;
    ASSERT_TRUE(PlayerViewAnswers().CursorRay(&nearCursor, &farCursor));
    ASSERT_TRUE(PlayerViewAnswers().ScreenRay(100.0f, 200.0f, &nearPixel, &farPixel));
    EXPECT_EQ(nearCursor, nearPixel);
    EXPECT_EQ(farCursor, farPixel);
    Vec3 origin, direction;
    {
        ScopedGlobal<ViewHooks*> players(TheViewHooks, &PlayerViewAnswers());
        EXPECT_TRUE(GetCameraRay(&origin, &direction)) << "the cursor light follows the player's cursor";
    }

    ViewHooks worlds;
    ScreenHooks worldScreens;
    EXPECT_FALSE(worlds.CursorRay(&nearCursor, &farCursor));
    {
        ScopedGlobal<ViewHooks*> world(TheViewHooks, &worlds);
        EXPECT_FALSE(GetCameraRay(&origin, &direction));
    }
    worldScreens.CentreCursor();
    EXPECT_EQ(mouse.cursorX, 100) << "the world moves no cursor";

    // The program's own answers (the player's, in this program) centre it as a level starts.
    TheScreenHooks->CentreCursor();
    EXPECT_EQ(mouse.cursorX, 400);
    EXPECT_EQ(mouse.cursorY, 300);
    Input.mouse = nullptr;
    EXPECT_FALSE(PlayerViewAnswers().CursorRay(&nearCursor, &farCursor)) << "no mouse, no ray";
    TheScreenHooks->CentreCursor();
}

}  // namespace
