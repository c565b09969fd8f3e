#!/usr/bin/env python3
"""Starts the application on an X server (run under xvfb-run), waits for its
main window, photographs it, closes it the way a window manager does
(WM_DELETE_WINDOW) and checks that the process ends by itself, cleanly, and
that its log lines went to the log, none to the terminal.
Then: SIGTERM and SIGINT quit in the same order; a box about the file given
on the command line comes over the main window; a map file given on the
command line opens in a window that shows it, and Alt+F (pressed through
XTEST) opens the File menu under the menu bar; -help, -h, --help, -v,
-version and --version print without a display, and an unknown option prints
the usage and ends with exit code 2 without one.

Usage: app_xvfb_check.py <executable> <output folder>
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, Xatom, display, error
from Xlib.ext import xtest
from Xlib.protocol import event

TITLE = "Floorwright"
WIDTH, HEIGHT = 1000, 600
START_DEADLINE_S = 120  # a loaded 2-core machine with a sanitizer build is slow
EXIT_DEADLINE_S = 15


def fail(message, *paths):
    print("FAIL:", message)
    for path in paths:
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                print("----", path, "----")
                print(f.read()[-20000:])
    sys.exit(1)


def window_name(d, win):
    for atom_name in ("_NET_WM_NAME", "WM_NAME"):
        atom = d.intern_atom(atom_name)
        try:
            prop = win.get_full_property(atom, X.AnyPropertyType)
        except error.XError:
            return None
        if prop is not None and prop.value:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    return None


def find_windows(d):
    """The mapped top-level windows titled TITLE."""
    found = []
    stack = [d.screen().root]
    while stack:
        win = stack.pop()
        try:
            tree = win.query_tree()
        except error.XError:
            continue
        for child in tree.children:
            try:
                attrs = child.get_attributes()
            except error.XError:
                continue
            if attrs.map_state == X.IsViewable and window_name(d, child) == TITLE:
                found.append(child)
            stack.append(child)
    return found


def find_window(d):
    """The main window: the mapped window titled TITLE that is no dialog's."""
    for win in find_windows(d):
        try:
            if win.get_wm_transient_for() is None:
                return win
        except error.XError:
            continue
    return None


def wait_for(pred, seconds, interval=0.05):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = pred()
        if value:
            return value
        time.sleep(interval)
    return pred()


def screenshot(win, path):
    """Writes the window's pixels as a PPM file; returns the number of
    distinct colours."""
    geom = win.get_geometry()
    image = win.get_image(0, 0, geom.width, geom.height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    bpp = len(data) // (geom.width * geom.height)
    colours = set()
    rgb = bytearray()
    for i in range(0, geom.width * geom.height * bpp, bpp):
        b, g, r = data[i], data[i + 1], data[i + 2]
        rgb += bytes((r, g, b))
        colours.add((r, g, b))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (geom.width, geom.height))
        f.write(rgb)
    return len(colours)


def root_region(d, win, x, y, width, height):
    """The screen's pixels of a rectangle of the window, as bytes; the root
    window's image holds the menus that open over it."""
    root = d.screen().root
    origin = win.translate_coords(root, 0, 0)
    image = root.get_image(-origin.x + x, -origin.y + y, width, height, X.ZPixmap, 0xFFFFFFFF)
    return bytes(image.data)


def press_keys(d, win, *keysyms):
    """Presses the keys together and lets them go, as a user does."""
    geom = win.get_geometry()
    root = d.screen().root
    origin = win.translate_coords(root, 0, 0)
    xtest.fake_input(d, X.MotionNotify, x=-origin.x + geom.width // 2,
                     y=-origin.y + geom.height // 2)
    win.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    codes = [d.keysym_to_keycode(XK.string_to_keysym(k)) for k in keysyms]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def save_region_ppm(data, width, height, path):
    bpp = len(data) // (width * height)
    rgb = bytearray()
    for i in range(0, width * height * bpp, bpp):
        rgb += bytes((data[i + 2], data[i + 1], data[i]))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(rgb)


def main():
    exe, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for scenario in (check_close, check_quiet_start, check_sigterm, check_box_over_window,
                     check_map_file, check_help):
        home = tempfile.mkdtemp(prefix="fw-xvfb-home-")
        try:
            scenario(exe, out_dir, home)
        finally:
            shutil.rmtree(home, ignore_errors=True)


class App:
    """The application started in a home folder of its own, its core log in
    <out_dir>/<name>-core.log and what it prints in <out_dir>/<name>.out."""

    def __init__(self, exe, out_dir, home, name, args=(), display=True, log=True, env_extra=None):
        """The error output goes with the rest, unless display is False: then
        it goes to <out_dir>/<name>.err, and env_extra is set after the
        display and platform are taken away."""
        config = os.path.join(home, ".config")
        os.makedirs(os.path.join(config, "Quorvane"))
        # The core log goes to a file of its own and takes Qt's messages too.
        self.core_log = os.path.join(out_dir, name + "-core.log")
        if os.path.exists(self.core_log):
            os.remove(self.core_log)
        self.settings = os.path.join(config, "Quorvane", "Floorwright.conf")
        if log:
            with open(self.settings, "w") as f:
                f.write("[Logging]\ntype=File\nlevel=Verbose\nisIncludeGui=true\nfileName=%s\n"
                        % self.core_log)
        env = dict(os.environ)
        env.update(HOME=home, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
                   ASAN_OPTIONS="detect_leaks=0:" + env.get("ASAN_OPTIONS", ""))
        env.pop("XDG_RUNTIME_DIR", None)
        if not display:
            for variable in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"):
                env.pop(variable, None)
            env.update(env_extra or {})
        self.out_path = os.path.join(out_dir, name + ".out")
        self.err_path = os.path.join(out_dir, name + ".err")
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.proc = subprocess.Popen([exe] + list(args), env=env, stdout=out,
                                         stderr=subprocess.STDOUT if display else err, cwd=home)

    def fail(self, message):
        if self.proc.poll() is None:
            self.proc.kill()
        fail(message, self.out_path, self.err_path, self.core_log)

    def printed(self):
        with open(self.out_path, errors="replace") as f:
            return f.read()

    def printed_errors(self):
        with open(self.err_path, errors="replace") as f:
            return f.read()

    def logged(self):
        if not os.path.exists(self.core_log):
            return ""
        with open(self.core_log, errors="replace") as f:
            return f.read()

    def main_window(self, d):
        win = wait_for(lambda: self.proc.poll() is None and find_window(d), START_DEADLINE_S, 0.2)
        if self.proc.poll() is not None:
            self.fail("the application ended early with %s" % self.proc.returncode)
        if not win:
            self.fail("no window titled %r appeared" % TITLE)
        return win

    def wait_for_clean_end(self, how):
        """The process ends by itself with exit code 0 after an orderly quit."""
        try:
            code = self.proc.wait(timeout=EXIT_DEADLINE_S)
        except subprocess.TimeoutExpired:
            self.fail("the application did not end within %d s of the %s" % (EXIT_DEADLINE_S, how))
        if code != 0:
            self.fail("exit code %d after the %s" % (code, how))
        text = self.printed() + self.logged()
        for line in ("FWEMainWindow::closeEvent()", "FWEMainWindow::closeEvent() calling super",
                     "execution complete", "Deletion complete."):
            if line not in text:
                self.fail("the log lacks %r" % line)
        if "ASSERT" in text:
            self.fail("the log holds an assertion")
        with open(self.settings, errors="replace") as f:
            if "windowState=" not in f.read():
                self.fail("the window state is not in the settings after the %s" % how)


def send_close(d, win):
    """What a window manager sends when the user closes the window."""
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=win, client_type=protocols,
                                  data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(message, event_mask=X.NoEventMask)
    d.flush()


def check_close(exe, out_dir, home):
    """The main window opens at its size, shows something, and its close ends
    the application cleanly."""
    app = App(exe, out_dir, home, "Floorwright")
    d = display.Display()
    win = app.main_window(d)
    size = wait_for(lambda: (lambda g: (g.width, g.height) == (WIDTH, HEIGHT) and g)(
        win.get_geometry()), 30)
    if not size:
        g = win.get_geometry()
        app.fail("window is %dx%d, not %dx%d" % (g.width, g.height, WIDTH, HEIGHT))

    shot = os.path.join(out_dir, "Floorwright.ppm")
    colours = wait_for(lambda: screenshot(win, shot) > 1 and screenshot(win, shot), 30, 0.5)
    if not colours:
        app.fail("the screenshot is one flat colour")
    print("screenshot %s: %d colours" % (shot, colours))
    # The OpenGL stack (a software renderer here) is for the web window
    # alone: a start without it loads none.
    with open("/proc/%d/maps" % app.proc.pid) as f:
        mapped = {line.split()[-1] for line in f if "/" in line}
    drivers = sorted(path for path in mapped
                     if any(name in path for name in ("_dri.so", "libLLVM", "libgallium")))
    if drivers:
        app.fail("the start loads the OpenGL stack: %s" % ", ".join(drivers))
    print("PASS: the start loads no OpenGL driver")
    # Nor the web engine: the web window's library loads it when it opens.
    web = sorted(path for path in mapped if "WebEngine" in path or "libFWEWeb" in path)
    if web:
        app.fail("the start loads the web engine: %s" % ", ".join(web))
    print("PASS: the start loads no web engine library")

    send_close(d, win)
    app.wait_for_clean_end("close")
    print("PASS: window %dx%d titled %r, closed, exit code 0" % (WIDTH, HEIGHT, TITLE))
    # The log gets what the start wrote before the log was set up; the
    # terminal gets none of it.
    early = "KxQEnv::ctor() created timer"
    if early not in app.logged():
        app.fail("the log lacks %r" % early)
    if early in app.printed() or "FWEditorMain" in app.printed():
        app.fail("the start prints log lines on the terminal")
    print("PASS: the start's log lines are in the log, not on the terminal")


def check_quiet_start(exe, out_dir, home):
    """With the log preferences a first start has, a start and a close print
    nothing on the terminal."""
    app = App(exe, out_dir, home, "Floorwright-quiet", log=False)
    d = display.Display()
    win = app.main_window(d)
    send_close(d, win)
    try:
        code = app.proc.wait(timeout=EXIT_DEADLINE_S)
    except subprocess.TimeoutExpired:
        app.fail("the application did not end after the close")
    if code != 0 or app.printed():
        app.fail("exit code %d, and the terminal got %r" % (code, app.printed()[:2000]))
    print("PASS: a start and a close print nothing on the terminal")


def check_sigterm(exe, out_dir, home):
    """SIGTERM (a logout, a shutdown) quits as the close does. The command
    line's errors are one line each on the terminal and in the log."""
    missing = os.path.join(home, "gone.map")
    app = App(exe, out_dir, home, "Floorwright-sigterm", [missing, "stray"])
    d = display.Display()
    app.main_window(d)
    app.proc.send_signal(signal.SIGTERM)
    app.wait_for_clean_end("SIGTERM")
    if "FWEQuitSignalNotifier received SIGTERM, quitting" not in app.logged():
        app.fail("the log does not tell of the SIGTERM")
    printed = app.printed().splitlines()
    for line in ("Floorwright: unrecognized command line option stray",
                 "Floorwright: the file %s does not exist" % missing):
        if printed.count(line) != 1:
            app.fail("%r is printed %d times, not once" % (line, printed.count(line)))
        if app.logged().count(line) != 1:
            app.fail("%r is logged %d times, not once" % (line, app.logged().count(line)))
    print("PASS: SIGTERM quits in order, exit code 0, window state saved")


def check_box_over_window(exe, out_dir, home):
    """A file of a type the application does not open gets a box over the
    main window, not before it; SIGINT then quits in order."""
    notes = os.path.join(home, "notes.txt")
    with open(notes, "w") as f:
        f.write("not a map\n")
    app = App(exe, out_dir, home, "Floorwright-box", [notes])
    d = display.Display()

    def box_over_main_window():
        for win in find_windows(d):
            try:
                parent = win.get_wm_transient_for()
                if parent is not None and parent.get_attributes().map_state == X.IsViewable:
                    return win
            except error.XError:
                continue
        return None

    box = wait_for(lambda: app.proc.poll() is None and box_over_main_window(),
                   START_DEADLINE_S, 0.2)
    if not box:
        app.fail("no box over a shown main window")
    send_close(d, box)
    if not wait_for(lambda: box_over_main_window() is None, 30):
        app.fail("the box stays")
    app.proc.send_signal(signal.SIGINT)
    app.wait_for_clean_end("SIGINT")
    print("PASS: the box about the file comes over the main window; SIGINT quits in order")


def write_plant_map(path):
    """A small map: walls as lines and points, a few goals and a forbidden
    area."""
    points = [(x, y) for x in range(0, 20001, 250) for y in (0, 15000)]
    points += [(x, y) for x in (0, 20000) for y in range(0, 15001, 250)]
    lines = [(0, 0, 20000, 0), (20000, 0, 20000, 15000), (20000, 15000, 0, 15000),
             (0, 15000, 0, 0), (5000, 0, 5000, 9000), (12000, 6000, 12000, 15000)]
    text = ["2D-Map-Ex4",
            "MinPos: 0 0", "MaxPos: 20000 15000", "NumPoints: %d" % len(points),
            "PointsAreSorted: false", "Resolution: 100",
            "LineMinPos: 0 0", "LineMaxPos: 20000 15000", "NumLines: %d" % len(lines),
            "LinesAreSorted: false",
            'Cairn: Goal 2500 2500 0.000000 "" ICON "Dock area"',
            'Cairn: Goal 17000 12000 90.000000 "" ICON "Packing"',
            'Cairn: ForbiddenArea 0 0 0.000000 "" ICON "Press" 8000 3000 10000 5000',
            "LINES"]
    text += ["%d %d %d %d" % s for s in lines]
    text.append("DATA")
    text += ["%d %d" % p for p in points]
    with open(path, "w") as f:
        f.write("\n".join(text) + "\n")


def check_map_file(exe, out_dir, home):
    """A map file on the command line opens in a map window that shows the
    map: the document area is not one flat colour. Then the close."""
    plant = os.path.join(home, "plant.map")
    write_plant_map(plant)
    app = App(exe, out_dir, home, "Floorwright-map", [plant])
    d = display.Display()
    win = app.main_window(d)
    geom = wait_for(lambda: win.get_geometry(), 30)
    if not wait_for(lambda: "FWEEditMapWindow::handleMapDataReadComplete()" in app.logged(),
                    START_DEADLINE_S, 0.2):
        app.fail("the map was not read")
    shot = os.path.join(out_dir, "Floorwright-map.ppm")

    def document_colours():
        # Below the menus and the main and map tool bars, above the status
        # bar, left of the side pane: the map view alone.
        g = win.get_geometry()
        top, bottom, width = 210, g.height - 40, g.width // 2
        image = win.get_image(20, top, width, bottom - top, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        bpp = len(data) // (width * (bottom - top))
        return len({bytes(data[i:i + 3]) for i in range(0, len(data), bpp)})

    colours = wait_for(lambda: document_colours() > 2 and document_colours(), 60, 0.5)
    screenshot(win, shot)
    if not colours:
        app.fail("the document area is one flat colour (see %s)" % shot)
    print("map window screenshot %s: %d colours in the document area" % (shot, colours))

    # Alt+F opens the File menu: the screen under the menu bar changes.
    region = (0, 25, 320, 320)
    before = root_region(d, win, *region)
    save_region_ppm(before, region[2], region[3], os.path.join(out_dir, "Floorwright-menu0.ppm"))
    opened = None
    for _ in range(3):
        press_keys(d, win, "Alt_L", "f")
        opened = wait_for(lambda: root_region(d, win, *region) != before, 10, 0.2)
        if opened:
            break
    after = root_region(d, win, *region)
    save_region_ppm(after, region[2], region[3], os.path.join(out_dir, "Floorwright-menu1.ppm"))
    if not opened:
        app.fail("Alt+F changes nothing under the menu bar")
    press_keys(d, win, "Escape")
    print("PASS: Alt+F opens the File menu")
    send_close(d, win)
    app.wait_for_clean_end("close")
    print("PASS: plant.map opens in a window that shows it (%dx%d)" % (geom.width, geom.height))


def check_help(exe, out_dir, home):
    """Each option that only prints ends at once with its text, and an
    unknown option with the usage on the error output and exit code 2, all
    with neither a display nor a platform named, and no window. Without a
    display (none named, or one that does not answer) the start says so and
    how to run without one, and ends with exit code 1: no abort."""
    usage = "Usage: Floorwright [FILE]"
    version = "Floorwright 4.7.7\n"
    # Arguments, exit code, what it prints first, environment.
    cases = [([option], 0, usage, {}) for option in ("--help", "-h", "-help")]
    cases += [([option], 0, version, {}) for option in ("--version", "-v", "-version")]
    # An unknown option is no file name, wherever it stands, and wins over
    # an option that only prints.
    cases += [(args, 2, "Floorwright: unrecognized command line option %s\n%s" % (bad, usage), {})
              for args, bad in ((["--bogus"], "--bogus"), (["plant.map", "-x", "--help"], "-x"))]
    how = ("To run it without a desktop, start it under a virtual X server\n"
           "(xvfb-run -a Floorwright) or with QT_QPA_PLATFORM=offscreen (nothing is shown).\n")
    cases += [([], 1, "Floorwright cannot open a display: %s.\n%s" % (why, how), extra)
              for why, extra in (("DISPLAY is not set", {}),
                                 ("the display :4711 cannot be opened", {"DISPLAY": ":4711"}))]
    for number, (args, expected_code, text, extra) in enumerate(cases):
        name = "Floorwright-args%d" % number
        shown_args = " ".join(args) or "a start without a display (%s)" % (extra or "none named")
        app = App(exe, out_dir, os.path.join(home, str(number)), name, args, display=False,
                  env_extra=extra)
        try:
            code = app.proc.wait(timeout=START_DEADLINE_S)
        except subprocess.TimeoutExpired:
            app.fail("%s did not end" % shown_args)
        # What only prints goes to the output, an error to the error output.
        out, err = app.printed(), app.printed_errors()
        shown, elsewhere = (out, err) if expected_code == 0 else (err, out)
        if code != expected_code or not shown.startswith(text) or elsewhere or \
                "Reinstalling" in err:
            app.fail("%s gives exit code %d, output %r, error output %r"
                     % (shown_args, code, out[:300], err[:300]))
        if "does not exist" in shown or app.logged():
            app.fail("%s went on past the command line: %r" % (shown_args, shown[:300]))
        print("PASS: %s ends with %d and prints %r" % (shown_args, code, text[:60]))


if __name__ == "__main__":
    main()
