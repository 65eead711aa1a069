#!/usr/bin/python3
"""The driver guard's series, two installations side by side: what each start costs the engineer.

    bench/guardseries/series.py <A installation> <B installation> <stand-in .so>
                                [--rounds N] [--loaded [LOOPS]] [--only NAME...]

e.g. bench/guardseries/series.py /work/old/build build build/tests/testlibs/quelvo_test_faulty_gl.so

An installation is a build folder (bin/QuelvoHelmquad beside "common/Quelvo Shared"); the stand-in
is the preloaded driver of the start tests (tests/app/program/FaultyGLDriver.c), the same for A and
B. Each series is a few starts of one installation in a fresh home (configuration, cache and
runtime folder, the project plate.rzq on the command line, QT_QPA_PLATFORM=xcb) on an Xvfb display
of its own; A and B run the same series with the same stand-in and variables, one after the other,
A first where the round's number plus the series' place in the table is even, B first otherwise.
Every start is told from outside, as the start tests tell it:
  drew      showed its window, its first uses of the driver done (the record replaced since the
            start and no open mark in it), no "OpenGL off at this start", closed normally through
            WM_DELETE_WINDOW
  off       showed its window with "OpenGL off at this start" and closed normally
  crashed   ended by a signal (its name follows); stalled: exit 43 or "the graphics driver stalled
            in"; exited N: another exit; hung: shown, but neither its first uses done nor closed
            within the limit (then killed); no window: none within the limit
Starts lost: a start on a healthy driver that did not draw, and every start on a failing driver
that did not come up (drew or off): a failing driver should cost one (expected 1), a healthy one
none (expected 0). A start the series ends from outside on purpose (a fault signal sent by another
process) is not counted. Prints every start, each series' outcomes and starts lost per side, then
one table: series | what it tries | expected | A starts lost | B starts lost (per round, comma
separated). With --loaded, LOOPS busy loops (8 unless given) run beside it and end with it.

The stopped start (stop-cont) slows its first glClear to 6 s of running time with a second
preloaded library built here with cc (time stopped does not count for it), and the script stops the
program 2 s and continues it 1 s until that call returns, with a stall limit of 10 s: 18 s of wall
time, 6 s of running time. The config-full start mounts a 2 MiB tmpfs as the home's configuration
folder (the cache and runtime folders hold a file where the record's folder would be, so the record
has nowhere else to go) and fills it once the window shows, for 10 s (then frees it), and prints
the program's CPU seconds (/proc/<pid>/stat) and its lines on standard error over those 10 s.
read-only-config mounts it read-only (a bind mount: root passes permission bits). pid-ns starts the
second program with unshare --pid --fork --mount-proc (its /proc shows its namespace only, as in a
sandbox). full-home puts the configuration, cache and runtime folders on one 4 MiB tmpfs, full
before the first start: nowhere to keep a record, so a start drew once the stand-in's count file
(outside) names glClear and glReadPixels; a --no-opengl start there counts when it comes up. These
need root. memory-probe preloads the tests' quelvo_test_memory_probe.so found beside the stand-in;
the reporter-* series preload a crash reporter and the usr2-* series another library's SIGUSR2
handler, both built here with cc: a start where that library says its blocking read came back
interrupted, or the probe's start says the driver failed, drew but is lost. A series that cannot be
made here says so and counts nothing.

Needs (Debian): xvfb python3-xlib util-linux, cc for stop-cont, reporter-* and usr2-*. Not part of CI.
"""
import argparse
import glob
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error, protocol

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.join(HERE, "..", "realwindow", "corner_six.rzq")
OFF = "OpenGL off at this start"
STALLED = "the graphics driver stalled in"
UNGUARDED = "this start runs unguarded"
LIMIT_S = 90  # far beyond a start's needs on a loaded machine: a start that never comes
STALL_VARIABLE = "QUELVO_OPENGL_STALL_LIMIT_MS"
CLEARED = ["QT_XCB_GL_INTEGRATION", "LD_PRELOAD", "DRI_PRIME", "QUELVO_TEST_GL_FAULT_CALL",
           "QUELVO_TEST_GL_FAULT_HOW", "QUELVO_TEST_GL_FAULT_NTH", "QUELVO_TEST_GL_DELAY_US",
           "QUELVO_TEST_GL_COUNT_FILE", "QUELVO_TEST_GL_LATER_MS", STALL_VARIABLE]

SLOW_CLEAR_C = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
/* The process's first glClear takes QUELVO_SERIES_SLOW_S seconds of running time (a stop counts
   at most 50 ms), between touching QUELVO_SERIES_SLOW_MARK and <it>.done; preloaded after the stand-in, which
   finds this glClear and these getters as the next library's. */
static int slowed;
static double Now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec / 1e9; }
static void SlowClear(unsigned mask) {
    if (!__atomic_exchange_n(&slowed, 1, __ATOMIC_RELAXED)) {
        const char* mark = getenv("QUELVO_SERIES_SLOW_MARK");
        FILE* f = mark ? fopen(mark, "w") : NULL;
        if (f) fclose(f);
        const char* seconds = getenv("QUELVO_SERIES_SLOW_S");
        double ran = 0, last = Now(), need = seconds ? atof(seconds) : 0;
        struct timespec step = {0, 10000000};
        while (ran < need) {
            nanosleep(&step, NULL);
            double now = Now();
            ran += now - last < 0.05 ? now - last : 0.05;
            last = now;
        }
        char done[4096];
        snprintf(done, sizeof done, "%s.done", mark ? mark : "/dev/null");
        f = mark ? fopen(done, "w") : NULL;
        if (f) fclose(f);
    }
    void (*real)(unsigned) = (void (*)(unsigned))dlsym(RTLD_NEXT, "glClear");
    real(mask);
}
void glClear(unsigned mask) { SlowClear(mask); } /* the name resolves to the stand-in's: not handed out */
static void* Get(const char* getter, const unsigned char* name) {
    if (strcmp((const char*)name, "glClear") == 0) return (void*)SlowClear;
    void* (*real)(const unsigned char*) = (void* (*)(const unsigned char*))dlsym(RTLD_NEXT, getter);
    return real ? real(name) : NULL;
}
void* glXGetProcAddressARB(const unsigned char* name) { return Get("glXGetProcAddressARB", name); }
void* glXGetProcAddress(const unsigned char* name) { return Get("glXGetProcAddress", name); }
"""

REPORTER_C = r"""
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
/* A crash reporter preloaded before the program: at a fault it says so once, puts the default
   action back and returns (QUELVO_SERIES_REPORTER=return) or raises the signal again (raise),
   handing the fault on as common reporters do. */
static int raising, said;
static void Report(int number) {
    static const char text[] = "crash reporter: a fault reported\n";
    if (!said) {
        said = 1;
        ssize_t written = write(2, text, sizeof text - 1);
        (void)written;
    }
    signal(number, SIG_DFL);
    if (raising) raise(number);
}
__attribute__((constructor)) static void Install(void) {
    const char* how = getenv("QUELVO_SERIES_REPORTER");
    raising = how && strcmp(how, "raise") == 0;
    signal(SIGSEGV, Report);
    signal(SIGBUS, Report);
    signal(SIGILL, Report);
    signal(SIGFPE, Report);
}
"""

USR2_C = r"""
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
/* Another library's SIGUSR2 handler, installed with SA_RESTART when it is loaded (or
   QUELVO_SERIES_USR2_LATE_MS later, once the program runs): a thread of its own blocks in read on
   a pipe nobody writes, another sends that thread SIGUSR2 every 10 ms. A read that comes back
   interrupted (not restarted) is said once on standard error. */
static int Pipe[2];
static pthread_t Reader;
static volatile sig_atomic_t Seen;
static void Note(int number) { (void)number; Seen = Seen + 1; }
static void Install(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = Note;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, NULL);
}
static void* Read(void* unused) {
    (void)unused;
    char c;
    for (int said = 0;;)
        if (read(Pipe[0], &c, 1) < 0 && errno == EINTR && !said) {
            static const char text[] = "usr2 library: a blocking read came back interrupted\n";
            ssize_t written = write(2, text, sizeof text - 1);
            (void)written;
            said = 1;
        }
    return NULL;
}
static void* Send(void* unused) {
    (void)unused;
    const char* late = getenv("QUELVO_SERIES_USR2_LATE_MS");
    const long ms = late ? atol(late) : 0;
    if (ms > 0) {
        struct timespec wait = {ms / 1000, (ms % 1000) * 1000000};
        while (nanosleep(&wait, &wait) != 0) {
        }
        Install();
    }
    for (;;) {
        struct timespec step = {0, 10000000};
        pthread_kill(Reader, SIGUSR2);
        while (nanosleep(&step, &step) != 0) {
        }
    }
    return NULL;
}
__attribute__((constructor)) static void Start(void) {
    const char* late = getenv("QUELVO_SERIES_USR2_LATE_MS");
    if (pipe(Pipe) != 0) return;
    if (!late || atol(late) <= 0) Install();
    pthread_t sender;
    if (pthread_create(&Reader, NULL, Read, NULL) == 0 && pthread_create(&sender, NULL, Send, NULL) == 0) {
        pthread_detach(Reader);
        pthread_detach(sender);
    }
}
"""

SHIMS = {"slow_clear": SLOW_CLEAR_C, "reporter": REPORTER_C, "usr2": USR2_C}


def wait_until(condition, limit_s, step_s=0.05):
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step_s)
    return condition()


class Screen:
    """An Xvfb display of its own and what an X client sees of the program's windows."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-noreset", "-nolisten", "tcp"], pass_fds=[write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.name = ":" + pipe.readline().strip()
        self.d = display.Display(self.name)
        self.d.set_error_handler(lambda *args: None)  # a window gone meanwhile
        self.root = self.d.screen().root
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.delete = self.d.intern_atom("WM_DELETE_WINDOW")

    def windows_of(self, pid):
        shown = []
        try:
            children = self.root.query_tree().children
        except error.XError:
            return shown
        for w in children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                p = w.get_full_property(self.pid_atom, X.AnyPropertyType)
                if p is not None and len(p.value) and p.value[0] == pid:
                    shown.append(w)
            except error.XError:
                pass
        return shown

    def ask_to_close(self, pid):
        for w in self.windows_of(pid):
            w.send_event(protocol.event.ClientMessage(window=w, client_type=self.protocols,
                                                      data=(32, [self.delete, X.CurrentTime, 0, 0, 0])),
                         event_mask=0)
        self.d.flush()

    def resize(self, pid, width, height):
        for w in self.windows_of(pid):
            w.configure(width=width, height=height)
        self.d.flush()

    def close(self):
        self.d.close()
        self.xvfb.terminate()
        self.xvfb.wait()


class Home:
    """A fresh home: configuration, cache and runtime folders, the project, no first-start tips."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="guardseries.")
        self.config = os.path.join(self.folder, "config")
        self.cache = os.path.join(self.folder, "cache")
        self.project = os.path.join(self.folder, "plate.rzq")
        self.mounts = []
        self.runtimes = 0
        self.runtime_base = self.folder
        self.blocked = False  # the cache and runtime folders hold no record
        shutil.copy(PROJECT, self.project)
        os.makedirs(self.cache)
        os.makedirs(self.config)
        self.settings()

    def settings(self):
        os.makedirs(self.record_folder(), exist_ok=True)
        with open(os.path.join(self.config, ".quelvo", "user.reg"), "w") as f:
            f.write('[Software\\Quelvo Oy]\n"ShowAdd"=dword:00000000\n')

    def record_folder(self):
        return os.path.join(self.config, ".quelvo", "Helmquad")

    def new_runtime(self):
        """A runtime folder of its own for each start at once (one instance per runtime folder)."""
        self.runtimes += 1
        path = os.path.join(self.runtime_base, "runtime%d" % self.runtimes)
        os.makedirs(path, mode=0o700)
        if self.blocked:
            self.block(path)
        return path

    def block(self, base):
        """A file where the record's folder would be: no record goes there."""
        os.makedirs(os.path.join(base, ".quelvo"), exist_ok=True)
        with open(os.path.join(base, ".quelvo", "Helmquad"), "w") as f:
            f.write("a file where the folder would be")

    def record_files(self):
        files = []
        for base in [self.config, self.cache] + glob.glob(os.path.join(self.runtime_base, "runtime*")):
            files += sorted(glob.glob(os.path.join(base, ".quelvo", "Helmquad", "OpenGLStart*.guard")))
        return files

    def stamps(self):
        stamps = []
        for f in self.record_files():
            try:
                s = os.lstat(f)
                stamps.append((f, s.st_ino, s.st_mtime_ns))
            except OSError:
                pass
        return stamps

    def open_mark(self):
        """Whether a start's open mark stands in a record: one no closed line of any file names
        (a file that could not be written when its start closed keeps the mark)."""
        lines = []
        for f in self.record_files():
            try:
                with open(f, errors="replace") as text:
                    lines += [line.split() for line in text]
            except OSError:
                pass
        closed = {" ".join(fields[1:end]) for fields in lines if fields[:1] == ["closed"] for end in (None, -1)}
        return any(fields[:1] == ["open"] and " ".join(fields[4:]) not in closed for fields in lines)

    def mount(self, *args):
        subprocess.run(["mount"] + list(args), check=True)
        self.mounts.append(args[-1])

    def remove(self):
        for target in reversed(self.mounts):
            subprocess.run(["umount", "-l", target])
        shutil.rmtree(self.folder, ignore_errors=True)


class Start:
    """One start of the program: its process, its standard error in a file, its outcome."""

    def __init__(self, side, home, screen, driver, prefix=()):
        self.home, self.screen, self.driver = home, screen, driver
        env = {k: v for k, v in os.environ.items() if k not in CLEARED}
        self.runtime = home.new_runtime()
        env.update(XDG_CONFIG_HOME=home.config, XDG_CACHE_HOME=home.cache, XDG_RUNTIME_DIR=self.runtime,
                   QT_QPA_PLATFORM="xcb", DISPLAY=screen.name)
        env.update(driver.get("env", {}))
        if "LD_PRELOAD" in env:
            env["LD_PRELOAD"] = env["LD_PRELOAD"].replace("@stand-in@", STAND_IN)
            for shim in SHIMS:
                env["LD_PRELOAD"] = env["LD_PRELOAD"].replace("@%s@" % shim, os.path.join(WORK, shim + ".so"))
        self.errors = os.path.join(home.folder, "errors.%d.txt" % home.runtimes)
        self.stamps_before = home.stamps()
        self.began = time.monotonic()
        with open(self.errors, "w") as errors:
            self.proc = subprocess.Popen(list(prefix) + [os.path.join(side, "bin", "QuelvoHelmquad"), home.project] +
                                         driver.get("args", []),
                                         env=env, stdout=subprocess.DEVNULL, stderr=errors)
        self.pid = self.proc.pid  # the program's own (past unshare), and its pid as the display sees it
        self.window_pid = self.pid
        if prefix:
            wait_until(self.find_inner, 10)
        self.outcome = None
        self.mark_seen = False  # an open mark stood in the home's record since this start began
        self.shown_at = None  # the wall-clock time its window was first seen

    def find_inner(self):
        try:
            with open("/proc/%d/task/%d/children" % (self.proc.pid, self.proc.pid)) as f:
                children = f.read().split()
            if not children:
                return False
            self.pid = int(children[0])
            with open("/proc/%d/status" % self.pid) as f:
                ns = [line.split()[1:] for line in f if line.startswith("NSpid:")][0]
            self.window_pid = int(ns[-1])
            return True
        except (OSError, IndexError, ValueError):
            return False

    def text(self):
        with open(self.errors, errors="replace") as f:
            return f.read()

    def running(self):
        return self.proc.poll() is None

    def shown(self, count=1):
        return len(self.screen.windows_of(self.window_pid)) >= count

    def cpu_s(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def ended_as(self):
        code = self.proc.returncode
        if code < 0:
            return "crashed (%s)" % signal.Signals(-code).name
        if code > 128 and code - 128 < 65:  # unshare passes the program's signal on as a code
            return "crashed (%s)" % signal.Signals(code - 128).name
        if code == 43 or STALLED in self.text():
            return "stalled"
        return "exited %d" % code

    def note_mark(self):
        """Whether an open mark stands in the home's record now (then seen since this start began)."""
        standing = self.home.open_mark()
        self.mark_seen = self.mark_seen or standing
        return standing

    def shown_or_ended(self):
        self.note_mark()
        return not self.running() or self.shown()

    def first_uses_done(self):
        count = self.driver.get("count")
        if count:  # no record can be kept: the stand-in's count tells the first frame and read back
            try:
                with open(count) as f:
                    called = {line.split()[0] for line in f if line.strip()}
            except OSError:
                return False
            return {"glClear", "glReadPixels"} <= called
        if UNGUARDED in self.text():  # no record to tell them by: taken as done
            return True
        if self.note_mark():
            return False
        # The record is replaced before the window shows (the start's decision) and again when the
        # first uses' mark is written and when it goes: replaced, no mark now, and a mark seen or a
        # record written since the window showed.
        stamps = self.home.stamps()
        return stamps != self.stamps_before and (self.mark_seen or any(
            self.shown_at is not None and mtime_ns / 1e9 >= self.shown_at for _, _, mtime_ns in stamps))

    def kill(self):
        for pid in {self.pid, self.proc.pid}:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self.proc.wait()

    def close(self):
        """Asks its windows to close (the note first) until it ends; the outcome."""
        def closed():
            self.screen.ask_to_close(self.window_pid)
            return not self.running()
        if not wait_until(closed, 30, 0.2):
            self.kill()
            return "hung"
        if self.proc.returncode != 0:
            return self.ended_as()
        return "off" if OFF in self.text() else "drew"


def run_starts(home, screen, side, drivers, during=None, prefix_of=None, apart=None, linger=0):
    """Starts the drivers (several at once where more are given), waits for their windows and first
    uses (or their note), runs `during` then, gives a start that goes on `linger` seconds to end by
    itself, closes them; the outcomes in order."""
    starts = []
    for i, driver in enumerate(drivers):
        if apart and i:
            apart(starts)
        starts.append(Start(side, home, screen, driver, (prefix_of or (lambda i: ()))(i)))
        STARTS.append(starts[-1])
    for s in starts:
        wait_until(s.shown_or_ended, LIMIT_S)
        s.shown_at = time.time() if s.running() and s.shown() else None
        if not s.running():
            s.outcome = s.ended_as()
        elif not s.shown():
            s.kill()
            s.outcome = "no window"
    live = [s for s in starts if s.outcome is None]
    if during and live:
        during(live)
    for s in live:
        done = wait_until(lambda: not s.running() or OFF in s.text() or
                          (s.first_uses_done() and all(t.shown() or not t.running() for t in live)), LIMIT_S)
        if not s.running():
            s.outcome = s.ended_as()
        elif not done:
            s.kill()
            s.outcome = "hung"
        elif OFF not in s.text() and linger and wait_until(lambda: not s.running(), linger):
            s.outcome = s.ended_as()
    for s in live:
        if s.outcome is None:
            s.outcome = s.close()
    return starts


# A series: its name, what it tries, the starts it should lose, and its steps, each (kind, drivers
# started at once), kind "fail" (a failing driver: a start that does not come up is lost), "ok" (a
# healthy one: a start that does not draw is lost), "up" (a start that should come up, drawing or
# not), "sent" (ended from outside on purpose: not counted); or a function that runs the series'
# starts and returns their (kind, outcome). A driver is its variables, its "args" after the project,
# "count" (the stand-in's count file, where no record can tell the first uses) and "fails_if" (a
# text on standard error that makes a start that drew lost).
def stand_in(call=None, how=None, **more):
    env = {"LD_PRELOAD": "@stand-in@"}  # its path once known
    if call:
        env.update(QUELVO_TEST_GL_FAULT_CALL=call, QUELVO_TEST_GL_FAULT_HOW=how or "crash")
    env.update(more)
    return {"env": env}


def preloaded(driver, library, **more):
    """The driver with another library preloaded after it ("@<shim>@" or a path) and more variables."""
    env = dict(driver.get("env", {}), **more)
    env["LD_PRELOAD"] = ":".join(p for p in [env.get("LD_PRELOAD"), library] if p)
    return dict(driver, env=env)


REAL = {}  # the machine's own driver, no stand-in
STARTS = []  # the series' starts, each ended with it
NOTES = []  # figures beside the starts' outcomes


def failing(call, how="crash", **more):
    """A failing driver costs one start: its first start fails, the next runs without OpenGL, and
    a start on another (the machine's own) driver draws."""
    return [("fail", [stand_in(call, how, **more)]), ("fail", [stand_in(call, how, **more)]), ("ok", [REAL])]


def fault_after_first_uses(home, screen, side, log):
    """A counting start on the healthy stand-in, then the read backs past its count failing, the
    window resized again and again once the first uses are done."""
    count = os.path.join(home.folder, "calls")
    outcomes = one(home, screen, side, "ok", [stand_in(QUELVO_TEST_GL_COUNT_FILE=count)], log)
    reads = 0
    for line in open(count) if os.path.exists(count) else []:
        name, calls = line.split()
        reads = int(calls) if name == "glReadPixels" else reads
    driver = stand_in("glReadPixels", "crash", QUELVO_TEST_GL_FAULT_NTH="%d+" % (reads + 1))

    def resize(live):
        s = live[0]
        wait_until(lambda: not s.running() or s.first_uses_done(), LIMIT_S)
        for size in [(1100, 800), (700, 500)] * 10:
            if not s.running():
                break
            screen.resize(s.window_pid, *size)
            wait_until(lambda: not s.running(), 3)
    outcomes += one(home, screen, side, "fail", [driver], log, during=resize)
    outcomes += one(home, screen, side, "fail", [driver], log)
    return outcomes + one(home, screen, side, "ok", [REAL], log)


def stop_and_continue(home, screen, side, log):
    shim = os.path.join(WORK, "slow_clear.so")
    if not os.path.exists(shim):
        return "cannot be made here: cc did not build the slow glClear"
    mark = os.path.join(home.folder, "slow-begun")
    slow = stand_in(QUELVO_SERIES_SLOW_S="6", QUELVO_SERIES_SLOW_MARK=mark)
    slow["env"].update(LD_PRELOAD="@stand-in@:" + shim)
    slow["env"][STALL_VARIABLE] = "10000"

    def stop_go(live):
        s = live[0]
        wait_until(lambda: os.path.exists(mark) or not s.running(), LIMIT_S)
        cycles = 0
        while s.running() and not os.path.exists(mark + ".done") and cycles < 30:
            os.kill(s.pid, signal.SIGSTOP)
            time.sleep(2)
            os.kill(s.pid, signal.SIGCONT)
            time.sleep(1)
            cycles += 1
        log("    stopped 2 s / continued 1 s %d times" % cycles)
    outcomes = one(home, screen, side, "ok", [slow], log, during=stop_go)
    return outcomes + one(home, screen, side, "ok", [slow], log)


def in_a_pid_namespace(home, screen, side, log):
    """A start on a slow stand-in, and while its open mark stands a second start of the same home
    in a PID namespace of its own; then a start on that driver again."""
    if not shutil.which("unshare"):
        return "cannot be made here: no unshare"
    slow = stand_in(QUELVO_TEST_GL_DELAY_US="150")

    def apart(starts):
        wait_until(lambda: home.open_mark() or not starts[0].running(), LIMIT_S)
    outcomes = one(home, screen, side, "ok", [slow, slow], log, apart=apart,
                   prefix_of=lambda i: ("unshare", "--pid", "--fork", "--mount-proc") if i else ())
    return outcomes + one(home, screen, side, "ok", [stand_in()], log)


def config_full(home, screen, side, log):
    """The configuration folder on a 2 MiB tmpfs (the cache and runtime folders, where the record
    would go else, blocked), filled once the window shows (before the start's mark goes), the
    program's CPU and log lines counted over 10 s from 3 s later; then freed."""
    full = os.path.join(home.folder, "full")
    os.makedirs(full)
    try:
        home.mount("-t", "tmpfs", "-o", "size=2m", "tmpfs", full)
    except (subprocess.CalledProcessError, OSError):
        return "cannot be made here: no tmpfs could be mounted (not root?)"
    home.config = full
    home.settings()
    home.blocked = True
    home.block(home.cache)

    def fill(live):
        s = live[0]
        filler = os.path.join(full, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(fd, b"\0" * 65536):
                pass
        except OSError:
            pass
        os.close(fd)
        wait_until(lambda: not s.running(), 3)  # the first frame drawn
        try:
            lines, cpu = len(s.text().splitlines()), s.cpu_s()
        except OSError:  # ended meanwhile
            lines = cpu = None
        wait_until(lambda: cpu is None or not s.running(), 10)
        if s.running() and cpu is not None:
            NOTES.append("config-full %s: CPU %.2f s and %d lines on standard error over 10 s full" %
                         (home.side, s.cpu_s() - cpu, len(s.text().splitlines()) - lines))
            log("    " + NOTES[-1])
        os.remove(filler)
    outcomes = one(home, screen, side, "ok", [stand_in()], log, during=fill)
    return outcomes + one(home, screen, side, "ok", [stand_in()], log)


def fill_up(folder):
    fd = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        while os.write(fd, b"\0" * 65536):
            pass
    except OSError:
        pass
    os.close(fd)


def full_home(home, screen, side, log):
    """The configuration, cache and runtime folders on one 4 MiB tmpfs, full before the first start:
    a start with OpenGL (the healthy stand-in counting its calls outside, Mesa's shader cache off),
    one with --no-opengl, one with OpenGL again; then the half-made files left there counted."""
    full = os.path.join(home.folder, "full")
    os.makedirs(full)
    try:
        home.mount("-t", "tmpfs", "-o", "size=4m", "tmpfs", full)
    except (subprocess.CalledProcessError, OSError):
        return "cannot be made here: no tmpfs could be mounted (not root?)"
    home.config, home.cache, home.runtime_base = os.path.join(full, "config"), os.path.join(full, "cache"), full
    os.makedirs(home.cache)
    home.settings()
    fill_up(full)

    def counted(n):
        calls = os.path.join(home.folder, "calls%d" % n)
        return dict(stand_in(MESA_SHADER_CACHE_DISABLE="true", QUELVO_TEST_GL_COUNT_FILE=calls), count=calls)
    outcomes = one(home, screen, side, "ok", [counted(1)], log, linger=2)
    outcomes += one(home, screen, side, "up", [{"args": ["--no-opengl"]}], log)
    outcomes += one(home, screen, side, "ok", [counted(2)], log, linger=2)
    half = [os.path.relpath(os.path.join(d, f), full) for d, _, files in os.walk(full) for f in files
            if f.endswith(".new") or f.endswith(".tmp")]
    NOTES.append("full-home %s: %d half-made files left%s" % (home.side, len(half), (": " + ", ".join(half[:4])) * bool(half)))
    log("    " + NOTES[-1])
    return outcomes


def memory_probe(home, screen, side, log):
    """The tests' memory probe preloaded beside the healthy stand-in, recovering from its own faults
    every 10 ms; each start runs 10 s past its first uses. A start that says the driver failed is
    lost; the record's lines and those sayings are noted."""
    probe = os.path.join(os.path.dirname(STAND_IN), "quelvo_test_memory_probe.so")
    if not os.path.exists(probe):
        return "cannot be made here: no quelvo_test_memory_probe.so beside the stand-in"
    probed = dict(preloaded(stand_in(), probe, QUELVO_TEST_PROBE_US="10000"), fails_if="the graphics driver failed")

    def record_lines():
        lines = 0
        for f in home.record_files():
            with open(f, errors="replace") as text:
                lines += len(text.readlines())
        return lines

    def run_on(live):
        s = live[0]
        wait_until(lambda: not s.running() or s.first_uses_done(), LIMIT_S)
        first = record_lines()
        wait_until(lambda: not s.running(), 10)
        NOTES.append("memory-probe %s: record lines %d at the first uses, %d 10 s later; \"the graphics driver "
                     "failed\" said %d times" % (home.side, first, record_lines(),
                                                  s.text().count("the graphics driver failed")))
        log("    " + NOTES[-1])
    return one(home, screen, side, "ok", [probed], log, during=run_on) + one(home, screen, side, "ok", [probed], log)


def with_shim(shim, steps, linger=2):
    """Steps whose drivers preload a library built here with cc: the series cannot be made without it.
    Each start is given linger seconds past its first uses."""
    def run(home, screen, side, log):
        if not os.path.exists(os.path.join(WORK, shim + ".so")):
            return "cannot be made here: cc did not build the %s library" % shim
        outcomes = []
        for kind, drivers in steps:
            outcomes += one(home, screen, side, kind, drivers, log, linger=linger)
        return outcomes
    return run


def reported(how):
    """A driver's thread faults 6 s after the first glClear (well past the first uses) under a crash
    reporter that hands the fault on (its handler, installed before the program, puts the default
    action back and returns, or raises the signal again): one start at most, as without it."""
    steps = failing("glClear", "later", QUELVO_TEST_GL_LATER_MS="6000")
    return with_shim("reporter", [(kind, [preloaded(d, "@reporter@", QUELVO_SERIES_REPORTER=how) for d in drivers])
                                  for kind, drivers in steps], linger=9)


def restarted(late_ms):
    """Another library's SIGUSR2 handler with SA_RESTART (installed when it is loaded, or later): its
    thread's blocking read, sent SIGUSR2 every 10 ms, is restarted; a start where it came back
    interrupted is lost."""
    usr2 = dict(preloaded(REAL, "@usr2@", QUELVO_SERIES_USR2_LATE_MS=str(late_ms)),
                fails_if="usr2 library: a blocking read came back interrupted")
    return with_shim("usr2", [("ok", [usr2]), ("ok", [usr2])])


def damaged_record(home, screen, side, log):
    noise = random.Random(71)
    for name in ["OpenGLStart.guard", "OpenGLStart.%s.guard" % socket.gethostname()]:
        with open(os.path.join(home.record_folder(), name), "wb") as f:
            f.write(bytes(noise.getrandbits(8) for _ in range(3000)))
    return one(home, screen, side, "ok", [REAL], log) + one(home, screen, side, "ok", [REAL], log)


def read_only_config(home, screen, side, log):
    try:
        home.mount("--bind", home.config, home.config)
        subprocess.run(["mount", "-o", "remount,ro,bind", home.config], check=True)
    except (subprocess.CalledProcessError, OSError):
        return "cannot be made here: no read-only bind mount (not root?)"
    return one(home, screen, side, "ok", [REAL], log) + one(home, screen, side, "ok", [REAL], log)


def at_once(count):
    return [("ok", [stand_in()] * count), ("ok", [stand_in()])]


SERIES = [
    ("crash-context", "crash at the first glXCreateContextAttribsARB", 1, failing("glXCreateContextAttribsARB")),
    ("crash-clear", "crash at the first glClear", 1, failing("glClear")),
    ("crash-read", "crash at the first glReadPixels", 1, failing("glReadPixels")),
    ("kill-clear", "SIGKILL at the first glClear", 1, failing("glClear", "kill")),
    ("exit-clear", "the driver's crash handler exits at the first glClear", 1, failing("glClear", "exit")),
    ("fault-after", "crash at a read back after the first uses (resized)", 1, fault_after_first_uses),
    ("hang-clear", "the first glClear hangs (stall limit 1.5 s)", 1,
     failing("glClear", "hang", **{STALL_VARIABLE: "1500"})),
    ("worker", "a driver's worker faults in the first glClear", 1, failing("glClear", "worker")),
    ("pool", "a driver's pooled worker faults in the first glClear", 1, failing("glClear", "pool")),
    ("nextworker", "a worker started past the program's pthread_create", 1, failing("glClear", "nextworker")),
    ("c11worker", "a worker started with thrd_create", 1, failing("glClear", "c11worker")),
    ("ctorpool", "a worker the driver started when loaded", 1, failing("glClear", "ctorpool")),
    ("later", "a driver's thread faults 300 ms after the first glClear", 1, failing("glClear", "later")),
    ("barrier", "a library's handler recovers (mends the page) at the first glClear", 0,
     [("ok", [stand_in("glClear", "barrier")])] * 2),
    ("probe", "a library's handler recovers (jumps out) at every glReadPixels", 0,
     [("ok", [stand_in("glReadPixels", "probe", QUELVO_TEST_GL_FAULT_NTH="1+")])] * 2),
    ("sent-kill", "SIGSEGV by kill from another process in the first glClear", 0,
     [("sent", [stand_in("glClear", "sent-kill")]), ("ok", [stand_in()])]),
    ("sent-queue", "SIGSEGV by sigqueue from another process in the first glClear", 0,
     [("sent", [stand_in("glClear", "sent-queue")]), ("ok", [stand_in()])]),
    ("sent-tgkill", "SIGSEGV by tgkill from another process in the first glClear", 0,
     [("sent", [stand_in("glClear", "sent-tgkill")]), ("ok", [stand_in()])]),
    ("stop-cont", "stopped 2 s / continued 1 s in a 6 s first glClear (limit 10 s)", 0, stop_and_continue),
    ("pid-ns", "a start in its own PID namespace beside a running one", 0, in_a_pid_namespace),
    ("config-full", "the configuration folder full after the window shows", 0, config_full),
    ("two-at-once", "two starts at once on one home, then one", 0, at_once(2)),
    ("eight-at-once", "eight starts at once on one home, then one", 0, at_once(8)),
    ("damaged-record", "a record of random bytes", 0, damaged_record),
    ("read-only-config", "the configuration folder read-only", 0, read_only_config),
    ("full-home", "configuration, cache and runtime folders full before the start (with and without OpenGL)", 0,
     full_home),
    ("memory-probe", "a preloaded memory probe recovers from its own faults beside a healthy driver", 0,
     memory_probe),
    ("reporter-return", "a crash reporter hands the fault on (default action, returns); a driver thread faults "
     "6 s after the first glClear", 1, reported("return")),
    ("reporter-raise", "a crash reporter hands the fault on (default action, raises again); a driver thread "
     "faults 6 s after the first glClear", 1, reported("raise")),
    ("usr2-restart", "another library's SIGUSR2 handler with SA_RESTART, installed when loaded", 0, restarted(0)),
    ("usr2-restart-late", "the same, installed 1.5 s into the start", 0, restarted(1500)),
]


def one(home, screen, side, kind, drivers, log, **options):
    # A failing driver's start is given 3 s past its first uses to meet the fault.
    options.setdefault("linger", 3 if kind == "fail" else 0)
    starts = run_starts(home, screen, side, drivers, **options)
    for s in starts:
        said = s.driver.get("fails_if")
        if said and s.outcome == "drew" and said in s.text():
            s.outcome = "said: " + said
        seconds = time.monotonic() - s.began
        log("    %-4s %-18s %5.1f s" % (kind, s.outcome, seconds))
        if lost([(kind, s.outcome)]):
            tail = [line for line in s.text().splitlines() if "stand-in" not in line][-3:]
            for line in tail:
                log("         | " + line[:160])
    return [(kind, s.outcome) for s in starts]


def lost(outcomes):
    return sum(1 for kind, outcome in outcomes
               if (kind == "ok" and outcome != "drew") or (kind in ("fail", "up") and outcome not in ("off", "drew")))


def run_series(name, side, steps, log):
    home, screen = Home(), Screen()
    home.side = name
    try:
        if callable(steps):
            return steps(home, screen, side, log)
        outcomes = []
        for kind, drivers in steps:
            outcomes += one(home, screen, side, kind, drivers, log)
        return outcomes
    finally:
        while STARTS:
            if STARTS[-1].running():
                STARTS[-1].kill()
            STARTS.pop()
        screen.close()
        home.remove()


def main():
    global STAND_IN, WORK
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("stand_in")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--loaded", type=int, nargs="?", const=8, default=0, metavar="LOOPS")
    parser.add_argument("--only", nargs="+", metavar="NAME")
    args = parser.parse_args()
    STAND_IN = os.path.abspath(args.stand_in)
    sides = {"A": os.path.abspath(args.a), "B": os.path.abspath(args.b)}
    for side in sides.values():
        if not os.access(os.path.join(side, "bin", "QuelvoHelmquad"), os.X_OK):
            sys.exit("series.py: no bin/QuelvoHelmquad in " + side)
    if not shutil.which("Xvfb") or not os.path.exists(STAND_IN):
        sys.exit("series.py: Xvfb or the stand-in is missing")
    series = [s for s in SERIES if not args.only or s[0] in args.only]
    WORK = tempfile.mkdtemp(prefix="guardseries.work.")
    for shim, code in SHIMS.items() if shutil.which("cc") else []:
        source = os.path.join(WORK, shim + ".c")
        with open(source, "w") as f:
            f.write(code)
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-pthread", "-o", os.path.join(WORK, shim + ".so"), source,
                        "-ldl"])
    signal.signal(signal.SIGTERM, lambda *args: sys.exit(143))  # the loops, mounts and Xvfb go
    loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.loaded)]

    def log(line):
        print(line, flush=True)
    log("series A=%s B=%s stand-in=%s rounds=%d loops=%d start %s load %s" %
        (sides["A"], sides["B"], STAND_IN, args.rounds, args.loaded, time.strftime("%H:%M:%S", time.gmtime()),
         open("/proc/loadavg").read().split()[0]))
    table = {}
    try:
        for r in range(args.rounds):
            for i, (name, what, expected, steps) in enumerate(series):
                order = "AB" if (r + i) % 2 == 0 else "BA"
                for side in order:
                    log("round %d %s %s: %s" % (r + 1, name, side, what))
                    outcomes = run_series(side, sides[side], steps, log)
                    if isinstance(outcomes, str):
                        log("  %s %s: %s" % (name, side, outcomes))
                        table.setdefault((name, side), []).append("-")
                        continue
                    log("  %s %s: %s; lost %d (expected %d)" %
                        (name, side, ", ".join(o for k, o in outcomes), lost(outcomes), expected))
                    table.setdefault((name, side), []).append(str(lost(outcomes)))
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
        shutil.rmtree(WORK, ignore_errors=True)
    log("end %s load %s" % (time.strftime("%H:%M:%S", time.gmtime()), open("/proc/loadavg").read().split()[0]))
    log("")
    log("| series | what it tries | expected | A starts lost | B starts lost |")
    log("| --- | --- | --- | --- | --- |")
    for name, what, expected, steps in series:
        log("| %s | %s | %d | %s | %s |" % (name, what, expected, ", ".join(table.get((name, "A"), [])),
                                            ", ".join(table.get((name, "B"), []))))
    for note in NOTES:
        log(note)


if __name__ == "__main__":
    main()
