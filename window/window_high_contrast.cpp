#include "custom_window.h"

WindowPalette CCustomWindow::CurrentPalette() const
{
    if (!m_bHighContrast)
        return WindowPalette{m_clrBack, m_clrText, m_clrTrack, m_clrFill, false, RgbColor{0, 0, 0}};
    return HighContrastPalette(ReadThemeColors());
}

// The mode may have been switched on or off: the window follows at once.
LRESULT CCustomWindow::OnSettingChange(WPARAM, LPARAM)
{
    const bool highContrast = HighContrastIsOn();
    if (highContrast != m_bHighContrast) {
        m_bHighContrast = highContrast;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return Default();
}

// Another theme: in high-contrast mode the window paints in its colours.
LRESULT CCustomWindow::OnSysColorChange(WPARAM, LPARAM)
{
    if (m_bHighContrast)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return Default();
}
