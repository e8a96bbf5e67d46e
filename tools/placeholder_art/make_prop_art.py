#!/usr/bin/env python3
"""Draws the placeholder prop images of the brawler bank: a 40 x 40 crate
(its top face in the first 12 rows, its front face below, a mark on
its left) with two damaged looks and the planks, splinters and lid it
breaks into, a stack of tires, a health pickup, a two-frame coin, the
zestra pickup, a collectable and an arcade part, a two-frame bird facing
each way, the ground crack, the bird warrior's feather, the axe grell's axe, the boss portal (a
tall violet ring), the soft prop shadow and the training's hologram enemy
(a pale figure the size of a foot soldier, which the hologram's tint colours). Writes PNG files with only the standard library; run it from the
repository root to redraw them:

    python3 tools/placeholder_art/make_prop_art.py assets/sprites/brawler
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hero_art import blank, rect, shadow  # noqa: E402

TOP = (196, 150, 92, 255)
FRONT = (150, 102, 52, 255)
PLANK = (104, 68, 32, 255)
CRACK = (40, 24, 10, 255)
MARK = (30, 30, 120, 255)


def crate(damage):
    img = blank(40, 40)
    rect(img, 0, 0, 40, 12, TOP)
    rect(img, 0, 12, 40, 40, FRONT)
    for y in (12, 25, 39):
        rect(img, 0, y, 40, y + 1, PLANK)
    for x in (0, 39):
        rect(img, x, 12, x + 1, 40, PLANK)
    rect(img, 6, 28, 14, 34, MARK)  # a stencilled mark on the left: shows the mirroring
    if damage >= 1:  # a crack across the front
        for i in range(14):
            rect(img, 6 + i, 16 + i, 8 + i, 17 + i, CRACK)
    if damage >= 2:  # a second one, and a corner knocked off
        for i in range(12):
            rect(img, 32 - i, 14 + i, 34 - i, 15 + i, CRACK)
        rect(img, 30, 0, 40, 6, (0, 0, 0, 0))
    return img


def tires():
    img = blank(32, 20)
    for top in (0, 10):
        rect(img, 2, top, 30, top + 10, (36, 36, 40, 255))
        rect(img, 8, top + 3, 24, top + 7, (90, 90, 96, 255))
    return img


def pickup():
    img = blank(16, 16)
    rect(img, 1, 1, 15, 15, (250, 250, 250, 255))
    rect(img, 6, 3, 10, 13, (220, 30, 30, 255))
    rect(img, 3, 6, 13, 10, (220, 30, 30, 255))
    return img


def feather():
    """A blue quill lying along x, its tip to the right: the sprite's angle turns it."""
    img = blank(16, 6)
    rect(img, 1, 2, 13, 4, (40, 90, 200, 255))
    rect(img, 3, 1, 11, 5, (70, 130, 230, 255))
    rect(img, 13, 2, 16, 4, (240, 240, 250, 255))
    return img


def axe():
    """A brown handle along x with a grey blade at its right end, its edge on the right: the sprite's angle spins it."""
    img = blank(14, 12)
    rect(img, 0, 5, 10, 7, (120, 78, 36, 255))
    rect(img, 9, 1, 13, 11, (170, 170, 180, 255))
    rect(img, 13, 2, 14, 10, (235, 235, 245, 255))
    return img


COIN = (240, 200, 40, 255)
COIN_DARK = (170, 130, 20, 255)
BIRD = (70, 60, 50, 255)
BEAK = (230, 160, 30, 255)


def coin(frame):
    img = blank(12, 12)
    if frame == 0:
        rect(img, 2, 1, 10, 11, COIN)
        rect(img, 5, 3, 7, 9, COIN_DARK)
    else:  # turned edge-on
        rect(img, 4, 1, 8, 11, COIN_DARK)
    return img


def square(size, outer, inner):
    img = blank(size, size)
    rect(img, 1, 1, size - 1, size - 1, outer)
    rect(img, size // 3, size // 3, size - size // 3, size - size // 3, inner)
    return img


def bird(frame, left):
    img = blank(12, 10)
    rect(img, 2, 3, 10, 8, BIRD)
    rect(img, 0 if left else 10, 3, 2 if left else 12, 5, BEAK)
    wing_top = 0 if frame else 4
    rect(img, 4, wing_top, 8, wing_top + 3, (40, 34, 28, 255))
    return img


def debris(w, h):
    img = blank(w, h)
    rect(img, 0, 0, w, h, FRONT)
    rect(img, 0, h - 1, w, h, PLANK)
    return img


def crack():
    img = blank(32, 12)
    for i in range(28):
        y = 5 + (i * 7 % 5) - 2
        rect(img, 2 + i, y, 3 + i, y + 2, (30, 24, 18, 200))
    return img


def portal():
    img = blank(24, 64)
    for y in range(64):
        for x in range(24):
            dx, dy = (x - 11.5) / 12.0, (y - 31.5) / 32.0
            d = dx * dx + dy * dy
            if d <= 1.0:
                img[y][x] = (120, 40, 200, 255) if d > 0.55 else (30, 10, 60, 255)
    return img


def hologram_enemy():
    img = blank(28, 52)
    pale, line = (235, 235, 235, 255), (150, 150, 150, 255)
    rect(img, 9, 0, 19, 10, pale)  # head
    rect(img, 5, 11, 23, 32, pale)  # body
    rect(img, 0, 12, 5, 28, pale)  # arms
    rect(img, 23, 12, 28, 28, pale)
    rect(img, 6, 32, 12, 52, pale)  # legs
    rect(img, 16, 32, 22, 52, pale)
    rect(img, 15, 3, 18, 6, line)  # an eye on the right: shows the mirroring
    for y in range(0, 52, 4):  # scan lines
        for x in range(28):
            if img[y][x][3]:
                img[y][x] = line
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for damage, suffix in enumerate(["", "_damaged_1", "_damaged_2"]):
        write_png(os.path.join(out, "prop_crate_00%s.png" % suffix), 40, 40, crate(damage))
    write_png(os.path.join(out, "prop_tires.png"), 32, 20, tires())
    write_png(os.path.join(out, "prop_pickup_health_1.png"), 16, 16, pickup())
    write_png(os.path.join(out, "prop_shadow.png"), 40, 10, shadow(40, 10))
    write_png(os.path.join(out, "prop_thrennik_feather.png"), 16, 6, feather())
    write_png(os.path.join(out, "prop_axe.png"), 14, 12, axe())

    for frame in (0, 1):
        write_png(os.path.join(out, "prop_glintcoin_%d.png" % (frame + 1)), 12, 12, coin(frame))
        for side in ("left", "right"):
            write_png(os.path.join(out, "bird_%s_%d.png" % (side, frame + 1)), 12, 10, bird(frame, side == "left"))
    write_png(os.path.join(out, "prop_pickup_zestra.png"), 14, 14, square(14, (200, 0, 255, 255), (255, 200, 255, 255)))
    write_png(os.path.join(out, "prop_collectable.png"), 14, 14, square(14, (40, 200, 255, 255), (255, 255, 255, 255)))
    write_png(os.path.join(out, "prop_arcade_part.png"), 14, 14, square(14, (90, 90, 90, 255), (40, 220, 80, 255)))
    write_png(os.path.join(out, "debris_crate_00_plank.png"), 14, 4, debris(14, 4))
    write_png(os.path.join(out, "debris_crate_00_splinter.png"), 6, 3, debris(6, 3))
    write_png(os.path.join(out, "debris_crate_00_lid.png"), 20, 6, debris(20, 6))
    write_png(os.path.join(out, "ground_crack.png"), 32, 12, crack())
    write_png(os.path.join(out, "prop_clukka_portal.png"), 24, 64, portal())
    write_png(os.path.join(out, "tutorial_enemy_hologram.png"), 28, 52, hologram_enemy())


if __name__ == "__main__":
    main()
