// Solid pieces of the track: obstacle blocks (50 to 53) that the vehicles are
// held at, land on and ride along with their sway; the stomper (82) that
// slams down and crushes a vehicle caught under it; markers (242) that emit
// bullets or make a model-node block breakable; and shoot blocks (70, 71)
// that the players wear down by ramming and shooting. All of them meet the
// vehicles through one contact routine.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order (data5 and data6 are the floats fmisc2 and
// fmisc3). On a vehicle, mj is its vertical speed and y_offset its push along
// the track.
#include <math.h>
#include <stdint.h>

#include "game_common/fx_trunc.h"
#include "math/collision2d.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/level_flow.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  TYPE_BLOCK = 50,
  TYPE_BLOCK_CLEAR = 51,
  TYPE_BLOCK_NODE = 52,
  TYPE_BLOCK_NODE_CLEAR = 53,
  TYPE_SHOOT_BLOCK = 70,
  TYPE_BIKE_SHOOT_BLOCK = 71,
  TYPE_MARKER = 242,
  TYPE_RING_OF_DUST = 263,
  TYPE_DEBRIS_ROCK = 35,
  TYPE_DEBRIS_CRYSTAL = 36,
  MARKER_EMITTER = 1,
  MARKER_NODE_LINK = 4,
  BIKE_BLOCK_UNBREAKABLE = 1000,
  WEAR_PERIOD = 32,
  VEHICLE_PLAYERS = 6,
  // A tiny spacing from a script or a stream still ends its walk.
  MAX_SLICES = 4096,
};
constexpr u32 WHITE = 0xFFFFFFFFu;
constexpr u32 DARK_GREY = 0xFF373737u;  // 55, 55, 55, opaque

const mcam_t& level_camera() { return s_mcam[ss_active_cam_index == 1 ? 1 : 0]; }

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }

// A box as the contact routine sees it: the centre of its near bottom edge,
// its length along the track and height, the motion it makes next frame, and
// the rules of its kind.
struct block_box_t {
  f32 bx, by, bz;
  f32 length, height, width;
  f32 sx, sy, sh;    // next frame's motion; sh is positive while the box is about to rise
  f32 vehicle_tall;  // the vehicle counts as a box this high
  bool shoot_rule;   // shoot blocks: every height overlap holds, without asking how the vehicle came in
  bool rumble, report, carry;
};

enum : u32 {
  CONTACT_FRONT = 1,  // held at the near face
  CONTACT_UNDER = 2,  // pushed out underneath
  CONTACT_STANDS = 4,
};

// The contact of one box with vehicle k; what happened as CONTACT_ bits.
u32 block_contact(const block_box_t& b, i32 k) {
  trovak_t& t = s_trovak[k];
  const f32 w = b.width / 2 + 20;
  const f32 top = b.bz - b.height;
  const f32 h = t.z + t.mj;
  const f32 near = b.by, far = b.by - b.length;
  const f32 px = t.prev_x, py = t.prev_y;
  f32 kx = t.x, ky = t.y;
  u32 what = 0;
  const auto floor_rule = [&] {
    if (top < t.floor_z && h < top + 5) t.floor_z = top;
  };

  const bool from_front = far < ky && ky < near && (py <= far || py >= near);
  if (fabsf(px - b.bx) < w && far < ky && ky < near) {
    floor_rule();
    const bool overlaps = b.shoot_rule ? top + 1 < h && h - b.vehicle_tall < b.bz
                                       : top + 1 < h && h - b.vehicle_tall < b.bz + b.height / 2;
    if (overlaps) {
      if (b.shoot_rule || from_front) {
        ky = py;
        what |= CONTACT_FRONT;
        if (b.rumble) player_rumble_constant(k, 0.7f);
      }
      t.on_block = 1;
    }
  }

  const bool from_side = fabsf(kx - b.bx) < w && fabsf(px - b.bx) >= w;
  if (fabsf(kx - b.bx) < w && far < py && py < near) {
    floor_rule();
    if (top + 1 < h && h - b.vehicle_tall < b.bz && (b.shoot_rule || from_side)) kx = px;
  }

  if (fabsf(kx - b.bx) < w && far < ky && ky < near && top < h && h - b.vehicle_tall < b.bz) {
    if (t.z >= b.bz - b.height / 2) {
      t.y_offset = 0;
      t.mj = fabsf(t.mj);
      t.z = b.bz + b.vehicle_tall + 1 + t.mj + (b.sh > 0 ? b.sh : 0);
      what |= CONTACT_UNDER;
    } else {
      t.z = top - b.sh;
      if (b.report && t.mj > 2) trovak_obstacle_impact(k);
      t.mj = 0;
      t.on_block = 1;
      if (b.carry) {
        kx += b.sx;
        ky += b.sy;
        t.y_offset = -b.sh;
      }
      what |= CONTACT_STANDS;
    }
  }
  t.x = kx;
  t.y = ky;
  return what;
}

// Advances a block's sway one frame and gives its box this frame, with the
// motion it makes next frame.
block_box_t sway_box(mobj_t& m, f32 length, f32 height) {
  m.tx += m.tr, m.ty += m.tr, m.tz += m.tr;
  block_box_t b = {};
  b.bx = m.x + m.fmisc2 * cosf(m.tx);
  b.by = m.y + m.r * cosf(m.ty);
  b.bz = m.z + m.fmisc3 * cosf(m.tz);
  b.sx = (m.x + m.fmisc2 * cosf(m.tx + m.tr)) - b.bx;
  b.sy = (m.y + m.r * cosf(m.ty + m.tr)) - b.by;
  b.sh = b.bz - (m.z + m.fmisc3 * cosf(m.tz + m.tr));
  b.length = length, b.height = height, b.width = m.vx;
  b.vehicle_tall = 90;
  b.rumble = b.report = b.carry = true;
  return b;
}

// Slices of a box from its near end every `spacing` along `length`: the
// first as `first`, the others as `rest`, thinned out with distance from the
// camera. A spacing of 0 or less draws the first slice only.
void draw_slices(f32 x, f32 y, f32 z, f32 w, f32 h, f32 length, f32 spacing, i32 first, i32 rest, u32 first_colour,
                 u32 rest_colour, i32 effect, bool thin_out) {
  const f32 cam_y = level_camera().y;
  for (i32 u = 0; u < MAX_SLICES; ++u) {
    const f32 f = (f32)u * spacing;
    if (!(f < length)) break;
    if (u > 0) {
      // Slices further ahead than 4000 are never drawn, so the walk ends there.
      if (thin_out && !(y - f > cam_y - 4000)) break;
      const bool near = y - f > cam_y - 1000;
      const bool mid = u % 2 == 0 && y - f > cam_y - 2000;
      const bool far = u % 3 == 0 && y - f > cam_y - 4000;
      if (thin_out && !near && !mid && !far) continue;
    }
    ss_draw_scaled_sprite(ss_sprite_bank, u == 0 ? first : rest, 1, 0, x, y - f - 32, z, w / 2, h, w, h,
                          u == 0 ? first_colour : rest_colour, effect, 0, 0, 0);
    if (!(spacing > 0)) break;
  }
}

// A burst of 16 explosions over a box that breaks apart.
void burst_box(const mobj_t& m, i32 bullet, bool rises, bool with_sound) {
  for (i32 i = 0; i < 16; ++i) {
    const f32 x = m.x - m.vx / 2 + game_randf() * m.vx;
    const f32 y = m.y - 10 + 30 * game_randf();
    const f32 z = -game_randf() * fabsf(m.vy);
    const f32 vz = rises ? 20 * game_randf() : 0;
    const f32 turn = ss_random_quarter_turn();
    const f32 param = 0.8f + 0.8f * game_randf();
    bullet_fire(bullet, turn, x, y, z, 0, 0, vz, param, -1);
    if (with_sound && i == 3) {
      const mcam_t& cam = s_mcam[mcam_active_index()];
      f32 v = 1 - fminf(fabsf((cam.y - 160) - m.y) / 2000, 1);
      if (m.y > cam.y - 100) v = 1;
      if (v > voice_get_volume(ss_explosion_voice)) {
        sound_override_t o;
        sound_override_init(&o);
        const f32 db = ss_linear_db(v);
        o.volume_db = db < -10 ? -10 : db > -5 ? -5 : db;
        ss_explosion_voice = sound_play(sound_find("sfx_explosion_a"), &o);
      }
    }
  }
}

// v - d without passing below the smallest whole number (hit points and
// node health may arrive from a stream at any value).
i32 lower(i32 v, i32 d) {
  const i64 r = (i64)v - (i64)d;
  return r < INT32_MIN ? INT32_MIN : r > INT32_MAX ? INT32_MAX : (i32)r;
}

void score_hit(i32 points) {
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, points);
}

}  // namespace

bool mobj_obstacle_block(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    if (m.type == TYPE_BLOCK_CLEAR || m.type == TYPE_BLOCK_NODE_CLEAR) {
      m.type = m.type == TYPE_BLOCK_CLEAR ? TYPE_BLOCK : TYPE_BLOCK_NODE;
      m.misc2 = 1;
    } else {
      m.misc2 = 0;
    }
    m.state = 2;
  }
  const bool node = m.type == TYPE_BLOCK_NODE;
  const f32 length = node ? m.vy : m.vz;
  const f32 height = node ? m.vz : m.vy;
  mobj_move_to_lower_slot(slot);
  const mcam_t& cam = level_camera();
  if (!(cam.y - ss_draw_distance < m.y && m.y < cam.y + length)) return true;

  if (node) {
    const mobj_t& placed = *mobj_at(m.health);
    if (model_index_valid(m.misc5)) {
      const f32 frame = placed.fmisc3;
      gltf_model_node_to_mobj(slot, gltf_model_get(m.misc5), m.misc6, frame > 0 ? (u32)fx_trunc(frame) : 0,
                              gltf_vec3_t{placed.x, placed.y, placed.z}, gltf_vec3_t{placed.vx, placed.vy, placed.vx});
    }
  }

  block_box_t b = sway_box(m, length, height);

  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    if (!s_trovak[k].active) continue;
    const u32 what = block_contact(b, k);
    if (node && (what & CONTACT_FRONT) && m.misc4 > 0) {
      mobj_t& marker = *mobj_at(m.misc4);
      if (marker.state > 0 && marker.type == TYPE_MARKER && marker.health == MARKER_NODE_LINK) {
        marker.misc7 = lower(marker.misc7, marker.misc3);
        trovak_hurt(k, (f32)marker.misc8);
        s_trovak[k].y += length;
      }
    }
  }

  if (m.misc2 == 0) {
    const f32 spacing = node ? (f32)m.misc5 : (f32)m.health;
    draw_slices(b.bx, b.by, b.bz, m.vx, height, length, spacing, sprite("block_a"), sprite("block_b"), WHITE, WHITE,
                SS_EFFECT_FOG, true);
  }
  return true;
}

bool mobj_trovak_stomper(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = m.z - m.r;
    m.fmisc3 = m.z;
    m.misc3 = 0;
    m.z -= (f32)m.health;
    m.r = (f32)m.health;
    m.health = difficulty <= 0 ? 2 : difficulty == 1 ? 5 : 7;
    m.tr = 0;
  }
  const mcam_t& active = s_mcam[mcam_active_index()];
  if (!(active.y - ss_draw_distance < m.y)) {
    mobj_move_to_lower_slot(slot);
    return true;
  }

  if (m.misc3 == 0) {
    m.z -= 8;
    if (m.z < m.fmisc2) m.misc3 = 1, m.tx = 0;
  } else if (m.misc3 == 1) {
    m.tx += 2;
    m.z += m.tx;
    if (m.z > m.fmisc3) {
      m.z = m.fmisc3;
      m.misc3 = 2;
      m.misc5 = 40;
      mobj_spawn(TYPE_RING_OF_DUST, 0, m.x, m.y, m.z, 32, 0.95f, 0.58f, 0);
      const i32 rocks = 2 + game_rand() % 2;
      mobj_spawn_n(rocks, TYPE_DEBRIS_ROCK, 0, m.x, m.y, m.z, 0, 0, 0, 0);
      const i32 crystals = 2 + game_rand() % 2;
      for (i32 i = 0; i < crystals; ++i) {
        const i32 d = mobj_spawn(TYPE_DEBRIS_CRYSTAL, 1, m.x, m.y, m.z - 2, 0, 2, 0, 0);
        if (d < 0) break;
        mobj_t& c = s_mobj[d];
        c.state = 2;
        c.vx = -80 + 160 * game_randf();
        c.vz = -30 - 20 * game_randf();
        c.vy = -20 + 40 * game_randf();
        c.vr = -0.15f + 0.3f * game_randf();
        c.tx = 0.15f + 0.5f * game_randf() + c.r;
        c.misc5 = 0;
      }
    }
  } else {
    m.misc5 = lower(m.misc5, 1);
    if (m.misc5 > 20) {
      const mcam_t& cam = s_mcam[camera == 1 ? 1 : 0];
      const f32 d = ss_distance3(m.x, m.y, m.z, cam.x, cam.y, cam.z);
      if (d > 0 && d < 1600 && ss_shake < (1600 - d) / 10) ss_shake = 2 * (1600 - d) / 10;
    }
    if (m.misc5 <= 0) m.misc3 = 0;
  }

  block_box_t b = {};
  b.bx = m.x, b.by = m.y, b.bz = m.z;
  b.length = m.vz, b.height = m.vy, b.width = m.vx;
  b.sh = -m.tx;
  b.vehicle_tall = 80;
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    if (!s_trovak[k].active) continue;
    if (!(block_contact(b, k) & CONTACT_UNDER) || !(m.tx > 0)) continue;
    trovak_t& t = s_trovak[k];
    for (i32 i = 0; i < 8; ++i) {
      const f32 x = m.x - m.vx / 2 + game_randf() * m.vx;
      const f32 y = m.y - 20 + 40 * game_randf();
      const f32 z = t.z - 120 * game_randf();
      const f32 turn = ss_random_quarter_turn();
      const f32 param = 0.8f + 0.8f * game_randf();
      bullet_fire(BULLET_EXPLOSION_LARGE, turn, x, y, z, 0, 0, 0, param, -1);
    }
    if (t.z > 0) t.z = 0;
    t.y_offset = 0, t.mj = 0;
    trovak_destroy(k);
  }

  if (m.misc4 > 0) m.misc4 -= 1;
  const f32 y = m.y - m.vz / 2 - 32;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("props/stomper"), 1, 0, m.x, y, m.z + 20, m.vx / 2, 0.65f * m.vy, m.vx,
                        0.65f * m.vy, WHITE, 12, 0, 0, -80);
  m.tr += ((m.z - 420) - m.tr) / 8;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("props/stomper2"), 1, 0, m.x, y, m.tr, m.vx / 2, 0.65f * m.vy, m.vx,
                        0.65f * m.vy, WHITE, 12, 0, 0, -80);

  if (m.y < level_camera().y + m.vz - 200) {
    bool hit = false;
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y - m.vz / 2, m.z - m.vy / 2, m.vx / 2, m.vz / 2, m.vy / 2, 0)) {
      m.health = lower(m.health, 1);
      hit = true;
    } else if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y - 0.75f * m.vz, m.z - m.vy / 2, m.vx / 2, m.vz / 2,
                                   m.vy / 2, 0)) {
      m.health = lower(m.health, 100);
      hit = true;
    }
    if (hit) {
      const f32 turn = ss_random_quarter_turn();
      bullet_fire(BULLET_EXPLOSION, turn, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 1, -1);
      m.misc4 = 3;
      score_hit(10);
    }
  }

  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  // Counted in whole steps, so that a huge length from a stream still ends its walk.
  for (i32 u = 1; u < MAX_SLICES && (f32)(10 * u) < m.vz; ++u) {
    const f32 f = (f32)(10 * u);
    const f32 w = m.vx / 2 + (m.vx / 2) * cosf(3.14f * f / m.vz - 1.57f);
    ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, m.x, m.y - f - 32, m.fmisc3 - 4, w / 2, 6, w, 12,
                          ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  }

  if (m.health < 1) {
    burst_box(m, BULLET_EXPLOSION_LARGE, false, false);
    mobj_clear(slot);
  } else if (active.y < m.y) {
    mobj_clear(slot);
  } else {
    mobj_move_to_lower_slot(slot);
  }
  return true;
}

bool mobj_marker(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  if (m.health == MARKER_EMITTER) {
    const i32 period = m.misc6 < 1 ? 500 : m.misc6;
    if (s_game.frame % (u32)period == 0) {
      for (i32 i = 0; i < 4; ++i) bullet_fire(m.misc5, ss_random_quarter_turn(), m.x, m.y, m.z, 0, 0, 0, m.fmisc2, -1);
    }
  } else if (m.health == MARKER_NODE_LINK && m.misc4 > 0) {
    mobj_t& block = *mobj_at(m.misc4);
    if (block.state > 0 && block.type == TYPE_BLOCK_NODE) {
      if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, block.x, block.y, block.z, block.vx / 2, block.vy / 2, block.vz / 2,
                              0)) {
        const f32 turn = ss_random_quarter_turn();
        bullet_fire(BULLET_EXPLOSION, turn, block.x, block.y + 5, block.z, 0, 0, 0, 4, -1);
        m.misc7 = lower(m.misc7, 20);
      }
      if (m.misc7 < 1) {
        if (model_index_valid(m.misc5)) gltf_model_node_show(m.misc5, m.misc6, false);
        mobj_clear(m.misc4);
        mobj_clear(slot);
      }
    }
  }
  return true;
}

bool mobj_shoot_block(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const bool bike = m.type == TYPE_BIKE_SHOOT_BLOCK;
  if (m.state == 1) {
    m.state = 2;
    if (bike && m.health == 0) m.health = 2000;
  }
  const bool breakable = !bike || m.health < BIKE_BLOCK_UNBREAKABLE;

  block_box_t b = {};
  b.bx = m.x, b.by = m.y, b.bz = m.z;
  b.length = m.vz, b.height = m.vy, b.width = m.vx;
  b.vehicle_tall = 80;
  b.shoot_rule = true;
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    const bool forward = t.vy + t.y_offset < 0;
    if (!(block_contact(b, k) & CONTACT_FRONT)) continue;
    if (bike && forward) {
      ss_bike_flag[k] = 1;
      player_set_health(k, 0);
      t.vy = 50;
    }
    if ((s_game.frame + (u32)k) % WEAR_PERIOD == 0 && breakable) {
      m.health = lower(m.health, 1);
      m.fmisc2 = 3;
    }
  }

  const mcam_t& cam = level_camera();
  if (m.y - m.vz - 32 < cam.y) {
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y - m.vz / 2, m.z - m.vy / 2, m.vx / 2, m.vz / 2, m.vy / 2, 0)) {
      const i32 bullet = !bike && m.health < 2 ? BULLET_EXPLOSION_SILENT : BULLET_EXPLOSION;
      bullet_fire(bullet, 0, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 1, -1);
      if (breakable) {
        m.health = lower(m.health, 1);
        m.fmisc2 = 3;
        score_hit(10);
      }
    } else if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y - 0.75f * m.vz, m.z - m.vy / 2, m.vx / 2, m.vz / 2,
                                   m.vy / 2, 0)) {
      if (breakable) {
        m.health = lower(m.health, 1000);
        score_hit(20);
      }
    }
    draw_slices(m.x, m.y, m.z, m.vx, m.vy, m.vz, m.r, sprite(bike ? "blank" : "backgrounds/metal_plate"),
                sprite("blank_2"), WHITE, m.fmisc2 > 0 ? WHITE : DARK_GREY, 12, false);
  }
  if (m.fmisc2 > 0) m.fmisc2 -= 1;

  if (m.health < 1) {
    burst_box(m, bike ? BULLET_EXPLOSION_LARGE : BULLET_EXPLOSION_LARGE_SILENT, true, !bike);
    mobj_clear(slot);
    return true;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

// The invisible collider (305): an obstacle block that is never drawn, meets
// only the vehicles inside the sphere of radius `vy` around the middle of its
// height, and turns a vehicle it holds at its near face aside instead of
// rumbling its pad: the two points on screen as circles of radius `vy` and 20,
// the vehicle slides along the contact normal, throwing up rocks.
bool mobj_obstacle_collider(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc2 = 1;
  }
  mobj_move_to_lower_slot(slot);
  const mcam_t& cam = level_camera();
  if (!(cam.y - ss_draw_distance < m.y && m.y < cam.y + m.vz)) return true;
  block_box_t b = sway_box(m, m.vz, m.vy);
  b.rumble = false;
  const i32 active = mcam_active_index();
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    const f32 dx = m.x - t.x, dy = m.y - m.vy / 2 - t.y, dz = m.z - (t.z + t.mj);
    if (!(sqrtf(dx * dx + dy * dy + dz * dz) < m.vy)) continue;
    if (!(block_contact(b, k) & CONTACT_FRONT)) continue;
    const mcam_projection_t a = mcam_project(active, m.x, m.y, m.z, 0);
    const mcam_projection_t v = mcam_project(active, t.x, t.y, t.z, 0);
    collide_manifold_t c;
    collide_circle_circle_manifold(a.sx, a.sy, m.vy, v.sx, v.sy, 20, &c);
    if (c.count > 0) t.vx += c.normal.x * c.depths[0] * 0.005f;
    if (s_game.frame % 3 == 0) mobj_spawn(TYPE_DEBRIS_ROCK, 0, m.x, m.y, m.z - 45, t.vx, t.vy, 0, 0.005f);
  }
  return true;
}
