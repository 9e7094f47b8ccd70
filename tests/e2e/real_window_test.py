#!/usr/bin/python3
"""Starts the real program under an Xvfb of its own, in a folder holding a
sound file and a song list, and checks the window as an X client sees it:
its caption, its outer width and its centred place, and opens its side
bar with a click, to the open width and centred again. Then closes it through
its window (WM_DELETE_WINDOW) and makes sure no process is left behind.
Runs once on the bare X server and, where openbox is installed, once more
under that window manager, whose frame the outer size and place include.
Then under a window manager of its own whose frame window holds an invisible
shadow, as weston's XWayland does, and which announces no frame extents:
there the client area keeps its whole size, since a frame no manager
announced is not counted. Where weston and Xwayland are installed, once more
under weston's XWayland itself, started as on a Wayland desktop: weston
leaves the frames to its clients, and the title bar Qt would draw has a
maximise button, so the program must come through XWayland, where weston
frames it. (Those managers place the window as they like, so its place is
not checked there.)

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
    if result == 0:
        result = run(program, window_manager="shadowed frame")
    if result == 0 and shutil.which("weston") and shutil.which("Xwayland"):
        result = run(program, window_manager="weston")
    return result


# The frame window of the shadowed manager: the client sits this far in, and
# the frame is this much larger (a shadow around a title bar, as weston draws).
SHADOW_LEFT, SHADOW_TOP, SHADOW_EXTRA_W, SHADOW_EXTRA_H = 38, 59, 76, 97


def shadowed_frame_manager(name):
    """A window manager that puts each window into a larger frame window and
    announces no frame extents; it grants every size the client asks for."""
    from Xlib import X, display, protocol
    x = display.Display(name)
    root = x.screen().root
    root.change_attributes(event_mask=X.SubstructureRedirectMask)
    x.sync()
    print("ready", flush=True)
    frames = {}

    def tell_place(client, left, top, width, height):
        # The synthetic ConfigureNotify by which a manager tells a client where it is on the screen.
        client.send_event(protocol.event.ConfigureNotify(
            window=client, event=client, above_sibling=X.NONE, x=left, y=top, width=width, height=height,
            border_width=0, override=False), event_mask=X.StructureNotifyMask)

    while True:
        event = x.next_event()
        if event.type == X.MapRequest:
            client = event.window
            size = client.get_geometry()
            frame = root.create_window(100, 100, size.width + SHADOW_EXTRA_W, size.height + SHADOW_EXTRA_H,
                                       0, X.CopyFromParent)
            client.reparent(frame, SHADOW_LEFT, SHADOW_TOP)
            frame.map()
            client.map()
            frames[client.id] = frame
            tell_place(client, 100 + SHADOW_LEFT, 100 + SHADOW_TOP, size.width, size.height)
        elif event.type == X.ConfigureRequest:
            client = event.window
            size = client.get_geometry()
            width = event.width if event.value_mask & X.CWWidth else size.width
            height = event.height if event.value_mask & X.CWHeight else size.height
            client.configure(width=width, height=height)
            if client.id in frames:
                frames[client.id].configure(width=width + SHADOW_EXTRA_W, height=height + SHADOW_EXTRA_H)
                tell_place(client, 100 + SHADOW_LEFT, 100 + SHADOW_TOP, width, height)
        x.flush()


def start_weston(runtime):
    """Starts weston headless with its XWayland; returns the process and the X display's name."""
    log = os.path.join(runtime, "weston.log")
    weston = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--socket=verrowin-test", "--xwayland",
         f"--width={SCREEN_W}", f"--height={SCREEN_H}", f"--log={log}"],
        env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and weston.poll() is None:
        try:
            with open(log) as f:
                for line in f:
                    if "xserver listening on display " in line:
                        return weston, line.split("display ")[-1].strip()
        except FileNotFoundError:
            pass
        time.sleep(0.1)
    return weston, None


def frame_extents(x, window):
    """The frame a window manager announced for window (left, right, top, bottom), or None."""
    extents = window.get_full_property(x.intern_atom("_NET_FRAME_EXTENTS"), 0)
    return tuple(extents.value) if extents is not None and len(extents.value) == 4 else None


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


# How long the program looks for a window manager's frame after its window shows.
FRAME_LOOK_SECONDS = 10


def settle(outer, window, not_before, deadline):
    """Waits until the window's place and size hold still for half a second, and until not_before."""
    last, steady = None, 0
    while (steady < 5 or time.monotonic() < not_before) and time.monotonic() < deadline:
        geometry = outer.get_geometry()
        inner = window.get_geometry()
        now = (geometry.x, geometry.y, geometry.width, geometry.height, inner.width, inner.height)
        steady = steady + 1 if now == last else 0
        last = now
        time.sleep(0.1)


def placement_failures(x, outer, window, window_manager):
    """What is wrong with the window's size and place now."""
    geometry = outer.get_geometry()
    left, top = geometry.x, geometry.y
    client = window.get_geometry()
    extents = frame_extents(x, window)
    failures = []
    # The client area is the artwork's height, and only an announced
    # frame takes from its width.
    frame_width = extents[0] + extents[1] if extents else 0
    if client.height != 273 or client.width + frame_width != 372:
        failures.append(f"client {client.width}x{client.height} in a frame of {extents}, "
                        "not 273 high and 372 wide with the frame")
    if window_manager not in ("weston", "shadowed frame"):
        if geometry.width != 372:
            failures.append(f"outer width {geometry.width}, not 372")
        want_left = round(((SCREEN_W * 15 - 5580) // 2) / 15)
        want_top = round(((SCREEN_H * 15 - geometry.height * 15) // 2) / 15)
        if (left, top) != (want_left, want_top):
            failures.append(f"placed at {left},{top}, not centred at {want_left},{want_top}")
    return failures


# A row across the song list, below its two lines: the list's dark green
# ground (RGB 00 40 00) from just inside its frame to short of its scroll bar.
SONG_ROW_Y, SONG_ROW_LEFT, SONG_ROW_RIGHT = 108, 420, 640
SONG_GROUND = (0x00, 0x40, 0x00)
# A strip just uncovered may be seen before the program has shown it; one
# that stays unshown this long, while the window slides on, was missed.
MISSED_AFTER = 0.05  # seconds


# The "Side Bar" box (4080,2280 twips) with room for its focus frame.
BOX_AREA = (266, 146, 30, 30)


def box_picture(window):
    from Xlib import X
    return window.get_image(*BOX_AREA, X.ZPixmap, 0xFFFFFFFF).data


def unpainted_strips(window, before_width):
    """Looks at the window again and again while it slides open: each strip
    the slide uncovers must soon show the song list, not what lay there
    before. Returns the failures and the last picture of the "Side Bar" box
    taken while the window slid."""
    from Xlib import X
    deadline = time.monotonic() + 10
    last_width, looks, unshown, box = before_width, 0, {}, None
    while time.monotonic() < deadline:
        width = window.get_geometry().width
        right = min(SONG_ROW_RIGHT, width)
        now = time.monotonic()
        if width < SONG_ROW_RIGHT:
            box = box_picture(window)
        if right > SONG_ROW_LEFT:
            looks += 1
            row = window.get_image(SONG_ROW_LEFT, SONG_ROW_Y, right - SONG_ROW_LEFT, 1, X.ZPixmap, 0xFFFFFFFF).data
            for i in range(right - SONG_ROW_LEFT):
                column = SONG_ROW_LEFT + i
                blue, green, red = row[4 * i], row[4 * i + 1], row[4 * i + 2]
                if (red, green, blue) == SONG_GROUND:
                    unshown.pop(column, None)
                elif now - unshown.setdefault(column, now) >= MISSED_AFTER:
                    return [f"while sliding, at {width} pixels wide, column {column} of the song list "
                            f"showed {red:02x}{green:02x}{blue:02x} for {MISSED_AFTER} s, not its ground"], box
        if width > SONG_ROW_RIGHT and width == last_width and not unshown:
            break
        last_width = width
    return ([] if looks else ["the song list was never seen while the window slid open"]), box


def side_bar_failures(x, X, outer, window, window_manager):
    """Opens the side bar with a click on its box, as a user does, and
    presses Space on the box while it slides (a click the slide refuses,
    which shows the box's focus frame): the song list shows in each strip the
    slide uncovers, the box shows its frame before the slide ends, the window
    ends at its open width, centred across the screen at the same height, and
    a manager's late answers to the slide's steps leave no other size behind."""
    from Xlib.ext import xtest
    before = outer.get_geometry()
    place = window.translate_coords(x.screen().root, 0, 0)
    # The box of "Side Bar" lies at 4080,2280 twips in the client area.
    xtest.fake_input(x, X.MotionNotify, x=-place.x + 279, y=-place.y + 160)
    xtest.fake_input(x, X.ButtonPress, 1)
    xtest.fake_input(x, X.ButtonRelease, 1)
    space = x.keysym_to_keycode(0x20)
    xtest.fake_input(x, X.KeyPress, space)
    xtest.fake_input(x, X.KeyRelease, space)
    x.sync()
    failures, sliding_box = unpainted_strips(window, before_width=window.get_geometry().width)
    settle(outer, window, time.monotonic() + 1, time.monotonic() + 10)
    if sliding_box is not None and sliding_box != box_picture(window):
        failures.append('the "Side Bar" box looked other than after the slide until the slide had nearly ended')
    geometry = outer.get_geometry()
    client = window.get_geometry()
    extents = frame_extents(x, window)
    frame_width = extents[0] + extents[1] if extents else 0
    if geometry.width != round(11060 / 15) or client.width + frame_width != geometry.width:
        failures.append(f"opened to an outer width of {geometry.width} (client {client.width}), not 737")
    if window_manager not in ("weston", "shadowed frame"):
        want_left = round(((SCREEN_W * 15 - geometry.width * 15) // 2) / 15)
        if (geometry.x, geometry.y) != (want_left, before.y):
            failures.append(f"opened at {geometry.x},{geometry.y}, not centred at {want_left},{before.y}")
    return failures


def run(program, window_manager) -> int:
    from Xlib import X, display, ext, protocol

    # python-xlib cannot take Xwayland's RANDR events, and nothing here needs them.
    ext.__extensions__ = [e for e in ext.__extensions__ if e[0] != "RANDR"]

    print(f"-- under {window_manager or 'no window manager'}")
    weston_runtime = tempfile.TemporaryDirectory()
    xvfb = None
    app = None
    manager = None
    try:
        if window_manager == "weston":
            os.chmod(weston_runtime.name, 0o700)
            manager, name = start_weston(weston_runtime.name)
            if name is None:
                print("FAIL: weston's XWayland did not start")
                return 1
        else:
            read_fd, write_fd = os.pipe()
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                 "-nolisten", "tcp"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_fd)
            with os.fdopen(read_fd) as pipe:
                number = pipe.readline().strip()
            if not number:
                print("FAIL: Xvfb did not start")
                return 1
            name = f":{number}"
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        if window_manager == "weston":
            # A Wayland session as the desktop sets it up, with no platform
            # chosen: on weston, which leaves the frames to its clients, the
            # program takes XWayland, so that the compositor frames it.
            for variable in ("QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"):
                env.pop(variable, None)
            env.update(XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY="verrowin-test")
        if window_manager == "shadowed frame":
            manager = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--shadowed-frame-manager", name],
                                       stdout=subprocess.PIPE, text=True)
            if manager.stdout.readline().strip() != "ready":
                print("FAIL: the shadowed frame manager did not start")
                return 1
        elif window_manager and window_manager != "weston":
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
            env["XDG_RUNTIME_DIR"] = weston_runtime.name if window_manager == "weston" else runtime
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
                print(f'FAIL: no window "{CAPTION}" appeared' + (" through XWayland" if window_manager == "weston" else ""))
                return 1

            # The place settles once the frame is known: wait until it holds
            # still, and at least two and a half seconds. A window manager
            # that is slow to announce its frame (a loaded machine) is waited
            # for as long as the program looks for the frame.
            outer = outer_window(x, window)
            shown = time.monotonic()
            settle(outer, window, shown + 2.5, shown + 8)
            failures = placement_failures(x, outer, window, window_manager)
            while failures and time.monotonic() < shown + FRAME_LOOK_SECONDS + 1:
                time.sleep(0.2)
                settle(outer, window, time.monotonic(), shown + FRAME_LOOK_SECONDS + 2)
                failures = placement_failures(x, outer, window, window_manager)
            geometry = outer.get_geometry()
            client = window.get_geometry()
            print(f"window {geometry.width}x{geometry.height} at {geometry.x},{geometry.y}, "
                  f"client {client.width}x{client.height}, frame extents {frame_extents(x, window) or 'not announced'}")

            if not failures and window_manager in (None, "openbox"):
                failures = side_bar_failures(x, X, outer, window, window_manager)
                geometry = outer.get_geometry()
                print(f"side bar open: window {geometry.width}x{geometry.height} at {geometry.x},{geometry.y}")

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
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        weston_runtime.cleanup()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--shadowed-frame-manager":
        shadowed_frame_manager(sys.argv[2])
    sys.exit(main())
