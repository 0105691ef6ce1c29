#include "high_contrast_colors.h"

namespace {
constexpr std::uint8_t kLeastBlue = 8;

// x to the power 0.4 for x in (0, 1]: Newton's method on y^5 = x^2 from
// y = 1, which approaches the root from above and settles within a dozen
// steps. The C library's pow would bring 3 KB of code into the program for
// this one use.
double PowerTwoFifths(double x)
{
    const double square = x * x;
    double y = 1.0;
    for (int step = 0; step < 24; ++step) {
        const double y2 = y * y;
        y = (4.0 * y + square / (y2 * y2)) / 5.0;
    }
    return y;
}

// One sRGB channel, linearised as WCAG 2 does for the relative luminance.
double Linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    if (c <= 0.03928)
        return c / 12.92;
    const double x = (c + 0.055) / 1.055;  // x^2.4 = x^2 * x^0.4
    return x * x * PowerTwoFifths(x);
}

double Luminance(const RgbColor& color)
{
    return 0.2126 * Linear(color.red) + 0.7152 * Linear(color.green) + 0.0722 * Linear(color.blue);
}

// Of the candidates that stand out against the background, the one that
// differs most from the fill; the first wins a tie. Where none stands out,
// the text colour, which the theme makes readable on its background.
RgbColor ChooseTrack(const ThemeColors& theme)
{
    const RgbColor candidates[] = {theme.grayText, theme.buttonShadow, theme.windowText};
    const RgbColor* best = nullptr;
    double bestAgainstFill = 0.0;
    for (const RgbColor& candidate : candidates) {
        if (ContrastRatio(candidate, theme.window) < kVisibleContrast)
            continue;
        const double againstFill = ContrastRatio(candidate, theme.highlight);
        if (!best || againstFill > bestAgainstFill) {
            best = &candidate;
            bestAgainstFill = againstFill;
        }
    }
    return best ? *best : theme.windowText;
}

RgbColor ChooseOutline(const ThemeColors& theme)
{
    return ContrastRatio(theme.windowFrame, theme.window) >= kVisibleContrast ? theme.windowFrame : theme.windowText;
}
}  // namespace

double ContrastRatio(const RgbColor& a, const RgbColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    const double lighter = la > lb ? la : lb;
    const double darker = la > lb ? lb : la;
    return (lighter + 0.05) / (darker + 0.05);
}

RgbColor AwayFromColorKey(const RgbColor& color)
{
    return RgbColor{color.red, color.green, color.blue < kLeastBlue ? kLeastBlue : color.blue};
}

WindowPalette HighContrastPalette(const ThemeColors& theme)
{
    return WindowPalette{AwayFromColorKey(theme.window),
                         AwayFromColorKey(theme.windowText),
                         AwayFromColorKey(ChooseTrack(theme)),
                         AwayFromColorKey(theme.highlight),
                         true,
                         AwayFromColorKey(ChooseOutline(theme))};
}
