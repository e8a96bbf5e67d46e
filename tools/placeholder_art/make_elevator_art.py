#!/usr/bin/env python3
"""Draws the placeholder freight elevator into the brawler bank: five 480 x 270
shaft wall tiles (each with its number of rivets down the left so the tiles
tell apart), two foreground girder tiles mostly clear, the far shaft, the
platform and the rooftop frame (480 x 270 each, the floor at the top rows
cleared), two gear frames for each side and the "hop on" prompt with its
arrow. Run it from the repository root to redraw them:

    python3 tools/placeholder_art/make_elevator_art.py assets/sprites/brawler
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hero_art import blank, rect  # noqa: E402

W, H = 480, 270
SHAFT = (70, 74, 82, 255)
RIVET = (140, 140, 150, 255)
SEAM = (50, 52, 60, 255)
GIRDER = (150, 100, 40, 255)
FAR = (28, 30, 40, 255)
FAR_LIGHT = (90, 96, 70, 255)
DECK = (110, 110, 118, 255)
RAIL = (200, 180, 60, 255)
ROOF = (120, 60, 50, 255)
GEAR = (180, 180, 190, 255)
PROMPT = (250, 220, 60, 255)


def wall(index):
    img = blank(W, H)
    rect(img, 0, 0, W, H, SHAFT)
    rect(img, 0, 0, W, 4, SEAM)
    for n in range(index + 1):
        rect(img, 10, 20 + 24 * n, 18, 28 + 24 * n, RIVET)
        rect(img, W - 18, 20 + 24 * n, W - 10, 28 + 24 * n, RIVET)
    return img


def foreground(index):
    img = blank(W, H)
    rect(img, 0, 100, W, 112, GIRDER)
    if index == 1:  # the rarer tile carries a cross brace
        for x in range(0, W, 4):
            y = 100 - x * 100 // W
            rect(img, x, y, x + 4, y + 6, GIRDER)
    return img


def far_shaft():
    img = blank(W, H)
    rect(img, 0, 0, W, H, FAR)
    for y in range(30, H, 90):
        rect(img, 200, y, 280, y + 20, FAR_LIGHT)
    return img


def platform(colour):
    img = blank(W, H)
    rect(img, 100, 160, 380, 262, DECK)
    rect(img, 100, 160, 380, 166, RAIL)
    rect(img, 100, 256, 380, 262, colour)
    return img


def gear(frame):
    img = blank(24, 24)
    rect(img, 4, 4, 20, 20, GEAR)
    if frame == 0:
        rect(img, 10, 0, 14, 24, GEAR)
    else:
        rect(img, 0, 10, 24, 14, GEAR)
    return img


def hop_on():
    img = blank(64, 16)
    rect(img, 0, 0, 64, 16, PROMPT)
    rect(img, 4, 4, 60, 12, (40, 30, 20, 255))
    return img


def arrow():
    img = blank(16, 16)
    for y in range(16):
        half = (16 - y) // 2
        rect(img, 8 - half, y, 8 + half, y + 1, PROMPT)
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    folder = os.path.join(out, "backgrounds")
    props = os.path.join(out, "props")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(props, exist_ok=True)
    for i in range(5):
        write_png(os.path.join(folder, "elevator_wall_%02d.png" % (i + 1)), W, H, wall(i))
    for i in range(2):
        write_png(os.path.join(folder, "elevator_fg_%02d.png" % (i + 1)), W, H, foreground(i))
    write_png(os.path.join(folder, "elevator_bg_01.png"), W, H, far_shaft())
    write_png(os.path.join(props, "elevator_platform.png"), W, H, platform(DECK))
    write_png(os.path.join(props, "elevator_rooftop.png"), W, H, platform(ROOF))
    for side in ("left", "right"):
        for f in range(2):
            write_png(os.path.join(props, "elevator_gear_%s_%d.png" % (side, f)), 24, 24, gear(f))
    write_png(os.path.join(out, "hud_hop_on.png"), 64, 16, hop_on())
    write_png(os.path.join(out, "hud_hop_on_arrow.png"), 16, 16, arrow())


if __name__ == "__main__":
    main()
