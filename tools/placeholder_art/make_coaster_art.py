#!/usr/bin/env python3
"""Draws the placeholder pictures of the rollercoaster stage into the brawler
bank and writes their animations: the 16 x 8 rail pieces and their rear
rails, the tunnel's two halves, a cart, a seated rider per hero colour (with
its recoil frame), the six crosshairs and mega shots, the mega ring and the
stage's two background strips. The bank's sprite list gains the entries it
lacks; the animations go to assets/anims/coaster/. Run it from the repository
root:

    python3 tools/placeholder_art/make_coaster_art.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import add_to_sprite_listing  # noqa: E402
from make_hero_art import blank, rect  # noqa: E402

SPRITES = "assets/sprites"
BANK = "brawler"
ANIMS = "assets/anims/coaster"
COLOURS = {
    "red": (234, 59, 44, 255),
    "blue": (92, 89, 234, 255),
    "black": (40, 40, 44, 255),
    "pink": (236, 98, 235, 255),
    "yellow": (231, 202, 91, 255),
    "green": (93, 197, 85, 255),
}
STEEL = (180, 180, 196, 255)
TIE = (110, 70, 40, 255)
CART = (200, 40, 40, 255)
CART_SIDE = (120, 20, 20, 255)


def rail(variant, rear):
    img = blank(16, 8)
    shade = (120, 120, 136, 255) if rear else STEEL
    rect(img, 0, 0, 16, 2, shade)
    rect(img, 2 + variant * 4, 2, 5 + variant * 4, 8, TIE)
    return img


def tunnel(front):
    img = blank(48, 96)
    if front:
        rect(img, 0, 0, 48, 16, (70, 60, 50, 255))
        rect(img, 0, 16, 8, 96, (70, 60, 50, 255))
    else:
        rect(img, 0, 0, 48, 96, (20, 16, 14, 255))
    return img


def cart():
    img = blank(48, 20)
    rect(img, 2, 4, 46, 16, CART)
    rect(img, 2, 14, 46, 16, CART_SIDE)
    for x in (8, 36):
        rect(img, x, 16, x + 5, 20, (30, 30, 30, 255))
    return img


def rider(colour, recoil):
    img = blank(16, 20)
    rect(img, 4, 0, 12, 8, (240, 200, 170, 255))
    rect(img, 2, 8, 14, 20, COLOURS[colour])
    rect(img, 12, 6 if recoil else 9, 16, 8 if recoil else 11, (60, 60, 60, 255))  # the gun
    return img


def crosshair(colour):
    img = blank(16, 16)
    c = COLOURS[colour]
    rect(img, 7, 0, 9, 6, c)
    rect(img, 7, 10, 9, 16, c)
    rect(img, 0, 7, 6, 9, c)
    rect(img, 10, 7, 16, 9, c)
    return img


def shot(colour):
    img = blank(8, 8)
    rect(img, 1, 1, 7, 7, COLOURS[colour])
    rect(img, 3, 3, 5, 5, (255, 255, 255, 255))
    return img


def ring():
    img = blank(16, 16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if 30 <= d <= 64:
                img[y][x] = (255, 255, 255, 255)
    return img


def strip(top, bottom, height):
    img = blank(240, height)
    for y in range(height):
        t = y / (height - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        rect(img, 0, y, 240, y + 1, c)
    for x in range(0, 240, 60):
        rect(img, x, height - 20, x + 30, height, (bottom[0] // 2, bottom[1] // 2, bottom[2] // 2, 255))
    return img


def grell(arms_up):
    img = blank(24, 32)
    rect(img, 6, 0, 18, 10, (250, 250, 250, 255))  # the clown's face
    rect(img, 9, 3, 15, 6, (220, 30, 30, 255))
    rect(img, 4, 10, 20, 32, (60, 160, 220, 255))
    rect(img, 0 if arms_up else 2, 4 if arms_up else 12, 4, 8 if arms_up else 22, (250, 250, 250, 255))
    rect(img, 20, 4 if arms_up else 12, 24 if arms_up else 22, 8 if arms_up else 22, (250, 250, 250, 255))
    return img


BALLOON_COLOURS = [(230, 60, 60, 255), (250, 210, 60, 255), (80, 200, 90, 255)]


def balloons(count):
    img = blank(32, 32)
    for i in range(count):
        x = 2 + i * 10
        rect(img, x, 2, x + 9, 14, BALLOON_COLOURS[i])
        rect(img, x + 4, 14, x + 5, 32, (40, 40, 40, 255))
    return img


def pie():
    img = blank(16, 10)
    rect(img, 0, 4, 16, 10, (200, 150, 80, 255))
    rect(img, 2, 0, 14, 4, (250, 240, 230, 255))
    return img


def eyeball(open_eye):
    img = blank(16, 16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d < 56:
                img[y][x] = (240, 240, 235, 255)
            if d < (12 if open_eye else 5):
                img[y][x] = (200, 30, 40, 255)
    return img


def giant_eye(lid, beaten):
    """The eye monster's eye: 48 x 48, the lid closing over ticks 1 and 2; beaten, bloodshot and half shut."""
    img = blank(48, 48)
    for y in range(48):
        for x in range(48):
            d = (x - 23.5) ** 2 + (y - 23.5) ** 2
            if d < 520:
                img[y][x] = (235, 225, 215, 255)
            if d < 90:
                img[y][x] = (120, 30, 150, 255) if not beaten else (150, 40, 40, 255)
            if d < 25:
                img[y][x] = (10, 10, 10, 255)
            if d < 520 and y < 2 + lid:
                img[y][x] = (110, 60, 130, 255)
    if beaten:
        for i in range(6, 42, 6):
            rect(img, i, 20 + (i % 4), i + 3, 21 + (i % 4), (200, 30, 30, 255))
    return img


def tendrils(sway):
    img = blank(96, 96)
    for k in range(8):
        for r in range(20, 46):
            a = k * math.pi / 4 + sway * 0.15 * math.sin(r / 6.0)
            x, y = int(47.5 + r * math.cos(a)), int(47.5 + r * math.sin(a))
            rect(img, x, y, x + 3, y + 3, (90, 40, 110, 255))
    return img


def spark():
    img = blank(8, 8)
    for y in range(8):
        for x in range(8):
            if (x - 3.5) ** 2 + (y - 3.5) ** 2 < 12:
                img[y][x] = (255, 255, 255, 255)
    return img


def images():
    out = []
    for i in range(3):
        out.append(("props/rollercoaster/track_%d" % i, "rollercoaster/track_%d" % i, rail(i, False)))
        out.append(("props/rollercoaster/track_rear_%d" % i, "rollercoaster/track_rear_%d" % i, rail(i, True)))
    out.append(("props/rollercoaster/tunnel_background", "rollercoaster/tunnel_background", tunnel(False)))
    out.append(("props/rollercoaster/tunnel_foreground", "rollercoaster/tunnel_foreground", tunnel(True)))
    out.append(("props/rollercoaster/mega_ring", "rollercoaster/mega_ring", ring()))
    out.append(("prop_coaster_cart", "rollercoaster/cart", cart()))
    out.append(("backgrounds/coaster_sky", "rollercoaster/sky", strip((90, 140, 220), (170, 200, 240), 480)))
    out.append(("backgrounds/coaster_hills", "rollercoaster/hills", strip((60, 130, 70), (40, 90, 50), 90)))
    out.append(("grell_clown_balloon", "rollercoaster/grell_clown_balloon", grell(False)))
    out.append(("grell_clown_balloon_throw", "rollercoaster/grell_clown_balloon_throw", grell(True)))
    for n in (1, 2, 3):
        out.append(("coaster_balloons_%d" % n, "rollercoaster/balloons_%d" % n, balloons(n)))
    out.append(("coaster_pie", "rollercoaster/pie", pie()))
    out.append(("coaster_eye_attack", "rollercoaster/eye_attack", eyeball(False)))
    out.append(("coaster_eye_attack_open", "rollercoaster/eye_attack_open", eyeball(True)))
    for i, (lid, beaten) in enumerate([(0, False), (10, False), (30, False), (16, True)]):
        out.append(("coaster_eye_%d" % i, "rollercoaster/eye_%d" % i, giant_eye(lid, beaten)))
    for i in range(2):
        out.append(("coaster_eye_tendrils_%d" % i, "rollercoaster/eye_tendrils_%d" % i, tendrils(1 if i else -1)))
    out.append(("coaster_eye_spark", "rollercoaster/eye_spark", spark()))
    for c in COLOURS:
        out.append(("props/rollercoaster/crosshair_" + c, "rollercoaster/crosshair_" + c, crosshair(c)))
        out.append(("props/rollercoaster/mega_shot_" + c, "rollercoaster/mega_shot_" + c, shot(c)))
        out.append(("coaster_vigilor_" + c, "rollercoaster/vigilor_" + c, rider(c, False)))
        out.append(("coaster_vigilor_%s_recoil" % c, "rollercoaster/vigilor_%s_recoil" % c, rider(c, True)))
    return out


def anim(name, origin, frames, regions=None):
    """frames: (sprite, duration, anchors) with anchors a list of (name, x, y);
    regions, (name, x, y, w, h), go on every frame."""
    sprites = []
    for sprite, duration, anchors in frames:
        f = {"sprite": sprite, "duration": duration}
        if anchors:
            f["anchors"] = [{"name": a, "start": 0, "end": duration - 1, "pixel": {"x": x, "y": y}}
                            for a, x, y in anchors]
        if regions:
            f["regions"] = [{"name": r, "start": 0, "end": duration - 1,
                             "region": {"x": x, "y": y, "w": w, "h": h}} for r, x, y, w, h in regions]
        sprites.append(f)
    total = sum(d for _, d, _ in frames)
    doc = {"meta": {"name": name, "fps": 60, "total_frames": total, "end_action": 0,
                    "origin": {"x": origin[0], "y": origin[1]}}, "sprites": sprites}
    with open(os.path.join(ANIMS, name + ".json"), "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    os.makedirs(os.path.join(SPRITES, BANK, "rollercoaster"), exist_ok=True)
    os.makedirs(ANIMS, exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, images())

    # The carts share one frame and origin with the riders' poses.
    cart_origin = (24, 20)
    for i in range(3):
        anim("prop_carts_%d" % i, cart_origin, [("prop_coaster_cart", 60, [])])
    for c in COLOURS:
        for pose in ("right", "center", "left", "woo"):
            anim("coaster_vigilor_%s_%s" % (c, pose), cart_origin,
                 [("coaster_vigilor_" + c, 1, [("fire", 16, 8)]), ("coaster_vigilor_%s_recoil" % c, 1, [])])
        shot_sprite = "props/rollercoaster/mega_shot_" + c
        anim("gunshot_" + c, (4, 4), [(shot_sprite, 6, [])])
        anim("bullet_" + c, (4, 4), [(shot_sprite, 10, [])])
        anim("bullet_%s_hit" % c, (8, 8), [("props/rollercoaster/mega_ring", 8, [])])

    # The balloon grells: the body region on every frame and the throw's two
    # hands on one tick; they fall with the clown grell's own knockdown.
    body = [("body", 4, 0, 16, 32)]
    anim("grell_clown_balloon_idle", (12, 16), [("grell_clown_balloon", 30, []), ("grell_clown_balloon", 30, [])],
         body)
    anim("grell_clown_balloon_throw", (12, 16),
         [("grell_clown_balloon_throw", 10, []), ("grell_clown_balloon_throw", 1, [("throw", 2, 4), ("throw", 22, 4)]),
          ("grell_clown_balloon", 9, [])], body)
    # The bunch hangs above the grell: its origin is the strings' knot.
    for n in (3, 2, 1):
        anim("balloons_%d" % n, (16, 40), [("coaster_balloons_%d" % n, 60, [("pop", 16, 8)])])
        anim("balloons_pop_%d" % n, (16, 40), [("coaster_balloons_%d" % max(n - 1, 1), 8,
                                                [("pop", 16, 8)])])
    anim("coaster_pie", (8, 5), [("coaster_pie", 8, []), ("coaster_pie", 8, [])])
    # A flying eyeball holds its first frame until half its flight, then opens.
    anim("coaster_eye_attack", (8, 8), [("coaster_eye_attack", 1, []), ("coaster_eye_attack_open", 1, [])])
    # The giant eye shows tick 0 in the fight and tick 3 once beaten; its
    # tendrils sway behind it; the reveal's particles are small discs.
    anim("coaster_eye", (24, 24), [("coaster_eye_%d" % i, 1, []) for i in range(4)])
    anim("coaster_eye_tendrils", (48, 48), [("coaster_eye_tendrils_0", 12, []), ("coaster_eye_tendrils_1", 12, [])])
    anim("coaster_eye_spark", (4, 4), [("coaster_eye_spark", 1, [])])


if __name__ == "__main__":
    main()
