/*
 * Test fixture that puts a real progress window on the display and reads its picture back three
 * ways: drawn off screen as DrawContent or OnPaint would draw it, read from the window's own
 * device context, or copied from the display once two reads agree. Every method uses m_window and
 * m_hWnd, so CreateWindowWithClient must run first; SetUp runs it for a 420 by 114 client.
 * VisibleArea maps client points into the window region so tests compare only pixels that reach
 * the screen.
 */
#include "painted_window.h"

VisibleArea::VisibleArea(HWND window) : m_region(::CreateRectRgn(0, 0, 0, 0))
{
    ::GetWindowRgn(window, m_region);
    RECT outer{0, 0, 0, 0};
    POINT origin{0, 0};
    ::GetWindowRect(window, &outer);
    ::ClientToScreen(window, &origin);
    // The client origin's distance from the window's top left corner, which Shows adds to client
    // points: with the client 3 right of and 26 below that corner, client point (10, 10) is looked
    // up at (13, 36).
    m_offset = POINT{origin.x - outer.left, origin.y - outer.top};
}

VisibleArea::~VisibleArea()
{
    ::DeleteObject(m_region);
}

bool VisibleArea::Shows(int clientX, int clientY) const
{
    return ::PtInRegion(m_region, clientX + m_offset.x, clientY + m_offset.y) != FALSE;
}

void PaintedWindow::SetUp()
{
    CreateWindowWithClient(420, 114);
}

void PaintedWindow::TearDown()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

void PaintedWindow::CreateWindowWithClient(int clientWidth, int clientHeight, double scale)
{
    // Destroys any window left from an earlier call, so the fixture holds one window at a time.
    TearDown();
    m_window = new CCustomWindow;
    m_window->m_dScale = scale;
    m_hWnd = nullptr;
    ASSERT_TRUE(m_window->CreateProgressWindow(RECT{0, 0, 400, 200}));
    m_hWnd = m_window->m_hWnd;
    // Stopped so that only the test changes the progress or closes the window.
    for (UINT_PTR id : {TIMER_PROGRESS, TIMER_PREPARE, TIMER_QUIT, TIMER_LAUNCH})
        ::KillTimer(m_hWnd, id);
    // The outer size that gives the wanted client size, whatever the frame's
    // edge takes.
    RECT window{0, 0, 0, 0}, client{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    // An outer width of 406 around a 400 wide client gives edgeX 6, so a 420 wide client needs an
    // outer width of 426.
    const int edgeX = (window.right - window.left) - client.right;
    const int edgeY = (window.bottom - window.top) - client.bottom;
    m_window->SetWindowPos(nullptr, 200, 200, clientWidth + edgeX, clientHeight + edgeY, SWP_NOZORDER);
    const RECT sized = Client();
    ASSERT_EQ(sized.right, clientWidth);
    ASSERT_EQ(sized.bottom, clientHeight);
    // Leaves a full picture on screen before any test reads it.
    PaintNow(nullptr);
}

RECT PaintedWindow::Client() const
{
    RECT client{0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    return client;
}

void PaintedWindow::DrawContentLikeOnPaint(PaintSurface& surface)
{
    CClientDC window(m_hWnd);
    CDC memory;
    memory.CreateCompatibleDC(&window);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&window, surface.Width(), surface.Height());
    // The old object goes back in before bitmap leaves scope, because a bitmap still selected into
    // a context cannot be deleted.
    const HGDIOBJ previous = memory.SelectObject(&bitmap);
    m_window->DrawContent(&memory);
    surface.DC()->BitBlt(0, 0, surface.Width(), surface.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

void PaintedWindow::ReadScreen(PaintSurface& surface) const
{
    HDC screen = ::GetDC(m_hWnd);
    ::BitBlt(surface.DC()->m_hDC, 0, 0, surface.Width(), surface.Height(), screen, 0, 0, SRCCOPY);
    ::ReleaseDC(m_hWnd, screen);
}

namespace {
void CopyDisplay(HWND window, PaintSurface& surface)
{
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    HDC screen = ::GetDC(nullptr);
    // Layered windows reach a copy of the screen only with CAPTUREBLT.
    ::BitBlt(surface.DC()->m_hDC, 0, 0, surface.Width(), surface.Height(), screen, origin.x, origin.y,
             SRCCOPY | CAPTUREBLT);
    ::ReleaseDC(nullptr, screen);
}

bool SamePixels(const PaintSurface& a, const PaintSurface& b)
{
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (!SameColor(a.At(x, y), b.At(x, y)))
                return false;
        }
    }
    return true;
}

// Lets the window's thread go idle for a moment, handing out its messages:
// Wine passes a window's paint on to the display then.
void IdleFor(DWORD ms)
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}
}  // namespace

// The display shows a paint a moment after it was made: it is read until
// two reads a little apart agree.
void PaintedWindow::ReadDisplay(PaintSurface& surface) const
{
    PaintSurface again(surface.Width(), surface.Height());
    // At most 50 rounds of about 40 ms each; if the reads never agree, the last read is kept and
    // no failure is reported.
    for (int attempt = 0; attempt < 50; ++attempt) {
        IdleFor(20);
        CopyDisplay(m_hWnd, surface);
        IdleFor(20);
        CopyDisplay(m_hWnd, again);
        if (SamePixels(surface, again))
            return;
    }
}

void PaintedWindow::PaintNow(const RECT* area) const
{
    ::InvalidateRect(m_hWnd, area, FALSE);
    ::UpdateWindow(m_hWnd);
}
