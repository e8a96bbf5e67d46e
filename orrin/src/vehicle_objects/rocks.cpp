// Rocks on the track: the desert rock (32) that only vehicle 0 and the
// blinkor boss burst, the breakable rocks (72, 73 and 74) that a vehicle
// drives into or the players shoot to pieces, sometimes leaving a ring, the
// old rock (75) that always leaves one, and the spiked mine (1) that circles
// a point until it is shot down.
//
// A rock's vx and vy are its width and height, set on its first frame. The
// record's words data2, data3, data5 and data10 are misc3, misc4, fmisc2 and
// misc8. The blinkor boss's contact point is the boss position the vehicle
// frame keeps: (ss_boss_track, ss_boss_y, ss_boss_param).
#include <math.h>
#include <stdint.h>

#include "draw/draw_lookup.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  TYPE_DESERT_ROCK = 32,
  TYPE_DEBRIS_ROCK = 35,
  TYPE_TROVAK_RING = 66,
  TYPE_ROCK = 72,
  TYPE_ROCK_LARGE = 73,
  TYPE_ROCK_NEW = 74,
  TYPE_ROCK_OLD = 75,
  VEHICLE_PLAYERS = 6,
  INTRO_LEVEL = 29,
  HIT_FRAMES = 3,
};
constexpr u32 WHITE = 0xFFFFFFFFu;

const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }
i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }

i32 lower(i32 v, i32 d) {
  const i64 r = (i64)v - (i64)d;
  return r < INT32_MIN ? INT32_MIN : (i32)r;
}

void score_hit(i32 points) {
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, points);
}

// A rock's size: large (300 to 500 wide, 300 high), or on an even draw small
// (120 to 320 wide, 120 high); `spread` is how much wider than the smallest
// it may be.
void rock_size(mobj_t& m, f32 spread) {
  m.vx = 300 + spread * game_randf();
  m.vy = 300;
  if (game_rand() % 2 == 0) {
    m.vx = 120 + spread * game_randf();
    m.vy = 120;
  }
}

void draw_rock(const mobj_t& m, i32 image, f32 pivot_y, bool mirrored) {
  ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, m.x, m.y, m.z, m.vx / 2, pivot_y, m.vx, m.vy, WHITE,
                        SS_EFFECT_FOG, mirrored ? 1 : 0, 0, 0);
}

// A plain shot in the box centred (x, y, z) with half sizes (hx, hy, hz): a spark, 1 hit point, 5 points.
bool shot_hit(mobj_t& m, f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz) {
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, x, y, z, hx, hy, hz, 0)) return false;
  bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 1, -1);
  m.health = lower(m.health, 1);
  m.fmisc2 = HIT_FRAMES;
  score_hit(5);
  return true;
}

// A lock-on missile in the box: released, an explosion, 10 hit points, 15 points.
bool missile_hit(i32 slot, f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz) {
  if (!mobj_hit_by_bullets(OBJ_FILTER_MISSILE, x, y, z, hx, hy, hz, 0)) return false;
  mobj_t& m = s_mobj[slot];
  bullets_release_target(slot);
  const f32 turn = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION_LARGE, turn, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 1, -1);
  m.health = lower(m.health, 10);
  m.fmisc2 = HIT_FRAMES;
  score_hit(15);
  return true;
}

// The angle from the rock to vehicle t, across and along the track.
f32 push_angle(const mobj_t& m, const trovak_t& t) { return atan2f(t.y - m.y, t.x - m.x); }

bool touches(const mobj_t& m, const trovak_t& t, f32 along) {
  return fabsf(t.x - m.x) < m.vx / 2 + 30 && fabsf(t.y - m.y) < along && fabsf(t.z - m.z) < m.vy;
}

// The burst: the crash, dust, debris rocks, sometimes a ring; the rock is cleared.
void burst(i32 slot, bool ring) {
  const mobj_t m = s_mobj[slot];
  const bool desert = m.type == TYPE_DESERT_ROCK, large = m.type == TYPE_ROCK_LARGE;
  if (m.type == TYPE_ROCK || m.type == TYPE_ROCK_NEW || m.type == TYPE_ROCK_OLD) ss_play_debris_sound(&m);
  if (large) {
    // The boulder's crash, faded as the debris sound is.
    const mcam_t& level = s_mcam[ss_active_cam_index == 1 ? 1 : 0];
    const f32 v = m.y > level.y - 100 ? 0 : ss_distance_fade(0, m.y);
    ss_play_one_shot("sfx_prop_boulder_debris", ss_linear_db(0.8f * (1 - v)));
  }

  const i32 dust = 3 + game_rand() % 4;
  for (i32 i = 0; i < dust; ++i) {
    f32 x, y, z, scale;
    if (m.type == TYPE_ROCK_OLD) {
      const f32 a = game_randf();
      const i32 gi = game_rand(), gj = game_rand(), gk = game_rand();
      x = m.x - 30 + (f32)(gk % 60), y = m.y + 22 - (f32)(gj % 16), z = 20 - (f32)(gi % 140);
      scale = 0.4f + 0.4f * a;
    } else {
      x = m.x + (desert ? -110 + (f32)(game_rand() % 220) : -30 + (f32)(game_rand() % 60));
      y = m.y + 22 - (f32)(game_rand() % 16);
      z = (desert || m.type == TYPE_ROCK_NEW ? 20 : 50) - (f32)(game_rand() % 140);
      scale = desert ? 1 : m.type == TYPE_ROCK_NEW ? 0.4f + 0.4f * game_randf() : 0.2f + 0.2f * game_randf();
    }
    bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, scale, -1);
  }

  const i32 debris = (large ? 9 : 18) + game_rand() % 18;
  mobj_spawn_n(debris, TYPE_DEBRIS_ROCK, 0, m.x, m.y, m.z, 0, 0, 0, 0);

  if (ring) {
    f32 vx, vz;
    if (m.type == TYPE_ROCK_OLD) {
      vz = -16 - 20 * game_randf();
      vx = -20 + 40 * game_randf();
    } else {
      vx = -20 + 40 * game_randf();
      vz = -16 - 20 * game_randf();
    }
    mobj_spawn(TYPE_TROVAK_RING, 0, m.x, m.y, m.z, vx, -24, vz, 1.0f);
  }
  mobj_clear(slot);
}

// The ring chance of rocks 72 and 73: one in vz (at least 1).
bool ring_chance(const mobj_t& m) {
  const f32 d = m.vz >= 1 ? fminf(m.vz, 32768.0f) : 1.0f;  // game_rand never reaches 32768
  return game_rand() % (i32)d == 0;
}

bool boss_contact(const mobj_t& m, f32 x_reach, f32 y_reach) {
  return fabsf(ss_boss_track - m.x) < x_reach && fabsf(ss_boss_y - 80 - m.y) < y_reach && ss_boss_param > -40;
}

// Outside the visible band a passed rock leaves and one ahead steps to a lower slot.
bool leave_or_stay(i32 slot, f32 y, f32 cam_y) {
  if (y > cam_y) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

}  // namespace

bool mobj_desert_rock(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    rock_size(m, 200);
    m.misc3 = game_rand() & 1;
  }
  draw_rock(m, sprite("backgrounds/desert_06"), 0.9f * m.vy, m.misc3 == 1);
  const trovak_t& t = s_trovak[0];
  const bool vehicle = fabsf(t.x - m.x) < 0.9f * m.vx && fabsf(t.y - 80 - m.y) < 70 && t.z > -40;
  if (vehicle || boss_contact(m, 0.9f * m.vx, 70)) burst(slot, false);
  return true;
}

bool mobj_trovak_rock(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    rock_size(m, 200);
    m.misc3 = game_rand() & 1;
    m.misc4 = game_rand() % 6;
    if (m.vz <= 1) m.vz = 1;
  }
  const f32 cam_y = active_camera().y;
  if (!(cam_y - ss_draw_distance < m.y && m.y < cam_y)) {
    leave_or_stay(slot, m.y, cam_y);
    return true;
  }
  draw_rock(m, ss_bank_sprite("backgrounds/rock_01", m.misc4), 0.75f * m.vy, m.misc3 == 1);
  if (m.health < 0) {
    burst(slot, ring_chance(m));
    return true;
  }
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active || !touches(m, t, 16)) continue;
    const f32 a = push_angle(m, t);
    t.vy += 8 * sinf(a);
    t.vx += 2.5f * cosf(a);
    burst(slot, ring_chance(m));
    return true;
  }
  shot_hit(m, m.x, m.y, m.z - m.vy / 2, m.vx / 2, 32, m.vy / 2);
  missile_hit(slot, m.x, m.y - 20, m.z - m.vy / 2, m.vx / 2, 64, m.vy / 2);
  leave_or_stay(slot, m.y, cam_y);
  return true;
}

bool mobj_trovak_rock_large(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    // A look other than 0 or 1 keeps the bank's first sprite.
    if (m.r == 0) m.misc8 = ss_bank_sprite("Tesk/Murla/q_rock_1", game_rand() % 3);
    if (m.r == 1) m.misc8 = sprite("Tesk/Murla/c_rock_4");
    const vec2 size = sprite_get_size(ss_sprite_bank, m.misc8);
    m.vx = 2 * size.x;
    m.vy = 2 * size.y;
    if (game_rand() % 2 == 0) {
      const f32 f = 0.5f + 0.5f * game_randf();
      m.vx *= f;
      m.vy *= f;
    }
    if (m.vz <= 1) m.vz = 1;
  }
  const f32 cam_y = active_camera().y;
  if (cam_y - ss_draw_distance < m.y && m.y < cam_y) {
    draw_rock(m, m.misc8, m.vy, false);
    if (m.y > cam_y - 2000) {
      for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
        trovak_t& t = s_trovak[k];
        if (t.active && touches(m, t, 64) && m.health >= 0) {
          t.vx += 2.5f * cosf(push_angle(m, t));
          m.health = 0;
        }
        if (m.health < 1) {
          burst(slot, ring_chance(m));
          return true;
        }
      }
      if (!missile_hit(slot, m.x, m.y - 20, m.z - m.vy, m.vx / 2, m.vy, m.vy)) {
        shot_hit(m, m.x, m.y, m.z - m.vy, m.vx / 2, m.vy, m.vy);
      }
    }
  }
  leave_or_stay(slot, m.y, cam_y);
  return true;
}

bool mobj_trovak_rock_new(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    rock_size(m, 80);
    m.misc3 = game_rand() & 1;
    m.misc4 = game_rand() % 6;
  }
  if (ss_loopback_forward_range > 0) {
    const f32 call_y = s_mcam[camera == 1 ? 1 : 0].y;
    const f32 range = (f32)ss_loopback_forward_range;
    if (m.y > call_y + (f32)ss_activation_range) {
      m.y -= range;
    } else if (m.y < call_y - range) {
      m.y += range;
    }
  }
  bool touched = false, by_boss = false;
  if (m.y > active_camera().y - ss_draw_distance) {
    const char* look = ss_level_index == INTRO_LEVEL ? "backgrounds/trovak_intro_rock_01" : "backgrounds/rock_01";
    draw_rock(m, ss_bank_sprite(look, m.misc4), m.vy, m.misc3 == 1);
    if (boss_contact(m, m.vx / 2 + 30, 40)) {
      m.health = -10;
      by_boss = true;
    }
    for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
      trovak_t& t = s_trovak[k];
      if (!t.active || !touches(m, t, 16)) continue;
      touched = true;
      if (m.health >= 0) {
        const f32 a = push_angle(m, t);
        t.vy = 16 * sinf(a);
        t.vx = 5 * cosf(a);
      }
      m.health = lower(m.health, 5);
    }
    if (!missile_hit(slot, m.x, m.y - 20, m.z - m.vy / 2, m.vx / 2, 64, m.vy / 2)) {
      shot_hit(m, m.x, m.y, m.z - m.vy / 2, m.vx / 2, 32, m.vy / 2);
    }
  }
  if (m.health < 0) {
    const i32 type = ss_player_type;
    burst(slot, !by_boss && type != 2 && type != 3 && type != 7);
    return true;
  }
  if (touched || (ss_loopback_forward_range <= 0 && m.y > s_mcam[0].y)) {
    mobj_clear(slot);
    return true;
  }
  return true;
}

bool mobj_trovak_rock_old(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    rock_size(m, 200);
    m.misc3 = game_rand() & 1;
  }
  if (m.y > active_camera().y - ss_draw_distance) {
    draw_rock(m, sprite("backgrounds/desert_06"), 0.9f * m.vy, m.misc3 != 0);
    if (m.health < 0) {
      burst(slot, true);
      return true;
    }
    for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
      trovak_t& t = s_trovak[k];
      if (!t.active || !touches(m, t, 16)) continue;
      const f32 a = push_angle(m, t);
      t.vy = 16 * sinf(a);
      t.vx = 5 * cosf(a);
      burst(slot, true);
      return true;
    }
    shot_hit(m, m.x, m.y, m.z - m.vy / 2, m.vx / 2, 32, m.vy / 2);
    missile_hit(slot, m.x, m.y - 20, m.z - m.vy / 2, m.vx / 2, 64, m.vy / 2);
  }
  if (m.y > s_mcam[0].y) mobj_clear(slot);
  return true;
}

bool mobj_spiked_mine(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const u32 f = s_game.frame;
  const f32 a = (f32)f / 40 + m.r;
  const f32 px = m.x + 200 * cosf(a), py = m.y + 200 * sinf(a);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("Tesk/Mine/mine_run_0031", (i32)((f / 2) % 6)), 1, 0, px, py,
                        -20, 25, 50, 50, 50, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, px, py, -5, 25, 4, 50, 8, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, px, py, -40, 60, 10, 64, 0)) return true;
  m.health = lower(m.health, 1);
  const f32 turn = ss_random_quarter_turn();
  if (m.health < 0) {
    bullet_fire(BULLET_EXPLOSION_LARGE, turn, px, py + 47, -40, 0, 0, 0, 1, -1);
    score_hit(125);
    mobj_clear(slot);
  } else {
    bullet_fire(BULLET_EXPLOSION, turn, px, py + 46, -40, 0, 0, 0, 1, -1);
    score_hit(5);
  }
  return true;
}
