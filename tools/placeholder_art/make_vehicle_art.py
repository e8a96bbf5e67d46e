#!/usr/bin/env python3
"""Draws the vehicle mode's placeholder flat shapes into the colossar sprite
bank and adds the names its sprite list lacks, growing the list's atlas to
hold them:

- "blank": 8 x 8 white, the stand-in of a scenery sprite whose name is not
  in the bank;
- "HUD/hit_indicator_01" to "HUD/hit_indicator_04": the hit marker, a
  downward yellow arrow that bobs one pixel a frame. The frames sit at
  consecutive indices, so the marker adds its frame number to the first
  one's index; each is 25 x 28 and drawn about (12.5, 27), the arrow's tip;
- the built-in forest and city levels' scenery under "backgrounds/": the two
  480 x 270 skies ("forest_02", "city_01") and small flat pieces that the
  levels scale to their world sizes. Pieces with variants list them at the
  next indices: "forest_05" (ground clutter, three more), "city_20" (near
  buildings, two more), "city_10" (houses, two more), "city_02" (the road,
  its second strip and the crossing piece), "city_33" (landmarks, one more)
  and "city_31" (the overpass's end and middle slices); and "light_shaft".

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
ATLAS_SIZE = 1024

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


def sky(top, bottom, band):
    """480 x 270: a vertical blend from `top` to `bottom`, a darker band along the horizon."""
    rows = []
    for y in range(270):
        t = y / 269.0
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        if 150 <= y < 170:
            c = band
        rows.append([c + (255,)] * 480)
    return rows


def box(width, height, fill, edge=None, windows=None):
    """A filled rectangle, optionally with a one-pixel edge and a grid of lit windows."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            c = fill
            if edge and (x == 0 or y == 0 or x == width - 1 or y == height - 1):
                c = edge
            elif windows and x % 4 in (1, 2) and y % 6 in (2, 3, 4) and 2 < y < height - 3:
                c = windows
            row.append(c)
        rows.append(row)
    return rows


def tree(width, height, leaves, trunk):
    """A pointed tree: a triangle of leaves over a short trunk, clear around it."""
    rows = []
    top = height * 3 // 4
    for y in range(height):
        row = []
        for x in range(width):
            cx = abs(x + 0.5 - width / 2.0)
            if y < top:
                row.append(leaves if cx <= (y + 1) * (width / 2.0) / top else CLEAR)
            else:
                row.append(trunk if cx <= width / 10.0 + 0.5 else CLEAR)
        rows.append(row)
    return rows


def shaft():
    """A soft white shaft of light: opaque in the middle, clear at the sides and the ends."""
    rows = []
    for y in range(64):
        fade = min(y, 63 - y) / 31.5
        rows.append([(255, 255, 255, int(255 * fade * (1 - abs(x - 7.5) / 8.0))) for x in range(16)])
    return rows


def road(line):
    """A 128-pixel strip across the street: pavement, kerbs and the road
    between them (the middle sixth, the part between the levels' x limits);
    `line` the centre dashes' colour (None for none)."""
    row = []
    for x in range(128):
        c = (150, 150, 150, 255)  # pavement
        if x in (53, 74):
            c = (200, 200, 200, 255)
        elif 53 < x < 74:
            c = (70, 70, 75, 255)
            if line and x in (63, 64):
                c = line
        row.append(c)
    return [list(row) for _ in range(4)]


def crossing():
    """The cross street's piece: the road across with white zebra stripes."""
    return [[(235, 235, 235, 255) if 53 < x < 74 and x % 3 == 0 else (70, 70, 75, 255)
             for x in range(128)] for _ in range(4)]


BROWN = (110, 80, 50, 255)
GREEN = (60, 120, 60, 255)
DARK_GREEN = (40, 90, 45, 255)


def level_scenery():
    b = "backgrounds/"
    return [
        (b + "forest_02", sky((120, 160, 150), (40, 70, 50), (30, 55, 40))),
        ("light_shaft", shaft()),
        (b + "forest_09", box(32, 8, (150, 120, 80, 255))),
        (b + "forest_05", box(16, 8, (120, 120, 110, 255), (80, 80, 75, 255))),
        (b + "forest_06", box(32, 8, GREEN, DARK_GREEN)),
        (b + "forest_07", tree(32, 16, GREEN, BROWN)),
        (b + "forest_08", box(16, 16, (200, 180, 80, 255), GREEN)),
        (b + "forest_01", box(16, 32, BROWN, (80, 55, 35, 255))),
        (b + "forest_04", tree(32, 96, DARK_GREEN, BROWN)),
        (b + "city_01", sky((60, 150, 230), (200, 225, 240), (150, 170, 190))),
        (b + "city_20", box(24, 32, (150, 150, 160, 255), (90, 90, 100, 255), (250, 230, 150, 255))),
        (b + "city_21", box(24, 32, (170, 140, 120, 255), (100, 80, 70, 255), (250, 230, 150, 255))),
        (b + "city_22", box(24, 32, (120, 140, 170, 255), (70, 80, 100, 255), (250, 230, 150, 255))),
        (b + "city_10", box(16, 32, (200, 170, 140, 255), (120, 100, 80, 255), (90, 120, 160, 255))),
        (b + "city_11", box(16, 32, (180, 200, 170, 255), (100, 120, 90, 255), (90, 120, 160, 255))),
        (b + "city_12", box(16, 32, (210, 190, 200, 255), (120, 100, 110, 255), (90, 120, 160, 255))),
        (b + "city_02", road((240, 220, 60, 255))),
        (b + "city_03", road(None)),
        (b + "city_04", crossing()),
        (b + "city_30", box(32, 48, (100, 110, 130, 255), (60, 70, 90, 255), (200, 200, 140, 255))),
        (b + "city_33", box(48, 32, (190, 90, 70, 255), (120, 50, 40, 255), (250, 240, 200, 255))),
        (b + "city_34", box(48, 32, (90, 170, 120, 255), (50, 110, 70, 255), (250, 240, 200, 255))),
        (b + "city_31", box(64, 12, (130, 130, 140, 255), (80, 80, 90, 255))),
        (b + "city_32", box(64, 12, (150, 150, 160, 255))),
    ]


def main():
    images = [("blank", "blank", blank())]
    for frame in range(4):
        name = "HUD/hit_indicator_%02d" % (frame + 1)
        images.append((name, name, hit_indicator(frame)))
    for name, rows in level_scenery():
        images.append((name, name, rows))
    os.makedirs(os.path.join(SPRITES, BANK, "HUD"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "backgrounds"), exist_ok=True)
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
