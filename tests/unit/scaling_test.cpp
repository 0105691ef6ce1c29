/*
 * Checks the scaling arithmetic that turns a scale factor into pixel metrics, font sizes, a
 * centred window rectangle and a clamped scale. Integer results truncate toward zero and saturate
 * at INT_MIN and INT_MAX, with NaN giving 0. ClampScale caps a factor's magnitude at kMaxScale.
 * CenteredWindowPlacement scales a base size of 420 by 114, then centres it by halving the
 * difference from the screen, truncated toward zero, without overflowing int.
 */
#include "scaling.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Expected outputs at one scale for base metrics 30, 24 and 6, the font height, and a 400 by 200
// rectangle.
struct MetricCase {
    double scale;
    int marginX, marginTop, barHeight, fontHeight;
    RECT rect;
};

// Every product truncates toward zero; 1.15 shows it: 400 x 1.15 lands just
// below 460 in double precision.
TEST(Scaling, MetricsFontHeightAndCreationRectangle)
{
    // Example: at 1.25 the bar height is 6 x 1.25 = 7.5, truncated to 7. At 1.15, 24 x 1.15 = 27.6
    // gives 27, and 200 x 1.15 lands just below 230, giving 229. A scale of 0 collapses everything
    // to 0.
    const MetricCase cases[] = {
        {1.0, 30, 24, 6, -20, {0, 0, 400, 200}},  {1.1, 33, 26, 6, -22, {0, 0, 440, 220}},
        {1.15, 34, 27, 6, -23, {0, 0, 459, 229}}, {1.25, 37, 30, 7, -25, {0, 0, 500, 250}},
        {1.5, 45, 36, 9, -30, {0, 0, 600, 300}},  {1.75, 52, 42, 10, -35, {0, 0, 700, 350}},
        {2.0, 60, 48, 12, -40, {0, 0, 800, 400}}, {0.0, 0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const MetricCase& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(ScaleMetric(30, c.scale), c.marginX);
        EXPECT_EQ(ScaleMetric(24, c.scale), c.marginTop);
        EXPECT_EQ(ScaleMetric(6, c.scale), c.barHeight);
        EXPECT_EQ(ScaledFontHeight(c.scale), c.fontHeight);
        const RECT r = ScaleRect(RECT{0, 0, 400, 200}, c.scale);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

TEST(Scaling, FontSizeFollowsTheScaleWithoutTruncation)
{
    EXPECT_FLOAT_EQ(ScaledFontSize(1.0), 20.0f);
    EXPECT_FLOAT_EQ(ScaledFontSize(1.25), 25.0f);
    EXPECT_FLOAT_EQ(ScaledFontSize(1.5), 30.0f);
    EXPECT_FLOAT_EQ(ScaledFontSize(1.15), 23.0f);
}

struct PlacementCase {
    double scale;
    int screenWidth, screenHeight;
    WindowPlacement expected;
};

TEST(Scaling, WindowSizeAndCentring)
{
    // At 1.5 the window is 630 by 171 (114 x 1.5 = 171), so x = (1920 - 630) / 2 = 645. Screens
    // smaller than the window give negative offsets. A negative scale gives negative sizes, which
    // move the origin past the centre: (1920 + 420) / 2 = 1170.
    const PlacementCase cases[] = {
        {1.0, 1920, 1080, {750, 483, 420, 114}},
        {1.5, 1920, 1080, {645, 454, 630, 171}},   // 909 / 2 truncated
        {1.25, 1920, 1080, {697, 469, 525, 142}},  // 142.5 truncated
        {0.0, 1920, 1080, {960, 540, 0, 0}},
        {1.0, 399, 100, {-10, -7, 420, 114}},  // -21 / 2 is -10, -14 / 2 is -7
        {1.0, 401, 101, {-9, -6, 420, 114}},   // -19 / 2 is -9, not -10
        {-1.0, 1920, 1080, {1170, 597, -420, -114}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " on " << c.screenWidth << "x" << c.screenHeight);
        const WindowPlacement p = CenteredWindowPlacement(c.scale, c.screenWidth, c.screenHeight);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

// NaN becomes 0, and values beyond int saturate instead of being converted out of range. With an
// infinite scale the width saturates to INT_MAX, and x still halves the exact difference.
TEST(Scaling, ConversionsNeverLeaveTheIntegerRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(TruncateToInt(nan), 0);
    EXPECT_EQ(TruncateToInt(inf), INT_MAX);
    EXPECT_EQ(TruncateToInt(-inf), INT_MIN);
    EXPECT_EQ(TruncateToInt(1e300), INT_MAX);
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    const WindowPlacement huge = CenteredWindowPlacement(inf, 1920, 1080);
    EXPECT_EQ(huge.width, INT_MAX);
    EXPECT_EQ(huge.x, (1920LL - INT_MAX) / 2);
    const WindowPlacement negativeHuge = CenteredWindowPlacement(-inf, 1920, 1080);
    EXPECT_EQ(negativeHuge.width, INT_MIN);
    EXPECT_EQ(negativeHuge.x, INT_MAX / 2 + 961);  // (1920 - INT_MIN) / 2, computed without overflow
}

// Finite values within range pass through unchanged, including zero and negatives. At the cap the
// window is 42000 by 11400, which is 100 times the base size.
TEST(Scaling, ScalesOutsideAnyDisplayAreClamped)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ClampScale(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(ClampScale(inf), kMaxScale);
    EXPECT_EQ(ClampScale(-inf), -kMaxScale);
    EXPECT_EQ(ClampScale(1e300), kMaxScale);
    EXPECT_EQ(ClampScale(1.5), 1.5);
    EXPECT_EQ(ClampScale(-3.0), -3.0);
    EXPECT_EQ(ClampScale(0.0), 0.0);
    const WindowPlacement p = CenteredWindowPlacement(ClampScale(inf), 1920, 1080);
    EXPECT_EQ(p.width, 42000);
    EXPECT_EQ(p.height, 11400);
}

// "--Scale auto": Windows' DPI settings from 100 % to 500 %, and answers no
// display gives.
TEST(Scaling, AutoScaleIsTheSystemDpiOver96)
{
    // The DPI is divided by 96, and a non-positive DPI falls back to 1.0. 9600 gives exactly
    // 100.0, while 9700 would give about 101.04 and is clamped.
    const struct {
        int dpi;
        double scale;
    } cases[] = {
        {96, 1.0},
        {120, 1.25},
        {144, 1.5},
        {168, 1.75},
        {192, 2.0},
        {240, 2.5},
        {288, 3.0},
        {480, 5.0},
        {72, 0.75},
        // No answer: the size without the option.
        {0, 1.0},
        {-96, 1.0},
        // Beyond any display: clamped like any scale.
        {9600, 100.0},
        {9700, kMaxScale},
        {INT_MAX, kMaxScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_DOUBLE_EQ(ScaleForSystemDpi(c.dpi), c.scale);
    }
    // 144 DPI yields 1.5, so the placement matches the 1.5 row of the centring test: 630 by 171.
    const WindowPlacement p = CenteredWindowPlacement(ScaleForSystemDpi(144), 2880, 1620);
    EXPECT_EQ(p.width, 630);
    EXPECT_EQ(p.height, 171);
}

}  // namespace
