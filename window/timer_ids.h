#pragma once
#include "win32_base.h"
#include "switch_schedule.h"

// The window's own timer; the switch's timers share the window and its
// identifier space.
constexpr UINT_PTR TIMER_PROGRESS = 1;  // the progress animation
