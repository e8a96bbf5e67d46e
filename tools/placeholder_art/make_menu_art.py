#!/usr/bin/env python3
"""Draws the placeholder pictures of the front-end screens into the menus
sprite bank: the nine pieces of the title logo, the nine character portraits
of the main menu, the two full pages "noatlas_rainbow_color_map" (the title's
bolt texture) and "noatlas_purple_bolts" (the drifting backdrop), and the
seven sparkle animations "fx_logo_charge_1" to "_7" with their frames. Each
full page is as large as the bank's atlas, so it fills a page of its own and
a repeated texture never shows its neighbours. Keeps the bank's other
sprites. Writes PNG files with only the standard library; run it from the
repository root to redraw them:

    python3 tools/placeholder_art/make_menu_art.py assets
"""
import colorsys
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

ATLAS = 512  # the menus bank shares its pages with the HUD, whose widest picture is 280 wide
CLEAR = (0, 0, 0, 0)
PORTRAITS = {
    "orrin": (200, 120, 60), "black": (92, 92, 92), "blue": (0, 76, 198), "pink": (238, 78, 148),
    "red": (225, 34, 34), "yellow": (234, 208, 24), "quessa": (150, 60, 200), "robo": (140, 160, 170),
    "green": (30, 156, 17),
}


def canvas(w, h, fill=CLEAR):
    return [[fill] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = colour


def ring(size, thickness, colour):
    img = canvas(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            if c - thickness <= d <= c:
                img[y][x] = colour
    return img


def bolt():
    w, h = 44, 120
    img = canvas(w, h)
    for y in range(h):
        x = 22 + int(12 * math.sin(y / 9.0))
        rect(img, x - 4, y, x + 4, y + 1, (255, 230, 90, 255))
    return img


def word(w, h, colour, gaps):
    img = canvas(w, h)
    rect(img, 1, 2, w - 1, h - 2, colour)
    for x in range(gaps, w - 1, gaps):
        rect(img, x, 2, x + 1, h - 2, (40, 20, 60, 255))
    return img


def portrait(colour):
    w, h = 100, 150
    img = canvas(w, h)
    r, g, b = colour
    rect(img, 30, 10, 70, 55, (r, g, b, 255))  # head
    rect(img, 12, 60, 88, 150, (r, g, b, 255))  # shoulders and body
    rect(img, 40, 28, 46, 34, (255, 255, 255, 255))
    rect(img, 54, 28, 60, 34, (255, 255, 255, 255))
    return img


def rainbow():
    img = canvas(ATLAS, ATLAS)
    for x in range(ATLAS):
        r, g, b = colorsys.hsv_to_rgb(x / ATLAS, 0.8, 1.0)
        for y in range(ATLAS):
            img[y][x] = (int(r * 255), int(g * 255), int(b * 255), 255)
    return img


def purple_bolts():
    img = canvas(ATLAS, ATLAS, (60, 16, 72, 255))
    for y in range(ATLAS):
        for x in range(ATLAS):
            if (x + y) % 32 < 3 or (x - y + 512) % 64 < 2:
                img[y][x] = (130, 50, 160, 255)
    return img


def sparkle(k, n):
    img = canvas(8, 8)
    a = 255 - k * 70
    colour = (255, 230, 120, max(a, 40))
    rect(img, 3, 3 - n, 5, 5 + n, colour)
    rect(img, 3 - n, 3, 5 + n, 5, colour)
    return img


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    bank = os.path.join(root, "sprites")
    pictures = {}
    pictures["title/title_circle"] = ("title/circle.png", ring(100, 8, (255, 193, 3, 255)))
    pictures["title/title_bolt"] = ("title/bolt.png", bolt())
    pictures["title/title_kalvoran"] = ("title/kalvoran.png", word(160, 32, (255, 255, 255, 255), 20))
    pictures["title/title_power_top"] = ("title/power_top.png", word(56, 16, (255, 200, 60, 255), 14))
    pictures["title/title_power_bottom"] = ("title/power_bottom.png", word(56, 16, (120, 40, 20, 255), 14))
    pictures["title/title_vigilors_top"] = ("title/vigilors_top.png", word(56, 16, (255, 200, 60, 255), 14))
    pictures["title/title_vigilors_bottom"] = ("title/vigilors_bottom.png", word(56, 16, (120, 40, 20, 255), 14))
    pictures["title/title_shine"] = ("title/shine.png", word(160, 32, (255, 255, 255, 90), 40))
    pictures["title/title_subtitle"] = ("title/subtitle.png", word(120, 12, (200, 200, 255, 255), 10))
    for name, colour in PORTRAITS.items():
        pictures["hud/cutscene/portrait_" + name] = ("portraits/%s.png" % name, portrait(colour))
    pictures["noatlas_rainbow_color_map"] = ("noatlas/rainbow_color_map.png", rainbow())
    pictures["noatlas_purple_bolts"] = ("noatlas/purple_bolts.png", purple_bolts())
    anims = os.path.join(root, "anims", "fx")
    os.makedirs(anims, exist_ok=True)
    for i in range(1, 8):
        frames = []
        for k in range(3):
            name = "fx_logo_charge_%d_%d" % (i, k)
            pictures[name] = ("charge/%d_%d.png" % (i, k), sparkle(k, 1 + (i + k) % 3))
            frames.append({"sprite": name, "duration": 4})
        anim = {"meta": {"name": "fx_logo_charge_%d" % i, "fps": 60, "total_frames": 12, "end_action": 1,
                         "origin": {"x": 4, "y": 4}}, "sprites": frames}
        with open(os.path.join(anims, "fx_logo_charge_%d.json" % i), "w") as f:
            json.dump(anim, f, indent=2)
            f.write("\n")

    for name, (path, img) in pictures.items():
        full = os.path.join(bank, "menus", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        write_png(full, len(img[0]), len(img), img)
    list_path = os.path.join(bank, "menus.sprites.json")
    with open(list_path) as f:
        listing = json.load(f)
    kept = [s for s in listing["sprites"] if s["name"] not in pictures]
    listing["atlas_size"] = ATLAS
    listing["sprites"] = kept + [{"name": n, "image": "menus/" + p} for n, (p, _) in pictures.items()]
    with open(list_path, "w") as f:
        json.dump(listing, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
