#!/usr/bin/env python3
"""Draws the placeholder pictures of the HUD's player frames, boss bar and
found notices into the menus sprite bank, and writes the animations the HUD
plays (the go arrow, the charge sparks, the memory and arcade-part icons).
The menus bank's list keeps every entry that is not the HUD's; the HUD's own
entries ("hud/...") are written again after them. Writes PNG files with only
the standard library; run it from the repository root to redraw them:

    python3 tools/placeholder_art/make_hud_frame_art.py assets
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
DARK = (32, 32, 40, 255)
BLACK = (0, 0, 0, 255)

# The hero colours, in colour order, and their names in sprite paths.
COLOURS = [(0xEA, 0x3B, 0x2C), (0x5C, 0x59, 0xEA), (0x66, 0x65, 0x6B), (0xEC, 0x62, 0xEB), (0xE7, 0xCA, 0x5B),
           (0x5D, 0xC5, 0x55)]
COLOUR_NAMES = ["red", "blue", "black", "pink", "yellow", "green"]

FRAME_W, FRAME_H = 72, 30
SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def canvas(w, h, colour=CLEAR):
    return [[colour] * w for _ in range(h)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(img))):
        for x in range(max(x0, 0), min(x1, len(img[0]))):
            img[y][x] = colour


def border(img, x0, y0, x1, y1, colour, width=1):
    fill(img, x0, y0, x1, y0 + width, colour)
    fill(img, x0, y1 - width, x1, y1, colour)
    fill(img, x0, y0, x0 + width, y1, colour)
    fill(img, x1 - width, y0, x1, y1, colour)


def rgba(rgb, a=255):
    return (rgb[0], rgb[1], rgb[2], a)


def frame(rgb):
    """The portrait frame: a dark plate in a border of the hero colour with the
    hero's face square at the left."""
    img = canvas(FRAME_W, FRAME_H, DARK)
    border(img, 0, 0, FRAME_W, FRAME_H, rgba(rgb), 2)
    fill(img, 3, 3, 18, 18, rgba(rgb))
    fill(img, 7, 7, 10, 10, WHITE)
    fill(img, 12, 7, 15, 10, WHITE)
    return img


def activation(rgb, n):
    """Frame n (1-7) of the frame's activation: the border drawn in from the
    left, n sevenths of the way; the first frame is the colour selection's."""
    img = canvas(FRAME_W, FRAME_H)
    reach = FRAME_W * n // 7
    border(img, 0, 0, FRAME_W, FRAME_H, rgba(rgb), 2)
    for y in range(FRAME_H):
        for x in range(reach, FRAME_W):
            img[y][x] = CLEAR
    fill(img, 2, 2, reach - 2, FRAME_H - 2, (40, 40, 48, 160))
    return img


def digit(n, w=6, h=8):
    img = canvas(w, h)
    boxes = {"a": (1, 0, w - 1, 1), "b": (w - 2, 0, w - 1, h // 2), "c": (w - 2, h // 2, w - 1, h),
             "d": (1, h - 1, w - 1, h), "e": (1, h // 2, 2, h), "f": (1, 0, 2, h // 2),
             "g": (1, h // 2 - 1, w - 1, h // 2)}
    for s in SEGMENTS[n]:
        fill(img, *boxes[s], WHITE)
    return img


def lives(n):
    """The lives count: a small heart-like block and n pips."""
    img = canvas(12, 6)
    fill(img, 0, 0, 4, 6, (230, 60, 60, 255))
    for i in range(n):
        fill(img, 6 + 3 * i, 2, 8 + 3 * i, 4, WHITE)
    if n == 0:
        fill(img, 6, 2, 11, 4, (120, 120, 120, 255))
    return img


def arrow(shift):
    """A selection arrow pointing right, nudged right by `shift` pixels."""
    img = canvas(8, 10)
    for y in range(10):
        half = 5 - abs(y - 4.5) + 0.5
        fill(img, shift, y, shift + int(half), y + 1, WHITE)
    return img


def game_over():
    img = canvas(FRAME_W, FRAME_H, (60, 16, 16, 255))
    border(img, 0, 0, FRAME_W, FRAME_H, (200, 40, 40, 255), 2)
    for i in range(18):
        fill(img, 27 + i, 6 + i, 29 + i, 8 + i, WHITE)
        fill(img, 43 - i, 6 + i, 45 - i, 8 + i, WHITE)
    return img


def join_plate():
    img = canvas(60, 20, (20, 20, 28, 200))
    border(img, 0, 0, 60, 20, WHITE)
    return img


def glow():
    img = canvas(74, 18)
    for y in range(18):
        for x in range(74):
            dx, dy = (x - 36.5) / 37.0, (y - 8.5) / 9.0
            d = dx * dx + dy * dy
            if d < 1.0:
                img[y][x] = (255, 255, 255, int(255 * (1.0 - d)))
    return img


def spark(n):
    """Charge spark n (1-7): a plus of growing size."""
    img = canvas(7, 7)
    r = 1 + n % 3
    fill(img, 3 - r, 3, 4 + r, 4, WHITE)
    fill(img, 3, 3 - r, 4, 4 + r, WHITE)
    return img


def go_arrow(n):
    """The go arrow, frame n: a yellow arrow pointing right, shifted by n."""
    img = canvas(24, 16)
    fill(img, n * 2, 5, 12 + n * 2, 11, (255, 220, 40, 255))
    for y in range(16):
        half = 8 - abs(y - 7.5) + 0.5
        fill(img, 12 + n * 2, y, 12 + n * 2 + int(half), y + 1, (255, 220, 40, 255))
    return img


def bar(w, h, rgb):
    return canvas(w, h, rgba(rgb))


def name_plate(pattern):
    """A boss's name plate: a dark plate with a row of bars that differs per boss."""
    img = canvas(60, 12, DARK)
    border(img, 0, 0, 60, 12, WHITE)
    for i, on in enumerate(pattern):
        if on == "1":
            fill(img, 4 + 4 * i, 4, 7 + 4 * i, 8, WHITE)
    return img


def slider(with_box):
    """The found notice's panel: 280 x 64, dark, with a framed icon box at the right for memories and parts."""
    img = canvas(280, 64, (16, 16, 24, 220))
    border(img, 0, 0, 280, 64, (0, 200, 255, 255))
    if with_box:
        border(img, 280 - 70, 36, 280 - 32, 62, WHITE)
    return img


def icon(n):
    """A memory or part icon: a 16 x 16 block with n marks."""
    img = canvas(16, 16, (200, 160, 60, 255))
    border(img, 0, 0, 16, 16, WHITE)
    for i in range(n % 5 + 1):
        fill(img, 3 + 2 * i, 6, 4 + 2 * i, 10, BLACK)
    return img


def hud_pictures():
    pics = []
    for c, rgb in enumerate(COLOURS):
        pics.append(("hud/pframe_%02d" % c, frame(rgb)))
    for c, rgb in enumerate(COLOURS):
        pics.append(("hud/phealth_%02d" % c, bar(3, 6, tuple(min(255, v + 40) for v in rgb))))
    pics.append(("hud/pspecial_00", bar(60, 4, (255, 255, 255))))
    pics.append(("hud/pspecialfull_00", bar(60, 4, (255, 255, 200))))
    pics.append(("hud/pspecialfull_glow", glow()))
    pics.append(("hud/pjoin_00", join_plate()))
    for n in range(10):
        pics.append(("hud/font_score_%d" % n, digit(n)))
    for n in range(3):
        pics.append(("hud/x%d" % n, lives(n)))
    pics.append(("hud/game_over", game_over()))
    for n in range(3):
        pics.append(("hud/selectionarrow_%02d" % n, arrow(n)))
    for c, rgb in enumerate(COLOURS):
        for n in range(1, 8):
            pics.append(("hud/pframeactivations/%s/Sprites%04d" % (COLOUR_NAMES[c], n), activation(rgb, n)))
    red, grey = (220, 40, 40), (150, 150, 160)
    pics += [("hud/bosses/healthbar", bar(1, 6, red)), ("hud/bosses/healthbar_cap_left", bar(4, 6, red)),
             ("hud/bosses/healthbar_cap_right", bar(4, 6, red)),
             ("hud/bosses/healthbar_invulnerable", bar(1, 6, grey)),
             ("hud/bosses/healthbar_invulnerable_cap_left", bar(4, 6, grey)),
             ("hud/bosses/healthbar_invulnerable_cap_right", bar(4, 6, grey)),
             ("hud/bosses/healthbar_frame", bar(1, 8, (40, 40, 40))),
             ("hud/bosses/healthbar_frame_cap", bar(4, 8, (40, 40, 40)))]
    pics += [("hud/bosses/name_blank", name_plate("")), ("hud/bosses/name_brannoc", name_plate("1101")),
             ("hud/bosses/name_wattlor", name_plate("10111")), ("hud/bosses/name_chuvvet", name_plate("11001")),
             ("hud/bosses/name_murla", name_plate("11001")), ("hud/bosses/name_green", name_plate("1011")),
             ("hud/bosses/name_robo_quessa", name_plate("1011"))]
    pics += [("hud/bosses/name_ossvek", name_plate("1001")), ("hud/bosses/name_blinkor", name_plate("0110"))]
    # The convoy's carriers and the chase boss.
    pics += [("hud/bosses/name_time_disruptor", name_plate("111")), ("hud/bosses/name_chrono_crusher", name_plate("1110")),
             ("hud/bosses/name_dromble", name_plate("10101"))]
    pics += [("hud/slider_box", slider(True)), ("hud/slider", slider(False))]
    for n in range(1, 8):
        pics.append(("hud/fx_hud_charge_%d" % n, spark(n)))
    for n in range(3):
        pics.append(("hud/go_%d" % n, go_arrow(n)))
    for n in range(4):
        pics.append(("hud/icon_%d" % n, icon(n)))
    return pics


def anim(name, frames, origin, tags=None):
    """frames: (sprite, duration) pairs; tags: (frame index, start, end, text)."""
    sprites = []
    for i, (sprite, duration) in enumerate(frames):
        entry = {"sprite": sprite, "duration": duration}
        for t in tags or []:
            if t[0] == i:
                entry.setdefault("tags", []).append({"name": t[3], "start": t[1], "end": t[2]})
        sprites.append(entry)
    return {"meta": {"name": name, "fps": 60, "total_frames": sum(d for _, d in frames), "end_action": 0,
                     "origin": {"x": origin[0], "y": origin[1]}}, "sprites": sprites}


def hud_anims():
    anims = {}
    # The go arrow: three frames of ten ticks; one tick of the second frame plays a sound, and a
    # tag without parentheses is no command.
    anims["hud_go"] = anim("hud_go", [("hud/go_0", 10), ("hud/go_1", 10), ("hud/go_2", 10)], (12, 8),
                           [(1, 0, 0, "sound(sfx_ui_cursor)"), (2, 0, 9, "go")])
    for n in range(1, 8):
        anims["fx_hud_charge_%d" % n] = anim("fx_hud_charge_%d" % n, [("hud/fx_hud_charge_%d" % n, 12)], (3, 3))
    for n in range(1, 21):
        anims["collectable_%02d" % n] = anim("collectable_%02d" % n, [("hud/icon_%d" % (n % 4), 30)], (8, 16))
    for n in range(1, 4):
        anims["arcade_part_%d" % n] = anim("arcade_part_%d" % n, [("hud/icon_%d" % n, 30)], (8, 16))
    return anims


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    sprites = os.path.join(root, "sprites")
    listing_path = os.path.join(sprites, "menus.sprites.json")
    with open(listing_path) as f:
        listing = json.load(f)
    kept = [s for s in listing["sprites"] if not s["name"].startswith("hud/")]
    hud = []
    for name, rows in hud_pictures():
        image = "menus/%s.png" % name
        path = os.path.join(sprites, image)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, len(rows[0]), len(rows), rows)
        hud.append({"name": name, "image": image})
    listing["atlas_size"] = max(listing.get("atlas_size", 0), 512)
    listing["sprites"] = kept + hud
    with open(listing_path, "w") as f:
        json.dump(listing, f, indent=2)
        f.write("\n")
    folder = os.path.join(root, "anims", "hud")
    os.makedirs(folder, exist_ok=True)
    for name, data in hud_anims().items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
