#!/usr/bin/env python3
"""Draws the placeholder prop images of the brawler bank: a 40 x 40 crate
(its top face in the first 12 rows, its front face below, a mark on
its left) with two damaged
looks, a stack of tires, a health pickup, the bird warrior's feather and the soft
prop shadow. Writes
PNG files with only the standard library; run it from the repository root
to redraw them:

    python3 tools/placeholder_art/make_prop_art.py assets/sprites/brawler
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hero_art import blank, rect, shadow  # noqa: E402

TOP = (196, 150, 92, 255)
FRONT = (150, 102, 52, 255)
PLANK = (104, 68, 32, 255)
CRACK = (40, 24, 10, 255)
MARK = (30, 30, 120, 255)


def crate(damage):
    img = blank(40, 40)
    rect(img, 0, 0, 40, 12, TOP)
    rect(img, 0, 12, 40, 40, FRONT)
    for y in (12, 25, 39):
        rect(img, 0, y, 40, y + 1, PLANK)
    for x in (0, 39):
        rect(img, x, 12, x + 1, 40, PLANK)
    rect(img, 6, 28, 14, 34, MARK)  # a stencilled mark on the left: shows the mirroring
    if damage >= 1:  # a crack across the front
        for i in range(14):
            rect(img, 6 + i, 16 + i, 8 + i, 17 + i, CRACK)
    if damage >= 2:  # a second one, and a corner knocked off
        for i in range(12):
            rect(img, 32 - i, 14 + i, 34 - i, 15 + i, CRACK)
        rect(img, 30, 0, 40, 6, (0, 0, 0, 0))
    return img


def tires():
    img = blank(32, 20)
    for top in (0, 10):
        rect(img, 2, top, 30, top + 10, (36, 36, 40, 255))
        rect(img, 8, top + 3, 24, top + 7, (90, 90, 96, 255))
    return img


def pickup():
    img = blank(16, 16)
    rect(img, 1, 1, 15, 15, (250, 250, 250, 255))
    rect(img, 6, 3, 10, 13, (220, 30, 30, 255))
    rect(img, 3, 6, 13, 10, (220, 30, 30, 255))
    return img


def feather():
    """A blue quill lying along x, its tip to the right: the sprite's angle turns it."""
    img = blank(16, 6)
    rect(img, 1, 2, 13, 4, (40, 90, 200, 255))
    rect(img, 3, 1, 11, 5, (70, 130, 230, 255))
    rect(img, 13, 2, 16, 4, (240, 240, 250, 255))
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for damage, suffix in enumerate(["", "_damaged_1", "_damaged_2"]):
        write_png(os.path.join(out, "prop_crate_00%s.png" % suffix), 40, 40, crate(damage))
    write_png(os.path.join(out, "prop_tires.png"), 32, 20, tires())
    write_png(os.path.join(out, "prop_pickup_health_1.png"), 16, 16, pickup())
    write_png(os.path.join(out, "prop_shadow.png"), 40, 10, shadow(40, 10))
    write_png(os.path.join(out, "prop_thrennik_feather.png"), 16, 6, feather())


if __name__ == "__main__":
    main()
