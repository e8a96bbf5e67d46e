#!/usr/bin/env python3
"""Draws the placeholder pictures of the sea witch's fight and writes the
animations of her props: the dry and the wet background of her stage (the
wet one striped so that its wobble shows), the falling fireball and its
floor marker, a three-frame water wave, the freezing breath, the two mist
layers, the electrocuted skeleton and the hair overlay drawn over a held
hero, and her name plate. Pictures join the brawler, global and menus banks
(appended to their lists when missing); run it from the repository root:

    python3 tools/placeholder_art/make_murla_art.py assets
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hud_frame_art import name_plate  # noqa: E402


def canvas(w, h, colour=(0, 0, 0, 0)):
    return [[colour] * w for _ in range(h)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(img))):
        row = img[y]
        for x in range(max(x0, 0), min(x1, len(row))):
            row[x] = colour


def ellipse(img, cx, cy, rx, ry, colour):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                img[y][x] = colour


def background(wet):
    """490 x 270: a sea cave, its floor from row 150; the wet one blue with light stripes every 10 rows."""
    img = canvas(490, 270)
    for y in range(270):
        if wet:
            c = (40, 110, 190, 255) if (y // 10) % 2 else (90, 170, 230, 255)
        else:
            c = (40, 40, 70, 255) if y < 150 else (90, 80, 60, 255)
        fill(img, 0, y, 490, y + 1, c)
    return img


def wave(frame):
    img = canvas(40, 30)
    ellipse(img, 20, 22 - frame, 19, 10 + frame, (60, 140, 230, 255))
    ellipse(img, 20, 14 - frame, 10, 5, (200, 230, 255, 255))
    return img


def mist(alpha):
    img = canvas(480, 60)
    for y in range(60):
        fill(img, 0, y, 480, y + 1, (230, 235, 240, alpha))
    return img


def skeleton():
    """White bones over a 32 x 60 figure whose feet stand at (16, 60)."""
    img = canvas(32, 60)
    bone = (250, 250, 250, 255)
    ellipse(img, 16, 10, 6, 6, bone)
    fill(img, 15, 16, 17, 40, bone)
    for y in (20, 24, 28):
        fill(img, 10, y, 22, y + 1, bone)
    fill(img, 8, 18, 24, 20, bone)
    fill(img, 12, 40, 14, 60, bone)
    fill(img, 18, 40, 20, 60, bone)
    return img


def hair_overlay():
    img = canvas(32, 60)
    strand = (0, 80, 203, 255)
    for k, x in enumerate((8, 13, 18, 23)):
        for y in range(14, 46):
            fill(img, x + (y // 6 + k) % 3 - 1, y, x + (y // 6 + k) % 3 + 1, y + 1, strand)
    return img


def pictures():
    brawler = [("backgrounds/nocrop_background_episode4_boss", background(False)),
               ("backgrounds/nocrop_background_episode4_boss_wet", background(True)),
               ("prop_fireball_rain", canvas(12, 12, (255, 120, 20, 255))),
               ("prop_murla_breath", canvas(16, 10, (180, 240, 255, 200))),
               ("prop_mist_front", mist(120)), ("prop_mist_mid", mist(80))]
    brawler += [("prop_murla_water_wave_%d" % f, wave(f)) for f in range(3)]
    glob = [("fx/bosses/murla/electrocuted_skeleton", skeleton()), ("fx/bosses/murla/hair_overlay", hair_overlay())]
    menus = [("hud/bosses/name_murla", name_plate("11001"))]
    return {"brawler": brawler, "global": glob, "menus": menus}


def region(name, x, y, w, h, ticks):
    return {"name": name, "start": 0, "end": ticks - 1, "region": {"x": x, "y": y, "w": w, "h": h}}


def anim(name, frames, origin, end_action=0):
    """frames: (sprite, ticks, regions, tags) with regions as (name, x, y, w, h)."""
    sprites = []
    for sprite, ticks, regions, tags in frames:
        entry = {"sprite": sprite, "duration": ticks, "regions": [region(r[0], r[1], r[2], r[3], r[4], ticks)
                                                                  for r in regions]}
        if tags:
            entry["tags"] = [{"name": t, "start": ticks - 1, "end": ticks - 1} for t in tags]
        sprites.append(entry)
    return {"meta": {"name": name, "fps": 60, "total_frames": sum(f[1] for f in frames), "end_action": end_action,
                     "origin": {"x": origin[0], "y": origin[1]}}, "sprites": sprites}


def anims():
    body = ("body", 0, 0, 12, 12)
    wave_frames = [("prop_murla_water_wave_%d" % f, 8, [("body", 0, 0, 40, 30), ("hit", 4, 4, 32, 24)], [])
                   for f in range(3)]
    return {
        "prop_fireball_rain": anim("Fireball rain", [("prop_fireball_rain", 60, [body], [])], (6, 12)),
        "prop_murla_water_wave": anim("Water wave", wave_frames, (20, 30)),
        "prop_murla_breath": anim("Freezing breath", [("prop_murla_breath", 6, [("hit", 0, 0, 16, 10)], []),
                                                      ("prop_murla_breath", 6, [("hit", 0, 0, 16, 10)],
                                                       ["destroy()"])], (0, 5), 1),
        "prop_mist_front": anim("Mist front", [("prop_mist_front", 60, [], [])], (240, 60)),
        "prop_mist_mid": anim("Mist mid", [("prop_mist_mid", 60, [], [])], (240, 60)),
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    sprites = os.path.join(root, "sprites")
    for bank, pics in pictures().items():
        listing_path = os.path.join(sprites, bank + ".sprites.json")
        with open(listing_path) as f:
            listing = json.load(f)
        names = {s["name"] for s in listing["sprites"]}
        for name, rows in pics:
            image = "%s/%s.png" % (bank, name)
            path = os.path.join(sprites, image)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            write_png(path, len(rows[0]), len(rows), rows)
            if name not in names:
                listing["sprites"].append({"name": name, "image": image})
        with open(listing_path, "w") as f:
            json.dump(listing, f, indent=2)
            f.write("\n")
    for name, data in anims().items():
        with open(os.path.join(root, "anims", name + ".json"), "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
