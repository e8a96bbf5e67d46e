#!/usr/bin/env python3
"""Draws the placeholder pictures of the options menu and the move list: the
check box frame "hud/tutorial_checkbox_01" (12 x 12, white and open inside;
the filled box "hud/tutorial_checkbox_00" drawn over it marks a ticked
value), the value arrows "arrow_0" (pointing right) and "arrow_1" (pointing
left), 7 x 9 white triangles, and the move list's scroll arrows
"hud/nav_arrow_up" and "hud/nav_arrow_down", 11 x 7. Writes PNG files with only the standard library; run it from the
repository root to redraw them:

    python3 tools/placeholder_art/make_options_art.py assets/sprites/global/options
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import write_png  # noqa: E402

CLEAR, WHITE = (0, 0, 0, 0), (255, 255, 255, 255)


def box():
    n = 12
    img = [[CLEAR] * n for _ in range(n)]
    for i in range(n):
        img[0][i] = img[n - 1][i] = img[i][0] = img[i][n - 1] = WHITE
    return n, n, img


def arrow(right):
    w, h = 8, 9  # 8 wide: the arcade quit prompt's width counts on it
    img = [[CLEAR] * w for _ in range(h)]
    for y in range(h):
        reach = (4 - abs(y - 4)) * (w - 1) // 4  # how far the row reaches from the flat side
        for d in range(reach + 1):
            img[y][d if right else w - 1 - d] = WHITE
    return w, h, img


def nav_arrow(up):
    w, h = 11, 7
    img = [[CLEAR] * w for _ in range(h)]
    for row in range(h):
        half = row if up else h - 1 - row  # 0 at the tip
        for x in range(5 - min(half, 5), 6 + min(half, 5)):
            img[row][x] = WHITE
    return w, h, img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "tutorial_checkbox_01.png"), *box())
    write_png(os.path.join(out, "arrow_0.png"), *arrow(True))
    write_png(os.path.join(out, "arrow_1.png"), *arrow(False))
    write_png(os.path.join(out, "nav_arrow_up.png"), *nav_arrow(True))
    write_png(os.path.join(out, "nav_arrow_down.png"), *nav_arrow(False))


if __name__ == "__main__":
    main()
