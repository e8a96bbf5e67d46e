#!/usr/bin/env python3
"""Draws the placeholder hero poses of the brawler bank: four poses (stand,
strike, air, down) of a 32 x 64 figure for each hero colour, its shirt in the
colour's shade, a grey neutral pose and the soft shadow ellipse. Writes PNG
files with only the standard library; run it from the repository root to
redraw them:

    python3 tools/placeholder_art/make_hero_art.py assets/sprites/brawler
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

WIDTH, HEIGHT = 32, 64

# The shirt of each colour word: shade 2 of the hero's colour table.
COLOURS = {
    "red": (225, 34, 34),
    "blue": (0, 76, 198),
    "black": (92, 92, 92),
    "pink": (238, 78, 148),
    "yellow": (234, 208, 24),
    "green": (30, 156, 17),
    "neutral": (160, 160, 160),
}
SKIN = (250, 200, 160, 255)
TROUSERS = (50, 50, 60, 255)


def blank(width=WIDTH, height=HEIGHT):
    return [[(0, 0, 0, 0) for _ in range(width)] for _ in range(height)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(img))):
        for x in range(max(x0, 0), min(x1, len(img[0]))):
            img[y][x] = colour


def pose(name, shirt):
    """The figure stands with its feet on row 60 and faces right."""
    img = blank()
    shirt = shirt + (255,)
    if name == "down":  # lying on the floor, head to the left
        rect(img, 2, 52, 10, 60, SKIN)
        rect(img, 10, 52, 22, 60, shirt)
        rect(img, 22, 54, 31, 60, TROUSERS)
        return img
    lift = 6 if name == "air" else 0
    rect(img, 12, 8 - lift, 20, 16 - lift, SKIN)       # head
    rect(img, 11, 16 - lift, 21, 36 - lift, shirt)     # body
    if name == "strike":
        rect(img, 21, 20, 31, 24, SKIN)                # the punching arm, straight out
    else:
        rect(img, 21, 18 - lift, 23, 30 - lift, SKIN)  # arm at the side
    if name == "air":
        rect(img, 11, 30, 21, 40, TROUSERS)            # knees drawn up
    else:
        rect(img, 11, 36, 15, 60, TROUSERS)
        rect(img, 17, 36, 21, 60, TROUSERS)
    return img


def shadow(w=32, h=8):
    """A black ellipse filling a w x h picture."""
    img = blank(w, h)
    for y in range(h):
        for x in range(w):
            dx, dy = (x + 0.5 - w / 2) / (w / 2), (y + 0.5 - h / 2) / (h / 2)
            if dx * dx + dy * dy <= 1.0:
                img[y][x] = (0, 0, 0, 255)
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for word, shirt in COLOURS.items():
        poses = ["stand"] if word == "neutral" else ["stand", "strike", "air", "down"]
        for name in poses:
            write_png(os.path.join(out, "hero_%s_%s.png" % (word, name)), WIDTH, HEIGHT, pose(name, shirt))
    write_png(os.path.join(out, "vigilor_shadow.png"), 32, 8, shadow())


if __name__ == "__main__":
    main()
