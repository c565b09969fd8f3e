#!/usr/bin/env python3
"""Draws the status bar's small pictures: the cursor mark, the temperature
and battery levels, the connected robot, the twelve frames of the robot
that waits to update, and the map scanner's states. Run from the project
folder; the files are checked in, so this is needed only to change them."""

import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from draw_pictures import (BLUE, DARK_BLUE, GREEN, INK, ORANGE, RED, SILVER, WHITE,  # noqa: E402
                           Canvas, disc, line, poly, rect, ring, write_png)

SIZE = 16
GREY = (170, 172, 178, 255)
YELLOW = (235, 200, 40, 255)


def save(folder, name, paint, size=SIZE):
    c = Canvas(size)
    paint(c)
    write_png(folder / name, size, size, c.pixel)


def thermometer(c, level, colour):
    """A thermometer filled to level (0 to 1); level None: empty outline."""
    c.fill(rect(5.5, 1, 10.5, 12, 2.5), INK)
    c.fill(disc(8, 12.5, 3.3), INK)
    c.fill(rect(6.7, 2.2, 9.3, 11.5, 1.3), WHITE)
    c.fill(disc(8, 12.5, 2.2), WHITE if level is None else colour)
    if level is not None:
        top = 11.5 - 9 * level
        c.fill(rect(6.9, top, 9.1, 12.5), colour)


def battery(c, charge, colour, disabled=False):
    """A battery lying on its side, filled to charge (0 to 1)."""
    ink = GREY if disabled else INK
    c.fill(rect(0.5, 4, 14, 12, 1.5), ink)
    c.fill(rect(14, 6, 15.5, 10), ink)
    c.fill(rect(1.7, 5.2, 12.8, 10.8, 0.8), WHITE)
    if charge > 0:
        c.fill(rect(2.3, 5.8, 2.3 + 9.9 * charge, 10.2), colour)


def small_robot(c, cx, cy, turn, r=5.5):
    """A robot from above heading at angle turn (degrees)."""
    c.fill(disc(cx, cy, r), DARK_BLUE)
    c.fill(disc(cx, cy, r - 1.2), BLUE)
    a = math.radians(turn)
    ux, uy = math.cos(a), math.sin(a)
    tip = (cx + ux * (r - 1.6), cy + uy * (r - 1.6))
    back = (cx - ux * 1.2, cy - uy * 1.2)
    c.fill(poly([tip, (back[0] - uy * 2.3, back[1] + ux * 2.3),
                 (back[0] + uy * 2.3, back[1] - ux * 2.3)]), WHITE)


def main():
    status = Path("resources/icons/status")
    scan = Path("resources/icons/scan")

    def cursor(c):
        c.fill(poly([(3, 1), (3, 13), (6, 10), (8.5, 15), (10.5, 14), (8, 9), (12, 9)]), INK)
        c.fill(poly([(4.2, 3.6), (4.2, 10.6), (6.3, 8.5), (8.9, 13.4), (9.1, 13.3),
                     (6.7, 8.1), (9.4, 8.1)]), WHITE)
    save(status, "map_cursor.png", cursor)

    save(status, "temp_empty.png", lambda c: thermometer(c, None, WHITE))
    save(status, "temp_low.png", lambda c: thermometer(c, 0.3, GREEN))
    save(status, "temp_med.png", lambda c: thermometer(c, 0.6, ORANGE))
    save(status, "temp_high.png", lambda c: thermometer(c, 1.0, RED))

    save(status, "battery_high.png", lambda c: battery(c, 1.0, GREEN))
    save(status, "battery_medium.png", lambda c: battery(c, 0.55, YELLOW))
    save(status, "battery_low.png", lambda c: battery(c, 0.2, RED))
    save(status, "battery_empty.png", lambda c: battery(c, 0, WHITE))
    save(status, "disabled_battery_empty.png", lambda c: battery(c, 0, WHITE, True))

    def connected(c):
        small_robot(c, 6, 8, 0)
        c.fill(ring(6, 8, 7.2, 1.1), GREEN)
        c.fill(disc(13, 3, 2.4), GREEN)
    save(status, "robot_connected.png", connected)

    for k in range(12):
        def frame(c, k=k):
            c.fill(ring(8, 8, 6.8, 1.4), SILVER)
            a = math.radians(30 * k - 90)
            small_robot(c, 8 + 4.6 * math.cos(a), 8 + 4.6 * math.sin(a), 30 * k, 3.4)
        save(status, "robot_idle_process%d.png" % (k + 1), frame)

    def scanner(fill):
        def paint(c):
            c.fill(rect(1, 3, 15, 13, 1.5), INK)
            c.fill(rect(2.2, 4.2, 13.8, 11.8, 0.8), fill)
            c.fill(line([(4, 9), (7, 6), (9, 8), (12, 5)], 1.2), INK)
        return paint
    save(scan, "status_inactive.png", scanner(GREY))
    save(scan, "status_active.png", scanner(GREEN))
    save(scan, "status_in_progress.png", scanner(YELLOW))
    save(scan, "status_extra_in_progress.png", scanner(ORANGE))
    save(scan, "status_robot.png", lambda c: small_robot(c, 5, 5, 0, 4.2), 10)


if __name__ == "__main__":
    main()
