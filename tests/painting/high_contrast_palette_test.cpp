// The colours of high-contrast mode, chosen from the theme's: what each kind
// of theme gives, and that no pixel of the window can turn into the layered
// window's colour key, black, through a colour or an anti-aliased blend.
#include "high_contrast_themes.h"
#include "paint_surface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr RgbColor kKey{0, 0, 0};

std::string Text(const RgbColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

TEST(ContrastRatio, FollowsTheWcagFormula)
{
    const struct {
        RgbColor a, b;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},        {{255, 255, 255}, {255, 255, 255}, 1.0},
        {{119, 119, 119}, {255, 255, 255}, 4.478},  // the grey that just fails 4.5:1 on white
        {{128, 128, 128}, {0, 0, 0}, 5.317},       {{0, 0, 255}, {0, 0, 0}, 2.444},
        {{255, 255, 0}, {0, 0, 0}, 19.556},        {{10, 10, 10}, {0, 0, 0}, 1.061},  // in the linear part of the curve
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.a) + " against " + Text(c.b));
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.002);
        EXPECT_NEAR(ContrastRatio(c.b, c.a), c.ratio, 0.002);
    }
}

TEST(ColorKey, OnlyABlueBelowEightIsRaised)
{
    const struct {
        RgbColor in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 8}},
        {{255, 255, 0}, {255, 255, 8}},
        {{10, 20, 7}, {10, 20, 8}},
        {{0, 0, 8}, {0, 0, 8}},
        {{255, 0, 255}, {255, 0, 255}},
        {{47, 55, 74}, {47, 55, 74}},
        {{255, 255, 255}, {255, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameColor(AwayFromColorKey(c.in), c.out)) << Text(c.in);
}

// What each theme gives: background, text and fill are the theme's; the track
// is the colour that stands out against the background (3:1) and differs
// most from the fill; the outline is the frame colour where it stands out,
// else the text colour.
TEST(HighContrastPalette, TakesTheThemesColoursAndChoosesTrackAndOutline)
{
    const struct {
        const char* theme;
        RgbColor track, outline;
    } expected[] = {
        // Grey: the green gray text is as bright as the cyan fill.
        {"black, white text", {128, 128, 128}, {255, 255, 255}},
        // Grey: the dark red gray text is as dark as the purple fill.
        {"white, black text", {128, 128, 128}, {0, 0, 8}},
        // The yellow text colour differs most from the green fill.
        {"black, yellow text", {255, 255, 8}, {255, 255, 8}},
        // The cyan gray text against the blue fill.
        {"black, green text", {0, 255, 255}, {0, 255, 8}},
        // Only the text colour stands out.
        {"black, all shades black", {255, 255, 255}, {255, 255, 255}},
        {"near-black, blue", {255, 255, 255}, {255, 255, 255}},
    };
    for (const NamedTheme& theme : HighContrastThemes()) {
        SCOPED_TRACE(theme.name);
        const WindowPalette palette = HighContrastPalette(theme.colors);
        EXPECT_TRUE(SameColor(palette.back, AwayFromColorKey(theme.colors.window)));
        EXPECT_TRUE(SameColor(palette.text, AwayFromColorKey(theme.colors.windowText)));
        EXPECT_TRUE(SameColor(palette.fill, AwayFromColorKey(theme.colors.highlight)));
        EXPECT_TRUE(palette.outlined);
        bool found = false;
        for (const auto& e : expected) {
            if (std::strcmp(e.theme, theme.name) != 0)
                continue;
            found = true;
            EXPECT_TRUE(SameColor(palette.track, e.track)) << Text(palette.track);
            EXPECT_TRUE(SameColor(palette.outline, e.outline)) << Text(palette.outline);
        }
        EXPECT_TRUE(found) << "no expectation for this theme";
        EXPECT_GE(ContrastRatio(palette.track, palette.back), kVisibleContrast);
        EXPECT_GE(ContrastRatio(palette.outline, palette.back), kVisibleContrast);
    }
}

// An anti-aliased edge or a glyph's rim blends two of the palette's colours,
// channel by channel, whether the engine truncates or rounds. No blend may
// come out as the colour key, on a 24-bit display or on a 16-bit one, which
// keeps 5 bits of red and blue and 6 of green.
TEST(HighContrastPalette, NoColourAndNoBlendOfTwoIsTheColourKey)
{
    const auto blend = [](int a, int b, int alpha, bool round) {
        const int mixed = a * (255 - alpha) + b * alpha;
        return round ? (mixed + 127) / 255 : mixed / 255;
    };
    for (const NamedTheme& theme : HighContrastThemes()) {
        SCOPED_TRACE(theme.name);
        const WindowPalette p = HighContrastPalette(theme.colors);
        const RgbColor colors[] = {p.back, p.text, p.track, p.fill, p.outline};
        for (const RgbColor& a : colors) {
            ASSERT_FALSE(SameColor(a, kKey));
            for (const RgbColor& b : colors) {
                for (int alpha = 0; alpha <= 255; ++alpha) {
                    for (bool round : {false, true}) {
                        const int r = blend(a.red, b.red, alpha, round);
                        const int g = blend(a.green, b.green, alpha, round);
                        const int bl = blend(a.blue, b.blue, alpha, round);
                        ASSERT_FALSE(r == 0 && g == 0 && bl == 0) << Text(a) << " with " << Text(b);
                        ASSERT_FALSE((r >> 3) == 0 && (g >> 2) == 0 && (bl >> 3) == 0)
                            << Text(a) << " with " << Text(b) << " on a 16-bit display";
                    }
                }
            }
        }
    }
}

}  // namespace
