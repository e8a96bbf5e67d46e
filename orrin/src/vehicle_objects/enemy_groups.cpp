// Enemy groups and what waits on them: the group reporter (324) counts the
// members in the pool and those the players have not destroyed, one group
// tracker (325) beside each member reports its end; the stop line (331) holds
// the vehicles until the group has ended, the bonus dispenser (326) comes into
// view when the players destroyed the whole group. Beside them the lock-on
// marker (323) that the missile launcher shows over a locked object.
//
// A group is finished (mobj_group_done) while its reporter is in state 3 and
// gone (mobj_group_gone) once the reporter has left the pool.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "opt/locale/locale.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  TEXT_FONT = 13,
  REPORTER_FINISHED_FRAMES = 30,
  DISPENSER_LIFE = 360,
  DISPENSER_TEXT_FRAMES = 120,
  RING_COIN = 0,
  RING_SHIELD = 3,
};

const u32 BLACK = 0xFF000000u;
const u32 WHITE = 0xFFFFFFFFu;
const f32 TICK_SECONDS = 1.0f / 60.0f;

}  // namespace

// ---- the group protocol ------------------------------------------------------------------

// Reporter: health the members in the pool, misc3 those not destroyed by the players, misc5 frames finished.
bool mobj_group_reporter(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1 && m.health > 0) {
    m.state = 2;
    m.misc5 = 0;
  }
  if (m.state == 2 && m.health < 1) {
    if (m.misc3 >= 1) {
      mobj_clear(slot);  // a member escaped: the group is gone
      return true;
    }
    m.state = 3;
  }
  if (m.state == 3) {
    m.misc5 += 1;
    if (m.misc5 > REPORTER_FINISHED_FRAMES) mobj_clear(slot);
  }
  return true;
}

// Tracker: x the reporter's slot, y its member's, misc2 the member's type, misc3 1 once the players destroyed it.
bool mobj_group_tracker(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  mobj_t& reporter = *mobj_at(fx_trunc(m.x));
  if (m.state == 1) {
    m.state = 2;
    reporter.health += 1;
    reporter.misc3 += 1;
    m.misc2 = mobj_at(fx_trunc(m.y))->type;
    m.misc3 = 0;
  } else if (m.state == 3) {
    reporter.health -= 1;
    if (m.misc3 == 1) reporter.misc3 -= 1;
    mobj_clear(slot);
  }
  return true;
}

// Stop line: x the reporter's slot, y the line, r frames to wait after the group, vy the line it found.
bool mobj_stop_group_condition(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const i32 reporter = fx_trunc(m.x);
  if (m.state == 1) {
    if (m.y > trovak_leader_pos().y) {
      mobj_clear(slot);  // the leader is already past the line
      return true;
    }
    m.state = 2;
    m.vy = ss_y_stop;
    ss_y_stop = m.y;
  } else if (m.state == 2) {
    if (mobj_group_done(reporter) || mobj_group_gone(reporter)) m.state = 3;
  } else if (m.state == 3) {
    if (m.r > 0) {
      m.r -= 1;
    } else {
      ss_y_stop = m.vy;
      mobj_clear(slot);
    }
  }
  return true;
}

// ---- the bonus dispenser -----------------------------------------------------------------

namespace {

void dispenser_text(mobj_t& m) {
  const char* text = locale_get("str_bonus");
  const ss_point3_t one = {1, 1, 0}, peak = {1.45f, 1.25f, 0};
  ss_point3_t s;
  ss_bezier2(&s, &one, &peak, &one, m.vr);
  for (i32 dy = -1; dy <= 1; ++dy) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) ss_draw_centred_text(TEXT_FONT, text, 240.0f + (f32)dx, 85.0f + (f32)dy, s.x, s.y, BLACK, 1, 20);
    }
  }
  ss_draw_centred_text(TEXT_FONT, text, 240, 85, s.x, s.y, ss_gold_color, 1, 19);
  m.vr = fminf(m.vr + 0.1f, 1.0f);
}

// A spark at the hit point, thrown up to 20 either way across and in height.
void dispenser_spark() {
  const f32 dx = ss_random_signed(20, 0);
  const f32 dz = ss_random_signed(20, 0);
  bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x + dx, ss_hit_y + 20, ss_hit_z + dz, 0, 0, 0, 5, -1);
}

// A coin ring (or shield pickup) thrown out of the dispenser; false when the pool is full.
bool dispenser_ring(const mobj_t& m, i32 kind) {
  const f32 vx = -20 + 40 * game_randf();
  const f32 vz = -16 - 20 * game_randf();
  return mobj_spawn(MOBJ_TYPE_TROVAK_RING, kind, m.x, m.y, m.z, vx, -24, vz, 1) >= 0;
}

// A shot test in state 2; true when a lock-on missile emptied the dispenser or it ran out of coins.
bool dispenser_hits(mobj_t& m) {
  const i32 hit = mobj_shot_test(m.x, m.y, m.z, 128, 128, 128);
  if (hit == OBJ_FILTER_MISSILE) {
    ss_play_one_shot("sfx_scaler_coin", 0);
    for (i32 i = 0; i < m.health; ++i) {
      if (!dispenser_ring(m, RING_COIN)) break;  // a full pool takes no more, however many coins a state holds
    }
    if (game_rand() & 1) dispenser_ring(m, RING_SHIELD);
    for (i32 i = 0; i < 3; ++i) dispenser_spark();
    m.health = 0;
    return true;
  }
  if (hit != OBJ_FILTER_SHOT) return false;
  dispenser_ring(m, RING_COIN);
  dispenser_spark();
  mobj_hit_flash_start(&m.misc5);
  m.health -= 1;
  m.vy = -(25 + 25 * game_randf());
  const f32 r = game_randf();
  m.vx = (5 + 10 * r) * ((game_rand() & 1) ? 1.0f : -1.0f);
  if (game_rand() % 5 == 0) dispenser_ring(m, RING_SHIELD);
  ss_play_one_shot("sfx_scaler_coin", 0);
  if (m.health < 0) {
    dispenser_spark();
    dispenser_spark();
    return true;
  }
  return false;
}

}  // namespace

// x the reporter's slot while waiting, then its world x; vy the distance ahead (then its speed), ty that
// distance; health the coins; misc6 its life; misc7 the text frames; misc5 the hit flash; fmisc2 its clock.
bool mobj_coin_dispensor(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera == 1 ? 1 : 0];
  if (m.state == 1) {
    m.ty = m.vy != 0 ? m.vy : 1800;
    const i32 reporter = fx_trunc(m.x);
    if (mobj_group_done(reporter)) {
      m.state = 2;
      ss_play_one_shot("sfx_coin_schwing", 0);
      m.misc6 = DISPENSER_LIFE;
      m.misc7 = DISPENSER_TEXT_FRAMES;
      m.vr = 0;
    } else if (mobj_group_gone(reporter)) {
      mobj_clear(slot);
    }
    return true;
  }
  if (m.misc7 > 0) {
    m.misc7 -= 1;
    dispenser_text(m);
  }
  m.x += (cam.x - m.x) / 32;
  m.z += (-300 - m.z) / 32;
  if (m.state == 2) {
    m.y += ((cam.y - m.ty) - m.y) / 32;
  } else {
    m.vy += 2;
    m.vz -= 2;
  }
  m.x += m.vx, m.y += m.vy, m.z += m.vz;
  m.vx *= 0.88f, m.vy *= 0.88f, m.vz *= 0.88f;
  m.fmisc2 += TICK_SECONDS;
  m.tr = math_oscillate(-1, 1, 2, 0, m.fmisc2);
  m.vx = m.vz = 10 * m.tr;
  const f32 tilt = math_remap_clamped(m.vx, -100, 100, -1.5707964f, 1.5707964f);
  const i32 effect = mobj_hit_flash_effect(&m.misc5);
  const i32 image = ss_sprite_cached(ss_sprite_bank, "props/bonus_01");
  ss_draw_scaled_sprite(ss_sprite_bank, image < 0 ? -1 : image + (i32)((s_game.frame / 10) % 3), 1, tilt, m.x, m.y,
                        m.z, 100, 100, 200, 200, WHITE, effect, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 145, 5.8f, 290, 11.6f,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  if (m.state < 3) {
    for (i32 side = -1; side <= 1; side += 2) {
      const f32 angle = ss_random_quarter_turn();
      const f32 size = 0.025f + 0.05f * game_randf();
      bullet_fire(BULLET_SMOKE_SPARKS_ANYWHERE, angle, m.x + 45.0f * (f32)side, m.y + 30, m.z, 0, 0.2f, 0, size, -1);
    }
  }
  bool gone = false;
  if (m.state == 2) gone = dispenser_hits(m);
  m.misc6 -= 1;
  if (m.misc6 < 1 || m.health < 0) {
    m.misc6 = 0;
    m.state = 3;
  }
  if (gone || (m.state == 3 && m.y > cam.y)) mobj_clear(slot);
  return true;
}

// ---- the lock-on marker --------------------------------------------------------------------

// health the locked slot; z the player; x, y its screen point; r the fade measure; vr its progress.
bool mobj_trovak_target_draw(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vr = 0;
  }
  const mobj_t& target = *mobj_at(m.health);
  const ss_point3_t a = mobj_aim_offset(target.type, m.health);
  const mcam_projection_t p = mcam_project(mcam_active_index(), target.x + a.x, target.y + a.y, target.z + a.z, 0);
  m.x = p.sx;
  m.y = p.sy;
  m.r = p.scale + 0.25f + m.vr;
  const f32 fade = fmaxf(1 - m.r / 4, 0);
  const i32 player = fx_trunc(m.z);
  if (m.z < 0 || player >= TROVAK_SLOTS) {
    mobj_clear(slot);
    return true;
  }
  const f32 e = ss_ease_out(7, 1, m.vr);
  const u32 colour = ss_hero_colors[ss_colour_index(s_trovak[player].type)];
  const u32 alpha = (u32)fx_trunc((f32)(colour >> 24) * fade) & 255;
  const i32 sprite = ss_sprite_cached(ss_sprite_bank, "HUD/zlockon2b");
  ss_draw_screen_sprite_ex(SCREEN_QUEUE, ss_sprite_bank, sprite, 1, 20, m.x, m.y, 16, 16, 3 * e * 57.29578f, e, e, 0,
                           0, (colour & 0x00FFFFFFu) | alpha << 24);
  m.vr += 0.1f;
  if (m.vr > 1) mobj_clear(slot);
  return true;
}
