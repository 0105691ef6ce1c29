#pragma once
#include "win32_base.h"

// Draws a one-pixel line just inside the edge of what the user sees of the
// window: its rounded region, taken into client coordinates, where it meets
// the client area. dc draws in client coordinates.
void DrawShapeOutline(HDC dc, HWND window, COLORREF color);
