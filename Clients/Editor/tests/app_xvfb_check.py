#!/usr/bin/env python3
"""Starts the application on an X server (run under xvfb-run), waits for its
main window, photographs it, closes it the way a window manager does
(WM_DELETE_WINDOW) and checks that the process ends by itself, cleanly.

Usage: app_xvfb_check.py <executable> <output folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

TITLE = "Floorwright"
WIDTH, HEIGHT = 1000, 600
START_DEADLINE_S = 120  # a loaded 2-core machine with a sanitizer build is slow
EXIT_DEADLINE_S = 15


def fail(message, log_path=None):
    print("FAIL:", message)
    if log_path:
        for path in (log_path, os.path.join(os.path.dirname(log_path), "Floorwright-core.log")):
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


def find_window(d):
    """The mapped top-level window titled TITLE, or None."""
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
                return child
            stack.append(child)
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


def main():
    exe, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    home = tempfile.mkdtemp(prefix="fw-xvfb-home-")
    try:
        run(exe, out_dir, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def run(exe, out_dir, home):
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(config, "Quorvane"))
    # The core log goes to a file of its own and takes Qt's messages too.
    core_log = os.path.join(out_dir, "Floorwright-core.log")
    if os.path.exists(core_log):
        os.remove(core_log)
    with open(os.path.join(config, "Quorvane", "Floorwright.conf"), "w") as f:
        f.write("[Logging]\ntype=File\nlevel=Verbose\nisIncludeGui=true\nfileName=%s\n"
                % core_log)
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
               ASAN_OPTIONS="detect_leaks=0:" + env.get("ASAN_OPTIONS", ""))
    env.pop("XDG_RUNTIME_DIR", None)
    log_path = os.path.join(out_dir, "Floorwright.out")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([exe], env=env, stdout=log, stderr=subprocess.STDOUT,
                                cwd=home)
    d = display.Display()
    win = wait_for(lambda: proc.poll() is None and find_window(d), START_DEADLINE_S, 0.2)
    if proc.poll() is not None:
        fail("the application ended early with %s" % proc.returncode, log_path)
    if not win:
        proc.kill()
        fail("no window titled %r appeared" % TITLE, log_path)

    size = wait_for(lambda: (lambda g: (g.width, g.height) == (WIDTH, HEIGHT) and g)(
        win.get_geometry()), 30)
    if not size:
        g = win.get_geometry()
        proc.kill()
        fail("window is %dx%d, not %dx%d" % (g.width, g.height, WIDTH, HEIGHT), log_path)

    shot = os.path.join(out_dir, "Floorwright.ppm")
    colours = wait_for(lambda: screenshot(win, shot) > 1 and screenshot(win, shot), 30, 0.5)
    if not colours:
        proc.kill()
        fail("the screenshot is one flat colour", log_path)
    print("screenshot %s: %d colours" % (shot, colours))

    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=win, client_type=protocols,
                                  data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(message, event_mask=X.NoEventMask)
    d.flush()
    try:
        code = proc.wait(timeout=EXIT_DEADLINE_S)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the application did not end within %d s of the close" % EXIT_DEADLINE_S,
             log_path)
    text = ""
    for path in (log_path, core_log):
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                text += f.read()
    if code != 0:
        fail("exit code %d" % code, log_path)
    for line in ("FWEMainWindow::closeEvent()", "FWEMainWindow::closeEvent() calling super",
                 "execution complete", "Deletion complete."):
        if line not in text:
            fail("the log lacks %r" % line, log_path)
    if "ASSERT" in text:
        fail("the log holds an assertion", log_path)
    print("PASS: window %dx%d titled %r, closed, exit code 0" % (WIDTH, HEIGHT, TITLE))


if __name__ == "__main__":
    main()
