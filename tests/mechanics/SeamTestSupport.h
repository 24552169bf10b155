#pragma once
// The engine's view of the game through the seam, for the seam's tests: a configuration of the
// test's own and the game not paused. (The screens' side adds a keyboard, a mouse and a camera:
// tests/interface/GameSeamTest.cpp.)
#include "host/Log.h"
#include "mechanics/Game.h"
#include "platform/ConfigFile.h"
#include "platform/Timer.h"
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
        // No level stands: the fog an earlier test's level left hides nothing here.
        TheMinimap.fog.Free();
    }

    ScopedGlobal<bool> paused{GamePaused, false};
    std::unique_ptr<ConfigFile> config;
    ScopedGlobal<ConfigFile*> configured{Config};
    ScopedGlobal<float> delta{FrameTimer.delta, 0.1f};
};
