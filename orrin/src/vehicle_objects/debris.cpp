// Debris and ground scars: the short-lived pieces other objects leave when
// something breaks, lands or tears the ground. Tumbling pieces (35 rocks, 38
// rocks keeping their spawner's throw, 266 barrel scraps, 369 office chunks,
// 37 cave-ceiling rocks, 250 ground-wave rocks, 36 crystal shards and 125
// sign pieces) fly out, fall back under gravity and bounce; the desert gouge
// (33) and the road gouge (34) lie flat on the ground until the camera has
// passed them, and the road gouge bumps the bikes that ride over it.
//
// Per-type words: data2 (misc3) the chunk frame of 369 and the flip of the
// scars, data7 (misc5) the age in frames, data8 (misc6) the life of 35, 266
// and 369 or the sprite frame of 36 and 125, data10 (misc8) the sprite 266
// chose. tx is a piece's draw scale, tz its ground line.
#include <math.h>

#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  PIECE_MAX_AGE = 180,
  PIECE_SINK_FRAMES = 255,
  CRYSTAL_LEVEL = 17,
  SHARD_FRAMES = 5,
  SIGN_FRAMES = 3,
  BARREL_PIECES = 4,
  CHUNK_FRAMES = 5,
  BIKE_GOUGE_LEVEL = 3,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 DARK_SHADOW_RGB = 50u | (40u << 8) | (80u << 16);

bool dark_shadow() { return (ss_shadow_color & 0x00FFFFFFu) == DARK_SHADOW_RGB; }
bool selvaine_level() { return ss_level_index == 34 || (ss_level_index >= 6 && ss_level_index <= 10); }

f32 camera_y(i32 camera) { return s_mcam[camera == 1 ? 1 : 0].y; }

// The removal test of a tumbling piece against camera c: behind the camera
// (already 400 ahead of it unless the players ride battle machines), past its
// life, or lying still on the ground.
bool piece_done(const mobj_t& m, i32 c, i32 life) {
  const f32 y = camera_y(c);
  const bool passed = ss_player_type == SS_PLAYER_TROVAK ? m.y > y : m.y > y - 400;
  return passed || m.misc5 > life || (fabsf(m.vz) < 1 && m.z == 0);
}

// The set-up every tumbling piece shares, in the order the random numbers are drawn.
void piece_throw(mobj_t& m) {
  m.vx = -20 + 40 * game_randf();
  m.vz = -10 - 20 * game_randf();
  m.vy = -20 + 40 * game_randf();
}

// Spin, scale (grown by the spawner's r), age, life and ground line. A
// spawner's own scale, where the type keeps one, is varied instead of replaced.
void piece_spin_and_life(mobj_t& m, bool vary_spawner_scale) {
  m.vr = -0.15f + 0.3f * game_randf();
  const f32 u = game_randf();
  m.tx = (vary_spawner_scale && m.tx != 0 ? m.tx - 0.05f + 0.1f * u : 0.1f + 0.3f * u) + m.r;
  m.misc5 = 0;
  m.misc6 = 240 + game_rand() % 120;
  m.tz = 0;
}

// Turn, move with damping, then gravity; returns the height at the frame's start.
f32 piece_move(mobj_t& m, f32 gravity) {
  const f32 h = m.z;
  m.r += m.vr;
  m.x += m.vx;
  m.vx *= 0.95f;
  m.y += m.vy;
  m.vy *= 0.95f;
  m.z += m.vz;
  m.vz += gravity;
  return h;
}

// A bounce off the ground line: up at 0.4 of the fall, spin damped and maybe
// reversed, the sideways speed kept between +0.2 and -1.4 of itself. The
// position is not corrected.
void piece_bounce(mobj_t& m) {
  m.vz = -0.4f * m.vz;
  m.vr *= 0.6f;
  if (game_rand() % 2 == 0) m.vr = -m.vr;
  m.vx -= 0.8f * m.vx + 1.6f * m.vx * game_randf();
}

void piece_draw(i32 sprite, const mobj_t& m, f32 h, f32 s) {
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, m.r, m.x, m.y, h, 135 * s, 110 * s, 270 * s, 220 * s, WHITE,
                        SS_EFFECT_FOG, 0, 0, 0);
}

void piece_shadow(const mobj_t& m) {
  if (m.z > -1) return;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "circle"), 1, 0, m.x, m.y - 1, -16, 31.9f,
                        5.8f, 65.25f, 8.7f, ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}

// A piece drawn flat to the screen at its projected size (36 and 125).
void piece_draw_screen(i32 sprite, const mobj_t& m, f32 h) {
  const mcam_projection_t p = mcam_project(mcam_active_index(), m.x, m.y, h, m.r);
  ss_draw_screen_sprite_ex(SCREEN_QUEUE, ss_sprite_bank, sprite, 1, (u16)p.depth, p.sx, p.sy, 50, 50, p.angle,
                           1.3f * p.scale, 1.3f * p.scale, 0, 0, WHITE);
}

// Frame k of a run of n, held to 0..n-1 (a loaded record may hold any word).
i32 frame_of(const char* first, i32 k, i32 n) {
  const i32 base = ss_sprite_cached(ss_sprite_bank, first);
  return base < 0 ? -1 : base + (k >= 0 && k < n ? k : 0);
}

i32 debris_rock_sprite() {
  if (selvaine_level()) return ss_sprite_cached(ss_sprite_bank, "selvaine/small_rock");
  if (dark_shadow()) return ss_sprite_cached(ss_sprite_bank, "Tesk/Murla/c_rock_1");
  return ss_sprite_cached(ss_sprite_bank, ss_level_index == 14 ? "small_rock" : "small_rock_tg");
}

// The tumbling skeleton of 35, 266 and 369; `removal` the camera of the removal test.
void tumble(i32 slot, i32 removal) {
  mobj_t& m = s_mobj[slot];
  const i32 act = mcam_active_index();
  const f32 cy = camera_y(act);
  if (m.y <= cy - ss_draw_distance || m.y >= cy + 500) {
    if (piece_done(m, act, PIECE_MAX_AGE)) mobj_clear(slot);
    return;
  }
  if (m.state == 1) {
    m.state = 2;
    piece_throw(m);
    piece_spin_and_life(m, m.type == MOBJ_TYPE_TROVAK_BARREL_DEBRIS);
    if (m.type == MOBJ_TYPE_TROVAK_BARREL_DEBRIS) {
      const i32 base = ss_sprite_cached(ss_sprite_bank, "Tesk/Murla/b_debri_1");
      const i32 piece = game_rand() % BARREL_PIECES;  // drawn whether or not the bank has the pieces
      m.misc8 = base < 0 ? -1 : base + piece;
    } else if (m.type == MOBJ_TYPE_DEBRIS_BUILDING) {
      m.misc3 = game_rand() % CHUNK_FRAMES;
      const f32 vx = (f32)(8 + game_rand() % 8);
      mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, -40, vx, 0.88f, 0.16f, 0);
    }
  }
  const f32 h = piece_move(m, 0.75f);
  if (m.misc5 > (i64)m.misc6 - PIECE_SINK_FRAMES) {
    m.tz += 0.2f;
    m.vz += 0.2f;
  }
  if (m.z > m.tz) piece_bounce(m);
  f32 s = m.tx;
  i32 sprite = -1;
  if (m.type == MOBJ_TYPE_DEBRIS_ROCK) {
    sprite = debris_rock_sprite();
    if (dark_shadow()) s = m.tx / 2;
  } else if (m.type == MOBJ_TYPE_TROVAK_BARREL_DEBRIS) {
    const i32 base = ss_sprite_cached(ss_sprite_bank, "Tesk/Murla/b_debri_1");
    sprite = base >= 0 && m.misc8 >= base && m.misc8 < base + BARREL_PIECES ? m.misc8 : base;
  } else {
    sprite = frame_of("props/office_chunk_01", m.misc3, CHUNK_FRAMES);
  }
  piece_draw(sprite, m, h, s);
  piece_shadow(m);
  m.misc5 += 1;
  if (piece_done(m, removal, m.misc6)) mobj_clear(slot);
}

// 36 and 125: no band, no life; gravity 1.25, and a bounce only at the
// track's sides for a piece its spawner let bounce.
void shard(i32 slot, i32 removal, const char* first, i32 frames) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.vx = -20 + 40 * game_randf();
    m.vz = -10 - 20 * game_randf();
    m.vy = m.type == MOBJ_TYPE_DEBRIS_SIGN ? -10 - 10 * game_randf() : -20 + 40 * game_randf();
    m.vr = -0.15f + 0.3f * game_randf();
    m.misc5 = 0;
    if (m.type == MOBJ_TYPE_DEBRIS_SIGN) {
      m.misc6 = game_rand() % SIGN_FRAMES;
      m.state = 2;
    } else {
      m.state = 3;
      m.misc6 = (slot + game_rand()) % SHARD_FRAMES;
    }
  }
  const f32 h = piece_move(m, 1.25f);
  if (m.z >= 0 && m.vz >= 0 && m.health != 0 && (m.x > 1300 || m.x < 200)) piece_bounce(m);
  piece_draw_screen(frame_of(first, m.misc6, frames), m, h);
  m.misc5 += 1;
  if (piece_done(m, removal, PIECE_MAX_AGE)) mobj_clear(slot);
}

// A crystal shard of the crystal desert at (x + dx, y + dy), the y offset drawn first.
bool gouge_shard(const mobj_t& m) {
  const f32 dy = game_randf_range(-5, 5);
  const f32 dx = game_randf_range(-m.vx / 2, m.vx / 2);
  return mobj_spawn(MOBJ_TYPE_OLM_CRYSTAL_SHARDS, 1, m.x + dx, m.y + dy, 0, 0, 2.0f, 0, 0) >= 0;
}

// Riding on the ground: no ride-in offset or speed, or the companion's own speed positive.
bool bike_on_ground(const trovak_t& t, const trovak_t& companion) {
  return (fabsf(t.fmisc1) < 0.0001f && fabsf(t.fmisc2) < 0.0001f) || companion.fmisc2 > 0;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_debris_rock) {
  (void)camera, (void)difficulty, (void)player_scale;
  tumble(slot, mcam_active_index());
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_barrel_debris) {
  (void)camera, (void)difficulty, (void)player_scale;
  tumble(slot, 0);
  return true;
}

MOBJ_BEHAVIOUR(mobj_debris_building) {
  (void)camera, (void)difficulty, (void)player_scale;
  tumble(slot, 0);
  return true;
}

// Becomes a debris rock past its set-up, keeping its spawner's throw; it neither moves nor draws this frame.
MOBJ_BEHAVIOUR(mobj_debris_rock_override) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  m.state = 2;
  m.type = MOBJ_TYPE_DEBRIS_ROCK;
  piece_spin_and_life(m, false);
  return true;
}

MOBJ_BEHAVIOUR(mobj_debris_rock_cave_ceiling) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vx = -20 + 40 * game_randf();
    m.vz = 8 * game_randf();
    m.vy = -20 + 40 * game_randf();
    m.vr = -0.15f + 0.3f * game_randf();
    m.tx = 0.05f + 0.2f * game_randf() + m.r;
    m.misc5 = 0;
  }
  const f32 h = piece_move(m, 0.75f);
  if (m.z > 0) piece_bounce(m);
  piece_draw(ss_sprite_cached(ss_sprite_bank, "Tesk/Murla/c_rock_1"), m, h, m.tx);
  piece_shadow(m);
  m.misc5 += 1;
  if (m.y > camera_y(0) - 400 || m.misc5 > PIECE_MAX_AGE) mobj_clear(slot);
  return true;
}

// Flung up by a ground wave and rising on: no bounce, no shadow.
MOBJ_BEHAVIOUR(mobj_ground_wave_rock) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vx = -2 + 4 * game_randf();
    m.vz = -40 - 20 * game_randf();
    m.vy = -2 + 4 * game_randf();
    m.vr = -0.15f + 0.45f * game_randf();
    m.tx = 0.25f + 3.5f * game_randf();
    m.misc5 = 0;
  }
  const f32 h = piece_move(m, -0.25f);
  piece_draw(ss_sprite_cached(ss_sprite_bank, selvaine_level() ? "selvaine/small_rock" : "small_rock"), m, h, m.tx);
  m.misc5 += 1;
  if (piece_done(m, 0, PIECE_MAX_AGE)) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_debris_crystal) {
  (void)camera, (void)difficulty, (void)player_scale;
  shard(slot, 0, "crystal/shard_01", SHARD_FRAMES);
  return true;
}

MOBJ_BEHAVIOUR(mobj_debris_sign) {
  (void)camera, (void)difficulty, (void)player_scale;
  shard(slot, mcam_active_index(), "backgrounds/turn_sign", SIGN_FRAMES);
  return true;
}

// The mark where something landed or was dragged: vx and vy its width and depth.
MOBJ_BEHAVIOUR(mobj_desert_gouge) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const bool crystals = ss_level_index == CRYSTAL_LEVEL;
  if (m.state == 1) {
    m.state = 2;
    const f32 s = m.r != 0 ? m.r : 1;
    m.vx = (420 + 120 * game_randf()) * s;
    m.vy = (90 + 30 * game_randf()) * s;
    m.x = m.x - 90 * game_randf() + 50;
    for (i32 i = 0; crystals && i < 5; ++i) {
      if (!gouge_shard(m)) break;
    }
  }
  const char* name = crystals                                         ? "backgrounds/desert_crater"
                     : ss_level_index == 12 || ss_level_index == 29 ? "backgrounds/desert_trail"
                                                                      : "backgrounds/desert_07";
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, name), 1, 0, m.x, m.y, m.z, m.vx / 2,
                        0.3f * m.vy, m.vx, m.vy, WHITE, SS_EFFECT_FOG, m.misc3 != 0, 0, 0);
  if (crystals && s_game.frame % 20 == 0 && game_rand_upto(1) == 0) gouge_shard(m);
  if (m.y > camera_y(mcam_active_index())) mobj_clear(slot);
  return true;
}

// A pothole: two sprites, and a bump for the bikes riding over it.
MOBJ_BEHAVIOUR(mobj_road_gouge) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const bool on_road =
      s_game.vehicle_level == BIKE_GOUGE_LEVEL && m.x > ss_xlimit_min - 200 && m.x < ss_xlimit_max + 200;
  const u8 flip = m.misc3 != 0;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, on_road ? "road_gouge_04" : "road_gouge_06"),
                        1, 0, m.x, m.y - 10, m.z + 20, 320, 320, 640, 640, WHITE, SS_EFFECT_FOG, flip, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, on_road ? "road_gouge_03" : "road_gouge_05"),
                        1, 0, m.x, m.y + 5, m.z + 20, 320, 320, 640, 640, WHITE, SS_EFFECT_FOG, flip, 0, -260);
  for (i32 k = 0; ss_player_type == SS_PLAYER_VOLTRIKE && k < 6; ++k) {
    trovak_t& t = s_trovak[k];
    trovak_t& companion = s_trovak[k + 6];
    if (!t.active || t.inv != 0 || ss_player_is_out(k) || !bike_on_ground(t, companion)) continue;
    if (fabsf(t.x - m.x) < 200 && fabsf(t.z + companion.y_offset - m.z) < 40 &&
        fabsf(t.y + t.fmisc1 + t.y_offset - m.y) < 24) {
      t.floor_z = -10.5f;
      companion.y_offset = 0;
    }
  }
  if (m.y > camera_y(mcam_active_index())) mobj_clear(slot);
  return true;
}
