#!/usr/bin/env python3
"""Draws the placeholder pictures of the final boss, the robot queen: her
body in each of her states (a violet robot with a wand; the shots carry the
"shoot" tag and the "wand" anchor, the taunt the "knockdown" tag and the
"slam" anchor, every frame a "body" region), the five parts her body breaks
into with their sockets and bolts, the wand, the hit indicator, the stun
sparks and the circle burst of her slam. The pictures join the brawler
bank, after its other sprites. Writes PNG files with only the standard
library; run it from the repository root to redraw them:

    python3 tools/placeholder_art/make_quessa_art.py assets
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
VIOLET = (150, 90, 210)
STEEL = (170, 175, 190)
WAND = (255, 220, 90)
W, H = 48, 64
ORIGIN = (24, 64)
WAND_TIP = (44, 22)
BODY = {"x": 10, "y": 8, "w": 28, "h": 56}


def canvas(w, h):
    return [[CLEAR] * w for _ in range(h)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = colour + (255,)


def robot(pose):
    """Her body: head, torso, legs and the wand arm, which `pose` raises (0 to 2)."""
    img = canvas(W, H)
    fill(img, 18, 4, 30, 16, STEEL)          # head
    fill(img, 14, 16, 34, 44, VIOLET)        # torso
    fill(img, 16, 44, 22, 64, STEEL)         # legs
    fill(img, 26, 44, 32, 64, STEEL)
    arm_y = 30 - pose * 4
    fill(img, 34, arm_y, 42, arm_y + 4, STEEL)
    fill(img, 40, arm_y - 8, 44, arm_y + 2, WAND)
    return img


def part(w, h, colour):
    img = canvas(w, h)
    fill(img, 0, 0, w, h, colour)
    return img


def ring(n, colour):
    img = canvas(n, n)
    c = (n - 1) / 2
    for y in range(n):
        for x in range(n):
            r = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if n / 2 - 3 <= r <= n / 2:
                img[y][x] = colour + (255,)
    return img


def frame(sprite, duration, tags=(), anchors=(), body=True):
    f = {"sprite": sprite, "duration": duration}
    if tags:
        f["tags"] = [{"name": t, "start": 0, "end": duration - 1} for t in tags]
    if anchors:
        f["anchors"] = [{"name": n, "start": 0, "end": duration - 1, "pixel": {"x": x, "y": y}}
                        for n, (x, y) in anchors]
    if body:
        f["regions"] = [{"name": "body", "start": 0, "end": duration - 1, "region": BODY}]
    return f


def anim(name, frames, origin=ORIGIN, end_action=0):
    return {
        "meta": {"name": name, "fps": 60, "total_frames": sum(f["duration"] for f in frames),
                 "end_action": end_action, "origin": {"x": origin[0], "y": origin[1]}},
        "sprites": frames,
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    listed, anims = [], []

    def add(name, w, h, img):
        image = "brawler/quessa/%s.png" % name.replace("/", "_")
        path = os.path.join(root, "sprites", image)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, w, h, img)
        listed.append({"name": name, "image": image})

    for pose in range(3):
        add("bosses/quessa/body_%d" % pose, W, H, robot(pose))
    body = ["bosses/quessa/body_%d" % p for p in range(3)]
    wand = [("wand", (42, 22 - p * 4)) for p in range(3)]

    def loop(name, length=8):
        return anim(name, [frame(body[k % 2], length, anchors=[wand[k % 2]]) for k in range(4)])

    for name in ("robo_quessa_idle", "robo_quessa_fly"):
        anims.append(loop(name))
    for name, length in (("robo_quessa_knockdown", 40), ("robo_quessa_recover", 30), ("robo_quessa_hit_low", 16),
                         ("robo_quessa_hit_high", 16), ("robo_quessa_hit_back", 16)):
        anims.append(anim(name, [frame(body[0], length)]))
    anims.append(loop("robo_quessa_stunned", 10))
    for name in ("robo_quessa_shoot", "robo_quessa_fly_shoot"):
        anims.append(anim(name, [frame(body[1], 12, anchors=[wand[1]]),
                                 frame(body[2], 12, tags=["shoot"], anchors=[wand[2]]),
                                 frame(body[0], 16, anchors=[wand[0]])]))
    anims.append(anim("robo_quessa_taunt", [frame(body[2], 20), frame(body[0], 10, tags=["knockdown"],
                                                                    anchors=[("slam", (24, 62))]),
                                            frame(body[0], 20)]))
    anims.append(anim("robo_quessa_fly_summon", [frame(body[2], 10, anchors=[wand[2]]) for _ in range(4)]))

    # The parts her body breaks into, with the torso's sockets and each limb's bolt.
    parts = {
        "torso": (20, 28, VIOLET, [("arm_left", (0, 6)), ("arm_right", (19, 6)), ("legs", (10, 27)),
                                   ("head", (10, 0))]),
        "arm_right": (8, 16, STEEL, [("bolt", (4, 1))]),
        "head": (12, 12, STEEL, [("bolt", (6, 11))]),
        "legs": (16, 20, STEEL, [("bolt", (8, 1))]),
    }
    for name, (w, h, colour, anchors) in parts.items():
        add("bosses/quessa/parts_" + name, w, h, part(w, h, colour))
        anims.append(anim("robo_parts_" + name, [frame("bosses/quessa/parts_" + name, 60, anchors=anchors,
                                                       body=False)], origin=(w // 2, h // 2)))
    arm = part(8, 16, STEEL)  # frame 0 holds the wand, frame 1 is the arm without it
    for y in range(0, 10):
        arm[y][3] = WAND + (255,)
    add("bosses/quessa/parts_arm_left_1", 8, 16, part(8, 16, STEEL))
    add("bosses/quessa/parts_arm_left_0w", 8, 16, arm)
    anims.append(anim("robo_parts_arm_left", [
        frame("bosses/quessa/parts_arm_left_0w", 30, anchors=[("bolt", (4, 1)), ("hand", (4, 14))], body=False),
        frame("bosses/quessa/parts_arm_left_1", 30, body=False)], origin=(4, 8)))
    add("bosses/quessa/wand", 4, 12, part(4, 12, WAND))
    anims.append(anim("robo_parts_wand", [frame("bosses/quessa/wand", 60, anchors=[("wand", (2, 11))], body=False)],
                      origin=(2, 6)))

    # Effects: the hit indicator, the stun sparks, the slam's burst.
    arrow = canvas(9, 9)
    for y in range(9):
        fill(arrow, y // 2, y, 9 - y // 2, y + 1, (255, 80, 80))
    add("bosses/quessa/hit_indicator", 9, 9, arrow)
    anims.append(anim("robo_hit_indicator", [frame("bosses/quessa/hit_indicator", 30, body=False)], origin=(4, 9)))
    for k in range(2):
        n = 24 - 6 * k
        add("bosses/quessa/stunned_fx_%d" % k, n, n, ring(n, (255, 240, 120)))
    anims.append(anim("robo_stunned_fx", [frame("bosses/quessa/stunned_fx_%d" % k, 8, body=False) for k in range(2)],
                      origin=(12, 24)))
    add("bosses/quessa/circle_burst", 48, 48, ring(48, (200, 160, 255)))
    anims.append(anim("robo_circle_burst", [frame("bosses/quessa/circle_burst", 20, body=False)], origin=(24, 40),
                      end_action=1))

    folder = os.path.join(root, "anims", "bosses", "quessa")
    os.makedirs(folder, exist_ok=True)
    for data in anims:
        with open(os.path.join(folder, data["meta"]["name"] + ".json"), "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")

    path = os.path.join(root, "sprites", "brawler.sprites.json")
    with open(path) as f:
        bank = json.load(f)
    bank["sprites"] = [s for s in bank["sprites"] if not s["image"].startswith("brawler/quessa/")] + listed
    with open(path, "w") as f:
        json.dump(bank, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
