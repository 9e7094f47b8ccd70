#!/usr/bin/python3
"""Starts the real program under an Xvfb of its own, in a folder holding a
sound file and a song list, and checks the window as an X client sees it:
its caption, its outer width and its centred place. Then closes it through
its window (WM_DELETE_WINDOW) and makes sure no process is left behind.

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
        from Xlib import X, display, protocol
    except ImportError:
        print("SKIP: python3-xlib is not installed")
        return SKIP

    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    app = None
    try:
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            print("FAIL: Xvfb did not start")
            return 1
        name = f":{number}"
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)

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
                for child in x.screen().root.query_tree().children:
                    try:
                        mapped = child.get_attributes().map_state == X.IsViewable
                        if mapped and child.get_wm_name() == CAPTION:
                            window = child
                            break
                    except Exception:  # windows come and go while we look
                        continue
                else:
                    time.sleep(0.1)
            if window is None:
                print(f'FAIL: no window "{CAPTION}" appeared')
                return 1

            geometry = window.get_geometry()
            origin = window.translate_coords(x.screen().root, 0, 0)
            left, top = -origin.x, -origin.y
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
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
