// The HUD's minimap without a device: where it lies on the screen, which clicks land on it, and
// the dot lists that stop at their limits.
#include "interface/MinimapWidget.h"

#include <gtest/gtest.h>

namespace {

// The picture's bottom edge stands as far above the screen bottom as its left edge stands from the
// left. At height 768: x = 8, and 610 + 150 = 760 = 768 − 8. The frame reaches the very bottom:
// 602 + 166 = 768. The same holds at 1024 (814 + 200 = 1014, 803 + 221 = 1024) and at 600.
TEST(MinimapLayout, TheMinimapSitsInTheBottomLeftCornerAtEveryHeight)
{
    const struct {
        int height;
        int x, y, side, frameY, frameSide;
    } cases[] = {
        {768, 8, 610, 150, 602, 166},
        {1024, 10, 814, 200, 803, 221},
        {600, 6, 477, 117, 471, 129},
    };
    for (const auto& c : cases) {
        MinimapLayout layout = ComputeMinimapLayout(c.height);
        EXPECT_EQ(layout.x, c.x) << c.height;
        EXPECT_EQ(layout.y, c.y) << c.height;
        EXPECT_EQ(layout.width, c.side) << c.height;
        EXPECT_EQ(layout.height, c.side) << c.height;
        EXPECT_EQ(layout.frameY, c.frameY) << c.height;
        EXPECT_EQ(layout.frameSize, c.frameSide) << c.height;
    }
}

TEST(MinimapLayout, ClicksOnThePicturesOutermostPixelsAreOnTheMapAndBesideItNot)
{
    Minimap fog;
    MinimapWidget minimap(fog);
    // At height 768 the picture covers x 8..157 and y 610..759, both ends included, which is 150
    // pixels each way. Each case one pixel beyond a side falls outside.
    minimap.layout = ComputeMinimapLayout(768);
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{8, 610, true},   {157, 759, true}, {157, 610, true}, {8, 759, true},
                 {7, 700, false},  {158, 700, false}, {80, 609, false}, {80, 760, false}};
    for (const auto& c : cases) EXPECT_EQ(minimap.ContainsPoint(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(MinimapDots, EveryListStopsAtItsLimit)
{
    MinimapDots dots;
    const struct {
        MinimapMark mark;
        int limit;
    } cases[] = {{MINIMAP_DOT_FRIENDLY, 64}, {MINIMAP_DOT_ENEMY, 64}, {MINIMAP_DOT_FUEL, 64},
                 {MINIMAP_DOT_RESOURCE, 128}, {MINIMAP_DOT_NEUTRAL, 64}};
    for (const auto& c : cases) {
        int added = 0;
        // Each kind is offered 200 dots. Add returns true only while that kind's list has room, so
        // the sum equals the limit: 128 for resource dots and 64 for the others.
        for (int i = 0; i < 200; ++i) added += dots.Add(c.mark, 0.5f, 0.5f, 2);
        EXPECT_EQ(added, c.limit) << c.mark;
    }
    EXPECT_FALSE(dots.Add(MINIMAP_OBJECTIVE_ICON, 0.5f, 0.5f, 2));
    // The first dot, at 0.5,0.5 with size 2, covers 125..129 on both axes. That is two pixels on
    // each side of 127.
    const GfxRect& r = dots.lists[0][0];
    EXPECT_EQ(r.left, 125);
    EXPECT_EQ(r.top, 125);
    EXPECT_EQ(r.right, 129);
    EXPECT_EQ(r.bottom, 129);
}

}  // namespace
