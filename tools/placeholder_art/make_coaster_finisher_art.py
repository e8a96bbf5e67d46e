#!/usr/bin/env python3
"""Draws the placeholder pictures of the rollercoaster eye's destruction into
the brawler bank: "cloud", a soft white puff that the sequence stretches over
its two spinning triangles, and "fx/fire_ring", an orange ring of flame about
it. The bank's sprite list gains the entries it lacks. Run it from the
repository root:

    python3 tools/placeholder_art/make_coaster_finisher_art.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import add_to_sprite_listing  # noqa: E402

SPRITES = "assets/sprites"
BANK = "brawler"


def cloud():
    """32 x 32: white, brightest in three overlapping puffs, clear at the edges.
    It is drawn adding its light, so its colour fades with its opacity."""
    puffs = [(10, 18, 9), (20, 14, 10), (16, 22, 8)]
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            a = 0.0
            for cx, cy, r in puffs:
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                a = max(a, 1.0 - d)
            v = int(255 * min(a * 1.6, 1.0))
            row.append((v, v, v, v))
        rows.append(row)
    return rows


def fire_ring():
    """64 x 64: a ring of radius 24 to 30, yellow inside and red outside."""
    rows = []
    for y in range(64):
        row = []
        for x in range(64):
            d = math.hypot(x + 0.5 - 32, y + 0.5 - 32)
            if 24 <= d <= 30:
                t = (d - 24) / 6
                row.append((255, int(220 - 160 * t), int(60 - 40 * t), 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def main():
    images = [("cloud", "rollercoaster/cloud", cloud()), ("fx/fire_ring", "rollercoaster/fire_ring", fire_ring())]
    os.makedirs(os.path.join(SPRITES, BANK, "rollercoaster"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, images)


if __name__ == "__main__":
    main()
