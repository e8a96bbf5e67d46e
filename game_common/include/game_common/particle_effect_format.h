// The packed particle effect file ("particles/<name>.xbd") and the emitter
// keys of its JSON source, shared by the game's loader, the packer and the
// effect editor's reader and writer.
//
//     u32 colour = particle_color_parse("ff0000ff");        // 0xFF0000FF, opaque red
//     char reason[96];
//     if (!particle_effect_check(payload, size, reason, sizeof reason)) ...refuse the file...
//
// The payload: a 36-byte effect header at offset 0, then emitter records of
// 568 bytes back to back and the texts they name, in any order the writer
// chooses. A string reference is an i32 counted from the reference's own
// address to nul-terminated text, then a word nobody reads; the emitter array
// reference is the same with the first record as its target. Colours are
// texts of hexadecimal digits. The check below is the one gate: what passes
// it is read without further bounds.
#pragma once

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/types.h"
#include "data/xbd.h"

enum : u32 {
  PARTICLE_EFFECT_HEADER_SIZE = 36,
  PARTICLE_EMITTER_RECORD_SIZE = 568,
  PARTICLE_EFFECT_MAX_EMITTERS = 9,
  PARTICLE_TEXT_CAPACITY = 32,  // kept texts: 31 characters and the nul
  PARTICLE_MATERIAL_LAST = 42,  // blend_mode is drawn as a material index, 0 to 42
};

// Effect header offsets.
enum : u32 {
  PFX_HEAD_EFFECT_NAME = 0,
  PFX_HEAD_NUM_EMITTERS = 8,
  PFX_HEAD_X = 12,
  PFX_HEAD_Y = 16,
  PFX_HEAD_Z = 20,
  PFX_HEAD_DRAW_ISOMETRIC = 24,
  PFX_HEAD_DRAW_BRAWLER = 25,
  PFX_HEAD_DRAW_3D = 26,
  PFX_HEAD_EMITTERS = 28,
};

// Emitter record offsets.
enum : u32 {
  PFX_EMITTER_NAME = 0,
  PFX_RENDER_QUEUE = 8,
  PFX_SPRITE_BANK = 12,
  PFX_BLEND_MODE = 16,
  PFX_SPRITE_NAME = 20,
  PFX_IMAGE = 28,
  PFX_NUM_FRAMES = 32,
  PFX_TICKS_PER_FRAME = 36,
  PFX_IMAGE_ORIGIN_X = 40,
  PFX_IMAGE_ORIGIN_Y = 44,
  PFX_DEPTH = 48,
  PFX_USE_BAKE_ANIM = 52,
  PFX_AUTO_DEPTH = 53,
  PFX_HFLIP = 54,
  PFX_VFLIP = 55,
  PFX_SCREENSPACE_OFFSET_X = 56,
  PFX_SCREENSPACE_OFFSET_Y = 60,
  PFX_SPAWN_FREEZE = 64,
  PFX_X = 68,
  PFX_Y = 72,
  PFX_Z = 76,
  PFX_DRAW_ISOMETRIC = 80,
  PFX_DRAW_BRAWLER = 81,
  PFX_DRAW_3D = 82,
  PFX_USE_COLOR_3 = 83,
  PFX_COLOR_3_START = 84,
  PFX_ADDITIVE = 88,
  PFX_COLOR_1 = 92,
  PFX_COLOR_2 = 100,
  PFX_COLOR_3 = 108,
  PFX_SCALE_X1 = 116,
  PFX_SCALE_Y1 = 120,
  PFX_SCALE_X2 = 124,
  PFX_SCALE_Y2 = 128,
  PFX_SIZE_BY_SPEED = 132,
  PFX_SPEED = 136,
  PFX_SPEED_DECAY = 140,
  PFX_THRUST = 144,
  PFX_DIRECTION = 148,
  PFX_DIRECTION_Z = 152,
  PFX_FACE_DIRECTION = 156,
  PFX_FACE_DIRECTION_ALWAYS = 157,
  PFX_ANGLE = 160,
  PFX_ANGLE_INCR = 164,
  PFX_LIFE = 168,
  PFX_GRAV_DELAY = 172,
  PFX_GRAV_XY_AMOUNT = 176,
  PFX_GRAV_XY_DIRECTION = 180,
  PFX_VELOCITY_Z = 184,
  PFX_GRAVITY_Z = 188,
  PFX_BOUNCES = 192,
  PFX_BOUNCE_DECAY = 196,
  PFX_DEATH_ON_BOUNCE = 200,
  PFX_X_MIN = 204,
  PFX_X_MAX = 208,
  PFX_Y_MIN = 212,
  PFX_Y_MAX = 216,
  PFX_Z_MIN = 220,
  PFX_Z_MAX = 224,
  PFX_CONTINUOUS = 228,
  PFX_PARTICLES_PER_SECOND = 232,
  PFX_NOISE_FREQUENCY = 236,
  PFX_NOISE_SPEED = 240,
  PFX_NOISE_POSITION_AMOUNT = 244,
  PFX_NOISE_ROTATION_AMOUNT = 248,
  PFX_NOISE_SIZE_AMOUNT = 252,
  PFX_EMITTER_LIFE = 256,
  PFX_SHAPE_WIDTH = 260,
  PFX_SHAPE_HEIGHT = 264,
  PFX_SHAPE_RADIUS = 268,
  PFX_SHAPE_EDGE_SPAWN = 272,
  PFX_SHAPE = 276,
  PFX_SPRITE_MAP_LIFE = 280,
  PFX_DEATH_EFFECT = 284,
  PFX_BAKE_ANIM = 292,
  PFX_SPRITE_MAP_STRING = 300,
  PFX_EDITOR_SCALE_1_SYNC = 308,
  PFX_EDITOR_SCALE_2_SYNC = 309,
  PFX_EDITOR_DIRECTION_SPREAD = 312,
  // Modifiers (24 bytes: i32 mode, f32 min_2, max_2, min_3, max_3, dur_3) and
  // hue modifiers (28 bytes: i32 mode, f32 shift, then the same five).
  PFX_MOD_LIFE = 316,
  PFX_MOD_SPEED = 340,
  PFX_MOD_SPEED_DECAY = 364,
  PFX_MOD_THRUST = 388,
  PFX_MOD_ANGLE = 412,
  PFX_MOD_ANGLE_INCR = 436,
  PFX_MOD_HUE_C1 = 460,
  PFX_MOD_HUE_C2 = 488,
  PFX_MOD_HUE_C3 = 516,
  PFX_MOD_BOUNCE_DECAY = 544,
  PFX_NO_OFFSET = 0xFFFFFFFF,  // a key of the text form only
};

// ---- emitter keys ------------------------------------------------------------------

enum particle_key_kind_t : u8 {
  PFX_KEY_INT,     // i32 (particles_per_second: read as a number, truncated)
  PFX_KEY_FLOAT,   // f32
  PFX_KEY_BOOL,    // u8 0 or 1; a number counts as absent
  PFX_KEY_STRING,  // string reference, 31 characters kept
  PFX_KEY_COLOUR,  // string reference to colour text
};

struct particle_emitter_key_t {
  const char* key;
  particle_key_kind_t kind;
  u32 offset;         // in the packed record; PFX_NO_OFFSET for keys of the text form only
  f32 number;         // when absent (numbers and booleans)
  const char* text;   // when absent (strings and colours)
  u8 read;            // 0: the reader does not take it (it writes its own value)
};

#define PFX_I(name, off, def) {name, PFX_KEY_INT, off, (f32)(def), "", 1}
#define PFX_F(name, off, def) {name, PFX_KEY_FLOAT, off, (f32)(def), "", 1}
#define PFX_B(name, off, def) {name, PFX_KEY_BOOL, off, (f32)(def), "", 1}
#define PFX_S(name, off) {name, PFX_KEY_STRING, off, 0.0f, "", 1}
#define PFX_C(name, off, def) {name, PFX_KEY_COLOUR, off, 0.0f, def, 1}
// A modifier's six keys; a hue modifier's seven.
#define PFX_MOD(mode, stem, off, min2, max2, min3, max3, dur3)                                                     \
  PFX_I(mode, off, 0), PFX_F(stem "_2_min", off + 4, min2), PFX_F(stem "_2_max", off + 8, max2),                   \
      PFX_F(stem "_3_min", off + 12, min3), PFX_F(stem "_3_max", off + 16, max3), PFX_F(stem "_3_dur", off + 20, dur3)
#define PFX_HUE(c, off)                                                                                            \
  PFX_I("editor_mod_hue_shift_" c, off, 0), PFX_F("editor_hue_shift_" c "_1", off + 4, 0),                         \
      PFX_F("editor_hue_shift_" c "_2_min", off + 8, 0), PFX_F("editor_hue_shift_" c "_2_max", off + 12, 0),        \
      PFX_F("editor_hue_shift_" c "_3_min", off + 16, 0), PFX_F("editor_hue_shift_" c "_3_max", off + 20, 0),       \
      PFX_F("editor_hue_shift_" c "_3_dur", off + 24, 5)

// Every emitter key in the order the editor's writer writes them, with the
// reader's values when absent.
inline constexpr particle_emitter_key_t k_particle_emitter_keys[] = {
    {"emitter_name", PFX_KEY_STRING, PFX_EMITTER_NAME, 0.0f, "untitled", 1},
    {"render_queue", PFX_KEY_INT, PFX_RENDER_QUEUE, 3.0f, "", 0},
    PFX_I("sprite_bank", PFX_SPRITE_BANK, 2),
    PFX_I("blend_mode", PFX_BLEND_MODE, 2),
    PFX_S("sprite_name", PFX_SPRITE_NAME),
    PFX_I("image", PFX_IMAGE, 0),
    PFX_I("num_frames", PFX_NUM_FRAMES, 1),
    PFX_I("ticks_per_frame", PFX_TICKS_PER_FRAME, 10),
    PFX_F("image_origin_x", PFX_IMAGE_ORIGIN_X, 0.5),
    PFX_F("image_origin_y", PFX_IMAGE_ORIGIN_Y, 0.5),
    PFX_I("depth", PFX_DEPTH, 0),
    PFX_B("auto_depth", PFX_AUTO_DEPTH, 0),
    PFX_B("use_bake_anim", PFX_USE_BAKE_ANIM, 0),
    PFX_B("custom_blend_mode", PFX_NO_OFFSET, 0),
    PFX_B("hflip", PFX_HFLIP, 0),
    PFX_B("vflip", PFX_VFLIP, 0),
    PFX_F("screenspace_offset_x", PFX_SCREENSPACE_OFFSET_X, 0),
    PFX_F("screenspace_offset_y", PFX_SCREENSPACE_OFFSET_Y, 0),
    PFX_I("spawn_freeze", PFX_SPAWN_FREEZE, 0),
    PFX_F("x", PFX_X, 0),
    PFX_F("y", PFX_Y, 0),
    PFX_F("z", PFX_Z, 0),
    {"draw_isometric", PFX_KEY_BOOL, PFX_DRAW_ISOMETRIC, 0.0f, "", 0},
    {"draw_brawler", PFX_KEY_BOOL, PFX_DRAW_BRAWLER, 0.0f, "", 0},
    {"draw_3d", PFX_KEY_BOOL, PFX_DRAW_3D, 0.0f, "", 0},
    PFX_B("use_color_3", PFX_USE_COLOR_3, 0),
    PFX_F("color_3_start", PFX_COLOR_3_START, 0.5),
    PFX_B("additive", PFX_ADDITIVE, 0),
    PFX_C("color_1", PFX_COLOR_1, "FFFFFFFF"),
    PFX_C("color_2", PFX_COLOR_2, "00FFFFFF"),
    PFX_C("color_3", PFX_COLOR_3, "FFFFFFFF"),
    PFX_F("scale_x1", PFX_SCALE_X1, 0.5),
    PFX_F("scale_y1", PFX_SCALE_Y1, 0.5),
    PFX_F("scale_x2", PFX_SCALE_X2, 1),
    PFX_F("scale_y2", PFX_SCALE_Y2, 1),
    PFX_F("size_by_speed", PFX_SIZE_BY_SPEED, 0),
    PFX_F("speed", PFX_SPEED, 1),
    PFX_F("speed_decay", PFX_SPEED_DECAY, 0),
    PFX_F("thrust", PFX_THRUST, 0),
    PFX_F("direction", PFX_DIRECTION, 0),
    PFX_F("direction_z", PFX_DIRECTION_Z, 0),
    PFX_B("face_direction", PFX_FACE_DIRECTION, 0),
    PFX_B("face_direction_always", PFX_FACE_DIRECTION_ALWAYS, 0),
    PFX_F("angle", PFX_ANGLE, 0),
    PFX_F("angle_incr", PFX_ANGLE_INCR, 0),
    PFX_F("life", PFX_LIFE, 1),
    PFX_F("grav_delay", PFX_GRAV_DELAY, 0),
    PFX_F("grav_xy_amount", PFX_GRAV_XY_AMOUNT, 0),
    PFX_F("grav_xy_direction", PFX_GRAV_XY_DIRECTION, 90),
    PFX_F("velocity_z", PFX_VELOCITY_Z, 0),
    PFX_F("gravity_z", PFX_GRAVITY_Z, 0),
    PFX_B("bounces", PFX_BOUNCES, 0),
    PFX_F("bounce_decay", PFX_BOUNCE_DECAY, 0),
    PFX_I("death_on_bounce", PFX_DEATH_ON_BOUNCE, 0),
    PFX_F("x_min", PFX_X_MIN, 0),
    PFX_F("x_max", PFX_X_MAX, 342),
    PFX_F("y_min", PFX_Y_MIN, 0),
    PFX_F("y_max", PFX_Y_MAX, 192),
    PFX_F("z_min", PFX_Z_MIN, 0),
    PFX_F("z_max", PFX_Z_MAX, 1000),
    PFX_B("continuous", PFX_CONTINUOUS, 1),
    PFX_I("particles_per_second", PFX_PARTICLES_PER_SECOND, 60),
    PFX_F("noise_frequency", PFX_NOISE_FREQUENCY, 1),
    PFX_F("noise_speed", PFX_NOISE_SPEED, 0.01),
    PFX_F("noise_position_amount", PFX_NOISE_POSITION_AMOUNT, 0),
    PFX_F("noise_rotation_amount", PFX_NOISE_ROTATION_AMOUNT, 0),
    PFX_F("noise_size_amount", PFX_NOISE_SIZE_AMOUNT, 0),
    PFX_I("emitter_life", PFX_EMITTER_LIFE, 1),
    PFX_F("shape_width", PFX_SHAPE_WIDTH, 100),
    PFX_F("shape_height", PFX_SHAPE_HEIGHT, 100),
    PFX_F("shape_radius", PFX_SHAPE_RADIUS, 50),
    PFX_B("shape_edge_spawn", PFX_SHAPE_EDGE_SPAWN, 0),
    PFX_I("shape", PFX_SHAPE, 0),
    PFX_S("sprite_map_string", PFX_SPRITE_MAP_STRING),
    PFX_F("sprite_map_life", PFX_SPRITE_MAP_LIFE, 10),
    PFX_S("death_effect", PFX_DEATH_EFFECT),
    PFX_S("bake_anim", PFX_BAKE_ANIM),
    PFX_B("editor_scale_1_sync", PFX_EDITOR_SCALE_1_SYNC, 1),
    PFX_B("editor_scale_2_sync", PFX_EDITOR_SCALE_2_SYNC, 1),
    PFX_F("editor_direction_spread", PFX_EDITOR_DIRECTION_SPREAD, 6.2831898),
    PFX_MOD("editor_mod_life", "editor_life", PFX_MOD_LIFE, 0.5, 1.5, 0.5, 1.5, 2),
    PFX_MOD("editor_mod_speed", "editor_speed", PFX_MOD_SPEED, 0.5, 1, 0.5, 1, 1),
    PFX_MOD("editor_mod_speed_decay", "editor_speed_decay", PFX_MOD_SPEED_DECAY, 0, 1, 0, 1, 2),
    PFX_MOD("editor_mod_thrust", "editor_thrust", PFX_MOD_THRUST, 0, 5, 0, 5, 2),
    PFX_MOD("editor_mod_angle", "editor_angle", PFX_MOD_ANGLE, 0, 360, 0, 360, 2),
    PFX_MOD("editor_mod_angle_inc", "editor_angle_inc", PFX_MOD_ANGLE_INCR, -1, 1, -2, 2, 5),
    PFX_HUE("c1", PFX_MOD_HUE_C1),
    PFX_HUE("c2", PFX_MOD_HUE_C2),
    PFX_HUE("c3", PFX_MOD_HUE_C3),
    PFX_MOD("editor_mod_bounce_decay", "editor_bounce_decay", PFX_MOD_BOUNCE_DECAY, 0.5, 1, 0.5, 1, 5),
    // The editor's working copies: read, never written, never packed.
    PFX_F("editor_color_1_r", PFX_NO_OFFSET, 1), PFX_F("editor_color_1_g", PFX_NO_OFFSET, 1),
    PFX_F("editor_color_1_b", PFX_NO_OFFSET, 1), PFX_F("editor_color_1_a", PFX_NO_OFFSET, 1),
    PFX_F("editor_color_2_r", PFX_NO_OFFSET, 1), PFX_F("editor_color_2_g", PFX_NO_OFFSET, 1),
    PFX_F("editor_color_2_b", PFX_NO_OFFSET, 1), PFX_F("editor_color_2_a", PFX_NO_OFFSET, 0),
    PFX_F("editor_color_3_r", PFX_NO_OFFSET, 1), PFX_F("editor_color_3_g", PFX_NO_OFFSET, 1),
    PFX_F("editor_color_3_b", PFX_NO_OFFSET, 1), PFX_F("editor_color_3_a", PFX_NO_OFFSET, 1),
    PFX_F("editor_angle_radians", PFX_NO_OFFSET, 0), PFX_F("editor_direction_radians", PFX_NO_OFFSET, 0),
    PFX_F("editor_direction_z_radians", PFX_NO_OFFSET, 0), PFX_F("editor_grav_xy_direction", PFX_NO_OFFSET, 1.5708),
};

#undef PFX_I
#undef PFX_F
#undef PFX_B
#undef PFX_S
#undef PFX_C
#undef PFX_MOD
#undef PFX_HUE

inline constexpr u32 k_particle_emitter_key_count = sizeof k_particle_emitter_keys / sizeof k_particle_emitter_keys[0];

// ---- colour text -------------------------------------------------------------------

// Every hexadecimal digit of the text in turn (value x 16 + digit, kept to 32
// bits); every other character is skipped. "" gives 0.
inline u32 particle_color_parse(const char* text) {
  u32 value = 0;
  for (; text && *text; ++text) {
    char c = *text;
    u32 digit;
    if (c >= '0' && c <= '9') {
      digit = (u32)(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = (u32)(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = (u32)(c - 'A' + 10);
    } else {
      continue;
    }
    value = value * 16 + digit;
  }
  return value;
}

// ---- reading a checked payload --------------------------------------------------------

inline i32 particle_read_i32(const u8* at) {
  i32 v;
  memcpy(&v, at, 4);
  return v;
}
inline f32 particle_read_f32(const u8* at) {
  f32 v;
  memcpy(&v, at, 4);
  return v;
}
// The text a string reference names (the payload has been checked).
inline const char* particle_read_text(const u8* reference) {
  return (const char*)(reference + particle_read_i32(reference));
}

// ---- the check ----------------------------------------------------------------------

// The string reference at `reference` names text inside the payload that ends
// in a nul before the payload's end.
inline bool particle_text_ok(const u8* payload, u32 size, const u8* reference) {
  const u8* text = (const u8*)xbd_follow(payload, size, reference, 1);
  if (!text) return false;
  u64 room = (u64)(payload + size - text);
  return memchr(text, 0, room) != nullptr;
}

// True when the payload is a packed effect the game may trust: the header and
// every record inside it, every text reference inside with its nul, 0 to 9
// emitters, every float finite and every blend mode a material. Otherwise
// false with a short reason in `reason`.
inline bool particle_effect_check(const void* payload_in, u32 size, char* reason, u32 reason_size) {
  const u8* payload = (const u8*)payload_in;
  auto refuse = [&](const char* what, i32 emitter) {
    if (emitter < 0) {
      snprintf(reason, reason_size, "%s", what);
    } else {
      snprintf(reason, reason_size, "emitter %d: %s", emitter, what);
    }
    return false;
  };
  if (!payload || !xbd_at(payload, size, 0, PARTICLE_EFFECT_HEADER_SIZE)) return refuse("shorter than its header", -1);
  if (!particle_text_ok(payload, size, payload + PFX_HEAD_EFFECT_NAME)) return refuse("effect_name is out of bounds", -1);
  i32 count = particle_read_i32(payload + PFX_HEAD_NUM_EMITTERS);
  if (count < 0 || count > (i32)PARTICLE_EFFECT_MAX_EMITTERS) return refuse("num_emitters is not 0 to 9", -1);
  static const u32 k_head_floats[] = {PFX_HEAD_X, PFX_HEAD_Y, PFX_HEAD_Z};
  for (u32 offset : k_head_floats) {
    if (!isfinite(particle_read_f32(payload + offset))) return refuse("a header position is not finite", -1);
  }
  if (count == 0) return true;
  const u8* records =
      (const u8*)xbd_follow(payload, size, payload + PFX_HEAD_EMITTERS, (u64)count * PARTICLE_EMITTER_RECORD_SIZE);
  if (!records) return refuse("the emitter records run outside the file", -1);
  for (i32 e = 0; e < count; ++e) {
    const u8* record = records + (u64)e * PARTICLE_EMITTER_RECORD_SIZE;
    for (const particle_emitter_key_t& k : k_particle_emitter_keys) {
      if (k.offset == PFX_NO_OFFSET) continue;
      const u8* at = record + k.offset;
      if ((k.kind == PFX_KEY_STRING || k.kind == PFX_KEY_COLOUR) && !particle_text_ok(payload, size, at)) {
        return refuse("a text reference is out of bounds or unterminated", e);
      }
      if (k.kind == PFX_KEY_FLOAT && !isfinite(particle_read_f32(at))) return refuse("a float is not finite", e);
    }
    i32 blend = particle_read_i32(record + PFX_BLEND_MODE);
    if (blend < 0 || blend > (i32)PARTICLE_MATERIAL_LAST) return refuse("blend_mode names no material", e);
  }
  return true;
}
