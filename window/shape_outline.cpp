#include "shape_outline.h"

#include "afxgdi.h"

void DrawShapeOutline(HDC dc, HWND window, COLORREF color)
{
    RECT client{0, 0, 0, 0};
    ::GetClientRect(window, &client);
    CRgn shape;
    CRgn region;
    if (!shape.CreateRectRgnIndirect(client) || !region.CreateRectRgnIndirect(RECT{0, 0, 0, 0}))
        return;
    // The region is in window coordinates and the client area sits inside
    // the window's edge: the region moves by the client area's offset.
    if (::GetWindowRgn(window, region) != ERROR) {
        RECT outer{0, 0, 0, 0};
        POINT origin{0, 0};
        ::GetWindowRect(window, &outer);
        ::ClientToScreen(window, &origin);
        ::OffsetRgn(region, outer.left - origin.x, outer.top - origin.y);
        ::CombineRgn(shape, shape, region, RGN_AND);
    }
    CBrush brush;
    if (brush.CreateSolidBrush(color))
        ::FrameRgn(dc, shape, brush, 1, 1);
}
