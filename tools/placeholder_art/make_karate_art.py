#!/usr/bin/env python3
"""Draws the karate cabinet's placeholder sprites as small flat shapes and
writes their list: the logo, the seven poses of the karate man and his hand,
the result signs, the dojo, the power bar's frame and full-power sign, the
table, the level intro's wedge, and for each of the ten materials its intact
and broken sprites followed by four pieces. Run it from the repository root:

    python3 tools/placeholder_art/make_karate_art.py assets/sprites
"""
import sys

from make_art import write_sprite_list

CLEAR = (0, 0, 0, 0)


def canvas(w, h, colour=CLEAR):
    return [[colour for _ in range(w)] for _ in range(h)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        row = img[y]
        for x in range(max(0, x0), min(len(row), x1)):
            row[x] = colour
    return img


def frame(img, x0, y0, x1, y1, width, colour):
    fill(img, x0, y0, x1, y0 + width, colour)
    fill(img, x0, y1 - width, x1, y1, colour)
    fill(img, x0, y0, x0 + width, y1, colour)
    fill(img, x1 - width, y0, x1, y1, colour)
    return img


def triangle(img, points, colour):
    (ax, ay), (bx, by), (cx, cy) = points
    for y in range(len(img)):
        for x in range(len(img[0])):
            px, py = x + 0.5, y + 0.5
            d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by)
            d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy)
            d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay)
            if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                img[y][x] = colour
    return img


def man(pose):
    """A 64 x 100 figure in a white gi, the chopping arm higher with the pose."""
    img = canvas(64, 100)
    skin, gi, belt = (240, 190, 150, 255), (250, 250, 250, 255), (20, 20, 20, 255)
    fill(img, 24, 4, 40, 20, skin)  # head
    fill(img, 20, 20, 44, 60, gi)  # body
    fill(img, 20, 44, 44, 48, belt)
    fill(img, 22, 60, 30, 98, gi)  # legs
    fill(img, 34, 60, 42, 98, gi)
    arm_y = [40, 34, 26, 18, 10, 44, 56][pose]
    fill(img, 44, arm_y, 60, arm_y + 8, skin)
    if pose == 6:
        fill(img, 24, 10, 40, 14, (120, 120, 255, 255))  # dizzy eyes
    return img


MATERIALS = [  # name, intact colour, piece colour
    ("eggs", (250, 245, 220, 255), (255, 220, 80, 255)),
    ("flour", (230, 220, 190, 255), (255, 255, 255, 255)),
    ("quarters", (190, 190, 200, 255), (220, 220, 230, 255)),
    ("balogna", (230, 120, 130, 255), (250, 150, 160, 255)),
    ("sticks", (180, 120, 60, 255), (210, 160, 90, 255)),
    ("piano", (200, 40, 60, 255), (255, 255, 255, 255)),
    ("printer", (210, 210, 200, 255), (90, 90, 90, 255)),
    ("sushi", (200, 90, 40, 255), (250, 120, 100, 255)),
    ("tv", (60, 60, 70, 255), (120, 200, 255, 255)),
    ("anvil", (70, 70, 80, 255), (130, 130, 140, 255)),
]


def sprites():
    out = []
    # The colour logo lies in front of the white one: a frame around its letters.
    out.append(("kar_logo_col", frame(canvas(200, 60), 0, 0, 200, 60, 6, (255, 255, 255, 255))))
    letters = canvas(200, 60)
    for i in range(6):  # six block letters
        fill(letters, 14 + 30 * i, 14, 36 + 30 * i, 46, (255, 255, 255, 255))
    out.append(("kar_logo_wht", letters))
    for pose in range(7):
        out.append(("man_%02d" % pose, man(pose)))
    out.append(("manHand", fill(canvas(24, 16), 0, 0, 24, 16, (240, 190, 150, 255))))
    out.append(("failed", frame(fill(canvas(120, 40), 0, 0, 120, 40, (200, 30, 30, 255)), 0, 0, 120, 40, 3, (0, 0, 0, 255))))
    out.append(("wornOut", frame(fill(canvas(120, 40), 0, 0, 120, 40, (240, 140, 20, 255)), 0, 0, 120, 40, 3, (0, 0, 0, 255))))
    out.append(("success", fill(canvas(140, 40), 0, 0, 140, 40, (250, 220, 30, 255))))
    out.append(("success_wt", fill(canvas(140, 40), 0, 0, 140, 40, (255, 255, 255, 255))))
    lines = canvas(240, 135)
    for i in range(8):  # rays from the centre out to the edges
        triangle(lines, [(120, 67), (i * 30, 0 if i % 2 else 134), (i * 30 + 8, 0 if i % 2 else 134)], (255, 255, 255, 255))
    out.append(("actionLines", lines))
    dojo = fill(canvas(480, 270), 0, 0, 480, 200, (150, 110, 70, 255))  # wall
    fill(dojo, 0, 200, 480, 270, (110, 70, 40, 255))  # floor
    for x in range(0, 480, 60):
        fill(dojo, x, 60, x + 4, 200, (90, 60, 30, 255))  # posts
    out.append(("dojo", dojo))
    # The frame's window is the fill's place: x 139 to 460, y 18 to 41 when drawn at (100, -20).
    bar = fill(canvas(370, 70), 30, 30, 370, 70, (40, 40, 40, 255))
    fill(bar, 39, 38, 360, 61, CLEAR)
    out.append(("bar_frame", bar))
    out.append(("bar_power", frame(fill(canvas(60, 20), 0, 0, 60, 20, (255, 255, 255, 255)), 0, 0, 60, 20, 2, (0, 0, 0, 255))))
    # Centred on (235, 245): its top at y 250, where a material 30 high drawn from y 220 stands.
    table = fill(canvas(200, 50), 0, 30, 200, 40, (120, 80, 40, 255))
    fill(table, 10, 40, 24, 50, (100, 60, 30, 255))
    fill(table, 176, 40, 190, 50, (100, 60, 30, 255))
    out.append(("table", table))
    out.append(("transWedge", triangle(fill(canvas(340, 270), 0, 0, 250, 270, (255, 255, 255, 255)), [(250, 0), (340, 0), (250, 270)], (255, 255, 255, 255))))
    for name, colour, piece in MATERIALS:
        out.append(("mat_%s_00" % name, fill(canvas(80, 30), 0, 0, 80, 30, colour)))
        broken = fill(canvas(80, 30), 0, 8, 36, 30, colour)
        out.append(("mat_%s_01" % name, fill(broken, 44, 14, 80, 30, colour)))
        for i in range(4):
            size = 8 + 2 * i
            out.append(("mat_%s_%02d" % (name, i + 2), fill(canvas(size, size), 0, 0, size, size, piece)))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "assets/sprites"
    write_sprite_list(folder, "arcade_karate", 1024, sprites())


if __name__ == "__main__":
    main()
