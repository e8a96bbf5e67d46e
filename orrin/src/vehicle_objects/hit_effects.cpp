// The effects that follow damage: the knock-back of a struck vehicle (344),
// the sparks and smoke of a damaged (134) or exploding (365) vehicle, and the
// crystal burst (130) with its flying shards (131).
//
// Where one effect draws several random numbers for a bullet they are drawn
// size, z, y, x, then the angle.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "sound/rumble.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  MOBJ_TYPE_TROVAK_EYE_HIT_RING = 59,
  MOBJ_TYPE_TIME_RING = 60,
  MOBJ_TYPE_CRYSTAL_BURST_PIECE = 131,
  HIT_RUMBLE = 2,
  HIT_BUMP_FRAMES = 30,
  FX_FRAMES = 30,
  FX_FRAMES_AT_STOP_LINE = 10,
  BURST_FRAMES = 120,
  SHARD_PICTURES = 5,
};

const u32 WHITE = 0xFFFFFFFFu;

// A bullet's random spread: a, b, c across a box and d for its size, drawn d, c, b, a.
struct spread_t {
  f32 a, b, c, d;
};
spread_t spread_with_size() {
  spread_t s;
  s.d = game_randf();
  s.c = game_randf();
  s.b = game_randf();
  s.a = game_randf();
  return s;
}
spread_t spread_point() {
  spread_t s;
  s.d = 0;
  s.c = game_randf();
  s.b = game_randf();
  s.a = game_randf();
  return s;
}

// Type 2 one time in three, else its silent twin.
i32 explosion_type() { return game_rand() % 3 == 0 ? BULLET_EXPLOSION : BULLET_EXPLOSION_SILENT; }

bool player_valid(i32 k) { return k >= 0 && k < 6; }

void damage_spark(i32 type, const trovak_t& v, const spread_t& s, f32 size, f32 angle) {
  bullet_fire(type, angle, v.x - 60 + 120 * s.a, v.y - 30 + 60 * s.b, v.z - 60 - 200 * s.c, 0, 0, 0, size, -1);
}

}  // namespace

// r the player, x the damage, vx the sideways knock-back.
MOBJ_BEHAVIOUR(mobj_trovak_hit) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 k = fx_trunc(m.r);
  trovak_t& v = *trovak_player_at(k);
  if (m.state == 1) {
    if (player_valid(k)) {
      rumble_preset(player_get_device(k), HIT_RUMBLE);
      trovak_hurt(k, m.x);
    }
    m.state = 2;
    v.jump_lock = 1;
    v.comp = 0;
    m.vx *= 4;
    return true;
  }
  v.vx = m.vx;
  m.vx *= 0.84f;
  v.vx *= 0.84f;
  if (v.hit_stun < 1) v.hit_stun = HIT_BUMP_FRAMES;
  v.inv = TROVAK_HURT_GRACE;
  if (!(fabsf(m.vx) >= 1)) mobj_clear(slot);
  return true;
}

// health the player; misc5 frames left, misc3 1 for the short form at the stop line.
MOBJ_BEHAVIOUR(mobj_trovak_damage_fx) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = FX_FRAMES;
    m.misc3 = 0;
    if (fabsf(trovak_leader_pos().y - ss_y_stop) <= 100) {
      m.misc5 = FX_FRAMES_AT_STOP_LINE;
      m.misc3 = 1;
    }
  }
  if (m.misc5 < 1) {
    mobj_clear(slot);
    return true;
  }
  m.misc5 -= 1;
  const bool emits = (m.misc5 > 20 && game_rand() % 2 == 0) || (m.misc5 > 0 && game_rand() % 3 == 0);
  if (!emits) return true;
  const trovak_t& v = *trovak_player_at(m.health);
  if (m.misc5 % 3 == 0) {
    const i32 type = explosion_type();
    const spread_t s = spread_with_size();
    damage_spark(type, v, s, 0.5f + 2.5f * s.d, ss_random_quarter_turn());
  }
  if (s_game.frame % 2 == 0) {
    const spread_t s = spread_with_size();
    damage_spark(BULLET_SMOKE_WHITE, v, s, 0.15f + 0.15f * s.d, 0);
  }
  if (s_game.frame % 5 == 0 && game_rand() % 2 == 0) {
    const i32 type = explosion_type();
    const spread_t s = spread_point();
    damage_spark(type, v, s, 2, ss_random_quarter_turn());
  }
  return true;
}

// Its point drifting with (vx, vy, vz); misc5 frames left.
MOBJ_BEHAVIOUR(mobj_trovak_explode) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = FX_FRAMES;
  }
  if (m.misc5 < 1) {
    mobj_clear(slot);
    return true;
  }
  m.misc5 -= 1;
  if (m.misc5 % 3 == 0) {
    const i32 type = game_rand() % 3 == 0 ? BULLET_EXPLOSION_LARGE : BULLET_EXPLOSION_LARGE_SILENT;
    const spread_t s = spread_with_size();
    const f32 angle = ss_random_quarter_turn();
    bullet_fire(type, angle, m.x - 80 + 160 * s.a, m.y - 30 + 60 * s.b, m.z - 60 - 90 * s.c, 0, 0, 0,
                0.5f + 0.5f * s.d, -1);
  }
  m.y += m.vy;
  m.vy *= 0.994f;
  m.x += m.vx;
  m.vx *= 0.994f;
  m.z += m.vz;
  m.vz *= 0.94f;
  return true;
}

// 121 frames of fire, rings and crystal shards at (x, y, z); misc5 frames left.
MOBJ_BEHAVIOUR(mobj_crystal_burst) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = BURST_FRAMES;
  }
  if (m.state != 2) return true;
  const u32 f = s_game.frame;
  if (f % 4 == 0 && game_rand() % 2 == 0) {
    const spread_t s = spread_with_size();
    const f32 angle = ss_random_quarter_turn();
    bullet_fire(BULLET_EXPLOSION_LARGE, angle, m.x - 180 + 360 * s.a, m.y + 80 + 40 * s.b, m.z - 180 + 360 * s.c, 0,
                0, 0, 0.25f + 0.4f * s.d, -1);
  }
  if (f % 12 == 0) {
    mobj_spawn(MOBJ_TYPE_TIME_RING, -1, m.x, m.y, m.z, 0, 0, 0, -1);
    if (game_rand() % 2 == 0) mobj_spawn(MOBJ_TYPE_TROVAK_EYE_HIT_RING, 0, m.x, m.y, m.z, 0, 0, 0, -1);
  }
  if (f % 5 == 0) {
    const i32 n = 22 + game_rand() % 20;
    for (i32 i = 0; i < n; ++i) {
      const f32 dx = ss_random_signed(43, 12);
      const f32 dy = ss_random_signed(43, 12);
      const f32 dz = ss_random_signed(43, 12);
      const i32 life = 150 + game_rand() % 100;
      if (mobj_spawn(MOBJ_TYPE_CRYSTAL_BURST_PIECE, life, m.x, m.y, m.z, m.x + dx, m.y + dy, m.z + dz, 0) < 0) break;
    }
  }
  if (m.misc5 < 1) {
    mobj_clear(slot);
    return true;
  }
  m.misc5 -= 1;
  return true;
}

// One shard: (x, y, z) its burst's centre, (vx, vy, vz) its own point moving
// away from it by 5 % a frame; health frames left, misc3 its picture.
MOBJ_BEHAVIOUR(mobj_crystal_burst_piece) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 base = ss_sprite_cached(ss_sprite_bank, "Tesk/Crystal_Rough/cr_debri_1");
  if (m.state == 1) {
    m.state = 2;
    const i32 picture = game_rand() % SHARD_PICTURES;  // drawn whether or not the bank has the pictures
    m.misc3 = base < 0 ? -1 : base + picture;
    m.r = 6.28f * game_randf();
    m.vr = 0.2f * game_randf() - 0.1f;
  }
  const ss_point3_t c = {m.x, m.y, m.z};
  const ss_point3_t p = {m.vx, m.vy, m.vz};
  ss_point3_t out;
  ss_lerp_rotate_y(&c, &p, 1.05f, 0.0001f, &out);
  m.vx = out.x, m.vy = out.y, m.vz = out.z;
  const i32 sprite = base >= 0 && m.misc3 >= base && m.misc3 < base + SHARD_PICTURES ? m.misc3 : base;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, m.r, m.vx, m.vy, m.vz, 76.8f, 76.8f, 153.6f, 153.6f, WHITE,
                        SS_EFFECT_PLAIN, 0, 0, 0);
  m.r += m.vr;
  m.health -= 1;
  if (m.health < 0) mobj_clear(slot);
  return true;
}
