#pragma once
#include "progress_animation.h"
#include "switch_sequencer.h"
#include "timer_ids.h"

// The window's timers: which it arms as it is created, and what each tick
// does. The window runs this on its real timers; the tests run the very same
// code on a simulated clock, through a host of their own.
class TimerHost {
public:
    virtual ~TimerHost() = default;
    virtual SwitchNames Names() = 0;
    virtual SwitchState State() = 0;
    virtual ProgressAnimationState Animation() = 0;
    // The installer check's answer as this tick sees it.
    virtual InstallerCheckFact CheckFact() = 0;
    // Milliseconds since the window's creation.
    virtual long long NowMs() = 0;
    // Timers are armed and stopped through the ports, as the switch's are.
    virtual SwitchPorts& Ports() = 0;
    // Repaints the progress bar at once.
    virtual void RedrawBar() = 0;
};

// The progress animation's tick, the first prepare tick and the deadline.
void ArmCreationTimers(SwitchPorts& ports);
// One tick of any of the window's timers; ids it does not know do nothing.
void DispatchTimerTick(UINT_PTR id, TimerHost& host);
// The switch gives up: the bar shows its end at once, its timer stopped.
void JumpBarToEnd(TimerHost& host);
