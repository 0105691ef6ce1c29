/*
 * Routes the window's timer ticks: the progress tick advances the animation and applies its
 * effects, while the prepare, quit and launch ticks go to the switch's handlers with the host's
 * names, state and ports.
 */
#include "timer_dispatch.h"

void ArmCreationTimers(SwitchPorts& ports)
{
    ports.ArmTimer(TIMER_PROGRESS, kProgressPeriodMs);
    ports.ArmTimer(TIMER_PREPARE, kFirstPrepareMs);
    ports.ArmTimer(TIMER_QUIT, kDeadlineMs);
}

void DispatchTimerTick(UINT_PTR id, TimerHost& host)
{
    SwitchPorts& ports = host.Ports();
    if (id == TIMER_PROGRESS) {
        ProgressAnimationState animation = host.Animation();
        const ProgressTickEffects effects = AdvanceProgress(animation);
        if (effects.stopTimer)
            ports.StopTimer(TIMER_PROGRESS);
        if (effects.redraw)
            host.RedrawBar();
        if (effects.slowTimer)
            ports.ArmTimer(TIMER_PROGRESS, kProgressSlowPeriodMs);
        return;
    }
    if (id != TIMER_PREPARE && id != TIMER_QUIT && id != TIMER_LAUNCH)
        return;
    const SwitchNames names = host.Names();
    SwitchState state = host.State();
    if (id == TIMER_PREPARE)
        OnPrepareTick(names, state, host.CheckFact(), host.NowMs(), ports);
    else if (id == TIMER_QUIT)
        OnQuitTick(names, state, ports);
    else
        OnLaunchTick(names, state, ports);
}

void JumpBarToEnd(TimerHost& host)
{
    ProgressAnimationState animation = host.Animation();
    JumpProgressToEnd(animation);
    // JumpProgressToEnd only sets the values; stopping the timer and repainting are done here.
    host.Ports().StopTimer(TIMER_PROGRESS);
    host.RedrawBar();
}
