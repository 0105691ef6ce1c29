// The window in Windows' high-contrast mode: painted in the theme's colours
// with an outline along its shape, into a memory surface and on the screen,
// with no pixel turned transparent by the black colour key; and following
// the setting and the theme while it runs.
//
// Wine 8 cannot switch the mode (SPI_SETHIGHCONTRAST fails with
// ERROR_INVALID_SPI_VALUE and SPI_GETHIGHCONTRAST always says off), but it
// sets the theme's colours (SetSysColors). So these tests set the colours and
// put the window in the state that reading the setting as on leaves it in.
#include "high_contrast_themes.h"
#include "painted_window.h"

#include "high_contrast_setting.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr RgbColor kKey{0, 0, 0};

std::string Text(const RgbColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A pixel of the visible shape is on its edge when a neighbour above, below,
// left or right of it is not shown: outside the region or the client area.
bool OnTheEdge(const VisibleArea& visible, int x, int y, int width, int height)
{
    const auto shown = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < width && py < height && visible.Shows(px, py);
    };
    return shown(x, y) && (!shown(x - 1, y) || !shown(x + 1, y) || !shown(x, y - 1) || !shown(x, y + 1));
}

class HighContrastPaint : public PaintedWindow {
protected:
    void TearDown() override
    {
        PaintedWindow::TearDown();
        m_colors.reset();
    }

    // The theme's colours in the system, as a change of theme sets them.
    void SetThemeColours(const ThemeColors& theme)
    {
        m_colors.reset();  // the system's own colours come back when the test ends
        m_colors = std::make_unique<SystemColorsSetTo>(theme);
        Pump();
    }

    // The theme, and the window as it is once it has read the setting as on.
    void UseTheme(const ThemeColors& theme)
    {
        SetThemeColours(theme);
        m_window->m_bHighContrast = true;
    }

    std::unique_ptr<SystemColorsSetTo> m_colors;
};

TEST_F(HighContrastPaint, EachThemePaintsItsColoursAnOutlineAndNoKeyPixel)
{
    m_window->m_nProgress = 60;
    const RECT bar = m_window->m_rcBar;
    const RECT text = m_window->m_rcText;
    const int middle = (bar.top + bar.bottom) / 2;
    for (const NamedTheme& theme : HighContrastThemes()) {
        SCOPED_TRACE(theme.name);
        UseTheme(theme.colors);
        const WindowPalette palette = HighContrastPalette(theme.colors);
        PaintSurface surface(420, 114);
        DrawContentInto(surface);
        const VisibleArea visible(m_hWnd);

        int edge = 0, inside = 0, textPixels = 0;
        for (int y = 0; y < surface.Height(); ++y) {
            for (int x = 0; x < surface.Width(); ++x) {
                const RgbColor pixel = surface.At(x, y);
                ASSERT_FALSE(SameColor(pixel, kKey)) << x << "," << y;
                if (OnTheEdge(visible, x, y, surface.Width(), surface.Height())) {
                    ASSERT_TRUE(SameColor(pixel, palette.outline)) << x << "," << y << " " << Text(pixel);
                    ++edge;
                } else if (visible.Shows(x, y) && !Contains(text, x, y) && !Contains(bar, x, y) &&
                           !(y >= bar.top - 1 && y <= bar.bottom && x >= bar.left - 1 && x <= bar.right)) {
                    ASSERT_TRUE(SameColor(pixel, palette.back)) << x << "," << y << " " << Text(pixel);
                    ++inside;
                }
                textPixels += Contains(text, x, y) && SameColor(pixel, palette.text);
            }
        }
        EXPECT_GT(edge, 2 * (400 + 100));  // the whole perimeter of the visible shape
        EXPECT_GT(inside, 30000);
        EXPECT_GT(textPixels, 20);
        EXPECT_TRUE(SameColor(surface.At(bar.left + 100, middle), palette.fill));
        EXPECT_TRUE(SameColor(surface.At(bar.left + 300, middle), palette.track));
    }
}

// Without the mode, the theme's colours change nothing: the picture is the
// same, pixel for pixel, as with the system's ordinary colours.
TEST_F(HighContrastPaint, WithoutTheModeABlackThemeChangesNoPixel)
{
    ASSERT_FALSE(m_window->m_bHighContrast);
    PaintSurface ordinary(420, 114), themed(420, 114);
    DrawContentInto(ordinary);
    {
        SystemColorsSetTo black(HighContrastThemes().front().colors);
        Pump();
        DrawContentInto(themed);
    }
    for (int y = 0; y < 114; ++y) {
        for (int x = 0; x < 420; ++x)
            ASSERT_TRUE(SameColor(themed.At(x, y), ordinary.At(x, y))) << x << "," << y;
    }
    EXPECT_TRUE(SameColor(themed.At(5, 100), kBack));
}

// An opaque window of one colour behind the progress window: wherever the
// progress window turns transparent, the display shows that colour.
class Backdrop {
public:
    static constexpr RgbColor kColor{255, 0, 255};

    explicit Backdrop(const RECT& area)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hbrBackground = ::CreateSolidBrush(kColor.ToColorRef());
        windowClass.lpszClassName = L"ClassicSwitchTestsBackdrop";
        ::RegisterClassW(&windowClass);
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, area.left,
                                   area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                   windowClass.hInstance, nullptr);
        ::UpdateWindow(m_hWnd);
    }
    ~Backdrop() { ::DestroyWindow(m_hWnd); }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

private:
    HWND m_hWnd = nullptr;
};

TEST_F(HighContrastPaint, OnTheScreenABlackThemeLeavesNoPixelTransparent)
{
    RECT outer{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &outer);
    ::InflateRect(&outer, 20, 20);
    const Backdrop backdrop(outer);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const VisibleArea visible(m_hWnd);
    const auto showsBackdrop = [&](const PaintSurface& display) {
        int count = 0;
        for (int y = 0; y < 114; ++y) {
            for (int x = 0; x < 420; ++x)
                count += visible.Shows(x, y) && SameColor(display.At(x, y), Backdrop::kColor);
        }
        return count;
    };

    // The check sees transparency: an ordinary window painted black where its
    // background is shows the backdrop there.
    m_window->m_clrBack = kKey;
    PaintNow(nullptr);
    Pump();
    // Wine hands a paint to the X server a moment later, and a loaded machine
    // makes that moment longer: the display is read until it shows what the
    // test waits for, or for five seconds, after which what it shows counts.
    // Twice, with the code checks busy beside the tests, the display showed
    // only the backdrop where the window stood for all that time, though the
    // window painted again: every half second the window is put on top again
    // and its frame and shape handed to the X server anew, then painted (it
    // paints the same every time).
    const auto readSettled = [&](PaintSurface& display, const auto& settled) {
        for (int i = 1; i <= 250; ++i) {
            ReadDisplay(display);
            if (settled(display))
                return;
            if (i % 25 == 0) {
                ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
                PaintNow(nullptr);
            }
            Pump();
            ::Sleep(20);
        }
    };
    PaintSurface keyed(420, 114);
    readSettled(keyed, [&](const PaintSurface& display) { return showsBackdrop(display) > 30000; });
    ASSERT_GT(showsBackdrop(keyed), 30000) << "the colour key shows nothing through";
    m_window->m_clrBack = kBack;

    UseTheme(HighContrastThemes().front().colors);  // black, white text
    PaintNow(nullptr);
    Pump();
    PaintSurface shown(420, 114), expected(420, 114);
    readSettled(shown, [&](const PaintSurface& display) { return showsBackdrop(display) == 0; });
    DrawContentLikeOnPaint(expected);
    EXPECT_EQ(showsBackdrop(shown), 0);
    for (int y = 0; y < 114; ++y) {
        for (int x = 0; x < 420; ++x) {
            if (visible.Shows(x, y)) {
                ASSERT_TRUE(SameColor(shown.At(x, y), expected.At(x, y)))
                    << x << "," << y << " " << Text(shown.At(x, y)) << " for " << Text(expected.At(x, y));
            }
        }
    }
}

// A change of the theme repaints the window in its colours; a change of the
// setting is read again, and this prefix, where the mode is off, takes the
// window back to its own colours.
TEST_F(HighContrastPaint, FollowsTheThemeAndTheSettingWhileItRuns)
{
    ASSERT_FALSE(HighContrastIsOn()) << "the test expects a system without high contrast";
    const std::vector<NamedTheme> themes = HighContrastThemes();
    const auto background = [this] {
        PaintSurface display(420, 114);
        ReadScreen(display);
        return display.At(10, 100);
    };

    UseTheme(themes[0].colors);  // black
    PaintNow(nullptr);
    EXPECT_TRUE(SameColor(background(), HighContrastPalette(themes[0].colors).back));

    SetThemeColours(themes[1].colors);  // white: the system tells every window
    ::UpdateWindow(m_hWnd);
    EXPECT_TRUE(SameColor(background(), HighContrastPalette(themes[1].colors).back)) << Text(background());

    ::SendMessageW(m_hWnd, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    ::UpdateWindow(m_hWnd);
    EXPECT_FALSE(m_window->m_bHighContrast);
    EXPECT_TRUE(SameColor(background(), kBack)) << Text(background());
}

}  // namespace
