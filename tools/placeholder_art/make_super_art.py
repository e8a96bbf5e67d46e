#!/usr/bin/env python3
"""Draws the placeholder pictures of the super attack: a raw badge per hero
colour (128 x 128, kept with its pixels in the rawdata bank), the colour's
coin (two frames), the empty badge ring, the coin's schwing, the pink arrow,
the one-pixel particle and the colour moves' effects, each with its
animation file in anims/super. Writes PNG files with only the standard
library; run it from the repository root to redraw them:

    python3 tools/placeholder_art/make_super_art.py assets
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255)
HERO = [("red", (234, 59, 44)), ("blue", (92, 89, 234)), ("black", (102, 101, 107)),
        ("pink", (236, 98, 235)), ("yellow", (231, 202, 91)), ("green", (93, 197, 85))]


def disc(n, colour, inner=0.0, star=False):
    img = [[CLEAR] * n for _ in range(n)]
    c = (n - 1) / 2
    for y in range(n):
        for x in range(n):
            d = math.hypot(x - c, y - c) / (n / 2)
            if inner <= d <= 1.0:
                img[y][x] = colour + (255,)
            if star and d < 0.55:
                a = math.atan2(y - c, x - c)
                if d < 0.25 + 0.25 * abs(math.cos(2.5 * a)):
                    img[y][x] = WHITE + (255,)
    return img


def streak(w, h, colour):
    img = [[CLEAR] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if abs(y - h / 2) < (h / 2) * (x + 1) / w:
                img[y][x] = colour + (255,)
    return img


# name, width, height, origin, colour, frames, picture
EFFECTS = [
    ("super_red_base", 48, 24, (24, 20), (234, 59, 44), 3),
    ("super_red_flame", 24, 48, (12, 46), (255, 140, 30), 3),
    ("super_red_spiral", 32, 32, (16, 28), (255, 90, 60), 3),
    ("super_red_puff", 16, 16, (8, 8), (200, 200, 190), 3),
    ("super_blue_bolt", 16, 96, (8, 94), (120, 200, 255), 3),
    ("super_blue_splash", 40, 16, (20, 12), (92, 89, 234), 3),
    ("super_black_impact", 48, 32, (24, 28), (102, 101, 107), 3),
    ("super_pink_splash", 40, 24, (20, 20), (236, 98, 235), 3),
]


def anim(name, sprites, origin, durations, loops=False):
    return {
        "meta": {"name": name, "fps": 60, "total_frames": sum(durations), "end_action": 0 if loops else 1,
                 "origin": {"x": origin[0], "y": origin[1]}},
        "sprites": [{"sprite": s, "duration": d} for s, d in zip(sprites, durations)],
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    images = os.path.join(root, "sprites", "global", "super")
    raw = os.path.join(root, "sprites", "rawdata")
    anims = os.path.join(root, "anims", "super")
    for d in (images, raw, anims):
        os.makedirs(d, exist_ok=True)
    entries, raw_entries, files = [], [], {}

    def picture(sprite, w, h, img):
        write_png(os.path.join(images, sprite + ".png"), w, h, img)
        entries.append({"name": sprite, "image": "global/super/%s.png" % sprite})

    for word, rgb in HERO:
        name = "raw_badge_%s" % word
        write_png(os.path.join(raw, name + ".png"), 128, 128, disc(128, rgb, star=True))
        raw_entries.append({"name": name, "image": "rawdata/%s.png" % name})
        coin = "super_%s_coin" % word
        picture(coin + "_0", 64, 64, disc(64, rgb, star=True))
        picture(coin + "_1", 64, 64, disc(64, rgb, inner=0.7))
        files[coin] = anim(coin, [coin + "_0", coin + "_1"], (32, 108), [1, 1], loops=True)
    picture("empty_badge_ring_0", 80, 80, disc(80, WHITE, inner=0.85))
    files["empty_badge_ring"] = anim("empty_badge_ring", ["empty_badge_ring_0"], (40, 40), [1], loops=True)
    picture("badge_schwing_0", 48, 8, streak(48, 8, WHITE))
    files["badge_schwing"] = anim("badge_schwing", ["badge_schwing_0"], (24, 4), [50])
    picture("super_pink_arrow_0", 24, 6, streak(24, 6, (236, 98, 235)))
    files["super_pink_arrow"] = anim("super_pink_arrow", ["super_pink_arrow_0"], (24, 3), [30], loops=True)
    picture("particle_pixel", 1, 1, [[WHITE + (255,)]])
    files["particle_pixel"] = anim("particle_pixel", ["particle_pixel"], (0, 0), [1], loops=True)
    for name, w, h, origin, rgb, frames in EFFECTS:
        sprites = []
        for k in range(frames):
            sprite = "%s_%d" % (name, k)
            picture(sprite, w, h, [[rgb + (255 - 60 * k,) if (x + y + k) % 3 else CLEAR for x in range(w)]
                                   for y in range(h)])
            sprites.append(sprite)
        files[name] = anim(name, sprites, origin, [5] * frames)
    for name, data in files.items():
        with open(os.path.join(anims, name + ".json"), "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")

    # Each bank keeps its other sprites; these are listed after them.
    for bank_name, folder, listed in (("global", "global/super/", entries), ("rawdata", "rawdata/raw_badge_", raw_entries)):
        path = os.path.join(root, "sprites", bank_name + ".sprites.json")
        with open(path) as f:
            bank = json.load(f)
        bank["sprites"] = [s for s in bank["sprites"] if not s["image"].startswith(folder)] + listed
        if bank_name == "rawdata":
            bank["atlas_size"] = max(bank.get("atlas_size", 0), 512)
        with open(path, "w") as f:
            json.dump(bank, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
