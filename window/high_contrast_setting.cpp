/*
 * Reads the live Windows settings that the high-contrast palette depends on: whether the mode is
 * on, and six theme colours, each split from its COLORREF into an RgbColor.
 */
#include "high_contrast_setting.h"

namespace {
RgbColor SystemColor(int index)
{
    const COLORREF color = ::GetSysColor(index);
    return RgbColor{GetRValue(color), GetGValue(color), GetBValue(color)};
}
}  // namespace

bool HighContrastIsOn()
{
    HIGHCONTRASTW setting{};
    setting.cbSize = sizeof(setting);
    // A failed query counts as the mode being off.
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(setting), &setting, 0) &&
           (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

ThemeColors ReadThemeColors()
{
    return ThemeColors{SystemColor(COLOR_WINDOW),   SystemColor(COLOR_WINDOWTEXT), SystemColor(COLOR_HIGHLIGHT),
                       SystemColor(COLOR_GRAYTEXT), SystemColor(COLOR_BTNSHADOW),  SystemColor(COLOR_WINDOWFRAME)};
}
