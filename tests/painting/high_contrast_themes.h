#pragma once
#include "noncopyable.h"
#include "high_contrast_colors.h"

#include <vector>

// Colour sets of high-contrast themes, as GetSysColor gives them: sets like
// those that Windows ships, and sets that test the edges of the choice.
struct NamedTheme {
    const char* name;
    ThemeColors colors;
};

inline std::vector<NamedTheme> HighContrastThemes()
{
    // Each: window, window text, highlight, gray text, button shadow, frame.
    return {
        {"black, white text",
         {{0, 0, 0}, {255, 255, 255}, {26, 235, 255}, {63, 242, 63}, {128, 128, 128}, {255, 255, 255}}},
        {"white, black text", {{255, 255, 255}, {0, 0, 0}, {55, 0, 110}, {96, 0, 0}, {128, 128, 128}, {0, 0, 0}}},
        {"black, yellow text", {{0, 0, 0}, {255, 255, 0}, {0, 128, 0}, {0, 255, 0}, {128, 128, 128}, {255, 255, 0}}},
        {"black, green text", {{0, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {128, 128, 128}, {0, 255, 0}}},
        // A frame and shades in the window's own colour: only the text
        // colour stands out.
        {"black, all shades black", {{0, 0, 0}, {255, 255, 255}, {255, 255, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"near-black, blue", {{0, 0, 4}, {255, 255, 255}, {0, 0, 255}, {128, 128, 128}, {0, 0, 7}, {0, 0, 4}}},
    };
}

// The system's colours set to a theme for as long as the object lives, as
// switching to a high-contrast theme sets them; the old ones come back after.
class SystemColorsSetTo : private CNoCopy {
public:
    explicit SystemColorsSetTo(const ThemeColors& theme);
    ~SystemColorsSetTo();

private:
    static constexpr int kCount = 6;
    static const int kIndices[kCount];
    COLORREF m_old[kCount] = {};
};
