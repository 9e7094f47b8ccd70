#!/usr/bin/python3
"""The real program in a real X window beside a disk that stops answering.

The disk is a FUSE mirror (bindfs) whose daemon is stopped with SIGSTOP,
mounted in a private mount namespace (the benchmark runs itself under
`unshare -m`), so nothing else on the machine waits on it.

Figures, each with its baseline from the same run:
  start-up   from the start of the program to its window's mapping, the
             median of the rounds, with the disk stopped elsewhere against
             the disk answering (goal: at most 1.5x)
  pings      round trips of a window manager's ping (_NET_WM_PING), sent
             every 10 ms, while the drive list is opened, while a folder of
             the stopped disk is opened, while mounts change, and while a
             file of the stopped disk is selected and saved; against the
             idle window on a disk that answers (goal: 99th percentile
             at most 100 ms)
  answers    once the disk answers again: until the folder's rows show, and
             until the Save's bytes are on disk (goal: each within 2 s)
  closing    how long the program takes to end when its window is closed
             while a Save waits on the stopped disk

Usage: stoppeddisk_bench.py PATH_TO_VERROWIN [rounds]   (default 5 rounds)
Needs root (or user namespaces), /dev/fuse, bindfs, Xvfb and python3-xlib."""

import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1280, 1024
CAPTION = "Verrowin v1.2"
MARK = "VERROWIN_BENCH_PRIVATE_MOUNTS"


def twips(value):
    return round(value / 15)


# Control centres in the client area, from the window's layout in twips.
DRIVE1 = (twips(3000 + 2295 / 2), twips(1800 + 315 / 2))
DIR1 = (twips(3000 + 2295 / 2), twips(120 + 1605 / 2))
FILE1_FIRST_ROW = (twips(120 + 600), twips(120) + 9)
FILE1_AREA = (twips(120), twips(120), twips(2775), twips(1590))
COMMAND3 = (twips(3120 + 855 / 2), twips(2280 + 375 / 2))


def main() -> int:
    program = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if os.environ.get(MARK) != "1":
        if not shutil.which("unshare") or subprocess.run(
                ["unshare", "-m", "true"], stderr=subprocess.DEVNULL).returncode != 0:
            print("cannot make a private mount namespace here (unshare -m)")
            return 1
        os.environ[MARK] = "1"
        os.execvp("unshare", ["unshare", "-m", "--propagation", "private",
                              sys.executable, os.path.abspath(__file__), *sys.argv[1:]])
    for tool in ("bindfs", "Xvfb"):
        if not shutil.which(tool):
            print(f"{tool} is not installed")
            return 1
    from Xlib import display  # noqa: F401  (python3-xlib)

    signal.signal(signal.SIGTERM, leave)
    signal.signal(signal.SIGINT, leave)
    with tempfile.TemporaryDirectory() as work:
        bench = Bench(program, work)
        try:
            return bench.run(rounds)
        finally:
            bench.close()


def die_with_parent():
    """In a child: ends it (stopped or not) when the benchmark ends, however it ends."""
    import ctypes
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def leave(signum, frame):
    raise SystemExit(128 + signum)  # so that the disk is continued and unmounted on the way out


class Bench:
    def __init__(self, program, work):
        self.program = program
        self.work = work
        self.src = os.path.join(work, "src")
        self.start = os.path.join(work, "start")  # its only subfolder is the disk
        self.disk = os.path.join(self.start, "disk")
        self.healthy = os.path.join(work, "healthy")
        self.other = os.path.join(work, "other")
        for folder in (self.src, self.disk, self.healthy, self.other):
            os.makedirs(folder)
        tune = bytearray(66048)
        tune[0:33] = b"SNES-SPC700 Sound File Data v0.30"
        tune[78:82] = b"Tune"
        tune[169:176] = bytes([125, 0, 0x5A, 0xAA, 0xBB, 0xCC, 0xDD])  # 125 s, and a fade field to see
        self.tune = os.path.join(self.src, "tune.spc")
        with open(self.tune, "wb") as f:
            f.write(tune)
        self.daemon = subprocess.Popen(["bindfs", "-f", self.src, self.disk], preexec_fn=die_with_parent,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not self.mounted():
            if time.monotonic() > deadline:
                raise RuntimeError("bindfs did not mount")
            time.sleep(0.02)
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
             "-nolisten", "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.name = ":" + pipe.readline().strip()
        runtime = os.path.join(work, ".runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.app = None

    def mounted(self):
        with open("/proc/self/mountinfo") as table:
            return any(f" {self.disk} " in line and " - fuse" in line for line in table)

    def stop_disk(self):
        self.daemon.send_signal(signal.SIGSTOP)

    def answer_disk(self):
        self.daemon.send_signal(signal.SIGCONT)

    def close(self):
        self.answer_disk()
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        subprocess.run(["umount", "-l", self.disk], stderr=subprocess.DEVNULL)
        self.daemon.terminate()
        self.daemon.wait()
        self.xvfb.terminate()
        self.xvfb.wait()

    # ---- the program ----------------------------------------------------------

    def launch(self, folder):
        """Starts the program in folder; returns (X connection, client window, milliseconds to the map)."""
        from Xlib import X, display
        x = display.Display(self.name)
        started = time.monotonic()
        self.app = subprocess.Popen([self.program], cwd=folder, env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = started + 60
        while time.monotonic() < deadline:
            for window in x.screen().root.query_tree().children:
                try:
                    if window.get_wm_name() == CAPTION and window.get_attributes().map_state == X.IsViewable:
                        return x, window, (time.monotonic() - started) * 1000
                except Exception:  # windows come and go while we look
                    continue
            time.sleep(0.002)
        raise RuntimeError("no window appeared")

    def quit(self, x, window):
        from Xlib import X, protocol
        protocols = x.intern_atom("WM_PROTOCOLS")
        delete = x.intern_atom("WM_DELETE_WINDOW")
        window.send_event(protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        x.flush()
        try:
            self.app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            print("the program did not end when its window was closed")
            self.app.kill()
            self.app.wait()
        x.close()

    # ---- measuring --------------------------------------------------------------

    def startups(self, rounds):
        stopped, answering = [], []
        for _ in range(rounds):
            for disk_stopped in (False, True):
                if disk_stopped:
                    self.stop_disk()
                x, window, ms = self.launch(self.healthy)
                (stopped if disk_stopped else answering).append(ms)
                self.quit(x, window)
                self.answer_disk()
        return statistics.median(answering), statistics.median(stopped)

    def run(self, rounds) -> int:
        base, hung = self.startups(rounds)
        print(f"start-up, to the window's map (median of {rounds}):")
        print(f"  a disk answering elsewhere   {base:7.1f} ms   (baseline)")
        print(f"  a disk stopped elsewhere     {hung:7.1f} ms   {hung / base:4.2f}x   (goal: at most 1.50x)")

        x, window, _ = self.launch(self.start)
        pinger = Pinger(x, window)
        time.sleep(0.5)  # the first paints and the frame look settle
        idle = pinger.measure(1.5)

        self.stop_disk()
        phases = []
        phases.append(("drive list opened", pinger.measure(1.5, [
            (0.2, lambda: pinger.click(*DRIVE1)),
            (0.9, lambda: pinger.key("Escape"))])))
        phases.append(("folder of the stopped disk opened", pinger.measure(1.5, [
            (0.2, lambda: pinger.click(*DIR1)),
            (0.4, lambda: pinger.key("End")),
            (0.6, lambda: pinger.key("Return"))])))
        mounts = []
        for i in range(5):
            mounts.append((0.2 + i * 0.25, lambda: subprocess.run(
                ["mount", "-t", "tmpfs", "-o", "size=1m", "bench", self.other])))
            mounts.append((0.3 + i * 0.25, lambda: subprocess.run(["umount", self.other])))
        phases.append(("mounts changing", pinger.measure(1.5, mounts)))

        reading = pinger.grab(FILE1_AREA)
        self.answer_disk()
        rows_ms = pinger.until(lambda: pinger.grab(FILE1_AREA) != reading, 5)

        before = self.tune_fields()
        self.stop_disk()
        phases.append(("file of the stopped disk selected and saved", pinger.measure(1.5, [
            (0.2, lambda: pinger.click(*FILE1_FIRST_ROW)),
            (0.6, lambda: pinger.click(*COMMAND3))])))
        time.sleep(0.2)
        unsaved = self.tune_fields() == before
        self.answer_disk()
        saved_ms = pinger.until(lambda: self.tune_fields() != before, 5)
        self.quit(x, window)

        # Closing the window while a Save waits on the stopped disk.
        x, window, _ = self.launch(self.start)
        pinger = Pinger(x, window)
        time.sleep(0.5)
        for step in (lambda: pinger.click(*DIR1), lambda: pinger.key("End"), lambda: pinger.key("Return"),
                     lambda: pinger.click(*FILE1_FIRST_ROW)):
            step()
            time.sleep(0.2)
        before = self.tune_fields()
        self.stop_disk()
        pinger.click(*COMMAND3)
        time.sleep(0.2)
        closed = time.monotonic()
        self.quit(x, window)
        closing_ms = (time.monotonic() - closed) * 1000
        self.answer_disk()
        time.sleep(0.5)
        kept = self.tune_fields() == before

        print("window manager's pings (round trips, milliseconds):")
        print(f"  {'':45} {'median':>7} {'p99':>7} {'max':>7}")
        print(f"  {'idle, disk answering (baseline)':45} {summary(idle)}")
        failures = []
        for name, trips in phases:
            print(f"  {name:45} {summary(trips)}")
            if percentile(trips, 99) > 100:
                failures.append(name)
        print("once the disk answers again (goal: within 2000 ms):")
        print(f"  the folder's rows show       {fmt(rows_ms)}")
        print(f"  the Save's bytes are on disk {fmt(saved_ms)}"
              + ("" if unsaved else "   (written before the disk answered?)"))
        print(f"closing the window while a Save waits on the stopped disk: the program ended after "
              f"{closing_ms:.0f} ms; the file {'was left as it was' if kept else 'was written'}")
        if hung / base > 1.5:
            failures.append("start-up")
        if rows_ms is None or rows_ms > 2000 or saved_ms is None or saved_ms > 2000:
            failures.append("answers")
        print("goals met" if not failures else "goals missed: " + ", ".join(failures))
        return 0

    def tune_fields(self):
        with open(self.tune, "rb") as f:
            return f.read()[169:176]


def fmt(ms):
    return "never" if ms is None else f"{ms:7.1f} ms"


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def summary(values):
    return f"{statistics.median(values):7.1f} {percentile(values, 99):7.1f} {max(values):7.1f}"


class Pinger:
    """Plays the window manager: pings the window and drives it with XTEST."""

    def __init__(self, x, window):
        from Xlib import X
        from Xlib.ext import xtest
        self.x, self.window, self.X, self.xtest = x, window, X, xtest
        self.root = x.screen().root
        # The client answers to the root with StructureNotify | SubstructureRedirect.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.protocols = x.intern_atom("WM_PROTOCOLS")
        self.ping_atom = x.intern_atom("_NET_WM_PING")
        self.stamp = 0
        at = window.translate_coords(self.root, 0, 0)
        self.origin = (-at.x, -at.y)

    def ping(self, timeout=10.0):
        from Xlib import protocol
        self.stamp += 1
        event = protocol.event.ClientMessage(window=self.window, client_type=self.protocols,
                                             data=(32, [self.ping_atom, self.stamp, self.window.id, 0, 0]))
        started = time.monotonic()
        self.window.send_event(event)
        self.x.flush()
        while time.monotonic() - started < timeout:
            while self.x.pending_events():
                reply = self.x.next_event()
                if (reply.type == self.X.ClientMessage and reply.window.id == self.root.id
                        and reply.data[1][0] == self.ping_atom and reply.data[1][1] == self.stamp):
                    return (time.monotonic() - started) * 1000
            select.select([self.x.fileno()], [], [], 0.005)
        return timeout * 1000

    def measure(self, seconds, actions=()):
        """Pings every 10 ms for seconds, doing each action at its time; the round trips."""
        trips, pending = [], sorted(actions, key=lambda a: a[0])
        started = time.monotonic()
        while time.monotonic() - started < seconds:
            while pending and time.monotonic() - started >= pending[0][0]:
                pending.pop(0)[1]()
            trips.append(self.ping())
            time.sleep(0.01)
        return trips

    def until(self, condition, seconds):
        started = time.monotonic()
        while time.monotonic() - started < seconds:
            if condition():
                return (time.monotonic() - started) * 1000
            time.sleep(0.005)
        return None

    def click(self, cx, cy):
        X, xtest = self.X, self.xtest
        xtest.fake_input(self.x, X.MotionNotify, x=self.origin[0] + cx, y=self.origin[1] + cy)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.flush()

    def key(self, name):
        from Xlib import XK
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        self.xtest.fake_input(self.x, self.X.KeyPress, code)
        self.xtest.fake_input(self.x, self.X.KeyRelease, code)
        self.x.flush()

    def grab(self, area):
        left, top, width, height = area
        return self.window.get_image(left, top, width, height, self.X.ZPixmap, 0xFFFFFFFF).data


if __name__ == "__main__":
    sys.exit(main())
