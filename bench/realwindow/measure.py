#!/usr/bin/python3
"""One run of the program in a real window, measured from outside as the engineer feels it.

    /usr/bin/python3 bench/realwindow/measure.py <installation bin folder> [--display N] [--project F]
                                                 [--screen WxH [--scale N]]

Starts <bin>/QuelvoHelmquad on the project (by default corner_six.rzq beside this script) on its
own Xvfb display with an empty user configuration, and stamps what the X server sees of the
window: its damage (XDamage on the root window: every repaint the program puts on the screen) and
its answers to _NET_WM_PING (the window thread's event loop answers them). Prints one line
"name value" per figure (times in ms, memory in MB):
  startLongestWaitMs   the longest wait for a ping answer in the 3 s after the window mapped
                       (pings sent back to back); startPings the number answered
  rssStartMB           VmRSS after those 3 s
  rssStart12sMB        VmRSS 12 s after the program was started (its window placed, nothing asked of
                       it since)
  inputChangeMs        an input change on the table input page: the design normal force's value
                       cell clicked, the value typed, Return pressed; from Return until the
                       screen has been quiet for 150 ms (the last damage), median of the changes;
                       inputChangeFaults and inputChangeCpuMs the window thread's page faults and
                       CPU time over one change (from the click on the cell until quiet), medians;
                       inputChangeFaultsMax the most faults of any one change
  languageSwitchMs     the language menu's German, then English: from the choice until quiet,
                       median of the switches; languageSwitchFaults and languageSwitchCpuMs the
                       window thread's page faults and CPU time over one switch (from the click on
                       the menu's button until quiet), medians; languageSwitchFaultsMax the most
                       faults of any one switch
  calcOverviewMs       Calc from the table input page until the overview has painted (quiet),
                       median
  previewFirstMs       the first print preview: from the click until the preview has painted
                       (quiet); previewLaterMs the median of the later ones
  rssAfterPreviewsMB   VmRSS after 20 previews; hwmAfterPreviewsMB VmHWM then
  openMs               the long session's first Open (the project chosen in the open dialog):
                       from Return until quiet; openFaults and openCpuMs the window thread's page
                       faults and CPU time over it
  afterOpenLongestWaitMs  the longest wait for a ping answer in the 3 s after that Open has
                       painted (the screen quiet)
  rssLongSessionMB     VmRSS after the long session (100 input changes, 20 previews, 5 Opens in
                       all); hwmLongSessionMB VmHWM then
  firstOpenMs          the program ended and started again without a project (its window shows
                       no drawing yet), then its first Open from the open dialog: from Return
                       until quiet; firstOpenFaults and firstOpenCpuMs the window thread's page
                       faults and CPU time over it; afterFirstOpenLongestWaitMs the longest wait
                       for a ping answer in the 3 s after it has painted
  previewFirstCpuMs, previewLaterCpuMs, previewFirstFaults, previewLaterFaults
                       the window thread's CPU time and page faults from the preview's click until
                       quiet: the first preview, the median of the later ones;
                       previewFirstToLaterCpu the first's CPU over the later ones'
  pageSwitchMs         the table input page -> the graphic page (the tab clicked; the drawing's
                       view moves to the page at its size), from the click until quiet, the median
                       of the switches after the first (each back to the table input page between);
                       pageSwitchCpuMs, pageSwitchFaults the window thread's CPU and page faults
                       over one switch, medians, pageSwitchFaultsMax the most; pageSwitchFirst* the
                       first switch's
  rotateFrameCpuMs     rotation mode on the graphic page, drags of the left button (--drags, each
                       --drag-steps moves --drag-ms apart, a circle one way and back): the window
                       thread's CPU from the drag's first frame until quiet over the frames after
                       the first (a frame: one flush that repaints at least a quarter of the view's
                       box); rotateFrameFaults the same for page faults; rotateFps the frames per
                       second of the drag (median); rotateFrames frames per drag;
                       rotateFirstFrameMs the press until the first frame, rotatePressCpuMs the
                       window thread's CPU until then
  (--skip-long ends the run there: no long session and no restart)
With --open-first the run is only the engineer's first minutes, maximised (--previews at least 2):
  emptyStartLongestWaitMs  the program started without a project: the longest wait for a ping
                       answer in the 5 s after its window appeared
  openMs, openCpuMs    the project opened through the open dialog (Ctrl+O): from Return until quiet,
                       and the window thread's CPU over it
  afterOpenLongestWaitMs  the longest wait for a ping answer in the 5 s after the Open painted;
                       afterOpenCpuMs, afterOpenFaults the window thread's CPU and page faults then
  openToFirstPreviewCpuMs, openToFirstPreviewFaults  the window thread's CPU and page faults from
                       the Open's Return to the end of the first preview (quiet), the 5 s between
                       them included
  openPreviewFirstMs, openPreviewLaterMs  the first preview from its click until its last paint
                       (the screen quiet after it), the later ones' median
  openPreviewFirstCpuMs, openPreviewFirstFaults, openPreviewLaterCpuMs, openPreviewLaterFaults,
  openPreviewFirstToLaterCpu  the first preview's own (from its click until quiet), the later ones'
                       median, the first's CPU over the later ones'
  projectStartLongestWaitMs  the program started again with the project named on its command
                       line: the longest wait in the 5 s after its window appeared
  startToFirstPreviewCpuMs, startToFirstPreviewFaults, startPreview*  the same from the start's
                       first instruction to the end of the first preview, and its previews'
An input change must damage the small drawing (the lower left of the window) and change the
value cell; otherwise the run stops with an error instead of timing a click that changed nothing.

The window is placed at 0,0 and sized 1280 x 1000 (the screen is 1600 x 1200): at the program's
default 1024 x 768 some builds keep the load tree's value column off screen. With --screen WxH the
screen has that size and the window fills it, as a window maximised on it (there is no window
manager: the window is given the screen's size); with --scale N too the program runs with
QT_SCALE_FACTOR=N (all figures of the window in device pixels, its layout in N times fewer). The
cells are found on the screen (the value boxes of the load tree, counted from the bottom), the
commands through the tool bar's buttons, which sit at the same place in every language.

Needs (Debian): xvfb, python3-xlib (apt-get install xvfb python3-xlib). Not run by CI.
bench/realwindow/measure.sh alternates two installations.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import damage, xtest

HERE = os.path.dirname(os.path.abspath(__file__))
QUIET_S = 0.150
SCREEN_W, SCREEN_H = 1600, 1200
WINDOW_W, WINDOW_H = 1280, 1000
SCALE = 1  # device pixels per pixel of the window's layout


def fail(message):
    print("error " + message, flush=True)
    raise SystemExit(1)


class Screen:
    def __init__(self, number):
        self.d = display.Display(":%d" % number)
        self.root = self.d.screen().root
        if not self.d.has_extension("DAMAGE"):
            fail("the X server has no DAMAGE extension")
        self.d.damage_query_version()
        self.damage_event = self.d.extension_event.DamageNotify
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.root.damage_create(damage.DamageReportRawRectangles)
        self.ping_atom = self.d.intern_atom("_NET_WM_PING")
        self.protocols_atom = self.d.intern_atom("WM_PROTOCOLS")
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.d.sync()
        self.damages = []  # (time, x, y, w, h)
        self.stamps = []  # the server's time of each damage
        self.pongs = {}  # serial -> time
        self.maps = []  # times of large windows mapped (a tooltip is none)
        self.serial = 1
        self.window = None

    def pump(self, until):
        """Reads events until the monotonic time `until`."""
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                now = time.monotonic()
                if e.type == self.damage_event:
                    a = e.area
                    self.damages.append((now, a.x, a.y, a.width, a.height))
                    self.stamps.append(e.timestamp)  # the X server's time of the repaint, in ms
                elif e.type == X.MapNotify:
                    try:
                        geometry = e.window.get_geometry()
                        if geometry.width >= 400 and geometry.height >= 300:  # not a tooltip
                            self.maps.append((now, geometry.x, geometry.y, geometry.width, geometry.height))
                    except Exception:
                        pass
                elif e.type == X.ClientMessage and e.client_type == self.protocols_atom:
                    data = e.data[1]
                    if data[0] == self.ping_atom:
                        self.pongs.setdefault(data[1], now)
            left = until - time.monotonic()
            if left <= 0:
                return
            import select
            select.select([self.d.fileno()], [], [], min(left, 0.005))

    def ping(self, window):
        """Sends a ping to the window; returns its serial."""
        self.serial += 1
        ev = protocol.event.ClientMessage(window=window, client_type=self.protocols_atom,
                                          data=(32, [self.ping_atom, self.serial, window.id, 0, 0]))
        window.send_event(ev, event_mask=0)
        self.d.flush()
        return self.serial

    def new_window_painted(self, start, end):
        """Waits until a window mapped since start has painted at least half of itself (or end);
        False when no window was mapped by then."""
        while not any(m[0] >= start for m in self.maps) and time.monotonic() < end:
            self.pump(time.monotonic() + 0.005)
        if not any(m[0] >= start for m in self.maps):
            return False
        t0, wx, wy, ww, wh = [m for m in self.maps if m[0] >= start][0]
        while time.monotonic() < end:
            painted = sum(max(0, min(x + w, wx + ww) - max(x, wx)) * max(0, min(y + h, wy + wh) - max(y, wy))
                          for t, x, y, w, h in self.damages if t >= t0)
            if painted >= ww * wh // 2:
                break
            self.pump(time.monotonic() + 0.005)
        return True

    def quiet_after(self, start, timeout=30.0):
        """Pumps until no damage came for QUIET_S and the window then answered a ping (its event
        loop is idle, not busy before a repaint); returns the time of the last damage after
        `start` (or None when nothing was repainted)."""
        end = start + timeout
        while time.monotonic() < end:
            self.pump(time.monotonic() + 0.01)
            last = self.damages[-1][0] if self.damages else 0
            if time.monotonic() - max(last, start) < QUIET_S:
                continue
            serial = self.ping(self.window)
            while serial not in self.pongs and time.monotonic() < end:
                self.pump(time.monotonic() + 0.002)
            if (self.damages[-1][0] if self.damages else 0) != last:
                continue  # repainted while the ping waited
            return last if last > start else None
        return None

    def damaged_since(self, start, box):
        x0, y0, x1, y1 = box
        for t, x, y, w, h in self.damages:
            if t >= start and x < x1 and x + w > x0 and y < y1 and y + h > y0:
                return True
        return False

    # ---- input through XTEST ----
    def key(self, name, modifiers=()):
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        for c in codes:
            xtest.fake_input(self.d, X.KeyPress, c)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        for c in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, c)
        self.d.sync()

    def type(self, text):
        names = {".": "period", ",": "comma", "-": "minus", "/": "slash", "_": "underscore"}
        for ch in text:
            if ch in names:
                self.key(names[ch])
            elif ch.isupper():
                self.key(ch.lower(), ("Shift_L",))
            else:
                self.key(ch)

    def click(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def pixels(self, x, y, w, h):
        return self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data


def write_png(path, w, h, bgrx):
    import struct
    import zlib
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        row = bgrx[y * w * 4:(y + 1) * w * 4]
        for x in range(w):
            raw += bytes((row[4 * x + 2], row[4 * x + 1], row[4 * x]))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


def rss(pid):
    values = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) / 1024.0
    return values["VmRSS"], values["VmHWM"]


def thread_counters(pid):
    """The window thread's (the main thread's) page faults (minor and major) and CPU time in ms."""
    with open("/proc/%d/task/%d/stat" % (pid, pid)) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
        cpu_ns = int(f.read().split()[0])
    # After the name: state is field 3 of stat(5); minflt is field 10, majflt field 12.
    return int(fields[7]) + int(fields[9]), cpu_ns / 1e6


def find_window(s, proc, timeout=60):
    """The program's main window; fails at once when the program has ended without one."""
    pid = proc.pid
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if proc.poll() is not None:
            fail("the program ended (exit code %d) before its main window appeared" % proc.returncode)
        for w in s.root.query_tree().children:
            try:
                attrs = w.get_attributes()
                prop = w.get_full_property(s.pid_atom, X.AnyPropertyType)
                geo = w.get_geometry()
            except Exception:
                continue
            if attrs.map_state == X.IsViewable and prop and prop.value[0] == pid and geo.width >= 800:
                return w
        s.pump(time.monotonic() + 0.01)
    fail("the main window did not appear")


def ping_phase(s, window, seconds):
    """Pings back to back for `seconds`; returns the longest wait and the count answered."""
    end = time.monotonic() + seconds
    longest, answered = 0.0, 0
    while time.monotonic() < end:
        sent = time.monotonic()
        serial = s.ping(window)
        while serial not in s.pongs and time.monotonic() - sent < 10:
            s.pump(time.monotonic() + 0.002)
        if serial not in s.pongs:
            fail("the window did not answer a ping within 10 s")
        longest = max(longest, s.pongs[serial] - sent)
        answered += 1
    return longest * 1000, answered


def value_boxes(s):
    """The value boxes of the right input tree, top to bottom: (x, y, w, h) inside their black
    frame (a frame's top line at least 40 px long with the box's fill below it; lengths and the
    frame's width in device pixels, SCALE times the layout's)."""
    x0 = WINDOW_W * 55 // 100
    width = WINDOW_W - x0
    img = s.pixels(x0, 0, width, WINDOW_H)

    def at(x, y):
        o = (y * width + x) * 4
        return img[o:o + 3]

    black = bytes((0, 0, 0))
    f = SCALE  # the frame's width
    boxes = []
    for y in range(60 * f, WINDOW_H - 80 * f):
        x = 0
        while x < width:
            if at(x, y) != black:
                x += 1
                continue
            start = x
            while x < width and at(x, y) == black:
                x += 1
            if x - start < 40 * f or at(start + 2 * f, y + f) == black or at(start, y + f) != black:
                continue
            if f > 1 and at(start + 2 * f, y - 1) == black:
                continue  # a lower row of a frame's top line that is more than a pixel wide
            bottom = y + f
            while bottom < WINDOW_H - 1 and at(start, bottom) == black and at(start + 2 * f, bottom) != black:
                bottom += 1
            if at(start + 2 * f, bottom) == black and 8 * f <= bottom - y <= 30 * f:
                boxes.append((x0 + start + f, y + f, x - start - 2 * f, bottom - y - f))
    return sorted(boxes, key=lambda b: b[1])


def first_minutes(s, program, project, env, previews, shot):
    """--open-first: the program started empty, the project opened through the open dialog, the
    window pinged for 5 s after the Open painted, then the previews (at least two); then the program
    started again with the project named, pinged for 5 s after its window appeared, and the
    previews again. Returns the running program."""
    previews = max(2, previews)
    bar_y, preview_x = 30 * SCALE, 146 * SCALE

    def start(args):
        proc = subprocess.Popen([program] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.window = find_window(s, proc)
        return proc

    def maximised():
        s.window.configure(x=0, y=0, width=WINDOW_W, height=WINDOW_H)
        s.d.sync()
        s.quiet_after(time.monotonic() - 0.001, timeout=10)

    def preview(proc):
        """One print preview from the click until quiet, closed after; the window thread's page
        faults and CPU ms at its click and at its end."""
        before = thread_counters(proc.pid)
        start_ = time.monotonic()
        s.click(preview_x, bar_y)
        if not s.new_window_painted(start_, start_ + 60):
            fail("the print preview opened no window")
        last = s.quiet_after(start_)
        if last is None:
            fail("the print preview showed nothing")
        after = thread_counters(proc.pid)
        shot("first_minutes_preview")
        s.key("Escape")
        s.quiet_after(time.monotonic() - 0.001, timeout=10)
        return before, after, (last - start_) * 1000

    def previews_from(proc, prefix, faults0, cpu0):
        """The previews; the window thread's CPU and page faults from (faults0, cpu0) until the
        first preview's end, the first preview's own and the later ones' median."""
        shown = [preview(proc) for _ in range(previews)]
        (f_before, c_before), (f_after, c_after), first_ms = shown[0]
        print("%sPreviewFirstMs %.1f" % (prefix, first_ms))
        print("%sPreviewLaterMs %.1f" % (prefix, statistics.median(p[2] for p in shown[1:])))
        print("%sToFirstPreviewCpuMs %.1f" % (prefix, c_after - cpu0))
        print("%sToFirstPreviewFaults %d" % (prefix, f_after - faults0))
        print("%sPreviewFirstCpuMs %.1f" % (prefix, c_after - c_before))
        print("%sPreviewFirstFaults %d" % (prefix, f_after - f_before))
        later = [(a_[0] - b_[0], a_[1] - b_[1]) for b_, a_, _ in shown[1:]]
        print("%sPreviewLaterCpuMs %.1f" % (prefix, statistics.median(c[1] for c in later)))
        print("%sPreviewLaterFaults %.0f" % (prefix, statistics.median(c[0] for c in later)))
        print("%sPreviewFirstToLaterCpu %.2f" % (prefix, (c_after - c_before) / statistics.median(c[1] for c in later)),
              flush=True)

    # The program started empty; the project opened through the open dialog (Ctrl+O).
    proc = start([])
    longest, _ = ping_phase(s, s.window, 5.0)
    print("emptyStartLongestWaitMs %.1f" % longest)
    maximised()
    s.click(WINDOW_W // 2, WINDOW_H * 60 // 100)  # the window active (an empty spot)
    s.pump(time.monotonic() + 0.3)
    s.key("o", ("Control_L",))
    s.pump(time.monotonic() + 1.0)
    s.type(project)
    faults0, cpu0 = thread_counters(proc.pid)
    begin = time.monotonic()
    s.key("Return")
    last = s.quiet_after(begin)
    if last is None:
        fail("the Open showed nothing")
    shot("first_minutes_open")
    faults1, cpu1 = thread_counters(proc.pid)
    print("openMs %.1f" % ((last - begin) * 1000))
    print("openCpuMs %.1f" % (cpu1 - cpu0))
    longest, _ = ping_phase(s, s.window, 5.0)
    faults2, cpu2 = thread_counters(proc.pid)
    print("afterOpenLongestWaitMs %.1f" % longest)
    print("afterOpenCpuMs %.1f" % (cpu2 - cpu1))
    print("afterOpenFaults %d" % (faults2 - faults1), flush=True)
    previews_from(proc, "open", faults0, cpu0)
    # Ended once its start guard's open mark has gone (2 s after the last first call of the driver
    # at a place of the program, such as the first preview's): a kill while the mark stands is taken
    # by the next start for a fault of the driver's.
    s.pump(time.monotonic() + 3.0)
    proc.kill()
    proc.wait()

    # The program started with the project named: from its start to the end of the first preview.
    proc = start([project])
    longest, _ = ping_phase(s, s.window, 5.0)
    print("projectStartLongestWaitMs %.1f" % longest, flush=True)
    maximised()
    previews_from(proc, "start", 0, 0.0)
    return proc


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bin")
    p.add_argument("--display", type=int, default=91)
    p.add_argument("--project", default=os.path.join(HERE, "corner_six.rzq"))
    p.add_argument("--changes", type=int, default=100)
    p.add_argument("--previews", type=int, default=20)
    p.add_argument("--switches", type=int, default=10)
    p.add_argument("--calcs", type=int, default=10)
    p.add_argument("--pageswitches", type=int, default=10,
                   help="switches from the table input page to the graphic page (0: none)")
    p.add_argument("--drags", type=int, default=3, help="rotating drags on the graphic page (0: none)")
    p.add_argument("--drag-steps", type=int, default=200, help="mouse moves per drag, --drag-ms apart")
    p.add_argument("--drag-ms", type=float, default=8.0)
    p.add_argument("--skip-long", action="store_true",
                   help="no long session and no restart with a first Open (only the figures before them)")
    p.add_argument("--open-first", action="store_true",
                   help="only the engineer's first minutes: an Open from an empty start, then a start "
                        "with the project named (see openToFirstPreviewCpuMs)")
    p.add_argument("--graphic-tab", default="", help="X,Y of the graphic page's tab (layout pixels)")
    p.add_argument("--rotate-button", default="", help="X,Y of the graphic page's rotate button (layout pixels)")
    p.add_argument("--debug", action="store_true", help="print the damage of page switches and drags")
    p.add_argument("--shots", help="a folder for screenshots of the steps (to check where they click)")
    p.add_argument("--screen", help="WxH: a screen of that size, the window maximised on it")
    p.add_argument("--scale", type=int, default=1, help="QT_SCALE_FACTOR of the program (with --screen)")
    a = p.parse_args()
    global SCREEN_W, SCREEN_H, WINDOW_W, WINDOW_H, SCALE
    if a.scale != 1 and not a.screen:
        fail("--scale needs --screen")
    if a.screen:
        try:
            SCREEN_W, SCREEN_H = (int(v) for v in a.screen.lower().split("x"))
        except ValueError:
            fail("--screen takes WxH, e.g. 1920x1200")
        WINDOW_W, WINDOW_H = SCREEN_W, SCREEN_H
        SCALE = a.scale

    def shot(name):
        if a.shots:
            os.makedirs(a.shots, exist_ok=True)
            write_png(os.path.join(a.shots, name + ".png"), WINDOW_W, WINDOW_H, s.pixels(0, 0, WINDOW_W, WINDOW_H))

    program = os.path.join(os.path.abspath(a.bin), "QuelvoHelmquad")
    if not os.access(program, os.X_OK):
        fail("no program " + program)
    work = "/tmp/qrw%d" % os.getpid()  # typed into the open dialog: letters and digits only
    os.makedirs(work)
    # A display of its own: the first free number from --display on (never another's server).
    while os.path.exists("/tmp/.X%d-lock" % a.display) or os.path.exists("/tmp/.X11-unix/X%d" % a.display):
        a.display += 1
    xvfb = subprocess.Popen(["Xvfb", ":%d" % a.display, "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H), "-noreset",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc = None
    try:
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % a.display) or xvfb.poll() is not None:
                break
            time.sleep(0.05)
        time.sleep(0.2)
        if xvfb.poll() is not None:
            fail("Xvfb did not start on :%d" % a.display)
        s = Screen(a.display)
        os.makedirs(os.path.join(work, ".config", ".quelvo"))
        with open(os.path.join(work, ".config", ".quelvo", "user.reg"), "w") as f:
            f.write('[Software\\Quelvo Oy]\n"ShowAdd"=dword:00000000\n')
        project = os.path.join(work, "project.rzq")
        shutil.copy(a.project, project)
        env = dict(os.environ, HOME=work, DISPLAY=":%d" % a.display, XDG_RUNTIME_DIR=work,
                   XDG_CONFIG_HOME=os.path.join(work, ".config"), LC_ALL="C.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"):
            env.pop(name, None)
        if SCALE != 1:
            env["QT_SCALE_FACTOR"] = str(SCALE)
        if a.open_first:
            proc = first_minutes(s, program, project, env, a.previews, shot)
            return
        launched = time.monotonic()
        proc = subprocess.Popen([program, project], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        window = find_window(s, proc)
        s.window = window
        longest, pings = ping_phase(s, window, 3.0)
        print("startLongestWaitMs %.1f" % longest)
        print("startPings %d" % pings)
        print("rssStartMB %.1f" % rss(proc.pid)[0], flush=True)

        window.configure(x=0, y=0, width=WINDOW_W, height=WINDOW_H)
        s.d.sync()
        s.quiet_after(time.monotonic() - 0.001, timeout=10)
        s.pump(launched + 12.0)
        print("rssStart12sMB %.1f" % rss(proc.pid)[0], flush=True)
        # The tool bar: Calc and the print preview, the language menu's button.
        # (In the layout's pixels, SCALE device pixels each.)
        bar_y = 30 * SCALE
        calc_x, preview_x, language_x = 121 * SCALE, 146 * SCALE, 178 * SCALE
        table_tab = (414 * SCALE, 58 * SCALE)  # the second tab, "Numeric input" in English
        drawing = (0, WINDOW_H // 2, WINDOW_W // 4, WINDOW_H - 60)

        shot("start")
        # The load tree's value column: the boxes furthest right; the normal force's is the sixth
        # from the bottom (N, V_y, V_z, M_x, M_y, M_z).
        boxes = value_boxes(s)
        right = max((b[0] for b in boxes), default=0)
        boxes = [b for b in boxes if b[0] >= right - 20]
        if len(boxes) < 6:
            fail("found %d value boxes in the load tree's column, not the 6 loads" % len(boxes))
        nx, ny, nw, nh = boxes[-6]
        cell = (nx + nw // 2, ny + nh // 2)

        counters = []  # per input change: the window thread's page faults and CPU ms

        def change(value):
            before = s.pixels(nx, ny, nw, nh)
            faults0, cpu0 = thread_counters(proc.pid)
            s.click(*cell)
            s.pump(time.monotonic() + 0.15)
            s.key("a", ("Control_L",))
            s.type(value)
            s.pump(time.monotonic() + 0.05)
            shot("change_typed")
            start = time.monotonic()
            s.key("Return")
            last = s.quiet_after(start)
            if last is None or not s.damaged_since(start, drawing):
                fail("an input change did not repaint the small drawing")
            # Away from the cell, so that the next click opens its editor again.
            s.key("Escape")
            s.pump(time.monotonic() + 0.05)
            if s.pixels(nx, ny, nw, nh) == before:
                fail("the input change did not change the value cell")
            faults1, cpu1 = thread_counters(proc.pid)
            counters.append((faults1 - faults0, cpu1 - cpu0))
            return (last - start) * 1000

        def command(x, y, then=None, mapped=False, counted=None):
            """A click at x, y (and the keys `then` in the menu it opened): from the click (from
            the last key) until the screen is quiet (and, with `mapped`, a window was mapped).
            `counted`: a list that gets the window thread's page faults and CPU ms from the click
            until quiet."""
            faults0, cpu0 = thread_counters(proc.pid)
            start = time.monotonic()
            s.click(x, y)
            if then:
                s.pump(time.monotonic() + 0.3)
                shot("menu")
                for k in then[:-1]:
                    s.key(k)
                start = time.monotonic()
                s.key(then[-1])
            if mapped:
                # A new window, and then until it has painted at least half of itself.
                if not s.new_window_painted(start, start + 30):
                    fail("the command opened no window")
            last = s.quiet_after(start)
            if last is None:
                fail("a command showed nothing")
            if counted is not None:
                faults1, cpu1 = thread_counters(proc.pid)
                counted.append((faults1 - faults0, cpu1 - cpu0))
            return (last - start) * 1000

        preview_counters = []

        def preview():
            t = command(preview_x, bar_y, mapped=True, counted=preview_counters)
            shot("preview")
            s.key("Escape")
            s.quiet_after(time.monotonic() - 0.001, timeout=10)
            return t

        values = ["32.5", "30"]
        changes = [change(values[i % 2]) for i in range(20)]
        print("inputChangeMs %.1f" % statistics.median(changes[2:]))
        print("inputChangeFaults %.0f" % statistics.median(c[0] for c in counters[2:]))
        print("inputChangeCpuMs %.1f" % statistics.median(c[1] for c in counters[2:]))
        print("inputChangeFaultsMax %.0f" % max(c[0] for c in counters[2:]), flush=True)
        # German: the first of the menu's languages; English: the second.
        switches, switch_counters = [], []
        for i in range(a.switches):
            switches.append(command(language_x, bar_y, ["Down"] + (["Down"] if i % 2 else []) + ["Return"],
                                    counted=switch_counters))
        print("languageSwitchMs %.1f" % statistics.median(switches))
        print("languageSwitchFaults %.0f" % statistics.median(c[0] for c in switch_counters))
        print("languageSwitchCpuMs %.1f" % statistics.median(c[1] for c in switch_counters))
        print("languageSwitchFaultsMax %.0f" % max(c[0] for c in switch_counters), flush=True)
        calcs = []
        for _ in range(a.calcs):
            calcs.append(command(calc_x, bar_y))
            shot("calc")
            s.click(*table_tab)  # back to the table input page
            s.quiet_after(time.monotonic() - 0.001, timeout=5)
        print("calcOverviewMs %.1f" % statistics.median(calcs), flush=True)

        previews = [preview() for _ in range(a.previews)]
        print("previewFirstMs %.1f" % previews[0])
        print("previewLaterMs %.1f" % statistics.median(previews[1:]))
        print("previewFirstCpuMs %.1f" % preview_counters[0][1])
        print("previewLaterCpuMs %.1f" % statistics.median(c[1] for c in preview_counters[1:]))
        print("previewFirstFaults %d" % preview_counters[0][0])
        print("previewLaterFaults %.0f" % statistics.median(c[0] for c in preview_counters[1:]))
        print("previewFirstToLaterCpu %.2f" % (preview_counters[0][1] /
                                               statistics.median(c[1] for c in preview_counters[1:])))
        r, h = rss(proc.pid)
        print("rssAfterPreviewsMB %.1f" % r)
        print("hwmAfterPreviewsMB %.1f" % h, flush=True)

        # The switch from the table input page to the graphic page (the drawing's view moves from
        # the small panel to the page, at another size), and back; the window thread's CPU and
        # page faults from the click on the tab until quiet.
        graphic_tab = tuple(int(v) * SCALE for v in a.graphic_tab.split(",")) if a.graphic_tab else (
            523 * SCALE, 58 * SCALE)
        rotate_button = tuple(int(v) * SCALE for v in a.rotate_button.split(",")) if a.rotate_button else (
            487 * SCALE, 86 * SCALE)

        def debug_damage(label, since):
            if a.debug:
                for t, x, y, w, h in s.damages:
                    if t >= since:
                        print("debug %s %+.1fms %d,%d %dx%d" % (label, (t - since) * 1000, x, y, w, h))

        if a.pageswitches or a.drags:
            s.click(*table_tab)
            s.quiet_after(time.monotonic() - 0.001, timeout=10)
        switch_times, switch_counters = [], []
        for i in range(a.pageswitches):
            since = time.monotonic()
            switch_times.append(command(*graphic_tab, counted=switch_counters))
            debug_damage("switch%d" % i, since)
            shot("graphic_page")
            if i + 1 < a.pageswitches or a.drags == 0:
                s.click(*table_tab)
                s.quiet_after(time.monotonic() - 0.001, timeout=10)
        if a.pageswitches:
            later = switch_counters[1:] or switch_counters
            print("pageSwitchFirstMs %.1f" % switch_times[0])
            print("pageSwitchFirstCpuMs %.1f" % switch_counters[0][1])
            print("pageSwitchFirstFaults %d" % switch_counters[0][0])
            print("pageSwitchMs %.1f" % statistics.median(switch_times[1:] or switch_times))
            print("pageSwitchCpuMs %.1f" % statistics.median(c[1] for c in later))
            print("pageSwitchFaults %.0f" % statistics.median(c[0] for c in later))
            print("pageSwitchFaultsMax %d" % max(c[0] for c in later), flush=True)

        if a.drags:
            if not a.pageswitches:
                command(*graphic_tab)
            # The view: the largest rectangle the switch's repaints covered below the tool bars.
            s.click(*rotate_button)
            s.quiet_after(time.monotonic() - 0.001, timeout=10)
            shot("rotate_mode")
            vx0, vy0 = WINDOW_W * 35 // 100, WINDOW_H * 20 // 100
            vx1, vy1 = WINDOW_W * 95 // 100, WINDOW_H * 80 // 100
            cx, cy = (vx0 + vx1) // 2, (vy0 + vy1) // 2
            frames_all, cpu_all, faults_all, fps, press_cpu, first_lag = 0, 0.0, 0, [], [], []
            big = None
            for d in range(a.drags):
                xtest.fake_input(s.d, X.MotionNotify, x=cx, y=cy)
                s.d.sync()
                s.pump(time.monotonic() + 0.1)
                s.quiet_after(time.monotonic() - 0.001, timeout=10)
                faults0, cpu0 = thread_counters(proc.pid)
                start = time.monotonic()
                xtest.fake_input(s.d, X.ButtonPress, 1)
                s.d.sync()
                radius = min(vx1 - vx0, vy1 - vy0) // 4
                import math
                first = None  # the window thread's counters when the drag's first frame came
                n0 = len(s.damages)
                for k in range(1, a.drag_steps + 1):
                    # A circle from the centre, so that the view turns one way and back.
                    angle = 2 * math.pi * k / a.drag_steps
                    x = cx + int(radius * math.sin(angle))
                    y = cy - radius + int(radius * math.cos(angle))
                    xtest.fake_input(s.d, X.MotionNotify, x=x, y=y)
                    s.d.flush()
                    s.pump(start + k * a.drag_ms / 1000.0)
                    if first is None and any(w * h >= (vx1 - vx0) * (vy1 - vy0) // 4 for _, _, _, w, h in s.damages[n0:]):
                        first = thread_counters(proc.pid) + (time.monotonic(),)
                    if d == 0 and k == a.drag_steps // 4:
                        shot("rotating")
                moved = time.monotonic()
                xtest.fake_input(s.d, X.ButtonRelease, 1)
                s.d.sync()
                last = s.quiet_after(moved)
                faults1, cpu1 = thread_counters(proc.pid)
                debug_damage("drag%d" % d, start)
                # A frame: the repaints of one flush (the server's times within 2 ms, the
                # rectangles of one region) that cover at least a quarter of the view's box.
                box_area = (vx1 - vx0) * (vy1 - vy0)
                flushes = []  # [first server time, local time, area in the box]
                for (t, x, y, w, h), stamp in zip(s.damages, s.stamps):
                    if t < start:
                        continue
                    inside = max(0, min(x + w, vx1) - max(x, vx0)) * max(0, min(y + h, vy1) - max(y, vy0))
                    if flushes and 0 <= stamp - flushes[-1][0] <= 2:
                        flushes[-1][2] += inside
                    else:
                        flushes.append([stamp, t, inside])
                frames = [f[0] / 1000.0 for f in flushes if f[2] >= box_area // 4]
                if len(frames) < 2:
                    fail("a rotating drag repainted the view %d times" % len(frames))
                if first is None:
                    fail("no frame of the view came while the mouse moved")
                # The frames after the first against the CPU after it (the press's own work and
                # the first frame apart); the first frame's lag from the press.
                frames_all += len(frames) - 1
                cpu_all += cpu1 - first[1]
                faults_all += faults1 - first[0]
                press_cpu.append(first[1] - cpu0)
                first_lag.append((first[2] - start) * 1000)
                fps.append((len(frames) - 1) / (frames[-1] - frames[0]))
                s.pump(time.monotonic() + 0.2)
            shot("rotated")
            print("rotateFrames %.0f" % (frames_all / a.drags + 1))
            print("rotateFrameCpuMs %.2f" % (cpu_all / frames_all))
            print("rotateFrameFaults %.1f" % (faults_all / frames_all))
            print("rotateFps %.1f" % statistics.median(fps))
            print("rotateFirstFrameMs %.1f" % statistics.median(first_lag))
            print("rotatePressCpuMs %.1f" % statistics.median(press_cpu), flush=True)
            s.key("Escape")
            s.pump(time.monotonic() + 0.1)

        if a.skip_long:
            return
        # Back on the table input page (the page switch and the rotation left the graphic page
        # shown), where the input changes are made.
        s.click(*table_tab)
        s.quiet_after(time.monotonic() - 0.001, timeout=10)
        # The long session: 100 input changes (with those above), 20 previews, 5 Opens.
        done = 20
        for i in range(5):
            for _ in range((a.changes - done) // 5):
                change(values[done % 2])
                done += 1
            # The window active again after the preview: an empty spot of the middle tree.
            s.click(WINDOW_W // 2, WINDOW_H * 85 // 100)
            s.pump(time.monotonic() + 0.1)
            s.key("s", ("Control_L",))
            s.quiet_after(time.monotonic() - 0.001, timeout=10)
            s.key("o", ("Control_L",))
            s.pump(time.monotonic() + 1.0)
            shot("open_dialog")
            s.type(project)
            faults0, cpu0 = thread_counters(proc.pid)
            start = time.monotonic()
            s.key("Return")
            last = s.quiet_after(start)
            if i == 0:
                if last is None:
                    fail("the Open showed nothing")
                faults1, cpu1 = thread_counters(proc.pid)
                print("openMs %.1f" % ((last - start) * 1000))
                print("openFaults %d" % (faults1 - faults0))
                print("openCpuMs %.1f" % (cpu1 - cpu0))
                # The window's answers once the opened project has painted, as after the start.
                longest, _ = ping_phase(s, window, 3.0)
                print("afterOpenLongestWaitMs %.1f" % longest, flush=True)
            s.pump(time.monotonic() + 0.5)
        shot("end")
        r, h = rss(proc.pid)
        print("rssLongSessionMB %.1f" % r)
        print("hwmLongSessionMB %.1f" % h, flush=True)

        # The program ended and started again without a project (the window shows no drawing),
        # then its first Open through the open dialog, which brings the drawing's first frame.
        proc.kill()
        proc.wait()
        # The killed start's changes would be offered at the next start: this one measures a
        # start without a project.
        shutil.rmtree(os.path.join(work, ".config", ".quelvo", "Helmquad", "recovery"), ignore_errors=True)
        proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = find_window(s, proc)
        s.window = window
        ping_phase(s, window, 3.0)
        window.configure(x=0, y=0, width=WINDOW_W, height=WINDOW_H)
        s.d.sync()
        s.quiet_after(time.monotonic() - 0.001, timeout=10)
        s.click(WINDOW_W // 2, WINDOW_H * 60 // 100)  # the window active (an empty spot)
        s.pump(time.monotonic() + 0.3)
        s.key("o", ("Control_L",))
        s.pump(time.monotonic() + 1.0)
        shot("first_open_dialog")
        s.type(project)
        faults0, cpu0 = thread_counters(proc.pid)
        start = time.monotonic()
        s.key("Return")
        last = s.quiet_after(start)
        if last is None:
            fail("the first Open after a start without a project showed nothing")
        faults1, cpu1 = thread_counters(proc.pid)
        shot("first_open")
        print("firstOpenMs %.1f" % ((last - start) * 1000))
        print("firstOpenFaults %d" % (faults1 - faults0))
        print("firstOpenCpuMs %.1f" % (cpu1 - cpu0))
        longest, _ = ping_phase(s, window, 3.0)
        print("afterFirstOpenLongestWaitMs %.1f" % longest, flush=True)
    finally:
        if proc:
            proc.kill()
            proc.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
