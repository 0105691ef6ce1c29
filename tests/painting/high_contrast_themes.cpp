/*
 * Sets six system colours to a theme's colours for as long as a SystemColorsSetTo lives, and puts
 * the saved colours back when it is destroyed.
 */
#include "high_contrast_themes.h"

const int SystemColorsSetTo::kIndices[kCount] = {COLOR_WINDOW,   COLOR_WINDOWTEXT, COLOR_HIGHLIGHT,
                                                 COLOR_GRAYTEXT, COLOR_BTNSHADOW,  COLOR_WINDOWFRAME};

SystemColorsSetTo::SystemColorsSetTo(const ThemeColors& theme)
{
    // The current colours are read before anything is set, so the destructor restores what was
    // there before.
    for (int i = 0; i < kCount; ++i)
        m_old[i] = ::GetSysColor(kIndices[i]);
    // This order must match kIndices, because values[i] is written to the system colour
    // kIndices[i].
    const RgbColor colors[kCount] = {theme.window,   theme.windowText,   theme.highlight,
                                     theme.grayText, theme.buttonShadow, theme.windowFrame};
    COLORREF values[kCount];
    for (int i = 0; i < kCount; ++i)
        values[i] = colors[i].ToColorRef();
    ::SetSysColors(kCount, kIndices, values);
}

SystemColorsSetTo::~SystemColorsSetTo()
{
    ::SetSysColors(kCount, kIndices, m_old);
}
