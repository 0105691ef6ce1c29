#!/usr/bin/env python3
"""How the tick-gap benchmark reads a switch (bench/scripts/tick_gaps.py):
which paints are ticks, which gaps belong to which period, which gap holds
the installer's start, and which runs cannot be read."""

import os
import sys
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "scripts")
sys.path.insert(0, SCRIPTS)
import tick_gaps  # noqa: E402

WINDOW = (750, 483, 420, 114)
BAR = (780, 555, 360, 10)
CREATION = 950  # the window's creation, on both clocks unless a test says otherwise


def nominal_ticks(fast=30, slow=10):
    """Server times of an undisturbed animation: 30 ticks 50 ms apart from the
    window's creation, then ticks 200 ms apart."""
    ticks = [CREATION + 50 * (i + 1) for i in range(fast)]
    return ticks + [ticks[-1] + 200 * (i + 1) for i in range(slow)]


def trace(started_at, signed=True, classic=True, wall_minus_server=0.0):
    """A run's trace: (wall ms, ms since the window's creation, event), with
    started_at on the server's clock."""
    def line(at, event):
        return (at + wall_minus_server, at - CREATION, event)
    lines = [line(started_at - 5, tick_gaps.SIGNED_SAYS + '"Z:\\setup\\KorvaneSetup.exe" signed by "CN=A"'
                  if signed else tick_gaps.UNSIGNED_SAYS),
             line(started_at, tick_gaps.STARTED_SAYS + '"Z:\\setup\\KorvaneSetup.exe" /S /D=Z:\\install result 33')]
    if classic:
        lines.append(line(started_at + 2500, tick_gaps.CLASSIC_SAYS + '"Z:\\install\\Korvane.exe" result 33'))
    return lines


class BarTicksTest(unittest.TestCase):
    def test_the_bars_paints_are_the_ticks(self):
        window_paint = [(990, WINDOW[0], WINDOW[1], 200, 2), (990, WINDOW[0], WINDOW[1] + 2, 420, 112)]
        bar_paints = [(t,) + BAR for t in (1000, 1050, 1100)]
        late_full_paint = [(1150,) + WINDOW]
        self.assertEqual(tick_gaps.bar_ticks(window_paint + bar_paints + late_full_paint), [1000, 1050, 1100])

    def test_rectangles_of_one_stamp_are_one_paint(self):
        # The bar's paint arriving as two rectangles is one tick, not two.
        halves = []
        for t in (1000, 1050, 1100):
            halves += [(t, BAR[0], BAR[1], 180, 10), (t, BAR[0] + 180, BAR[1], 180, 10)]
        self.assertEqual(tick_gaps.bar_ticks(halves), [1000, 1050, 1100])

    def test_no_paint_no_tick(self):
        self.assertEqual(tick_gaps.bar_ticks([]), [])


class GapsTest(unittest.TestCase):
    def test_periods_split_at_tick_30(self):
        run = tick_gaps.Run(nominal_ticks(), trace(started_at=1120), 0.0)
        self.assertEqual(len(run.fast_gaps), 29)
        self.assertEqual(set(run.fast_gaps), {50})
        self.assertEqual(set(run.slow_gaps), {200})
        self.assertIsNone(run.problem(signed=True))

    def test_the_installers_start_is_left_aside_from_the_pair_only(self):
        ticks = nominal_ticks()
        # The start holds tick 3 back by 30 ms; the trace line is written
        # just before that tick's paint.
        ticks[2] += 30
        run = tick_gaps.Run(ticks, trace(started_at=ticks[2] - 8), 0.0)
        self.assertEqual(run.start_gaps, {1})
        self.assertEqual(max(run.fast_gaps), 80)
        self.assertEqual(max(run.fast_gaps_without_start), 50)

    def test_a_start_within_the_clocks_disagreement_of_a_paint_sets_both_gaps_aside(self):
        ticks = nominal_ticks()
        for offset, expected in [(-tick_gaps.ALIGNMENT_MS - 1, {1}), (-1, {1, 2}), (1, {1, 2}),
                                 (tick_gaps.ALIGNMENT_MS + 1, {2})]:
            with self.subTest(offset=offset):
                run = tick_gaps.Run(ticks, trace(started_at=ticks[2] + offset), 0.0)
                self.assertEqual(run.start_gaps, expected)

    def test_the_server_clock_is_put_on_the_wall_clock(self):
        ticks = nominal_ticks()
        wall_minus_server = 1.7e12
        run = tick_gaps.Run(ticks, trace(ticks[10] + 25, wall_minus_server=wall_minus_server), wall_minus_server)
        self.assertEqual(run.start_gaps, {10})
        self.assertEqual(run.first_tick_ms, 50)
        self.assertIsNone(run.problem(signed=True))

    def test_a_stall_past_tick_30_counts_at_200_ms(self):
        ticks = nominal_ticks()
        for i in range(31, len(ticks)):
            ticks[i] += 120
        run = tick_gaps.Run(ticks, trace(started_at=1120), 0.0)
        self.assertEqual(max(run.fast_gaps), 50)
        self.assertEqual(max(run.slow_gaps), 320)


class UnreadableRunTest(unittest.TestCase):
    def test_runs_that_cannot_show_what_they_measured(self):
        ticks = nominal_ticks()
        cases = [
            ("signed without its verification", ticks, trace(1120, signed=False), True, "installer verified"),
            ("unsigned that verified", ticks, trace(1120, signed=True), False, "not verified"),
            ("installer that installed nothing", ticks, trace(1120, classic=False), True, "installed nothing"),
            ("no start at all", ticks, trace(1120)[:1], True, "did not start"),
            ("too few paints", ticks[:25], trace(1120), True, "bar paints seen"),
            # Tick 1's paint merged into the window's first: tick 31's gap
            # would count as tick 30's.
            ("the first tick missed", ticks[1:], trace(1120), True, "tick 1 not seen"),
            # A paint of the bar that no tick made: tick 30's gap would count
            # as tick 31's.
            ("a paint more", sorted(ticks + [1025]), trace(1120), True, "miscounted"),
            ("a start before every tick", ticks, trace(990), True, "between no two ticks"),
        ]
        for label, run_ticks, run_trace, signed, problem in cases:
            with self.subTest(label):
                run = tick_gaps.Run(run_ticks, run_trace, 0.0)
                self.assertIn(problem, run.problem(signed) or "")


class RunLogTest(unittest.TestCase):
    def test_trace_lines_with_their_stamps(self):
        text = ("\ufeff2026-12-12 22:30:53.790 ClassicSwitch 1.0.0.0, 32-bit, process 212\n"
                "2026-12-12 22:30:53.790 window: 420 x 114 at 750, 483\n"
                "2026-12-12 22:30:55.359 +1569 ms: installer started: \"Z:\\s\\KorvaneSetup.exe\" /S /D=Z:\\i\n"
                "2026-12-12 22:30:57.354 +3563 ms: classic started: \"Z:\\i\\Korvane.exe\" result 33\r\n")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "ClassicSwitch-20261212-223053-212.log")
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
            lines = tick_gaps.trace_of(path)
        self.assertEqual([(elapsed, event[:17]) for _, elapsed, event in lines],
                         [(1569, "installer started"), (3563, "classic started: ")])
        self.assertAlmostEqual(lines[1][0] - lines[0][0], 1995.0, places=3)
        self.assertEqual(tick_gaps.elapsed_at(lines, tick_gaps.CLASSIC_SAYS), 3563)
        self.assertIsNone(tick_gaps.elapsed_at(lines, tick_gaps.SIGNED_SAYS))


if __name__ == "__main__":
    unittest.main()
