#!/usr/bin/env python3
"""Draws the placeholder images and writes the animations of the hazard and
device props: the bombs and their marker, the ferris wheel with its two
riders, the boulders and their debris, the villain queen's wand, the
time-device crystal and its glow, the swingset, the robo pillar and its
meter, the demolishable structure, the charge ball, the warp-out prop, the
music box and the hologram projector. Writes PNG files into the brawler
bank, the animation files beside the others and prints the bank entries to
add to brawler.sprites.json; run it from the repository root:

    python3 tools/placeholder_art/make_hazard_art.py assets
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402
from make_hero_art import blank, rect  # noqa: E402


def disc(w, h, colour, inner=None):
    img = blank(w, h)
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    for y in range(h):
        for x in range(w):
            if ((x - cx) / (w / 2.0)) ** 2 + ((y - cy) / (h / 2.0)) ** 2 <= 1.0:
                img[y][x] = colour
    if inner:
        rect(img, w // 3, h // 3, w - w // 3, h - h // 3, inner)
    return img


def box(w, h, colour, edge=None):
    img = blank(w, h)
    rect(img, 0, 0, w, h, colour)
    if edge:
        for x0, y0, x1, y1 in ((0, 0, w, 1), (0, h - 1, w, h), (0, 0, 1, h), (w - 1, 0, w, h)):
            rect(img, x0, y0, x1, y1, edge)
    return img


def rider(body, throwing):
    """A henchman in a 128 x 96 frame, drawn around the origin (64, 90) the wheel draws riders with."""
    img = blank(128, 96)
    rect(img, 56, 66, 72, 90, body)
    rect(img, 58, 56, 70, 66, (240, 210, 170, 255))
    if throwing:
        rect(img, 70, 52, 76, 66, body)
    return img


def images():
    """(sprite name, image) of every picture, the name also giving the file."""
    dark, fuse, white = (30, 30, 36, 255), (230, 80, 20, 255), (255, 255, 255, 255)
    berry = (150, 20, 70, 255)
    out = [
        ("prop_bomb_0", disc(16, 16, dark)),
        ("prop_bomb_1", disc(16, 16, dark, fuse)),
        ("prop_bomb_flash_0", disc(16, 16, white)),
        ("prop_bomb_flash_1", disc(16, 16, (255, 60, 40, 255))),
        ("prop_bomb_marker", disc(20, 8, (220, 30, 30, 160))),
        ("prop_cranberry_bomb_0", disc(14, 14, berry)),
        ("prop_cranberry_bomb_1", disc(14, 14, berry, white)),
        ("prop_ferriswheel_hub", disc(40, 40, (200, 200, 210, 255), (120, 120, 130, 255))),
        ("prop_ferriswheel_front", box(20, 16, (230, 60, 60, 255), (120, 20, 20, 255))),
        ("prop_ferriswheel_back", disc(6, 6, (150, 150, 160, 255))),
        ("prop_ferriswheel_poles", box(40, 120, (110, 110, 120, 255))),
        ("prop_boulder", disc(32, 32, (120, 110, 100, 255), (90, 80, 70, 255))),
        ("prop_boulder_dark", disc(32, 32, (60, 55, 50, 255), (40, 36, 32, 255))),
        ("prop_quessa_wand", box(12, 40, (150, 60, 220, 255), (250, 220, 255, 255))),
        ("prop_time_device_crystal_body_0", box(20, 30, (80, 240, 250, 255), white)),
        ("prop_time_device_crystal_body_1", box(20, 30, (60, 200, 220, 255), white)),
        ("prop_time_device_crystal_body_2", box(20, 30, (40, 150, 180, 255), white)),
        ("prop_time_device_crystal_body_3", box(20, 30, (20, 90, 120, 255), white)),
        ("prop_time_device_crystal_glow_0", disc(30, 30, (120, 255, 160, 120))),
        ("prop_time_device_crystal_glow_1", disc(26, 26, (120, 255, 160, 160))),
        ("props/swingset/props_swingset_chainlink_blue", box(2, 5, (40, 80, 230, 255))),
        ("props/swingset/props_swingset_chainlink_red", box(2, 5, (230, 40, 40, 255))),
        ("props/swingset/props_swingset_seat", box(30, 6, (160, 100, 40, 255))),
        ("props/swingset/props_swingset_base", box(140, 20, (90, 140, 70, 120))),
        ("props/swingset/props_swingset_swingset1", box(8, 100, (200, 200, 60, 255))),
        ("props/swingset/props_swingset_swingset2", box(8, 100, (170, 170, 50, 255))),
        ("prop_robo_pillar", box(30, 120, (120, 130, 150, 255), (60, 70, 90, 255))),
        ("prop_demolish_structure_0", box(60, 80, (150, 110, 80, 255), (90, 60, 40, 255))),
        ("prop_demolish_structure_1", box(60, 60, (130, 90, 60, 255), (90, 60, 40, 255))),
        ("prop_charge_ball", disc(12, 12, (250, 240, 80, 255), white)),
        ("prop_warp_out", disc(24, 24, (160, 60, 240, 255), (230, 200, 255, 255))),
        ("prop_music_box", box(24, 20, (200, 120, 160, 255), (120, 60, 90, 255))),
        ("prop_hologram_projector", box(20, 10, (60, 200, 230, 255), (20, 90, 120, 255))),
    ]
    for i in range(5):
        out.append(("prop_boulder_debris_%d" % i, box(4 + i, 4 + i, (100 + 10 * i, 95, 90, 255))))
    for i in range(14):
        h = 20 if i < 4 else max(2, 20 - 2 * (i - 4))
        img = box(8, 20, (30, 30, 40, 255))
        rect(img, 1, 20 - h, 7, 20, (40, 230, 90, 255) if i >= 4 or i % 2 == 0 else (30, 180, 70, 255))
        out.append(("prop_robo_pillar_meter_%d" % i, img))
    for who, colour in (("wobbet", (60, 160, 60, 255)), ("pogg", (60, 90, 200, 255))):
        out.append(("%s_idle_0" % who, rider(colour, False)))
        out.append(("%s_throw_0" % who, rider(colour, True)))
    return out


def frame(sprite, duration, tags=None, anchors=None, regions=None):
    f = {"sprite": sprite, "duration": duration}
    if tags:
        f["tags"] = [{"name": n, "start": 0, "end": duration - 1} for n in tags]
    if anchors:
        f["anchors"] = [{"name": n, "start": 0, "end": duration - 1, "pixel": {"x": x, "y": y}} for n, x, y in anchors]
    if regions:
        f["regions"] = [{"name": n, "start": 0, "end": duration - 1, "region": {"x": x, "y": y, "w": w, "h": h}}
                        for n, x, y, w, h in regions]
    return f


def anim(name, origin, frames, end_action=0):
    return name, {
        "meta": {"name": name, "fps": 60, "total_frames": sum(f["duration"] for f in frames),
                 "end_action": end_action, "origin": {"x": origin[0], "y": origin[1]}},
        "sprites": frames,
    }


def anims():
    crystal_anchors = [("left", 0, 15), ("right", 20, 15)]
    out = [
        anim("prop_bomb", (8, 16), [frame("prop_bomb_0", 8, ["loop"]), frame("prop_bomb_1", 8),
                                    frame("prop_bomb_flash_0", 6, ["explode"]), frame("prop_bomb_flash_1", 6)]),
        anim("prop_bomb_marker", (10, 4), [frame("prop_bomb_marker", 1)]),
        anim("prop_cranberry_bomb", (7, 14), [frame("prop_cranberry_bomb_0", 8, ["loop"]),
                                              frame("prop_cranberry_bomb_1", 8, ["explode"]),
                                              frame("prop_bomb_flash_1", 8)]),
        anim("prop_ferriswheel_hub", (20, 20), [frame("prop_ferriswheel_hub", 1)]),
        anim("prop_ferriswheel_front", (10, 0), [frame("prop_ferriswheel_front", 1)]),
        anim("prop_ferriswheel_back", (3, 3), [frame("prop_ferriswheel_back", 1)]),
        anim("prop_ferriswheel_poles", (20, 0), [frame("prop_ferriswheel_poles", 1)]),
        anim("prop_boulder", (16, 32), [frame("prop_boulder", 1)]),
        anim("prop_boulder_dark", (16, 32), [frame("prop_boulder_dark", 1)]),
        anim("prop_quessa_wand", (6, 40), [frame("prop_quessa_wand", 8, anchors=[("lightning", 6, 0)])]),
        anim("prop_time_device_crystal_body", (10, 30),
             [frame("prop_time_device_crystal_body_%d" % i, 10, anchors=crystal_anchors) for i in range(4)]),
        anim("prop_time_device_crystal", (15, 15),
             [frame("prop_time_device_crystal_glow_0", 8), frame("prop_time_device_crystal_glow_1", 8)]),
        anim("prop_swingset_seat", (15, 0),
             [frame("props/swingset/props_swingset_seat", 1, regions=[("seat", 0, 0, 30, 6)])]),
        anim("prop_robo_pillar", (15, 120), [frame("prop_robo_pillar", 1)]),
        anim("prop_robo_pillar_meter", (4, 20), [frame("prop_robo_pillar_meter_%d" % i, 1) for i in range(14)]),
        anim("prop_demolish_structure", (30, 80),
             [frame("prop_demolish_structure_0", 30), frame("prop_demolish_structure_1", 30)], end_action=1),
        # The ball strikes with its disc; its body hangs 12 px below the disc, so that
        # a standing hero's blow (about 32 to 42 px up) meets a ball the wand shot at 50 px.
        anim("prop_charge_ball", (6, 6),
             [frame("prop_charge_ball", 1, regions=[("hit", 0, 0, 12, 12), ("body", 0, 0, 12, 24)])]),
        anim("prop_warp_out", (12, 24), [frame("prop_warp_out", 1)]),
        anim("prop_music_box", (12, 20), [frame("prop_music_box", 10, anchors=[("left", 2, 0), ("right", 22, 0)])]),
        anim("prop_hologram_projector", (10, 10), [frame("prop_hologram_projector", 1)]),
    ]
    for i in range(5):
        out.append(anim("prop_boulder_debris_%d" % i, (2, 2), [frame("prop_boulder_debris_%d" % i, 1)]))
    for who in ("wobbet", "pogg"):
        out.append(anim("%s_idle" % who, (64, 90), [frame("%s_idle_0" % who, 40)]))
        out.append(anim("%s_throw" % who, (64, 90), [frame("%s_throw_0" % who, 20)]))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    entries = []
    for name, img in images():
        path = os.path.join(root, "sprites", "brawler", "hazards", name.replace("/", "_") + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, len(img[0]), len(img), img)
        entries.append({"name": name, "image": os.path.relpath(path, os.path.join(root, "sprites"))})
    folder = os.path.join(root, "anims", "hazards")
    os.makedirs(folder, exist_ok=True)
    for name, doc in anims():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")
    print(json.dumps(entries, indent=2))


if __name__ == "__main__":
    main()
