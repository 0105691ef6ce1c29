#pragma once
#include "win32_base.h"

// The switch's timers on the progress window, told apart by their identifier
// alone, and their schedule: named here once, for the window and its tests.
// The window dispatches their ticks to the sequencer (timer_dispatch.h).
constexpr UINT_PTR TIMER_PREPARE = 2;  // closing the editions, then starting the installer
constexpr UINT_PTR TIMER_QUIT = 3;     // the deadline, or the quit once the work is done
constexpr UINT_PTR TIMER_LAUNCH = 4;   // waiting for the installer, then for the classic edition

// The first prepare tick, after the window's creation.
constexpr UINT kFirstPrepareMs = 100;
// The deadline, armed as the window is created: the program ends then,
// whatever it is doing.
constexpr UINT kDeadlineMs = 180000;
// Every tick that the sequencer arms itself.
constexpr UINT kSwitchPeriodMs = 500;
// How long an elevation prompt may hold the deadline: the prompt is the
// user's decision, but a start that never answers must not keep the window
// for ever.
constexpr long long kPromptAllowanceMs = 600000;
// The window system's shortest timer: "at once", from a message handler, and
// the least that a period shortened by a long tick becomes.
constexpr UINT kShortestTimerMs = 10;
