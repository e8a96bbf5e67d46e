#!/usr/bin/env python3
"""Draws the placeholder pictures of the cutscene presentation into the menus
sprite bank: the nine slices of the dialog frame, the four speech-bubble
pieces, the blinking pip, the speakers' name plates, two portraits (red and
blue, two frames each) and one background. Writes PNG files with only the
standard library into <bank folder>/cutscene, lists them in the bank's
sprites.json (replacing an earlier listing of them) and writes the animations
that show them into <anim folder>; run it from the repository root to redraw
them:

    python3 tools/placeholder_art/make_cutscene_art.py assets/sprites assets/anims/cutscene
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
PANEL, EDGE, SHINE = (24, 28, 64, 235), (210, 210, 230, 255), (120, 130, 200, 255)
PAPER, INK = (20, 22, 34, 245), (235, 235, 235, 255)
SPEAKERS = {"pellam": (200, 40, 40, 255), "orsen": (40, 80, 210, 255)}


def canvas(w, h, colour=CLEAR):
    return [[colour] * w for _ in range(h)]


def slice_piece(index):
    """Piece 1 to 9 of an 8 x 8 grid: a dark panel inside a light two-pixel edge."""
    img = canvas(8, 8, PANEL)
    col, row = (index - 1) % 3, (index - 1) // 3
    for y in range(8):
        for x in range(8):
            edge = (col == 0 and x < 2) or (col == 2 and x > 5) or (row == 0 and y < 2) or (row == 2 and y > 5)
            if edge:
                img[y][x] = EDGE
            corner = (col != 1 and row != 1) and (x in (0, 7) and y in (0, 7))
            if corner:
                img[y][x] = CLEAR
    if row == 0 and index == 2:
        for x in range(8):
            img[2][x] = SHINE
    return img


def bubble(part, width=160):
    """The dark bubble with a light outline: its top (8 rows), middle (1 row) and bottom (8 rows)."""
    rows = {"top": 8, "mid": 1, "bottom": 8}[part]
    img = canvas(width, rows, PAPER)
    for y in range(rows):
        img[y][0] = img[y][width - 1] = INK
        if part == "top" and y == 0 or part == "bottom" and y == rows - 1:
            img[y] = [INK] * width
    if part != "mid":
        corner = [0, 1] if part == "top" else [rows - 1, rows - 2]
        for y in corner:
            for x in (0, width - 1):
                img[y][x] = CLEAR
    return img


def triangle():
    """The pointer below the bubble, 12 x 10, its tip at the left."""
    img = canvas(12, 10)
    for y in range(10):
        for x in range(12 - y):
            img[y][x] = INK if x in (0, 11 - y) or y == 0 and False else PAPER
    return img


def pip(frame):
    img = canvas(8, 8)
    for y in range(frame, 8):
        for x in range((y - frame) // 2, 8 - (y - frame) // 2):
            if y < 6 + frame:
                img[y][x] = EDGE
    return img


def plate(colour):
    """A name plate: the speaker's colour with a light rim, 48 x 10."""
    img = canvas(48, 10, colour)
    for x in range(48):
        img[0][x] = img[9][x] = EDGE
    for y in range(10):
        img[y][0] = img[y][47] = EDGE
    return img


def portrait(colour, frame):
    """Head and shoulders, 96 x 120, the eyes shut in frame 1."""
    w, h = 96, 120
    img = canvas(w, h)
    for y in range(h):
        for x in range(w):
            if y >= 78 and abs(x - 48) < 44 - max(0, 90 - y):
                img[y][x] = colour
            if (x - 48) ** 2 + (y - 48) ** 2 < 30 ** 2:
                img[y][x] = (230, 190, 160, 255)
    for ex in (36, 60):
        for y in range(42, 50 if frame == 0 else 46):
            for x in range(ex - 3, ex + 3):
                img[y if frame == 0 else 46][x] = INK
    return img


def background():
    """A dusk sky over a city edge, 160 x 90."""
    w, h = 160, 90
    img = canvas(w, h)
    for y in range(h):
        sky = (40 + y, 30 + y // 2, 90 + y, 255)
        for x in range(w):
            img[y][x] = sky
    for x in range(w):
        top = 60 + (x * 7 % 23)
        for y in range(top, h):
            img[y][x] = (16, 16, 30, 255)
    return img


def anim(name, origin, frames, loops=True):
    total = sum(ticks for _, ticks in frames)
    return {
        "meta": {"name": name, "fps": 60, "total_frames": total, "end_action": 0 if loops else 1,
                 "origin": {"x": origin[0], "y": origin[1]}},
        "sprites": [{"sprite": sprite, "duration": ticks} for sprite, ticks in frames],
    }


def main():
    sprites = sys.argv[1] if len(sys.argv) > 1 else "assets/sprites"
    anims = sys.argv[2] if len(sys.argv) > 2 else "assets/anims/cutscene"
    images = [("hud/cutscene/9slice_%02d" % i, slice_piece(i)) for i in range(1, 10)]
    for part in ("top", "mid", "bottom"):
        images.append(("hud/cutscene/nocrop_speech_bubble_" + part, bubble(part)))
    images.append(("hud/cutscene/nocrop_speech_bubble_triangle", triangle()))
    images += [("cutscene_pip_%d" % f, pip(f)) for f in range(2)]
    for who, colour in SPEAKERS.items():
        images.append(("hud/cutscene/portrait_" + who, plate(colour)))
        images.append(("hud/cutscene/dialog_" + who, plate(colour)))
        images += [("portrait_%s_%d" % (who, f), portrait(colour, f)) for f in range(2)]
    images.append(("cutscene_background_0", background()))

    folder = os.path.join(sprites, "menus", "cutscene")
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(folder):
        if f.endswith(".png"):
            os.remove(os.path.join(folder, f))
    listing_path = os.path.join(sprites, "menus.sprites.json")
    with open(listing_path) as f:
        listing = json.load(f)
    kept = [s for s in listing["sprites"] if not s["image"].startswith("menus/cutscene/")]
    for name, rows in images:
        file = name.replace("/", "_") + ".png"
        write_png(os.path.join(folder, file), len(rows[0]), len(rows), rows)
        kept.append({"name": name, "image": "menus/cutscene/" + file})
    listing["sprites"] = kept
    listing["atlas_size"] = max(listing["atlas_size"], 512)
    with open(listing_path, "w") as f:
        json.dump(listing, f, indent=2)
        f.write("\n")

    os.makedirs(anims, exist_ok=True)
    files = {
        "cutscene_pip": anim("cutscene_pip", (10, 10), [("cutscene_pip_0", 20), ("cutscene_pip_1", 20)]),
        "cutscene_background": anim("cutscene_background", (0, 0), [("cutscene_background_0", 60)]),
    }
    for who in SPEAKERS:
        name = "portrait_" + who
        files[name] = anim(name, (0, 120), [(name + "_0", 150), (name + "_1", 10)])
    for name, doc in files.items():
        with open(os.path.join(anims, name + ".json"), "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
