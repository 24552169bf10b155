// The world's side of the seam, as the engine sees it: particles and the camera shake stand
// while the game is paused, and only a level in play counts as playing. (What the screens
// answer, the windows that take the keys and the wheel, is the interface's:
// tests/interface/GameSeamTest.cpp.)
#include "mechanics/WorldSeam.h"

#include "mechanics/GameMechanics.h"
#include "platform/MathUtil.h"
#include "render/ParticleManager.h"
#include "tests/mechanics/SeamTestSupport.h"
#include "tests/support/ScopedGameSeam.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameSeamTest : public SeamTest {
protected:
    WorldGameSeam game;
    ScopedGameSeam seam{&game};
};

TEST_F(GameSeamTest, ParticlesAndTheCameraShakeStandWhileTheGameIsPaused)
{
    Config = config.get();
    ParticleManager manager;
    manager.ReleaseTemplates();
    std::string path = MakeTempFolder("seam-particles") + "/glow.txt";
    ASSERT_TRUE(WriteTextFile(path, "PARTICLE glow\nRATE 10 RATE_Change 0 LIFETIME 10\nEND_PARTICLE\n"));
    ASSERT_NE(manager.LoadTemplate(path.c_str()), nullptr);
    ParticleSystem* system = manager.SpawnSystem("glow");
    ASSERT_NE(system, nullptr);

    GamePaused = true;
    for (int i = 0; i < 5; ++i) manager.Update();
    EXPECT_EQ(system->ParticleCount(), 0) << "a paused game emits nothing";
    GamePaused = false;
    manager.Update();
    EXPECT_EQ(system->ParticleCount(), 1);

    StartCameraShake(0.2f, 0.4f, 0.0f);
    GamePaused = true;
    StepCameraShake();
    EXPECT_FLOAT_EQ(ActiveCameraShake.remaining, 0.2f) << "the shake waits for the game";
    GamePaused = false;
    StepCameraShake();
    EXPECT_FLOAT_EQ(ActiveCameraShake.remaining, 0.1f);
    StopCameraShake();
}

TEST_F(GameSeamTest, OnlyALevelInPlayCountsAsPlaying)
{
    GameMechanics mechanics;
    ScopedGlobal<GameMechanics*> theGame(TheGame, &mechanics);
    const struct {
        int state;
        bool playing;
    } cases[] = {
        {GAME_STATE_INTRO, false},
        {GAME_STATE_FRONT_END, false},
        {GAME_STATE_LOAD_PENDING, false},
        {GAME_STATE_PLAYING, true},
    };
    for (const auto& c : cases) {
        mechanics.state = c.state;
        EXPECT_EQ(GetGameSeam().IsPlaying(), c.playing) << c.state;
    }
    TheGame = nullptr;
    EXPECT_FALSE(GetGameSeam().IsPlaying()) << "no game at all";
}

}  // namespace
