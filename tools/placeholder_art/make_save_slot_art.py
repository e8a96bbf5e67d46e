#!/usr/bin/env python3
"""Draws the placeholder pictures of the save-slot menu: a 240 x 36 strip per
level picture, a sky over a ground band in the level's own colours, and
"level_none", a dark strip for an empty slot. Writes PNG files with only the
standard library; run it from the repository root to redraw them:

    python3 tools/placeholder_art/make_save_slot_art.py assets/sprites/menus/save_slots
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

W, H = 240, 36
# Picture name: sky, ground.
PICTURES = {
    "canyon": ((230, 150, 80, 255), (150, 70, 30, 255)),
    "rooftops": ((40, 40, 110, 255), (70, 70, 80, 255)),
    "level_none": ((20, 20, 28, 255), (20, 20, 28, 255)),
    "rollercoaster": ((120, 190, 240, 255), (200, 60, 60, 255)),
}


def strip(sky, ground):
    return W, H, [[sky if y < 24 else ground for _ in range(W)] for y in range(H)]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, (sky, ground) in PICTURES.items():
        write_png(os.path.join(out, name + ".png"), *strip(sky, ground))


if __name__ == "__main__":
    main()
