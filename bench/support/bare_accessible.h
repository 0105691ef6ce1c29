#pragma once
#include "win32_base.h"

// The least a window can do to answer a screen reader with its own object:
// WM_GETOBJECT for the client area answered through LresultFromObject with
// an IAccessible that says a fixed value ("80%") and little else, COM
// started on the first request. It is the floor of the progress window's
// design on this platform: what the same read costs when the window's own
// object does nothing but answer.
//
// Subclasses the window: its messages go through the answer first.
void AnswerScreenReadersWithBareObject(HWND window);
