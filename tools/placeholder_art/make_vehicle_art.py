#!/usr/bin/env python3
"""Draws the vehicle mode's placeholder flat shapes into the colossar sprite
bank and adds the names its sprite list lacks, growing the list's atlas to
hold them:

- "blank": 8 x 8 white, the stand-in of a scenery sprite whose name is not
  in the bank;
- "HUD/hit_indicator_01" to "HUD/hit_indicator_04": the hit marker, a
  downward yellow arrow that bobs one pixel a frame. The frames sit at
  consecutive indices, so the marker adds its frame number to the first
  one's index; each is 25 x 28 and drawn about (12.5, 27), the arrow's tip.

Run it from the repository root:

    python3 tools/placeholder_art/make_vehicle_art.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import add_to_sprite_listing  # noqa: E402

SPRITES = "assets/sprites"
BANK = "colossar"
ATLAS_SIZE = 128

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
YELLOW = (255, 220, 40, 255)
OUTLINE = (60, 30, 0, 255)


def blank():
    return [[WHITE] * 8 for _ in range(8)]


def hit_indicator(frame):
    """25 x 28: an arrow pointing down, its tip at row 27 - frame, so the
    marker bobs upward by up to three pixels over its frames."""
    width, height = 25, 28
    tip = 27 - frame
    head_top = tip - 12  # the head is a triangle 12 rows tall
    stem_top = head_top - 10
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            cx = x + 0.5 - 12.5
            inner = outer = False
            if head_top <= y <= tip:
                half = (tip - y) + 0.5  # the head narrows one pixel a row on each side
                outer = abs(cx) <= half
                inner = abs(cx) <= half - 1.5 and y < tip - 1
            elif stem_top <= y < head_top:
                outer = abs(cx) <= 4
                inner = abs(cx) <= 2.5 and y > stem_top
            row.append(YELLOW if inner else OUTLINE if outer else CLEAR)
        rows.append(row)
    return rows


def main():
    images = [("blank", "blank", blank())]
    for frame in range(4):
        name = "HUD/hit_indicator_%02d" % (frame + 1)
        images.append((name, name, hit_indicator(frame)))
    os.makedirs(os.path.join(SPRITES, BANK, "HUD"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, images)

    listing_path = os.path.join(SPRITES, BANK + ".sprites.json")
    with open(listing_path) as f:
        listing = json.load(f)
    if listing.get("atlas_size", 256) < ATLAS_SIZE:
        listing["atlas_size"] = ATLAS_SIZE
        with open(listing_path, "w") as f:
            json.dump(listing, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
