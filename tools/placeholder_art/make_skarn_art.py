#!/usr/bin/env python3
"""Draws the placeholder pictures of the dragon battle machine into the
brawler bank and writes its animations: the hull (sunk, plain, with open
missile hatches, charging and firing), three frames of the water in front
of it, and the laser's slice and ring. The bank's sprite list gains the
entries it lacks; the animations go to assets/anims/skarn/. Run it from the
repository root:

    python3 tools/placeholder_art/make_skarn_art.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import add_to_sprite_listing  # noqa: E402
from make_hero_art import blank, rect  # noqa: E402

SPRITES = "assets/sprites"
BANK = "brawler"
ANIMS = "assets/anims/skarn"
HULL = (70, 110, 80, 255)
HULL_DARK = (40, 70, 50, 255)
EYE = (240, 60, 40, 255)
HATCH = (230, 200, 60, 255)
GLOW = (255, 120, 120, 255)
WATER = (40, 90, 170, 255)
FOAM = (200, 220, 250, 255)
WIDTH, HEIGHT = 120, 90  # the hull; its origin is the middle of its bottom row


def hull(look):
    img = blank(WIDTH, HEIGHT)
    top = 50 if look == "sunk" else 0
    rect(img, 30, top, 90, top + 20, HULL_DARK)           # the dragon's head
    rect(img, 10, top + 20, 110, HEIGHT, HULL)            # the body
    rect(img, 44, top + 6, 52, top + 12, EYE)
    rect(img, 68, top + 6, 76, top + 12, EYE)
    if look == "missiles":
        rect(img, 54, top + 22, 66, top + 30, HATCH)
    if look in ("charge", "fire"):
        rect(img, 56, top + 26, 64, top + 34, GLOW if look == "fire" else HATCH)
    return img


def water(frame):
    img = blank(480, 24)
    rect(img, 0, 0, 480, 24, WATER)
    for x in range(frame * 10, 480, 40):
        rect(img, x, 0, x + 16, 3, FOAM)
    return img


def disc(size, ring):
    img = blank(size, size)
    c = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= c and (not ring or d >= c - 2):
                img[y][x] = (255, 255, 255, 255)
    return img


def images():
    out = [("props/skarn/hull_" + look, "skarn/hull_" + look, hull(look))
           for look in ("sunk", "plain", "missiles", "charge", "fire")]
    out += [("props/skarn/water_%d" % i, "skarn/water_%d" % i, water(i)) for i in range(3)]
    out.append(("props/skarn/laser_slice", "skarn/laser_slice", disc(8, False)))
    out.append(("props/skarn/laser_slice_ring", "skarn/laser_slice_ring", disc(12, True)))
    return out


def anim(name, origin, end_action, frames):
    """frames: (sprite, duration, anchors, tags); anchors (name, x, y) and tags
    names held on the frame's first tick."""
    sprites = []
    for sprite, duration, anchors, tags in frames:
        f = {"sprite": sprite, "duration": duration}
        if anchors:
            f["anchors"] = [{"name": a, "start": 0, "end": duration - 1, "pixel": {"x": x, "y": y}}
                            for a, x, y in anchors]
        if tags:
            f["tags"] = [{"name": t, "start": 0, "end": 0} for t in tags]
        sprites.append(f)
    total = sum(f[1] for f in frames)
    doc = {"meta": {"name": name, "fps": 60, "total_frames": total, "end_action": end_action,
                    "origin": {"x": origin[0], "y": origin[1]}}, "sprites": sprites}
    with open(os.path.join(ANIMS, name + ".json"), "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    os.makedirs(os.path.join(SPRITES, BANK, "skarn"), exist_ok=True)
    os.makedirs(ANIMS, exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, images())

    origin = (WIDTH // 2, HEIGHT)
    # The rise runs past its end (end action 2) so the machine sees it finish.
    anim("skarn_rise", origin, 2, [("props/skarn/hull_sunk", 30, [], []), ("props/skarn/hull_plain", 30, [], [])])
    anim("skarn_idle", origin, 0, [("props/skarn/hull_plain", 60, [], [])])
    anim("skarn_missiles", origin, 2, [("props/skarn/hull_plain", 10, [], []),
                                       ("props/skarn/hull_missiles", 7, [("missile", 60, 24)], []),
                                       ("props/skarn/hull_plain", 23, [], [])])
    anim("skarn_laser", origin, 2, [("props/skarn/hull_charge", 60, [("telegraph", 60, 30)], ["telegraph"]),
                                    ("props/skarn/hull_fire", 100, [("laser", 60, 30)], ["fire"]),
                                    ("props/skarn/hull_plain", 20, [], ["stop"])])
    anim("serrakar_water", (240, 0), 0, [("props/skarn/water_0", 20, [], []),
                                         ("props/skarn/water_1", 20, [], ["loop"]),
                                         ("props/skarn/water_2", 20, [], [])])


if __name__ == "__main__":
    main()
