#!/usr/bin/env python3
"""Draws the placeholder pictures of the hub stage and the collectables
gallery: the exit door, the trophy case, an arcade cabinet lit and out of
order, the bar keeper one talks to, and the gallery's three item frames (a
dim one for a lost memory, a bright one for a found one, a gold one for the
highlighted). The menus' pointing arrow "arrow_0" is the options menu's
(make_options_art.py). Writes PNG files with only the standard library; run
it from the repository root to redraw them:

    python3 tools/placeholder_art/make_hub_art.py assets/sprites/brawler assets/sprites/menus/collectables
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hero_art import blank, rect  # noqa: E402


def door():
    img = blank(40, 70)
    rect(img, 0, 0, 40, 70, (70, 40, 20, 255))
    rect(img, 4, 4, 36, 70, (140, 90, 40, 255))
    rect(img, 28, 36, 32, 40, (240, 210, 60, 255))  # the handle
    rect(img, 10, 8, 30, 20, (120, 200, 240, 255))  # a window
    return img


def trophy_case():
    img = blank(40, 40)
    rect(img, 0, 0, 40, 40, (60, 30, 20, 255))
    rect(img, 3, 3, 37, 30, (170, 220, 240, 255))  # the glass
    rect(img, 16, 10, 24, 22, (240, 200, 40, 255))  # a cup behind it
    rect(img, 18, 22, 22, 27, (240, 200, 40, 255))
    rect(img, 3, 32, 37, 37, (90, 50, 30, 255))
    return img


def cabinet(lit):
    img = blank(30, 60)
    rect(img, 0, 0, 30, 60, (40, 40, 60, 255))
    rect(img, 2, 2, 28, 10, (230, 60, 160, 255) if lit else (80, 40, 60, 255))  # the marquee
    rect(img, 4, 14, 26, 32, (40, 220, 120, 255) if lit else (10, 10, 10, 255))  # the screen
    rect(img, 4, 36, 26, 42, (120, 120, 130, 255))  # the controls
    rect(img, 8, 37, 11, 41, (220, 30, 30, 255))
    if not lit:  # a sign across the screen
        rect(img, 2, 20, 28, 25, (240, 240, 240, 255))
    return img


def person():
    img = blank(20, 44)
    rect(img, 6, 0, 14, 8, (230, 190, 150, 255))  # head
    rect(img, 3, 8, 17, 28, (60, 120, 60, 255))  # apron
    rect(img, 5, 28, 9, 44, (40, 40, 50, 255))
    rect(img, 11, 28, 15, 44, (40, 40, 50, 255))
    return img


def frame(border, fill):
    img = blank(56, 48)
    rect(img, 0, 0, 56, 48, border)
    rect(img, 3, 3, 53, 45, fill)
    return img


def main():
    brawler = sys.argv[1] if len(sys.argv) > 1 else "."
    frames = sys.argv[2] if len(sys.argv) > 2 else "."
    os.makedirs(brawler, exist_ok=True)
    os.makedirs(frames, exist_ok=True)
    write_png(os.path.join(brawler, "prop_hub_exit.png"), 40, 70, door())
    write_png(os.path.join(brawler, "prop_trophy_case.png"), 40, 40, trophy_case())
    write_png(os.path.join(brawler, "prop_arcade_cabinet.png"), 30, 60, cabinet(True))
    write_png(os.path.join(brawler, "prop_arcade_cabinet_off.png"), 30, 60, cabinet(False))
    write_png(os.path.join(brawler, "npc_velmo.png"), 20, 44, person())
    write_png(os.path.join(frames, "item_frame_lost.png"), 56, 48, frame((90, 80, 100, 255), (40, 34, 48, 255)))
    write_png(os.path.join(frames, "item_frame_found.png"), 56, 48, frame((230, 230, 240, 255), (120, 60, 110, 255)))
    write_png(os.path.join(frames, "item_frame_selected.png"), 56, 48, frame((255, 200, 0, 255), (150, 80, 130, 255)))


if __name__ == "__main__":
    main()
