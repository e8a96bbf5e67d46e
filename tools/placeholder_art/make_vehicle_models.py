#!/usr/bin/env python3
"""Writes the vehicle mode's placeholder models as glTF 2.0 text files, each
with its buffer as a base64 data URI, which the packer converts into
"gltf/<name>.xbd" and "gltf/<name>.bin":

- "bikes_intro_city" and "bikes_intro_beach" (and their "_green" copies):
  390 frames of a row of blocks sliding towards the camera, the scenery of the
  motorbike intro's fly-over (it shows frames 110 to 389, then cycles 1 to 389);
- "bunker": 60 frames; a wall, a roof that bobs, a door ("mk_dc_door", with
  "dc_" properties), a collision box "c_bunker" (no material, so never drawn)
  and a smoke emitter "mk_bullet_smoke" ("bullet_type" "smoke_trail");
- "building_explode_1": 40 frames of a tower whose upper floors drop and
  tilt, the building that collapses under the flying brannoc (its node
  pictures under the label "Tesk/Industrial/Debri");
- "flash_bike": 16 frames of a hover sled whose rider bobs, the grell
  squadron's sled (label "Tesk/Vehicles");
- "tower_1", "tower_2" and "tower_3": 24 frames of a rock tower six units
  high (the third wider) whose upper half drops into its base, frame 0
  standing (their node pictures under the label "Tesk/Murla");
- the road trucks under the label "Tesk/Vehicles": "monster_truck_idle" (6
  frames of a bouncing body on four wheels), "monster_truck_hit" (4, the body
  knocked back), "monster_truck_explode" (8, the body lifting off its wheels),
  "monster_truck_jump_1" to "_3" (6 each, the truck dropping in from three
  heights) and "oil_truck" (6, a cab and its tank).
- under the label "Tesk/Murla": "carrier" (60 frames of a transport hull
  whose two engine pods tilt forward with the frame, level at frame 29),
  "carrier_explode" (40 frames of the hull breaking in two and dropping) and
  "q_ground_trench_lift" (30 frames of a bridge deck rising out of a trench);
- the harvester walker's "harvester" (60 frames of its hull bobbing),
  "harvester_wheels" (30, a turning row of wheels) and "harvester_explode"
  (91, the hull's halves flying apart), under the label "Tesk/Murla".

Every node is a box mesh whose accessor holds exact min and max (x across,
y up, z along the track); every model has an animation with one key per
frame, as the game draws nothing of a model without one. A node's material
names its sprite "<label>/<material>" (label "backgrounds": bank 5); the
script draws those sprites into the colossar sprite list too, with the
levels' sky "backgrounds/desert_03".

Run it from the repository root:

    python3 tools/placeholder_art/make_vehicle_models.py
"""
import base64
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import add_to_sprite_listing  # noqa: E402

OUT = "assets/gltf"
SPRITES = "assets/sprites"
BANK = "colossar"
FLOAT = 5126


class Model:
    def __init__(self):
        self.data = bytearray()
        self.accessors, self.views, self.nodes, self.meshes = [], [], [], []
        self.materials, self.channels, self.samplers = [], [], []
        self.material_index = {}

    def accessor(self, values, kind, bounds=None):
        """Float values packed into a view of their own; kind VEC3 or VEC4 or SCALAR."""
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        flat = [v for item in values for v in (item if isinstance(item, (list, tuple)) else [item])]
        self.data += struct.pack("<%df" % len(flat), *flat)
        self.views.append({"buffer": 0, "byteOffset": start, "byteLength": len(flat) * 4})
        acc = {"bufferView": len(self.views) - 1, "componentType": FLOAT, "count": len(values), "type": kind}
        if bounds:
            acc["min"], acc["max"] = bounds
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def box(self, lo, hi):
        """A mesh whose one primitive's positions are the box's two corners (exact min and max)."""
        return self.accessor([lo, hi], "VEC3", (list(lo), list(hi)))

    def node(self, name, lo, hi, material=None, translation=None, rotation=None, scale=None, extras=None,
             mesh=True):
        node = {"name": name}
        if mesh:
            prim = {"attributes": {"POSITION": self.box(lo, hi)}}
            if material is not None:
                if material not in self.material_index:
                    self.material_index[material] = len(self.materials)
                    self.materials.append({"name": material})
                prim["material"] = self.material_index[material]
            self.meshes.append({"primitives": [prim]})
            node["mesh"] = len(self.meshes) - 1
        for key, value in (("translation", translation), ("rotation", rotation), ("scale", scale),
                           ("extras", extras)):
            if value is not None:
                node[key] = value
        self.nodes.append(node)
        return len(self.nodes) - 1

    def animate(self, node, path, values):
        """One key a frame (frame f at time f / 60), applied without blending."""
        times = self.accessor([f / 60.0 for f in range(len(values))], "SCALAR",
                              ([0.0], [(len(values) - 1) / 60.0]))
        out = self.accessor(values, "VEC4" if path == "rotation" else "VEC3")
        self.samplers.append({"input": times, "output": out, "interpolation": "LINEAR"})
        self.channels.append({"sampler": len(self.samplers) - 1, "target": {"node": node, "path": path}})

    def write(self, name):
        doc = {
            "asset": {"version": "2.0", "generator": "make_vehicle_models.py"},
            "scene": 0,
            "scenes": [{"nodes": list(range(len(self.nodes)))}],
            "nodes": self.nodes,
            "meshes": self.meshes,
            "materials": self.materials,
            "accessors": self.accessors,
            "bufferViews": self.views,
            "buffers": [{"byteLength": len(self.data),
                         "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(self.data)).decode()}],
            "animations": [{"channels": self.channels, "samplers": self.samplers}],
        }
        with open(os.path.join(OUT, name + ".gltf"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


def intro(name, material_prefix):
    """Two rows of blocks either side of the road, sliding towards the camera
    over 390 frames; a far tower that turns slowly. In the model's own small
    units: the fly-over draws it scaled 100 across and up, 20 along the track,
    and sizes its boxes 100 times, so the blocks stand 220 either side of the
    road, 80 wide, and come from about 3,000 ahead of the camera to 300."""
    m = Model()
    frames = 390
    for row in range(6):
        for side in (-1, 1):
            n = m.node("block_%d_%s" % (row, "l" if side < 0 else "r"), (-0.4, 0, -0.4),
                       (0.4, 1.2 + 0.2 * row, 0.4), material_prefix + ("block_a" if row % 2 else "block_b"))
            m.animate(n, "translation", [(side * 2.2, 0, -(20 * row + 120) + 0.3 * f) for f in range(frames)])
    tower = m.node("tower", (-0.6, 0, -0.6), (0.6, 4, 0.6), material_prefix + "tower", translation=[0, 0, -150])
    m.animate(tower, "rotation",
              [(0, 0, math.sin(f * math.pi / 780), math.cos(f * math.pi / 780)) for f in range(frames)])
    m.write(name)


def bunker():
    m = Model()
    frames = 60
    m.node("wall", (-100, 0, -20), (100, 80, 20), "bunker_wall")
    roof = m.node("roof", (-110, 0, -30), (110, 20, 30), "bunker_roof", translation=[0, 80, 0])
    m.animate(roof, "translation", [(0, 80 + 10 * math.cos(f * 2 * math.pi / frames), 0) for f in range(frames)])
    m.node("mk_dc_door", (-25, 0, -2), (25, 60, 2), "bunker_door", translation=[0, 0, -22],
           extras={"dc_health": "150", "dc_player_damage": "40", "dc_damage_per_hit": "25"})
    m.node("c_bunker", (-100, 0, -20), (100, 100, 20))
    m.node("mk_bullet_smoke", (0, 0, 0), (0, 0, 0), translation=[60, 100, 0], mesh=False,
           extras={"bullet_type": "smoke_trail", "bullet_interval": "90", "bullet_scale": "1.5"})
    m.write("bunker")


def building():
    m = Model()
    frames = 40
    m.node("base", (-2, 0, -1), (2, 3, 1), "building_block")
    top = m.node("top", (-2, 0, -1), (2, 4, 1), "building_top", translation=[0, 3, 0])
    m.animate(top, "translation", [(0.02 * f, 3 - 0.09 * f, 0) for f in range(frames)])
    m.write("building_explode_1")


def flash_bike():
    m = Model()
    frames = 16
    m.node("sled", (-0.6, 0, -0.4), (0.6, 0.3, 0.4), "flash_bike_sled")
    rider = m.node("rider", (-0.2, 0, -0.2), (0.2, 0.5, 0.2), "flash_bike_rider", translation=[0, 0.3, 0])
    m.animate(rider, "translation", [(0, 0.3 + 0.05 * math.sin(f * 2 * math.pi / frames), 0) for f in range(frames)])
    m.write("flash_bike")


def rock_tower(name, width):
    m = Model()
    frames = 24
    m.node("base", (-width, 0, -0.4), (width, 3, 0.4), "tower_base")
    top = m.node("top", (-0.8 * width, 0, -0.3), (0.8 * width, 3, 0.3), "tower_top", translation=[0, 3, 0])
    m.animate(top, "translation", [(0.03 * f, 3 - 0.125 * f, 0) for f in range(frames)])
    m.write(name)


def truck(name, frames, lift, knock=0.0):
    """A monster truck: a body over four wheels, in units of about 1 (the
    trucks are drawn scaled 100 across and up, 50 along the track). `lift`
    gives the body's rise per frame, `knock` its tilt back per frame."""
    m = Model()
    for side in (-1, 1):
        for end in (-1, 1):
            m.node("wheel_%d_%d" % (side, end), (-0.25, 0, -0.35), (0.25, 0.7, 0.35), "truck_wheel",
                   translation=[side * 0.8, 0, end * 1.1])
    body = m.node("body", (-0.9, 0, -1.4), (0.9, 0.8, 1.4), "truck_body", translation=[0, 0.6, 0])
    m.animate(body, "translation", [(0, 0.6 + lift(f), 0) for f in range(frames)])
    m.animate(body, "rotation", [(math.sin(knock * f / 2), 0, 0, math.cos(knock * f / 2)) for f in range(frames)])
    m.write(name)


def oil_truck():
    m = Model()
    frames = 6
    for end in (-1, 1):
        m.node("wheels_%d" % end, (-0.9, 0, -0.3), (0.9, 0.6, 0.3), "truck_wheel", translation=[0, 0, end * 1.6])
    cab = m.node("cab", (-0.9, 0, -0.6), (0.9, 1.2, 0.6), "oil_cab", translation=[0, 0.5, 1.6])
    m.animate(cab, "translation", [(0, 0.5 + 0.05 * (f % 2), 1.6) for f in range(frames)])
    m.node("tank", (-0.8, 0, -1.4), (0.8, 1.2, 1.4), "oil_tank", translation=[0, 0.6, -0.6])
    m.write("oil_truck")


def trucks():
    truck("monster_truck_idle", 6, lambda f: 0.08 * (f % 2))
    truck("monster_truck_hit", 4, lambda f: 0.04 * f, knock=0.15)
    truck("monster_truck_explode", 8, lambda f: 0.3 * f, knock=0.2)
    for k, height in enumerate((3.0, 4.0, 5.0)):
        truck("monster_truck_jump_%d" % (k + 1), 6, lambda f, h=height: h * (1 - f / 5.0))
    oil_truck()


def carrier():
    """The crystal carrier, in units of about 1 (drawn scaled 150 across, 75 up,
    150 along the track): a hull 3.9 across with an engine pod at each side.
    The game picks the frame from the carrier's speed, 29 at rest: the pods
    tilt back below that and forward above it."""
    m = Model()
    frames = 60
    m.node("hull", (-1.3, 0, -2.0), (1.3, 0.8, 2.0), "carrier_hull")
    for side in (-1, 1):
        pod = m.node("pod_%s" % ("l" if side < 0 else "r"), (-0.3, -0.3, -0.8), (0.3, 0.3, 0.8), "carrier_pod",
                     translation=[side * 1.6, 0.4, 0])
        tilt = [0.5 * (f - 29) / 30.0 for f in range(frames)]
        m.animate(pod, "rotation", [(math.sin(a / 2), 0, 0, math.cos(a / 2)) for a in tilt])
    m.write("carrier")


def carrier_explode():
    """The carrier's wreck: the hull in two halves drifting apart and dropping over 40 frames."""
    m = Model()
    frames = 40
    for side in (-1, 1):
        half = m.node("half_%s" % ("l" if side < 0 else "r"), (-0.65, 0, -2.0), (0.65, 0.8, 2.0), "carrier_hull",
                      translation=[side * 0.65, 0, 0])
        m.animate(half, "translation", [(side * (0.65 + 0.05 * f), -0.04 * f, 0) for f in range(frames)])
        m.animate(half, "rotation", [(0, 0, math.sin(side * 0.01 * f), math.cos(0.01 * f)) for f in range(frames)])
    m.write("carrier_explode")


def trench_lift():
    """A trench with a bridge deck that rises out of it over 30 frames, level with the road at the last."""
    m = Model()
    frames = 30
    for side in (-1, 1):
        m.node("wall_%s" % ("l" if side < 0 else "r"), (-0.2, -1.0, -1.0), (0.2, 0, 1.0), "trench_wall",
               translation=[side * 2.2, 0, 0])
    deck = m.node("deck", (-2.0, -0.2, -1.0), (2.0, 0, 1.0), "trench_deck", translation=[0, -1.0, 0])
    m.animate(deck, "translation", [(0, -1.0 + f / (frames - 1.0), 0) for f in range(frames)])
    m.write("q_ground_trench_lift")


def harvesters():
    """The harvester walker's models under the label "Tesk/Murla": its hull
    bobbing over 60 frames, its wheel row turning over 30, and its explosion
    (91 frames) of the hull's halves flying apart."""
    m = Model()
    hull = m.node("hull", (-2, 0, -1.2), (2, 1.5, 1.2), "harvester_hull", translation=[0, 2, 0])
    m.animate(hull, "translation", [(0, 2 + 0.1 * math.sin(f * math.pi / 30), 0) for f in range(60)])
    m.write("harvester")
    m = Model()
    wheels = m.node("wheels", (-2, 0, -0.4), (2, 0.8, 0.4), "harvester_wheel")
    m.animate(wheels, "rotation", [(math.sin(f * math.pi / 30), 0, 0, math.cos(f * math.pi / 30)) for f in range(30)])
    m.write("harvester_wheels")
    m = Model()
    for side in (-1, 1):
        half = m.node("half_%d" % side, (-1, 0, -1.2), (1, 1.5, 1.2), "harvester_hull", translation=[side, 2, 0])
        m.animate(half, "translation", [(side * (1 + 0.05 * f), 2 + 0.04 * f - 0.0006 * f * f, 0) for f in range(91)])
    m.write("harvester_explode")


def box(width, height, fill, edge):
    """A filled rectangle with a one-pixel edge."""
    return [[edge if x in (0, width - 1) or y in (0, height - 1) else fill for x in range(width)]
            for y in range(height)]


def desert_sky():
    """480 x 270: pale sky down to a band of dunes along the horizon."""
    rows = []
    for y in range(270):
        t = y / 269.0
        c = (int(150 + 90 * t), int(190 + 30 * t), int(230 - 60 * t), 255)
        if y >= 150:
            c = (214, 180, 120, 255) if (y // 6) % 2 else (200, 164, 104, 255)
        rows.append([c] * 480)
    return rows


def node_sprites():
    """The models' node pictures "backgrounds/<material>" and the sky."""
    images = [("backgrounds/desert_03", desert_sky())]
    images += [("backgrounds/bunker_wall", box(48, 24, (120, 130, 110, 255), (70, 80, 60, 255))),
               ("backgrounds/bunker_roof", box(48, 8, (80, 70, 60, 255), (40, 35, 30, 255))),
               ("backgrounds/bunker_door", box(16, 24, (150, 100, 50, 255), (90, 60, 30, 255))),
               ("Tesk/Industrial/Debri/building_block", box(16, 16, (140, 140, 150, 255), (60, 60, 70, 255))),
               ("Tesk/Industrial/Debri/building_top", box(16, 16, (120, 125, 140, 255), (50, 50, 60, 255))),
               ("Tesk/Vehicles/flash_bike_sled", box(24, 8, (200, 60, 40, 255), (90, 30, 20, 255))),
               ("Tesk/Vehicles/flash_bike_rider", box(8, 12, (90, 170, 70, 255), (40, 80, 40, 255))),
               ("Tesk/Murla/tower_base", box(16, 24, (130, 110, 90, 255), (70, 55, 40, 255))),
               ("Tesk/Murla/tower_top", box(16, 24, (150, 130, 100, 255), (80, 65, 45, 255))),
               ("Tesk/Vehicles/truck_wheel", box(8, 8, (40, 40, 44, 255), (10, 10, 12, 255))),
               ("Tesk/Vehicles/truck_body", box(24, 12, (200, 60, 40, 255), (100, 30, 20, 255))),
               ("Tesk/Vehicles/oil_cab", box(12, 12, (60, 90, 170, 255), (30, 45, 85, 255))),
               ("Tesk/Vehicles/oil_tank", box(24, 12, (190, 190, 200, 255), (90, 90, 100, 255))),
               ("Tesk/Murla/carrier_hull", box(24, 16, (110, 120, 135, 255), (50, 55, 65, 255))),
               ("Tesk/Murla/carrier_pod", box(8, 12, (200, 120, 40, 255), (100, 60, 20, 255))),
               ("Tesk/Murla/trench_wall", box(8, 16, (90, 80, 70, 255), (45, 40, 35, 255))),
               ("Tesk/Murla/trench_deck", box(24, 8, (150, 140, 120, 255), (75, 70, 60, 255))),
               ("Tesk/Murla/harvester_hull", box(32, 16, (120, 110, 95, 255), (60, 50, 40, 255))),
               ("Tesk/Murla/harvester_wheel", box(32, 8, (70, 70, 75, 255), (30, 30, 35, 255)))]
    tints = {"city_": (150, 150, 170), "city_green_": (110, 170, 120), "beach_": (220, 200, 150),
             "beach_green_": (150, 200, 130)}
    for prefix, (r, g, b) in tints.items():
        images += [("backgrounds/%sblock_a" % prefix, box(16, 32, (r, g, b, 255), (r // 2, g // 2, b // 2, 255))),
                   ("backgrounds/%sblock_b" % prefix, box(16, 32, (g, b, r, 255), (g // 2, b // 2, r // 2, 255))),
                   ("backgrounds/%stower" % prefix, box(16, 48, (r // 2, g // 2, b, 255), (20, 20, 40, 255)))]
    return images


def main():
    os.makedirs(os.path.join(SPRITES, BANK, "backgrounds"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "Tesk", "Industrial", "Debri"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "Tesk", "Vehicles"), exist_ok=True)
    os.makedirs(os.path.join(SPRITES, BANK, "Tesk", "Murla"), exist_ok=True)
    add_to_sprite_listing(SPRITES, BANK, [(name, name, rows) for name, rows in node_sprites()])
    os.makedirs(OUT, exist_ok=True)
    intro("bikes_intro_city", "city_")
    intro("bikes_intro_city_green", "city_green_")
    intro("bikes_intro_beach", "beach_")
    intro("bikes_intro_beach_green", "beach_green_")
    bunker()
    building()
    flash_bike()
    rock_tower("tower_1", 0.8)
    rock_tower("tower_2", 0.8)
    rock_tower("tower_3", 1.2)
    trucks()
    carrier()
    carrier_explode()
    trench_lift()
    harvesters()


if __name__ == "__main__":
    main()
