/*
 * Turns a progress value and bar sizes into the fill's width, its shown percentage, its corner
 * radius and the four arcs of a rounded rectangle. Each intermediate is stored in a float of its
 * own before use.
 */
#include "bar_geometry.h"

namespace {
constexpr int kFillCapPercent = 95;
constexpr float kPercent = 100.0f;
constexpr float kHalf = 0.5f;
constexpr float kQuarterTurn = 90.0f;
}  // namespace

float FillWidth(int progress, int barWidth)
{
    if (barWidth <= 0)
        return 0.0f;
    // Progress is capped at 95 but never raised. For example, 97 on a 300-wide bar gives
    // 95*300/100 = 285, while -10 gives -30, which callers treat as no fill.
    const int shown = progress < kFillCapPercent ? progress : kFillCapPercent;
    const float product = static_cast<float>(shown) * static_cast<float>(barWidth);
    const float width = product / kPercent;
    return width;
}

int ShownPercent(int progress)
{
    // A progress of zero or below reads as 0, matching a fill that draws nothing.
    if (progress <= 0)
        return 0;
    return progress < kFillCapPercent ? progress : kFillCapPercent;
}

float FillRadius(int barRadius, float fillWidth)
{
    const float radius = static_cast<float>(barRadius);
    // With barRadius 3, a fill 4.5 wide is below the diameter of 6 and gets radius 2.25; a fill of
    // 6 or wider keeps 3.
    if (static_cast<float>(2 * barRadius) > fillWidth) {
        const float halved = fillWidth * kHalf;
        return halved;
    }
    return radius;
}

void RoundRectArcs(const BarRect& rect, float radius, PathArc (&arcs)[4])
{
    // d is the diameter, the side of each corner's bounding square. With x 10, y 20, width 100,
    // height 6 and radius 3, the right-hand arcs start at x 104 and the lower arcs at y 20.
    const float d = radius + radius;
    const float rightEdge = rect.x + rect.width;
    const float bottomEdge = rect.y + rect.height;
    const float right = rightEdge - d;
    const float bottom = bottomEdge - d;
    arcs[0] = PathArc{rect.x, rect.y, d, d, 180.0f, kQuarterTurn};
    arcs[1] = PathArc{right, rect.y, d, d, 270.0f, kQuarterTurn};
    arcs[2] = PathArc{right, bottom, d, d, 0.0f, kQuarterTurn};
    arcs[3] = PathArc{rect.x, bottom, d, d, 90.0f, kQuarterTurn};
}
