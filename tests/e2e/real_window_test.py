#!/usr/bin/python3
"""Starts the real program under an Xvfb of its own, in a folder holding a
sound file and a song list, and checks the window as an X client sees it:
its caption, its outer width and its centred place. Then closes it through
its window (WM_DELETE_WINDOW) and makes sure no process is left behind.
Runs once on the bare X server and, where openbox is installed, once more
under that window manager, whose frame the outer size and place include.

Usage: real_window_test.py PATH_TO_VERROWIN
Exits 77 (skipped) where Xvfb or python3-xlib is missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCREEN_W, SCREEN_H = 1280, 1024
CAPTION = "Verrowin v1.2"


def main() -> int:
    program = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed")
        return SKIP
    try:
        import Xlib  # noqa: F401
    except ImportError:
        print("SKIP: python3-xlib is not installed")
        return SKIP
    result = run(program, window_manager=None)
    if result == 0 and shutil.which("openbox"):
        result = run(program, window_manager="openbox")
    return result


def outer_window(x, client):
    """The child of the root that holds client: a window manager's frame, or client itself."""
    root = x.screen().root
    window = client
    while True:
        parent = window.query_tree().parent
        if parent == root or parent == 0:
            return window
        window = parent


def find_client(x, X):
    """The mapped window with our caption, at the top or one or two levels down (in a frame)."""
    pending = [(child, 0) for child in x.screen().root.query_tree().children]
    while pending:
        window, depth = pending.pop()
        try:
            if window.get_wm_name() == CAPTION and window.get_attributes().map_state == X.IsViewable:
                return window
            if depth < 2:
                pending.extend((child, depth + 1) for child in window.query_tree().children)
        except Exception:  # windows come and go while we look
            continue
    return None


def run(program, window_manager) -> int:
    from Xlib import X, display, protocol

    print(f"-- under {window_manager or 'no window manager'}")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    app = None
    manager = None
    try:
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            print("FAIL: Xvfb did not start")
            return 1
        name = f":{number}"
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        if window_manager:
            manager = subprocess.Popen([window_manager], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            check = display.Display(name)
            supporting = check.intern_atom("_NET_SUPPORTING_WM_CHECK")
            deadline = time.monotonic() + 10
            while check.screen().root.get_full_property(supporting, X.AnyPropertyType) is None:
                if time.monotonic() > deadline or manager.poll() is not None:
                    print(f"FAIL: {window_manager} did not start")
                    return 1
                time.sleep(0.1)
            check.close()

        with tempfile.TemporaryDirectory() as work:
            runtime = os.path.join(work, ".runtime")
            os.mkdir(runtime, 0o700)
            env["XDG_RUNTIME_DIR"] = runtime
            with open(os.path.join(work, "songs.txt"), "wb") as f:
                f.write(b"Zelda 3\r\nSuper Metroid\r\n")
            tune = bytearray(66048)
            tune[0:33] = b"SNES-SPC700 Sound File Data v0.30"
            tune[48:53] = b"Title"
            with open(os.path.join(work, "tune.spc"), "wb") as f:
                f.write(tune)

            app = subprocess.Popen([program], cwd=work, env=env)
            x = display.Display(name)
            window = None
            deadline = time.monotonic() + 20
            while window is None and time.monotonic() < deadline:
                if app.poll() is not None:
                    print(f"FAIL: the program ended early with {app.returncode}")
                    return 1
                window = find_client(x, X)
                if window is None:
                    time.sleep(0.1)
            if window is None:
                print(f'FAIL: no window "{CAPTION}" appeared')
                return 1

            # The place settles once the frame is known: wait until it holds still.
            outer = outer_window(x, window)
            last, steady = None, 0
            deadline = time.monotonic() + 5
            while steady < 5 and time.monotonic() < deadline:
                geometry = outer.get_geometry()
                now = (geometry.x, geometry.y, geometry.width, geometry.height)
                steady = steady + 1 if now == last else 0
                last = now
                time.sleep(0.1)
            geometry = outer.get_geometry()
            left, top = geometry.x, geometry.y
            print(f"window {geometry.width}x{geometry.height} at {left},{top}")
            failures = []
            if geometry.width != 372:
                failures.append(f"outer width {geometry.width}, not 372")
            want_left = round(((SCREEN_W * 15 - 5580) // 2) / 15)
            want_top = round(((SCREEN_H * 15 - geometry.height * 15) // 2) / 15)
            if (left, top) != (want_left, want_top):
                failures.append(f"placed at {left},{top}, not centred at {want_left},{want_top}")

            protocols = x.intern_atom("WM_PROTOCOLS")
            delete = x.intern_atom("WM_DELETE_WINDOW")
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event)
            x.flush()
            try:
                code = app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                failures.append("the program did not end when its window was closed")
            else:
                if code != 0:
                    failures.append(f"the program ended with {code}")
            x.close()
            for failure in failures:
                print("FAIL:", failure)
            return 1 if failures else 0
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        if manager is not None:
            manager.terminate()
            manager.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
