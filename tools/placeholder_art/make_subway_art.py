#!/usr/bin/env python3
"""Draws the placeholder subway train into the brawler bank: three 480 x 270 car
segments (1 and 2 with windows, 3 the door car with its door frame left open)
and the doors (4), clear but for the two door leaves in the door car's frame;
the inside of the train the fight stands in (clear at its windows and its two
doorways, so the cars outside show through); and the six ticks of a train
door, closed to open, its two leaves sliding apart. Run it from the
repository root to redraw them:

    python3 tools/placeholder_art/make_subway_art.py assets/sprites/brawler
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hero_art import blank, rect  # noqa: E402

W, H = 480, 270
WALL = (160, 168, 176, 255)
STRIPE = (200, 60, 50, 255)
WINDOW = (40, 50, 70, 255)
FLOOR = (90, 90, 96, 255)
FRAME = (70, 74, 80, 255)
DOOR = (190, 196, 204, 255)
DOOR_X0, DOOR_X1 = 180, 300


def car(kind):
    img = blank(W, H)
    rect(img, 0, 0, W, H, WALL)
    rect(img, 0, 110, W, 118, STRIPE)
    rect(img, 0, 150, W, H, FLOOR)
    if kind == 3:
        rect(img, DOOR_X0 - 6, 20, DOOR_X1 + 6, 150, FRAME)
    else:
        for n in range(kind + 1):  # one window more on kind 2, so the cars tell apart
            x = 30 + n * (W - 60) // (kind + 1)
            rect(img, x, 30, x + 80, 90, WINDOW)
    rect(img, 0, 0, 3, H, FRAME)
    return img


def doors():
    img = blank(W, H)
    half = (DOOR_X1 - DOOR_X0) // 2
    rect(img, DOOR_X0, 24, DOOR_X0 + half - 1, 150, DOOR)
    rect(img, DOOR_X0 + half + 1, 24, DOOR_X1, 150, DOOR)
    return img


INSIDE_WALL = (120, 126, 140, 255)
INSIDE_FLOOR = (70, 72, 84, 255)
HANDRAIL = (210, 200, 120, 255)
LEAF = (176, 186, 200, 255)
LEAF_EDGE = (60, 64, 72, 255)
DOORWAYS = (80, 320)  # the left edges of the inside's two doorways, 80 wide
DOORWAY_W, DOORWAY_TOP, FLOOR_TOP = 80, 30, 150
DOOR_TICKS = 6


def inside():
    img = blank(W, H)
    rect(img, 0, 0, W, FLOOR_TOP, INSIDE_WALL)
    rect(img, 0, FLOOR_TOP, W, H, INSIDE_FLOOR)
    rect(img, 0, 12, W, 16, HANDRAIL)
    for x, width in ((10, 50), (190, 100), (420, 50)):  # windows onto the cars outside
        rect(img, x, 40, x + width, 100, (0, 0, 0, 0))
    for x in DOORWAYS:
        rect(img, x, DOORWAY_TOP, x + DOORWAY_W, FLOOR_TOP, (0, 0, 0, 0))
    return img


def door(tick):
    """Two leaves meeting in the middle at tick 0, gone into the wall at the last tick."""
    img = blank(DOORWAY_W, FLOOR_TOP - DOORWAY_TOP)
    half = DOORWAY_W // 2
    leaf = half - half * tick // (DOOR_TICKS - 1)
    if leaf > 0:
        rect(img, 0, 0, leaf, len(img), LEAF)
        rect(img, DOORWAY_W - leaf, 0, DOORWAY_W, len(img), LEAF)
        rect(img, leaf - 2, 0, leaf, len(img), LEAF_EDGE)
        rect(img, DOORWAY_W - leaf, 0, DOORWAY_W - leaf + 2, len(img), LEAF_EDGE)
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    folder = os.path.join(out, "backgrounds")
    os.makedirs(folder, exist_ok=True)
    for kind in (1, 2, 3):
        write_png(os.path.join(folder, "subway_bg_%02d.png" % kind), W, H, car(kind))
    write_png(os.path.join(folder, "subway_bg_04.png"), W, H, doors())
    write_png(os.path.join(folder, "subway_inside.png"), W, H, inside())
    props = os.path.join(out, "props")
    os.makedirs(props, exist_ok=True)
    for tick in range(DOOR_TICKS):
        write_png(os.path.join(props, "subway_door_%02d.png" % tick), DOORWAY_W, FLOOR_TOP - DOORWAY_TOP, door(tick))


if __name__ == "__main__":
    main()
