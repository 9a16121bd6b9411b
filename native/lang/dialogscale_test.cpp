// The dialog scaling entry and its arithmetic.
#include <gtest/gtest.h>

#include <limits.h>

#include "lang/dialogscale.h"

// Checks how a scaling entry such as 120*110 is split into two percentages and how one percentage
// is applied to a length. The parser cases preset both outputs to -7, which no case expects, so
// they show that the outputs are written even when the result is false. The worked example then
// takes a window through ScaleLength: the frame is subtracted first, only the client size is
// scaled, and the frame is added back unscaled.
TEST(DialogScale, EntryValuesGivePercentages)
{
    struct Case {
        const char* value;
        int width, height;
        bool scaled;
    } cases[] = {
        {"120*110", 120, 110, true},
        {"100*100", 100, 100, false},
        {"100*101", 100, 101, true},
        {"120", 100, 100, false},
        {"", 100, 100, false},
        {" 90* 80", 90, 80, true},
        {"\t+90*-80", 90, -80, true},
        {"*", 0, 0, true},
        {"abc*def", 0, 0, true},
        {"120*110*5", 120, 110, true},
        {"99999999999999999999*-99999999999999999999", INT_MAX, INT_MIN, true},
        {"120*110\f", 120, 110, true},
    };
    for (const auto& c : cases) {
        int w = -7, h = -7;
        EXPECT_EQ(ParseDialogScale(c.value, &w, &h), c.scaled) << c.value;
        EXPECT_EQ(w, c.width) << c.value;
        EXPECT_EQ(h, c.height) << c.value;
    }
}

TEST(DialogScale, WorkedExampleArithmetic)
{
    // Window (100,100)-(500,400), client 394 x 272, frame 3, entry 120*110.
    int fx = (500 - 100 + 1) - 394, fy = (400 - 100 + 1) - 272;
    EXPECT_EQ(fx, 7);
    EXPECT_EQ(fy, 29);
    EXPECT_EQ(ScaleLength(394, 120) + fx, 479);
    EXPECT_EQ(ScaleLength(272, 110) + fy, 328);
    fy -= 3;
    EXPECT_EQ(ScaleLength(110 - 100 - fx / 2, 120), 8);
    EXPECT_EQ(ScaleLength(130 - 100 - fy, 110), 4);
    EXPECT_EQ(ScaleLength(210 - 110 + 1, 120), 121);
    EXPECT_EQ(ScaleLength(150 - 130 + 1, 110), 23);
}

TEST(DialogScale, DivisionTruncatesTowardZeroAndNeverOverflows)
{
    EXPECT_EQ(ScaleLength(-7, 150), -10);
    EXPECT_EQ(ScaleLength(7, 150), 10);
    EXPECT_EQ(ScaleLength(100, 100), 100);
    // The true quotient is near 4.6e16, far outside int, so the product needs a wider type and the
    // result is held at 1,000,000,000 with the product's sign.
    EXPECT_EQ(ScaleLength(INT_MAX, INT_MAX), 1000000000);
    EXPECT_EQ(ScaleLength(INT_MAX, INT_MIN), -1000000000);
}
