#!/usr/bin/env python3
"""Draws the placeholder images that are not plain shapes: the soft-edge
gradient of the shape calls, the four frames of the walking figure of the
placeholder animation and the white masks of the star, bolt and wave screen
transitions in the global sprite bank, and the three pictures of the CRT look
(its noise, the plain black bezel and the border picture). Writes PNG files
with only the standard library; run it from the repository root to redraw
them:

    python3 tools/placeholder_art/make_art.py assets/sprites/global
    python3 tools/placeholder_art/make_art.py --crt assets/shaders
"""
import json
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, top to bottom."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def add_to_sprite_listing(folder, bank, images):
    """Writes each (name, path, rows) of `images` as <folder>/<bank>/<path>.png and appends
    the names <folder>/<bank>.sprites.json does not list yet, keeping its order."""
    listing_path = os.path.join(folder, bank + ".sprites.json")
    with open(listing_path) as f:
        listing = json.load(f)
    known = {s["name"] for s in listing["sprites"]}
    for name, path, rows in images:
        write_png(os.path.join(folder, bank, path + ".png"), len(rows[0]), len(rows), rows)
        if name not in known:
            listing["sprites"].append({"name": name, "image": "%s/%s.png" % (bank, path)})
    with open(listing_path, "w") as f:
        json.dump(listing, f, indent=2)
        f.write("\n")


def write_sprite_list(folder, bank, atlas_size, images):
    """Writes each (name, rows) of `images` as <folder>/<bank>/<name>.png, after removing the
    folder's old pictures, and <folder>/<bank>.sprites.json listing them in the same order."""
    pictures = os.path.join(folder, bank)
    os.makedirs(pictures, exist_ok=True)
    for f in os.listdir(pictures):
        if f.endswith(".png"):
            os.remove(os.path.join(pictures, f))
    listing = []
    for name, rows in images:
        write_png(os.path.join(pictures, name + ".png"), len(rows[0]), len(rows), rows)
        listing.append({"name": name, "image": "%s/%s.png" % (bank, name)})
    with open(os.path.join(folder, bank + ".sprites.json"), "w") as f:
        json.dump({"atlas_size": atlas_size, "sprites": listing}, f, indent=2)
        f.write("\n")


def gradient():
    # White, transparent at the top row and opaque at the bottom row.
    return [[(255, 255, 255, y)] for y in range(256)]


def figure(frame):
    """A 32 x 32 walking figure with transparent margins: head, body, two legs
    swinging with the frame, and an arm."""
    size = 32
    img = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]

    def put(x, y, colour):
        if 0 <= x < size and 0 <= y < size:
            img[y][x] = colour

    skin, shirt, trousers = (250, 200, 160, 255), (40, 110, 220, 255), (60, 60, 70, 255)
    for y in range(6, 13):  # head: a disc of radius 3.5 around (16, 9)
        for x in range(12, 21):
            if (x - 16) ** 2 + (y - 9) ** 2 <= 12:
                put(x, y, skin)
    for y in range(13, 22):  # body
        for x in range(13, 20):
            put(x, y, shirt)
    swing = [-3, -1, 3, 1][frame]
    for leg, direction in ((14, 1), (18, -1)):
        for t in range(8):  # each leg a line from the hip to its foot
            x = leg + round(direction * swing * t / 7)
            put(x, 22 + t, trousers)
            put(x + 1, 22 + t, trousers)
    arm = [2, 0, -2, 0][frame]
    for t in range(6):
        put(20 + t // 3, 14 + t + (arm if t > 2 else 0) // 2, skin)
    return img


def inside(polygon, x, y):
    """Even-odd rule for the point (x, y) and a list of (x, y) corners."""
    hit = False
    for i in range(len(polygon)):
        (x0, y0), (x1, y1) = polygon[i], polygon[i - 1]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def mask(width, height, covered):
    white, clear = (255, 255, 255, 255), (0, 0, 0, 0)
    return [[white if covered(x + 0.5, y + 0.5) else clear for x in range(width)] for y in range(height)]


def star():
    # A five-pointed star, 200 x 200: at the transition's end (six times
    # its size) even its inner corners lie beyond the screen's corners.
    points = []
    for k in range(10):
        radius = 99 if k % 2 == 0 else 50
        angle = math.pi * k / 5 - math.pi / 2
        points.append((100 + radius * math.cos(angle), 100 + radius * math.sin(angle)))
    return mask(200, 200, lambda x, y: inside(points, x, y))


def bolt():
    # A broad lightning bolt, 200 x 200, through the centre.
    points = [(120, 0), (30, 115), (95, 115), (70, 200), (170, 80), (105, 80), (150, 0)]
    return mask(200, 200, lambda x, y: inside(points, x, y) or abs(x - 100) + abs(y - 100) < 60)


def wave():
    # 480 x 700: clear above row 270, then a wavy edge and white below, so
    # that sliding it up 430 pixels covers the whole 480 x 270 screen.
    return mask(480, 700, lambda x, y: y > 290 + 20 * math.sin(2 * math.pi * x / 120))


def white_noise(size):
    """Opaque grey noise, the same every time: a 32-bit linear congruential generator."""
    state = 0x12345678
    rows = []
    for _ in range(size):
        row = []
        for _ in range(size):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            v = state >> 24
            row.append((v, v, v, 255))
        rows.append(row)
    return rows


def border(width, height):
    """A monitor's frame: dark plastic lightening toward a bevel a few pixels
    from the opening, the opening itself black; every pixel opaque."""
    frame_x, frame_y, bevel = width * 6 // 100, height * 4 // 100, 3
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            inset = min(x, y, width - 1 - x, height - 1 - y)
            depth = min(x - frame_x, y - frame_y, width - 1 - frame_x - x, height - 1 - frame_y - y)
            if depth >= 0:
                row.append((0, 0, 0, 255))
            elif depth >= -bevel:
                row.append((70, 72, 80, 255))
            else:
                shade = 24 + min(inset, 40) // 2
                row.append((shade, shade, shade + 4, 255))
        rows.append(row)
    return rows


def crt_pictures(out):
    os.makedirs(os.path.join(out, "crt"), exist_ok=True)
    os.makedirs(os.path.join(out, "crt_bloom_bezel"), exist_ok=True)
    write_png(os.path.join(out, "crt", "WhiteNoise.png"), 256, 256, white_noise(256))
    write_png(os.path.join(out, "crt_bloom_bezel", "black_64x64.png"), 64, 64, [[(0, 0, 0, 255)] * 64] * 64)
    write_png(os.path.join(out, "crt_bloom_bezel", "800_border_bounty.png"), 800, 450, border(800, 450))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--crt":
        crt_pictures(sys.argv[2])
        return
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "gradient_1x256.png"), 1, 256, gradient())
    for frame in range(4):
        write_png(os.path.join(out, "hero_walk_%d.png" % frame), 32, 32, figure(frame))
    write_png(os.path.join(out, "mask_star.png"), 200, 200, star())
    write_png(os.path.join(out, "mask_bolt.png"), 200, 200, bolt())
    write_png(os.path.join(out, "mask_wave.png"), 480, 700, wave())


if __name__ == "__main__":
    main()
