// The Scan button of the mission's HUD counts down the wait of the selected unit's scan.
#include "gui/Button.h"
#include "interface/MissionHud.h"
#include "tests/terrain/ScanPulsesTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ScanPulses, TheScanButtonCountsTheWaitDown)
{
    // A bare 64 by 64 button with no parent, image or handlers, put in the HUD's scan slot so that
    // UpdateScanButton writes its label there.
    Button button(nullptr, nullptr, 0, 0, 64, 64, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    ScopedGlobal<Button*> hud{HudScanButton, &button};
    Agent* scout = Scanner(0.0f);
    seam.selected = scout;
    UpdateScanButton();
    EXPECT_STREQ(button.text, "Scan");
    ASSERT_TRUE(scans.BeginScan(seam.selected));
    // Per the messages, ten frames make one second after the scan starts, so four seconds are
    // left. Forty-one more frames pass the fifth second, and the label goes back to the plain
    // word.
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_STREQ(button.text, "Scan(4)") << "one second after the scan";
    for (int frame = 0; frame < 41; ++frame) Frame();
    EXPECT_STREQ(button.text, "Scan") << "five seconds after it";
    seam.selected = nullptr;
    button.SetText("other");
    UpdateScanButton();
    EXPECT_STREQ(button.text, "other") << "nothing selected: the button is left alone";
}

}  // namespace
