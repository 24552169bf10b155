// The world's side of the seam, as the engine sees it: only a level in play counts as playing.
// (What the screens answer, the windows that take the keys and the wheel, and the particles and
// the camera shake that stand while the game is paused, are the interface's:
// tests/interface/GameSeamTest.cpp.)
#include "mechanics/WorldSeam.h"

#include "mechanics/GameMechanics.h"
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
