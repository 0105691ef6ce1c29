/*
 * Draws the window's content into a 420x114 surface and checks the pixels. The tests check that
 * the background lies outside the text and bar, that fill and track are exact away from edges, and
 * where the fill ends for a given progress. They also check when no fill appears, where and how
 * the light text ink lies, and that the DC's font is restored. The helpers scan the whole surface
 * or the bar's middle row, sorting each pixel as light ink or nearest to the fill. Each test
 * changes the window's progress or rectangles before it draws.
 */
#include "gdiplus_api.h"
#include "painted_window.h"
#include "message_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The RECT is taken by value, so the window's rectangle is not changed. Inflating {30,4,390,104}
// by 1 gives {29,3,391,105}.
RECT Inflated(RECT r, int by)
{
    ::InflateRect(&r, by, by);
    return r;
}

bool IsLight(const RgbColor& p)
{
    return p.red > 150 && p.green > 150 && p.blue > 150;
}

// The bounds of the light (text) pixels, inclusive.
struct Ink {
    // The bounds start inverted so the first light pixel sets all four. With no ink they stay
    // inverted and Inside returns true, which is why the tests check count first.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
    // Right and bottom are inclusive, hence the strict comparison against RECT's exclusive right
    // and bottom.
    bool Inside(const RECT& r) const { return left >= r.left && right < r.right && top >= r.top && bottom < r.bottom; }
};

Ink FindInk(const PaintSurface& surface)
{
    Ink ink;
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            if (!IsLight(surface.At(x, y)))
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// The column after the last pixel of the bar's middle row that is more fill
// than track: the fill's right edge, to within the anti-aliased pixel.
int FillEdge(const PaintSurface& surface, const RECT& bar)
{
    // Uses the middle row, which is away from the anti-aliased top and bottom edges of the bar.
    const int y = (bar.top + bar.bottom) / 2;
    int edge = bar.left;
    for (int x = bar.left; x < bar.right; ++x) {
        // The edge becomes one past the last fill-nearest pixel. If no pixel is nearest to the
        // fill, the edge stays at bar.left.
        if (NearestIs(surface.At(x, y), kFill, {kTrack, kBack}))
            edge = x + 1;
    }
    return edge;
}

int FillPixels(const PaintSurface& surface)
{
    int count = 0;
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x)
            count += NearestIs(surface.At(x, y), kFill, {kTrack, kBack, kText});
    }
    return count;
}

using Painting = PaintedWindow;

TEST_F(Painting, BackgroundTrackAndFillAreExactAwayFromEdges)
{
    m_window->m_nProgress = 60;
    PaintSurface surface(420, 114);
    DrawContentInto(surface);
    const RECT text = m_window->m_rcText;
    const RECT bar = m_window->m_rcBar;
    // A 360-pixel bar is what the fill ends below are computed from.
    ASSERT_EQ(bar.right - bar.left, 360);
    ASSERT_GT(text.bottom, text.top);

    int checked = 0;
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            // Skips one pixel around the text and the bar to allow for anti-aliased rims. Every
            // other pixel must be exactly the background.
            if (Contains(Inflated(text, 1), x, y) || Contains(Inflated(bar, 1), x, y))
                continue;
            ASSERT_TRUE(SameColor(surface.At(x, y), kBack)) << x << "," << y;
            ++checked;
        }
    }
    // Requiring more than half of the 47880 pixels to be checked stops the loop passing vacuously
    // when the rectangles cover the surface.
    EXPECT_GT(checked, 420 * 114 / 2);

    // 60 percent of 360 is 216.
    const int fillEnd = bar.left + 216;
    // Skips the top and bottom rows and 4 pixels on each side of the fill end, where blending
    // happens.
    for (int y = bar.top + 1; y < bar.bottom - 1; ++y) {
        for (int x = bar.left + 4; x < fillEnd - 4; ++x)
            ASSERT_TRUE(SameColor(surface.At(x, y), kFill)) << x << "," << y;
        for (int x = fillEnd + 4; x < bar.right - 4; ++x)
            ASSERT_TRUE(SameColor(surface.At(x, y), kTrack)) << x << "," << y;
    }
}

TEST_F(Painting, FillEndsWhereTheCappedProgressPutsIt)
{
    const struct {
        int progress;
        int edge;  // pixels from the bar's left
    } cases[] = {{60, 216}, {95, 342}, {100, 342}, {1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress);
        m_window->m_nProgress = c.progress;
        PaintSurface surface(420, 114);
        DrawContentInto(surface);
        const RECT bar = m_window->m_rcBar;
        EXPECT_NEAR(FillEdge(surface, bar) - bar.left, c.edge, 1);
    }
}

TEST_F(Painting, NoFillWithoutProgressOrWithoutABar)
{
    const RECT laidOut = m_window->m_rcBar;
    const struct {
        int progress;
        RECT bar;
    } cases[] = {
        {0, laidOut},
        {-5, laidOut},
        {60, RECT{30, 74, 30, 80}},  // zero width
        {60, RECT{40, 74, 30, 80}},  // negative width
        {-5, RECT{40, 74, 30, 80}},  // negative times negative
        {-60, RECT{390, 74, 30, 80}},
    };
    // The cases cover zero and negative progress, and zero and negative bar widths, including a
    // negative progress with a negative width whose product would be positive.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << " bar " << c.bar.left << ".." << c.bar.right);
        m_window->m_nProgress = c.progress;
        // The bar is overridden after layout, so the drawing uses the given rectangle.
        m_window->m_rcBar = c.bar;
        PaintSurface surface(420, 114);
        DrawContentInto(surface);
        EXPECT_EQ(FillPixels(surface), 0);
    }
}

TEST_F(Painting, StatusMessageIsDrawnLightInsideItsRectangleOnly)
{
    PaintSurface surface(420, 114);
    DrawContentInto(surface);
    const RECT text = m_window->m_rcText;
    const Ink ink = FindInk(surface);
    // More than 200 light pixels shows the text was drawn, and keeps Inside from passing on empty
    // bounds.
    ASSERT_GT(ink.count, 200);
    EXPECT_TRUE(ink.Inside(text)) << ink.left << "," << ink.top << " .. " << ink.right << "," << ink.bottom;
    // Counts pixels that are exactly the text colour, not just near it.
    int nearText = 0;
    for (int y = text.top; y < text.bottom; ++y) {
        for (int x = text.left; x < text.right; ++x)
            nearText += SameColor(surface.At(x, y), kText);
    }
    EXPECT_GT(nearText, 20) << "fully covered glyph pixels take the text colour exactly";
}

float MeasuredWidth(const wchar_t* text, int length)
{
    gdip::FontFamily family = CreateMessageFontFamily();
    return MeasureOneLine(family.get(), text, length).Width;
}

// The layout is measured with a longer text than the one drawn; the drawn
// message must be the short one, starting at the left of its rectangle.
TEST_F(Painting, DrawnTextIsTheTwelveUnitMessageAtTheLeft)
{
    const float statusWidth =
        MeasuredWidth(L"\u6B63\u5728\u9000\u56DE\u8001\u7248\u672C\uFF0C\u8BF7\u7A0D\u540E\u2026", 12);
    const float measuringWidth =
        MeasuredWidth(L"\u6B63\u5728\u5207\u6362\u4E3A\u7ECF\u5178\u7248\u672C\uFF0C\u8BF7\u7A0D\u540E\u2026", 14);
    // The measuring text is two characters longer. A gap of more than 30 pixels keeps the two
    // messages apart in the checks below.
    ASSERT_GT(measuringWidth - statusWidth, 30.0f);

    PaintSurface surface(420, 114);
    DrawContentInto(surface);
    const RECT text = m_window->m_rcText;
    const Ink ink = FindInk(surface);
    ASSERT_GT(ink.count, 0);
    EXPECT_LE(ink.left - text.left, 4);
    const int extent = ink.right + 1 - text.left;
    EXPECT_GT(extent, statusWidth - 30.0f);
    // An extent below the midpoint of the two widths shows that the short message was drawn, not
    // the measuring one.
    EXPECT_LT(extent, (statusWidth + measuringWidth) / 2);
}

// Line alignment centres the text in whatever rectangle it is given, the
// near alignment keeps it at the left, and a narrow rectangle wraps it.
TEST_F(Painting, TextIsCentredVerticallyAndWrapsInANarrowRectangle)
{
    const struct {
        RECT text;
        bool wraps;
    } cases[] = {
        {RECT{30, 4, 390, 104}, false},
        {RECT{100, 60, 400, 110}, false},
        {RECT{30, 10, 130, 110}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text.left << "," << c.text.top << " .. " << c.text.right << ","
                                        << c.text.bottom);
        m_window->m_rcText = c.text;
        // An empty bar leaves the text as the only source of light ink.
        m_window->m_rcBar = RECT{0, 0, 0, 0};
        PaintSurface surface(420, 114);
        DrawContentInto(surface);
        const Ink ink = FindInk(surface);
        ASSERT_GT(ink.count, 0);
        EXPECT_TRUE(ink.Inside(c.text));
        EXPECT_LE(ink.left - c.text.left, 4);
        // The +1 accounts for the inclusive bottom. The middle of the ink must lie within 4 pixels
        // of the rectangle's middle.
        const int inkMiddle = (ink.top + ink.bottom + 1) / 2;
        EXPECT_NEAR(inkMiddle, (c.text.top + c.text.bottom) / 2, 4);
        const int inkHeight = ink.bottom + 1 - ink.top;
        // In the 100-pixel-wide rectangle the text wraps onto more lines, taller than 40. A single
        // line stays under 26.
        if (c.wraps)
            EXPECT_GT(inkHeight, 40);
        else
            EXPECT_LT(inkHeight, 26);
    }
}

TEST_F(Painting, TheMessageLeavesTheDeviceContextWithItsOwnFont)
{
    PaintSurface surface(420, 114);
    // A stock font is selected first, so the test can see whether DrawMessage selects it back.
    HGDIOBJ own = ::GetStockObject(ANSI_VAR_FONT);
    surface.DC()->SelectObject(own);
    m_window->DrawMessage(surface.DC());
    EXPECT_EQ(::GetCurrentObject(surface.DC()->m_hDC, OBJ_FONT), own);
    ASSERT_NE(m_window->m_font.m_hObject, nullptr);
    // Checks that the window's own font is not left selected in the DC.
    EXPECT_NE(::GetCurrentObject(surface.DC()->m_hDC, OBJ_FONT), m_window->m_font.m_hObject);
}

}  // namespace
