#!/usr/bin/env python3
"""Draws the placeholder images of the particle bank and the sprite map of the
rawdata bank: small white shapes that particles tint (premultiplied by their
opacity, as the additive and premultiplied blend modes draw them), and a picture whose red
channel holds four grey levels in rings. Run it from the repository root:

    python3 tools/placeholder_art/make_particle_art.py assets/sprites
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402


def image(width, height, alpha):
    """White pixels with the opacity alpha(x, y) in 0-1, premultiplied (the particles' blend modes expect it)."""

    def pixel(x, y):
        a = max(0, min(255, round(255 * alpha(x, y))))
        return (a, a, a, a)

    return [[pixel(x, y) for x in range(width)] for y in range(height)]


def radial(size, profile):
    c = (size - 1) / 2
    return image(size, size, lambda x, y: profile(math.hypot(x - c, y - c) / (size / 2)))


def hexagon(size):
    c = (size - 1) / 2
    r = size / 2

    def inside(x, y):
        dx, dy = abs(x - c), abs(y - c)
        return 1.0 if dy <= r * 0.866 and dx <= r - dy * 0.577 else 0.0

    return image(size, size, inside)


def flare(size):
    c = (size - 1) / 2

    def alpha(x, y):
        dx, dy = abs(x - c) / c, abs(y - c) / c
        core = max(0.0, 1 - math.hypot(dx, dy) * 2)
        rays = max(0.0, 1 - dx * 8) * (1 - dy) + max(0.0, 1 - dy * 8) * (1 - dx)
        return min(1.0, core + rays)

    return image(size, size, alpha)


def lumpy(size, seed, softness):
    """A soft blob with a wavy outline (smoke, explosion)."""
    c = (size - 1) / 2

    def alpha(x, y):
        a = math.atan2(y - c, x - c)
        edge = 0.8 + 0.12 * math.sin(a * 5 + seed) + 0.08 * math.sin(a * 3 - seed * 2)
        d = math.hypot(x - c, y - c) / (size / 2) / edge
        return max(0.0, 1 - d) ** softness

    return image(size, size, alpha)


def flame(width, height):
    def alpha(x, y):
        v = y / (height - 1)  # 0 at the tip, 1 at the base
        half = (width / 2) * math.sin(v * math.pi * 0.85) + 0.01
        return max(0.0, 1 - abs(x - (width - 1) / 2) / half) * min(1.0, v * 3)

    return image(width, height, alpha)


PARTICLES = [
    ("circle.png", lambda: radial(16, lambda d: 1.0 if d <= 1 else 0.0)),
    ("circle_gradient.png", lambda: radial(32, lambda d: max(0.0, 1 - d) ** 1.5)),
    ("explosion.png", lambda: lumpy(32, 1.3, 0.6)),
    ("flame.png", lambda: flame(16, 32)),
    ("flare.png", lambda: flare(32)),
    ("hexagon.png", lambda: hexagon(16)),
    ("line.png", lambda: image(16, 2, lambda x, y: 1.0)),
    ("line_gradient_1x.png", lambda: image(16, 2, lambda x, y: x / 15)),
    ("line_gradient_2x.png", lambda: image(32, 2, lambda x, y: x / 31)),
    ("pixel.png", lambda: image(1, 1, lambda x, y: 1.0)),
    ("ring.png", lambda: radial(32, lambda d: max(0.0, 1 - abs(d - 0.8) * 8))),
    ("smoke.png", lambda: lumpy(32, 4.1, 1.4)),
]


def sprite_map(size):
    """Rings of red 250, 190, 130 and 70 from the centre out, opaque; black outside."""
    c = (size - 1) / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            ring = int(math.hypot(x - c, y - c) / (size / 8))
            level = [250, 190, 130, 70][ring] if ring < 4 else 0
            row.append((level, level, level, 255))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, draw in PARTICLES:
        pixels = draw()
        write_png(os.path.join(out, "particle", name), len(pixels[0]), len(pixels), pixels)
    write_png(os.path.join(out, "rawdata", "map_rings.png"), 64, 64, sprite_map(64))


if __name__ == "__main__":
    main()
