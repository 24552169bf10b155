#pragma once
// A world in which the player's units scan: units given the Scan command, a selection the test
// sets, frames of the game's update and the terrain's passes, and the pulses let go of
// afterwards.
#include "mechanics/Game.h"
#include "platform/Timer.h"
#include "terrain/ScanPulses.h"
#include "tests/support/ScopedGameSeam.h"
#include "tests/world/WorldTestSupport.h"

struct ScanSelectionSeam : NullGameSeam {
    Entity* selected = nullptr;
    Entity* GetFirstSelected() override { return selected; }
};

class ScanPulses : public WorldTest {
protected:
    void TearDown() override
    {
        scans.Release();
        WorldTest::TearDown();
    }
    Agent* Scanner(float x)
    {
        Agent* agent = NewAgent(ALIGN_PLAYER);
        agent->commandWord |= COMMAND_SCAN;
        agent->SetPosition(Vec3(x, 0.0f, 10.0f));
        EXPECT_NE(TheScene.AddEntity(agent), nullptr);
        return agent;
    }
    // One frame of the world: its update (the rings are drawn from above it, in the drawing's
    // tests).
    void Frame() { Tick(); }
    // One tick of the world, as long as a frame.
    void Tick()
    {
        const WorldTickScope tick(FrameTimer.delta);
        scans.Update();
    }
    const ScanRecord* Pulse() { return scans.list.head ? &scans.list.head->value : nullptr; }

    ScanEffects scans;
    ScanSelectionSeam seam;
    ScopedGameSeam installed{&seam};
    ScopedGlobal<float> delta{FrameTimer.delta, 0.1f};
    ScopedGlobal<bool> paused{GamePaused, false};
};
