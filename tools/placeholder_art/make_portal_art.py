#!/usr/bin/env python3
"""Draws the placeholder pictures of the warp portal and the button-mash
prompt: the four layers of the robot portal and of the skeleton's portal
(rings and spokes that show their turning), the flicker of the arena's pillar
and portal props with the props themselves and their animations, the portal's
thirteen pieces of debris as one-frame animations, and the mash prompt's bar
and frame (looked up, never drawn). The portal's pictures join the brawler
bank, the mash prompt's the global bank. Writes PNG files with only the
standard library; run it from the repository root to redraw them:

    python3 tools/placeholder_art/make_portal_art.py assets
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
ROBOT = [(90, 200, 255), (160, 120, 255), (255, 255, 255), (120, 255, 230)]
SKELETON = [(120, 255, 120), (200, 80, 220), (255, 255, 255), (230, 255, 160)]


def layer(size, kind, colour):
    """One portal layer: 0 a notched outer ring, 1 a ring of dashes, 2 a soft
    disc, 3 a core with three spokes; each lopsided so that its turn shows."""
    img = [[CLEAR] * size for _ in range(size)]
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy) / (size / 2)
            a = math.atan2(dy, dx)
            sector = (a + math.pi) / (2 * math.pi)
            on, alpha = False, 255
            if kind == 0:
                on = 0.82 <= r <= 1.0 and int(sector * 8) % 4 != 3
            elif kind == 1:
                on = 0.7 <= r <= 0.86 and int(sector * 16) % 2 == 0
            elif kind == 2:
                on = r <= 0.75
                alpha = int(200 * (1.0 - r / 0.75))
            else:
                spoke = min(abs(((sector * 3) % 1.0) - 0.5), 0.5)
                on = r <= 0.3 or (r <= 1.0 and spoke > 0.44)
            if on:
                img[y][x] = colour + (alpha,)
    return img


def block(w, h, colour, frame=False):
    """A filled box, or with `frame` a two-pixel border."""
    img = [[CLEAR] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            edge = x < 2 or y < 2 or x >= w - 2 or y >= h - 2
            if edge or not frame:
                img[y][x] = colour + (255,)
    return img


def shard(n, colour, k):
    """A small lopsided piece of debris, shaped a little differently by k."""
    img = [[CLEAR] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            if x + y * (1 + k % 3) / 2 < n and (x * (k + 2)) % 7 != 0:
                img[y][x] = colour + (255,)
    return img


def anim(name, sprite, origin, duration=60):
    return {
        "meta": {"name": name, "fps": 60, "total_frames": duration, "end_action": 0,
                 "origin": {"x": origin[0], "y": origin[1]}},
        "sprites": [{"sprite": sprite, "duration": duration}],
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    brawler, glob = [], []

    def add(listing, bank, name, w, h, img):
        image = "%s/%s.png" % (bank, name.replace("/", "_"))
        path = os.path.join(root, "sprites", image)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, w, h, img)
        listing.append({"name": name, "image": image})

    sizes = [160, 128, 112, 96]
    for k in range(4):
        add(brawler, "brawler/portal", "fx/bosses/robo/portal_%02d" % k, sizes[k], sizes[k],
            layer(sizes[k], k, ROBOT[k]))
        add(brawler, "brawler/portal", "fx/bosses/ossvek/portal_%02d" % (k + 1), sizes[k], sizes[k],
            layer(sizes[k], k, SKELETON[k]))
    # The arena's props and their flicker, the same size and origin. The pillar's
    # animation is the hazard props' (make_hazard_art.py), whose size it keeps.
    props = {"robo_pillar": (30, 120, (90, 90, 110)), "robo_portal": (96, 48, (70, 80, 120))}
    anims = os.path.join(root, "anims", "portal")
    os.makedirs(anims, exist_ok=True)

    def write_anim(data):
        with open(os.path.join(anims, data["meta"]["name"] + ".json"), "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")

    for name, (w, h, colour) in props.items():
        add(brawler, "brawler/portal", "props/intro/" + name, w, h, block(w, h, colour))
        add(brawler, "brawler/portal", "props/intro/%s_flicker" % name.split("_")[1], w, h,
            block(w, h, (255, 255, 255), frame=True))
        if name != "robo_pillar":
            write_anim(anim("prop_" + name, "props/intro/" + name, (w // 2, h)))
    debris = [("robo_crystal_shattered_%d" % k, (120, 230, 255)) for k in range(5)] + [
        ("prop_device_shattered_%d" % k, (180, 180, 190)) for k in range(8)]
    for k, (name, colour) in enumerate(debris):
        n = 8 + k % 4 * 2
        add(brawler, "brawler/portal", name + "_0", n, n, shard(n, colour, k))
        write_anim(anim(name, name + "_0", (n // 2, n // 2)))
    add(glob, "global/mash", "hud/mash/mash_bar", 64, 8, block(64, 8, (70, 182, 70)))
    add(glob, "global/mash", "hud/mash/mash_frame", 68, 12, block(68, 12, (255, 255, 255), frame=True))

    # Each bank keeps its other sprites; these are listed after them.
    for bank_name, folder, listed in (("brawler", "brawler/portal/", brawler), ("global", "global/mash/", glob)):
        path = os.path.join(root, "sprites", bank_name + ".sprites.json")
        with open(path) as f:
            bank = json.load(f)
        bank["sprites"] = [s for s in bank["sprites"] if not s["image"].startswith(folder)] + listed
        with open(path, "w") as f:
            json.dump(bank, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
