#!/usr/bin/env python3
"""Draws the program's splash picture and icon (our own drawing: a grain elevator at
dusk) with nothing but the standard library, so anyone can redraw them:

    scripts/draw-splash.py resources/images

writes splash.png (800 x 400, above the status line of the 800 x 441 splash window)
and appicon.ico (32 x 32, 32-bit). The results are checked in; run it again after
changing the drawing."""

import os
import struct
import sys
import zlib

W, H = 800, 400

# A 5 x 7 pixel font for the few letters drawn.
FONT = {
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
}


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[colour for _ in range(w)] for _ in range(h)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = colour

    def triangle_roof(self, x0, x1, base_y, height, colour):
        # An isosceles roof over [x0, x1) rising height pixels above base_y.
        mid = (x0 + x1) / 2.0
        half = (x1 - x0) / 2.0
        for dy in range(height):
            y = base_y - dy
            span = half * (1.0 - dy / float(height))
            self.rect(int(mid - span), y, int(mid + span + 0.5), y + 1, colour)

    def text(self, x, y, word, scale, colour):
        for letter in word:
            rows = FONT[letter]
            for ry, line in enumerate(rows):
                for rx, bit in enumerate(line):
                    if bit == "1":
                        self.rect(x + rx * scale, y + ry * scale, x + (rx + 1) * scale,
                                  y + (ry + 1) * scale, colour)
            x += 6 * scale


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t + 0.5) for i in range(len(a)))


def shade(colour, factor):
    return tuple(min(255, int(c * factor)) for c in colour[:3]) + tuple(colour[3:])


def draw_splash():
    c = Canvas(W, H, (0, 0, 0, 255))
    top, horizon = (14, 28, 58, 255), (226, 150, 84, 255)
    ground_y = 330
    for y in range(ground_y):
        c.rect(0, y, W, y + 1, mix(top, horizon, (y / float(ground_y)) ** 1.6))
    for y in range(ground_y, H):
        c.rect(0, y, W, y + 1, mix((58, 46, 34, 255), (30, 24, 20, 255), (y - ground_y) / float(H - ground_y)))

    silo = (188, 190, 196, 255)
    # A row of eight silos, lit from the left.
    x = 360
    for _ in range(8):
        for dx in range(44):
            c.rect(x + dx, 170, x + dx + 1, ground_y, shade(silo, 1.08 - 0.45 * dx / 44.0))
        c.triangle_roof(x - 2, x + 46, 170, 18, shade(silo, 0.8))
        for band in range(190, ground_y, 28):
            c.rect(x, band, x + 44, band + 2, shade(silo, 0.6))
        x += 48

    # The working house: a tall tower with windows, and its head house.
    house = (150, 120, 96, 255)
    for dx in range(90):
        c.rect(250 + dx, 90, 250 + dx + 1, ground_y, shade(house, 1.05 - 0.4 * dx / 90.0))
    c.rect(262, 60, 328, 90, shade(house, 0.85))
    c.triangle_roof(258, 332, 60, 16, shade(house, 0.6))
    for wy in range(110, 310, 34):
        for wx in (264, 290, 316):
            c.rect(wx, wy, wx + 12, wy + 16, (250, 214, 120, 255))

    # The gallery from the head house over the silos, with its trestles.
    gallery = (96, 98, 108, 255)
    c.rect(328, 150, 752, 162, gallery)
    c.rect(328, 162, 752, 164, shade(gallery, 0.6))
    # A truck-dump shed and the leg conveyor to the tower.
    c.rect(110, 270, 210, ground_y, shade(house, 0.7))
    c.triangle_roof(104, 216, 270, 20, shade(house, 0.5))
    for step in range(0, 140):
        y = 280 - step
        x0 = 210 + int(step * 40 / 140.0)
        c.rect(x0, y, x0 + 6, y + 3, gallery)

    c.text(40, 40, "WEM", 12, (250, 246, 236, 255))
    c.rect(40, 140, 244, 144, (250, 214, 120, 255))
    return c


def draw_icon():
    c = Canvas(32, 32, (0, 0, 0, 0))
    silo = (188, 190, 196, 255)
    for i, x in enumerate((3, 12, 21)):
        for dx in range(8):
            c.rect(x + dx, 10, x + dx + 1, 30, shade(silo, 1.05 - 0.4 * dx / 8.0))
        c.triangle_roof(x - 1, x + 9, 10, 5, shade(silo, 0.7))
    c.rect(2, 29, 30, 31, (70, 56, 40, 255))
    return c


def png_bytes(canvas):
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)
        for r, g, b, _ in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def ico_bytes(canvas):
    # One 32-bit BMP image: bottom-up BGRA rows, then the 1-bit AND mask (all zero:
    # the alpha channel decides).
    w, h = canvas.w, canvas.h
    pixels = bytearray()
    for row in reversed(canvas.px):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_row = ((w + 31) // 32) * 4
    mask = bytes(mask_row * h)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + bytes(pixels) + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "images")
    with open(os.path.join(folder, "splash.png"), "wb") as f:
        f.write(png_bytes(draw_splash()))
    with open(os.path.join(folder, "appicon.ico"), "wb") as f:
        f.write(ico_bytes(draw_icon()))


if __name__ == "__main__":
    main()
