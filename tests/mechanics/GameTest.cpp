// The world's game object: the mission clock that stops with the pause, the world's whole ticks
// at any frame rate and game speed, and the one-time loads of the first level. (The status texts
// and the loading tips are the interface's, tests/interface/GameTextsTest.cpp; the loading bar
// on screen is the drawing's, tests/drawing/LoadingScreenTest.cpp.)
#include "mechanics/Game.h"
#include "mechanics/GameMechanics.h"

#include "host/Log.h"
#include "mechanics/Scene.h"
#include "platform/ConfigFile.h"
#include "platform/Timer.h"
#include "tests/mechanics/PhaseRecordingGame.h"
#include "tests/support/Scoped.h"
#include "world/Entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TheScene.InitLists()); }
    PhaseRecordingGame game;
    ScopedGlobal<GameMechanics*> current{TheGame, &game};
    ScopedGlobal<bool> unpaused{GamePaused, false};
    ScopedGlobal<float> clock{MissionTime, 0.0f};
    ScopedGlobal<ConfigFile*> noConfig{Config, nullptr};
};

TEST_F(GameStateTest, TheMissionClockRunsInPlayAndStopsWithThePause)
{
    EXPECT_EQ(game.state, GAME_STATE_INTRO) << "the game object starts with the intro";
    FrameTimer.delta = 0.25f;
    game.Update();
    EXPECT_FLOAT_EQ(MissionTime, 0.0f) << "the clock does not run outside a mission";

    game.state = GAME_STATE_PLAYING;
    TheScene.firstFrame = true;
    MissionTime = 99.0f;
    game.Update();
    EXPECT_FLOAT_EQ(MissionTime, 0.0f) << "a level starts its clock at 0, without its loading time";
    game.Update();
    game.Update();
    EXPECT_FLOAT_EQ(MissionTime, 0.5f);
    GamePaused = true;
    game.Update();
    EXPECT_FLOAT_EQ(MissionTime, 0.5f) << "paused, the clock stands";
    FrameTimer.delta = 0.0f;
}

// Walks 2 units a second along x by the world's step.
struct Walker : Entity {
    void Update() override
    {
        Entity::Update();
        SetPosition(GetPosition() + Vec3(2.0f * WorldStep(), 0.0f, 0.0f));
    }
};

// The world steps in whole ticks of 0.1 s, however the frames fall: frames of 1/60 s, of a
// quarter second or a hitch play the ticks of the time they hold (at most five ticks a frame,
// whatever the game speed), and the game speed gives more or fewer ticks of the same length.
// Between ticks a walker is drawn between its last two, and a jump is drawn where it landed.
TEST_F(GameStateTest, TheWorldStepsInWholeTicksAtAnyFrameRateAndGameSpeed)
{
    const struct {
        float frame;
        int frames;
        float speed;
        int ticks;
    } runs[] = {{0.1f, 30, 1.0f, 30}, {1.0f / 60.0f, 180, 1.0f, 30}, {1.0f / 144.0f, 432, 1.0f, 30},
                {0.25f, 12, 1.0f, 30},  {1.0f / 60.0f, 180, 2.0f, 60},  {0.1f, 30, 0.5f, 15},
                {3.0f, 2, 1.0f, 10},    {0.5f, 2, 8.0f, 10},        {0.2f, 3, 8.0f, 15}};
    ScopedGlobal<float> speed{GameSpeed, 1.0f};
    ScopedGlobal<float> delta{FrameTimer.delta, 0.0f};
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << run.frames << " frames of " << run.frame << " s at speed " << run.speed);
        Walker walker;
        TheScene.AddEntity(&walker);
        game.state = GAME_STATE_PLAYING;
        TheScene.firstFrame = true;
        FrameTimer.delta = 0.0f;
        game.Update();
        GameSpeed = run.speed;
        FrameTimer.delta = run.frame;
        const int before = WorldTicks.count;
        for (int i = 0; i < run.frames; ++i) game.Update();
        EXPECT_EQ(WorldTicks.count - before, run.ticks);
        EXPECT_NEAR(MissionTime, run.ticks * WorldClock::TICK, 1e-4f);
        EXPECT_NEAR(walker.GetPosition().x, run.ticks * WorldClock::TICK * 2.0f, 1e-3f) << "the walker walked every tick";
        TheScene.UnlinkEntity(&walker);
    }

    GameSpeed = 1.0f;
    Walker walker;
    TheScene.AddEntity(&walker);
    TheScene.firstFrame = true;
    game.Update();
    FrameTimer.delta = 0.15f;  // one tick and half of the next
    game.Update();
    const Vec3 ticked = walker.GetPosition();
    EXPECT_FLOAT_EQ(ticked.x, 0.2f);
    EXPECT_FLOAT_EQ(WorldTicks.carry, 0.5f);
    {
        const CarriedPoses drawn(TheScene);
        EXPECT_FLOAT_EQ(walker.GetPosition().x, 0.1f) << "drawn half way between its last two ticks";
    }
    EXPECT_EQ(walker.GetPosition().x, ticked.x) << "the world keeps its own";
    // Carried for what follows some entities alone (the particles): only those.
    Walker other;
    struct {
        const char* what;
        std::vector<const Entity*> only;
        float drawnX;
    } some[] = {{"the walker among them", {&walker, &other}, 0.1f}, {"not the walker", {&other}, 0.2f}, {"none", {}, 0.2f}};
    for (auto& s : some) {
        SCOPED_TRACE(s.what);
        std::sort(s.only.begin(), s.only.end());
        {
            const CarriedPoses drawn(TheScene, s.only);
            EXPECT_FLOAT_EQ(walker.GetPosition().x, s.drawnX);
        }
        EXPECT_EQ(walker.GetPosition().x, ticked.x);
    }
    FrameTimer.delta = 0.1f;
    game.Update();
    walker.SetPosition(Vec3(50.0f, 0.0f, 0.0f));  // warped away in its tick
    {
        const CarriedPoses drawn(TheScene);
        EXPECT_EQ(walker.GetPosition().x, 50.0f) << "a jump is drawn where it landed";
    }
    TheScene.UnlinkEntity(&walker);
    FrameTimer.delta = 0.0f;
}

// Walks 2 units a second along x by the world's step, and stops at `stop`.
struct StoppingWalker : Entity {
    float stop = 1.05f;
    void Update() override
    {
        Entity::Update();
        SetPosition(Vec3(std::min(GetPosition().x + 2.0f * WorldStep(), stop), 0.0f, 0.0f));
    }
};

// Drawn at 60 frames a second, a unit that walks and stops moves on in every frame of its
// walk, never back, and is never drawn past where it stops. A frame whose time is no number
// counts as none, and the world goes on ticking after it.
TEST_F(GameStateTest, AWalkerIsDrawnBetweenItsTicksAndNeverPastItsStop)
{
    ScopedGlobal<float> speed{GameSpeed, 1.0f};
    ScopedGlobal<float> delta{FrameTimer.delta, 0.0f};
    StoppingWalker walker;
    TheScene.AddEntity(&walker);
    game.state = GAME_STATE_PLAYING;
    TheScene.firstFrame = true;
    game.Update();
    FrameTimer.delta = 1.0f / 60.0f;
    float previous = 0.0f;
    int still = 0;
    for (int frame = 0; frame < 90; ++frame) {
        game.Update();
        const CarriedPoses drawn(TheScene);
        const float x = walker.GetPosition().x;
        ASSERT_LE(x, walker.stop) << "frame " << frame;
        ASSERT_GE(x, previous) << "never drawn back, frame " << frame;
        if (x == previous) ++still;
        // From the first tick's frame on, it moves in every frame of its walk.
        if (frame > 5 && previous < walker.stop - 0.25f) {
            ASSERT_GT(x, previous) << "frame " << frame;
        }
        previous = x;
    }
    EXPECT_FLOAT_EQ(previous, walker.stop) << "drawn where it stopped";
    EXPECT_GT(still, 0);

    const struct {
        const char* what;
        float frame;
    } odd[] = {{"not a number", std::nanf("")}, {"infinite", INFINITY}, {"going back", -1.0f}};
    for (const auto& o : odd) {
        SCOPED_TRACE(o.what);
        const int before = WorldTicks.count;
        FrameTimer.delta = o.frame;
        game.Update();
        EXPECT_EQ(WorldTicks.count, before) << "counts as no time";
        EXPECT_TRUE(std::isfinite(WorldTicks.carry));
        FrameTimer.delta = 0.1f;
        for (int i = 0; i < 10; ++i) game.Update();
        EXPECT_EQ(WorldTicks.count - before, 10) << "the world ticks on after it";
    }
    TheScene.UnlinkEntity(&walker);
    FrameTimer.delta = 0.0f;
}

TEST_F(GameStateTest, PrimitivesAndSoundsAreReadOnlyAtTheFirstLevel)
{
    game.state = GAME_STATE_PLAYING;
    LogCaptureBegin();
    EXPECT_TRUE(game.InitGeometry("none"));
    LogCaptureEnd();
    const std::string first = game.phases;
    EXPECT_NE(TheScene.FindPrimitive("flag"), nullptr);
    game.started = true;
    game.phases.clear();
    LogCaptureBegin();
    EXPECT_TRUE(game.InitGeometry("none"));
    LogCaptureEnd();
    const std::string second = game.phases;
    EXPECT_NE(first.find("Parsing primitives"), std::string::npos) << first;
    EXPECT_EQ(second.find("Parsing"), std::string::npos) << "started: nothing is read again\n" << second;
    TheScene.ReleaseEntities();
}

}  // namespace
