#!/usr/bin/env python3
"""Draws the placeholder backgrounds of the combat-training stage into the
brawler bank: three 512 x 270 front-layer panels and the one-screen training room's 480 x 270 panel (a clear band at the top
where the far layer shows, a wall with numbered posts, a floor), a 512 x 100
far wall repeated behind them, a foreground pillar and the two boss arenas'
lightning bolt. Run it from the repository root to redraw them:

    python3 tools/placeholder_art/make_level_art.py assets/sprites/brawler
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hero_art import blank, rect  # noqa: E402

WALL = (92, 70, 120, 255)
TRIM = (60, 44, 84, 255)
FLOOR = (168, 140, 100, 255)
BOARD = (140, 112, 76, 255)
POST = (40, 30, 56, 255)
FAR = (36, 52, 92, 255)
FAR_WINDOW = (120, 150, 200, 255)
PILLAR = (30, 24, 20, 255)


def panel(index, width=512):
    """Panel `index` of layer 0: the wall from row 60 to 150, the floor below."""
    img = blank(width, 270)
    rect(img, 0, 60, width, 150, WALL)
    rect(img, 0, 60, width, 66, TRIM)
    rect(img, 0, 144, width, 150, TRIM)
    rect(img, 0, 150, width, 270, FLOOR)
    for y in range(170, 270, 30):
        rect(img, 0, y, width, y + 2, BOARD)
    for post in range(4):  # index + 1 notches on each post tell the panels apart
        x = 40 + post * 128
        rect(img, x, 66, x + 12, 144, POST)
        for n in range(index + 1):
            rect(img, x + 14, 72 + 10 * n, x + 20, 78 + 10 * n, POST)
    return img


def far_wall():
    img = blank(512, 100)
    rect(img, 0, 0, 512, 100, FAR)
    for x in range(24, 512, 64):
        rect(img, x, 20, x + 24, 50, FAR_WINDOW)
    return img


def pillar():
    img = blank(24, 160)
    rect(img, 0, 0, 24, 160, PILLAR)
    rect(img, 4, 0, 8, 160, (54, 44, 36, 255))
    return img


def lightning():
    """A white zigzag bolt across a 64 x 64 picture."""
    img = blank(64, 64)
    x = 30
    for y in range(64):
        x += 1 if (y // 8) % 2 == 0 else -1
        rect(img, x - 2, y, x + 2, y + 1, (255, 255, 255, 255))
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    folder = os.path.join(out, "backgrounds")
    os.makedirs(folder, exist_ok=True)
    for i in range(3):
        write_png(os.path.join(folder, "tutorial_%02d.png" % i), 512, 270, panel(i))
    write_png(os.path.join(folder, "tutorial_far.png"), 512, 100, far_wall())
    write_png(os.path.join(folder, "training_00.png"), 480, 270, panel(0, 480))
    write_png(os.path.join(folder, "tutorial_pillar.png"), 24, 160, pillar())
    write_png(os.path.join(out, "lightning.png"), 64, 64, lightning())


if __name__ == "__main__":
    main()
