#!/usr/bin/env python3
"""Draws the vehicle mode's placeholder flat shapes into the colossar sprite
bank and adds the names its sprite list lacks, growing the list's atlas to
hold them:

- "blank": 128 x 128 white, the stand-in of a scenery sprite whose name is
  not in the bank and the intermission's panels (their edges take it as
  128 x 128);
- "HUD/hit_indicator_01" to "HUD/hit_indicator_04": the hit marker, a
  downward yellow arrow that bobs one pixel a frame. The frames sit at
  consecutive indices, so the marker adds its frame number to the first
  one's index; each is 25 x 28 and drawn about (12.5, 27), the arrow's tip;
- the built-in forest and city levels' scenery under "backgrounds/": the two
  480 x 270 skies ("forest_02", "city_01") and small flat pieces that the
  levels scale to their world sizes. Pieces with variants list them at the
  next indices: "forest_05" (ground clutter, three more), "city_20" (near
  buildings, two more), "city_10" (houses, two more), "city_02" (the road,
  its second strip and the crossing piece), "city_33" (landmarks, one more)
  and "city_31" (the overpass's end and middle slices); and "light_shaft";
- the projectiles' and crosshairs' flat shapes: "circle", the shots
  "vfx/bullet_1" to "_3" and "vfx/halo_shot_2" and "_3", the explosions
  "vfx/Explosion_hit_01" to "_11" and "vfx/Explosion_large_EDIT_01" (twelve
  frames), the puffs "vfx/smoke_01" and "vfx/sand_01" (twelve frames each),
  "vfx/small_slime_explosion1" (ten), the columns "vfx/smoke_02",
  "vfx/sand_02" and "vfx/smoke_04" (six each), the missile flare
  "voltrikes/zflare", the lock markers "HUD/lockon3" and "HUD/zlockon3", and
  the crosshairs "HUD/crosshair", "_3", "_5", "_7" and "_9", each followed by
  its dark shadow "<name>_shadow". Frames after the first of an animation are
  named "<first>_fN". The screen-space shapes have the sizes their pivots
  assume: crosshairs and markers 64 x 64, "vfx/bullet_1" 60 x 60,
  "vfx/halo_shot_2" and "_3" 80 x 80;
- the motorbikes and the end of the frame (see end_of_frame_art);
- the first-person fights' cockpit HUD: full-screen 480 x 270 overlays
  drawn at the screen's corner, kept trimmed to their shapes in the atlas
  ("HUD/kx_hud" the console strip, "_a" the close brackets, "_e" the centre
  ring, "_8" the split cross, "_2" and "_3" the hint arrows, "_4" and "_5"
  the majority marks, "_6" and "_7" the sliding chevrons, "_b", "_c" and "_d"
  the lone-hint bars), and "HUD/kx_hud_fist", the power meter's 16 x 16 fist;
  and in the global bank "hud/warning", a 16 x 16 warning triangle.

The colossar's walk, the hero on foot and the cockpit view add, each
animation at consecutive indices after its first frame:

- "colossar/NewWalk/KX_walk_0001" to "_0040": the walking robot seen from
  behind, 32 x 32, its legs swinging over the 40 frames (left foot down at
  frame 0, right foot at frame 20);
- "running_man/running_man00" to "_29": the hero running into the screen,
  16 x 16, 15 frames straight, then 15 leaning left while turning (drawn
  mirrored when turning right); "running_man/running_man45" to "_62": the
  jump, its frames lifting the knees higher up to the top (frame 7) and
  stretching down after it;
- the cockpit layers, 48 x 27: "cockpit/cockpit_1" (the frame stacked in
  depth), "cockpit/cockpit_6" (the dashboard), "cockpit/cockpit_5" (the
  windshield's tint) and "cockpit/kx_cockpit_4" (the outer frame);
- for Red, Blue, Black, Pink and Yellow, "cockpit/<P>/Cockpit_<P>_Idle_00"
  and 8 more, "..._Zestra_00" and 14 more, "..._HitReaction_00" and 14 more,
  32 x 18: the pilot in its seat (the five side by side) in its hero
  colour, nodding when idle, raising an arm for the catchphrase and knocked
  sideways when hit;
- the fists "colossar/lfist_00" (the fist, 24 x 27), "_01" (the forearm),
  "_02" (the knuckle plate), "colossar/lfist_04_redraw_3" and the power
  trail's "circle_2" (a soft disc).

- the stage objects' pictures: the bonus dispenser "props/bonus_01" to
  "_03" (a gold box whose band moves down a third each frame, 40 x 40), the
  lock-on marker "HUD/zlockon2b" (32 x 32 white brackets, tinted by the
  hero colour), and in the brawler bank the drawing test's
  "grells/clown/balloon_05" (a small red disc).

- the track's solid pieces: the obstacle block's near slice "block_a" (a
  grey stone face with an edge) and its further slices "block_b", the
  stomper's head "props/stomper" and shaft "props/stomper2", the shoot
  block's face "backgrounds/metal_plate" and its dark slices "blank_2"
  (white, tinted when drawn), each 32 x 32.

- ramps, pits and rocks: the obstacle ramp's slices "ramp_a" (its low
  edge) and "ramp_b", the bike ramp's body "ramp_01" and twelve more frames
  (its twelve slices, then the run-up stripe), the ramp decal's face
  "underground_base/floor3", the bonus sign "tb_max", the shoot marker's
  "shoot"; the rocks "backgrounds/desert_06", "backgrounds/rock_01" and
  "backgrounds/trovak_intro_rock_01" (six variants each), the large rocks
  "Tesk/Murla/q_rock_1" (three variants, 50 x 40) and "Tesk/Murla/c_rock_4"
  (75 x 60), whose sizes set the rock's; the mine "Tesk/Mine/mine_run_0031"
  (six frames of its spin); the super move's wall of fire "vfx/firewall_01"
  (three frames, white for its hue to tint) and its glow "vfx/firewall_04";
  and in the brawler bank the coin "items/pickup_glintcoin_01" (six frames,
  24 x 24).

- the brannoc stage's collectable "items/collectibles/collectible_08" (a
  violet diamond in a gold ring, 32 x 32) and the sparkle around it,
  "fx/fx_pickup_01" (eight frames), in the brawler bank.

Run it from the repository root:

    python3 tools/placeholder_art/make_vehicle_art.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import add_to_sprite_listing  # noqa: E402

SPRITES = "assets/sprites"
BANK = "colossar"
ATLAS_SIZE = 1024

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
YELLOW = (255, 220, 40, 255)
OUTLINE = (60, 30, 0, 255)


def blank():
    return [[WHITE] * 128 for _ in range(128)]


def hit_indicator(frame):
    """25 x 28: an arrow pointing down, its tip at row 27 - frame, so the
    marker bobs upward by up to three pixels over its frames."""
    width, height = 25, 28
    tip = 27 - frame
    head_top = tip - 12  # the head is a triangle 12 rows tall
    stem_top = head_top - 10
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            cx = x + 0.5 - 12.5
            inner = outer = False
            if head_top <= y <= tip:
                half = (tip - y) + 0.5  # the head narrows one pixel a row on each side
                outer = abs(cx) <= half
                inner = abs(cx) <= half - 1.5 and y < tip - 1
            elif stem_top <= y < head_top:
                outer = abs(cx) <= 4
                inner = abs(cx) <= 2.5 and y > stem_top
            row.append(YELLOW if inner else OUTLINE if outer else CLEAR)
        rows.append(row)
    return rows


def sky(top, bottom, band):
    """480 x 270: a vertical blend from `top` to `bottom`, a darker band along the horizon."""
    rows = []
    for y in range(270):
        t = y / 269.0
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        if 150 <= y < 170:
            c = band
        rows.append([c + (255,)] * 480)
    return rows


def box(width, height, fill, edge=None, windows=None):
    """A filled rectangle, optionally with a one-pixel edge and a grid of lit windows."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            c = fill
            if edge and (x == 0 or y == 0 or x == width - 1 or y == height - 1):
                c = edge
            elif windows and x % 4 in (1, 2) and y % 6 in (2, 3, 4) and 2 < y < height - 3:
                c = windows
            row.append(c)
        rows.append(row)
    return rows


def tree(width, height, leaves, trunk):
    """A pointed tree: a triangle of leaves over a short trunk, clear around it."""
    rows = []
    top = height * 3 // 4
    for y in range(height):
        row = []
        for x in range(width):
            cx = abs(x + 0.5 - width / 2.0)
            if y < top:
                row.append(leaves if cx <= (y + 1) * (width / 2.0) / top else CLEAR)
            else:
                row.append(trunk if cx <= width / 10.0 + 0.5 else CLEAR)
        rows.append(row)
    return rows


def shaft():
    """A soft white shaft of light: opaque in the middle, clear at the sides and the ends."""
    rows = []
    for y in range(64):
        fade = min(y, 63 - y) / 31.5
        rows.append([(255, 255, 255, int(255 * fade * (1 - abs(x - 7.5) / 8.0))) for x in range(16)])
    return rows


def road(line):
    """A 128-pixel strip across the street: pavement, kerbs and the road
    between them (the middle sixth, the part between the levels' x limits);
    `line` the centre dashes' colour (None for none)."""
    row = []
    for x in range(128):
        c = (150, 150, 150, 255)  # pavement
        if x in (53, 74):
            c = (200, 200, 200, 255)
        elif 53 < x < 74:
            c = (70, 70, 75, 255)
            if line and x in (63, 64):
                c = line
        row.append(c)
    return [list(row) for _ in range(4)]


def crossing():
    """The cross street's piece: the road across with white zebra stripes."""
    return [[(235, 235, 235, 255) if 53 < x < 74 and x % 3 == 0 else (70, 70, 75, 255)
             for x in range(128)] for _ in range(4)]


BROWN = (110, 80, 50, 255)
GREEN = (60, 120, 60, 255)
DARK_GREEN = (40, 90, 45, 255)


def level_scenery():
    b = "backgrounds/"
    return [
        (b + "forest_02", sky((120, 160, 150), (40, 70, 50), (30, 55, 40))),
        ("light_shaft", shaft()),
        (b + "forest_09", box(32, 8, (150, 120, 80, 255))),
        (b + "forest_05", box(16, 8, (120, 120, 110, 255), (80, 80, 75, 255))),
        (b + "forest_06", box(32, 8, GREEN, DARK_GREEN)),
        (b + "forest_07", tree(32, 16, GREEN, BROWN)),
        (b + "forest_08", box(16, 16, (200, 180, 80, 255), GREEN)),
        (b + "forest_01", box(16, 32, BROWN, (80, 55, 35, 255))),
        (b + "forest_04", tree(32, 96, DARK_GREEN, BROWN)),
        (b + "city_01", sky((60, 150, 230), (200, 225, 240), (150, 170, 190))),
        (b + "city_20", box(24, 32, (150, 150, 160, 255), (90, 90, 100, 255), (250, 230, 150, 255))),
        (b + "city_21", box(24, 32, (170, 140, 120, 255), (100, 80, 70, 255), (250, 230, 150, 255))),
        (b + "city_22", box(24, 32, (120, 140, 170, 255), (70, 80, 100, 255), (250, 230, 150, 255))),
        (b + "city_10", box(16, 32, (200, 170, 140, 255), (120, 100, 80, 255), (90, 120, 160, 255))),
        (b + "city_11", box(16, 32, (180, 200, 170, 255), (100, 120, 90, 255), (90, 120, 160, 255))),
        (b + "city_12", box(16, 32, (210, 190, 200, 255), (120, 100, 110, 255), (90, 120, 160, 255))),
        (b + "city_02", road((240, 220, 60, 255))),
        (b + "city_03", road(None)),
        (b + "city_04", crossing()),
        (b + "city_30", box(32, 48, (100, 110, 130, 255), (60, 70, 90, 255), (200, 200, 140, 255))),
        (b + "city_33", box(48, 32, (190, 90, 70, 255), (120, 50, 40, 255), (250, 240, 200, 255))),
        (b + "city_34", box(48, 32, (90, 170, 120, 255), (50, 110, 70, 255), (250, 240, 200, 255))),
        (b + "city_31", box(64, 12, (130, 130, 140, 255), (80, 80, 90, 255))),
        (b + "city_32", box(64, 12, (150, 150, 160, 255))),
    ]


def disc(size, fill, edge=None, radius=None):
    """A filled disc over a clear square, with an optional one-pixel edge."""
    r = size / 2.0 if radius is None else radius
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = ((x + 0.5 - size / 2.0) ** 2 + (y + 0.5 - size / 2.0) ** 2) ** 0.5
            row.append(CLEAR if d > r else edge if edge and d > r - 1.5 else fill)
        rows.append(row)
    return rows


def ring(size, colour, thickness, gap=0):
    """A ring; a gap of n pixels leaves the four cross arms open (a crosshair)."""
    rows = []
    c = size / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            d = ((x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2) ** 0.5
            on = size / 2.0 - thickness <= d <= size / 2.0 - 1
            if gap and (abs(x + 0.5 - c) < gap / 2.0 or abs(y + 0.5 - c) < gap / 2.0):
                on = on or (d < size / 2.0 - 1 and d > size / 4.0 and
                            (abs(x + 0.5 - c) < 1.5 or abs(y + 0.5 - c) < 1.5))
            row.append(colour if on else CLEAR)
        rows.append(row)
    return rows


def brackets(size, colour):
    """Four corner brackets: the lock marker."""
    rows = [[CLEAR] * size for _ in range(size)]
    arm, t = size // 4, 3
    for y in range(size):
        for x in range(size):
            near_x = x < t or x >= size - t
            near_y = y < t or y >= size - t
            in_arm_x = x < arm or x >= size - arm
            in_arm_y = y < arm or y >= size - arm
            if (near_x and in_arm_y) or (near_y and in_arm_x):
                rows[y][x] = colour
    return rows


def frames(first, count, draw):
    """An animation's frames: `first`, then `first`_f2 .. _fN."""
    out = []
    for i in range(count):
        out.append((first if i == 0 else "%s_f%d" % (first, i + 1), draw(i, count)))
    return out


def projectile_art():
    fire = (255, 150, 40, 255)
    out = [
        ("circle", disc(16, WHITE)),
        ("vfx/bullet_1", disc(60, (120, 240, 255, 255), WHITE, 20)),
        ("vfx/bullet_2", disc(60, (255, 240, 90, 255), WHITE, 24)),
        ("vfx/bullet_3", disc(20, (255, 200, 60, 255), WHITE)),
        ("vfx/halo_shot_2", disc(80, (255, 255, 255, 160), None, 30)),
        ("vfx/halo_shot_3", disc(80, (255, 120, 255, 255), WHITE, 26)),
    ]
    for i in range(11):
        out.append(("vfx/Explosion_hit_%02d" % (i + 1), disc(32, fire, YELLOW, 6 + i)))
    out += frames("vfx/Explosion_large_EDIT_01", 12, lambda i, n: disc(64, fire, YELLOW, 10 + 2 * i))
    out += frames("vfx/smoke_01", 12, lambda i, n: disc(32, (200, 200, 200, 200 - 10 * i)))
    out += frames("vfx/sand_01", 12, lambda i, n: disc(32, (220, 190, 140, 200 - 10 * i)))
    out += frames("vfx/small_slime_explosion1", 10, lambda i, n: disc(32, (120, 230, 80, 255), None, 6 + i))
    out += frames("vfx/smoke_02", 6, lambda i, n: disc(32, (190, 190, 190, 220 - 20 * i)))
    out += frames("vfx/sand_02", 6, lambda i, n: disc(32, (210, 180, 130, 220 - 20 * i)))
    out += frames("vfx/smoke_04", 6, lambda i, n: disc(32, (230, 230, 230, 220 - 20 * i)))
    flare = [[(255, 230, 120, 255) if abs(y - 7.5) < 8 - abs(x - 15.5) / 2 else CLEAR for x in range(32)]
             for y in range(16)]
    out.append(("voltrikes/zflare", flare))
    out.append(("HUD/lockon3", brackets(64, WHITE)))
    out.append(("HUD/zlockon3", brackets(64, (255, 255, 255, 160))))
    shapes = {
        "HUD/crosshair": ring(64, WHITE, 3, 8),
        "HUD/crosshair_3": ring(64, WHITE, 6),
        "HUD/crosshair_5": ring(64, WHITE, 2),
        "HUD/crosshair_7": ring(64, WHITE, 8),
        "HUD/crosshair_9": brackets(64, WHITE),
    }
    for name in ["HUD/crosshair", "HUD/crosshair_3", "HUD/crosshair_5", "HUD/crosshair_7", "HUD/crosshair_9"]:
        rows = shapes[name]
        out.append((name, rows))
        out.append((name + "_shadow", [[(40, 40, 40, 255) if p[3] else CLEAR for p in row] for row in rows]))
    return out


# ---- the battle machines ------------------------------------------------------------------
#
# Six colour sets of flat tinted 32 x 32 frames under "trovaks/": each
# colour's Run, Lean 5 and Lean 10 loops, its Idle loop, and its jump frames
# as one run of consecutive sprites from six before Up to the last impact
# frame, so that Up - 6 .. Down + 4 and Impact .. Impact + 6 fall on the
# numbered frames. A run frame is a body on two legs, a lean frame the body
# tipped (the harder lean further), idle a body standing low, a jump frame a
# body with tucked legs; a bar along the bottom edge counts the frame number
# so that neighbouring frames differ. Then "chevron_2" (76 x 48, a white
# upward arrow the chevron tints) and "noatlas_rainbow", a rainbow as large
# as the atlas so that it lies on a texture page of its own.

MACHINE_SIZE = 32

# colour, run loop frames, idle frames (0: none), jump run (first, last), and each name's
# (prefix, first number, digits).
MACHINES = [
    ((220, 50, 40), "trovaks/RedTrovak/", 16, 10,
     ("RedTrovak_Run/redt_run", 1, 3), ("RedTrovak_Run_5/zidu_run_5_", 310, 4),
     ("RedTrovak_Run_10/zidu_run_10_", 220, 4), ("RedTrovak_idle/zidu_idle_", 340, 4),
     ("RedTrovak_Jump_2/zidu_jump_", 280, 299, 293)),
    ((60, 200, 70), "trovaks/GreenTrovak/", 16, 61,
     ("Skarn_Run/Skarn_Run_", 1, 4), ("Skarn_RunLean05/Skarn_RunLean05_", 1, 4),
     ("Skarn_RunLean10/Skarn_RunLean10_", 1, 4), ("Skarn_idle/skarn_idle_", 1, 4),
     ("Skarn_JumpAction/Skarn_JumpAction_", 2, 21, 15)),
    ((240, 110, 190), "trovaks/PinkTrovak/", 30, 0,
     ("Run/PinkTrovak_run_", 1, 4), ("Run_5/PinkTrovak_run_5_", 280, 4), ("Run_10/PinkTrovak_run_10_", 330, 4),
     None, ("Jump/PinkTrovak_jump_", 124, 135, None)),
    ((50, 100, 230), "trovaks/BlueTrovak/", 6, 0,
     ("Run/BlueTrovak_run_", 1, 4), ("Run_5/BlueTrovak_run_5_", 90, 4), ("Run_10/BlueTrovak_run_10_", 110, 4),
     None, ("Jump/BlueTrovak_jump_", 144, 172, 166)),
    ((240, 210, 40), "trovaks/YellowTrovak/", 16, 10,
     ("YellowTrovak_run/YellowTrovak_run_", 1, 4), ("YellowTrovak_run_5/YellowTrovak_run_5_", 25, 4),
     ("YellowTrovak_run_10/YellowTrovak_run_10_", 50, 4), ("YellowTrovak_idle/YellowTrovak_idle_", 120, 4),
     ("YellowTrovak_jump/YellowTrovak_jump_", 90, 108, 102)),
    ((50, 50, 60), "trovaks/BlackTrovak/", 16, 10,
     ("BlackTrovak_run/black_trovak_run_", 1, 4), ("BlackTrovak_run_5/black_trovak_5_", 1, 4),
     ("BlackTrovak_run_10/black_trovak_run_10_", 1, 4), ("BlackTrovak_idle/black_trovak_idle_", 1, 4),
     ("BlackTrovak_jump/black_trovak_jump_", 7, 23, 17)),
]


def machine_frame(colour, pose, frame, tip=0):
    """A flat machine: body, legs or tucked legs, tipped by `tip` pixels at the top; a bar of frame + 1
    pixels along the bottom edge."""
    n = MACHINE_SIZE
    fill = colour + (255,)
    dark = tuple(c // 2 for c in colour) + (255,)
    rows = [[CLEAR] * n for _ in range(n)]
    top, bottom = (10, 22) if pose == "idle" else (4, 18)
    for y in range(top, bottom):
        shift = round(tip * (bottom - y) / float(bottom - top))
        for x in range(8 + shift, 24 + shift):
            if 0 <= x < n:
                rows[y][x] = fill
    if pose == "jump":
        for y in range(bottom, bottom + 4):
            for x in range(10, 22):
                rows[y][x] = dark
    elif pose == "impact":
        for y in range(bottom, bottom + 6):
            for x in list(range(4, 10)) + list(range(22, 28)):
                rows[y][x] = dark
    else:
        step = frame % 4
        for y in range(bottom, 30):
            for x in (10 + step, 11 + step, 20 - step, 21 - step):
                rows[y][x] = dark
    for x in range(min(frame + 1, n)):
        rows[31][x] = WHITE
    return rows


def numbered(prefix, number, digits):
    return "%s%0*d" % (prefix, digits, number)


def machine_art():
    out = []
    for colour, folder, run_frames, idle_frames, run, lean5, lean10, idle, jump in MACHINES:
        for (prefix, first, digits), pose, tip in ((run, "run", 0), (lean5, "run", 3), (lean10, "run", 7)):
            for k in range(run_frames):
                out.append((folder + numbered(prefix, first + k, digits), machine_frame(colour, pose, k, tip)))
        if idle:
            prefix, first, digits = idle
            for k in range(idle_frames):
                out.append((folder + numbered(prefix, first + k, digits), machine_frame(colour, "idle", k)))
        prefix, first, last, impact = jump
        for number in range(first, last + 1):
            pose = "impact" if impact is not None and number >= impact else "jump"
            out.append((folder + numbered(prefix, number, 4), machine_frame(colour, pose, number - first)))
    chevron = [[WHITE if abs(x + 0.5 - 38) <= (y + 1) * 0.8 and (y + 1) * 0.8 - abs(x + 0.5 - 38) < 14 else CLEAR
                for x in range(76)] for y in range(48)]
    out.append(("chevron_2", chevron))
    out.append(("noatlas_rainbow", machine_rainbow()))
    return out


def machine_rainbow():
    """The atlas's size: six bands of hue across, the same down every column."""
    bands = [(255, 60, 60), (255, 170, 40), (250, 240, 60), (60, 220, 90), (60, 140, 255), (180, 80, 240)]
    row = [bands[x * len(bands) // ATLAS_SIZE] + (255,) for x in range(ATLAS_SIZE)]
    return [row] * ATLAS_SIZE


def add_machine_art():
    images = []
    for name, rows in machine_art():
        folder = os.path.join(SPRITES, BANK, os.path.dirname(name))
        os.makedirs(folder, exist_ok=True)
        images.append((name, name, rows))
    add_to_sprite_listing(SPRITES, BANK, images)


# ---- the motorbikes and the end of the frame -------------------------------------------------

# The bikes' colours in the order of their sequences' first frames.
BIKE_COLOURS = [
    ("red", (225, 34, 34)), ("blue", (0, 76, 198)), ("black", (92, 92, 92)),
    ("pink", (238, 78, 148)), ("yellow", (234, 208, 24)), ("green", (30, 156, 17)),
]


def bike(colour, k):
    """32 x 42, a bike seen from behind: a dark tyre, the body in the rider's
    colour and a helmet. Frames 0 to 8 (and 7 to 15, the same with a lit
    exhaust) lean the top k pixels to the right; 16 is the time stop's
    outlined still; 17 to 20 the air frames, the tyre lifted by 0 to 3 rows."""
    width, height = 32, 42
    lean = k % 7 if k < 14 else (k - 14 if k < 16 else 0)
    lift = k - 17 if k >= 17 else 0
    lit = 7 <= k < 14
    rows = [[CLEAR] * width for _ in range(height)]
    body = colour + (255,)
    dark = tuple(c // 2 for c in colour) + (255,)
    for y in range(height):
        shift = lean * (height - y) // height  # the top leans furthest
        for x in range(width):
            cx = x - shift
            if 30 - lift <= y < 42 - lift and 13 <= cx < 19:
                rows[y][x] = (30, 30, 30, 255)  # tyre
            elif 14 <= y < 30 and 8 <= cx < 24:
                rows[y][x] = dark if cx in (8, 23) or y in (14, 29) else body
            elif 4 <= y < 14 and 11 <= cx < 21:
                rows[y][x] = (235, 235, 240, 255)  # helmet
            if lit and 26 <= y < 29 and cx in (9, 10, 21, 22):
                rows[y][x] = (255, 200, 60, 255)
            if k == 16 and rows[y][x] != CLEAR and (x == 0 or y == 0 or rows[y - 1][x] == CLEAR):
                rows[y][x] = WHITE
    return rows


def bolt():
    """256 x 256: a white lightning bolt (the drawing tints it) on clear ground."""
    points = [(150, 10), (70, 140), (125, 140), (95, 246), (190, 105), (135, 105), (175, 10)]
    rows = []
    for y in range(256):
        row = []
        for x in range(256):
            inside = False
            j = len(points) - 1
            for i in range(len(points)):
                (xi, yi), (xj, yj) = points[i], points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    inside = not inside
                j = i
            row.append(WHITE if inside else CLEAR)
        rows.append(row)
    return rows


GO_FONT = {
    "G": ["01110", "10000", "10011", "10001", "01110"],
    "O": ["01110", "10001", "10001", "10001", "01110"],
}


def go():
    """256 x 256: "GO" in yellow block letters with a dark edge, centred."""
    rows = [[CLEAR] * 256 for _ in range(256)]
    cell = 20
    for n, letter in enumerate("GO"):
        left = 22 + n * 116
        for gy, line in enumerate(GO_FONT[letter]):
            for gx, on in enumerate(line):
                if on != "1":
                    continue
                for y in range(78 + gy * cell, 78 + (gy + 1) * cell):
                    for x in range(left + gx * cell, left + (gx + 1) * cell):
                        edge = (y - 78) % cell in (0, cell - 1) or (x - left) % cell in (0, cell - 1)
                        rows[y][x] = OUTLINE if edge else YELLOW
    return rows


def speed_line():
    """64 x 32: a white streak along row 16 from x 1 outward, fading at its far end."""
    rows = [[CLEAR] * 64 for _ in range(32)]
    for x in range(1, 64):
        a = int(255 * (1 - (x - 1) / 63.0))
        rows[15][x] = rows[16][x] = (255, 255, 255, a)
    return rows


PORTRAITS = [("inter/blinkor_01", (60, 170, 220)), ("inter/brannoc_01", (200, 120, 40)),
             ("inter/serrakar_01", (150, 60, 200))]


def portrait(colour):
    """128 x 192: a villain's head and shoulders in flat colour."""
    rows = []
    for y in range(192):
        row = []
        for x in range(128):
            head = (x - 64) ** 2 / 40.0 ** 2 + (y - 60) ** 2 / 50.0 ** 2 <= 1
            shoulders = y >= 110 and abs(x - 64) <= 20 + (y - 110)
            eye = 44 <= y < 54 and (40 <= x < 54 or 74 <= x < 88)
            row.append(YELLOW if head and eye else colour + (255,) if head or shoulders else CLEAR)
        rows.append(row)
    return rows


def plate(colour):
    """256 x 256: the portrait's plate, a dark panel whose bright lower edge
    shows below the top panels while they stand open."""
    dark = tuple(c // 3 for c in colour) + (255,)
    return [[colour + (255,) if y >= 200 else dark for _ in range(256)] for y in range(256)]


def end_of_frame_art():
    """The motorbikes' six colour sequences of 21 frames, "voltrikes/<colour>_bike_01"
    to "_21" at consecutive indices; "inter/bolt"; "HUD/go", whose two copies
    are pivoted at x 288 and -32; "speed_line"; and each portrait followed by
    its plate at the next index."""
    out = []
    for name, colour in BIKE_COLOURS:
        for k in range(21):
            out.append(("voltrikes/%s_bike_%02d" % (name, k + 1), bike(colour, k)))
    out.append(("inter/bolt", bolt()))
    out.append(("HUD/go", go()))
    out.append(("speed_line", speed_line()))
    for name, colour in PORTRAITS:
        out.append((name, portrait(colour)))
        out.append((name + "_plate", plate(colour)))
    return out


# ---- the first-person fights' cockpit HUD -------------------------------------------------


def overlay(shapes):
    """480 x 270 clear but for `shapes`, each (x0, y0, x1, y1, inside(x, y)) filled white."""
    rows = [[CLEAR] * 480 for _ in range(270)]
    for x0, y0, x1, y1, inside in shapes:
        for y in range(y0, y1):
            for x in range(x0, x1):
                if inside(x, y):
                    rows[y][x] = WHITE
    return rows


def solid(x, y):
    return True


def arrow(x0, x1, y_mid, half, left):
    """A triangle pointing left (or right), its tip at x0 (or x1)."""
    span = float(x1 - x0)

    def inside(x, y):
        t = (x - x0) / span if left else (x1 - 1 - x) / span
        return abs(y + 0.5 - y_mid) <= half * t
    return (x0, y_mid - half, x1, y_mid + half, inside)


def cockpit_hud():
    def ring_at(x, y):
        d = ((x + 0.5 - 240) ** 2 + (y + 0.5 - 135) ** 2) ** 0.5
        return 54 <= d <= 60

    def cross(x, y):
        return abs((x - 190) - (y - 85)) < 4 or abs((x - 190) - (184 - y)) < 4

    def brackets_at(x, y):
        near_x, near_y = x < 164 or x >= 316, y < 89 or y >= 181
        return (x < 164 or x >= 316 or y < 89 or y >= 181) and (
            (near_x and (y < 105 or y >= 165)) or (near_y and (x < 190 or x >= 290)))
    hud = {
        "HUD/kx_hud": [(0, 234, 480, 270, solid)],
        "HUD/kx_hud_a": [(160, 85, 320, 185, brackets_at)],
        "HUD/kx_hud_e": [(180, 75, 300, 195, ring_at)],
        "HUD/kx_hud_8": [(190, 85, 290, 185, cross)],
        "HUD/kx_hud_2": [arrow(40, 100, 135, 20, True)],
        "HUD/kx_hud_3": [arrow(380, 440, 135, 20, False)],
        "HUD/kx_hud_4": [(50, 170, 70, 190, solid)],
        "HUD/kx_hud_5": [(410, 170, 430, 190, solid)],
        "HUD/kx_hud_6": [arrow(110, 130, 135, 12, True)],
        "HUD/kx_hud_7": [arrow(350, 370, 135, 12, False)],
        "HUD/kx_hud_b": [(20, 200, 120, 210, solid)],
        "HUD/kx_hud_c": [(360, 200, 460, 210, solid)],
        "HUD/kx_hud_d": [(190, 30, 290, 40, solid)],
    }
    order = ["HUD/kx_hud", "HUD/kx_hud_a", "HUD/kx_hud_e", "HUD/kx_hud_8", "HUD/kx_hud_2", "HUD/kx_hud_3",
             "HUD/kx_hud_4", "HUD/kx_hud_5", "HUD/kx_hud_6", "HUD/kx_hud_7", "HUD/kx_hud_b", "HUD/kx_hud_c",
             "HUD/kx_hud_d"]
    fist = [[WHITE if 3 <= x < 13 and 4 <= y < 14 and not (y < 7 and x % 3 == 0) else CLEAR for x in range(16)]
            for y in range(16)]
    return [(name, overlay(hud[name])) for name in order] + [("HUD/kx_hud_fist", fist)]


def warning_triangle():
    """16 x 16: a yellow triangle with a dark bar, the warning sign."""
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            inside = y >= 1 and abs(x + 0.5 - 8) <= (y - 0.5) / 2.0
            mark = 7 <= x <= 8 and (5 <= y <= 10 or 12 <= y <= 13)
            row.append((40, 30, 0, 255) if inside and mark else YELLOW if inside else CLEAR)
        rows.append(row)
    return rows


def add_cockpit_hud():
    names = add_trimmed(BANK, cockpit_hud())
    add_trimmed("global", [("hud/warning", warning_triangle())], "hud")
    return names


def add_trimmed(bank, images, folder="HUD"):
    """Adds the images to the bank's listing, each kept trimmed to its shape in the atlas."""
    os.makedirs(os.path.join(SPRITES, bank, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, bank, [(name, name, rows) for name, rows in images])
    listing_path = os.path.join(SPRITES, bank + ".sprites.json")
    with open(listing_path) as f:
        listing = json.load(f)
    wanted = {name for name, _ in images}
    for entry in listing["sprites"]:
        if entry["name"] in wanted:
            entry["trim"] = True
    with open(listing_path, "w") as f:
        json.dump(listing, f, indent=2)
        f.write("\n")
    return wanted


# ---- the colossar's walk, the hero on foot and the cockpit view ----------------------------

PILOTS = [("Red", (234, 59, 44, 255)), ("Blue", (92, 89, 234, 255)), ("Black", (102, 101, 107, 255)),
          ("Pink", (236, 98, 235, 255)), ("Yellow", (231, 202, 91, 255))]
STEEL = (150, 160, 175, 255)
DARK_STEEL = (70, 75, 90, 255)


def canvas(width, height):
    return [[CLEAR] * width for _ in range(height)]


def fill(rows, x0, y0, x1, y1, colour):
    """The rectangle x0..x1-1, y0..y1-1 of `rows` in `colour`, clipped."""
    for y in range(max(y0, 0), min(y1, len(rows))):
        for x in range(max(x0, 0), min(x1, len(rows[0]))):
            rows[y][x] = colour


def walking_robot(frame):
    """32 x 32: a body and head over two legs; the left leg is planted at
    frame 0 and lifts toward frame 10, the right one at frame 20."""
    rows = canvas(32, 32)
    lift_left = int(round(4 * max(0.0, math.sin(math.pi * frame / 20.0))))
    lift_right = int(round(4 * max(0.0, -math.sin(math.pi * frame / 20.0))))
    fill(rows, 12, 2, 20, 7, DARK_STEEL)   # head
    fill(rows, 14, 4, 18, 5, YELLOW)       # visor
    fill(rows, 8, 7, 24, 19, STEEL)        # body
    fill(rows, 4, 8, 8, 17, DARK_STEEL)    # arms
    fill(rows, 24, 8, 28, 17, DARK_STEEL)
    fill(rows, 10, 19, 15, 31 - lift_left, DARK_STEEL)   # legs
    fill(rows, 17, 19, 22, 31 - lift_right, DARK_STEEL)
    fill(rows, 9, 29 - lift_left, 16, 32 - lift_left, (40, 40, 50, 255))  # feet
    fill(rows, 16, 29 - lift_right, 23, 32 - lift_right, (40, 40, 50, 255))
    return rows


SKIN = (250, 200, 160, 255)
SHIRT = (220, 60, 50, 255)
TROUSERS = (50, 60, 90, 255)


def running_man(frame, lean):
    """16 x 16: the hero from behind, legs alternating over 15 frames; a
    lean of 1 tips the head and body two pixels to the left."""
    rows = canvas(16, 16)
    shift = 2 * lean
    fill(rows, 6 - shift, 1, 10 - shift, 5, SKIN)
    fill(rows, 5 - shift // 2, 5, 11 - shift // 2, 10, SHIRT)
    stride = [0, 1, 2, 1, 0, -1, -2, -1][frame % 8]
    fill(rows, 5, 10, 8, 16 - max(stride, 0), TROUSERS)
    fill(rows, 8, 10, 11, 16 - max(-stride, 0), TROUSERS)
    if lean:
        fill(rows, 11, 6, 14, 8, SKIN)  # an arm out to balance the turn
    return rows


def jumping_man(frame):
    """16 x 16: the jump; the knees rise to the top frame 7, then the legs
    stretch down again."""
    rows = canvas(16, 16)
    tuck = frame if frame <= 7 else max(0, 14 - frame)
    tuck = tuck // 2
    fill(rows, 6, 1, 10, 5, SKIN)
    fill(rows, 5, 5, 11, 10, SHIRT)
    fill(rows, 2, 3 + tuck // 2, 5, 5 + tuck // 2, SKIN)  # arms raised
    fill(rows, 11, 3 + tuck // 2, 14, 5 + tuck // 2, SKIN)
    fill(rows, 5, 10, 8, 16 - tuck, TROUSERS)
    fill(rows, 8, 10, 11, 16 - tuck, TROUSERS)
    return rows


def cockpit_layers():
    frame = canvas(48, 27)
    for y in range(27):
        for x in range(48):
            if x < 3 or x >= 45 or y < 3 or y >= 24:
                frame[y][x] = DARK_STEEL
    dashboard = canvas(48, 27)
    fill(dashboard, 0, 20, 48, 27, (60, 60, 70, 255))
    fill(dashboard, 20, 21, 28, 24, (80, 200, 120, 255))
    tint = canvas(48, 27)
    fill(tint, 3, 3, 45, 19, (120, 200, 255, 40))
    outer = canvas(48, 27)
    for y in range(27):
        for x in range(48):
            if x < 2 or x >= 46 or y < 2 or y >= 25 or (y < 6 and abs(x - 23.5) < 6):
                outer[y][x] = STEEL
    return [("cockpit/cockpit_1", frame), ("cockpit/cockpit_6", dashboard), ("cockpit/cockpit_5", tint),
            ("cockpit/kx_cockpit_4", outer)]


def pilot(k, colour, pose, frame):
    """32 x 18: pilot k in its seat, the five seats side by side across the
    middle of the view, low in the frame; idle nods, the catchphrase raises
    an arm higher with each frame, a hit knocks the pilot sideways."""
    rows = canvas(32, 18)
    x0 = 4 + 5 * k
    dx, dy, arm = 0, 0, 0
    if pose == "Idle":
        dy = frame % 3 == 1
    elif pose == "Zestra":
        arm = min(frame // 2, 6)
    else:
        dx = [0, 1, 1, 1, 0][frame % 5] * (1 if k % 2 else -1)
    fill(rows, x0 - 1, 15, x0 + 4, 18, (40, 40, 45, 255))  # seat
    fill(rows, x0 + dx, 10 + dy, x0 + 3 + dx, 15, colour)  # body
    fill(rows, x0 + 1 + dx, 7 + dy, x0 + 2 + dx, 10 + dy, SKIN)  # head
    if arm:
        fill(rows, x0 + 3 + dx, 11 - arm, x0 + 4 + dx, 12, colour)
    return rows


def fist(width, height, colour, knuckles=None):
    rows = canvas(width, height)
    fill(rows, 1, 1, width - 1, height - 1, colour)
    if knuckles:
        for x in range(2, width - 2, 4):
            fill(rows, x, 1, x + 2, 3, knuckles)
    return rows


def colossar_fight_art():
    out = [("colossar/NewWalk/KX_walk_%04d" % (i + 1), walking_robot(i)) for i in range(40)]
    out += [("running_man/running_man%02d" % i, running_man(i % 15, 1 if i >= 15 else 0)) for i in range(30)]
    out += [("running_man/running_man%02d" % (45 + i), jumping_man(i)) for i in range(18)]
    out += cockpit_layers()
    for k, (name, colour) in enumerate(PILOTS):
        for pose, count in (("Idle", 9), ("Zestra", 15), ("HitReaction", 15)):
            for f in range(count):
                out.append(("cockpit/%s/Cockpit_%s_%s_%02d" % (name, name, pose, f), pilot(k, colour, pose, f)))
    out += [
        ("colossar/lfist_00", fist(24, 27, STEEL, DARK_STEEL)),
        ("colossar/lfist_01", fist(16, 20, DARK_STEEL)),
        ("colossar/lfist_02", fist(12, 14, YELLOW)),
        ("colossar/lfist_04_redraw_3", fist(24, 27, (200, 210, 230, 255), DARK_STEEL)),
        ("circle_2", disc(16, (255, 255, 255, 200))),
    ]
    return out


# ---- the stage objects' pictures --------------------------------------------------------------

GOLD = (250, 200, 30, 255)
BONUS_BAND = (120, 70, 10, 255)


def bonus_box(frame):
    """40 x 40 gold box with a brown band at a third of its height per frame."""
    band = 6 + frame * 12
    return [[BONUS_BAND if x < 2 or x > 37 or y < 2 or y > 37 or band <= y < band + 6 else GOLD for x in range(40)]
            for y in range(40)]


def object_art():
    out = [("props/bonus_%02d" % (i + 1), bonus_box(i)) for i in range(3)]
    out.append(("HUD/zlockon2b", brackets(32, WHITE)))
    return out


def brannoc_art():
    """The brannoc fights' pictures: three earth slabs of the ground waves,
    lighter at the crest (drawn hanging from it, tinted grey by the wave)."""
    out = []
    for i in range(3):
        rows = [[(150 + 20 * i - y, 110 + 10 * i - y // 2, 70, 255) for x in range(24)] for y in range(40)]
        out.append(("backgrounds/ground_wave_%d" % (i + 1), rows))
    return out


ROCK_GREY = (130, 120, 110, 255)
DARK_ROCK = (80, 70, 110, 255)
CRYSTAL_BLUE = (120, 220, 255, 200)
EDGE = (30, 25, 20, 255)


def debris_art():
    """Debris and ground scars: tumbling pieces drawn at 270 x 220 world units
    (a 54 x 44 picture), the screen-space shards and sign pieces about their
    centre (100 x 100), the flat gouges, the crystal burst's five shards, the arc's "vfx/flare", and
    the two-part road gouge; runs of
    pieces name their frames after the first."""
    out = [
        ("selvaine/small_rock", box(54, 44, (150, 140, 90, 255), EDGE)),
        ("Tesk/Murla/c_rock_1", box(54, 44, DARK_ROCK, EDGE)),
        ("small_rock", box(54, 44, ROCK_GREY, EDGE)),
        ("small_rock_tg", box(54, 44, (160, 110, 80, 255), EDGE)),
        ("backgrounds/desert_crater", box(64, 16, (90, 70, 60, 255))),
        ("backgrounds/desert_trail", box(64, 16, (130, 100, 60, 255))),
        ("backgrounds/desert_07", box(64, 16, BROWN)),
    ]
    out += frames("Tesk/Murla/b_debri_1", 4, lambda i, n: box(54, 44, (90 + 30 * i, 60, 40, 255), EDGE))
    out += frames("props/office_chunk_01", 5, lambda i, n: box(54, 44, (180, 180, 170 - 20 * i, 255), EDGE))
    out += frames("crystal/shard_01", 5, lambda i, n: box(100, 100, CRYSTAL_BLUE, WHITE))
    out += frames("backgrounds/turn_sign", 3, lambda i, n: box(100, 100, (230, 200, 40, 255), EDGE))
    out += frames("Tesk/Crystal_Rough/cr_debri_1", 5, lambda i, n: box(48, 48, (150, 230 - 20 * i, 255, 230), WHITE))
    out.append(("vfx/flare", disc(64, (200, 200, 255, 255), None, 30)))
    for k in range(3, 7):
        out.append(("road_gouge_%02d" % k, box(64, 64, (60 + 10 * k, 60, 60, 255))))
    return out


BRAWLER_OBJECT_ART = [("grells/clown/balloon_05", lambda: disc(16, (230, 40, 40, 255)))]


# Bike traffic: a car's front and rear views in three layers each plus its
# pushed-forward pose, the tail, the grell riders, the thrown grells and the
# tunnel's two pieces.
def car_layer(view, layer):
    rows = canvas(16, 14)
    body = (200, 200, 210, 255) if view == 0 else (180, 190, 200, 255)
    fill(rows, 1, 4 + layer, 15, 12, body)
    fill(rows, 4, 1 + layer, 12, 5 + layer, (90, 140, 200, 255))
    fill(rows, 1, 11, 4, 14, (30, 30, 30, 255))
    fill(rows, 12, 11, 15, 14, (30, 30, 30, 255))
    return rows


def rider(pose):
    rows = canvas(16, 14)
    fill(rows, 3 + 2 * (pose % 3), 2, 7 + 2 * (pose % 3), 12, (90, 160, 60, 255))
    fill(rows, 4 + 2 * (pose % 3), 0, 6 + 2 * (pose % 3), 3, (200, 220, 90, 255))
    return rows


def tunnel_piece(entrance):
    rows = canvas(32, 19)
    fill(rows, 0, 0, 32, 19, (60, 55, 50, 255))
    fill(rows, 4, 4 if entrance else 2, 28, 19, (0, 0, 0, 0))
    return rows


TRAFFIC_ART = ([("car_%02d" % (k + 1), lambda k=k: car_layer(k // 3, k % 3)) for k in range(7)] +
               [("car_back", lambda: fill_box(16, 4, (220, 40, 40, 255)))] +
               [("car_grell_%02d" % (k + 1), lambda k=k: rider(k)) for k in range(5)] +
               [("grell_car_dead_%02d" % (k + 1), lambda k=k: rider(k + 1)) for k in range(4)] +
               [("backgrounds/vtrike_tunnel_01", lambda: tunnel_piece(True)),
                ("backgrounds/vtrike_tunnel_02", lambda: tunnel_piece(False))])


def fill_box(width, height, colour):
    rows = canvas(width, height)
    fill(rows, 0, 0, width, height, colour)
    return rows


def main():
    images = [("blank", "blank", blank())]
    for name, rows in object_art():
        images.append((name, name, rows))
    os.makedirs(os.path.join(SPRITES, BANK, "props"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, "brawler", "grells", "clown"), exist_ok=True)
    add_to_sprite_listing(SPRITES, "brawler", [(name, name, draw()) for name, draw in BRAWLER_OBJECT_ART])
    for frame in range(4):
        name = "HUD/hit_indicator_%02d" % (frame + 1)
        images.append((name, name, hit_indicator(frame)))
    os.makedirs(os.path.join(SPRITES, BANK, "Tesk", "Murla"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "Tesk", "Crystal_Rough"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "selvaine"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "crystal"), exist_ok=True)
    for name, rows in debris_art():
        images.append((name, name, rows))
    for name, rows in level_scenery() + projectile_art() + end_of_frame_art():
        images.append((name, name, rows))
    for name, rows in brannoc_art():
        images.append((name, name, rows))
    for name, rows in colossar_fight_art():
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)), exist_ok=True)
        images.append((name, name, rows))
    os.makedirs(os.path.join(SPRITES, BANK, "HUD"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "backgrounds"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "vfx"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "voltrikes"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "inter"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, images)
    add_cockpit_hud()

    listing_path = os.path.join(SPRITES, BANK + ".sprites.json")
    with open(listing_path) as f:
        listing = json.load(f)
    if listing.get("atlas_size", 256) < ATLAS_SIZE:
        listing["atlas_size"] = ATLAS_SIZE
        with open(listing_path, "w") as f:
            json.dump(listing, f, indent=2)
            f.write("\n")
    add_machine_art()
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in TRAFFIC_ART])
    add_track_block_art()
    add_stage_fixture_art()
    add_stage_controller_art()
    add_event_ring_art()
    add_fire_wall_art()
    add_ramp_and_rock_art()
    add_backdrop_art()
    add_running_grell_art()
    add_headquarters_art()
    add_hazard_art()
    add_cave_and_turret_art()
    add_flyer_gate_and_beach_art()
    add_eye_boss_art()
    add_worm_and_bomb_art()
    add_convoy_art()
    add_tower_and_hazard_art()
    add_cockpit_fight_art()
    add_drone_art()
    add_brannoc_fight_art()
    add_eye_projectile_art()
    add_cockpit_opponent_art()
    add_boss_outline_art()
    add_flying_brannoc_art()
    add_serrakar_fight_art()
    add_underground_base_art()
    add_harvester_art()
    add_intermission_art()
    add_cockpit_duel_art()
    add_coaster_ride_art()
    add_character_warp_art()
    add_moonshot_art()
    add_tutorial_art()
    add_select_art()
    add_headquarters_backdrop_art()
    add_secret_art()


# ---- the track's solid pieces ------------------------------------------------------------

TRACK_BLOCK_ART = [
    ("block_a", lambda: box(32, 32, (150, 145, 135, 255), edge=(80, 75, 70, 255))),
    ("block_b", lambda: box(32, 32, (120, 115, 108, 255))),
    ("props/stomper", lambda: box(32, 32, (90, 95, 110, 255), edge=(200, 180, 40, 255))),
    ("props/stomper2", lambda: box(32, 32, (70, 72, 80, 255), edge=(40, 40, 45, 255))),
    ("backgrounds/metal_plate", lambda: box(32, 32, (170, 175, 185, 255), edge=(90, 95, 105, 255))),
    ("blank_2", lambda: box(32, 32, WHITE)),
]


def add_track_block_art():
    for folder in ("props", "backgrounds"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in TRACK_BLOCK_ART])



# ---- water, flame jets and the surf ------------------------------------------------------

def flame_frame(k):
    rows = canvas(8, 20)
    tip = 2 + k % 6
    fill(rows, 1, tip, 7, 20, (250, 140, 30, 255))
    fill(rows, 3, tip + 4, 5, 20, (255, 230, 120, 255))
    return rows


STAGE_FIXTURE_ART = (
    [("vfx/forest_water_01", lambda: box(32, 8, (70, 140, 220, 200), edge=(200, 230, 255, 255))),
     ("vfx/beach_water3", lambda: box(64, 4, (235, 240, 250, 230)))] +
    [(name, lambda k=k: box(16, 4, (60 + 10 * k, 120 + 10 * k, 230, 255)))
     for k, (name, _) in enumerate(frames("water/water_01", 9, lambda i, n: None))] +
    [(name, lambda k=k: disc(16, (245, 245, 250, 230 - 15 * k)))
     for k, (name, _) in enumerate(frames("vfx/smoke_03", 10, lambda i, n: None))] +
    [(name, lambda k=k: flame_frame(k))
     for k, (name, _) in enumerate(frames("Tesk/Industrial/Flame_2/tile000", 41, lambda i, n: None))])


def add_stage_fixture_art():
    for folder in ("vfx", "water", "Tesk/Industrial/Flame_2"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in STAGE_FIXTURE_ART])


# ---- the boss warning's sign --------------------------------------------------------------

def warning_sign():
    rows = canvas(48, 16)
    fill(rows, 0, 0, 48, 16, (220, 30, 30, 255))
    fill(rows, 2, 2, 46, 14, (250, 210, 40, 255))
    for k in range(4):
        fill(rows, 5 + 11 * k, 4, 9 + 11 * k, 12, (30, 30, 30, 255))
    return rows


def add_stage_controller_art():
    os.makedirs(os.path.join(SPRITES, BANK, "HUD"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [("HUD/warning2", "HUD/warning2", warning_sign())])


# ---- the event rings ---------------------------------------------------------------------

def event_ring(size=64, width=6):
    """A white ring, soft at both edges, drawn centred and tinted by its objects."""
    rows = canvas(size, size)
    c = (size - 1) / 2.0
    outer = size / 2.0 - 1
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            t = 1 - abs(d - (outer - width / 2.0)) / (width / 2.0)
            if t > 0:
                rows[y][x] = (255, 255, 255, int(255 * min(1.0, 2 * t)))
    return rows


EVENT_RING_ART = [("vfx/ring", event_ring)]


def add_event_ring_art():
    os.makedirs(os.path.join(SPRITES, BANK, "vfx"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in EVENT_RING_ART])


# ---- the super move's wall of fire -------------------------------------------------------

def fire_wall(k):
    """A wall of flames, white so that the wave's hue tints it: tongues along its top that
    shift with the frame, drawn about its bottom edge."""
    rows = canvas(64, 32)
    for x in range(64):
        top = 8 + int(6 * (1 + math.sin((x + 7 * k) / 4.0)))
        fill(rows, x, top, x + 1, 32, WHITE)
    return rows


def fire_wall_glow():
    """The glow along the wall's foot: a soft white band."""
    rows = canvas(64, 32)
    for y in range(32):
        a = int(255 * (1 - abs(y - 15.5) / 16.0))
        fill(rows, 0, y, 64, y + 1, (255, 255, 255, a))
    return rows


FIRE_WALL_ART = frames("vfx/firewall_01", 3, lambda i, n: fire_wall(i)) + [("vfx/firewall_04", fire_wall_glow())]


def add_fire_wall_art():
    os.makedirs(os.path.join(SPRITES, BANK, "vfx"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in FIRE_WALL_ART])


# ---- ramps, pits and rocks ---------------------------------------------------------------

RAMP_GREEN = (110, 160, 110, 255)
RAMP_EDGE = (50, 90, 50, 255)
RAMP_STEEL = (150, 150, 160, 255)
RAMP_STEEL_EDGE = (60, 60, 70, 255)
FLOOR_GREY = (120, 125, 120, 255)
SIGN_RED = (200, 40, 40, 255)
SANDSTONE = (190, 150, 100, 255)
SANDSTONE_EDGE = (120, 90, 55, 255)
MINE_IRON = (70, 70, 80, 255)
MINE_SPIKE = (200, 200, 210, 255)
COIN_GOLD = (240, 200, 40, 255)
COIN_EDGE = (150, 110, 20, 255)


def rock(width, height, shade, k):
    """A lumpy rock: a disc squashed to the box, a darker band that moves with the variant."""
    rows = canvas(width, height)
    for y in range(height):
        for x in range(width):
            dx = (x + 0.5 - width / 2.0) / (width / 2.0)
            dy = (y + 0.5 - height) / float(height)
            if dx * dx + dy * dy <= 1.0:
                dark = (x + y + 3 * k) % 11 < 3
                rows[y][x] = tuple(int(c * (0.7 if dark else 1.0)) for c in shade[:3]) + (255,)
    return rows


def mine(k):
    """An iron ball with four spikes, turned a little further each frame."""
    rows = disc(24, MINE_IRON, radius=8)
    a = k * math.pi / 12
    for i in range(4):
        for r in range(8, 12):
            x = int(12 + r * math.cos(a + i * math.pi / 2))
            y = int(12 + r * math.sin(a + i * math.pi / 2))
            if 0 <= x < 24 and 0 <= y < 24:
                rows[y][x] = MINE_SPIKE
    return rows


def coin(k):
    """A gold coin seen turning: narrower in the middle frames."""
    half = [12, 10, 6, 2, 6, 10][k]
    rows = canvas(24, 24)
    for y in range(24):
        for x in range(24):
            dx = (x + 0.5 - 12) / float(half)
            dy = (y + 0.5 - 12) / 12.0
            d = dx * dx + dy * dy
            if d <= 1.0:
                rows[y][x] = COIN_EDGE if d > 0.7 else COIN_GOLD
    return rows


def ramp_slice(k):
    """A slice of the bike ramp's body, or (k 12) a stripe of its run-up."""
    if k == 12:
        return box(32, 4, WHITE)
    return box(32, 32, RAMP_STEEL, edge=RAMP_STEEL_EDGE)


RAMP_AND_ROCK_ART = (
    [("ramp_a", lambda: box(32, 32, RAMP_GREEN, edge=RAMP_EDGE)),
     ("ramp_b", lambda: box(32, 32, RAMP_GREEN)),
     ("underground_base/floor3", lambda: box(32, 32, FLOOR_GREY, edge=(80, 85, 80, 255))),
     ("tb_max", lambda: box(64, 40, SIGN_RED, edge=WHITE)),
     ("shoot", lambda: box(16, 16, SIGN_RED)),
     ("backgrounds/desert_06", lambda: rock(48, 48, SANDSTONE, 0))] +
    [(name, lambda k=k: ramp_slice(k)) for k, (name, _) in
     enumerate(frames("ramp_01", 13, lambda i, n: None))] +
    [(name, lambda k=k: rock(48, 48, ROCK_GREY, k)) for k, (name, _) in
     enumerate(frames("backgrounds/rock_01", 6, lambda i, n: None))] +
    [(name, lambda k=k: rock(48, 48, SANDSTONE_EDGE, k)) for k, (name, _) in
     enumerate(frames("backgrounds/trovak_intro_rock_01", 6, lambda i, n: None))] +
    [(name, lambda k=k: rock(50, 40, ROCK_GREY, k)) for k, (name, _) in
     enumerate(frames("Tesk/Murla/q_rock_1", 3, lambda i, n: None))] +
    [("Tesk/Murla/c_rock_4", lambda: rock(75, 60, DARK_ROCK, 1))] +
    [(name, lambda k=k: mine(k)) for k, (name, _) in
     enumerate(frames("Tesk/Mine/mine_run_0031", 6, lambda i, n: None))])

COIN_ART = [(name, lambda k=k: coin(k)) for k, (name, _) in
            enumerate(frames("items/pickup_glintcoin_01", 6, lambda i, n: None))]


def add_ramp_and_rock_art():
    for folder in ("underground_base", "backgrounds", "Tesk/Murla", "Tesk/Mine"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in RAMP_AND_ROCK_ART])
    os.makedirs(os.path.join(SPRITES, "brawler", "items"), exist_ok=True)
    add_to_sprite_listing(SPRITES, "brawler", [(name, name, draw()) for name, draw in COIN_ART])

# ---- backdrops, mist and the sea ----------------------------------------------------------

def mist_band(frame, count):
    """A pale band whose middle thickens with the frame."""
    rows = canvas(64, 16)
    fill(rows, 0, 4, 64, 12, (235, 235, 240, 160))
    fill(rows, 8, 6 - frame % 3, 56, 10 + frame % 3, (250, 250, 255, 255))
    return rows


def sky_picture(top, bottom):
    rows = canvas(64, 36)
    fill(rows, 0, 0, 64, 18, top)
    fill(rows, 0, 18, 64, 36, bottom)
    return rows


BACKDROP_ART = (
    frames("backgrounds/front_mist_1", 6, mist_band)
    + frames("backgrounds/nfront_mist_1", 6, mist_band)
    + [("backgrounds/zfog", lambda: fill_box(64, 16, (200, 200, 200, 200))),
       ("vfx/light_shaft_2", lambda: fill_box(16, 64, (255, 250, 220, 200))),
       ("backgrounds/sky_dusk", lambda: sky_picture((250, 150, 90, 255), (120, 60, 90, 255))),
       ("backgrounds/sky_beach", lambda: sky_picture((110, 180, 240, 255), (230, 220, 170, 255)))]
    + frames("vfx/ember0", 8, lambda i, n: disc(8, (255, 200 - 10 * i, 120, 255)))
)


def add_backdrop_art():
    for folder in ("backgrounds", "vfx"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    images = []
    for name, draw in BACKDROP_ART:
        rows = draw() if callable(draw) else draw
        images.append((name, name, rows))
    add_to_sprite_listing(SPRITES, BANK, images)

# ---- sand worms, moon rocks, the chase boss's bombs and traps --------------------------------

WORM_SKIN = (170, 120, 80, 255)
WORM_RIDGE = (110, 70, 40, 255)
MOON_WORM_SKIN = (150, 150, 190, 255)
MOON_WORM_RIDGE = (80, 80, 120, 255)
MOON_ROCK = (120, 110, 100, 255)
MOON_ROCK_EDGE = (70, 60, 55, 255)
BOMB_IRON = (50, 50, 60, 255)
BOMB_FUSE = (255, 170, 40, 255)
TRAP_STEEL = (160, 160, 170, 255)
TRAP_TEETH = (230, 230, 235, 255)


def worm_piece(k, skin, ridge):
    """A round body piece; the head (k 0) with a dark mouth, the others ringed."""
    rows = disc(24, skin, edge=ridge)
    if k == 0:
        fill(rows, 8, 8, 16, 16, (40, 10, 10, 255))
    else:
        for y in range(24):
            for x in range(24):
                if rows[y][x] != CLEAR and (x + y + 3 * k) % 8 == 0:
                    rows[y][x] = ridge
    return rows


def moon_rock(k):
    rows = disc(28, MOON_ROCK, edge=MOON_ROCK_EDGE)
    fill(rows, 6 + 2 * k, 8, 12 + 2 * k, 13, MOON_ROCK_EDGE)
    return rows


def bomb(k):
    rows = disc(20, BOMB_IRON, edge=(20, 20, 25, 255))
    fill(rows, 9, 0, 11, 3 + k, BOMB_FUSE)
    return rows


def bear_trap(k):
    rows = canvas(32, 16)
    if k == 2:  # the shock ring's flat ring
        return [[TRAP_TEETH if abs(((x - 15.5) / 16) ** 2 + ((y - 7.5) / 8) ** 2 - 0.8) < 0.2 else CLEAR
                 for x in range(32)] for y in range(16)]
    fill(rows, 2, 6, 30, 12, TRAP_STEEL)
    for x in range(3, 29, 4):
        fill(rows, x, 2 if k == 0 else 12, x + 2, 6 if k == 0 else 15, TRAP_TEETH)
    return rows


def reticule():
    rows = canvas(34, 24)
    for y in range(24):
        for x in range(34):
            d = ((x - 16.5) / 17) ** 2 + ((y - 11.5) / 12) ** 2
            if 0.7 < d <= 1.0 or (abs(x - 16.5) < 1 and 4 < y < 20) or (abs(y - 11.5) < 1 and 5 < x < 29):
                rows[y][x] = WHITE
    return rows


WORM_AND_BOMB_ART = (
    [("worm_%d" % (k + 1), lambda k=k: worm_piece(k, WORM_SKIN, WORM_RIDGE)) for k in range(6)]
    + [("selvaine/worm_%d" % (k + 1), lambda k=k: worm_piece(k, MOON_WORM_SKIN, MOON_WORM_RIDGE)) for k in range(6)]
    + [("props/moon_rock_%02d" % (k + 1), lambda k=k: moon_rock(k)) for k in range(5)]
    + [("vfx/bomb_%02d" % (k + 1), lambda k=k: bomb(k)) for k in range(4)]
    + [("beartrap_%02d" % (k + 1), lambda k=k: bear_trap(k)) for k in range(3)]
    + [("reticule", reticule)]
)


def add_worm_and_bomb_art():
    for folder in ("selvaine", "props", "vfx"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in WORM_AND_BOMB_ART])


# ---- running grells -----------------------------------------------------------------------

GRELL_GREEN = (90, 170, 70, 255)
GRELL_DARK = (40, 80, 40, 255)


def running_grell(frame):
    """32 x 32: a grell in profile facing +x, legs apart and together over 8 frames."""
    rows = canvas(32, 32)
    fill(rows, 12, 2, 22, 10, GRELL_GREEN)   # head
    fill(rows, 19, 4, 21, 6, WHITE)          # eye
    fill(rows, 11, 10, 21, 22, GRELL_DARK)   # body
    stride = [0, 2, 4, 2, 0, -2, -4, -2][frame % 8]
    fill(rows, 13 + stride, 22, 16 + stride, 32, GRELL_GREEN)
    fill(rows, 16 - stride, 22, 19 - stride, 32, GRELL_GREEN)
    return rows


def tumbling_grell(frame):
    """32 x 32: the grell on its back, turning a little each frame."""
    rows = canvas(32, 32)
    fill(rows, 4 + 2 * frame, 18, 14 + 2 * frame, 26, GRELL_GREEN)
    fill(rows, 12, 14, 28, 24, GRELL_DARK)
    fill(rows, 24, 6 + frame, 27, 14, GRELL_GREEN)
    return rows


RUNNING_GRELL_ART = (frames("grells/run_01", 8, lambda i, n: running_grell(i)) +
                     frames("grells/knockdown_03", 3, lambda i, n: tumbling_grell(i)))


def add_running_grell_art():
    os.makedirs(os.path.join(SPRITES, BANK, "grells"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, list((name, name, rows) for name, rows in RUNNING_GRELL_ART))



# ---- the headquarters' props ---------------------------------------------------------------

def mentor_head():
    """96 x 96: a pale face with dark eyes inside a ten-pixel margin the draw crops away."""
    rows = canvas(96, 96)
    fill(rows, 22, 14, 74, 84, (210, 225, 240, 255))
    fill(rows, 32, 36, 42, 44, (30, 40, 70, 255))
    fill(rows, 54, 36, 64, 44, (30, 40, 70, 255))
    fill(rows, 38, 62, 58, 66, (120, 90, 90, 255))
    return rows


def light_strip():
    """8 x 16: a bright bar fading to the sides."""
    rows = canvas(8, 16)
    for x in range(8):
        a = 255 - 60 * abs(2 * x - 7) // 2
        fill(rows, x, 0, x + 1, 16, (200, 230, 255, max(a, 40)))
    return rows


HEADQUARTERS_ART = [
    ("props/nocrop_halvex", mentor_head),
    ("backgrounds/halvex_08", light_strip),
    ("backgrounds/halvex_11", lambda: ring(16, WHITE, 3)),
    ("vfx/glare", lambda: disc(32, (255, 255, 240, 180))),
]


def add_headquarters_art():
    for folder in ("props", "backgrounds", "vfx"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in HEADQUARTERS_ART])


# ---- tanks, spikes, barriers, craters, rocket and tank grells, the bike stages' extras ---------

HAZARD_TANK_RED = (190, 40, 35, 255)
HAZARD_TANK_DENT = (90, 20, 20, 255)
HAZARD_SPIKE_STEEL = (170, 175, 185, 255)
HAZARD_BARRIER_ROCK = (140, 120, 95, 255)
HAZARD_CRATER_DARK = (60, 40, 30, 255)
HAZARD_LAVA = (250, 120, 30, 255)
HAZARD_GRELL_GREEN = (80, 150, 60, 255)
HAZARD_TYRE_BLACK = (35, 35, 38, 255)


def hazard_dented_tank(k):
    """The red tank after k hits: a dark band that grows with each one."""
    rows = box(16, 16, HAZARD_TANK_RED, edge=HAZARD_TANK_DENT)
    fill(rows, 2, 2, 2 + min(k + 1, 12), 5, HAZARD_TANK_DENT)
    return rows


def hazard_spike(k):
    """A steel block with a spike turned a seventh further each frame."""
    rows = box(16, 16, HAZARD_SPIKE_STEEL)
    a = k * 2 * math.pi / 7
    for r in range(8):
        x, y = int(8 + r * math.cos(a)), int(8 + r * math.sin(a))
        if 0 <= x < 16 and 0 <= y < 16:
            rows[y][x] = (250, 250, 255, 255)
    return rows


def hazard_barrier(k):
    """The rock wall, losing a quarter of its top each damage frame."""
    rows = canvas(16, 16)
    fill(rows, 0, 4 * k, 16, 16, HAZARD_BARRIER_ROCK)
    return rows


def hazard_crater(k):
    """Crater frames: 0 the vent, 1 and 2 glows, 3 the plume, 4 and 5 the lit vent."""
    if k == 3:
        return box(8, 16, HAZARD_LAVA)
    if k in (1, 2):
        return disc(16, (250, 90 + 60 * k, 30, 160))
    return disc(16, HAZARD_LAVA if k >= 4 else HAZARD_CRATER_DARK)


def hazard_digit_card(k):
    """A score card: k + 1 white bars on red."""
    rows = box(24, 16, SIGN_RED)
    for i in range(k + 1):
        fill(rows, 2 + 4 * i, 4, 4 + 4 * i, 12, WHITE)
    return rows


HAZARD_ART = (
    frames("Tesk/Industrial/red_tank_00", 9, lambda i, n: hazard_dented_tank(i))
    + frames("Tesk/Industrial/Spike1/spike1_0001", 7, lambda i, n: hazard_spike(i))
    + frames("Tesk/Murla/barrier_1", 4, lambda i, n: hazard_barrier(i))
    + [("rubble", box(16, 16, HAZARD_BARRIER_ROCK, edge=DARK_ROCK))]
    + frames("backgrounds/crater_01", 6, lambda i, n: hazard_crater(i))
    + frames("vfx/steam_01", 13, lambda i, n: disc(8, (230, 230, 230, 120 + 8 * i)))
    + frames("tb_100", 5, lambda i, n: hazard_digit_card(i))
    + frames("tire_01", 3, lambda i, n: disc(12, HAZARD_TYRE_BLACK, edge=(90, 90, 90, 255)))
    + frames("parts_01", 6, lambda i, n: box(12, 8, (100 + 20 * i, 100, 110, 255)))
    + [("backgrounds/billboard_17", box(24, 20, (60, 120, 200, 255), edge=WHITE)),
       ("backgrounds/billboard_32", box(24, 20, (200, 160, 40, 255), edge=WHITE)),
       ("backgrounds/billboard_46", box(24, 20, (60, 170, 90, 255), edge=WHITE)),
       ("backgrounds/billboard_graffiti", box(24, 20, (200, 60, 160, 255), edge=WHITE)),
       ("backgrounds/beach_rock_01", rock(33, 26, SANDSTONE, 2)),
       ("grelle_rpg", box(12, 14, HAZARD_GRELL_GREEN)),
       ("grelle_rpg_m", box(12, 4, (220, 220, 220, 255), edge=SIGN_RED)),
       ("rpg_grell/biggrell", box(14, 20, HAZARD_GRELL_GREEN, edge=(40, 80, 30, 255)))]
    + frames("rpg_grell/MegaGrell_Death_04", 12, lambda i, n: disc(16, (80, 150 - 8 * i, 60, 255 - 15 * i)))
    + frames("tank/tank_door01", 5, lambda i, n: box(16, 4 + 3 * i, (90, 90, 95, 255))))

HAZARD_BRAWLER_ART = (
    frames("fx/vigilors/red/super_base_01", 10, lambda i, n: box(8, 16, (250, 80 + 10 * i, 40, 220)))
    + frames("fx/vigilors/red/super_spiral_01", 10, lambda i, n: disc(16, (250, 160, 40 + 15 * i, 200)))
    + frames("grells/patroller/spawn_spray_01", 18, lambda i, n: box(12, 16, HAZARD_GRELL_GREEN,
                                                                     edge=(200, 60, 160 + 4 * i, 255)))
    + frames("grells/patroller/spawn_hiding_01", 13, lambda i, n: box(12, 4 + i, HAZARD_GRELL_GREEN))
    + [("grells/patroller/carry_land_01", box(12, 12, HAZARD_GRELL_GREEN)),
       ("grells/patroller/carry_walk_01", box(12, 16, HAZARD_GRELL_GREEN)),
       ("grells/patroller/spawn_cheer_06", box(12, 18, HAZARD_GRELL_GREEN, edge=WHITE))]
    + frames("props/bomb/bomb_01", 5, lambda i, n: disc(12, (40, 40, 45, 255), edge=(250, 200 - 30 * i, 40, 255))))


def add_hazard_art():
    for folder in ("Tesk/Industrial/Spike1", "Tesk/Murla", "backgrounds", "vfx", "rpg_grell", "tank"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in HAZARD_ART])
    for folder in ("fx/vigilors/red", "grells/patroller", "props/bomb"):
        os.makedirs(os.path.join(SPRITES, "brawler", folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, "brawler", [(name, name, rows) for name, rows in HAZARD_BRAWLER_ART])


# ---- the cave set, bunkers' pickups, wall turrets, generators and drillbits ---------------
# Sizes are gameplay where the objects' boxes are the pictures' sizes: the
# glimmer crystal (its height decides whether it is buried), the cave column
# (its box and contact width), the excavator's wheel (its saw contact) and the
# zapper posts.

def glimmer(i, n):
    rows = box(32, 64, (60, 170, 90, 255), edge=(20, 90, 40, 255))
    lit = 8 + 6 * i
    fill(rows, 4, lit, 28, min(64, lit + 6), (200, 255, 210, 255))
    return rows


def turret_frame(i, n):
    shades = [(70, 70, 80, 255), (200, 60, 50, 255), (110, 110, 120, 255)]
    return box(64, 64, shades[i], edge=(30, 30, 35, 255))


def drill_frame(i, n):
    rows = box(32, 32, (150, 150, 160, 255), edge=(60, 60, 70, 255))
    fill(rows, 4, 4 + 5 * i, 28, 6 + 5 * i, (230, 230, 240, 255))
    return rows


CAVE_AND_TURRET_ART = (
    frames("props/glimmer_crystal_01", 9, glimmer)
    + frames("props/crystals_shard_01", 2, lambda i, n: box(12, 16, (120, 230, 150, 255)))
    + [("Tesk/Murla/cave_column_1", lambda: box(48, 128, (110, 95, 80, 255), edge=(60, 50, 40, 255))),
       ("Tesk/Murla/cave_column_1_top", lambda: box(48, 40, (90, 78, 66, 255), edge=(60, 50, 40, 255))),
       ("excavator/ex_arm_l", lambda: box(80, 16, (220, 170, 40, 255), edge=(90, 70, 20, 255))),
       ("excavator/ex_arm_r", lambda: box(80, 16, (220, 170, 40, 255), edge=(90, 70, 20, 255))),
       ("excavator/ex_wheel", lambda: disc(32, (180, 180, 190, 255), (70, 70, 80, 255))),
       ("excavator/ex_arm_h", lambda: box(40, 40, (160, 120, 30, 255), edge=(80, 60, 10, 255))),
       ("backgrounds/greeblies_01", lambda: box(16, 64, (90, 100, 120, 255), edge=(200, 220, 255, 255))),
       ("backgrounds/greeblies_05_a", lambda: box(64, 32, (100, 110, 100, 255), edge=(50, 55, 50, 255))),
       ("Powerups/trovak_rocket", lambda: box(32, 32, (230, 60, 60, 255), edge=WHITE)),
       ("Powerups/trovak_double", lambda: box(32, 32, (60, 160, 230, 255), edge=WHITE)),
       ("Powerups/trovak_inv", lambda: box(32, 32, (240, 220, 60, 255), edge=WHITE))]
    + frames("red_tank/gr_tank_debri_1", 4, lambda i, n: box(16 + 4 * i, 12, (150, 40, 40, 255)))
    + frames("turrets/wall_turret_00", 3, turret_frame)
    + frames("turrets/wall_turret_chunk_00", 5, lambda i, n: box(12 + 2 * i, 12, (120, 90, 60, 255)))
    + frames("turrets/power_generator_00", 2,
             lambda i, n: box(32, 48, (80, 90, 100, 255), edge=((40, 255, 60, 255) if i else (30, 60, 30, 255))))
    + frames("props/drillbit_01", 5, drill_frame)
    + [("props/platform_01", lambda: box(64, 16, (120, 125, 130, 255), edge=(60, 62, 65, 255))),
       ("props/platform_02", lambda: box(64, 16, (110, 115, 120, 255))),
       ("props/pistons", lambda: box(16, 32, (170, 170, 175, 255), edge=(90, 90, 95, 255)))]
)


def add_cave_and_turret_art():
    for folder in ("props", "Tesk/Murla", "excavator", "backgrounds", "Powerups", "red_tank", "turrets"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw() if callable(draw) else draw)
                                          for name, draw in CAVE_AND_TURRET_ART])


# ---- flyers, mines, elevator ships, gates and towers, the beach --------------------------

SHIP_HULL = (120, 130, 150, 255)
SHIP_GLOW = (255, 255, 255, 200)
TOWER_STEEL = (170, 60, 50, 255)
PALM_GREEN = (40, 150, 60, 255)
PALM_BARK = (130, 90, 50, 255)


def mine_popup(frame, count):
    """The mine rising out of the ground: its body grows with the frame."""
    rows = canvas(32, 32)
    top = 31 - (frame + 1) * 30 // count
    fill(rows, 6, top, 26, 32, (80, 80, 90, 255))
    fill(rows, 14, top, 18, min(32, top + 4), (230, 40, 30, 255))
    return rows


def mine_running(frame, count):
    rows = canvas(32, 32)
    fill(rows, 6, 6, 26, 28, (80, 80, 90, 255))
    fill(rows, 4 + 4 * frame, 26, 8 + 4 * frame, 32, (200, 200, 210, 255))
    return rows


def tower():
    """A red lattice mast, 40 x 120: its box is twice this size."""
    rows = canvas(40, 120)
    fill(rows, 17, 0, 23, 120, TOWER_STEEL)
    for y in range(8, 120, 16):
        fill(rows, 6, y, 34, y + 3, TOWER_STEEL)
    return rows


FLYER_GATE_BEACH_ART = (
    frames("Tesk/Mine/mine_run/mine_run_0031", 6, mine_running)
    + frames("Tesk/Mine/mine_popup/mine_popup_0001", 20, mine_popup)
    + [("Tesk/Vehicles/g_ship_3", box(48, 32, SHIP_HULL, edge=(40, 40, 60, 255))),
       ("Tesk/Vehicles/g_ship_3_f2", box(48, 32, SHIP_GLOW)),
       ("Tesk/Vehicles/g_ship_3_f3", box(48, 32, (255, 255, 255, 160), edge=(255, 255, 255, 255))),
       ("Tesk/Vehicles/g_ship_3_f4", box(48, 32, (255, 255, 255, 160), edge=(200, 200, 255, 255))),
       ("elevator_flyer/particle_hexagon_empty", ring(32, (255, 255, 255, 255), 3)),
       ("elevator_flyer/laser_circle", disc(16, (255, 255, 255, 255))),
       ("vfx/green_beam", fill_box(8, 64, (80, 255, 140, 200))),
       ("entrance_05", ring(64, (120, 255, 160, 255), 8)),
       ("props/barrier", box(64, 24, (230, 200, 40, 255), edge=(40, 40, 40, 255))),
       ("props/office_1", box(48, 64, (160, 165, 175, 255), edge=(80, 80, 90, 255))),
       ("props/office_1b", box(48, 64, (140, 150, 170, 255), edge=(70, 70, 90, 255))),
       ("Tesk/Industrial/radio_tower_1", tower()),
       ("water/water_00", box(16, 4, (50, 110, 220, 255)))]
    + frames("backgrounds/dragon_rock_01", 2, lambda i, n: box(48, 40, (110 + 20 * i, 100, 90, 255), (60, 55, 50, 255)))
    + frames("backgrounds/fronds_01", 3, lambda i, n: box(16, 8, (PALM_GREEN[0], PALM_GREEN[1] + 20 * i, 60, 255)))
    + frames("backgrounds/p_trunk_01", 3, lambda i, n: box(8, 16, (PALM_BARK[0] + 15 * i, 90, 50, 255)))
    + frames("vfx/burn_1", 3, lambda i, n: disc(32, (255, 255, 255, 200 - 40 * i)))
)


def add_flyer_gate_and_beach_art():
    for folder in ("Tesk/Mine/mine_run", "Tesk/Mine/mine_popup", "Tesk/Vehicles", "Tesk/Industrial",
                   "elevator_flyer", "vfx", "props", "water", "backgrounds"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in FLYER_GATE_BEACH_ART])


# ---- the eye boss, its small eyes and the drop bomb's reticule ----------------------------

EYE_WHITE = (240, 236, 228, 255)
EYE_IRIS = (150, 40, 60, 255)
EYE_TENDRIL = (120, 70, 110, 255)
SMALL_EYE_GREEN = (120, 200, 90, 255)


def big_eye(look):
    """The eye's ball with its iris ahead (0), to the left (1) or to the right (2)."""
    rows = disc(64, EYE_WHITE, EYE_TENDRIL)
    shift = (0, -12, 12)[look]
    iris = disc(24, EYE_IRIS)
    for y in range(24):
        for x in range(24):
            if iris[y][x] != CLEAR:
                rows[20 + y][20 + shift + x] = iris[y][x]
    return rows


def tendrils(frame, side=0):
    """Three hanging strands below the eye; the hurt frames (4 to 7) spread them."""
    rows = canvas(64, 64)
    spread = 4 if frame >= 4 else 0
    for k, x0 in enumerate((22 - spread, 31, 40 + spread)):
        sway = (frame + k) % 4 - 1
        if side:
            x0 += 8 * side
        fill(rows, x0 + sway, 44, x0 + sway + 3, 64, EYE_TENDRIL)
    return rows


def small_eye(frame):
    """A small eye opening over the attack frames."""
    rows = disc(32, SMALL_EYE_GREEN, (40, 90, 30, 255))
    fill(rows, 10, 15 - min(frame, 6) // 2, 22, 17 + min(frame, 6) // 2, EYE_IRIS)
    return rows


EYE_BOSS_ART = (
    frames("bosses/eye/eye", 3, lambda i, n: big_eye(i))
    + frames("bosses/eye/tendril_01", 8, lambda i, n: tendrils(i))
    + [("bosses/eye/tendril_left", lambda: tendrils(0, -1)),
       ("bosses/eye/tendril_right", lambda: tendrils(0, 1)),
       ("bosses/eye/tendril_sphere", lambda: disc(16, EYE_TENDRIL)),
       ("flare_2", lambda: fill_box(64, 16, (255, 240, 200, 200))),
       ("vfx/ring_2", lambda: ring(32, (255, 120, 160, 255), 4)),
       ("bosses/blinkor/boss_blinkor_04", lambda: small_eye(0))]
    + frames("bosses/eye/boss_blinkor_attack_01", 7, lambda i, n: small_eye(i))
)  # the drop bomb's "reticule" is the worms' and bombs' (34 x 24)


def add_eye_boss_art():
    for folder in ("bosses/eye", "bosses/blinkor", "vfx"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw() if callable(draw) else draw)
                                          for name, draw in EYE_BOSS_ART])


# ---- the convoy's carriers, the convoy texts and the chase boss ----------------------------

CONVOY_CRYSTAL = (120, 255, 170, 255)
CONVOY_ARMOUR = (110, 120, 130, 255)
CONVOY_CONCRETE = (180, 175, 165, 255)
DROMBLE_SHELL = (220, 70, 40, 255)
DROMBLE_TAXI = (240, 200, 40, 255)


def crystal_turn(i, n):
    """The crystal's diamond, narrower as it turns edge-on."""
    half = max(2, int(round(14 * abs(math.cos(math.pi * i / n)))))
    rows = canvas(32, 32)
    for y in range(32):
        for x in range(32):
            if abs(x + 0.5 - 16) / half + abs(y + 0.5 - 16) / 16.0 <= 1.0:
                rows[y][x] = CONVOY_CRYSTAL
    return rows


def word_plate(width, colour):
    """A word's stand-in: a light plate with a coloured edge."""
    return box(width, 16, (250, 250, 250, 255), edge=colour)


def convoy_art():
    out = [("tank4", box(48, 24, CONVOY_ARMOUR, edge=(70, 75, 80, 255))),
           ("underground_base/sphere2", disc(16, (90, 90, 100, 255))),
           ("crystal/crystal", crystal_turn(0, 8)),
           ("text/reverse", word_plate(96, (60, 120, 255, 255))),
           ("text/time_01", word_plate(96, (60, 200, 120, 255))),
           ("text/time_02", word_plate(64, (60, 200, 120, 255))),
           ("text/ha", word_plate(32, (200, 60, 200, 255))),
           ("tb_target", box(16, 8, WHITE)),
           ("backgrounds/beach_01", fill_box(64, 4, (120, 120, 125, 255))),
           ("backgrounds/beach_02", fill_box(64, 4, (200, 200, 190, 255))),
           ("backgrounds/barrier_concrete3", box(48, 18, CONVOY_CONCRETE, edge=(230, 60, 40, 255))),
           ("backgrounds/barrier_concrete", box(48, 18, CONVOY_CONCRETE)),
           ("bosses/dromble/dromble_01", box(64, 52, DROMBLE_TAXI, edge=(40, 40, 40, 255))),
           ("bosses/dromble/dromble_02", box(64, 40, DROMBLE_SHELL)),
           ("bosses/dromble/dromble_03", disc(24, DROMBLE_SHELL)),
           ("HUD/slash", fill_box(4, 16, WHITE)),
           ("colon", fill_box(4, 12, WHITE))]
    out += [(numbered("Tesk/Crystal_Dirty_360/cd_360_", k + 1, 4), crystal_turn(k, 90)) for k in range(90)]
    out += [(numbered("crystal/crystal_", k + 1, 3), crystal_turn(k, 8)) for k in range(8)]
    # The boss bar's blinking icon, then one icon per hero colour two places after it.
    out += [("HUD/00a_icon", disc(16, DROMBLE_SHELL)), ("HUD/00a_icon_pad", disc(16, CLEAR))]
    out += [("HUD/00b_icon_" + name, disc(16, colour + (255,))) for name, colour in BIKE_COLOURS]
    return out


def add_convoy_art():
    images = []
    for name, rows in convoy_art():
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)) or os.path.join(SPRITES, BANK), exist_ok=True)
        images.append((name, name, rows))
    add_to_sprite_listing(SPRITES, BANK, images)


# ---- turret shots, towers and track hazards ----------------------------------------------

TOWER_GREY = (150, 150, 155, 255)
TOWER_EDGE = (70, 70, 78, 255)
TOWER_LIGHT = (255, 60, 40, 255)
SHIELD_BLUE = (120, 170, 255, 120)
HATCH_STEEL = (95, 100, 110, 255)
HATCH_DARK = (20, 20, 24, 255)
FIREBALL_ORANGE = (255, 140, 30, 255)
MISSILE_BODY = (200, 200, 190, 255)


def tower_layer(k):
    """A tall tower slice; the second frame carries the lit warning lamp at its top."""
    rows = box(16, 48, TOWER_GREY, edge=TOWER_EDGE)
    if k == 1:
        fill(rows, 5, 1, 11, 6, TOWER_LIGHT)
    return rows


def wall_tile(k):
    rows = box(24, 48, (110, 110, 120, 255), edge=TOWER_EDGE)
    if k == 1:
        fill(rows, 4, 20, 20, 28, (80, 80, 90, 255))
    return rows


def hatch(k, count):
    """The ground hatch seen from above: its dark opening widens with the frame."""
    rows = box(32, 16, HATCH_STEEL, edge=TOWER_EDGE)
    half = int(14 * k / float(count - 1))
    if half > 0:
        fill(rows, 16 - half, 3, 16 + half, 13, HATCH_DARK)
    return rows


TOWER_AND_HAZARD_ART = (
    [("vfx/turret_shot_1", lambda: disc(16, (255, 120, 90, 255), edge=WHITE)),
     ("vfx/pmissile", lambda: box(16, 8, MISSILE_BODY, edge=(200, 40, 40, 255))),
     ("tower/tower_shield", lambda: fill_box(32, 32, SHIELD_BLUE))]
    + frames("vfx/turret_shot_2", 2, lambda i, n: disc(16, (80 + 60 * i, 200, 240, 255), edge=WHITE))
    + frames("tower/tower_1", 2, lambda i, n: tower_layer(i))
    + frames("tower/tower_wall_1", 2, lambda i, n: wall_tile(i))
    + frames("hatch/hatch_01", 11, hatch)
    + frames("bosses/brannoc/brannoc_fireball_01", 6,
             lambda i, n: disc(24, FIREBALL_ORANGE, edge=(255, 220 - 20 * i, 80, 255)))
    + frames("bosses/brannoc/firetrail/brannoc_fireball_destroyed_01", 10,
             lambda i, n: disc(16, (255, 150 - 10 * i, 40, 255 - 20 * i)))
)


def add_tower_and_hazard_art():
    for folder in ("vfx", "tower", "hatch", "backgrounds", "Tesk/Mine/mine_popup", "bosses/brannoc/firetrail"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    images = []
    for name, draw in TOWER_AND_HAZARD_ART:
        rows = draw() if callable(draw) else draw
        images.append((name, name, rows))
    add_to_sprite_listing(SPRITES, BANK, images)


# ---- the cockpit boss fight ---------------------------------------------------------------

FIGHT_HERO_COLOURS = [(234, 59, 44, 255), (92, 89, 234, 255), (102, 101, 107, 255), (236, 98, 235, 255),
                      (231, 202, 91, 255), (93, 197, 85, 255)]
FIGHT_BOSS_BODY = (70, 150, 210, 255)
FIGHT_BOSS_EDGE = (20, 50, 90, 255)
FIGHT_STEEL = (236, 236, 236, 255)


def fight_run(first, count, width, height, colour, edge):
    """A run of numbered frames (..._0001, _0002, ...) as boxes whose inner bar moves with the frame."""
    stem = first[:-4]
    out = []
    for i in range(count):
        rows = box(width, height, colour, edge=edge)
        y = (i * 3) % max(1, height - 4)
        fill(rows, 2, y, width - 2, y + 2, WHITE)
        out.append(("%s%04d" % (stem, int(first[-4:]) + i), rows))
    return out


def fight_boss_run(name, count):
    """The blinkor's frames: a body box with a bar that moves with the frame."""
    out = []
    for i in range(count):
        rows = box(32, 48, FIGHT_BOSS_BODY, edge=FIGHT_BOSS_EDGE)
        fill(rows, 4, 4 + i % 40, 28, 6 + i % 40, WHITE)
        out.append((name if i == 0 else "%s_f%d" % (name, i + 1), rows))
    return out


def cockpit_fight_art():
    art = []
    for k, colour in enumerate(FIGHT_HERO_COLOURS):
        art.append(("HUD/hicon_%02d" % k, disc(12, colour, edge=WHITE)))
    for k, colour in enumerate(FIGHT_HERO_COLOURS):
        art.append(("HUD/whicon_%02d" % k, disc(14, WHITE)))
    art.append(("HUD/psword_01", box(64, 12, FIGHT_STEEL, edge=(90, 90, 100, 255))))
    art.append(("HUD/psword_02", box(12, 12, FIGHT_STEEL)))
    art.append(("backgrounds/stormy_bkg", sky_picture((10, 14, 40, 255), (30, 30, 60, 255))))
    art.append(("text/power_sword_00", box(96, 16, (90, 90, 255, 255), edge=WHITE)))
    art += fight_run("colossar/KX_transform/KX_transform_0001", 40, 48, 48, (200, 200, 210, 255), FIGHT_BOSS_EDGE)
    art += fight_run("colossar/KX_sword_cine/KX_sword_cine_0001", 40, 48, 48, (90, 90, 255, 255), WHITE)
    for run, count in (("idle", 20), ("intro", 30), ("hit", 8), ("jump", 10), ("defeated", 31)):
        art += fight_boss_run("bosses/blinkor/Blinkor_V2/" + run, count)
    return art


def add_cockpit_fight_art():
    for folder in ("HUD", "backgrounds", "text", "colossar/KX_transform", "colossar/KX_sword_cine",
                   "bosses/blinkor/Blinkor_V2"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in cockpit_fight_art()])



# ---- the cockpit fight's opponents ---------------------------------------------------------

OPPONENT_BODY = {"blinkor": (70, 150, 210, 255), "brannoc": (200, 120, 40, 255), "serrakar": (150, 60, 200, 255),
                 "vexora": (60, 170, 120, 255)}

# (folder, first frame, frames, body): every run of the four kinds as long as the fight indexes it.
OPPONENT_RUNS = [
    ("bosses/blinkor/Blinkor_V2", "BQ_taunt/bq_taunt_0001", 40, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_Idle/blin_kor_idle_0001", 31, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_HoldAction/blin_kor_hold_action_0001", 16, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "BQ_AttackProjectiles/bq_attack_proj_0001", 31, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "HitRight/blin_kor_hit_reaction_0005", 21, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_StandRecover/blin_kor_stand_recover_0001", 31, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_Run/blin_kor_run_0001", 17, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_LungePunch/blin_kor_lunge_punch_0001", 14, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_LeapBackWindUp/blin_kor_wind_up_0001", 19, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_LeapBackWindUp/blin_kor_wind_up_fake", 1, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "1_HighJump/blin_kor_high_jump_0005", 19, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "BQ_weakened/bq_weakened_0001", 61, "blinkor"),
    ("bosses/blinkor/Blinkor_V2", "BQ_Defeated/bq_defeated_0001", 31, "blinkor"),
    ("bosses/eye", "boss_eye_01", 1, "blinkor"),
    ("bosses/brannoc", "Brannoc_Taunt/Brannoc_Taunt_0001", 40, "brannoc"),
    ("bosses/brannoc", "Brannoc_idle/Brannoc_Idle_0001", 31, "brannoc"),
    ("bosses/brannoc", "BN_Attack_Projectiles/bn_attack_proj_0001", 31, "brannoc"),
    ("bosses/brannoc", "firesword/brannoc_fire_fx_01", 14, "brannoc"),
    ("bosses/brannoc", "BN_weakened/bn_weakened_0001", 60, "brannoc"),
    ("bosses/brannoc", "BN_defeated/bn_defeated_0001", 31, "brannoc"),
    ("bosses/brannoc", "Brannoc_StandRecover/Brannoc_StandRecover_0001", 31, "brannoc"),
    ("bosses/brannoc", "Brannoc_HitReaction/Brannoc_HitReaction_0004", 27, "brannoc"),
    ("bosses/brannoc", "G_HitReaction_0006", 1, "brannoc"),
    ("bosses/brannoc", "Brannoc_RunCharge/Brannoc_RunCharge_0001", 17, "brannoc"),
    ("bosses/brannoc", "strikel/strike_l_0001", 14, "brannoc"),
    ("bosses/brannoc", "WindUp_L/windup_l_0001", 31, "brannoc"),
    ("bosses/brannoc", "WindUp_L/windup_l_fake", 1, "brannoc"),
    ("bosses/brannoc", "Brannoc_HighJump/Brannoc_HighJump_0005", 19, "brannoc"),
    ("bosses/serrakar", "QR_HIGH_RES/QR_idle/Skarn_Idle_0001", 61, "serrakar"),
    ("bosses/serrakar", "P_Skarn_LaunchMissiles/P_Skarn_LaunchMissiles_0000", 82, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/QR_weakened/QR_weakened_0001", 60, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/Skarn_Defeated/Skarn_defeated_0001", 31, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/Skarn_StandRecover/Skarn_StandRecover_0001", 31, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/Skarn_HitReaction/Skarn_HitReaction_0004", 27, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/Skarn_RunCharge/Skarn_RunCharge_0001", 16, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/QR_LungwSwipe/qr_lunge_swipe_0001", 14, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/QR_LeapBackClaw/qr_leap_back_claw_0001", 39, "serrakar"),
    ("bosses/serrakar", "QR_HIGH_RES/Skarn_HighJump/Skarn_HighJump_0005", 19, "serrakar"),
    ("colossar", "KX_victory/KX_victory_0001", 71, None),
    ("hud", "hitcombo_4_01", 10, None),
]


def opponent_run(folder, first, count, body):
    """Numbered frames after `first` (its trailing digits keep their width), a
    body box whose bar moves with the frame; single pictures keep their name."""
    digits = len(first) - len(first.rstrip("0123456789"))
    stem, start = first[:len(first) - digits], int(first[len(first) - digits:] or 0)
    colour = OPPONENT_BODY.get(body, (200, 200, 210, 255))
    out = []
    for i in range(count):
        rows = box(32, 48, colour, edge=FIGHT_BOSS_EDGE)
        fill(rows, 4, 4 + i % 40, 28, 6 + i % 40, WHITE)
        name = first if count == 1 else "%s%0*d" % (stem, digits, start + i)
        out.append((folder + "/" + name, rows))
    return out


def add_cockpit_opponent_art():
    art = []
    for folder, first, count, body in OPPONENT_RUNS:
        art += opponent_run(folder, first, count, body)
    for name, _ in art:
        os.makedirs(os.path.join(SPRITES, BANK, os.path.dirname(name)), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in art])


# ---- the waypoint drones ------------------------------------------------------------------

DRONE_ART = [
    ("flyer/flyer", lambda: ring(32, (150, 230, 255, 255), 3)),  # the rotor, spinning
    ("flyer/flyer_0", lambda: disc(24, (70, 110, 150, 255), edge=(20, 40, 60, 255))),  # the body
]


def add_drone_art():
    os.makedirs(os.path.join(SPRITES, BANK, "flyer"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in DRONE_ART])



# ---- the trovak-brannoc and wattlor-clukka fights -------------------------------------------

BRANNOC_FIGHT_BODY = (150, 70, 40, 255)
BRANNOC_FIGHT_EDGE = (60, 20, 10, 255)
BRANNOC_FIGHT_SMASH = (200, 90, 40, 255)
CLUKKA_FIGHT_BODY = (230, 200, 120, 255)
CLUKKA_FIGHT_EDGE = (110, 80, 30, 255)
WATTLOR_FIGHT_BODY = (90, 160, 70, 255)
DESERT_FIGHT_GROUND = (196, 160, 110, 255)


def brannoc_fight_art():
    """The brannoc's frames (each a little lighter than the last so neighbours
    differ), the clukka and its runner, the ground texture a crater removes,
    and the chevron that points at a boss to shoot."""
    def shade(colour, i):
        return tuple(min(255, c + 4 * i) for c in colour[:3]) + (255,)
    art = frames("bosses/brannoc/test_1", 3, lambda i, n: box(48, 32, shade(BRANNOC_FIGHT_BODY, i),
                                                               edge=BRANNOC_FIGHT_EDGE))
    art += frames("bosses/brannoc/Brannoc_Flying_B/fb_0001", 29,
                  lambda i, n: box(32, 32, shade(BRANNOC_FIGHT_BODY, i), edge=BRANNOC_FIGHT_EDGE))
    art += frames("bosses/brannoc/GroundSmash/gs_0001", 53,
                  lambda i, n: box(32, 32, shade(BRANNOC_FIGHT_SMASH, i), edge=BRANNOC_FIGHT_EDGE))
    art += frames("bosses/wattlor_clukka/clukka_1", 3,
                  lambda i, n: box(40, 24, shade(CLUKKA_FIGHT_BODY, i), edge=CLUKKA_FIGHT_EDGE))
    art += frames("bosses/wattlor_clukka/WattlorSnelter_01", 2,
                  lambda i, n: box(32, 24, shade(WATTLOR_FIGHT_BODY, i), edge=WHITE))
    art += frames("backgrounds/desert_texture_01", 8, lambda i, n: fill_box(16, 16, shade(DESERT_FIGHT_GROUND, i)))
    chevron = [[WHITE if abs(x + 0.5 - 19) <= (y + 1) * 0.9 else CLEAR for x in range(38)] for y in range(21)]
    art.append(("chevron", chevron))
    return art


def add_brannoc_fight_art():
    for folder in ("bosses/brannoc/Brannoc_Flying_B", "bosses/brannoc/GroundSmash", "bosses/wattlor_clukka",
                   "backgrounds"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in brannoc_fight_art()])


# ---- the cockpit bosses' projectiles and their smoke -------------------------------------

EYE_SMOKE_GREY = (170, 170, 170, 220)
CURVE_MISSILE_BODY = (200, 200, 210, 255)

EYE_PROJECTILE_ART = (
    frames("bosses/vfx/smoke_01", 11,
           lambda i, n: disc(32, (EYE_SMOKE_GREY[0] - 8 * i, EYE_SMOKE_GREY[1] - 8 * i, EYE_SMOKE_GREY[2] - 8 * i,
                                  EYE_SMOKE_GREY[3] - 12 * i), edge=WHITE))
    + [("vfx/pmissile_2", box(24, 24, CURVE_MISSILE_BODY, edge=(220, 60, 40, 255)))]
)


def add_eye_projectile_art():
    for folder in ("bosses/vfx", "vfx"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in EYE_PROJECTILE_ART])


# ---- the duels' boss outlines -------------------------------------------------------------
# Light silhouettes that the outline object tints; each anchor (the outline's
# pivot) lies near the middle of the picture's bottom edge.

BOSS_OUTLINE_ART = [
    ("bosses/brannoc/b_outline", lambda: box(430, 340, (250, 250, 240, 255), edge=(200, 200, 190, 255))),
    ("bosses/serrakar/s_outline", lambda: box(344, 280, (240, 250, 240, 255), edge=(190, 200, 190, 255))),
    ("bosses/blinkor/bq_outline", lambda: box(350, 300, (250, 240, 250, 255), edge=(200, 190, 200, 255))),
]


def add_boss_outline_art():
    for folder in ("bosses/brannoc", "bosses/serrakar", "bosses/blinkor"):
        os.makedirs(os.path.join(SPRITES, BANK, folder), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in BOSS_OUTLINE_ART])
# ---- the flying brannoc -------------------------------------------------------------------

FLYING_BRANNOC_WINGS = (150, 60, 40, 255)
FLYING_BRANNOC_EDGE = (50, 20, 10, 255)
FLYING_BRANNOC_FIRE = (255, 150, 30, 255)

# Each strip as (first image, images): the numbered frames follow it in the bank.
# Flying B ("bosses/brannoc/Brannoc_Flying_B/fb_0001", 29) is the trovak-brannoc's
# table's: both fights fly it.
FLYING_BRANNOC_RUNS = [
    ("bosses/brannoc/Brannoc_Flying_A/brannoc_flying_A_0001", 31, FLYING_BRANNOC_WINGS),
    ("bosses/brannoc/transition_AtoB/ab_0001", 31, FLYING_BRANNOC_WINGS),
    ("bosses/brannoc/transition_back_2a/tb_0001", 29, FLYING_BRANNOC_WINGS),
    ("bosses/brannoc/SwordSlash/slash_0001", 15, FLYING_BRANNOC_WINGS),
    ("bosses/brannoc/firesword_2/brannoc_fire_fx_flying_01", 15, FLYING_BRANNOC_FIRE),
    ("bosses/brannoc/GroundSmash_2/bn_groundsmash_0001", 43, FLYING_BRANNOC_WINGS),
    ("bosses/brannoc/launch/launch_0001", 31, FLYING_BRANNOC_WINGS),
    ("bosses/brannoc/drag_r/dr_0001", 31, FLYING_BRANNOC_WINGS),
    ("bosses/brannoc/drag_l/drag_l_0001", 31, FLYING_BRANNOC_WINGS),
]


def flying_brannoc_run(first, count, colour):
    """A strip of numbered frames: the body box with a bar that moves with the frame."""
    digits = len(first) - len(first.rstrip("0123456789"))
    stem = first[:-digits]
    out = []
    for i in range(count):
        rows = box(32, 32, colour, edge=FLYING_BRANNOC_EDGE)
        fill(rows, 2, 2 + i % 28, 30, 4 + i % 28, WHITE)
        out.append(("%s%0*d" % (stem, digits, int(first[-digits:]) + i), rows))
    return out


def add_flying_brannoc_art():
    images = []
    for first, count, colour in FLYING_BRANNOC_RUNS:
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, first)), exist_ok=True)
        images += [(name, name, rows) for name, rows in flying_brannoc_run(first, count, colour)]
    add_to_sprite_listing(SPRITES, BANK, images)

# ---- the serrakar fight ---------------------------------------------------------------------

SERRAKAR_BODY = (150, 60, 200, 255)
SERRAKAR_EDGE = (60, 20, 90, 255)
SERRAKAR_WARRIOR = (60, 200, 80, 255)

# The machine's strips as (first image, images); "P_Skarn_LaunchMissiles" is the duels' table's.
SERRAKAR_RUNS = [
    ("bosses/serrakar/P_Skarn_LaserBlast/P_Skarn_LaserBlast_0000", 119),
    ("bosses/serrakar/Skarn_RunCharge/Skarn_RunCharge_0001", 16),
    ("bosses/serrakar/Skarn_LungeForwardLash_L/Skarn_LungeForwardLash_L_0001", 44),
    ("bosses/serrakar/Skarn_KnockBackSlide/Skarn_KnockBackSlide_0001", 10),
    ("bosses/serrakar/QR_weakened/QR_weakened_0001", 60),
    ("bosses/serrakar/QR_Taunt/qr_taunt_0001", 42),
]


def serrakar_fight_art():
    """The machine's strips (the body box with a bar that moves with the frame), its
    shield (a soft green disc), the warrior "entrance_04" (a green figure on a clear
    ground) and the beach's sky "backgrounds/skarn_bkg_a"."""
    out = []
    for first, count in SERRAKAR_RUNS:
        digits = len(first) - len(first.rstrip("0123456789"))
        for i in range(count):
            rows = box(16, 16, SERRAKAR_BODY, edge=SERRAKAR_EDGE)
            fill(rows, 2, 2 + i % 12, 14, 4 + i % 12, WHITE)
            out.append(("%s%0*d" % (first[:-digits], digits, int(first[-digits:]) + i), rows))
    out.append(("bosses/serrakar/qr_shield", disc(32, (120, 255, 120, 255), edge=(60, 160, 60, 255))))
    warrior = canvas(16, 16)
    fill(warrior, 6, 2, 10, 14, SERRAKAR_WARRIOR)
    fill(warrior, 4, 5, 12, 7, SERRAKAR_WARRIOR)
    out.append(("entrance_04", warrior))
    out.append(("backgrounds/skarn_bkg_a", sky_picture((140, 120, 160, 255), (230, 190, 170, 255))))
    return out


def add_serrakar_fight_art():
    images = []
    for name, rows in serrakar_fight_art():
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)) or os.path.join(SPRITES, BANK), exist_ok=True)
        images.append((name, name, rows))
    add_to_sprite_listing(SPRITES, BANK, images)


# ---- the underground base -----------------------------------------------------------------
# The hall's pieces in bank order: the door (ubase_02) with the shaft's wall
# pair (ubase_03, ubase_04) after it and its two frames three and four after
# it (ubase_05, ubase_06); the node sphere's seven glow steps and the red glow's
# three; the numbered runs of the core's beam and the flyer's wings.

UBASE_METAL = (95, 100, 110, 255)
UBASE_EDGE = (45, 48, 55, 255)
UBASE_GLOW = (120, 160, 255, 255)


def underground_base_art():
    out = [
        ("underground_base/ubase_02", box(64, 64, (110, 105, 95, 255), edge=(60, 55, 50, 255))),
        ("underground_base/ubase_03", box(32, 64, (70, 72, 78, 255), edge=UBASE_EDGE)),
        ("underground_base/ubase_04", box(32, 64, (60, 62, 68, 255), edge=UBASE_EDGE)),
        ("underground_base/ubase_05", box(64, 16, (130, 120, 90, 255), edge=UBASE_EDGE)),
        ("underground_base/ubase_06", box(64, 16, (150, 135, 80, 255), edge=UBASE_EDGE)),
        ("underground_base/ubase_07", box(16, 64, (150, 150, 160, 255), edge=UBASE_EDGE)),
        ("underground_base/ubase_08", box(16, 64, (230, 230, 180, 255))),
        ("underground_base/cross_section", box(64, 32, (50, 52, 58, 255), edge=UBASE_EDGE)),
        ("underground_base/floor4", box(32, 32, (85, 88, 92, 255), edge=(60, 62, 66, 255))),
        ("underground_base/floor2", box(64, 64, (75, 70, 65, 255), edge=(40, 38, 35, 255))),
        ("underground_base/bwall_00", box(32, 32, UBASE_METAL, edge=UBASE_EDGE)),
        ("underground_base/pillar2", box(16, 64, (120, 125, 135, 255), edge=UBASE_EDGE)),
        ("underground_base/gsphere", disc(16, (140, 150, 170, 255), UBASE_EDGE)),
        ("underground_base/sphere_z", disc(16, WHITE)),
    ]
    out += frames("underground_base/sphere", 7, lambda i, n: disc(32, (200, 60 + 20 * i, 60, 255), None, 8 + i))
    out += [("underground_base/add_sphere_%d" % (4 + i), disc(32, (255, 255, 255, 160 - 40 * i))) for i in range(3)]
    out += [(numbered("Tesk/Energy_beam_2/eb_", k + 1, 4), box(16, 64, (140, 180, 255, 200 - k))) for k in range(60)]
    out += [
        ("Tesk/Energy_sphere/es_0001", disc(64, UBASE_GLOW, WHITE)),
        ("select_chevron_e", box(16, 16, (255, 220, 40, 255))),
        ("select_chevron_f", box(16, 16, (255, 160, 20, 255))),
        ("HUD/go_small", box(32, 16, (60, 220, 60, 255), edge=WHITE)),
    ]
    out += [(numbered("beetle/wingy_", k + 1, 4), box(32, 32, (90, 110, 70, 255), edge=(40 + 6 * k, 50, 30, 255)))
            for k in range(30)]
    return out


def add_underground_base_art():
    images = underground_base_art()
    for name, _ in images:
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in images])



# ---- the harvester walker ------------------------------------------------------------------
# Its armour plates (a leg's thick lower plates, its upper plates, an arm's
# plates and the foot) and the saw on its foot, a ring of teeth.

HARVESTER_STEEL = (120, 110, 95, 255)
HARVESTER_EDGE = (60, 50, 40, 255)


def saw_ring():
    rows = disc(32, (200, 200, 210, 255), edge=(90, 90, 100, 255))
    fill(rows, 14, 0, 18, 32, (70, 70, 80, 255))
    return rows


HARVESTER_ART = [
    ("harvester/tharvester_02", lambda: box(32, 32, HARVESTER_STEEL, edge=HARVESTER_EDGE)),
    ("harvester/tharvester_03", lambda: box(32, 32, (150, 130, 90, 255), edge=HARVESTER_EDGE)),
    ("harvester/tharvester_04", lambda: box(16, 34, (90, 85, 80, 255), edge=HARVESTER_EDGE)),
    ("harvester/tharvester_05", lambda: box(32, 32, (100, 95, 85, 255), edge=(200, 160, 40, 255))),
    ("worm_7", saw_ring),
]


def add_harvester_art():
    os.makedirs(os.path.join(SPRITES, BANK, "harvester"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, draw()) for name, draw in HARVESTER_ART])


# ---- the intermissions: the power sword's sequence, the battle-machine run ----------------

# (first frame, frames, body colour) of the six heroes' side runs.
SIDE_RUNS = [
    ("trovaks/BlackTrovak/BlackTrovak_SideRun/black_trovak_SideRun_0001", 16, (40, 40, 48, 255)),
    ("trovaks/BlueTrovak/BlueTrovak_SideRun/BlueTrovak_SideRun_0001", 7, (40, 90, 230, 255)),
    ("trovaks/YellowTrovak/YellowTrovak_SideRun/YTrovak_SideRun_0001", 16, (240, 210, 40, 255)),
    ("trovaks/RedTrovak/RedTrovak_SideRun/zidu_SideRun_0001", 16, (220, 40, 40, 255)),
    ("trovaks/PinkTrovak/PinkTrovak_SideFly/PinkTrovak_SideFly_0001", 16, (240, 120, 200, 255)),
    ("trovaks/GreenTrovak/Skarn_SideRun/QRrun_0000", 16, (60, 200, 80, 255)),
]


def numbered_run(first, count, width, height, colour):
    """Frames after `first` (its trailing digits keep their width): a box whose bar moves with the frame."""
    digits = len(first) - len(first.rstrip("0123456789"))
    stem, start = first[:-digits], int(first[-digits:])
    out = []
    for i in range(count):
        rows = box(width, height, colour, edge=WHITE)
        y = 2 + (i * 3) % max(1, height - 6)
        fill(rows, 2, y, width - 2, y + 2, WHITE)
        out.append(("%s%0*d" % (stem, digits, start + i), rows))
    return out


def intermission_art():
    art = numbered_run("colossar/KX_sword_cine/KX_swordA_0001", 211, 48, 48, (90, 90, 255, 255))
    art += [(name, box(64, 36, (30 + 30 * k, 20, 60 + 20 * k, 255), edge=WHITE)) for k, (name, _) in
            enumerate(frames("colossar/bkg_1", 6, lambda i, n: None))]
    art.append(("backgrounds/trovak_intro_01", box(256, 4, (150, 120, 80, 255), edge=(110, 85, 55, 255))))
    for first, count, colour in SIDE_RUNS:
        art += numbered_run(first, count, 32, 32, colour)
    return art


def spectrum_art():
    out = []
    for i in range(96):
        hue = i / 96.0
        colour = tuple(int(127 + 127 * math.cos(2 * math.pi * (hue + k / 3.0))) for k in range(3)) + (255,)
        out.append(("colorspectrum/Sprites%04d" % (i + 1), box(24, 14, colour)))
    return out


def add_intermission_art():
    images = []
    for name, rows in intermission_art():
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)), exist_ok=True)
        images.append((name, name, rows))
    add_to_sprite_listing(SPRITES, BANK, images)
    os.makedirs(os.path.join(SPRITES, "menus", "colorspectrum"), exist_ok=True)
    add_to_sprite_listing(SPRITES, "menus", [(name, name, rows) for name, rows in spectrum_art()])


# ---- the older cockpit duels ----------------------------------------------------------------

# (folder, first frame, frames, body): the duels' boss pictures, the general's
# poses that the fight's runs lack, and the four warning messages.
DUEL_RUNS = [
    ("bosses/brannoc", "fall_01", 1, "brannoc"),
    ("bosses/serrakar", "skarn_01", 1, "serrakar"),
    ("bosses/vexora", "vexo_02", 1, "vexora"),
    ("bosses/brannoc", "BMoveHop/bmh_0005", 23, "brannoc"),
    ("bosses/brannoc", "KnockBackSlide/kb_0001", 12, "brannoc"),
    ("bosses/blinkor", "msg_00", 4, "blinkor"),
]


def add_cockpit_duel_art():
    art = []
    for folder, first, count, body in DUEL_RUNS:
        art += opponent_run(folder, first, count, body)
    for name, _ in art:
        os.makedirs(os.path.join(SPRITES, BANK, os.path.dirname(name)), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in art])


# ---- the coaster ride -----------------------------------------------------------------------
# The rail's run in bank order: the rail's two frames, the pillar, the brown
# section, the screen overlay (clear), the section's white start and its mark,
# three spare places, then the carriages (+10 to +12) and the first carriage's
# three (+13 to +15). The section's pieces are drawn at every slice of the run
# around the track, so each is a gate open in the middle: one after the other
# they make a tunnel that the ride looks through. Car grells idle in eight frames and throw in six (car 2
# in eight); the balloons count 8 per balloon left plus the four pop frames.

COASTER_COLOURS = [("red", (220, 40, 40, 255)), ("blue", (40, 110, 230, 255)), ("black", (50, 50, 50, 255)),
                   ("pink", (240, 120, 200, 255)), ("yellow", (240, 220, 40, 255)), ("green", (60, 200, 70, 255))]


def gate(size, fill, thickness):
    """A square frame `thickness` pixels wide around a clear middle."""
    return [[fill if min(x, y, size - 1 - x, size - 1 - y) < thickness else CLEAR for x in range(size)]
            for y in range(size)]


def coaster_ride_art():
    clear = [[CLEAR] * 8 for _ in range(8)]
    rail = [box(32, 8, (200, 200, 210, 255), edge=(90, 90, 100, 255)), box(32, 8, (180, 180, 190, 255)),
            box(8, 32, (150, 150, 160, 255)), gate(64, (200, 200, 200, 255), 6), clear,
            gate(64, WHITE, 6), gate(64, (250, 240, 200, 255), 6), clear, clear, clear,
            box(32, 20, (200, 60, 50, 255), edge=OUTLINE), box(32, 20, (210, 70, 60, 255), edge=OUTLINE),
            box(32, 20, (220, 80, 70, 255), edge=OUTLINE), box(32, 20, (230, 200, 60, 255), edge=OUTLINE),
            box(32, 20, (235, 205, 65, 255), edge=OUTLINE), box(32, 20, (240, 210, 70, 255), edge=OUTLINE)]
    out = frames("coaster/rail_00", len(rail), lambda i, n: rail[i])
    for car in (1, 2, 3):
        folder = "coaster/car_grell_%02d_VNT/car_grell_%02d_" % (car, car)
        out += frames(folder + "idle_01", 8, lambda i, n: box(48, 40, (120, 170 + 8 * i, 90, 255), edge=OUTLINE))
        out += frames(folder + "throw_01", 8 if car == 2 else 6,
                      lambda i, n: box(48, 40, (220, 150 + 10 * i, 60, 255), edge=OUTLINE))
    out += frames("coaster/grell_car_dead_02", 2, lambda i, n: disc(32, (120, 180, 90, 255), OUTLINE))
    for word, colour in COASTER_COLOURS:
        out.append(("props/rollercoaster/bullet_" + word, disc(8, colour, WHITE)))
        out.append(("props/rollercoaster/crosshair_" + word, ring(20, colour, 3, gap=4)))
    out += frames("grells/clown/balloon_01", 6, lambda i, n: disc(64, (130, 190, 100, 255), (250, 250, 250, 255), 20))
    out += frames("grells/clown/knockdown_03", 3, lambda i, n: disc(64, (110, 160, 90, 255), OUTLINE, 18))
    out += frames("props/balloons/balloons_1_01", 24, lambda i, n: disc(64, (230, 60 + 6 * i, 80, 255), None, 12))
    out += frames("props/balloons/flying_pie_01", 4, lambda i, n: disc(16, (250, 235, 200, 255), (160, 110, 60, 255)))
    out += frames("fx/impacts/fx_hit_small_01_02", 4, lambda i, n: disc(32, (255, 250, 220, 255 - 50 * i)))
    return out


def add_coaster_ride_art():
    images = coaster_ride_art()
    for name, _ in images:
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in images])


# ---- the hero's arrival beam ------------------------------------------------------------------
# By hero colour: the flash's nine frames (warp_12 on) and the beam's eleven (warp_01 on).

def character_warp_art():
    out = []
    for word, colour in COASTER_COLOURS:
        out += frames("fx/vigilors/%s/warp_12" % word, 9, lambda i, n, c=colour: disc(24, c, WHITE, 12 - i))
        out += frames("fx/vigilors/%s/warp_01" % word, 11, lambda i, n, c=colour: box(8, 32, c))
    return out


def add_character_warp_art():
    images = character_warp_art()
    for name, _ in images:
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in images])


# ---- the moonshot and the moon ----------------------------------------------------------------
# The starry sky and the moon, the combined robot's close-up and its lit frame
# (the heroes pose in their hero-select frames), the flare, the rockets' circles and sparkles; the
# villain queen's robot in two frames, the iris's blade and its centre prop;
# the villain general's burning patch.

def starry_sky():
    rows = [[CLEAR] * 240 for _ in range(135)]
    for k in range(160):
        x, y = (k * 97 + 13) % 240, (k * 61 + 7) % 135
        rows[y][x] = WHITE
    return rows


def moonshot_art():
    out = [("backgrounds/stars", starry_sky()),
           ("backgrounds/moon", disc(128, (230, 230, 215, 255), (180, 180, 170, 255)))]
    out += frames("moonshot/colossar_close", 2,
                  lambda i, n: box(96, 54, (90 + 100 * i, 90 + 100 * i, 110 + 100 * i, 255), edge=OUTLINE))
    out += [("flare_1", disc(32, (255, 255, 255, 160))),
            ("circle_5", disc(16, WHITE)),
            ("circle_6", box(16, 4, WHITE)),
            ("props/blade", box(48, 16, (170, 170, 180, 255), edge=(60, 60, 70, 255))),
            ("props/ending_prop_1", disc(32, (120, 40, 60, 255))),
            ("props/ending_prop_2", disc(32, (200, 180, 120, 255), OUTLINE)),
            ("backgrounds/crater_04", box(16, 60, (250, 140, 30, 220), edge=(250, 220, 60, 255)))]
    out += frames("props/rquessa_3", 2, lambda i, n: box(48, 64, (150 + 60 * i, 60, 160, 255), edge=OUTLINE))
    return out


def add_moonshot_art():
    images = moonshot_art()
    for name, _ in images:
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)) or os.path.join(SPRITES, BANK), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in images])


# ---- the cockpit tutorial's check boxes -----------------------------------------------------
# In bank order: the tick, the box it sits in, and the glow ring of the boxes' flourish.

def tick_mark():
    rows = canvas(16, 16)
    for i in range(4):
        fill(rows, 3 + i, 8 + i, 5 + i, 10 + i, (90, 255, 0, 255))
    for i in range(7):
        fill(rows, 7 + i, 10 - i, 9 + i, 12 - i, (90, 255, 0, 255))
    return rows


def add_tutorial_art():
    os.makedirs(os.path.join(SPRITES, BANK, "hud"), exist_ok=True)
    art = [("hud/tutorial_checkbox_00", tick_mark()),
           ("hud/tutorial_checkbox_01", box(16, 16, (20, 30, 40, 160), edge=WHITE)),
           ("hud/tutorial_checkbox_02", ring(16, WHITE, 2))]
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in art])


# ---- the hero select and the level-select map ------------------------------------------------
# The heroes by sprite number (1 red, 2 pink, 3 blue, 4 black, 5 yellow, 6
# green), ten idle frames each and their reflections; the floor shine's
# fifteen frames, the badges, the six number plates (players 1 to 6 in the
# hero colours' order), the map node's four
# frames and the 640 x 364 map; the earlier select's heroes and plates.

SELECT_HEROES = [(1, (234, 59, 44, 255)), (2, (236, 98, 235, 255)), (3, (92, 89, 234, 255)),
                 (4, (102, 101, 107, 255)), (5, (231, 202, 91, 255)), (6, (93, 197, 85, 255))]


def map_picture():
    rows = box(640, 364, (40, 90, 60, 255), edge=(20, 50, 30, 255))
    for k in range(0, 640, 80):
        fill(rows, k, 0, k + 2, 364, (60, 120, 80, 255))
    for k in range(0, 364, 80):
        fill(rows, 0, k, 640, k + 2, (60, 120, 80, 255))
    return rows


def select_art():
    out = []
    for number, colour in SELECT_HEROES:
        dim = tuple(c // 2 for c in colour[:3]) + (255,)
        out += frames("select/vigilor_%d" % number, 10,
                      lambda i, n, c=colour: box(32, 40, c, edge=OUTLINE))
        out += frames("select/reflections/rf_vigilor_%d" % number, 10, lambda i, n, c=dim: box(32, 40, c))
    out += frames("symbols/zshine_00", 15, lambda i, n: box(32, 20, (255, 255, 200, 255 - 12 * i)))
    for k in range(1, 7):
        out.append(("symbols/badge_%02d" % k, box(32, 20, SELECT_HEROES[k - 1][1], edge=WHITE)))
    out.append(("symbols/fbadge_05", box(32, 20, (236, 98, 235, 255), edge=WHITE)))
    out += frames("HUD/rs1p", 6, lambda i, n: box(16, 12, COASTER_COLOURS[i][1], edge=WHITE))
    out += frames("node_02", 4, lambda i, n: disc(12, (250, 210 + 10 * i, 60, 255), OUTLINE))
    out.append(("backgrounds/map_big", map_picture()))
    out.append(("black", box(8, 8, (0, 0, 0, 255))))
    out.append(("hud/goal_checkbox_01", box(10, 10, (40, 40, 40, 255), edge=WHITE)))
    out.append(("hud/tutorial_checkbox_00", box(10, 10, (60, 220, 60, 255))))
    out.append(("halvex/vigilor_7", box(32, 40, (234, 59, 44, 255), edge=WHITE)))
    for k, (_, colour) in zip(range(8, 12), [SELECT_HEROES[3], SELECT_HEROES[4], SELECT_HEROES[2], SELECT_HEROES[1]]):
        out.append(("halvex/vigilor_%02d" % k, box(32, 40, colour, edge=WHITE)))
    for k, (_, colour) in zip(range(1, 6), [SELECT_HEROES[3], SELECT_HEROES[4], SELECT_HEROES[0], SELECT_HEROES[1],
                                             SELECT_HEROES[2]]):
        out.append(("halvex/vigilor_%02d" % k, box(32, 40, colour, edge=OUTLINE)))
    out += frames("hud/font_score_1", 6, lambda i, n: box(8, 10, WHITE, edge=OUTLINE))
    out.append(("hud/font_p", box(8, 10, WHITE, edge=OUTLINE)))
    out.append(("choose", box(40, 10, (250, 250, 250, 255), edge=OUTLINE)))
    return out


def add_select_art():
    images = select_art()


# ---- the headquarters backdrop and the palace's titles -----------------------------------------
# Screen layers 640 wide that tile as they scroll: far back the city, then the headquarters drawn
# once, then a haze, a cloud strip and the sky's top, each clear where the ones behind show; the
# two titles as plates that the draw stretches to 4800 x 2700 world units.

HQ_SKY_TOP = (20, 24, 70, 255)
HQ_CLOUDS = (110, 70, 160, 200)
HQ_HAZE = (220, 120, 60, 110)
HQ_CITY = (40, 50, 80, 255)
HQ_CITY_WINDOWS = (200, 180, 90, 255)
HQ_GROUND = (50, 35, 30, 255)
HQ_BUILDING = (90, 100, 120, 255)
HQ_BUILDING_EDGE = (50, 55, 70, 255)
HQ_WINDOWS = (250, 230, 120, 255)


def headquarters_sky_top():
    """640 x 224: the night sky over the upper third, fading out below it."""
    rows = canvas(640, 224)
    for y in range(112):
        a = 255 if y < 80 else 255 - (y - 80) * 8
        fill(rows, 0, y, 640, y + 1, HQ_SKY_TOP[:3] + (max(a, 0),))
    return rows


def headquarters_clouds():
    """640 x 30: a row of long clouds with gaps between them."""
    rows = canvas(640, 30)
    for x0 in range(0, 640, 160):
        fill(rows, x0 + 10, 8, x0 + 120, 22, HQ_CLOUDS)
    return rows


def headquarters_city():
    """640 x 240: clear over its top quarter, the city's lit blocks, then the dark ground to the bottom."""
    rows = canvas(640, 240)
    city = box(640, 60, HQ_CITY, windows=HQ_CITY_WINDOWS)
    for y in range(60):
        rows[60 + y] = list(city[y])
    fill(rows, 0, 120, 640, 240, HQ_GROUND)
    return rows


def headquarters_building():
    """480 x 160: the headquarters' block with lit windows and a dome, clear above and beside it."""
    rows = canvas(480, 160)
    block = box(300, 90, HQ_BUILDING, edge=HQ_BUILDING_EDGE, windows=HQ_WINDOWS)
    for y in range(90):
        rows[70 + y][90:390] = block[y]
    dome = disc(80, HQ_BUILDING, HQ_BUILDING_EDGE)
    for y in range(40):
        for x in range(80):
            if dome[y][x] != CLEAR:
                rows[32 + y][200 + x] = dome[y][x]
    return rows


def headquarters_backdrop_art():
    return [("backgrounds/command_bkg_sky_top", headquarters_sky_top()),
            ("backgrounds/command_bkg_sky_mid", headquarters_clouds()),
            ("backgrounds/command_bkg_sky_bottom", fill_box(640, 24, HQ_HAZE)),
            ("backgrounds/command_bkg_01", headquarters_city()),
            ("backgrounds/command_bkg_03", headquarters_building()),
            ("text/intro_00", box(96, 54, (230, 190, 60, 255), edge=(120, 80, 20, 255))),
            ("text/intro_01", box(96, 54, (60, 190, 230, 255), edge=(20, 80, 120, 255)))]


def add_headquarters_backdrop_art():
    images = headquarters_backdrop_art()
    for name, _ in images:
        os.makedirs(os.path.dirname(os.path.join(SPRITES, BANK, name)), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in images])


# ---- the stages' collectables ---------------------------------------------------------------

SECRET_GOLD = (235, 190, 60, 255)
SECRET_VIOLET = (150, 70, 220, 255)
SECRET_SHINE = (225, 200, 255, 255)


def secret_gem():
    """The brannoc stage's collectable: a violet diamond in a gold ring, 32 x 32."""
    rows = canvas(32, 32)
    for y in range(32):
        for x in range(32):
            r = math.hypot(x + 0.5 - 16, y + 0.5 - 16)
            if 13 <= r < 16:
                rows[y][x] = SECRET_GOLD
            if abs(x + 0.5 - 16) + abs(y + 0.5 - 16) < 10:
                rows[y][x] = SECRET_SHINE if x < 16 and y < 16 else SECRET_VIOLET
    return rows


def pickup_sparkle(frame, count):
    """A four-pointed glint that turns and fades over the frames, 24 x 24."""
    rows = canvas(24, 24)
    a = math.pi / 4 * frame / count
    alpha = 255 - 20 * frame
    for step in range(-11, 12):
        for arm in (a, a + math.pi / 2):
            x, y = int(12 + step * math.cos(arm)), int(12 + step * math.sin(arm))
            if 0 <= x < 24 and 0 <= y < 24:
                rows[y][x] = (255, 255, 230, alpha)
    return rows


def add_secret_art():
    """The collectable "items/collectibles/collectible_08" of the brannoc stage and the
    sparkle "fx/fx_pickup_01" (eight frames) around it, in the brawler bank."""
    images = [("items/collectibles/collectible_08", secret_gem())] + frames("fx/fx_pickup_01", 8, pickup_sparkle)
    for name, _ in images:
        os.makedirs(os.path.dirname(os.path.join(SPRITES, "brawler", name)), exist_ok=True)
    add_to_sprite_listing(SPRITES, "brawler", [(name, name, rows) for name, rows in images])


if __name__ == "__main__":
    main()
