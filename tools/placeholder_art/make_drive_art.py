#!/usr/bin/env python3
"""Draws the placeholder sprites of the driving cabinet (sprite bank 6) as
small flat shapes and writes their sprite list, in the order the game's
index rules need: a transparent "blank" first, each scenery, edge and
decoration sprite followed by its two set variants, the first other car
followed by four more and the truck. Run it from the repository root:

    python3 tools/placeholder_art/make_drive_art.py assets/sprites
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)


def canvas(width, height, inside):
    """inside(x, y) gives an (r, g, b, a) pixel or None for a clear one."""
    return width, height, [[inside(x, y) or CLEAR for x in range(width)] for y in range(height)]


def box(width, height, colour, border=None):
    def inside(x, y):
        if border and (x in (0, width - 1) or y in (0, height - 1)):
            return border
        return colour

    return canvas(width, height, inside)


def disc(size, colour, ring=None):
    c = (size - 1) / 2

    def inside(x, y):
        d = math.hypot(x - c, y - c)
        if d > size / 2:
            return None
        if ring and d > size / 2 - 2:
            return ring
        return colour if not ring else None

    return canvas(size, size, inside)


def car(width, height, body, roof=(40, 40, 60, 255)):
    def inside(x, y):
        if (x in (0, width - 1)) and (y < 3 or y > height - 4):
            return None
        if 3 <= x < width - 3 and height // 4 <= y < height // 4 + height // 3:
            return roof
        return body

    return canvas(width, height, inside)


def checker(size, a, b):
    return canvas(size, size, lambda x, y: a if ((x // 5) + (y // 5)) % 2 else b)


def headlight():
    """A dark shade over 160 x 220 with a clear cone widening up from the car."""
    width, height = 160, 220

    def inside(x, y):
        half = 10 + (70 * (height - y)) / height
        return None if abs(x - 84) < half and y < 212 else (0, 0, 0, 255)

    return canvas(width, height, inside)


def logo():
    def inside(x, y):
        if y in (0, 39) or x in (0, 119):
            return (255, 255, 255, 255)
        if 8 <= y < 32 and (x // 12) % 2 == 0:
            return (255, 200, 0, 255)
        return (200, 30, 30, 255)

    return canvas(120, 40, inside)


SETS = [(40, 120, 40, 255), (150, 120, 70, 255), (90, 90, 110, 255)]
CARS = [(200, 40, 40, 255), (40, 90, 200, 255), (220, 200, 40, 255), (40, 180, 180, 255), (180, 60, 180, 255)]


def sprites():
    yield "blank", canvas(2, 2, lambda x, y: None)
    for i, c in enumerate(SETS):
        yield "tile_back%03d" % (i + 1), checker(30, c, tuple(max(0, v - 25) for v in c[:3]) + (255,))
    for i, c in enumerate(SETS):
        yield "tile_edge%03d" % (i + 1), box(10, 10, (230, 230, 230, 255), tuple(c))
    for i, c in enumerate(SETS):
        yield "tile_deco_a_%03d" % (i + 1), disc(16, tuple(max(0, v - 20) for v in c[:3]) + (255,))
    for i, c in enumerate(SETS):
        yield "tile_deco_b_%03d" % (i + 1), box(12, 18, (120, 80, 40, 255), tuple(c))
    for i, c in enumerate(CARS):
        yield "enemyCar_%03d" % (i + 1), car(14, 22, c)
    yield "truck", car(16, 30, (240, 140, 20, 255))
    yield "player_car001", car(14, 22, (250, 250, 250, 255), (30, 160, 60, 255))
    yield "bomb", disc(8, (30, 30, 30, 255))
    yield "reticle", disc(16, None, (255, 60, 60, 255))
    yield "headlight_alpha", headlight()
    yield "crater", disc(20, (50, 40, 30, 255))
    yield "timeTag", box(20, 6, (255, 255, 0, 255))
    yield "distanceTag", box(20, 6, (0, 179, 255, 255))
    yield "scoreTag", box(20, 6, (0, 255, 0, 255))
    yield "carMeter", box(84, 8, (60, 60, 60, 255), (255, 255, 255, 255))
    yield "carPip", box(6, 6, (255, 80, 80, 255))
    yield "driveLogo", logo()
    yield "tile_road001", box(10, 10, (70, 70, 70, 255))
    yield "barrier", box(12, 8, (255, 140, 0, 255), (255, 255, 255, 255))
    yield "boom", disc(24, (255, 180, 30, 255))
    yield "invinHalo", disc(28, None, (255, 255, 255, 255))
    yield "deadCar", car(14, 22, (60, 50, 50, 255), (20, 20, 20, 255))
    yield "smokePuff", disc(10, (160, 160, 160, 255))
    yield "roadChunk", box(4, 4, (90, 80, 70, 255))


def main(folder):
    os.makedirs(os.path.join(folder, "arcade_drive"), exist_ok=True)
    listing = []
    for name, (width, height, pixels) in sprites():
        image = "arcade_drive/%s.png" % name
        write_png(os.path.join(folder, image), width, height, pixels)
        listing.append({"name": name, "image": image})
    with open(os.path.join(folder, "arcade_drive.sprites.json"), "w") as f:
        json.dump({"atlas_size": 256, "sprites": listing}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/sprites")
