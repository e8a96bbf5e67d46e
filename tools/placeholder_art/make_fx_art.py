#!/usr/bin/env python3
"""Draws the placeholder world-effect animations from one table: a few tinted
frames for each effect into the global sprite bank, an animation file for
each into anims/fx, and the bank's list of the effect sprites. Writes PNG
files with only the standard library; run it from the repository root to
redraw them:

    python3 tools/placeholder_art/make_fx_art.py assets
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

WHITE = (255, 255, 255)
YELLOW = (255, 230, 90)
ORANGE = (255, 140, 30)
RED = (230, 40, 40)
BLUE = (60, 140, 255)
CYAN = (120, 230, 255)
GOLD = (255, 210, 60)
GREY = (200, 200, 190)
HERO = {
    "red": (225, 34, 34), "blue": (0, 76, 198), "black": (92, 92, 92),
    "pink": (238, 78, 148), "yellow": (234, 208, 24), "green": (30, 156, 17),
}

# Shapes: (width, height, origin x, origin y).
SHAPES = {
    "flash": (24, 24, 12, 12),   # a burst growing and thinning out
    "ground": (32, 12, 16, 10),  # dust on the floor
    "spark": (8, 8, 4, 4),
    "beam": (16, 64, 8, 64),     # stands on its lower edge
    "landing": (48, 16, 24, 12),
    "warning": (32, 32, 16, 16),  # the incoming-hazard sign at a screen edge
    "chunk": (10, 10, 5, 5),     # a fragment of debris
    "decal": (40, 16, 20, 8),    # a mark on the floor; its "render_depth" anchor lies on its lower edge
    "puff": (12, 12, 6, 6),
    "missile": (20, 8, 10, 4),
    "tornado": (32, 48, 16, 44),
    "slash": (40, 24, 20, 12),
}

BROWN = (140, 100, 60)
ICE = (180, 230, 255)
GLASS = (210, 240, 250)
SMOKE = (150, 150, 150)

# name, shape, colour, tick durations of the frames, loops
TABLE = [
    ("fx_hit_large_01", "flash", WHITE, [4, 3, 3], False),
    ("fx_hit_small_01", "flash", YELLOW, [4, 3, 3], False),
    ("fx_hit_small_02", "flash", YELLOW, [4, 3, 3], False),
    ("fx_hit_small_03", "flash", YELLOW, [4, 3, 3], False),
    ("fx_hit_small_04", "flash", YELLOW, [4, 3, 3], False),
    ("fx_hit_ground", "ground", GREY, [4, 3, 3], False),
    ("fx_explosion_1", "flash", ORANGE, [5, 5, 5], False),
    ("fx_explosion_2", "flash", ORANGE, [5, 5, 5], False),
    ("fx_explosion_3", "flash", ORANGE, [5, 5, 5], False),
    ("fx_parry_blue", "flash", BLUE, [4, 3, 3], False),
    ("fx_player_hit_1", "flash", RED, [4, 3, 3], False),
    ("fx_player_hit_2", "flash", RED, [4, 3, 3], False),
    ("fx_player_hit_3", "flash", RED, [4, 3, 3], False),
    ("fx_pickup", "spark", GOLD, [6, 6, 6], True),
    ("fx_finisher", "flash", WHITE, [5, 5, 5], False),
    ("fx_brannoc_aoe_back", "ground", ORANGE, [5, 5, 5], False),
    ("fx_brannoc_aoe_front", "ground", ORANGE, [5, 5, 5], False),
    ("fx_brannoc_fireball_burst", "flash", ORANGE, [4, 4, 4], False),
    ("fx_brannoc_fire_swing", "flash", ORANGE, [4, 4, 4], False),
    ("fx_ember_1", "spark", ORANGE, [6, 6, 6], False),
    ("fx_ember_2", "spark", ORANGE, [6, 6, 6], False),
    ("fx_ember_3", "spark", ORANGE, [6, 6, 6], False),
    ("fx_ember_4", "spark", ORANGE, [6, 6, 6], False),
    ("fx_blue_ember_1", "spark", CYAN, [6, 6, 6], False),
    ("fx_blue_ember_2", "spark", CYAN, [6, 6, 6], False),
    ("fx_blue_ember_3", "spark", CYAN, [6, 6, 6], False),
    ("fx_blue_ember_4", "spark", CYAN, [6, 6, 6], False),
    ("fx_ossvek_fireball_burst", "flash", CYAN, [4, 4, 4], False),
    ("fx_explosion_ground", "ground", ORANGE, [5, 5, 5], False),
    ("fx_wall_bounce", "flash", WHITE, [4, 3, 3], False),
    ("fx_motion_running", "ground", GREY, [4, 4, 4], False),
    ("fx_motion_jump", "ground", GREY, [4, 4, 4], False),
    ("fx_motion_double_jump", "flash", WHITE, [4, 4, 4], False),
    ("fx_motion_landing", "ground", GREY, [4, 4, 4], False),
    ("fx_motion_landing_large", "ground", GREY, [5, 5, 5], False),
    ("super_black_gust", "ground", HERO["black"], [5, 5, 5], False),
    ("hud_warning", "warning", YELLOW, [10, 10], True),
] + [("fx_charge_%d" % k, "spark", CYAN if k % 2 else WHITE, [2, 2, 2], False) for k in range(1, 8)] + [
    ("fx_warp_landing_%s" % word, "landing", rgb, [5, 5, 5], False) for word, rgb in HERO.items()
] + [("fx_warp_%s" % word, "beam", rgb, [4, 4, 4], True) for word, rgb in HERO.items()] + [
    ("lair_wall_chunk_%02d" % k, "chunk", BROWN, [6, 6], True) for k in list(range(0, 5)) + list(range(7, 12))
] + [("debris_frozen_particle_%d" % k, "chunk", ICE, [8], False) for k in range(1, 8)] + [
    ("particle_glass_%02d" % k, "chunk", GLASS, [4, 4], True) for k in range(1, 10)
] + [
    ("impact_ground", "decal", GREY, [6, 6, 6], False),
    ("super_red_hole", "decal", HERO["red"], [6, 6, 6], True),
    ("fx_smoke_puff", "puff", SMOKE, [5, 5, 5], False),
    ("serrakar_missile", "missile", RED, [4, 4], True),
    ("super_yellow_tornado", "tornado", HERO["yellow"], [4, 4, 4], True),
    ("super_yellow_slash_1", "slash", WHITE, [3, 3, 3], False),
    ("super_yellow_slash_2", "slash", YELLOW, [3, 3, 3], False),
    ("fx_ossvek_seeing_stars", "spark", GOLD, [8, 8, 8], True),
    ("fx_wattlor_laser_charging", "flash", RED, [3, 3, 3], True),
    ("fx_wattlor_laser_colliding", "spark", WHITE, [2, 2, 2], True),
]

# Animations with a "render_depth" anchor, at (x, y) of their frames.
DEPTH_ANCHORS = {"impact_ground": (20, 14), "super_red_hole": (20, 14)}

# Single sprites found by name: name, shape, colour (bones, water, markers).
SPRITES = [("bosses/ossvek/particle_bone_%02d" % k, "chunk", (235, 230, 210)) for k in range(1, 10)] + [
    ("bosses/ossvek/projectile_bone_02", "missile", (235, 230, 210)),
    ("fx/water/water_ripples_0", "decal", CYAN),
    ("fx/water/water_ripples_1", "decal", BLUE),
] + [("fx/water/water_splash_%d" % k, "puff", CYAN) for k in range(3)] + [
    ("fx/bosses/murla/particle_water_%02d" % k, "spark", CYAN) for k in range(3, 7)
] + [
    ("props/punching_bag_shadow", "decal", (40, 40, 40)),
    ("fx/bosses/missile_target", "flash", RED),
] + [
    ("bosses/ossvek/idle_2_02", "chunk", (235, 230, 210)),
]


def frame(shape, colour, k, frames):
    """Frame k of `frames`: the shape grows and its edge fades as k rises."""
    w, h, ox, oy = SHAPES[shape]
    t = (k + 1) / frames
    img = [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            if shape == "warning":  # a solid sign, lit and dim by turns
                inside = abs(px - w / 2) + abs(py - h / 2) <= w / 2
                core = k == 0 and abs(px - w / 2) < 3 and 6 < py < h - 10
                if inside:
                    img[y][x] = (RED if core else colour if k == 0 else ORANGE) + (255,)
                continue
            if shape == "beam":  # a column, brighter at its core, flickering by frame
                d = abs(px - w / 2) / (w / 2)
                inside = d <= 0.4 + 0.2 * ((y // 4 + k) % 2)
                core = d < 0.2
            else:
                rx, ry = (w / 2) * (0.4 + 0.6 * t), (h / 2) * (0.4 + 0.6 * t)
                d = math.hypot((px - w / 2) / rx, (py - h / 2) / ry)
                inside = d <= 1.0
                core = d < 0.5 * (1.0 - t) + 0.2
            if inside:
                rgb = WHITE if core else colour
                img[y][x] = rgb + (255 if core else int(255 * (1.0 - 0.5 * t)),)
    return img


def anim_json(name, shape, durations, loops, sprite_names):
    w, h, ox, oy = SHAPES[shape]
    frames = []
    for s, d in zip(sprite_names, durations):
        entry = {"sprite": s, "duration": d}
        if name in DEPTH_ANCHORS:
            ax, ay = DEPTH_ANCHORS[name]
            entry["anchors"] = [{"name": "render_depth", "start": 0, "end": d - 1, "pixel": {"x": ax, "y": ay}}]
        frames.append(entry)
    return {
        "meta": {"name": name, "fps": 60, "total_frames": sum(durations), "end_action": 0 if loops else 1,
                 "origin": {"x": ox, "y": oy}},
        "sprites": frames,
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    images = os.path.join(root, "sprites", "global", "fx")
    anims = os.path.join(root, "anims", "fx")
    os.makedirs(images, exist_ok=True)
    os.makedirs(anims, exist_ok=True)
    entries = []
    for name, shape, colour, durations, loops in TABLE:
        w, h = SHAPES[shape][:2]
        names = []
        for k in range(len(durations)):
            sprite = "%s_%d" % (name, k)
            write_png(os.path.join(images, sprite + ".png"), w, h, frame(shape, colour, k, len(durations)))
            entries.append({"name": sprite, "image": "global/fx/%s.png" % sprite})
            names.append(sprite)
        with open(os.path.join(anims, name + ".json"), "w") as f:
            json.dump(anim_json(name, shape, durations, loops, names), f, indent=2)
            f.write("\n")
    for name, shape, colour in SPRITES:
        w, h = SHAPES[shape][:2]
        image = "global/fx/" + name.replace("/", "_") + ".png"
        write_png(os.path.join(root, "sprites", image), w, h, frame(shape, colour, 1, 2))
        entries.append({"name": name, "image": image})
    # The bank keeps its other sprites; the effect frames are listed after them.
    bank_path = os.path.join(root, "sprites", "global.sprites.json")
    with open(bank_path) as f:
        bank = json.load(f)
    bank["sprites"] = [s for s in bank["sprites"] if not s["image"].startswith("global/fx/")] + entries
    with open(bank_path, "w") as f:
        json.dump(bank, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
