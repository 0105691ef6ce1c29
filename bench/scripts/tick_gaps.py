#!/usr/bin/env python3
"""Progress ticks during a switch whose installer is checked: the same whole
switch by the signed program (its large signed installer checked on the
worker thread while the window animates) and by the unsigned program (the
same installer, not checked), in pairs, the order alternating.

    tick_gaps.py PAIRS LOADER SIGNED UNSIGNED SETUP WORK

LOADER is the Wine loader, SIGNED and UNSIGNED the two ClassicSwitch.exe
(each named so, in a folder of its own), SETUP the folder that holds the
installer KorvaneSetup.exe and the classic edition's stand-in
classic_payload.exe, WORK a folder for the installation folders; Linux paths.
WINEPREFIX and DISPLAY come from the environment. Nothing else runs that the
switch would have to close, so the check is on the switch's critical path.

Every tick of the progress timer repaints the bar, moved or not, and Wine
puts each paint on the X display at once. The X server's damage events
(XDamage, raw rectangles, on the root window) stamp every paint of the bar's
area with the server's own millisecond clock, so the watcher neither polls
nor adds its own lateness. The ticks are those paints, in order:
    ticks 1 to 30   the timer at 50 ms (the bar from 60 to 85, 1.5 s)
    ticks 31 on     the timer at 200 ms, until the program ends
The check starts before the window is shown and, for the installer of
these runs, answers around the end of the 50 ms stretch. Each gap is judged
against 2 periods of the timer that produced it: 100 ms for the gaps from
tick 1 to tick 30, 400 ms for the later ones. The pair's ratio compares the
longest gaps of the 50 ms stretch without the gap in which the installer
was started: that start holds the window's thread for some milliseconds in
both switches, but at 100 ms in one and only after the check in the other,
often past the stretch; the absolute limits count every gap.

The run's log (in the prefix's temporary folder) tells that the signed run
really verified its installer, the unsigned one did not, and that both
started it and then the classic edition it installed; a pair that cannot
show that gives no sample. Sample lines (see bench_table.py) go to the
standard output, two lines per pair to the standard error.
"""

import collections
import ctypes
import datetime
import glob
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time

WINDOW_WIDTH = 420
WINDOW_HEIGHT = 114
FAST_PERIOD_MS = 50
FAST_TICKS = 30
SLOW_PERIOD_MS = 200
GAP_LIMIT_PERIODS = 2
RATIO_LIMIT = 1.10
# A gap after tick 30 shorter than this means that the bar was painted more
# often than it ticked: the ticks would be miscounted.
SLOW_GAP_FLOOR_MS = 150
GIVE_UP_SECONDS = 30.0
# How far the log's stamps and the server's clock may disagree: both are
# whole milliseconds, and the events' arrival puts them on one time line.
ALIGNMENT_MS = 3
X_DAMAGE_REPORT_RAW_RECTANGLES = 0

SIGNED_SAYS = "installer verified: "
UNSIGNED_SAYS = "installer not verified: this program is unsigned"
STARTED_SAYS = "installer started: "
# The installer ran to its end and installed: the padded stand-in still works.
CLASSIC_SAYS = "classic started: "


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("geometry_x", ctypes.c_short), ("geometry_y", ctypes.c_short),
                ("geometry_width", ctypes.c_ushort), ("geometry_height", ctypes.c_ushort)]


class DamageWatch:
    """Every paint that reaches the X display, with the server's time stamp,
    read through Xlib and libXdamage by ctypes."""

    def __init__(self):
        xlib = ctypes.CDLL("libX11.so.6")
        damage = ctypes.CDLL("libXdamage.so.1")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultScreen", "XConnectionNumber", "XPending", "XFlush"):
            getattr(xlib, name).argtypes = [ctypes.c_void_p]
        xlib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int)]
        damage.XDamageCreate.restype = ctypes.c_ulong
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xlib = xlib
        self.display = xlib.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the display %s" % os.environ.get("DISPLAY", "(DISPLAY not set)"))
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not damage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.notify = event_base.value
        screen = xlib.XDefaultScreen(self.display)
        # The program centres its window, as the milestones' bar runs rely on.
        self.left = (xlib.XDisplayWidth(self.display, screen) - WINDOW_WIDTH) // 2
        self.top = (xlib.XDisplayHeight(self.display, screen) - WINDOW_HEIGHT) // 2
        damage.XDamageCreate(self.display, xlib.XDefaultRootWindow(self.display), X_DAMAGE_REPORT_RAW_RECTANGLES)
        xlib.XSync(self.display, 0)
        self.event = ctypes.create_string_buffer(256)  # larger than any XEvent
        self.fd = xlib.XConnectionNumber(self.display)
        self.wall_minus_server = float("inf")

    def read(self, rectangles):
        """Appends (server ms, x, y, width, height) of every damaged rectangle
        inside the centred window that has arrived."""
        while self.xlib.XPending(self.display):
            self.xlib.XNextEvent(self.display, self.event)
            arrived = time.time() * 1000.0
            e = XDamageNotifyEvent.from_buffer(self.event)
            if e.type != self.notify:
                continue
            # The event that waited least gives the server's clock on the wall
            # clock that the run's log uses.
            self.wall_minus_server = min(self.wall_minus_server, arrived - e.timestamp)
            inside = (e.x >= self.left and e.y >= self.top and e.x + e.width <= self.left + WINDOW_WIDTH
                      and e.y + e.height <= self.top + WINDOW_HEIGHT)
            if inside:
                rectangles.append((e.timestamp, e.x, e.y, e.width, e.height))

    def wait(self, seconds):
        select.select([self.fd], [], [], seconds)

    def settle(self, rectangles):
        self.xlib.XSync(self.display, 0)
        self.read(rectangles)


def bar_ticks(rectangles):
    """The server times of the bar's paints: rectangles of one time stamp are
    one paint, and the bar's paint is the area that most paints cover (the
    window's first paints cover all of it)."""
    paints = collections.OrderedDict()
    for stamp, x, y, width, height in rectangles:
        left, top, right, bottom = paints.get(stamp, (x, y, x + width, y + height))
        paints[stamp] = (min(left, x), min(top, y), max(right, x + width), max(bottom, y + height))
    if not paints:
        return []
    bar_area = collections.Counter(paints.values()).most_common(1)[0][0]
    return [stamp for stamp, area in paints.items() if area == bar_area]


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def prefix_processes_named(name):
    """Process ids of this Wine prefix whose command line names the program."""
    prefix = "WINEPREFIX=" + os.environ["WINEPREFIX"]
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().decode("utf-8", "replace")
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().decode("utf-8", "replace").split("\0")
        except OSError:
            continue
        if name in command and prefix in environment:
            found.append(int(entry))
    return found


def end_processes_named(name):
    for pid in prefix_processes_named(name):
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    for _ in range(100):
        if not prefix_processes_named(name):
            return
        time.sleep(0.05)


def run_logs():
    pattern = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "**", "ClassicSwitch",
                           "ClassicSwitch-*.log")
    return set(glob.glob(pattern, recursive=True))


LOG_LINE = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) \+(-?\d+) ms: (.*)$")


def trace_of(log):
    """(wall ms, ms since the window's creation, event) of each trace line."""
    lines = []
    with open(log, encoding="utf-8-sig", errors="replace") as f:
        for line in f:
            match = LOG_LINE.match(line.rstrip("\r\n"))
            if match:
                # The log's stamps are the local time, as Python's own.
                stamp = datetime.datetime.strptime(match.group(1), "%Y-%m-%d %H:%M:%S.%f")
                lines.append((stamp.timestamp() * 1000.0, int(match.group(2)), match.group(3)))
    return lines


def line_of(trace, start):
    for line in trace:
        if line[2].startswith(start):
            return line
    return None


def elapsed_at(trace, start):
    line = line_of(trace, start)
    return line[1] if line else None


class Run:
    def __init__(self, ticks, trace, wall_minus_server):
        self.ticks = ticks
        self.trace = trace
        gaps = [b - a for a, b in zip(ticks, ticks[1:])]
        self.fast_gaps = gaps[:FAST_TICKS - 1]
        self.slow_gaps = gaps[FAST_TICKS - 1:]
        # The installer's start (ShellExecuteW, on the window's thread) holds
        # the next tick back in every switch, the unsigned one's at 100 ms,
        # the signed one's after the check. The gaps around the moment its
        # trace line was written, on the server's clock, are its own.
        self.start_gaps = set()
        self.first_tick_ms = None
        started = line_of(trace, STARTED_SAYS)
        if started and wall_minus_server != float("inf"):
            moment = started[0] - wall_minus_server
            self.start_gaps = {i for i, (a, b) in enumerate(zip(ticks, ticks[1:]))
                               if a - ALIGNMENT_MS < moment < b + ALIGNMENT_MS}
        if trace and ticks and wall_minus_server != float("inf"):
            # The line that waited least between its two clocks.
            creation = min(wall - elapsed for wall, elapsed, _ in trace) - wall_minus_server
            self.first_tick_ms = ticks[0] - creation
        self.fast_gaps_without_start = [g for i, g in enumerate(self.fast_gaps) if i not in self.start_gaps]

    def problem(self, signed):
        says = SIGNED_SAYS if signed else UNSIGNED_SAYS
        if elapsed_at(self.trace, says) is None:
            return "no trace line \"%s\"" % says.strip()
        if elapsed_at(self.trace, STARTED_SAYS) is None or elapsed_at(self.trace, CLASSIC_SAYS) is None:
            return "the installer did not start, or installed nothing"
        if len(self.fast_gaps) < FAST_TICKS - 1 or not self.slow_gaps:
            return "%d bar paints seen, %d wanted" % (len(self.ticks), FAST_TICKS + 1)
        # The ticks are counted from the first paint of the bar: that must be
        # tick 1's, not tick 2's with tick 1's merged into the window's own.
        if self.first_tick_ms is None or self.first_tick_ms >= 2 * FAST_PERIOD_MS:
            return "tick 1 not seen: the first paint of the bar came %s ms after the window's creation" % (
                "?" if self.first_tick_ms is None else "%.0f" % self.first_tick_ms)
        if self.slow_gaps[0] < SLOW_GAP_FLOOR_MS:
            return "ticks miscounted: the gap after tick %d took %d ms" % (FAST_TICKS, self.slow_gaps[0])
        if not self.start_gaps:
            return "the installer's start lies between no two ticks"
        return None

    def describe(self):
        started = elapsed_at(self.trace, STARTED_SAYS)
        gaps = self.fast_gaps + self.slow_gaps
        return ("%d ticks from +%.0f ms, longest gap %d ms at 50 ms (to tick %d), %d ms without the installer's "
                "start, %d ms at 200 ms; installer started +%s ms, in the gap to tick %s (%s ms)" % (
                    len(self.ticks), self.first_tick_ms, max(self.fast_gaps),
                    self.fast_gaps.index(max(self.fast_gaps)) + 2,
                    max(self.fast_gaps_without_start), max(self.slow_gaps), started,
                    " and ".join(str(i + 2) for i in sorted(self.start_gaps)),
                    " and ".join(str(gaps[i]) for i in sorted(self.start_gaps))))


def switch(watch, loader, program, setup, install):
    """One whole switch of the program; its bar's ticks and its trace."""
    shutil.rmtree(install, ignore_errors=True)
    before = run_logs()
    rectangles = []
    watch.settle([])
    command = [loader, program, "--TempDir", windows_path(setup), "--AppName", "KorvaneSetup.exe",
               "--MiniName", "cs-bench-mini.exe", "--GalleryName", "cs-bench-gallery.exe",
               "--LocalPath", windows_path(install)]
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    give_up = time.monotonic() + GIVE_UP_SECONDS
    while process.poll() is None and time.monotonic() < give_up:
        watch.wait(0.02)
        watch.read(rectangles)
    if process.poll() is None:
        process.kill()
    process.wait()
    watch.settle(rectangles)
    # The classic edition's stand-in would stay for half a minute.
    end_processes_named("Korvane.exe")
    logs = sorted(run_logs() - before)
    trace = trace_of(logs[-1]) if logs else []
    return Run(bar_ticks(rectangles), trace, watch.wall_minus_server)


def main(argv):
    if len(argv) != 7:
        sys.stderr.write(__doc__)
        return 2
    pairs, loader, signed, unsigned, setup, work = int(argv[1]), argv[2], argv[3], argv[4], argv[5], argv[6]
    watch = DamageWatch()
    install = os.path.join(work, "install")
    rows = [
        ("gaps.ratio", "longest gap between progress ticks at 50 ms (ticks 1 to 30, the installer's start aside), "
         "against the same switch by the unsigned program (ms)", "ratio", RATIO_LIMIT),
        ("gaps.fast", "longest gap between progress ticks at 50 ms, every gap of ticks 1 to 30 (ms)", "value",
         GAP_LIMIT_PERIODS * FAST_PERIOD_MS),
        ("gaps.slow", "longest gap between progress ticks at 200 ms, tick 30 until the program ends (ms)", "value",
         GAP_LIMIT_PERIODS * SLOW_PERIOD_MS),
        ("gaps.answer", "installer started, after its check (ms from window creation)", "-", "-"),
    ]
    for key, measure, check, limit in rows:
        print("row\t%s\tSwitch with a signed 200 MB installer: %s\t%s\t%s\tms\t0\t-" % (key, measure, check, limit),
              flush=True)
    for pair in range(-1, pairs):  # pair -1 warms the caches for both
        runs = {}
        for is_signed in ([True, False] if pair % 2 == 0 else [False, True]):
            runs[is_signed] = switch(watch, loader, signed if is_signed else unsigned, setup, install)
        problems = ["%s: %s" % ("signed" if is_signed else "unsigned", runs[is_signed].problem(is_signed))
                    for is_signed in (True, False) if runs[is_signed].problem(is_signed)]
        if problems:
            sys.stderr.write("tick gaps pair %d: no sample: %s\n" % (pair, "; ".join(problems)))
            continue
        s, u = runs[True], runs[False]
        sys.stderr.write("tick gaps pair %d: signed %s; unsigned %s\n" % (pair, s.describe(), u.describe()))
        sys.stderr.write("tick gaps pair %d: signed gaps at 50 ms %s\n" % (pair, " ".join(map(str, s.fast_gaps))))
        if pair < 0:
            continue
        print("sample\tgaps.ratio\t%d\t%d" % (max(s.fast_gaps_without_start), max(u.fast_gaps_without_start)),
              flush=True)
        print("sample\tgaps.fast\t%d\t%d" % (max(s.fast_gaps), max(u.fast_gaps)), flush=True)
        print("sample\tgaps.slow\t%d\t%d" % (max(s.slow_gaps), max(u.slow_gaps)), flush=True)
        print("sample\tgaps.answer\t%d\t-" % elapsed_at(s.trace, STARTED_SAYS), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
