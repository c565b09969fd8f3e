#!/usr/bin/env python3
"""Draws the small pictures of the task trees and the jobs table as PNG
files: the tree expanders, the combo box arrow, the filter funnel and the
route-step-in-progress mark. Run from the project folder; the files are
checked in, so this is needed only to change them."""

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


if __name__ == "__main__":
    main()
