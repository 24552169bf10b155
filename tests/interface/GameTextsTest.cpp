// What the player's game shows in words: the status texts in their exact forms, and the loading
// tips in order and then at random.
#include "mechanics/Game.h"
#include "mechanics/GameMechanics.h"

#include "platform/RandomUtil.h"
#include "platform/StringTable.h"
#include "tests/support/Scoped.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Mission time truncates to whole seconds: 65.9 shows 01:05. An hour field appears only from 3600
// on, and it is not zero-padded. For example, 7384 = 2·3600 + 3·60 + 4 shows 2:03:04.
TEST(GameTexts, ClockFpsAndMissionTimeInTheirForms)
{
    char text[256];
    const struct {
        float seconds;
        const char* shown;
    } times[] = {{0.0f, "Mission time: 00:00\n"}, {65.9f, "Mission time: 01:05\n"},
                 {3599.0f, "Mission time: 59:59\n"}, {3600.0f, "Mission time: 1:00:00\n"},
                 {7384.0f, "Mission time: 2:03:04\n"}};
    for (const auto& time : times) {
        FormatMissionTime(text, sizeof text, time.seconds);
        EXPECT_STREQ(text, time.shown);
    }
    const struct {
        float speed;
        const char* shown;
    } speeds[] = {{1.0f, "FPS: 60.0\n"},           {0.5f, "FPS: 60.0\n     1/2 X\n"},
                  {0.99f, "FPS: 60.0\n     0 X\n"}, {1.01f, "FPS: 60.0\n     1 X\n"},
                  {2.0f, "FPS: 60.0\n     2 X\n"},  {8.0f, "FPS: 60.0\n     8 X\n"}};
    // A speed of exactly 1 adds no second line. 0.5 shows "1/2 X". The other speeds show as whole
    // numbers cut down, so 0.99 shows 0 and 1.01 shows 1.
    for (const auto& speed : speeds) {
        FormatFpsText(text, sizeof text, 60.0f, speed.speed, nullptr);
        EXPECT_STREQ(text, speed.shown) << speed.speed;
    }
    // With texture stats {200, 50, 12} the line reads TM150/200(75%). That is 200 − 50 = 150 of
    // 200, and 150/200 = 75%. Avl shows 50 and TexMan shows 12. A blank line comes between this
    // and the FPS line, and the text ends with no newline.
    TextureStats stats = {200, 50, 12};
    FormatFpsText(text, sizeof text, 30.0f, 1.0f, &stats);
    EXPECT_STREQ(text, "FPS: 30.0\n\nTM150/200(75%)\nAvl50\nTexMan: 12");
    const struct {
        int hour, minute;
        const char* shown;
    } clocks[] = {{0, 5, "       Clock: 12:05 AM\n"}, {9, 30, "       Clock: 9:30 AM\n"},
                  {12, 0, "       Clock: 12:00 PM\n"}, {23, 59, "       Clock: 11:59 PM\n"}};
    // The clock uses 12-hour form. Hour 0 shows 12 AM, hour 12 shows 12 PM and hour 23 shows 11
    // PM. Minutes get two digits and the hour is not padded.
    for (const auto& clock : clocks) {
        FormatClockText(text, sizeof text, clock.hour, clock.minute);
        EXPECT_STREQ(text, clock.shown);
    }
}

TEST(LoadingTips, ShownInOrderEveryTenSecondsThenAtRandom)
{
    StringTable strings;
    ASSERT_TRUE(strings.Init());
    ScopedGlobal<StringTable*> table{Strings, &strings};
    // TipCount is set to zero here and restored afterwards. CountTips then fills it from the
    // installed string table.
    ScopedGlobal<int> count{TipCount, 0};
    CountTips();
    ASSERT_GE(TipCount, 12) << "the game ships at least a dozen tips";
    ResetTips();
    // ResetTips restarts the ordered run. Seeding the MWC generator makes the random phase the
    // same on every run.
    ResetRandomMWC();
    // Times are in milliseconds. A call 9000 later still gets the same tip, while a step of 10001
    // moves on to the next one.
    uint32_t now = 5000;
    for (int i = 0; i < TipCount; ++i) {
        char key[16];
        snprintf(key, sizeof key, "<tip%d>", i);
        EXPECT_STREQ(NextTip(now), strings.Lookup(key)) << "tip " << i << " comes in order";
        EXPECT_STREQ(NextTip(now + 9000), strings.Lookup(key)) << "a tip stays ten seconds";
        now += 10001;
    }
    NextTip(now);  // the first random draw may pick any tip
    now += 10001;
    std::set<std::string> drawn;
    // There are 200 draws, each more than ten seconds apart. More than six distinct tips shows the
    // draws vary, and tip0 and tip1 never come up among them.
    for (int i = 0; i < 200; ++i, now += 10001) drawn.insert(NextTip(now));
    EXPECT_GT(drawn.size(), 6u) << "after the sequence, tips come at random";
    EXPECT_EQ(drawn.count(strings.Lookup("<tip0>")), 0u) << "the random draws after the first leave out the first two";
    EXPECT_EQ(drawn.count(strings.Lookup("<tip1>")), 0u);

    // With no tips, or too few for the random range, there is still a sane answer.
    for (int tips : {0, 1, 2}) {
        // With 0 tips NextTip gives the fixed error text. With 1 tip it always gives tip0, and
        // with 2 tips it gives tip0 or tip1.
        TipCount = tips;
        ResetTips();
        for (int i = 0; i < 5; ++i, now += 10001) {
            std::string tip = NextTip(now);
            if (tips == 0)
                EXPECT_EQ(tip, "TIP STRING ERROR");
            else
                EXPECT_TRUE(tip == strings.Lookup("<tip0>") || (tips == 2 && tip == strings.Lookup("<tip1>"))) << tip;
        }
    }
    // The tip sequence is reset again so its state does not reach later tests. TipCount itself is
    // restored by its ScopedGlobal.
    ResetTips();
}

}  // namespace
