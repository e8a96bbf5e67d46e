// The air buster (280): a flyer on a waypoint follower that sweeps a beam
// down onto the track from the fourth segment of its path on; shot down it
// falls, lands as an armed mine, and must be shot once more or rammed, which
// hurts the vehicle and releases a ring.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order: data3 (misc4) the beam's loop channel, data6
// (fmisc3) the beam's length, data8 (misc6) the hit flash, data9 (misc7) the
// beam's cooldown.
#include <math.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"
#include "vehicle_objects/waypoint_flyers.h"

namespace {

// The behaviour runs one state machine per record, once a call: 1 is a fresh record, the
// follower's first true result turns waiting into flying, and from there the buster is either shot
// into falling and then landed, or reaches segment 14 and is past. Movement comes first, then the
// segment bookkeeping, hits, beam and drawing, so a state change takes effect in the later steps
// of the same frame. Height is negative z, with the ground at 0, and the path runs towards smaller
// y.
enum : i32 {
  ST_WAITING = 2,
  ST_FLYING = 3,
  ST_FALLING = 4,
  ST_LANDED = 5,
  ST_PAST = 6,
  FLASH_FRAMES = 16,
  BEAM_SEGMENT = 4,
  PAST_SEGMENT = 14,
  BEAM_COOLDOWN = 60,
};

const u32 WHITE = 0xFFFFFFFFu;

f32 frand_range(f32 lo, f32 hi) { return lo + game_randf() * (hi - lo); }

// An owner outside 0 to 5 scores nothing.
void score_hitter(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

// The level is recognised by its shadow colour alone, low 24 bits 0x502832 (red 50, green 40, blue
// 80); the top byte is ignored. mobj_crossfade_bkg rewrites that colour, so the answer can change
// during a stage.
bool cave_level() {
  const u32 c = ss_shadow_color;
  return (c & 255) == 50 && (c >> 8 & 255) == 40 && (c >> 16 & 255) == 80;
}

// The puffs take x and y from the buster but sit at track height whatever m.z is, so a beam strike
// from high up still raises dust on the ground.
void dust(const mobj_t& m, i32 n) {
  for (i32 k = 0; k < n; ++k) {
    const f32 bx = m.x - 30 + (f32)(game_rand() % 60), by = m.y + 22 - (f32)(game_rand() % 16);
    const f32 bz = 50 - (f32)(game_rand() % 140);
    bullet_fire(BULLET_DUST, 0, bx, by, bz, 0, 0, 0, 0.2f + 0.2f * game_randf(), -1);
  }
}

// The loop channel and the controller are let go while the record still holds them, so the clear
// has to come last.
void remove_buster(i32 slot) {
  mobj_t& m = s_mobj[slot];
  ss_loop_channel_release(&m.misc4);
  flyer_clear_controller(m);
  mobj_clear(slot);
}

// The effects read the position through a reference into the slot, so removal comes after them,
// and the caller must return without using the record again.
void explode(i32 slot) {
  const mobj_t& m = s_mobj[slot];
  ss_play_one_shot("sfx_kx_small_explosion", 0);
  bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), m.x, m.y, -110, 0, 0, 0, 0.7f, -1);
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z + 70, 24, 0.88f, 0.25f, 0);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z, 24, 0.86f, 4.8f, 0);
  for (i32 k = 0; k < 3; ++k) {
    const f32 vx = (game_rand() & 1) ? 0 : -frand_range(10, 15);
    const f32 vz = (game_rand() & 1) ? 0 : -frand_range(10, 15);
    mobj_spawn(MOBJ_TYPE_HOT_METAL_DEBRIS, 0, m.x, m.y, m.z, vx, frand_range(0, 4), vz, 0);
  }
  remove_buster(slot);
}

// A hit on the flying buster or the landed mine; the filter that hit, -1 none.
i32 buster_hit(const mobj_t& m, f32 shot_hx, f32 shot_hy, f32 offset, f32 missile_h) {
  // Shots are tested first and win when both kinds hit in one frame. Their box is shifted by
  // offset along y, while the missile box is a cube centred on the record.
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y - offset, m.z, shot_hx, shot_hy, shot_hx, 0))
    return OBJ_FILTER_SHOT;
  if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z, missile_h, missile_h, missile_h, 0))
    return OBJ_FILTER_MISSILE;
  return -1;
}

// Reads the hit point left in the ss_hit globals, so call it straight after a successful
// buster_hit.
void hit_burst() {
  bullet_fire(BULLET_EXPLOSION, ss_random_quarter_turn(), ss_hit_x + frand_range(-20, 20), ss_hit_y,
              ss_hit_z + frand_range(-20, 20), 0, 0, 0, 1, -1);
}

}  // namespace

// Returns false once the slot has been removed and true while the record lives on, including the
// early return for a buster still too far ahead.
bool mobj_olm_air_buster(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    flyer_setup(m);
    m.misc7 = 0;
    m.fmisc3 = 0;
    // -1 means no loop channel is held; the test at segment 4 relies on it.
    m.misc4 = -1;
    mobj_t* c = flyer_controller(m);
    if (c) c->tx = m.x, c->ty = m.y, c->tz = m.z;
    m.state = ST_WAITING;
  }
  const mcam_t& active = s_mcam[mcam_active_index()];
  if (m.y < active.y - ss_draw_distance) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  mobj_t* c = flyer_controller(m);
  if (m.state == ST_LANDED) {
    m.vx = m.vy = m.vz = 0;
  } else if (m.state != ST_FALLING) {
    // A falling or landed buster skips the follower, which would otherwise compete with the fall's
    // own velocities.
    flyer_pull(m, c);
    if (flyer_follow(m, c, 0.96f) && m.state == ST_WAITING) m.state = ST_FLYING;
    // A nonzero m.vr is a line in y: once the buster is beyond it, the controller is marked gone
    // and moved high up and up to 1000 to either side. The state test keeps this from picking a
    // new random x on later frames.
    if (c && c->state != FLYER_CONTROLLER_GONE && m.vr != 0 && m.y < m.vr) {
      c->state = FLYER_CONTROLLER_GONE;
      c->z = -1500;
      c->x = m.x + frand_range(-1000, 1000);
    }
  }
  if (m.y > s_mcam[camera == 1 ? 1 : 0].y) {
    if (c) c->misc4 = 1;
    remove_buster(slot);
    return false;
  }
  const i32 seg = flyer_segment(c);
  // m.r remembers the last segment seen, so the steps below run once per change, not once per
  // frame.
  if (c && seg != fx_trunc(m.r)) {
    if (seg == 2 && cave_level()) mobj_spawn_n(4, MOBJ_TYPE_DEBRIS_ROCK_CAVE_CEILING, 0, m.x, m.y, m.z, 0, 2, 0, 0);
    if (seg == BEAM_SEGMENT && m.misc4 < 0) m.misc4 = ss_sound_loop_channel("sfx_scaler_buster_beam_loop");
    m.r = (f32)seg;
  }
  // Taken from the stored m.r, so the beam keeps its state when there is no controller.
  const bool beam = fx_trunc(m.r) >= BEAM_SEGMENT;
  // This precedes the hit test, so from the frame segment 14 is reached the buster can no longer
  // be shot.
  if (m.state == ST_FLYING && fx_trunc(m.r) >= PAST_SEGMENT) m.state = ST_PAST;
  if (m.state == ST_FLYING) {
    const i32 hit = buster_hit(m, 96, 32, 48, 96);
    if (hit >= 0) {
      hit_burst();
      m.health -= 1;
      mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.y, m.z, 0, 0, 0, -1);
      m.misc6 = FLASH_FRAMES;
      if (m.health < 1) {
        if (c) c->misc4 = 1;
        m.tr = 0;
        m.vy = hit == OBJ_FILTER_SHOT ? -frand_range(90, 120) : -frand_range(120, 150);
        // The fall multiplies this speed by 1.15 a frame, so it must not start at 0. From z -330
        // the buster passes -30 on the 27th step, the first of them taken in this same frame.
        m.vz = 1;
        m.state = ST_FALLING;
        sound_play_by_name("sfx_scaler_mine_explode", nullptr);
        score_hitter(10);
      } else {
        m.vy = -frand_range(40, 50);
      }
    }
  }
  const u32 frame = s_game.frame;
  if (m.state == ST_FALLING) {
    if (frame % 3 == 0) {
      // Drawn into locals because C++ leaves the order of argument evaluation open, and the random
      // sequence should not depend on it.
      const f32 a = game_randf(), b = game_randf();
      mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 3, m.x - 20 + 40 * a, m.y + 10, m.z - 20 - 40 * b, 0, 0, 0, 0);
    }
    m.vx = math_oscillate(-40, 40, 0.5f, game_randf(), (f32)frame * 60);
    m.vz *= 1.15f;
    m.x += m.vx, m.y += m.vy, m.z += m.vz;
    if (m.z > -30) {
      dust(m, 3 + game_rand() % 4);
      ss_play_one_shot("sfx_scaler_buster_warning", 0);
      sound_play_by_name("sfx_scaler_buster_land", nullptr);
      m.vx = m.vy = m.vz = 0;
      m.z = 0;
      m.state = ST_LANDED;
      ss_loop_channel_release(&m.misc4);
      // Health was below 1 through the fall, which kept the beam off; without this reset the
      // landed check below would blow the mine up at once.
      m.health = 1;
    }
  }
  if (m.state == ST_LANDED) {
    m.z = -10;
    if (frame % 30 == 0) sound_play_by_name("sfx_scaler_buster_lock", nullptr);
    if (buster_hit(m, 128, 64, 64, 128) >= 0) {
      hit_burst();
      m.health -= 1;
      m.misc6 = FLASH_FRAMES;
      if (m.health < 1) score_hitter(30);
    }
    bool touched = false;
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      if (!trovak_can_be_hurt(i)) continue;
      trovak_t& t = s_trovak[i];
      if (fabsf(t.x - m.x) >= 48 || fabsf(t.y - m.y) >= 48 || fabsf(t.z - m.z) >= 48) continue;
      // The push points from the mine to the vehicle and is twice as strong along y as along x.
      const f32 th = atan2f(t.y - m.y, t.x - m.x);
      t.vy += 2 * sinf(th);
      t.vx += cosf(th);
      if (m.health >= 0) trovak_hurt(i, 10);
      const f32 a = game_randf(), b = game_randf();
      mobj_spawn(MOBJ_TYPE_TROVAK_RING, 0, m.x, m.y, m.z, -20 + 40 * a, -24, -16 - 20 * b, 1.0f);
      touched = true;
    }
    // Tested after the loop, so two vehicles touching in the same frame are both hurt and each
    // releases a ring.
    if (m.health < 1 || touched) {
      explode(slot);
      return false;
    }
  }
  // The beam, as wide as five of its sprite.
  const i32 bank = ss_sprite_bank;
  const i32 beam_sprite = ss_sprite_cached(bank, "vfx/green_beam");
  const f32 beam_w = 5 * sprite_get_size(bank, beam_sprite).x;
  if (beam && m.health > 0 && m.state != ST_LANDED) {
    // Grows from 0 by 50 a frame and stops at 1050, since the step from 1000 is still taken.
    if (m.fmisc3 <= 1000) m.fmisc3 += 50;
    if ((m.state == ST_FLYING || m.state == ST_PAST) && m.misc7 < 0) {
      for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
        if (!trovak_can_be_hurt(i)) continue;
        const trovak_t& t = s_trovak[i];
        if (fabsf(t.x - m.x) > beam_w / 2 || fabsf(t.y - m.y) > 120 || !(t.z > m.z - m.fmisc3)) continue;
        trovak_hurt(i, 10);
        dust(m, 3 + game_rand() % 4);
        ss_play_one_shot("sfx_prop_rock_large_debris", 0);
        // The loop goes on, so another vehicle in the beam is hurt in the same frame. The count
        // drops to 59 at the end of this frame and reaches -1 sixty frames later, so the next
        // strike can come 61 frames after this one.
        m.misc7 = BEAM_COOLDOWN;
      }
    }
    // True once the beam's lower end is below the ground: at z -600 that is a length of 650, its
    // 13th frame of growth.
    if (m.z + m.fmisc3 > 0) {
      if (frame % 5 == 0) {
        const u32 sc = ss_shadow_color;
        bullet_fire(BULLET_SMOKE_COLOURED, 0, m.x, m.y - 8, 0, (f32)(sc & 255), (f32)(sc >> 8 & 255),
                    (f32)(sc >> 16 & 255), 0.15f + 0.15f * game_randf(), -1);
      }
      if (frame % 30 == 0) mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x, m.y - 8, 0, 0, 2, -2, 0);
    }
  }
  m.misc7 -= 1;
  if (m.misc7 < -1) m.misc7 = -1;  // the cooldown rests just below 0
  if (m.misc6 > 0) m.misc6 -= 1;
  if (ss_in_band(camera, m.y)) {
    const u32 glow = m.state == ST_LANDED ? ss_rgb(255, 10, 0) : ss_rgb(0, 240, 100);
    if (beam && m.state != ST_LANDED && m.health > 0)
      ss_draw_scaled_sprite(bank, beam_sprite, 1, 0, m.x, m.y - 1, m.z, beam_w / 2, 0, beam_w, m.fmisc3, WHITE, 3, 0,
                            0, 1);
    const f32 s = 300 * cosf((f32)frame / 3);
    ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/flare"), 1, 0, m.x, m.y, m.z, s / 2, s / 2, s, s, glow, 3,
                          0, 0, -1);
    if (!beam && m.state != ST_LANDED) mobj_draw_shadow(m.x, m.y - 1, 200, 8);
    // A landed mine has health 1 here and so shows picture 3; in the other states it is picture 0.
    const i32 body_frame = m.state == ST_LANDED && 4 - m.health >= 0 ? 4 - m.health : 0;
    const i32 first = ss_sprite_cached(bank, "air_buster/air_buster_00");
    // A missing first picture stays -1; adding 3 to it would select picture 2 of the bank.
    ss_draw_scaled_sprite(bank, first < 0 ? -1 : first + body_frame, 1, 0, m.x, m.y, m.z, 100, 100, 200, 200, WHITE,
                          12, 0, 0, 2);
    // The ring marks a buster that shots no longer affect.
    if (m.state == ST_PAST)
      ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "circle_4"), 1, 0, m.x, m.y + 10, m.z, 100, 100, 200, 200,
                            glow, 3, 0, 0, 2);
  }
  return true;
}
