#!/usr/bin/env python3
"""Draws the space cabinet's placeholder sprites as small flat shapes and
writes their list: the ship, its smoke, life mark and bullet, the particle
square, the cells' nucleus and wall, the pill, the two enemies (the mutant
and its beam with two frames each), the title, the four background tiles and
the tally's shadow and eight pictures (0 to 7 intact records). Run it from the
repository root:

    python3 tools/placeholder_art/make_space_art.py assets/sprites
"""
import sys

from make_art import write_sprite_list
from make_karate_art import canvas, fill, frame, triangle

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)


def disc(size, colour, ring=None):
    img = canvas(size, size)
    r = size / 2
    for y in range(size):
        for x in range(size):
            d = ((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5
            if d <= r:
                img[y][x] = ring if ring and d > r - 2 else colour
    return img


def sprites():
    out = []
    out.append(("playerShip", triangle(canvas(16, 12), [(0, 0), (16, 6), (0, 12)], WHITE)))
    out.append(("smokePuff", disc(6, WHITE)))
    out.append(("playerLifeMark", triangle(canvas(10, 8), [(0, 0), (10, 4), (0, 8)], (255, 220, 60, 255))))
    out.append(("whtSquare", fill(canvas(3, 3), 0, 0, 3, 3, WHITE)))
    out.append(("nucleus", disc(20, (236, 3, 252, 255), WHITE)))
    out.append(("nucleusBad", disc(20, (60, 60, 60, 255))))
    out.append(("cellWall", fill(canvas(6, 12), 0, 0, 6, 12, WHITE)))
    out.append(("playerBullet", fill(canvas(4, 4), 0, 0, 4, 4, (255, 255, 80, 255))))
    out.append(("pill", frame(fill(canvas(12, 6), 0, 0, 12, 6, (255, 255, 255, 255)), 0, 0, 6, 6, 3, (255, 40, 40, 255))))
    out.append(("enemy_001", disc(12, (60, 230, 255, 255))))
    out.append(("enemy_002", disc(14, (255, 40, 40, 255))))
    out.append(("enemy_002_1", disc(14, (255, 140, 40, 255))))
    out.append(("beam_001", disc(6, (255, 60, 200, 255))))
    out.append(("beam_001_1", disc(6, (255, 200, 240, 255))))
    title = frame(canvas(200, 80), 0, 0, 200, 80, 4, (60, 230, 255, 255))
    for i in range(5):  # five block letters
        fill(title, 20 + 34 * i, 20, 44 + 34 * i, 60, (255, 255, 255, 255))
    out.append(("spaceTitle", title))
    out.append(("tally_shadow", fill(canvas(40, 40), 0, 0, 40, 40, (0, 0, 0, 160))))
    tiles = [(40, 40, 90), (30, 60, 80), (60, 30, 70), (40, 70, 50)]
    for i, colour in enumerate(tiles):
        tile = fill(canvas(32, 30), 0, 0, 32, 30, colour + (255,))
        out.append(("tile_%03d" % i, frame(tile, 0, 0, 32, 30, 1, tuple(c + 30 for c in colour) + (255,))))
    for n in range(8):
        tally = frame(fill(canvas(38, 38), 0, 0, 38, 38, (20, 20, 60, 255)), 0, 0, 38, 38, 2, WHITE)
        for i in range(n):  # one bar per intact record
            fill(tally, 5 + 4 * i, 8, 8 + 4 * i, 30, (0, 247, 37, 255))
        out.append(("tally_%02d" % n, tally))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "assets/sprites"
    write_sprite_list(folder, "arcade_space", 256, sprites())


if __name__ == "__main__":
    main()
