/*
 * Tests the pure geometry behind the progress bar's painting: the fill's width for a progress
 * value, the percentage reported for it, the fill's corner radius, and where the corner arcs of a
 * rounded rectangle sit. ShownPercent is checked against FillWidth so that, for every progress
 * tested, the heard number matches the drawn width. No window or device is used, so each case is
 * plain numbers.
 */
#include "bar_geometry.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
    int progress;
    int barWidth;
    float expected;  // 0 means no fill
};

TEST(BarGeometry, FillWidthIsCappedAt95PercentAndNeverPositiveWithoutABar)
{
    // Progress is capped at 95 before scaling: 100 and 250 both give 95% of 360 = 342, while 94
    // gives 338.4.
    const FillCase cases[] = {
        {60, 360, 216.0f}, {95, 360, 342.0f}, {100, 360, 342.0f}, {250, 360, 342.0f},
        {94, 360, 338.4f}, {1, 360, 3.6f},    {0, 360, 0.0f},     {-5, 360, -18.0f},
        {60, 0, 0.0f},     {60, -10, 0.0f},   {-5, -10, 0.0f},    {-60, -360, 0.0f},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << " bar " << c.barWidth);
        const float width = FillWidth(c.progress, c.barWidth);
        // Expectations of zero or below are checked only as no fill, so progress -5 on a 360 bar
        // may give -18 or 0.
        if (c.expected > 0.0f)
            EXPECT_FLOAT_EQ(width, c.expected);
        else
            EXPECT_FALSE(width > 0.0f) << width;
    }
}

// What a screen reader hears is what the fill shows: the shown percentage of
// the bar's width is the fill's width, for every value the window can hold,
// and a value that draws no fill is heard as 0.
TEST(BarGeometry, TheShownPercentIsTheFillsShareOfTheBar)
{
    for (int progress = -20; progress <= 130; ++progress) {
        SCOPED_TRACE(testing::Message() << "progress " << progress);
        const int shown = ShownPercent(progress);
        EXPECT_GE(shown, 0);
        EXPECT_LE(shown, 95);
        const float fill = FillWidth(progress, 360);
        // 3.6 is one percent of the 360-wide bar, so 60 shown matches a fill of 216.
        if (fill > 0.0f)
            EXPECT_FLOAT_EQ(fill, static_cast<float>(shown) * 3.6f);
        else
            EXPECT_EQ(shown, 0);
    }
    EXPECT_EQ(ShownPercent(60), 60);
    EXPECT_EQ(ShownPercent(100), 95);
}

struct RadiusCase {
    int barRadius;
    float fillWidth;
    float expected;
};

TEST(BarGeometry, FillRadiusHalvesTheWidthOnlyWhenTwoCornersDoNotFit)
{
    // Two corners need twice the radius: a fill of 5 with radius 3 is under 6, so it gets 2.5,
    // while 216 keeps 3.
    const RadiusCase cases[] = {
        {3, 5.0f, 2.5f},    {3, 6.0f, 3.0f},  // exactly two radii wide keeps the radius
        {3, 5.99f, 2.995f}, {3, 216.0f, 3.0f}, {3, 0.5f, 0.25f}, {0, 5.0f, 0.0f}, {0, 0.1f, 0.0f},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.barRadius << " fill " << c.fillWidth);
        EXPECT_FLOAT_EQ(FillRadius(c.barRadius, c.fillWidth), c.expected);
    }
}

TEST(BarGeometry, CornerArcsRunClockwiseFromTheTopLeft)
{
    PathArc arcs[4];
    RoundRectArcs(BarRect{30.0f, 74.0f, 360.0f, 6.0f}, 3.0f, arcs);
    // Each corner box is twice the radius square; right-hand boxes start at 30 + 360 - 6 = 384,
    // and a 6-high bar puts the bottom boxes at y 74 too.
    const PathArc expected[4] = {
        {30.0f, 74.0f, 6.0f, 6.0f, 180.0f, 90.0f},
        {384.0f, 74.0f, 6.0f, 6.0f, 270.0f, 90.0f},
        {384.0f, 74.0f, 6.0f, 6.0f, 0.0f, 90.0f},
        {30.0f, 74.0f, 6.0f, 6.0f, 90.0f, 90.0f},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(arcs[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(arcs[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(arcs[i].width, expected[i].width);
        EXPECT_FLOAT_EQ(arcs[i].height, expected[i].height);
        EXPECT_FLOAT_EQ(arcs[i].startAngle, expected[i].startAngle);
        EXPECT_FLOAT_EQ(arcs[i].sweepAngle, expected[i].sweepAngle);
    }
}

TEST(BarGeometry, CornerBoxesOfATallRectangleSitInItsFourCorners)
{
    PathArc arcs[4];
    RoundRectArcs(BarRect{10.0f, 20.0f, 100.0f, 50.0f}, 2.5f, arcs);
    EXPECT_FLOAT_EQ(arcs[0].x, 10.0f);
    EXPECT_FLOAT_EQ(arcs[0].y, 20.0f);
    // Right-hand boxes start at 10 + 100 - 5 = 105, bottom ones at 20 + 50 - 5 = 65.
    EXPECT_FLOAT_EQ(arcs[1].x, 105.0f);
    EXPECT_FLOAT_EQ(arcs[1].y, 20.0f);
    EXPECT_FLOAT_EQ(arcs[2].x, 105.0f);
    EXPECT_FLOAT_EQ(arcs[2].y, 65.0f);
    EXPECT_FLOAT_EQ(arcs[3].x, 10.0f);
    EXPECT_FLOAT_EQ(arcs[3].y, 65.0f);
    for (const PathArc& arc : arcs) {
        EXPECT_FLOAT_EQ(arc.width, 5.0f);
        EXPECT_FLOAT_EQ(arc.height, 5.0f);
    }
}

}  // namespace
