#pragma once
#include "paint_surface.h"
#include "custom_window.h"

#include <gtest/gtest.h>

// The window's colours as the user sees them.
inline constexpr RgbColor kBack{47, 55, 74};
inline constexpr RgbColor kText{235, 235, 237};
inline constexpr RgbColor kTrack{65, 77, 102};
inline constexpr RgbColor kFill{33, 128, 253};

// The window's region (its client rectangle grown by a pixel, used as window
// coordinates as it stands) hides the corners and, because the frame's edge
// shifts the client area, a strip at the right and bottom. Only pixels inside
// the region reach the screen.
class VisibleArea {
public:
    explicit VisibleArea(HWND window);
    ~VisibleArea();
    VisibleArea(const VisibleArea&) = delete;
    VisibleArea& operator=(const VisibleArea&) = delete;

    bool Shows(int clientX, int clientY) const;

private:
    HRGN m_region;
    POINT m_offset{0, 0};
};

// A real progress window on the test display, its timers stopped so that
// nothing but the test changes its state, with a client area of a chosen
// size. The frame deletes the window object when the window is destroyed.
class PaintedWindow : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void CreateWindowWithClient(int clientWidth, int clientHeight, double scale = 1.0);
    RECT Client() const;
    // The picture that DrawContent makes, in a surface of the client's size.
    void DrawContentInto(PaintSurface& surface) { m_window->DrawContent(surface.DC()); }
    // The same picture drawn into a bitmap compatible with the window, as
    // OnPaint draws it (text may render differently on a DIB surface).
    void DrawContentLikeOnPaint(PaintSurface& surface);
    // What the window shows on screen in its client area.
    void ReadScreen(PaintSurface& surface) const;
    // What the display shows where the client area is, once it has settled:
    // the window's pixels where it is opaque, whatever lies behind it where
    // it is transparent.
    void ReadDisplay(PaintSurface& surface) const;
    // Paints the window now, as the system would for the invalidated area.
    void PaintNow(const RECT* area) const;

    CCustomWindow* m_window = nullptr;
    HWND m_hWnd = nullptr;
};
