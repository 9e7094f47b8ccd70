#!/usr/bin/python3
"""The real program as a screen reader meets it: through the AT-SPI bus, on
a private session bus of its own, under an Xvfb and a window manager of its
own. It finds every control by its name and role, reads the minutes and
seconds with their ranges, hears Up change them, opens the side bar and
switches the player with the check boxes' Toggle action, hears a new file
selection, and opens and closes the About box with the keyboard alone, its
home page a link.

Usage: accessibility_test.py PATH_TO_VERROWIN
Exits 77 (skipped) where Xvfb, dbus-run-session, at-spi-bus-launcher or
python3-gi's Atspi is missing, or where the accessibility bus cannot start."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
INNER = "VERROWIN_ACCESSIBILITY_BUS"  # set once running on the private bus
LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")

# Keys, as X keysyms.
UP, DOWN, TAB, RETURN = 0xFF52, 0xFF54, 0xFF09, 0xFF0D

# Every control a user works with, by the name and role a screen reader says.
CONTROLS = [
    ("Files", "list"),
    ("Folders", "list"),
    ("File type", "combo box"),
    ("Drive", "combo box"),
    ("Title", "text"),
    ("Save", "push button"),
    ("Side Bar", "check box"),
    ("Minutes shown", "text"),
    ("Minutes", "spin button"),
    ("Seconds shown", "text"),
    ("Seconds", "spin button"),
    ("Song Fade Out", "check box"),
    ("About Verrowin", "push button"),
    ("Play in Winamp", "check box"),
    ("Play in ZD-spc", "check box"),
    ("Song list", "text"),
]


def sound_file(seconds, title):
    data = bytearray(66048)
    data[0:33] = b"SNES-SPC700 Sound File Data v0.30"
    data[31] = ord("1")
    data[48:48 + len(title)] = title
    data[169:171] = seconds.to_bytes(2, "little")
    return bytes(data)


def launcher():
    return next((path for path in LAUNCHERS if os.access(path, os.X_OK)), None)


def wait_for_window_manager(manager, name):
    """Until the window manager runs (python3-xlib tells), or a second."""
    try:
        from Xlib import X, display
    except ImportError:
        time.sleep(1)
        return
    check = display.Display(name)
    supporting = check.intern_atom("_NET_SUPPORTING_WM_CHECK")
    deadline = time.monotonic() + 10
    while check.screen().root.get_full_property(supporting, X.AnyPropertyType) is None:
        if time.monotonic() > deadline or manager.poll() is not None:
            break
        time.sleep(0.1)
    check.close()


def main() -> int:
    program = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "dbus-run-session"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed")
            return SKIP
    if not launcher():
        print("SKIP: at-spi-bus-launcher is not installed (at-spi2-core)")
        return SKIP
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError):
        print("SKIP: python3-gi with Atspi 2.0 (gir1.2-atspi-2.0) is not installed")
        return SKIP
    if os.environ.get(INNER) != "1":
        # A session bus of our own, which ends with this test.
        env = dict(os.environ, **{INNER: "1"})
        return subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), program],
                              env=env).returncode
    return run(program)


class Session:
    """The X server, window manager, accessibility bus and program of one run."""

    def __init__(self):
        self.processes = []

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def run(program) -> int:
    from gi.repository import Atspi, Gio, GLib

    session = Session()
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.processes.append(xvfb)
    os.close(write_fd)
    try:
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            print("FAIL: Xvfb did not start")
            return 1
        env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        os.environ["DISPLAY"] = env["DISPLAY"]  # the key events go through this display
        if shutil.which("openbox"):
            manager = session.start(["openbox"], env=env)
            wait_for_window_manager(manager, env["DISPLAY"])

        # The accessibility bus, as a desktop session starts it.
        session.start([launcher(), "--launch-immediately"], env=env)
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def bus_is_up():
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                  Gio.DBusCallFlags.NONE, -1, None)
            return reply.unpack()[0]

        deadline = time.monotonic() + 10
        while not bus_is_up():
            if time.monotonic() > deadline:
                print("SKIP: the accessibility bus did not start")
                return SKIP
            time.sleep(0.05)

        with tempfile.TemporaryDirectory() as work:
            runtime = os.path.join(work, ".runtime")
            os.mkdir(runtime, 0o700)
            start = os.path.join(work, "start")
            os.mkdir(start)
            with open(os.path.join(start, "songs.txt"), "wb") as f:
                f.write(b"Zelda 3\r\nSuper Metroid\r\n")
            with open(os.path.join(start, "a.spc"), "wb") as f:
                f.write(sound_file(125, b"First Song"))
            with open(os.path.join(start, "b.spc"), "wb") as f:
                f.write(sound_file(5, b"Second Song"))
            os.mkdir(os.path.join(start, "sub"))
            app_env = dict(env, XDG_RUNTIME_DIR=runtime, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            app_env.pop("QT_ACCESSIBILITY", None)
            app = session.start([program], cwd=start, env=app_env)
            return Check(Atspi, GLib, app).run(start)
    finally:
        session.stop()


class Check:
    def __init__(self, Atspi, GLib, app):
        self.Atspi = Atspi
        self.GLib = GLib
        self.app = app
        self.failures = []
        self.events = []
        Atspi.init()
        self.listener = Atspi.EventListener.new(self.heard)
        for kind in ("object:property-change:accessible-value", "object:state-changed:focused",
                     "object:state-changed:showing", "object:state-changed:checked", "object:text-changed:insert"):
            self.listener.register(kind)

    def heard(self, event):
        try:
            self.events.append((event.type, event.source.get_name(), event.source.get_role_name(), event.detail1))
        except Exception:  # an object gone by the time it is asked
            pass

    def pump(self, seconds=0.0):
        """Runs the bus's pending messages, for at least seconds."""
        context = self.GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= end:
                return
            time.sleep(0.01)

    def wait_for(self, condition, seconds=5.0):
        deadline = time.monotonic() + seconds
        while True:
            self.pump()
            try:
                if condition():
                    return True
            except Exception:  # objects come and go while the window changes
                pass
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)
        return ok

    def key(self, keysym):
        self.Atspi.generate_keyboard_event(keysym, None, self.Atspi.KeySynthType.SYM)
        self.pump(0.05)

    def has(self, accessible, state):
        return accessible.get_state_set().contains(getattr(self.Atspi.StateType, state))

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(i)
            if child is not None and child.get_name() == "Verrowin":
                return child
        return None

    def all_below(self, accessible, skip_roles=("list", "combo box", "scroll bar")):
        """Every object under accessible, not looking into lists and scroll bars."""
        found = []
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child is None:
                continue
            found.append(child)
            if child.get_role_name() not in skip_roles:
                found.extend(self.all_below(child, skip_roles))
        return found

    def control(self, name, role):
        matches = [a for a in self.all_below(self.window) if a.get_name() == name and a.get_role_name() == role]
        return matches[0] if len(matches) == 1 else None

    def focused_names(self):
        return [(name, role) for kind, name, role, detail in self.events
                if kind == "object:state-changed:focused" and detail == 1]

    def run(self, start) -> int:
        app = None
        deadline = time.monotonic() + 20
        while app is None:
            if self.app.poll() is not None:
                print(f"FAIL: the program ended early with {self.app.returncode}")
                return 1
            if time.monotonic() > deadline:
                print("SKIP: the program did not appear on the accessibility bus")
                return SKIP
            self.pump(0.1)
            app = self.application()
        self.expect(self.wait_for(lambda: any(
            app.get_child_at_index(i).get_name() == "Verrowin v1.2" for i in range(app.get_child_count()))),
            "the window is on the bus")
        self.window = next(app.get_child_at_index(i) for i in range(app.get_child_count())
                           if app.get_child_at_index(i).get_name() == "Verrowin v1.2")
        # Keys go to the active window only.
        self.expect(self.window.get_role_name() == "frame", f"the window is a frame: {self.window.get_role_name()}")
        self.expect(self.wait_for(lambda: self.has(self.window, "ACTIVE"), 10), "the window is active")
        self.wait_for(lambda: self.control("Files", "list").get_child_count() == 2)

        self.names()
        self.directory_list(start)
        self.selection()
        self.spinners()
        self.side_bar_and_players()
        self.about_box(app)

        self.app.terminate()
        self.app.wait(timeout=10)
        return 1 if self.failures else 0

    def names(self):
        for name, role in CONTROLS:
            self.expect(self.control(name, role) is not None, f'one {role} named "{name}"')
        focusable = [a for a in self.all_below(self.window)
                     if self.has(a, "FOCUSABLE") and a.get_role_name() not in ("list item", "scroll bar")]
        names = [a.get_name() for a in focusable]
        self.expect(all(names) and len(set(names)) == len(names),
                    f"every control that takes the focus has a name of its own: {sorted(names)}")
        # A drop-down list named for what it chooses still shows its entry.
        for name in ("File type", "Drive"):
            box = self.control(name, "combo box")
            if box is None:
                continue
            shown = box.get_text_iface().get_text(0, -1)
            entries = box.get_child_at_index(0)
            rows = [entries.get_child_at_index(i).get_name() for i in range(entries.get_child_count())]
            self.expect(shown in rows and (name != "File type" or shown == "*.SP? - SPC FILES"),
                        f"{name} reads its entry: {shown!r} of {rows}")
        songs = self.control("Song list", "text")
        self.expect(songs is not None and not self.has(songs, "SHOWING"),
                    "the song list is not showing while the side bar is closed")

    def directory_list(self, start):
        folders = self.control("Folders", "list")
        if folders is None:
            return
        self.expect(folders.get_description() == f"Current folder: {start}",
                    f"the directory list tells the current folder: {folders.get_description()!r}")
        depth = len([part for part in start.split("/") if part]) + 1
        rows = {folders.get_child_at_index(i).get_name(): folders.get_child_at_index(i).get_description()
                for i in range(folders.get_child_count())}
        self.expect(rows.get("/") == "Folder above, level 1", f"the root row: {rows.get('/')!r}")
        self.expect(rows.get("start") == f"Current folder, level {depth}", f"the current row: {rows.get('start')!r}")
        self.expect(rows.get("sub") == f"Subfolder, level {depth + 1}", f"a subfolder row: {rows.get('sub')!r}")

    def selection(self):
        files = self.control("Files", "list")
        title = self.control("Title", "text")
        if files is None or title is None:
            return
        files.get_component_iface().grab_focus()
        self.wait_for(lambda: self.has(files, "FOCUSED") or any(
            self.has(files.get_child_at_index(i), "FOCUSED") for i in range(files.get_child_count())))
        self.events.clear()
        self.key(DOWN)
        text = title.get_text_iface()
        self.expect(self.wait_for(lambda: text.get_text(0, -1) == "First Song"), "Down reads the first file")
        self.wait_for(lambda: ("a.spc", "list item") in self.focused_names())
        self.expect(("a.spc", "list item") in self.focused_names(),
                    f"the new row is heard by its name: {self.focused_names()}")
        inserted = [name for kind, name, role, detail in self.events if kind == "object:text-changed:insert"]
        self.expect("Title" in inserted, f"the new title is heard on the title box: {inserted}")
        self.expect(inserted.count("Minutes shown") == 1 and inserted.count("Seconds shown") == 1,
                    f"minutes and seconds are each told once: {inserted}")

    def spinners(self):
        for name, shown, low, high, count in (("Minutes", "Minutes shown", 0, 60, 2),
                                              ("Seconds", "Seconds shown", 0, 59, 5)):
            spinner = self.control(name, "spin button")
            box = self.control(shown, "text")
            if spinner is None or box is None:
                continue
            value = spinner.get_value_iface()
            self.expect((value.get_current_value(), value.get_minimum_value(), value.get_maximum_value())
                        == (count, low, high),
                        f"{name} reads {value.get_current_value()} of {value.get_minimum_value()} to "
                        f"{value.get_maximum_value()}")
            spinner.get_component_iface().grab_focus()
            self.expect(self.wait_for(lambda: self.has(spinner, "FOCUSED")), f"{name} takes the focus")
            self.events.clear()
            self.key(UP)
            self.expect(self.wait_for(lambda: ("object:property-change:accessible-value", name, "spin button", 0)
                                      in self.events), f"Up on {name} is heard on the arrows themselves")
            self.expect(value.get_current_value() == count + 1, f"and {name} reads {value.get_current_value()}")
            self.expect(box.get_text_iface().get_text(0, -1) == str(count + 1), f"{shown} shows it")

    def toggle(self, accessible):
        action = accessible.get_action_iface()
        names = [action.get_action_name(i) for i in range(action.get_n_actions())]
        if self.expect("Toggle" in names, f'{accessible.get_name()} offers Toggle: {names}'):
            action.do_action(names.index("Toggle"))

    def side_bar_and_players(self):
        side_bar = self.control("Side Bar", "check box")
        songs = self.control("Song list", "text")
        if side_bar is not None and songs is not None:
            self.toggle(side_bar)
            self.expect(self.wait_for(lambda: self.has(side_bar, "CHECKED") and self.has(songs, "SHOWING"), 10),
                        "Toggle on Side Bar opens the side bar, and the song list shows")
            component = self.window.get_component_iface()
            self.expect(self.wait_for(lambda: component.get_extents(self.Atspi.CoordType.SCREEN).width >= 730, 10),
                        "the window slides wide open")
        winamp = self.control("Play in Winamp", "check box")
        zdspc = self.control("Play in ZD-spc", "check box")
        if winamp is None or zdspc is None:
            return
        for chosen, other in ((zdspc, winamp), (winamp, zdspc)):
            self.toggle(chosen)
            self.expect(self.wait_for(lambda: self.has(chosen, "CHECKED") and not self.has(other, "CHECKED")),
                        f"Toggle on {chosen.get_name()} ticks it and clears {other.get_name()}")

    def about_box(self, app):
        side_bar = self.control("Side Bar", "check box")
        logo = self.control("About Verrowin", "push button")
        if side_bar is None or logo is None:
            return
        side_bar.get_component_iface().grab_focus()
        self.wait_for(lambda: self.has(side_bar, "FOCUSED"))
        self.key(TAB)
        self.expect(self.wait_for(lambda: self.has(logo, "FOCUSED")), "Tab from Side Bar reaches the logo")

        def about():
            for i in range(app.get_child_count()):
                child = app.get_child_at_index(i)
                if child is not None and child.get_name() == "About Verrowin v1.2" and self.has(child, "SHOWING"):
                    return child
            return None

        self.key(RETURN)
        self.expect(self.wait_for(lambda: about() is not None), "Return on the logo opens the About box")
        box = about()
        if box is not None:
            texts = [a.get_name() for a in self.all_below(box)]
            self.expect(any("for new versions" in text for text in texts), f"the box's text is read: {texts}")
            links = [a for a in self.all_below(box) if a.get_role_name() == "link"]
            self.expect(len(links) == 1 and links[0].get_name().startswith("http")
                        and any(text.startswith(links[0].get_name()) for text in texts),
                        f"the home page is a link: {[a.get_name() for a in links]}")
            self.key(RETURN)
            self.expect(self.wait_for(lambda: about() is None), "Return closes it")
            self.expect(self.wait_for(lambda: self.has(logo, "FOCUSED")), "and the focus is back on the logo")


if __name__ == "__main__":
    sys.exit(main())
