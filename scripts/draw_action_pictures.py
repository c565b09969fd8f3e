#!/usr/bin/env python3
"""Draws the pictures of the main window's actions and palettes that
draw_pictures.py does not: file, edit and window actions, the Draw palette
(its tools, the map item types and the eraser sizes), map insertion and scan
processing actions, the map tool bar's zoom, send and monitor buttons, and
the Route Builder's buttons. Tool-bar pictures are 24 x 24, those of small
buttons and menus 16 x 16. Run from the project folder; the files are
checked in, so this is needed only to change them."""

import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from draw_pictures import (BLUE, DARK_BLUE, DARK_GREEN, DARK_RED, GREEN, INK,  # noqa: E402
                           ORANGE, RED, SILVER, WHITE, arc, arrow, bay, curved_arrow, disc, flag,
                           gear, icon_registry, line, minus, paint_all, poly, rect, ring, robot,
                           sheet, union)

PAPER = (245, 245, 240, 255)
LIGHT_BLUE = (215, 230, 250, 255)
FOLDER_DARK = (200, 140, 30, 255)
PINK = (235, 130, 150, 255)


def ellipse_shadow(cx, cy):
    return lambda x, y: ((x - cx) / 6) ** 2 + ((y - cy) / 1.6) ** 2 <= 1


def magnifier(c, cx, cy, r, width=2.0):
    """A lens centred at (cx, cy) with its handle to the lower right."""
    c.fill(disc(cx, cy, r), (230, 240, 250, 200))
    c.fill(ring(cx, cy, r, width), INK)
    d = r / math.sqrt(2)
    c.fill(line([(cx + d + 0.6, cy + d + 0.6), (cx + d + r * 0.9, cy + d + r * 0.9)],
                width * 1.6), INK)


def question(c, cx, cy, s, colour):
    """A question mark of height about 10 * s, centred at (cx, cy)."""
    top = cy - 2.2 * s
    c.fill(arc(cx, top, 2.6 * s, 1.9 * s, 300, 540), colour)
    bend = (cx + 2.6 * s * math.cos(math.radians(300)), top - 2.6 * s * math.sin(math.radians(300)))
    c.fill(line([bend, (cx, top + 3.6 * s), (cx, top + 4.8 * s)], 1.9 * s), colour)
    c.fill(disc(cx, top + 7.2 * s, 1.1 * s), colour)


def help_mark(c):
    c.fill(disc(12, 12, 10.5), DARK_BLUE)
    c.fill(disc(12, 12, 9.3), BLUE)
    question(c, 12, 12, 1.15, WHITE)


def check(c, colour=DARK_GREEN, width=3.0):
    c.fill(line([(4, 12.5), (9.5, 18), (20, 5.5)], width), colour)


def cross(c, colour=RED, x0=5, y0=5, x1=19, y1=19, width=3.2):
    c.fill(line([(x0, y0), (x1, y1)], width), colour)
    c.fill(line([(x1, y0), (x0, y1)], width), colour)


def disk(c, x0, y0, x1, y1):
    """A storage disk: a dark square with a shutter and a label."""
    w = x1 - x0
    c.fill(poly([(x0, y0 + 1), (x1 - 3, y0 + 1), (x1, y0 + 4), (x1, y1), (x0, y1)]), DARK_BLUE)
    c.fill(rect(x0 + w * 0.25, y0 + 1, x1 - w * 0.3, y0 + w * 0.35), SILVER)
    c.fill(rect(x0 + w * 0.55, y0 + 2, x1 - w * 0.36, y0 + w * 0.3), DARK_BLUE)
    c.fill(rect(x0 + w * 0.15, y1 - w * 0.45, x1 - w * 0.15, y1 - 1, 0.8), WHITE)
    for k in (0.6, 0.75):
        y = y1 - w * 0.45 + w * 0.45 * k - 1.2
        c.fill(line([(x0 + w * 0.25, y), (x1 - w * 0.25, y)], 0.8), SILVER)


def open_folder(c):
    c.fill(rect(2, 4, 10, 8, 1.5), FOLDER_DARK)
    c.fill(rect(2, 6, 20, 20, 1.5), FOLDER_DARK)
    c.fill(rect(5, 8, 18, 14), PAPER)
    c.fill(poly([(6, 11), (23, 11), (19, 20), (2, 20)]), ORANGE)


def plug(c):
    c.fill(rect(4, 8, 13, 16, 2), INK)
    c.fill(line([(13, 10), (19, 10)], 1.6), SILVER)
    c.fill(line([(13, 14), (19, 14)], 1.6), SILVER)
    c.fill(line([(1, 12), (4, 12)], 2.0), INK)


def window_box(c, x0, y0, x1, y1, bar=BLUE):
    c.fill(rect(x0, y0, x1, y1, 1.2), INK)
    c.fill(rect(x0 + 1, y0 + 3, x1 - 1, y1 - 1, 0.5), WHITE)
    c.fill(rect(x0 + 1, y0 + 1, x1 - 1, y0 + 3), bar)


def region(c, colour):
    """A dashed rectangle with handles at its corners."""
    for x0, y0, x1, y1 in ((3, 5, 21, 5), (3, 19, 21, 19), (3, 5, 3, 19), (21, 5, 21, 19)):
        length = math.hypot(x1 - x0, y1 - y0)
        steps = int(length // 3)
        for i in range(0, steps, 2):
            a, b = i / steps, min(1, (i + 1) / steps)
            c.fill(line([(x0 + (x1 - x0) * a, y0 + (y1 - y0) * a),
                         (x0 + (x1 - x0) * b, y0 + (y1 - y0) * b)], 1.3), colour)
    for x, y in ((3, 5), (21, 5), (3, 19), (21, 19)):
        c.fill(rect(x - 1.8, y - 1.8, x + 1.8, y + 1.8), colour)


def block(c, cx, cy, half=4.5):
    """The map piece being inserted: an orange square with walls on it."""
    c.fill(rect(cx - half, cy - half, cx + half, cy + half, 1.2), (170, 95, 15, 255))
    c.fill(rect(cx - half + 1.1, cy - half + 1.1, cx + half - 1.1, cy + half - 1.1, 0.6),
           (250, 215, 150, 255))
    c.fill(line([(cx - half + 2.2, cy - 1), (cx + 1, cy - 1), (cx + 1, cy + half - 2)], 1.0), INK)


def scan_dots(c, points, colour=INK, r=1.2):
    for x, y in points:
        c.fill(disc(x, y, r), colour)


SCAN_POINTS = [(3, 17), (5, 15.5), (7, 14.5), (9, 14), (11, 14.2), (13, 15), (15, 16.5)]


def triangle_right(x0, y0, x1, y1):
    return poly([(x0, y0), (x1, (y0 + y1) / 2), (x0, y1)])


def triangle_left(x0, y0, x1, y1):
    return poly([(x1, y0), (x0, (y0 + y1) / 2), (x1, y1)])


def draw(icons):
    sets, icon = icon_registry()

    # Drawing on the map.
    @icon("draw", "select.png")
    def _(c):
        for x0, y0, x1, y1 in ((9, 3, 22, 3), (9, 15, 22, 15), (22, 3, 22, 15)):
            for i in range(0, 13, 3):
                a = i / 13
                b = min(1.0, (i + 1.6) / 13)
                c.fill(line([(x0 + (x1 - x0) * a, y0 + (y1 - y0) * a),
                             (x0 + (x1 - x0) * b, y0 + (y1 - y0) * b)], 1.2), BLUE)
        pointer = [(3, 5), (3, 21), (7, 17), (10, 23), (13, 21.5), (10, 16), (15.5, 16)]
        c.fill(poly(pointer), WHITE)
        c.fill(line(pointer, 1.3, closed=True), INK)

    @icon("draw", "eraser.png")
    def _(c):
        body = [(3, 15), (13, 5), (21, 13), (11, 23)]
        c.fill(poly(body), PINK)
        c.fill(poly([(3, 15), (7.5, 10.5), (15.5, 18.5), (11, 23)]), LIGHT_BLUE)
        c.fill(line(body, 1.3, closed=True), INK)
        c.fill(line([(7.5, 10.5), (15.5, 18.5)], 1.0), INK)
        c.fill(line([(13, 23), (22, 23)], 1.2), SILVER)

    @icon("draw", "snap.png")
    def _(c):
        for v in (4, 12, 20):
            c.fill(line([(v, 2), (v, 22)], 0.8), SILVER)
            c.fill(line([(2, v), (22, v)], 0.8), SILVER)
        c.fill(line([(4, 20), (20, 4)], 2.4), BLUE)
        c.fill(line([(4, 20), (20, 20)], 2.4), DARK_BLUE)
        for x, y in ((4, 20), (20, 4), (20, 20)):
            c.fill(disc(x, y, 2.4), ORANGE)

    # The map item types of the draw palette ("draw/" + the type, lower-cased).
    @icon("draw", "goal.png")
    def _(c):
        c.fill(ellipse_shadow(12, 20.5), (0, 0, 0, 70))
        c.fill(line([(8, 21), (8, 3)], 1.8), INK)
        c.fill(poly([(8.8, 3), (20, 7.5), (8.8, 12)]), RED)

    @icon("draw", "dock.png")
    def _(c):
        bay(c)

    @icon("draw", "forbiddenline.png")
    def _(c):
        c.fill(line([(4, 20), (20, 4)], 3.2), RED)
        for x, y in ((4, 20), (20, 4)):
            c.fill(disc(x, y, 2.4), DARK_RED)

    @icon("draw", "forbiddenarea.png")
    def _(c):
        c.fill(rect(3, 5, 21, 19), (205, 35, 35, 70))
        for k in range(-2, 5):
            x = 3 + k * 5
            c.fill(minus(line([(x, 19), (x + 14, 5)], 1.2), minus(rect(-5, -5, 30, 30),
                                                                  rect(3, 5, 21, 19))), RED)
        c.fill(line([(3, 5), (21, 5), (21, 19), (3, 19)], 1.6, closed=True), DARK_RED)

    @icon("draw", "location.png")
    def _(c):
        pin = union(disc(12, 9, 7), poly([(6.2, 12.5), (17.8, 12.5), (12, 22)]))
        c.fill(pin, DARK_BLUE)
        c.fill(union(disc(12, 9, 5.8), poly([(7.2, 12.5), (16.8, 12.5), (12, 20)])), BLUE)
        c.fill(disc(12, 9, 2.6), WHITE)

    @icon("draw", "boundary.png")
    def _(c):
        outline = [(3, 7), (12, 3), (21, 8), (19, 20), (6, 21)]
        c.fill(line(outline, 2.0, closed=True), ORANGE)
        for x, y in outline:
            c.fill(disc(x, y, 1.8), (170, 95, 15, 255))

    @icon("draw", "sector.png")
    def _(c):
        c.fill(rect(3, 4, 21, 20, 1), (40, 160, 60, 80))
        c.fill(line([(3, 4), (21, 4), (21, 20), (3, 20)], 1.6, closed=True), DARK_GREEN)
        c.fill(line([(12, 4), (12, 20)], 1.0), DARK_GREEN)

    @icon("draw", "cairngroup.png")
    def _(c):
        c.fill(ring(12, 12, 9.5, 1.4), SILVER)
        for x, y in ((8, 9), (16, 9), (12, 16)):
            c.fill(disc(x, y, 3), DARK_BLUE)
            c.fill(disc(x, y, 2), BLUE)

    # The eraser's sizes, 5 mm to 10 m: a round eraser tip growing with the size.
    for size, radius in ((5, 1.6), (50, 3), (100, 4.5), (500, 6.2), (1000, 8), (10000, 10.5)):
        def tip(c, r=radius):
            c.fill(disc(12, 12, r), PINK)
            c.fill(ring(12, 12, r, 1.2), INK)
        sets.setdefault("draw", {})["eraser_size_%d.png" % size] = tip

    # Editing.
    @icon("edit", "cut.png")
    def _(c):
        c.fill(line([(8, 15), (17, 2.5)], 2.2), SILVER)
        c.fill(line([(16, 15), (7, 2.5)], 2.2), SILVER)
        c.fill(disc(12, 9.5, 1.0), INK)
        for cx in (6.5, 17.5):
            c.fill(ring(cx, 18.5, 3.2, 1.8), RED)

    def undo_arrow(c, mirrored):
        def at(x):
            return 24 - x if mirrored else x
        c.fill(arc(12, 14, 7.5, 2.6, 0, 180), DARK_BLUE)
        c.fill(line([(at(19.5), 14), (at(19.5), 18)], 2.6), DARK_BLUE)
        c.fill(poly([(at(0.5), 14), (at(8.5), 14), (at(4.5), 20)]), DARK_BLUE)

    icon("edit", "undo.png")(lambda c: undo_arrow(c, False))
    icon("edit", "redo.png")(lambda c: undo_arrow(c, True))

    @icon("edit", "search.png")
    def _(c):
        magnifier(c, 10, 10, 6.5, 2.2)

    def search_step(c, forward):
        magnifier(c, 8, 8, 5, 1.8)
        if forward:
            c.fill(triangle_right(15, 13, 22, 21), GREEN)
        else:
            c.fill(triangle_left(15, 13, 22, 21), GREEN)
        c.fill(line([(15, 13), (22, 17), (15, 21)] if forward else
                    [(22, 13), (15, 17), (22, 21)], 1.0, closed=True), DARK_GREEN)

    icon("edit", "search_next.png")(lambda c: search_step(c, True))
    icon("edit", "search_prev.png")(lambda c: search_step(c, False))

    # Files.
    @icon("file", "open.png")
    def _(c):
        open_folder(c)

    @icon("file", "save.png")
    def _(c):
        disk(c, 3, 3, 21, 21)

    @icon("file", "save_remote.png")
    def _(c):
        disk(c, 1, 1, 16, 16)
        robot(c, 17.5, 17.5, r=5.5)

    @icon("file", "connect.png")
    def _(c):
        plug(c)

    @icon("file", "import_config.png")
    def _(c):
        c.fill(gear(15, 12, 8), SILVER)
        c.fill(minus(disc(15, 12, 5.4), disc(15, 12, 2.8)), (120, 125, 135, 255))
        c.fill(arrow(1, 12, 11, 12, 2.4, 4.5), GREEN)

    # Windows.
    @icon("window", "window_cascade.png")
    def _(c):
        window_box(c, 1.5, 1.5, 14, 12, SILVER)
        window_box(c, 5.5, 6, 18, 16.5, SILVER)
        window_box(c, 9.5, 10.5, 22.5, 22.5)

    @icon("window", "window_tab.png")
    def _(c):
        c.fill(rect(2, 3, 9, 8, 1), BLUE)
        c.fill(rect(9.5, 3, 16, 8, 1), SILVER)
        c.fill(rect(16.5, 3, 22, 8, 1), SILVER)
        c.fill(rect(2, 7, 22, 21, 1.2), INK)
        c.fill(rect(3, 8, 21, 20, 0.5), WHITE)
        c.fill(rect(3, 7, 8, 8.5), WHITE)

    @icon("window", "window_tile.png")
    def _(c):
        for x0, y0 in ((1.5, 1.5), (12.5, 1.5), (1.5, 12.5), (12.5, 12.5)):
            window_box(c, x0, y0, x0 + 10, y0 + 10)

    # The map window's tool bar.
    def zoom(c, plus):
        magnifier(c, 10, 10, 7, 2.0)
        c.fill(line([(6.5, 10), (13.5, 10)], 2.0), DARK_BLUE)
        if plus:
            c.fill(line([(10, 6.5), (10, 13.5)], 2.0), DARK_BLUE)

    icon("map", "map_zoom_in.png")(lambda c: zoom(c, True))
    icon("map", "map_zoom_out.png")(lambda c: zoom(c, False))

    @icon("map", "show_robot.png")
    def _(c):
        robot(c, 9, 9, r=7.5)
        eye = [(9, 18), (16, 12.5), (23.5, 18), (16, 23.5)]
        c.fill(poly(eye), INK)
        c.fill(poly([(11.2, 18), (16, 14.4), (21.3, 18), (16, 21.6)]), WHITE)
        c.fill(disc(16.2, 18, 2.4), DARK_BLUE)
        c.fill(disc(16.2, 18, 1.0), INK)

    @icon("robot", "monitor.png")
    def _(c):
        c.fill(rect(1.5, 2.5, 22.5, 18, 1.5), INK)
        c.fill(rect(3, 4, 21, 16.5, 0.5), LIGHT_BLUE)
        c.fill(rect(10, 18, 14, 21), INK)
        c.fill(rect(6, 20.5, 18, 22.5, 0.8), INK)
        robot(c, 12, 10.2, r=4.5)

    @icon("robot", "robot_go_to_point.png")
    def _(c):
        robot(c, 6, 17, r=5)
        c.fill(arrow(9.5, 13.5, 15.5, 7.5, 1.8, 3.8), GREEN)
        c.fill(ring(18.5, 5, 3.6, 1.4), RED)
        c.fill(disc(18.5, 5, 1.3), RED)

    @icon("robot", "robot_go_to_goal.png")
    def _(c):
        robot(c, 6, 17, r=5)
        c.fill(arrow(9.5, 13.5, 14, 9, 1.8, 3.8), GREEN)
        flag(c, 16, 13, RED)

    # Map insertion.
    @icon("insert", "insert_help.png")
    def _(c):
        help_mark(c)

    @icon("insert", "insert_commit.png")
    def _(c):
        block(c, 8, 8, 6)
        check(c)

    @icon("insert", "insert_advanced_commit.png")
    def _(c):
        block(c, 8, 8, 6)
        check(c)
        c.fill(gear(18.5, 18.5, 5, 6), INK)

    @icon("insert", "insert_cancel.png")
    def _(c):
        cross(c)

    @icon("insert", "create_region.png")
    def _(c):
        region(c, BLUE)

    @icon("insert", "clear_region.png")
    def _(c):
        region(c, SILVER)
        cross(c, RED, 8, 8, 16, 16, 2.4)

    @icon("insert", "insert_lock.png")
    def _(c):
        c.fill(arc(12, 10, 5, 2.4, 0, 180), SILVER)
        c.fill(line([(7, 10), (7, 12)], 2.4), SILVER)
        c.fill(line([(17, 10), (17, 12)], 2.4), SILVER)
        c.fill(rect(4, 11, 20, 22, 1.5), (200, 150, 30, 255))
        c.fill(rect(5.3, 12.3, 18.7, 20.7, 1), ORANGE)
        c.fill(disc(12, 15.5, 1.7), INK)
        c.fill(rect(11.3, 15.5, 12.7, 19), INK)

    def turn(c, clockwise):
        block(c, 12, 12, 4.5)
        if clockwise:
            c.fill(curved_arrow(12, 12, 9.5, 2.0, 170, 30, True), DARK_BLUE)
        else:
            c.fill(curved_arrow(12, 12, 9.5, 2.0, 10, 150, False), DARK_BLUE)

    icon("insert", "insert_rotate_left.png")(lambda c: turn(c, False))
    icon("insert", "insert_rotate_right.png")(lambda c: turn(c, True))

    for name, (x0, y0, x1, y1, bx, by) in {
            "insert_move_up.png": (12, 15, 12, 1.5, 12, 18),
            "insert_move_down.png": (12, 9, 12, 22.5, 12, 6),
            "insert_move_left.png": (15, 12, 1.5, 12, 18, 12),
            "insert_move_right.png": (9, 12, 22.5, 12, 6, 12)}.items():
        def move(c, a=(x0, y0, x1, y1, bx, by)):
            block(c, a[4], a[5], 4.5)
            c.fill(arrow(a[0], a[1], a[2], a[3], 2.6, 5.5), DARK_GREEN)
        sets.setdefault("insert", {})[name] = move

    # Scan processing.
    @icon("scan", "start_scan.png")
    def _(c):
        c.fill(triangle_right(6, 3, 21, 21), DARK_GREEN)
        c.fill(triangle_right(7.5, 5.6, 18.1, 18.4), GREEN)

    @icon("scan", "pause_scan.png")
    def _(c):
        for x in (5, 13.5):
            c.fill(rect(x, 4, x + 5.5, 20, 1.5), (170, 95, 15, 255))
            c.fill(rect(x + 1.3, 5.3, x + 4.2, 18.7, 0.8), ORANGE)

    @icon("scan", "step_scan.png")
    def _(c):
        c.fill(triangle_right(4, 4, 16, 20), GREEN)
        c.fill(rect(17, 4, 20.5, 20, 1), DARK_GREEN)

    @icon("scan", "rewind_scan.png")
    def _(c):
        c.fill(triangle_left(1.5, 5, 12, 19), DARK_BLUE)
        c.fill(triangle_left(11.5, 5, 22, 19), BLUE)

    @icon("scan", "clean_scan.png")
    def _(c):
        scan_dots(c, SCAN_POINTS[:4])
        scan_dots(c, [(4, 8), (7, 5), (6, 11)], SILVER, 1.0)
        c.fill(line([(21, 2), (14, 13)], 1.8), (130, 75, 35, 255))
        c.fill(poly([(11, 11), (17, 15), (13.5, 22), (6.5, 17.5)]), ORANGE)
        for k in range(4):
            x = 8 + k * 1.8
            c.fill(line([(x + 2.5, 14.5 + k * 0.9), (x, 19 + k * 0.9)], 0.7), (170, 95, 15, 255))

    @icon("scan", "reset_scan.png")
    def _(c):
        scan_dots(c, [(6, 18), (9, 16.5), (12, 16), (15, 16.5), (18, 18)])
        c.fill(curved_arrow(12, 12, 7.5, 2.2, 20, 160, False), DARK_BLUE)

    @icon("scan", "save_scan.png")
    def _(c):
        disk(c, 1, 1, 16, 16)
        scan_dots(c, [(14, 21), (16.5, 19.2), (19, 18.5), (21.5, 19.2)], RED, 1.3)

    @icon("scan", "close_scan.png")
    def _(c):
        sheet(c, 2, 2, 16, 18)
        check(c)

    @icon("scan", "cancel_scan.png")
    def _(c):
        cross(c)

    @icon("scan", "settings.png")
    def _(c):
        c.fill(gear(12, 12, 10), SILVER)
        c.fill(minus(disc(12, 12, 6.8), disc(12, 12, 3.5)), (120, 125, 135, 255))

    @icon("scan", "robot_config.png")
    def _(c):
        c.fill(gear(10, 10, 8.5), SILVER)
        c.fill(minus(disc(10, 10, 5.8), disc(10, 10, 3.0)), (120, 125, 135, 255))
        robot(c, 17.5, 17.5, r=5.5)

    def auto_loop(c):
        c.fill(disc(18.5, 18.5, 5.3), WHITE)
        c.fill(curved_arrow(18.5, 18.5, 3.6, 1.5, 40, 330, False), GREEN)

    @icon("scan", "auto_fit.png")
    def _(c):
        sheet(c, 5, 5, 17, 17)
        for (x, y, dx, dy) in ((1.5, 1.5, 1, 1), (20.5, 1.5, -1, 1), (1.5, 20.5, 1, -1)):
            c.fill(line([(x, y + dy * 5), (x, y), (x + dx * 5, y)], 1.8), BLUE)
        auto_loop(c)

    @icon("scan", "auto_track.png")
    def _(c):
        c.fill(ring(10, 10, 7.5, 1.4), INK)
        for a, b in (((10, 0.5), (10, 4)), ((10, 16), (10, 19.5)), ((0.5, 10), (4, 10)),
                     ((16, 10), (19.5, 10))):
            c.fill(line([a, b], 1.4), INK)
        robot(c, 10, 10, r=4.2)
        auto_loop(c)

    @icon("scan", "help_scan.png")
    def _(c):
        help_mark(c)

    for folder, painted in sets.items():
        paint_all(icons / folder, painted)

    # Small buttons and menu entries.
    small = {}

    def small_icon(folder, name):
        def register(paint):
            small.setdefault(folder, {})[name] = paint
            return paint
        return register

    @small_icon("tasks", "arrow.png")
    def _(c):
        shape = [(1, 5.5), (8, 5.5), (8, 1.5), (15, 8), (8, 14.5), (8, 10.5), (1, 10.5)]
        c.fill(poly(shape), GREEN)
        c.fill(line(shape, 1.0, closed=True), DARK_GREEN)

    @small_icon("tasks", "new_route.png")
    def _(c):
        path = [(1.5, 13), (4, 9), (7.5, 10.5), (10, 6)]
        c.fill(line(path, 1.2), SILVER)
        for x, y in path:
            c.fill(disc(x, y, 1.5), INK)
        c.fill(line([(12.5, 1), (12.5, 8)], 2.0), DARK_GREEN)
        c.fill(line([(9, 4.5), (16, 4.5)], 2.0), DARK_GREEN)

    @small_icon("tasks", "pick_goals.png")
    def _(c):
        c.fill(line([(9.5, 1), (9.5, 10)], 1.1), INK)
        c.fill(poly([(10, 1), (15, 3.3), (10, 5.6)]), RED)
        pointer = [(1.5, 4), (1.5, 14), (4, 11.5), (6, 15.5), (7.8, 14.7), (6, 10.8), (9.5, 10.8)]
        c.fill(poly(pointer), WHITE)
        c.fill(line(pointer, 1.0, closed=True), INK)

    @small_icon("tasks", "make_item.png")
    def _(c):
        c.fill(poly([(8, 1.5), (14.5, 8), (8, 14.5), (1.5, 8)]), DARK_BLUE)
        c.fill(poly([(8, 3.3), (12.7, 8), (8, 12.7), (3.3, 8)]), BLUE)
        c.fill(line([(8, 5.5), (8, 10.5)], 1.4), WHITE)
        c.fill(line([(5.5, 8), (10.5, 8)], 1.4), WHITE)

    def toggle_search(c, expand):
        """A lens with two chevrons: down to show more, up to show less."""
        magnifier(c, 6, 6, 4, 1.4)
        for y in ((9, 13) if expand else (5, 9)):
            tip = y + 3 if expand else y
            foot = y if expand else y + 3
            c.fill(line([(9.5, foot), (12.5, tip), (15.5, foot)], 1.4), DARK_BLUE)

    small_icon("edit", "advanced_search.png")(lambda c: toggle_search(c, True))
    small_icon("edit", "basic_search.png")(lambda c: toggle_search(c, False))

    for folder, painted in small.items():
        paint_all(icons / folder, painted, 16)


if __name__ == "__main__":
    draw(Path("resources/icons"))
