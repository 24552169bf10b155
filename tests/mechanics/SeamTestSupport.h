#pragma once
// The engine's view of the game through the seam, for the seam's tests: a configuration of the
// test's own, the game not paused, a keyboard and a mouse in the middle of the screen, and a
// camera over the middle of the map.
#include "host/Log.h"
#include "mechanics/Game.h"
#include "platform/ConfigFile.h"
#include "platform/InputState.h"
#include "platform/Timer.h"
#include "render/Camera.h"
#include "terrain/Minimap.h"
#include "tests/support/Scoped.h"

#include <gtest/gtest.h>

#include <memory>

class SeamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCaptureBegin();
        config = std::make_unique<ConfigFile>(nullptr);
        LogCaptureEnd();
        config->width = 1024;
        config->height = 768;
        mouse.cursorX = 512;
        mouse.cursorY = 384;
        // No level stands: the fog an earlier test's level left hides nothing here.
        TheMinimap.fog.Free();
    }

    // A camera over the middle of the map looking down toward -z.
    static Camera Placed()
    {
        Camera camera;
        camera.eye = Vec3(0, 40, 20);
        camera.UpdateDirection();
        camera.target = camera.eye + camera.direction;
        return camera;
    }

    ScopedGlobal<bool> paused{GamePaused, false};
    std::unique_ptr<ConfigFile> config;
    ScopedGlobal<ConfigFile*> configured{Config};
    KeyboardDevice keyboard;
    MouseDevice mouse;
    ScopedGlobal<KeyboardDevice*> keys{Input.keyboard, &keyboard};
    ScopedGlobal<MouseDevice*> pointer{Input.mouse, &mouse};
    ScopedGlobal<float> delta{FrameTimer.delta, 0.1f};
};
