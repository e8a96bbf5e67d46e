#!/usr/bin/env python3
"""Draws the placeholder combo counter of the HUD: the digits "hitcombo_00" to
"hitcombo_09" as white seven-segment figures (12 x 16) and the label
"hitcombo_10", a white bar with a gap for each letter of HITS (32 x 16); and
the online waiting indicator's two small white dots, "icon_dot_0" (a 4 x 4
dot) and "icon_dot_1" (two such dots side by side), in 10 x 4 images.
Writes PNG files with only the standard library; run it from the repository
root to redraw them:

    python3 tools/placeholder_art/make_hud_art.py assets/sprites/global
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR, WHITE, EDGE = (0, 0, 0, 0), (255, 255, 255, 255), (40, 40, 40, 255)

# Segments a to g of each digit.
SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def digit(n):
    w, h = 12, 16
    img = [[CLEAR] * w for _ in range(h)]

    def fill(x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                img[y][x] = WHITE

    boxes = {
        "a": (2, 1, 10, 3), "b": (8, 2, 10, 8), "c": (8, 8, 10, 14), "d": (2, 13, 10, 15),
        "e": (2, 8, 4, 14), "f": (2, 2, 4, 8), "g": (2, 7, 10, 9),
    }
    for s in SEGMENTS[n]:
        fill(*boxes[s])
    return w, h, img


def label():
    w, h = 32, 16
    img = [[CLEAR] * w for _ in range(h)]
    for y in range(4, 12):
        for x in range(1, 31):
            img[y][x] = EDGE if x % 8 == 0 else WHITE
    return w, h, img


def dots(count):
    w, h = 10, 4
    img = [[CLEAR] * w for _ in range(h)]
    for i in range(count):
        for y in range(h):
            for x in range(6 * i, 6 * i + 4):
                corner = (y in (0, 3)) and (x - 6 * i in (0, 3))
                img[y][x] = CLEAR if corner else WHITE
    return w, h, img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for n in range(10):
        w, h, img = digit(n)
        write_png(os.path.join(out, "hitcombo_%02d.png" % n), w, h, img)
    w, h, img = label()
    write_png(os.path.join(out, "hitcombo_10.png"), w, h, img)
    for n in range(2):
        w, h, img = dots(n + 1)
        write_png(os.path.join(out, "icon_dot_%d.png" % n), w, h, img)


if __name__ == "__main__":
    main()
