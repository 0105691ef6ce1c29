#pragma once
#include "rgb_color.h"

// The colours that the window paints with.
struct WindowPalette {
    RgbColor back;
    RgbColor text;
    RgbColor track;
    RgbColor fill;
    // A one-pixel line along the edge of the window's rounded shape, so that
    // the window stands out from a background of the same colour.
    bool outlined;
    RgbColor outline;
};

// The colours of the system's theme that a high-contrast palette is chosen
// from, as GetSysColor gives them.
struct ThemeColors {
    RgbColor window;        // COLOR_WINDOW
    RgbColor windowText;    // COLOR_WINDOWTEXT
    RgbColor highlight;     // COLOR_HIGHLIGHT
    RgbColor grayText;      // COLOR_GRAYTEXT
    RgbColor buttonShadow;  // COLOR_BTNSHADOW
    RgbColor windowFrame;   // COLOR_WINDOWFRAME
};

// The palette for Windows' high-contrast mode: background, text and fill in
// the theme's window, window-text and highlight colours; the track in the
// theme colour that stands out against the background and differs most from
// the fill; the outline in the frame colour, or the text colour where the
// frame colour does not stand out. No colour of it, and no blend of two of
// its colours, is the layered window's colour key.
WindowPalette HighContrastPalette(const ThemeColors& theme);

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same
// luminance) to 21 (black and white).
double ContrastRatio(const RgbColor& a, const RgbColor& b);

// Non-text contrast that WCAG 2.1 asks of the parts of a control: what
// "stands out against the background" means here.
constexpr double kVisibleContrast = 3.0;

// The colour with its blue raised to at least 8. Black (0, 0, 0) is the
// window's colour key: a pixel of exactly that colour is not shown, so a
// black theme's background would make the window vanish. Any blend of two
// colours whose blue is at least 8 (an anti-aliased edge, a glyph's rim)
// keeps a blue of at least 8, so no painted pixel can come out as the key,
// not even on a 16-bit display, which keeps the top five bits of blue.
RgbColor AwayFromColorKey(const RgbColor& color);
