#!/usr/bin/env python3
"""Draws the placeholder pictures of the stage results screen: the rank stamps
S to D (48 x 48 letters on a coloured disc), the stage-clear banner (200 x 40),
a 1-up badge per hero colour (16 x 16) and the goal checkboxes (12 x 12,
ticked and empty). Writes PNG files with only the standard library; run it
from the repository root to redraw them:

    python3 tools/placeholder_art/make_results_art.py assets/sprites/global/tally
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR, WHITE, DARK = (0, 0, 0, 0), (255, 255, 255, 255), (30, 30, 30, 255)

# Five-by-seven letters, one string per row.
LETTERS = {
    "s": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "a": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "b": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "c": [".####", "#....", "#....", "#....", "#....", "#....", ".####"],
    "d": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
}
RANK_COLOURS = {"s": (255, 200, 0, 255), "a": (220, 60, 60, 255), "b": (60, 120, 220, 255),
                "c": (60, 180, 80, 255), "d": (120, 120, 120, 255)}
HERO_COLOURS = [("red", (234, 59, 44, 255)), ("blue", (92, 89, 234, 255)), ("black", (102, 101, 107, 255)),
                ("pink", (236, 98, 235, 255)), ("yellow", (231, 202, 91, 255)), ("green", (93, 197, 85, 255))]


def blank(w, h, colour=CLEAR):
    return [[colour] * w for _ in range(h)]


def rank(letter):
    n = 48
    img = blank(n, n)
    for y in range(n):
        for x in range(n):
            if (x - 23.5) ** 2 + (y - 23.5) ** 2 <= 23 ** 2:
                img[y][x] = RANK_COLOURS[letter]
    rows = LETTERS[letter]
    for ry, row in enumerate(rows):
        for rx, c in enumerate(row):
            if c != "#":
                continue
            for y in range(10 + ry * 4, 14 + ry * 4):
                for x in range(14 + rx * 4, 18 + rx * 4):
                    img[y][x] = WHITE
    return n, n, img


def banner():
    w, h = 200, 40
    img = blank(w, h, (20, 20, 60, 255))
    for x in range(w):
        img[0][x] = img[h - 1][x] = WHITE
    for y in range(h):
        img[y][0] = img[y][w - 1] = WHITE
    return w, h, img


def one_up(colour):
    n = 16
    img = blank(n, n)
    for y in range(n):
        for x in range(n):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.5 ** 2:
                img[y][x] = colour
    for y in range(5, 11):
        img[y][7] = img[y][8] = WHITE
    for x in range(5, 11):
        img[7][x] = img[8][x] = WHITE
    return n, n, img


def checkbox(ticked):
    n = 12
    img = blank(n, n, DARK)
    for i in range(n):
        img[0][i] = img[n - 1][i] = img[i][0] = img[i][n - 1] = WHITE
    if ticked:
        for i in range(3, 9):
            img[i][i] = img[i][i + 1 if i < 8 else i] = (0, 200, 255, 255)
            img[i][11 - i] = (0, 200, 255, 255)
    return n, n, img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for letter in "sabcd":
        write_png(os.path.join(out, "rank_%s.png" % letter), *rank(letter))
    write_png(os.path.join(out, "episode_clear.png"), *banner())
    for name, colour in HERO_COLOURS:
        write_png(os.path.join(out, "1up_%s.png" % name), *one_up(colour))
    write_png(os.path.join(out, "goal_checkbox_01.png"), *checkbox(True))
    write_png(os.path.join(out, "tutorial_checkbox_00.png"), *checkbox(False))


if __name__ == "__main__":
    main()
