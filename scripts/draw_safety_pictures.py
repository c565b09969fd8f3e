#!/usr/bin/env python3
"""Draws the safety wizard's pictures and writes its certificate template:
the lifted-wheel and obstacle-box pictures, the triggered mark, and the RTF
template with its banner and strip (each a PNG with a metafile fallback).
Run from the project folder; the files are checked in, so this is needed
only to change them."""

import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from draw_pictures import (CLEAR, SAMPLES, disc, line, poly, rect, ring,  # noqa: E402
                           write_png)

DARK = (40, 52, 70, 255)
BODY = (96, 118, 150, 255)
LIGHT = (200, 210, 224, 255)
WHEEL = (30, 30, 30, 255)
HUB = (150, 150, 150, 255)
PIN = (200, 40, 30, 255)
GROUND = (120, 100, 70, 255)
BOX = (176, 130, 70, 255)
BOX_EDGE = (110, 76, 36, 255)
LASER = (220, 40, 40, 90)
ARROW = (16, 112, 52, 255)
RED = (169, 27, 22, 255)
DARK_RED = (110, 12, 10, 255)
NAVY = (16, 53, 154, 255)
# The wizard's pictures stand in a text page: small enough to fit it.
PICTURE_SCALE = 0.5


class Picture:
    """A width x height canvas; shapes are sampled SAMPLES^2 times a pixel."""

    def __init__(self, width, height, background=CLEAR, scale=1.0):
        self.scale = scale
        self.width = round(width * scale)
        self.height = round(height * scale)
        self.rgba = [list(background[:3]) + [background[3] / 255] for _ in range(width * height)]

    def fill(self, shape, colour, box=None):
        n = SAMPLES
        offsets = [(i + 0.5) / n for i in range(n)]
        k = self.scale
        x0, y0, x1, y1 = box if box else (0, 0, self.width / k, self.height / k)
        x0, y0, x1, y1 = int(x0 * k), int(y0 * k), int(x1 * k) + 1, int(y1 * k) + 1
        for py in range(max(0, y0), min(self.height, y1)):
            for px in range(max(0, x0), min(self.width, x1)):
                hits = sum(1 for oy in offsets for ox in offsets
                           if shape((px + ox) / k, (py + oy) / k))
                if hits:
                    self._over(py * self.width + px, colour, hits / (n * n))

    def _over(self, index, colour, coverage):
        dst = self.rgba[index]
        src_a = colour[3] / 255 * coverage
        out_a = src_a + dst[3] * (1 - src_a)
        for c in range(3):
            dst[c] = (colour[c] * src_a + dst[c] * dst[3] * (1 - src_a)) / out_a
        dst[3] = out_a

    def pixel(self, x, y):
        r, g, b, a = self.rgba[y * self.width + x]
        if a <= 0:
            return CLEAR
        return (round(r), round(g), round(b), round(a * 255))

    def save(self, path):
        write_png(path, self.width, self.height, self.pixel)


def raise_wheels(path):
    """The robot from the side, a drive wheel lifted on its spring and held
    by a locking pin, clear of the ground."""
    p = Picture(360, 200, (255, 255, 255, 255), PICTURE_SCALE)
    p.fill(rect(0, 176, 360, 180), GROUND)
    p.fill(rect(40, 40, 320, 140, 14), BODY)
    p.fill(rect(52, 52, 308, 70, 6), LIGHT)
    # Casters touch the ground.
    p.fill(disc(70, 164, 12), WHEEL, (50, 140, 92, 180))
    p.fill(disc(290, 164, 12), WHEEL, (270, 140, 312, 180))
    # The lifted drive wheel, its spring and the pin.
    p.fill(disc(180, 140, 26), WHEEL, (150, 110, 210, 170))
    p.fill(disc(180, 140, 9), HUB, (168, 128, 192, 152))
    spring = [(170, 118)] + [(170 + (12 if i % 2 else -2), 110 - 7 * i) for i in range(1, 8)]
    p.fill(line(spring, 2.5), DARK, (150, 50, 200, 125))
    p.fill(rect(198, 96, 240, 104, 2), PIN, (196, 94, 242, 106))
    # Up arrow beside the wheel and the gap under it.
    p.fill(poly([(232, 150), (244, 130), (256, 150)]), ARROW, (228, 126, 260, 154))
    p.fill(rect(240, 148, 248, 170), ARROW, (238, 146, 250, 172))
    p.fill(line([(160, 172), (200, 172)], 1.5), ARROW, (156, 168, 204, 176))
    p.save(path)


def obstacle_box(path):
    """The robot from above, a box touching its front, the laser's fan."""
    p = Picture(360, 180, (255, 255, 255, 255), PICTURE_SCALE)
    p.fill(poly([(250, 90), (350, 20), (350, 160)]), LASER, (248, 18, 352, 162))
    p.fill(rect(30, 40, 250, 140, 18), BODY)
    p.fill(rect(44, 54, 236, 126, 10), LIGHT)
    p.fill(disc(238, 90, 7), NAVY, (228, 80, 248, 100))
    p.fill(rect(252, 52, 330, 128, 3), BOX_EDGE, (250, 50, 332, 130))
    p.fill(rect(256, 56, 326, 124, 2), BOX, (254, 54, 328, 126))
    p.fill(line([(256, 56), (326, 124)], 1.5), BOX_EDGE, (254, 54, 328, 126))
    p.fill(line([(326, 56), (256, 124)], 1.5), BOX_EDGE, (254, 54, 328, 126))
    p.save(path)


def triggered(path):
    p = Picture(16, 16)
    p.fill(disc(8, 8, 6.5), RED)
    p.fill(ring(8, 8, 6.5, 1.2), DARK_RED)
    p.fill(disc(6.2, 6.2, 1.8), (255, 180, 170, 200))
    p.save(path)


def band(width, height, stripe):
    p = Picture(width, height, (255, 255, 255, 255))
    p.fill(rect(0, 0, width, height), NAVY)
    if stripe:
        p.fill(rect(0, height * 0.62, width, height * 0.72), (255, 255, 255, 255))
        p.fill(rect(0, height * 0.78, width, height * 0.82), (255, 255, 255, 255))
    return p


def png_bytes(picture):
    path = Path("/tmp") / "fw_safety_band.png"
    picture.save(path)
    data = path.read_bytes()
    path.unlink()
    return data


def wmf_rectangle(width, height, colour):
    """A metafile that fills its whole window with one colour."""
    r, g, b = colour[:3]
    records = [
        (0x020B, struct.pack("<hh", 0, 0)),                      # SETWINDOWORG
        (0x020C, struct.pack("<hh", height, width)),             # SETWINDOWEXT
        (0x02FC, struct.pack("<HIH", 0, r | g << 8 | b << 16, 0)),  # CREATEBRUSHINDIRECT
        (0x012D, struct.pack("<H", 0)),                          # SELECTOBJECT
        (0x02FA, struct.pack("<HhhI", 5, 0, 0, 0)),              # CREATEPENINDIRECT null
        (0x012D, struct.pack("<H", 1)),                          # SELECTOBJECT
        (0x041B, struct.pack("<hhhh", height, width, 0, 0)),     # RECTANGLE
        (0x0000, b""),                                           # EOF
    ]
    body = b""
    largest = 0
    for function, params in records:
        words = 3 + len(params) // 2
        largest = max(largest, words)
        body += struct.pack("<IH", words, function) + params
    total = 9 + len(body) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, total, 2, largest, 0)
    return header + body


def rtf_picture(png, wmf, width, height):
    twips_w, twips_h = width * 15, height * 15

    def hexed(data):
        text = data.hex()
        return "\n".join(text[i:i + 128] for i in range(0, len(text), 128))

    size = "\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d" % (width, height, twips_w, twips_h)
    return ("{\\*\\shppict{\\pict\\pngblip%s\n%s}}{\\nonshppict{\\pict\\wmetafile8%s\n%s}}"
            % (size, hexed(png), size, hexed(wmf)))


def certificate_template(path):
    banner = rtf_picture(png_bytes(band(600, 80, True)), wmf_rectangle(600, 80, NAVY), 600, 80)
    strip = rtf_picture(png_bytes(band(600, 12, False)), wmf_rectangle(600, 12, NAVY), 600, 12)
    text = "\n".join([
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}",
        "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1080\\margb1080",
        "\\pard\\qc\\f0 " + banner + "\\par",
        "\\pard\\qc\\b\\fs96 Certificate of Commissioning\\b0\\par",
        "\\pard\\ql\\fs40 ^description\\par",
        "\\par",
        "\\par",
        "\\par",
        "\\par",
        "\\pard\\ql{\\b\\fs40 Date issued: }{\\fs40 ^date }\\par",
        "\\pard\\ql{\\b\\fs40 Issued by: }{\\fs40 Brennic Technology, Inc.}\\par",
        "\\pard\\qc " + strip + "\\par",
        "}",
        "",
    ])
    Path(path).write_text(text, encoding="ascii")


def main():
    safety = Path("resources/safety")
    raise_wheels(safety / "vantor_raise_wheels.png")
    obstacle_box(safety / "vantor_obstacle_box.png")
    certificate_template(safety / "CommissioningCertificateTemplate.rtf")
    triggered(Path("resources/icons/safety/triggered.png"))


if __name__ == "__main__":
    main()
