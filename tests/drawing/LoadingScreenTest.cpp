// The loading screen of the player's game: the bar fills with the fraction of the load done.
#include "interface/PlayerGame.h"

#include "host/Log.h"
#include "render/GraphicsDevice.h"
#include "tests/drawing/GameScreenSupport.h"
#include "tests/support/GfxFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoadingScreen, TheBarFillsWithTheFraction)
{
    const int width = 320, height = 240;
    GameScreen screen(width, height);
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(screen.Initialised());
    GraphicsDevice* graphics = screen.graphics();
    {
        PlayerGame game;
        LogCaptureBegin();
        // The load is reported at 0 and then at 0.5, with the log captured, so the back buffer
        // shows a half-filled bar.
        game.ShowLoadingScreen("Generating terrain", 0.0f, false);
        game.ShowLoadingScreen("Generating terrain", 0.5f, false);
        std::string log = LogCaptureEnd();
        EXPECT_NE(log.find("Generating terrain : "), std::string::npos) << log;
        EXPECT_EQ(log.find("TOTAL TIME"), std::string::npos) << "only the last report sums up";
        Pixels shot = ReadBackBuffer(graphics->device);
        // The bar's left half is filled green.
        const int barWidth = (int)(height * 0.5208333f), y = height / 2 + (int)(height * 0.1822917f);
        const int x0 = (width - barWidth) / 2, radius = (int)(height * 0.0234375f);
        // The mask drops alpha, so only the colour is compared.
        EXPECT_EQ(shot.At(x0, y) & 0xFFFFFF, 0xAAAAAAu) << "the light rim";
        EXPECT_EQ(shot.At(x0 + 1, y - radius + 1) & 0xFFFFFF, 0x222222u) << "the dark well";
        EXPECT_EQ(shot.At(x0 + 10, y + 1) & 0xFFFFFF, 0x2BA039u) << "the filled part";
        // x0 + 93 lies at three quarters of the bar, past the half that is filled.
        EXPECT_EQ(shot.At(x0 + barWidth * 3 / 4, y + 1) & 0xFFFFFF, 0x222222u) << "the part still to come";
        EXPECT_EQ(shot.At(5, 5) & 0xFFFFFF, 0u) << "the rest of the screen is black";
    }
}

}  // namespace
