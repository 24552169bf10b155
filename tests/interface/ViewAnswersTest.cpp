// The player's view: where the level asks the view to stand, the game's camera stands, and a
// save reads the camera where the player left it.
#include "interface/ViewAnswers.h"

#include "mechanics/ViewHooks.h"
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

}  // namespace
