#!/usr/bin/env python3
"""Draws the small pictures of the task trees and the jobs table as PNG
files: the tree expanders, the combo box arrow, the filter funnel and the
route-step-in-progress mark, and the 24x24 robot command icons. Run from
the project folder; the files are checked in, so this is needed only to
change them."""

import math
import struct
import zlib
from pathlib import Path


def write_png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a)."""
    rows = b""
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row += bytes(pixel(x, y))
        rows += bytes(row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    Path(path).write_bytes(png)


CLEAR = (0, 0, 0, 0)
GREY = (80, 80, 80, 255)


def inside(px, py, points):
    """Point in polygon (even-odd), at the pixel centre."""
    x, y = px + 0.5, py + 0.5
    result = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            result = not result
    return result


def polygon(points, colour):
    return lambda x, y: colour if inside(x, y, points) else CLEAR


def main():
    qss = Path("KxQ/resources/stylesheets/qss")
    icons = Path("resources/icons")
    # Closed and open branch marks: a right and a down triangle.
    write_png(qss / "QtLikeExpander1.png", 16, 16, polygon([(6, 4), (11, 8), (6, 12)], GREY))
    write_png(qss / "QtLikeExpander1B.png", 16, 16, polygon([(4, 6), (12, 6), (8, 11)], GREY))
    write_png(qss / "comboboxdownarrow.png", 16, 16, polygon([(4, 6), (12, 6), (8, 10)], (40, 40, 40, 255)))
    # A funnel: a wide top narrowing to a stem.
    funnel = [(1, 2), (15, 2), (10, 8), (10, 14), (6, 12), (6, 8)]
    write_png(icons / "base/funnel.png", 16, 16, polygon(funnel, (30, 90, 200, 255)))
    # In progress: a green disc with a white play mark.
    def in_progress(x, y):
        dx, dy = x + 0.5 - 8, y + 0.5 - 8
        if dx * dx + dy * dy > 49:
            return CLEAR
        if inside(x, y, [(6, 4), (12, 8), (6, 12)]):
            return (255, 255, 255, 255)
        return (40, 160, 60, 255)
    write_png(icons / "patrol/sched_in_progress.png", 16, 16, in_progress)
    # Parameter tree lines: a blue and a grey one-pixel line.
    write_png(qss / "thinblueline1.png", 20, 1, lambda x, y: (57, 153, 255, 255))
    write_png(qss / "thingrayline1.png", 20, 1, lambda x, y: (204, 204, 204, 255))
    # The current configuration tab: an orange dot.
    def dot(x, y):
        dx, dy = x + 0.5 - 8, y + 0.5 - 8
        return (240, 150, 30, 255) if dx * dx + dy * dy <= 20 else CLEAR
    write_png(icons / "config/currentTab.png", 16, 16, dot)
    # A missing value: a red ring with a bar across.
    def missing(x, y):
        dx, dy = x + 0.5 - 8, y + 0.5 - 8
        r2 = dx * dx + dy * dy
        if 30 <= r2 <= 49 or (r2 < 30 and abs(dx + dy) < 1.2):
            return (200, 30, 30, 255)
        return CLEAR
    write_png(icons / "tasks/obsolete_task.png", 16, 16, missing)
    draw_robot_icons(icons / "robot")
    draw_tool_icons(icons)
    draw_audio_icons(icons / "audio")
    draw_dialog_pictures(icons)
    draw_transfer_icons(icons / "transfer")
    draw_cursors(icons / "cursors")
    draw_camera_icons(icons)
    draw_console_icons(icons)
    draw_connect_icons(icons / "connect")


# The robot icons are painted on a canvas: each shape is a test "is this
# point inside", sampled SAMPLES x SAMPLES times per pixel, so edges get
# partial coverage and look smooth.
SAMPLES = 4
SIZE = 24


class Canvas:
    def __init__(self, size=SIZE):
        self.size = size
        self.rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def fill(self, shape, colour):
        """Paints colour over the canvas where shape(x, y) holds."""
        n = SAMPLES
        offsets = [(i + 0.5) / n for i in range(n)]
        for py in range(self.size):
            for px in range(self.size):
                hits = sum(1 for oy in offsets for ox in offsets if shape(px + ox, py + oy))
                if hits:
                    self._over(py * self.size + px, colour, hits / (n * n))

    def _over(self, index, colour, coverage):
        dst = self.rgba[index]
        src_a = colour[3] / 255 * coverage
        out_a = src_a + dst[3] * (1 - src_a)
        for c in range(3):
            dst[c] = (colour[c] * src_a + dst[c] * dst[3] * (1 - src_a)) / out_a
        dst[3] = out_a

    def pixel(self, x, y):
        r, g, b, a = self.rgba[y * self.size + x]
        if a <= 0:
            return CLEAR
        return (round(r), round(g), round(b), round(a * 255))


def point_in(x, y, points):
    """Point in polygon (even-odd) at exact coordinates."""
    result = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            result = not result
    return result


def poly(points):
    return lambda x, y: point_in(x, y, points)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r, width):
    lo, hi = (r - width / 2) ** 2, (r + width / 2) ** 2
    return lambda x, y: lo <= (x - cx) ** 2 + (y - cy) ** 2 <= hi


def arc(cx, cy, r, width, start, end):
    """A ring from angle start to end, in degrees counter-clockwise from east."""
    band = ring(cx, cy, r, width)

    def shape(x, y):
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return band(x, y) and (start <= angle <= end or start <= angle + 360 <= end)
    return shape


def rect(x0, y0, x1, y1, radius=0.0):
    """A rectangle, with rounded corners of the given radius."""
    def shape(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + radius - x, 0, x - (x1 - radius))
        dy = max(y0 + radius - y, 0, y - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius
    return shape


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    if dx == 0 and dy == 0:
        return math.hypot(x - ax, y - ay)
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def line(points, width, closed=False):
    """A polyline of the given width with round ends and joins."""
    pts = list(points) + ([points[0]] if closed else [])
    pairs = list(zip(pts, pts[1:]))
    half = width / 2
    return lambda x, y: any(segment_distance(x, y, *a, *b) <= half for a, b in pairs)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


def regular(cx, cy, r, sides, turn=0.0):
    """The corners of a regular polygon."""
    return [(cx + r * math.cos(math.radians(turn + 360 * i / sides)),
             cy + r * math.sin(math.radians(turn + 360 * i / sides))) for i in range(sides)]


def arrow(x0, y0, x1, y1, width, head):
    """A straight arrow from (x0, y0) to a head at (x1, y1)."""
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    bx, by = x1 - ux * head, y1 - uy * head
    tip = [(x1, y1), (bx - uy * head * 0.8, by + ux * head * 0.8),
           (bx + uy * head * 0.8, by - ux * head * 0.8)]
    return union(line([(x0, y0), (bx + ux * 0.5, by + uy * 0.5)], width), poly(tip))


INK = (50, 55, 65, 255)
WHITE = (255, 255, 255, 255)
RED = (205, 35, 35, 255)
DARK_RED = (140, 20, 20, 255)
GREEN = (40, 160, 60, 255)
DARK_GREEN = (25, 105, 40, 255)
BLUE = (40, 100, 200, 255)
DARK_BLUE = (25, 60, 130, 255)
ORANGE = (235, 150, 30, 255)
SILVER = (150, 155, 165, 255)


def bubble(x0, y0, x1, y1, tail):
    """A speech bubble: a rounded box with a tail at its lower left."""
    tx = x0 + 4
    return union(rect(x0, y0, x1, y1, 4), poly([(tx, y1 - 1), (tx + 5, y1 - 1), (tail, y1 + 5)]))


def octagon(cx, cy, r):
    return poly(regular(cx, cy, r, 8, 22.5))


def terminal(c, param):
    """The command mark: a dark window with a prompt; with param, a small box."""
    c.fill(rect(1.5, 3.5, 22.5, 20.5, 2.5), INK)
    c.fill(rect(3, 7, 21, 19, 1), (30, 34, 40, 255))
    c.fill(rect(1.5, 3.5, 22.5, 6.5, 2.5), SILVER)
    c.fill(line([(5, 9.5), (9, 12.5), (5, 15.5)], 1.8), (120, 230, 120, 255))
    c.fill(line([(11, 16), (15, 16)], 1.8), (120, 230, 120, 255))
    if param:
        c.fill(rect(12.5, 12.5, 23.5, 23.5, 1.5), INK)
        c.fill(rect(14, 14, 22, 22, 0.8), (255, 230, 130, 255))
        for dx in (15.8, 18, 20.2):
            c.fill(disc(dx, 18, 0.9), INK)


def robot(c, cx, cy, heading=1, r=5.5):
    """A robot seen from above: a blue disc with a white mark pointing
    right (heading 1) or left (heading -1)."""
    c.fill(disc(cx, cy, r), DARK_BLUE)
    c.fill(disc(cx, cy, r - 1.3), BLUE)
    back = cx - heading * 1.2
    c.fill(poly([(cx + heading * (r - 1.8), cy), (back, cy - 2.6), (back, cy + 2.6)]), WHITE)


def bay(c):
    """A docking bay opening to the left, with its charging plate."""
    c.fill(line([(11, 2.5), (22, 2.5), (22, 21.5), (11, 21.5)], 2.2), INK)
    c.fill(rect(19.5, 8, 22, 16), ORANGE)


def flag(c, x, y, colour):
    c.fill(line([(x, y), (x, y - 11)], 1.4), INK)
    c.fill(poly([(x + 0.5, y - 11.5), (x + 6.5, y - 8.5), (x + 0.5, y - 5.5)]), colour)


def footprint(c, x, y, colour):
    c.fill(ellipse(x, y, 3.0, 4.6), colour)
    c.fill(ellipse(x + 0.3, y + 6.6, 2.2, 1.9), colour)


def draw_robot_icons(folder):
    icons = {}

    def icon(name):
        def register(paint):
            icons[name] = paint
            return paint
        return register

    @icon("cancel_pause.png")
    def _(c):
        c.fill(rect(5, 4, 10.5, 20, 1.5), DARK_BLUE)
        c.fill(rect(13.5, 4, 19, 20, 1.5), DARK_BLUE)
        c.fill(rect(6.3, 5.3, 9.2, 18.7, 0.8), BLUE)
        c.fill(rect(14.8, 5.3, 17.7, 18.7, 0.8), BLUE)

    @icon("cancel_wait.png")
    def _(c):
        glass = [(7, 4), (17, 4), (12.8, 12), (17, 20), (7, 20), (11.2, 12)]
        c.fill(poly(glass), (225, 240, 250, 255))
        c.fill(poly([(9.5, 8), (14.5, 8), (12, 11.5)]), ORANGE)
        c.fill(poly([(12, 15), (16.2, 19.5), (7.8, 19.5)]), ORANGE)
        c.fill(line([(12, 11), (12, 16)], 0.8), ORANGE)
        c.fill(line(glass, 1.3, closed=True), INK)
        c.fill(rect(5, 2, 19, 4.5, 1), (120, 70, 30, 255))
        c.fill(rect(5, 19.5, 19, 22, 1), (120, 70, 30, 255))

    @icon("continue.png")
    def _(c):
        c.fill(poly([(6, 3), (21, 12), (6, 21)]), DARK_GREEN)
        c.fill(poly([(7.5, 5.6), (18.1, 12), (7.5, 18.4)]), GREEN)

    @icon("identify.png")
    def _(c):
        c.fill(bubble(1.5, 2, 22.5, 16.5, 4), DARK_BLUE)
        c.fill(bubble(2.8, 3.3, 21.2, 15.2, 5.2), BLUE)
        c.fill(disc(12, 6.3, 1.4), WHITE)
        c.fill(rect(10.8, 8.6, 13.2, 13.6, 0.5), WHITE)

    @icon("robot_come_here.png")
    def _(c):
        c.fill(disc(14, 14, 9), RED)
        c.fill(disc(14, 14, 6.5), WHITE)
        c.fill(disc(14, 14, 4), RED)
        c.fill(disc(14, 14, 1.8), WHITE)
        c.fill(arrow(2, 2, 13, 13, 2.8, 5.5), WHITE)
        c.fill(arrow(2.5, 2.5, 12.3, 12.3, 1.6, 4.5), INK)

    @icon("robot_command.png")
    def _(c):
        terminal(c, False)

    @icon("robot_command_plain.png")
    def _(c):
        terminal(c, False)

    @icon("robot_command_param.png")
    def _(c):
        terminal(c, True)

    @icon("robot_dock.png")
    def _(c):
        bay(c)
        robot(c, 14.5, 12)
        c.fill(arrow(1, 12, 8.5, 12, 2.2, 4), GREEN)

    @icon("robot_undock.png")
    def _(c):
        bay(c)
        robot(c, 6.5, 12, heading=-1)
        c.fill(arrow(19.5, 12, 13, 12, 2.2, 4), GREEN)

    @icon("robot_drive.png")
    def _(c):
        for x0, y0, x1, y1 in ((12, 12, 12, 1.5), (12, 12, 12, 22.5),
                               (12, 12, 1.5, 12), (12, 12, 22.5, 12)):
            c.fill(arrow(x0, y0, x1, y1, 2.4, 4.5), DARK_BLUE)
        c.fill(disc(12, 12, 3), BLUE)

    @icon("robot_follow.png")
    def _(c):
        footprint(c, 7.5, 11, INK)
        footprint(c, 16.5, 5, INK)

    @icon("robot_go.png")
    def _(c):
        shape = [(2, 8.5), (12, 8.5), (12, 3), (22, 12), (12, 21), (12, 15.5), (2, 15.5)]
        c.fill(poly(shape), GREEN)
        c.fill(line(shape, 1.3, closed=True), DARK_GREEN)

    @icon("robot_home.png")
    def _(c):
        c.fill(rect(5, 11, 19, 21), (245, 225, 180, 255))
        c.fill(line([(5, 11), (5, 21), (19, 21), (19, 11)], 1.3), INK)
        c.fill(rect(10, 14, 14, 21, 0.5), (130, 75, 35, 255))
        c.fill(rect(15.5, 3.5, 18, 9), INK)
        roof = [(1.5, 12.5), (12, 2.5), (22.5, 12.5)]
        c.fill(line(roof, 3), RED)

    @icon("robot_listen.png")
    def _(c):
        c.fill(arc(12, 13, 8.5, 2.2, 0, 180), INK)
        c.fill(rect(2, 12, 8, 21, 2), INK)
        c.fill(rect(16, 12, 22, 21, 2), INK)
        c.fill(rect(3.3, 13.3, 6.7, 19.7, 1.2), BLUE)
        c.fill(rect(17.3, 13.3, 20.7, 19.7, 1.2), BLUE)

    @icon("robot_say.png")
    def _(c):
        c.fill(bubble(1.5, 2, 22.5, 16.5, 4), INK)
        c.fill(bubble(2.8, 3.3, 21.2, 15.2, 5.2), WHITE)
        for y, x1 in ((6.5, 17.5), (9.5, 17.5), (12.5, 12.5)):
            c.fill(line([(6.5, y), (x1, y)], 1.5), SILVER)

    @icon("robot_speed.png")
    def _(c):
        c.fill(arc(12, 15, 9, 3.2, 120, 180), GREEN)
        c.fill(arc(12, 15, 9, 3.2, 60, 120), ORANGE)
        c.fill(arc(12, 15, 9, 3.2, 0, 60), RED)
        c.fill(line([(12, 15), (18, 8)], 1.8), INK)
        c.fill(disc(12, 15, 2.6), INK)
        c.fill(rect(3, 19, 21, 21, 1), SILVER)

    @icon("robot_stop.png")
    def _(c):
        c.fill(octagon(12, 12, 11), DARK_RED)
        c.fill(octagon(12, 12, 9.8), WHITE)
        c.fill(octagon(12, 12, 8.8), RED)
        c.fill(rect(6, 10.3, 18, 13.7, 0.8), WHITE)

    @icon("robot_stop_all.png")
    def _(c):
        c.fill(octagon(8.5, 8.5, 8), DARK_RED)
        c.fill(octagon(8.5, 8.5, 7), (185, 60, 60, 255))
        c.fill(octagon(14.5, 14.5, 9.3), WHITE)
        c.fill(octagon(14.5, 14.5, 8.5), DARK_RED)
        c.fill(octagon(14.5, 14.5, 7.5), RED)
        c.fill(rect(10, 13.1, 19, 15.9, 0.7), WHITE)

    @icon("robot_tour_goals.png")
    def _(c):
        path = [(3, 21), (7, 17.5), (10, 19), (13.5, 14), (16.5, 14)]
        c.fill(line(path, 1.6), SILVER)
        for x, y in path[::2]:
            c.fill(disc(x, y, 1.6), INK)
        flag(c, 3, 21, RED)
        flag(c, 10, 19, ORANGE)
        flag(c, 16.5, 14, GREEN)

    @icon("robot_wander.png")
    def _(c):
        wave = [(2 + i * 0.5, 13 + 5 * math.sin(i * 0.5 * 2 * math.pi / 10)) for i in range(33)]
        c.fill(line(wave, 2.4), BLUE)
        c.fill(disc(2.5, 13, 2.2), DARK_BLUE)
        end = wave[-1]
        c.fill(poly([(end[0] + 4, end[1]), (end[0] - 1, end[1] - 4), (end[0] - 1, end[1] + 4)]),
               DARK_BLUE)

    @icon("send.png")
    def _(c):
        c.fill(poly([(2, 11), (22, 3), (10, 14)]), (215, 230, 250, 255))
        c.fill(poly([(10, 14), (22, 3), (15, 21)]), (170, 195, 235, 255))
        c.fill(poly([(10, 14), (12, 20), (13.5, 16.5)]), DARK_BLUE)
        c.fill(line([(2, 11), (22, 3), (15, 21), (10, 14), (2, 11)], 1.2), DARK_BLUE)
        c.fill(line([(10, 14), (22, 3)], 1.0), DARK_BLUE)

    @icon("stay.png")
    def _(c):
        c.fill(ellipse(12, 21.5, 5, 1.5), (0, 0, 0, 70))
        pin = union(disc(12, 9, 7), poly([(6.2, 12.5), (17.8, 12.5), (12, 22)]))
        c.fill(pin, DARK_RED)
        c.fill(union(disc(12, 9, 5.8), poly([(7.2, 12.5), (16.8, 12.5), (12, 20)])), RED)
        c.fill(disc(12, 9, 2.6), WHITE)

    for name, paint in icons.items():
        canvas = Canvas()
        paint(canvas)
        write_png(folder / name, SIZE, SIZE, canvas.pixel)
    return icons


def paint_all(folder, icons, size=SIZE):
    folder.mkdir(parents=True, exist_ok=True)
    for name, paint in icons.items():
        canvas = Canvas(size)
        paint(canvas)
        write_png(folder / name, size, size, canvas.pixel)


def curved_arrow(cx, cy, r, width, start, end, clockwise):
    """An arc from start to end (degrees counter-clockwise from east) with a
    head at the end that points along the turn."""
    body = arc(cx, cy, r, width, min(start, end), max(start, end))
    a = math.radians(end)
    tx, ty = cx + r * math.cos(a), cy - r * math.sin(a)
    # Tangent in screen coordinates, in the direction of travel.
    sign = -1 if clockwise else 1
    ux, uy = -math.sin(a) * sign, -math.cos(a) * sign
    nx, ny = math.cos(a), -math.sin(a)
    head = 4.2
    tip = [(tx + ux * head, ty + uy * head), (tx + nx * head * 0.9, ty + ny * head * 0.9),
           (tx - nx * head * 0.9, ty - ny * head * 0.9)]
    return union(body, poly(tip))


def sheet(c, x0, y0, x1, y1):
    """A map sheet: a light page with two grey walls on it."""
    c.fill(rect(x0, y0, x1, y1, 1.5), INK)
    c.fill(rect(x0 + 1.2, y0 + 1.2, x1 - 1.2, y1 - 1.2, 0.8), (245, 245, 240, 255))
    c.fill(line([(x0 + 3, y0 + 4), (x1 - 6, y0 + 4), (x1 - 6, y1 - 6)], 1.3), SILVER)
    c.fill(line([(x0 + 3, y1 - 3.5), (x0 + 9, y1 - 3.5)], 1.3), SILVER)


def gear(cx, cy, r, teeth=8):
    pts = []
    for i in range(teeth * 2):
        rr = r if i % 2 == 0 else r * 0.78
        for k in (-0.25, 0.25):
            a = math.radians((i + 0.5 + k) * 360 / (teeth * 2))
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return minus(poly(pts), disc(cx, cy, r * 0.35))


def icon_registry():
    """The pictures to paint by folder and name, and the decorator that files
    a painting function there: @icon("map", "zoom.png")."""
    sets = {}

    def icon(folder, name):
        def register(paint):
            sets.setdefault(folder, {})[name] = paint
            return paint
        return register
    return sets, icon


def draw_tool_icons(icons):
    """The map view, robot tool, file, parameter and application icons."""
    sets, icon = icon_registry()

    # Map view actions.
    @icon("map", "map_fit_in_window.png")
    def _(c):
        sheet(c, 6, 6, 18, 18)
        for (x, y, dx, dy) in ((2, 2, 1, 1), (22, 2, -1, 1), (2, 22, 1, -1), (22, 22, -1, -1)):
            c.fill(line([(x, y + dy * 5), (x, y), (x + dx * 5, y)], 1.8), BLUE)

    @icon("map", "map_center_robot.png")
    def _(c):
        c.fill(ring(12, 12, 9, 1.6), INK)
        for a, b in (((12, 0.5), (12, 5)), ((12, 19), (12, 23.5)), ((0.5, 12), (5, 12)), ((19, 12), (23.5, 12))):
            c.fill(line([a, b], 1.6), INK)
        robot(c, 12, 12, r=5)

    @icon("map", "map_pan.png")
    def _(c):
        for x0, y0, x1, y1 in ((12, 12, 12, 1.5), (12, 12, 12, 22.5), (12, 12, 1.5, 12), (12, 12, 22.5, 12)):
            c.fill(arrow(x0, y0, x1, y1, 2.0, 4.5), DARK_BLUE)
        c.fill(disc(12, 12, 2.6), BLUE)

    @icon("map", "map_show_grid.png")
    def _(c):
        c.fill(rect(2, 2, 22, 22, 1.5), (245, 245, 240, 255))
        for v in (2.5, 9, 15, 21.5):
            c.fill(line([(v, 2.5), (v, 21.5)], 1.1), SILVER)
            c.fill(line([(2.5, v), (21.5, v)], 1.1), SILVER)

    @icon("map", "map_show_origin.png")
    def _(c):
        c.fill(arrow(5, 19, 22, 19, 1.8, 4.5), RED)
        c.fill(arrow(5, 19, 5, 2, 1.8, 4.5), GREEN)
        c.fill(disc(5, 19, 2.6), INK)

    def rotate(c, clockwise, start, end):
        sheet(c, 7, 7, 17, 17)
        c.fill(curved_arrow(12, 12, 9.5, 2.0, start, end, clockwise), DARK_BLUE)

    @icon("map", "map_rotate_right.png")
    def _(c):
        rotate(c, True, 170, 30)

    @icon("map", "map_rotate_left.png")
    def _(c):
        rotate(c, False, 10, 150)

    @icon("map", "map_rotate_180.png")
    def _(c):
        sheet(c, 7, 7, 17, 17)
        c.fill(curved_arrow(12, 12, 9.5, 2.0, 0, 180, False), DARK_BLUE)
        c.fill(curved_arrow(12, 12, 9.5, 2.0, 180, 360, False), BLUE)

    @icon("map", "map_reset_rotation.png")
    def _(c):
        sheet(c, 4, 4, 20, 20)
        c.fill(arrow(12, 17, 12, 5, 2.0, 4.5), RED)

    @icon("map", "map_rotate_around.png")
    def _(c):
        c.fill(curved_arrow(12, 12, 9.5, 2.0, 20, 330, False), DARK_BLUE)
        robot(c, 12, 12, r=5)

    # Robot tool actions.
    @icon("robot", "localize.png")
    def _(c):
        robot(c, 12, 12, r=6)
        c.fill(ring(12, 12, 9.5, 1.4), RED)
        for a, b in (((12, 0.5), (12, 4)), ((12, 20), (12, 23.5)), ((0.5, 12), (4, 12)), ((20, 12), (23.5, 12))):
            c.fill(line([a, b], 1.6), RED)

    @icon("robot", "robot_auto_dock.png")
    def _(c):
        bay(c)
        robot(c, 8, 12, heading=1)
        c.fill(rect(1, 18, 9, 23.5, 1.5), GREEN)
        c.fill(poly([(3, 22), (5, 19), (7, 22)]), WHITE)

    @icon("robot", "robot_reload_config.png")
    def _(c):
        c.fill(gear(11, 12, 8.5), SILVER)
        c.fill(minus(disc(11, 12, 5.8), disc(11, 12, 3.0)), (120, 125, 135, 255))
        c.fill(curved_arrow(15, 15, 6.5, 1.8, 200, 340, False), GREEN)

    @icon("robot", "robot_reset_to_home.png")
    def _(c):
        house = [(12, 2), (22, 11), (19, 11), (19, 21), (5, 21), (5, 11), (2, 11)]
        c.fill(poly(house), DARK_RED)
        c.fill(rect(7, 11.5, 17, 19.5, 1), WHITE)
        robot(c, 12, 15.5, r=4)

    @icon("robot", "robot_safe_drive.png")
    def _(c):
        shield = [(12, 1.5), (21, 4.5), (20, 13), (12, 22.5), (4, 13), (3, 4.5)]
        c.fill(poly(shield), DARK_GREEN)
        c.fill(poly([(12, 3.5), (19, 6), (18.2, 12.5), (12, 20), (5.8, 12.5), (5, 6)]), GREEN)
        c.fill(line([(7.5, 12), (11, 15.5), (16.5, 8)], 2.2), WHITE)

    @icon("robot", "robot_shutdown.png")
    def _(c):
        c.fill(arc(12, 13, 8, 2.6, 120, 420), DARK_RED)
        c.fill(line([(12, 2.5), (12, 12)], 2.6), DARK_RED)

    @icon("robot", "robot_start_mapping.png")
    def _(c):
        sheet(c, 1, 1, 17, 17)
        c.fill(disc(17, 17, 6.5), GREEN)
        c.fill(poly([(15, 13.5), (21, 17), (15, 20.5)]), WHITE)

    @icon("robot", "robot_stop_mapping.png")
    def _(c):
        sheet(c, 1, 1, 17, 17)
        c.fill(octagon(17, 17, 6.5), RED)
        c.fill(rect(14.5, 14.5, 19.5, 19.5), WHITE)

    # File boxes.
    @icon("file", "folder.png")
    def _(c):
        c.fill(rect(2, 5, 11, 9, 1.5), (200, 140, 30, 255))
        c.fill(rect(2, 7, 22, 20, 1.5), (200, 140, 30, 255))
        c.fill(rect(3, 9, 21, 19, 1), ORANGE)

    @icon("file", "drive.png")
    def _(c):
        c.fill(rect(2, 7, 22, 18, 2), INK)
        c.fill(rect(3.3, 8.3, 20.7, 16.7, 1.2), SILVER)
        c.fill(disc(18, 14.5, 1.3), GREEN)
        c.fill(line([(5, 14.5), (13, 14.5)], 1.2), INK)

    @icon("file", "cd_up.png")
    def _(c):
        c.fill(rect(2, 7, 22, 20, 1.5), (200, 140, 30, 255))
        c.fill(rect(3, 9, 21, 19, 1), ORANGE)
        c.fill(arrow(10, 17, 10, 2, 2.2, 5), DARK_GREEN)

    @icon("file", "delete.png")
    def _(c):
        c.fill(line([(5, 5), (19, 19)], 3.2), RED)
        c.fill(line([(19, 5), (5, 19)], 3.2), RED)

    # Parameter priorities: how far into the settings a user must look.
    def badge(c, colour, dots):
        c.fill(disc(12, 12, 10), colour)
        c.fill(ring(12, 12, 9.5, 1.2), (0, 0, 0, 90))
        for i in range(dots):
            x = 12 + (i - (dots - 1) / 2) * 4.2
            c.fill(disc(x, 12, 1.6), WHITE)

    @icon("priority", "important.png")
    def _(c):
        badge(c, RED, 1)

    @icon("priority", "normal.png")
    def _(c):
        badge(c, ORANGE, 2)

    @icon("priority", "detailed.png")
    def _(c):
        badge(c, BLUE, 3)

    @icon("priority", "expert.png")
    def _(c):
        badge(c, DARK_BLUE, 4)

    @icon("priority", "factory.png")
    def _(c):
        c.fill(poly([(2, 21), (2, 10), (8, 14), (8, 10), (14, 14), (14, 4), (18, 4), (18, 10), (22, 10), (22, 21)]), INK)
        for x in (5, 10, 15.5):
            c.fill(rect(x, 16, x + 2.5, 18.5), ORANGE)

    @icon("priority", "calibration.png")
    def _(c):
        c.fill(arc(12, 15, 9.5, 2.2, 0, 180), INK)
        for a in (20, 60, 90, 120, 160):
            r = math.radians(a)
            c.fill(line([(12 + 6.5 * math.cos(r), 15 - 6.5 * math.sin(r)),
                         (12 + 8.2 * math.cos(r), 15 - 8.2 * math.sin(r))], 1.2), INK)
        c.fill(line([(12, 15), (17, 8)], 1.8), RED)
        c.fill(disc(12, 15, 2), INK)

    # What a changed parameter needs before it takes effect.
    def restart_mark(c, colour, inner):
        c.fill(curved_arrow(12, 12, 9, 2.2, 40, 330, False), colour)
        inner(c)

    @icon("config", "restart_client.png")
    def _(c):
        restart_mark(c, GREEN, lambda c: c.fill(rect(8, 8.5, 16, 14.5, 1), INK))

    @icon("config", "restart_io.png")
    def _(c):
        restart_mark(c, BLUE, lambda c: c.fill(union(line([(8, 10), (16, 10)], 1.6), line([(8, 14), (16, 14)], 1.6)), INK))

    @icon("config", "restart_software.png")
    def _(c):
        restart_mark(c, ORANGE, lambda c: c.fill(gear(12, 12, 4.8, 6), INK))

    @icon("config", "restart_hardware.png")
    def _(c):
        restart_mark(c, RED, lambda c: c.fill(line([(12, 7), (12, 13)], 2.2), INK))

    # A confirmed choice.
    @icon("draw", "check.png")
    def _(c):
        c.fill(line([(4, 12.5), (9.5, 18), (20, 5.5)], 3.0), DARK_GREEN)

    # Drive and pan palettes: arrows in the direction of travel.
    def straight(c, x0, y0, x1, y1, colour):
        c.fill(arrow(x0, y0, x1, y1, 3.2, 7), colour)

    for name, (x0, y0, x1, y1) in {"robot_forward.png": (12, 21, 12, 3),
                                   "robot_reverse.png": (12, 3, 12, 21),
                                   "robot_lateral_left.png": (21, 12, 3, 12),
                                   "robot_lateral_right.png": (3, 12, 21, 12)}.items():
        sets.setdefault("robot", {})[name] = (
            lambda c, a=(x0, y0, x1, y1): straight(c, *a, DARK_BLUE))
    sets["robot"]["robot_turn_left.png"] = lambda c: c.fill(
        curved_arrow(12, 14, 8, 2.8, 20, 160, False), DARK_BLUE)
    sets["robot"]["robot_turn_right.png"] = lambda c: c.fill(
        curved_arrow(12, 14, 8, 2.8, 160, 20, True), DARK_BLUE)
    for name, (x0, y0, x1, y1) in {"map_pan_up.png": (12, 21, 12, 3),
                                   "map_pan_down.png": (12, 3, 12, 21),
                                   "map_pan_left.png": (21, 12, 3, 12),
                                   "map_pan_right.png": (3, 12, 21, 12)}.items():
        sets.setdefault("map", {})[name] = (
            lambda c, a=(x0, y0, x1, y1): straight(c, *a, DARK_GREEN))

    @icon("robot", "robot_joystick.png")
    def _(c):
        c.fill(rect(3, 16, 21, 22, 2.5), INK)
        c.fill(line([(12, 17), (12, 7)], 2.4), SILVER)
        c.fill(disc(12, 6, 4), RED)
        c.fill(disc(18, 15, 1.6), RED)

    for folder, painted in sets.items():
        paint_all(icons / folder, painted)

    # The application's own picture: a map sheet with a robot on a route.
    def logo(c):
        s = c.size / 24
        c.fill(rect(1 * s, 1 * s, 23 * s, 23 * s, 3 * s), DARK_BLUE)
        c.fill(rect(2.5 * s, 2.5 * s, 21.5 * s, 21.5 * s, 2 * s), (245, 245, 240, 255))
        c.fill(line([(5 * s, 5 * s), (19 * s, 5 * s), (19 * s, 12 * s)], 1.4 * s), SILVER)
        c.fill(line([(5 * s, 9 * s), (5 * s, 19 * s), (12 * s, 19 * s)], 1.4 * s), SILVER)
        c.fill(line([(8 * s, 16 * s), (14 * s, 10 * s), (17 * s, 16 * s)], 1.0 * s), ORANGE)
        robot(c, 14 * s, 10 * s, r=4 * s)
    paint_all(icons / "base", {"editor_logo.png": logo}, 48)
def speaker(c, waves, colour):
    """A loudspeaker facing right with waves sound waves."""
    c.fill(rect(2, 9, 7, 15, 0.8), INK)
    c.fill(poly([(6, 9), (12, 4), (12, 20), (6, 15)]), INK)
    c.fill(poly([(6.8, 10), (11, 6.3), (11, 17.7), (6.8, 14)]), colour)
    for i in range(waves):
        c.fill(arc(11, 12, 5 + 4 * i, 2.0, -50, 50), colour)


def microphone(c, waves, colour):
    """A microphone on its stand, with waves sound waves on both sides."""
    c.fill(rect(9, 2.5, 15, 14, 3), INK)
    c.fill(rect(10.2, 3.7, 13.8, 12.8, 1.8), colour)
    c.fill(arc(12, 10, 6, 1.4, 185, 355), INK)
    c.fill(line([(12, 16), (12, 20.5)], 1.6), INK)
    c.fill(line([(8, 21), (16, 21)], 1.6), INK)
    for i in range(waves):
        c.fill(arc(12, 8, 8 + 3 * i, 1.3, -30, 30), colour)
        c.fill(arc(12, 8, 8 + 3 * i, 1.3, 150, 210), colour)


def draw_audio_icons(folder):
    """Minimum and maximum marks of the audio sliders: the robot's in blue,
    this computer's in green; no waves for the minimum, two for the maximum."""
    robot_colour = (80, 140, 230, 255)
    local_colour = (90, 190, 90, 255)
    for owner, colour in (("robot", robot_colour), ("local", local_colour)):
        for level, waves in (("min", 0), ("max", 2)):
            for kind, paint in (("volume", speaker), ("record", microphone)):
                canvas = Canvas()
                paint(canvas, waves, colour)
                write_png(folder / f"{owner}_{kind}_{level}.png", SIZE, SIZE, canvas.pixel)


def draw_dialog_pictures(icons):
    """The robot dialogs' pictures: digital inputs as lamps and outputs as
    switches (off grey, pending amber, on green, empty an outline), the
    localize-to-point and done buttons, and the login dialog's robot."""
    off, pending, on = (150, 150, 155, 255), (240, 170, 30, 255), (50, 170, 70, 255)
    folder = icons / "robot"
    canvas = Canvas()
    canvas.fill(ring(12, 12, 8, 1.5), INK)
    write_png(folder / "inputOutputEmptyNoBorder.png", SIZE, SIZE, canvas.pixel)
    for state, colour in (("Off", off), ("Pending", pending), ("On", on)):
        lamp = Canvas()
        lamp.fill(disc(12, 12, 8.5), INK)
        lamp.fill(disc(12, 12, 7), colour)
        write_png(folder / f"input{state}NoBorder.png", SIZE, SIZE, lamp.pixel)
        switch = Canvas()
        switch.fill(rect(3, 6, 21, 18, 6), INK)
        switch.fill(rect(4.5, 7.5, 19.5, 16.5, 4.5), colour)
        knob_x = {"Off": 9, "Pending": 12, "On": 15}[state]
        switch.fill(disc(knob_x, 12, 3.6), (255, 255, 255, 255))
        write_png(folder / f"output{state}NoBorder.png", SIZE, SIZE, switch.pixel)
    target = Canvas()
    robot(target, 9, 14, r=5.5)
    target.fill(ring(17, 7, 4.5, 1.4), (210, 40, 40, 255))
    target.fill(disc(17, 7, 1.5), (210, 40, 40, 255))
    write_png(folder / "robot_localize_to_point.png", SIZE, SIZE, target.pixel)
    done = Canvas()
    done.fill(line([(5, 12.5), (10, 17.5), (19, 6.5)], 2.8), on)
    write_png(folder / "robot_localize_done.png", SIZE, SIZE, done.pixel)
    big = Canvas(48)
    big.fill(rect(8, 10, 40, 38, 7), INK)
    big.fill(rect(10.5, 12.5, 37.5, 35.5, 5), (80, 140, 230, 255))
    big.fill(disc(18, 22, 3.5), (255, 255, 255, 255))
    big.fill(disc(30, 22, 3.5), (255, 255, 255, 255))
    big.fill(rect(16, 29, 32, 31.5, 1), (255, 255, 255, 255))
    big.fill(line([(24, 10), (24, 4)], 2), INK)
    big.fill(disc(24, 4, 2.5), (240, 170, 30, 255))
    big.fill(rect(4, 18, 8, 30, 1.5), INK)
    big.fill(rect(40, 18, 44, 30, 1.5), INK)
    write_png(icons / "splash/robot.png", 48, 48, big.pixel)
class WideCanvas(Canvas):
    """A canvas of any width and height."""

    def __init__(self, width, height):
        self.size = width
        self.width, self.height = width, height
        self.rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, shape, colour):
        n = SAMPLES
        offsets = [(i + 0.5) / n for i in range(n)]
        for py in range(self.height):
            for px in range(self.width):
                hits = sum(1 for oy in offsets for ox in offsets if shape(px + ox, py + oy))
                if hits:
                    self._over(py * self.width + px, colour, hits / (n * n))


def small_robot(c, dx, dy, body, ink):
    c.fill(rect(dx + 2, dy + 5, dx + 14, dy + 14, 2), ink)
    c.fill(rect(dx + 3, dy + 6, dx + 13, dy + 13, 1.5), body)
    c.fill(line([(dx + 8, dy + 5), (dx + 8, dy + 2)], 1.2), ink)
    c.fill(disc(dx + 8, dy + 2, 1.3), ink)
    c.fill(disc(dx + 5.5, dy + 9, 1.3), ink)
    c.fill(disc(dx + 10.5, dy + 9, 1.3), ink)


def small_computer(c, dx, dy, screen, ink):
    c.fill(rect(dx + 1, dy + 2, dx + 15, dy + 11, 1), ink)
    c.fill(rect(dx + 2.2, dy + 3.2, dx + 13.8, dy + 9.8, 0.5), screen)
    c.fill(rect(dx + 6.5, dy + 11, dx + 9.5, dy + 13), ink)
    c.fill(rect(dx + 3.5, dy + 13, dx + 12.5, dy + 14.5, 0.5), ink)


def draw_transfer_icons(folder):
    """The file transfer headers (robot and computer, 16x16) and the
    progress picture: a robot and a computer with a track between them
    (x 31 to 165) along which the small file picture slides."""
    folder.mkdir(parents=True, exist_ok=True)
    ink = (40, 50, 70, 255)
    for name, paint, colour in (("robot_small.png", small_robot, (80, 140, 230, 255)),
                                ("computer_small.png", small_computer, (90, 190, 90, 255))):
        canvas = Canvas(16)
        paint(canvas, 0, 0, colour, ink)
        write_png(folder / name, 16, 16, canvas.pixel)
    width, height = 196, 32
    for path, robot_colour, screen, track in (
            (folder / "transfer_progress.png", (80, 140, 230, 255), (90, 190, 90, 255),
             (150, 160, 180, 255)),
            (folder / "disabled/disabled_transfer_progress.png", (190, 190, 190, 255),
             (210, 210, 210, 255), (215, 215, 215, 255))):
        canvas = WideCanvas(width, height)
        grey_ink = ink if "disabled" not in path.name else (150, 150, 150, 255)
        small_robot(canvas, 6, 6, robot_colour, grey_ink)
        small_computer(canvas, 172, 8, screen, grey_ink)
        for x in range(33, 164, 6):
            canvas.fill(rect(x, 15.2, x + 3, 16.8), track)
        path.parent.mkdir(parents=True, exist_ok=True)
        write_png(path, width, height, lambda x, y, c=canvas: c.pixel(x, y))
    bar = WideCanvas(10, height)
    bar.fill(poly([(1, 9), (6, 9), (9, 12), (9, 23), (1, 23)]), ink)
    bar.fill(poly([(2, 10), (5.5, 10), (8, 12.5), (8, 22), (2, 22)]), (255, 255, 255, 255))
    for y in (14, 17, 20):
        bar.fill(rect(3, y, 7, y + 0.9), (120, 130, 150, 255))
    write_png(folder / "file_bar.png", 10, height, lambda x, y: bar.pixel(x, y))
def write_bmp1(path, width, height, bit):
    """A two-colour BMP: bit(x, y) is 0 for black, 1 for white."""
    row_bytes = ((width + 31) // 32) * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(width):
            if bit(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    offset = 14 + 40 + 8
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(header + info + palette + pixels)


def draw_cursors(folder):
    """The map view's mode cursors: a black shape with a white rim; each
    image has a mask file ("_mask.bmp") in which black is shown."""
    size = 32

    def cursor(name, shape):
        inside = [[shape(x + 0.5, y + 0.5) for x in range(size)] for y in range(size)]

        def rim(x, y):
            return any(0 <= x + dx < size and 0 <= y + dy < size and inside[y + dy][x + dx]
                       for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        write_bmp1(folder / f"{name}.bmp", size, size, lambda x, y: 0 if inside[y][x] else 1)
        write_bmp1(folder / f"{name}_mask.bmp", size, size, lambda x, y: 0 if rim(x, y) else 1)

    # Zoom: a lens with a handle, the hot spot on the lens's rim.
    cursor("key_zoom_cursor", union(ring(9, 9, 6, 2), line([(13.5, 13.5), (21, 21)], 3)))
    # Go to: a pointer with a flag on a pole.
    cursor("robot_go_to_cursor", union(line([(6, 8), (6, 28)], 1.5),
                                      poly([(6, 8), (17, 12), (6, 16)])))
    # Localize: cross hairs in a ring.
    cursor("robot_loc_to_cursor", union(ring(6, 8, 5, 1.5), line([(6, 0), (6, 16)], 1),
                                       line([(0, 8), (12, 8)], 1)))
    # Driving: a pointer with four arrows beside it.
    cursor("robot_control_cursor", union(poly([(3, 6), (3, 18), (6, 15), (8, 20), (10, 19), (8, 14), (12, 14)]),
                                        arrow(22, 20, 22, 12, 1.5, 3), arrow(22, 20, 22, 28, 1.5, 3),
                                        arrow(22, 20, 14, 20, 1.5, 3), arrow(22, 20, 30, 20, 1.5, 3)))
    # Erasing points: a slanted eraser whose tip is the hot spot.
    cursor("erase_points", poly([(11, 21), (22, 10), (28, 16), (17, 27)]))
    # Rotating: a pointer with a curved arrow.
    cursor("rotate", union(poly([(5, 2), (5, 16), (9, 12), (12, 18), (14, 17), (11, 11), (16, 11)]),
                           arc(22, 22, 6, 2, 0, 270), poly([(28, 20), (31, 25), (25, 25)])))
    # Picking a goal: a pointer with a ring.
    cursor("goal_pick", union(poly([(5, 2), (5, 16), (9, 12), (12, 18), (14, 17), (11, 11), (16, 11)]),
                              ring(22, 22, 5, 2), disc(22, 22, 1.5)))
    # Adding an object: a pencil whose tip is the hot spot, and a plus.
    cursor("insert_item", union(poly([(6, 25), (8, 18), (20, 6), (24, 10), (12, 22)]),
                                line([(22, 20), (30, 20)], 2), line([(26, 16), (26, 24)], 2)))
def write_bmp(path, width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    row_size = (width * 3 + 3) & ~3
    data = b""
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        data += bytes(row) + b"\0" * (row_size - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    Path(path).write_bytes(header + info + data)


def camera_body(c, s, colour):
    """A small camera seen from the side: body, lens and viewfinder."""
    c.fill(rect(1.5 * s, 5 * s, 12 * s, 13 * s, 1.2 * s), INK)
    c.fill(rect(2.5 * s, 6 * s, 11 * s, 12 * s, 0.8 * s), colour)
    c.fill(poly([(12 * s, 7.5 * s), (15 * s, 5.5 * s), (15 * s, 12.5 * s), (12 * s, 10.5 * s)]),
           INK)
    c.fill(disc(6.7 * s, 9 * s, 2 * s), INK)


def draw_camera_icons(icons):
    """The camera tool bar, status, reset, slider step and point-cursor
    pictures."""
    light = (215, 230, 250, 255)
    small = {}

    def icon(name):
        def register(paint):
            small[name] = paint
            return paint
        return register

    @icon("small_camera_goal.png")
    def _(c):
        camera_body(c, 1, light)
        flag(c, 9, 15, GREEN)

    @icon("small_camera_point.png")
    def _(c):
        camera_body(c, 1, light)
        c.fill(poly([(9, 8), (15, 11), (12.2, 12), (14, 15), (13, 15.6), (11.3, 12.7), (9, 14.5)]),
               DARK_BLUE)

    @icon("small_camera_joystick.png")
    def _(c):
        camera_body(c, 1, light)
        c.fill(line([(12, 15), (12, 10)], 1.3), INK)
        c.fill(disc(12, 9.5, 1.8), RED)
        c.fill(rect(9, 14, 15, 15.8, 0.6), INK)

    @icon("small_camera_reset.png")
    def _(c):
        camera_body(c, 1, light)
        c.fill(curved_arrow(11.5, 11.5, 3.2, 1.2, 20, 300, False), DARK_GREEN)

    @icon("small_camera_controls.png")
    def _(c):
        for y, knob in ((4, 5), (8, 10), (12, 7)):
            c.fill(line([(2, y), (14, y)], 1.0), INK)
            c.fill(rect(knob - 1.3, y - 2, knob + 1.3, y + 2, 0.5), BLUE)

    @icon("small_camera_params.png")
    def _(c):
        camera_body(c, 1, light)
        c.fill(gear(11.5, 11.5, 4.2, 6), SILVER)

    @icon("small_camera_blank.png")
    def _(c):
        pass

    @icon("small_camera_critical.png")
    def _(c):
        c.fill(poly([(8, 1.5), (15, 14.5), (1, 14.5)]), INK)
        c.fill(poly([(8, 3.3), (13.5, 13.5), (2.5, 13.5)]), ORANGE)
        c.fill(rect(7.3, 6, 8.7, 10.5, 0.5), INK)
        c.fill(disc(8, 12, 0.9), INK)

    @icon("arrow_left.png")
    def _(c):
        c.fill(poly([(3, 8), (10, 3), (10, 13)]), INK)

    @icon("arrow_right.png")
    def _(c):
        c.fill(poly([(13, 8), (6, 3), (6, 13)]), INK)

    @icon("arrow_up.png")
    def _(c):
        c.fill(poly([(8, 3), (3, 10), (13, 10)]), INK)

    @icon("arrow_down.png")
    def _(c):
        c.fill(poly([(8, 13), (3, 6), (13, 6)]), INK)

    @icon("zoom_in.png")
    def _(c):
        c.fill(ring(6.5, 6.5, 4.5, 1.4), INK)
        c.fill(line([(9.8, 9.8), (14, 14)], 2.0), INK)
        c.fill(line([(4.2, 6.5), (8.8, 6.5)], 1.2), INK)
        c.fill(line([(6.5, 4.2), (6.5, 8.8)], 1.2), INK)

    @icon("zoom_out.png")
    def _(c):
        c.fill(ring(6.5, 6.5, 4.5, 1.4), INK)
        c.fill(line([(9.8, 9.8), (14, 14)], 2.0), INK)
        c.fill(line([(4.2, 6.5), (8.8, 6.5)], 1.2), INK)

    paint_all(icons / "camera", small, 16)

    def large_camera(c, extra):
        camera_body(c, 1.5, light)
        extra(c)

    paint_all(icons / "camera", {
        "camera_reset.png": lambda c: large_camera(
            c, lambda c: c.fill(curved_arrow(17, 17, 4.5, 1.6, 20, 300, False), DARK_GREEN)),
        "camera_joystick.png": lambda c: large_camera(
            c, lambda c: (c.fill(line([(18, 22), (18, 15)], 1.8), INK),
                          c.fill(disc(18, 14, 2.6), RED),
                          c.fill(rect(14, 21, 22, 23, 0.8), INK))),
    })

    # The point-camera cursor: a white arrow with a black edge and a small
    # camera, hot spot at the arrow's tip (3, 6); black in the mask shows.
    arrow_pts = [(3, 6), (3, 22), (7, 18), (10, 25), (13, 24), (10, 17), (16, 17)]
    edge = Canvas(32)
    edge.fill(line(arrow_pts + [arrow_pts[0]], 1.6), INK)
    edge.fill(poly(arrow_pts), WHITE)
    camera_body(edge, 1, light)
    for img in (edge,):
        cursors = icons / "cursors"
        write_bmp(cursors / "camera_point_cursor.bmp", 32, 32,
                  lambda x, y: (0, 0, 0) if img.rgba[y * 32 + x][3] < 0.5
                  else tuple(round(v) for v in img.rgba[y * 32 + x][:3]))
        write_bmp(cursors / "camera_point_cursor_mask.bmp", 32, 32,
                  lambda x, y: (0, 0, 0) if img.rgba[y * 32 + x][3] >= 0.5 else (255, 255, 255))
        write_png(cursors / "camera_point_cursor.png", 32, 32, img.pixel)


def draw_console_icons(icons):
    """The link quality marks (signal bars: grey unknown, green good, amber
    degraded, red failed), the text console's connect plug and the save-as
    sheet."""
    grey, amber = (150, 150, 155, 255), (240, 170, 30, 255)
    for name, colour, lit in (("unknown.png", grey, 0), ("good.png", GREEN, 4),
                              ("degraded.png", amber, 2), ("failed.png", RED, 1)):
        c = Canvas()
        for i in range(4):
            x0 = 3 + i * 5
            c.fill(rect(x0, 18 - i * 4, x0 + 3, 21, 0.6), colour if i < lit else grey)
        if name == "failed.png":
            c.fill(line([(14, 3), (21, 10)], 2.0), RED)
            c.fill(line([(21, 3), (14, 10)], 2.0), RED)
        write_png(icons / "comm" / name, SIZE, SIZE, c.pixel)
    plug = Canvas()
    plug.fill(rect(4, 8, 13, 16, 2), INK)
    plug.fill(line([(13, 10), (19, 10)], 1.6), SILVER)
    plug.fill(line([(13, 14), (19, 14)], 1.6), SILVER)
    plug.fill(line([(1, 12), (4, 12)], 2.0), INK)
    write_png(icons / "connect" / "connect.png", SIZE, SIZE, plug.pixel)
    sheet_c = Canvas()
    sheet(sheet_c, 4, 2, 17, 20)
    sheet_c.fill(arrow(12, 16, 21, 16, 2.0, 4.5), BLUE)
    write_png(icons / "file" / "save_as.png", SIZE, SIZE, sheet_c.pixel)


def draw_connect_icons(folder):
    """The connect tool bar: the pulled plug of Disconnect, and for each
    window button (fleet, configuration, map, web configuration) its look
    with the check box off (grey outline), on (coloured) and with the
    window open (coloured, a green mark)."""
    plug = Canvas()
    plug.fill(rect(2, 8, 9, 16, 2), INK)
    plug.fill(line([(1, 12), (2, 12)], 2.0), INK)
    plug.fill(rect(15, 8, 22, 16, 2), SILVER)
    plug.fill(line([(9, 10), (12, 10)], 1.6), SILVER)
    plug.fill(line([(9, 14), (12, 14)], 1.6), SILVER)
    plug.fill(line([(11, 4), (15, 20)], 1.4), RED)
    folder.mkdir(parents=True, exist_ok=True)
    write_png(folder / "disconnect.png", SIZE, SIZE, plug.pixel)

    def fleet(c, colour):
        for cx, cy in ((7, 8), (17, 8), (12, 17)):
            c.fill(disc(cx, cy, 4), colour)
            c.fill(poly([(cx + 1, cy - 2), (cx + 3.5, cy), (cx + 1, cy + 2)]), WHITE)

    def config(c, colour):
        c.fill(gear(12, 12, 10), colour)

    def map_sheet(c, colour):
        c.fill(rect(3, 3, 21, 21, 1.5), colour)
        c.fill(rect(4.5, 4.5, 19.5, 19.5, 0.8), (245, 245, 240, 255))
        c.fill(line([(7, 8), (16, 8), (16, 17)], 1.5), colour)
        c.fill(line([(7, 17), (12, 17)], 1.5), colour)

    def web(c, colour):
        c.fill(ring(12, 12, 9, 1.6), colour)
        c.fill(ellipse(12, 12, 4, 9), colour)
        c.fill(ellipse(12, 12, 2.6, 7.6), WHITE)
        c.fill(line([(3, 12), (21, 12)], 1.4), colour)

    outline = (150, 150, 155, 255)
    for base, paint, colour in (("fleet", fleet, BLUE), ("config", config, DARK_BLUE),
                                ("map", map_sheet, DARK_GREEN), ("zpq", web, ORANGE)):
        def plain(c, paint=paint, colour=colour):
            paint(c, colour)

        def grey(c, paint=paint):
            paint(c, outline)

        def opened(c, paint=paint, colour=colour):
            paint(c, colour)
            c.fill(disc(19, 19, 4.2), WHITE)
            c.fill(disc(19, 19, 3.2), GREEN)

        paint_all(folder, {base + ".png": plain, base + "_outline.png": grey,
                           base + "_open.png": opened})


if __name__ == "__main__":
    main()
