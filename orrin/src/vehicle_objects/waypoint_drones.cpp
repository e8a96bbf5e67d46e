// Waypoint drones and gunships: flyers that ease towards the point a
// waypoint follower (322) publishes, fire at the vehicles, and fall apart,
// crash or drop grells when shot down. 272 is the drone of the industrial
// stages, 370 the rocket tower's drone, 273 the single-shot drone that flies a
// number of laps, 274 the gunship with its inert companion 277 (rotation and
// tumble), 367 drone debris, 275 a thrown grell and 276 a parachuting one;
// 376 is an inert marker.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. A flyer names its controller's slot in
// data7; the controller is used only while that slot holds a live follower,
// otherwise the flyer behaves as if its controller still waited.
#include <math.h>

#include "core/log.h"
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"
#include "vehicle_objects/waypoint_flyers.h"

namespace {

const log_channel_t s_log_drones = {"VEHICLE_OBJECTS", LOG_LEVEL_WARN, LOG_PREFIX_FORMAT, log_sink_stderr};

// The order of the values matters, as they are compared by size: up to ST_FLYING a flyer can still
// be under control, and below ST_WRECK the gunship is in the air. State 1, a fresh spawn, comes
// before them and is replaced on the first call.
enum : i32 {
  ST_WAITING = 2,
  ST_FLYING = 3,
  ST_SHOT = 4,
  ST_WRECK = 5,
  FLASH_FRAMES = 8,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 TICK = 1.0f / 60.0f;

// Shared by the flyers, so a bad divisor is logged once and not again on each frame.
bool s_divisor_logged;

f32 frand() { return game_randf(); }
// A random whole number lo..hi, both ends included.
i32 irand(i32 lo, i32 hi) { return lo + game_rand() % (hi - lo + 1); }
f32 frand_range(f32 lo, f32 hi) { return lo + game_randf() * (hi - lo); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

void score_hitter(i32 points) {
  // A hit whose owner lies outside 0 to 5 scores for nobody.
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

void effect(i32 type, f32 x, f32 y, f32 z, f32 scale) { bullet_fire(type, 0, x, y, z, 0, 0, 0, scale, -1); }

void effect_turned(i32 type, f32 x, f32 y, f32 z, f32 scale) {
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(type, angle, x, y, z, 0, 0, 0, scale, -1);
}

void play(const char* name) { sound_play_by_name(name, nullptr); }

}  // namespace

mobj_t* flyer_controller(const mobj_t& m) {
  const i32 slot = m.misc5;
  if (!mobj_slot_valid(slot)) return nullptr;
  mobj_t& c = s_mobj[slot];
  return c.state > 0 && c.type == MOBJ_TYPE_PROCESS_WAYPOINTS ? &c : nullptr;
}

void flyer_clear_controller(const mobj_t& m) {
  // Goes through flyer_controller so that a slot since taken by another object is not cleared by
  // mistake.
  if (flyer_controller(m)) mobj_clear(m.misc5);
}

// The spawn call delivers the settings in motion fields; this moves them to where the flyer code
// reads them: controller slot, follow divisor, distance to the leader, and stop flag or lap count.
// The sources are zeroed because flyer_follow adds vx, vy and vz to the position. Run it once per
// flyer: a second run would replace the settings with zeros.
void flyer_setup(mobj_t& m) {
  m.misc5 = fx_trunc(m.r);
  m.r = 0;
  m.fmisc2 = m.vx;
  m.vx = 0;
  m.tr = m.vy;
  m.vy = 0;
  m.misc3 = fx_trunc(m.vz);
  m.vz = 0;
}

void flyer_pull(const mobj_t& m, mobj_t* c) {
  if (!c || m.tr == 0 || c->state == FLYER_CONTROLLER_WAITING) return;
  // Eases the controller by 1/32 of the gap towards a point m.tr ahead of the leader. With the
  // leader at 1000, tr 600 and the controller at 720, the goal is 400 and the step -10. A tr of 0
  // turns the pull off.
  c->y += (trovak_leader_pos().y - m.tr - c->y) / 32;
}

void flyer_stop_flag(const mobj_t& m, mobj_t* c) {
  if (!c || m.misc3 != 1 || !waypoint_set_valid(c->health)) return;
  const waypoint_set_t& s = s_waypoint_sets[c->health];
  // Sets the controller's misc4 when its segment is two before the end of the set: with wp_start
  // 10 and wp_end 15 that is segment 3, as 10 + 3 = 13. The set index was checked above, before
  // the array is read.
  if (s.wp_start >= 0 && s.wp_start + c->misc3 == s.wp_end - 2) c->misc4 = 1;
}

bool flyer_follow(mobj_t& m, mobj_t* c, f32 damping) {
  if (!c || c->state == FLYER_CONTROLLER_WAITING) return false;
  const f32 d = m.fmisc2;
  if (!(d > 0)) {
    // A follow divisor of 0 or less (or no number) holds the flyer where it is.
    if (!s_divisor_logged) {
      s_divisor_logged = true;
      LOG_WARN(s_log_drones, "flyer of type %d: follow divisor %g held in place", m.type, (double)d);
    }
    return false;
  }
  // Covers 1/d of the gap per frame: with d 20 and a gap of 200 that is 10, plus the flyer's own
  // speed. That speed holds the kick from a hit, and a damping below 1 lets it die away so that
  // the flyer returns to its path.
  m.x += (c->tx - m.x) / d + m.vx;
  m.y += (c->ty - m.y) / d + m.vy;
  m.z += (c->tz - m.z) / d + m.vz;
  m.vx *= damping, m.vy *= damping, m.vz *= damping;
  return true;
}

i32 flyer_segment(const mobj_t* c) { return c ? c->misc3 : 0; }

namespace {

bool dormant(i32 slot, const mobj_t& m) {
  const mcam_t& cam = active_cam();
  // Too far ahead to matter yet. The record may change slots here, so the handlers return at once
  // and do not touch their reference again.
  if (m.y < cam.y - ss_draw_distance - 500) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  return false;
}

void remove_with_controller(i32 slot) {
  // The controller goes first, because its slot number is read from the flyer's own record.
  flyer_clear_controller(s_mobj[slot]);
  mobj_clear(slot);
}

// The shot of 272 and 370 at a vehicle picked across the track.
void drone_fire(const mobj_t& m, bool tower) {
  const i32 i = trovak_random_in_x_range(-1200, 2800);
  if (i < 0) return;
  const trovak_t t = s_trovak[i];
  const f32 ax = (f32)fx_trunc(t.x + (t.x - t.prev_x));
  // Leads the target by 30 frames of its motion along the track, but by one frame across it. A
  // vehicle at y 1000 that was at 1010 a frame ago is aimed at 1000 - 200 - 300 = 500 by the 272.
  const f32 ay = (f32)fx_trunc((tower ? t.y + 100 : t.y - 200) + 30 * (t.y - t.prev_y));
  // These drones aim 110 higher at a pink vehicle (the single-shot drone aims the usual 150 higher).
  const f32 az = (f32)fx_trunc((tower ? t.z + 40 : t.z) - (t.type == 3 ? 110 : 0));
  mobj_spawn(MOBJ_TYPE_TURRET_BULLET_2, 0, m.x, m.y + 3, m.z, ax, ay, az, 0);
  play("sfx_drones_shoot");
}

void drone_single_fire(const mobj_t& m) {
  if (!(game_rand() > 0.5f)) return;
  const i32 i = trovak_random_in_x_range(-1200, 2800);
  if (i < 0) return;
  const trovak_t t = s_trovak[i];
  const f32 ax = (f32)fx_trunc(t.x + (t.x - t.prev_x) + (f32)irand(-5, 5));
  const f32 ay = (f32)fx_trunc(t.y - 200 + 30 * (t.y - t.prev_y));
  const f32 az = (f32)fx_trunc(trovak_adjust_target_y(t, t.z + (f32)irand(20, 40)));
  mobj_spawn(MOBJ_TYPE_TURRET_BULLET_2, 0, m.x, m.y + 3, m.z, ax, ay, az, 0);
}

void hit_burst(f32 scale) {
  // Uses the hit point in ss_hit_x, ss_hit_y and ss_hit_z, so it belongs right after a successful
  // mobj_hit_by_bullets, before another test can change it.
  effect_turned(BULLET_EXPLOSION, ss_hit_x + frand_range(-20, 20), ss_hit_y + 20, ss_hit_z + frand_range(-20, 20),
                scale);
}

void debris_burst(const mobj_t& m) {
  // Piece 0 falls in one burst out of three on average, pieces 1 to 3 in each. The number travels
  // as the debris's health, from which mobj_debris_flyer picks the sprite.
  if (game_rand() % 3 == 0) mobj_spawn(MOBJ_TYPE_DEBRIS_FLYER, 0, m.x, m.y - 2, m.z, 0, m.type == 370 ? 0 : 2, 0, 0);
  for (i32 k = 1; k <= 3; ++k) mobj_spawn(MOBJ_TYPE_DEBRIS_FLYER, k, m.x, m.y - 2, m.z, 0, m.type == 370 ? 0 : 2, 0, 0);
  effect_turned(BULLET_EXPLOSION_SMALL, m.x, m.y - 2, m.z + frand_range(-20, 20), 1);
}

void draw_drone(const mobj_t& m, f32 spin, f32 step) {
  const i32 bank = ss_sprite_bank;
  const bool once = m.type == MOBJ_TYPE_OLM_FLYER_ONCE;
  const f32 bias = m.type == MOBJ_TYPE_OLM_FLYER_RT ? 0 : once ? 1 : 3;
  const u32 frame = s_game.frame;
  if (spin > 1) {
    const f32 s = 576 * cosf((f32)m.misc8 / 2);
    ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/flare"), 1, 0, m.x, m.y + 5, m.z, s / 2, s / 2, s, s,
                          ss_rgb(236, 0, 80), 3, 0, 0, bias);
  }
  const f32 angle = once ? (f32)frame / 10 : (f32)frame / 6 + 15 * spin;
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "flyer/flyer"), 1, angle, m.x, m.y + 3, m.z, 90, 90, 180, 180,
                        WHITE, 12, 0, 0, bias);
  // The body shrinks with speed: a step of 5 or less draws it 150 wide, 18 or more draws it 100,
  // and 11.5 gives 125. The single-shot drone needs a step of 30 for the smallest size.
  const f32 body = once ? math_remap_clamped(fabsf(step), 5, 30, 150, 100) : math_remap_clamped(fabsf(step), 5, 18, 150, 100);
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "flyer/flyer_0"), 1, 0, m.x, m.y, m.z, body / 2, body / 2, body,
                        body, WHITE, 12, 0, 0, bias);
  if (once) {
    const f32 s = 180 * cosf((f32)frame / 3);
    ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/flare"), 1, 0, m.x, m.y + 5, m.z, s / 2, s / 2, s, s,
                          ss_rgb(255, 0, 120), 3, 0, 0, 0);
  }
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 90, 4, 180, 8, ss_shadow_color, 13, 0, 0, 0);
}

}  // namespace

// Drones: 272, 370 and 273.
bool mobj_olm_flyer(i32 slot, i32 camera, i32 difficulty, f32) {
  mobj_t& m = s_mobj[slot];
  const bool tower = m.type == MOBJ_TYPE_OLM_FLYER_RT;
  const bool once = m.type == MOBJ_TYPE_OLM_FLYER_ONCE;
  if (m.state == 1) {
    // Saved before flyer_setup, which overwrites tr. A value other than 0 here keeps the timed
    // shots below from firing.
    if (!once) m.fmisc3 = m.tr;
    flyer_setup(m);
    if (m.type == MOBJ_TYPE_OLM_FLYER) {
      m.misc8 = fx_trunc(m.tx);
      // A drone with a longer way to its leaving line waits longer. With tx 30 and 1500 to go,
      // misc7 is 60 + 30 = 90 and the count starts at 30, so the first shot at 90 + 60 = 150 comes
      // after 120 counts and later ones after 150.
      m.misc7 = fx_trunc(math_remap_clamped(fabsf(m.vr - m.y), 0, 3000, 0, 120)) + fx_trunc(m.tx);
      m.tx = 0;
    } else if (tower) {
      // The slot number staggers the towers' drones. In slot 10 at difficulty 2 a shot is due at
      // 130 + 210 - 60 = 280 counts.
      m.misc7 = slot + 120;
      m.misc8 = 0;
    } else {
      m.fmisc3 = (f32)irand(4, 6);
    }
    m.state = ST_WAITING;
  }
  if (dormant(slot, m)) return true;
  mobj_t* c = flyer_controller(m);
  flyer_pull(m, c);
  if (!once) flyer_stop_flag(m, c);
  const f32 ox = m.x, oy = m.y, oz = m.z;
  // flyer_follow stands first in the test because it does the moving; behind the state check it
  // would be skipped as soon as the drone is flying.
  if (flyer_follow(m, c, 0.96f) && m.state == ST_WAITING) {
    m.state = ST_FLYING;
    play("sfx_drones_appear");
  }
  const f32 step = ss_distance3(ox, oy, oz, m.x, m.y, m.z);
  // Leaving: the controller is sent up and away once the flyer passes its leaving line.
  if (!once && c && c->state != FLYER_CONTROLLER_GONE && m.vr != 0 && m.y < m.vr) {
    c->state = FLYER_CONTROLLER_GONE;
    // The new height lies beyond the -1400 at which the flyer is removed below. Easing slows down
    // near its goal, so a goal of exactly -1400 might not be passed.
    c->z = tower ? m.z - 2000 : -1600;
    c->x = m.x + frand_range(-1000, 1000);
    play("sfx_drones_exit");
  }
  if (!once && m.z < -1400 && (tower || (c && c->state == FLYER_CONTROLLER_GONE))) {
    if (tower) mobj_clear(slot);
    else remove_with_controller(slot);
    return false;
  }
  f32 spin = 1;
  if (!once && c && c->state != FLYER_CONTROLLER_GONE && c->state != FLYER_CONTROLLER_WAITING) {
    m.misc8 = (i32)((u32)m.misc8 + 1u);  // a damaged count wraps rather than overflows
    if (m.misc8 > m.misc7 && m.fmisc3 == 0) {
      const i32 d = tower ? m.misc7 : m.misc7 + 60;
      // Winds the drone up before its shot. For a 272 with misc7 90, d is 150: spin jumps to about
      // 1.2 at count 91 and reaches 2 at 150, when it fires. A spin above 1 also lights the flare
      // in draw_drone.
      spin = d > 0 ? 2.0f * (f32)m.misc8 / (f32)d : 1;
    }
    const i32 due = tower ? m.misc7 + 210 - 30 * difficulty : m.misc7 + 60;
    if (m.misc8 >= due && m.fmisc3 == 0) {
      drone_fire(m, tower);
      m.misc8 = 0;
    }
  }
  if (once && c) {
    const i32 seg = flyer_segment(c);
    // m.r remembers the last segment seen, so each change is handled once. It starts at 0, so the
    // start of the path does not count as a lap; coming back to 0 does. The last lap removes the
    // drone, an earlier one sends the controller on to segment 2.
    if (seg != fx_trunc(m.r)) {
      if (seg == 0) {
        m.misc3 -= 1;
        if (m.misc3 < 1) {
          c->misc4 = 1;
          remove_with_controller(slot);
          return false;
        }
        c->misc3 = 2;
      } else if (seg == fx_trunc(m.fmisc3)) {
        drone_single_fire(m);
      }
      m.r = (f32)seg;
    }
  }
  // Hits.
  if (m.state == ST_FLYING && (!tower || m.z < 0)) {
    const bool missiles_first = m.type == MOBJ_TYPE_OLM_FLYER;
    const i32 first = missiles_first ? OBJ_FILTER_MISSILE : OBJ_FILTER_SHOT;
    const i32 second = missiles_first ? OBJ_FILTER_SHOT : OBJ_FILTER_MISSILE;
    // The second test is skipped when the first one hits, so a frame costs at most one health,
    // even if a shot and a missile arrive together.
    if (mobj_hit_by_bullets(first, m.x, m.y, m.z, 128, 32, 128, 0) ||
        mobj_hit_by_bullets(second, m.x, m.y, m.z, 128, 32, 128, 0)) {
      hit_burst(3);
      m.misc6 = FLASH_FRAMES;
      m.health -= 1;
      m.vy = -fabsf(ss_random_signed(15, 5));
      m.vx = frand_range(-20, 20);
      if (m.health < 1) {
        if (!tower) score_hitter(5);
        m.state = ST_SHOT;
        // The 370 and 273 tell their group here, while the 272 does so at its break-up below.
        // ST_SHOT takes no further hits, so a drone shot down reports once.
        if (!missiles_first) mobj_group_notify(slot);
      }
      if (missiles_first) mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
      else mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.y, m.z, 0, 0, 0, -1);
    }
  }
  if (m.misc6 > 0) {
    m.misc6 -= 1;
    // The break-up waits for the flash to run out. The hit frame already takes the count from 8 to
    // 7, so the drone bursts seven frames after the fatal hit.
    if (m.misc6 == 0 && m.health < 1) {
      debris_burst(m);
      if (once) play("sfx_drones_explode");
      if (m.type == MOBJ_TYPE_OLM_FLYER) mobj_group_notify(slot);
      if (tower) mobj_clear(slot);
      else remove_with_controller(slot);
      return false;
    }
  }
  if (m.y > active_cam().y) {
    if (tower) mobj_clear(slot);
    else remove_with_controller(slot);
    return false;
  }
  if (ss_in_band(camera, m.y)) draw_drone(m, spin, step);
  return true;
}

// The gunship (274).
bool mobj_olm_flyer_ship(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    flyer_setup(m);
    m.misc8 = mobj_spawn(MOBJ_TYPE_OLM_VELOCITY_ROT, 0, m.x, m.y, m.z, 0, 0, 0, 0);
    m.misc2 = 0;
    m.misc7 = -1;
    m.fmisc3 = m.x;
    m.state = ST_WAITING;
  }
  if (dormant(slot, m)) return true;
  mobj_t* c = flyer_controller(m);
  // The companion only while its slot still holds one.
  mobj_t* rot = mobj_slot_valid(m.misc8) && s_mobj[m.misc8].type == MOBJ_TYPE_OLM_VELOCITY_ROT &&
                        s_mobj[m.misc8].state > 0
                    ? &s_mobj[m.misc8]
                    : nullptr;
  const u32 frame = s_game.frame;
  if (c) c->vx += cosf((f32)frame / 80) * 0.001f;
  if (m.state <= ST_FLYING) {
    flyer_pull(m, c);
    if (m.tr != 0 && c) {
      const i32 seg = flyer_segment(c);
      if (seg != fx_trunc(m.r)) {
        if (seg == 0) {
          c->misc4 = 1;
          remove_with_controller(slot);
          return false;
        }
        m.r = (f32)seg;
      }
    }
    // With a damping of 1 the push of 3 that a hit adds to vz does not fade. The ship settles
    // lower, where the pull balances it: 60 below its path for a divisor of 20.
    if (flyer_follow(m, c, 1.0f) && m.state == ST_WAITING) m.state = ST_FLYING;
    if (c && c->state != FLYER_CONTROLLER_GONE && m.vr != 0 && m.y < m.vr) {
      c->state = FLYER_CONTROLLER_GONE;
      c->z = -1500;
      c->x = m.x + frand_range(-1000, 1000);
    }
  }
  if (m.misc2 == 0 && fabsf(trovak_leader_pos().y - m.y) < 1000) {
    m.misc2 = 1;
    play("sfx_scaler_ship_flyby");
  }
  if (m.state < ST_SHOT && rot) {
    f32 speed = 0;
    if (c && waypoint_set_valid(c->health)) {
      const i32 w = s_waypoint_sets[c->health].wp_start + c->misc3;
      if (w >= 0 && w < WAYPOINT_CAPACITY) speed = s_waypoints[w].speed;
    }
    // fmisc3 still holds last frame's x, so the difference is the sideways step; it must not be
    // updated before this. With a waypoint speed of 0, a step of 16 out of 64 gives a target of
    // 0.39 radians, and the ship turns a fifth of the way there per frame.
    const f32 target = math_remap_clamped(m.x - m.fmisc3, speed - 64, speed + 64, -1.5708f, 1.5708f);
    rot->r = ss_lerp(rot->r, target, 0.2f);
  }
  m.fmisc3 = m.x;
  if (m.state == ST_FLYING) {
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 170.24f, 32, 170.24f, 0) ||
        mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z, 170.24f, 32, 170.24f, 0)) {
      hit_burst(3);
      m.misc6 = FLASH_FRAMES;
      m.health -= 1;
      m.vz += 3;
      mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.y, m.z, 0, 0, 0, -1);
    }
  }
  if (m.misc6 > 0) {
    m.misc6 -= 1;
    // Health is judged when the flash ends, not at the hit. The ship stays in ST_FLYING until
    // then, so more hits restart the eight frames and put off its fall.
    if (m.misc6 == 0 && m.health < 1 && m.state <= ST_FLYING) {
      if (c) c->misc4 = 1;
      for (i32 k = 0; k < 3; ++k) effect_turned(BULLET_EXPLOSION_SMALL, m.x, m.y - 2, m.z + frand_range(-20, 20), 1);
      m.state = ST_SHOT;
      if (rot) rot->misc3 = irand(0, 5);
      const f32 d = m.fmisc2 > 0 ? m.fmisc2 : 1;
      m.vx = c ? (c->tx - m.x) / d : 0;
      m.vy = c ? (c->ty - m.y) / d : 0;
      // Must start above 0: the fall below multiplies vz by 1.05 a frame, which could not turn a
      // zero or upward speed into a fall.
      m.vz = 1 + frand();
      if ((ss_level_index == 17 || ss_level_index == 25) && frand() < 0.75f)
        mobj_spawn(MOBJ_TYPE_OLM_PARA_GRELL, 0, m.x + 10, m.y, m.z, 0, 0, 0, 2.0f);
      mobj_spawn(MOBJ_TYPE_OLM_POOR_GRELL, 0, m.x + 10, m.y, m.z, 0, 0, 0, 2.0f);
      score_hitter(30);
    }
  }
  if (m.state == ST_SHOT) {
    m.vx *= 0.98f, m.vy *= 0.99f, m.vz *= 1.05f;
    m.x += m.vx, m.y += m.vy, m.z += m.vz;
    if (rot) {
      rot->fmisc2 += TICK;
      // Kinds 0 and 1 of the six rock the ship to and fro; the other four turn it further towards
      // the side it already leans to.
      if (rot->misc3 < 2) rot->r += math_oscillate(-0.05f, 0.05f, 0.5f, 0, rot->fmisc2);
      else rot->r += ss_ease_out(0, rot->r < 0 ? -0.05f : 0.05f, rot->fmisc2);
    }
    m.tz += 0.008f;
    const f32 t = fminf(m.tz + 0.002f, 1);
    // Adding the slot lets ships in odd and even slots smoke on alternate frames.
    if ((frame + (u32)slot) % 2 == 0) {
      const f32 a = frand(), b = frand(), cc = frand(), d = frand();
      effect_turned(BULLET_SMOKE_SPARKS_ANYWHERE, m.x + ss_lerp(-5, 0, t) - 10 + 20 * a, m.y + ss_lerp(-5, 0, t) - 48 * b,
                    m.z + ss_lerp(-20, 0, t) - 50 + 20 * cc, 0.125f + 0.125f * d);
    }
    if (m.z >= 0) {
      m.state = ST_WRECK;
      m.vx = m.vy = m.vz = 0;
      m.z = 0;
      const f32 a = frand(), b = frand();
      effect(BULLET_EXPLOSION_LARGE, m.x - 20 + 40 * a, m.y + 15, -60 + 40 * b, 1);
      const i32 n = 3 + irand(0, 3);
      for (i32 k = 0; k < n; ++k) {
        const f32 dx = frand_range(-30, 30), dy = frand_range(-20, 20), dz = frand_range(-20, 20);
        mobj_spawn(MOBJ_TYPE_HOT_METAL_DEBRIS, MOBJ_TYPE_OLM_FLYER_SHIP, m.x + dx, m.y + dy, m.z + dz, 0,
                   frand_range(7, 9), 0, 0);
        const f32 bx = m.x - 30 + (f32)irand(0, 59), by = m.y + 22 - (f32)irand(0, 15), bz = 50 - (f32)irand(0, 139);
        effect(BULLET_DUST, bx, by, bz, 0.2f + 0.2f * frand());
      }
      const i32 scar = mobj_spawn(MOBJ_TYPE_TEXTURE_RECT_EXT, ss_sprite_cached(ss_sprite_bank, "scorch_1"), m.x - 64,
                                  m.y - 50, 0, m.x + 64, m.y + 50, 0, 60);
      if (scar >= 0) s_mobj[scar].color = ss_shadow_color;
    }
  }
  if (m.state < ST_WRECK) {
    const i32 i = trovak_random_in_x_range(ss_xlimit_min, ss_xlimit_max);
    if (i >= 0) {
      const trovak_t& t = s_trovak[i];
      if (ss_distance3(t.x, t.y, t.z, m.x, m.y, m.z) < 2000 && frame % 5 == 0 && m.state <= ST_FLYING) {
        m.misc7 = mobj_spawn(MOBJ_TYPE_MACHINE_GUN_FIRE, 0, m.x, m.y + 3, m.z, m.x, m.y + 600, 100, 0.07f);
        const f32 near = fabsf(trovak_leader_pos().y - m.y);
        if (near < 1800) {
          sound_override_t o;
          sound_override_init(&o);
          // The volume rises as the ship closes in: -10 dB at 1800, -5 dB at 900, 0 dB alongside
          // the leader.
          o.volume_db = math_remap_clamped(near, 1800, 0, -10, 0);
          sound_play(sound_find("sfx_scaler_enemy_fire_a"), &o);
        }
      }
    }
  }
  if (m.y > active_cam().y) {
    if (rot) mobj_clear(m.misc8);
    remove_with_controller(slot);
    return false;
  }
  if (ss_in_band(camera, m.y)) {
    const i32 bank = ss_sprite_bank;
    const i32 sprite = ss_sprite_cached(bank, m.state == ST_WRECK ? "Tesk/Vehicles/g_ship_1_a" : "Tesk/Vehicles/g_ship_1");
    ss_draw_scaled_sprite(bank, sprite, 1, rot ? rot->r : 0, m.x, m.y, m.z, 170.24f, 85.12f, 340.48f, 170.24f, WHITE,
                          12, 0, 0, 2);
    if (m.state < ST_WRECK)
      ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -10, 170.24f, 5.32f, 340.48f, 10.64f,
                            ss_shadow_color, 13, 0, 0, 0);
  }
  return true;
}

// Inert companions and markers: set up once, then kept.
bool mobj_olm_inert(i32 slot, i32, i32, f32) {
  if (s_mobj[slot].state == 1) s_mobj[slot].state = 2;
  return true;
}

// Drone debris (367).
bool mobj_debris_flyer(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = active_cam();
  const bool in_band = cam.y - ss_draw_distance < m.y && m.y < cam.y + 500;
  const auto gone = [&m]() {
    const f32 cy = s_mcam[0].y;
    return (cy - 400 < m.y && ss_player_type != 1) || (cy < m.y && ss_player_type == 1) || m.misc5 > m.misc6 ||
           (fabsf(m.vz) < 1 && m.z == 0);
  };
  if (!in_band) {
    // Debris outside the band does not move but can still be removed. State 1 is spared because
    // its lifetime is not set yet and gone() would judge unset values.
    if (m.state != 1 && gone()) mobj_clear(slot);
    return true;
  }
  if (m.state == 1) {
    m.vx = frand_range(-20, 20);
    m.vz = -10 - 20 * frand();
    m.vy = -15 - 15 * frand();
    m.vr = frand_range(-0.15f, 0.15f);
    m.misc5 = 0;
    m.misc6 = 240 + irand(0, 119);
    m.tz = 0;
    m.state = 2;
  }
  m.misc5 = (i32)((u32)m.misc5 + 1u);
  m.r += m.vr;
  m.x += m.vx, m.vx *= 0.95f;
  m.y += m.vy, m.vy *= 0.95f;
  m.z += m.vz, m.vz += 0.75f;
  // For the last 254 frames the floor at tz sinks by 0.2 a frame and the pull grows, so the piece
  // disappears into the ground. A life of 300 starts this at age 46, a life of 240 from the first
  // frame.
  if ((i64)m.misc6 - m.misc5 < 255) m.tz += 0.2f, m.vz += 0.2f;  // in 64 bits: a damaged life cannot overflow
  if (m.z > m.tz) {
    m.vz = -0.4f * m.vz;
    m.vr *= 0.6f;
    if (game_rand() & 1) m.vr = -m.vr;
    // The factor lies between -1.4 and 0.2, so a bounce mostly throws the piece back the other
    // way, at times faster than before.
    m.vx *= 0.2f - 1.6f * frand();
  }
  if (gone()) {
    mobj_clear(slot);
    return false;
  }
  if (ss_in_band(camera, m.y)) {
    const i32 piece = m.health < 0 ? 0 : m.health > 3 ? 3 : m.health;
    const i32 first = ss_sprite_cached(ss_sprite_bank, "flyer/flyer_a");
    const i32 sprite = first < 0 ? -1 : first + piece;
    // Four copies, 3 apart along the track, give the flat sprite some thickness.
    for (i32 k = 0; k < 4; ++k)
      ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, m.r, m.x, m.y - 3 * (f32)k, m.z, 100, 100, 200, 200, WHITE, 13,
                            0, 0, 0);
  }
  return true;
}

// A grell thrown out of a gunship (275); `r` is its scale.
bool mobj_olm_poor_grell(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.vz = -9 - 10 * frand();
    m.vx = frand_range(-15, 15);
    m.vy = frand_range(-10, 10);
    m.misc1 = 0;
    m.tr = -0.8f;
    m.state = 2;
  }
  m.z += m.vz, m.vz += 0.2f;
  if (m.z > 0) {
    m.vz *= m.tr;
    m.z = 0;
    // Each bounce returns half the share of the one before: 0.8 of the landing speed, then 0.4.
    // The third touch removes the grell.
    m.tr *= 0.5f;
    m.misc1 = m.misc1 < 3 ? m.misc1 + 1 : 3;  // a damaged count past 3 ends at once, without overflowing
    if (m.misc1 >= 3) {
      mobj_clear(slot);
      return false;
    }
  }
  m.x += m.vx, m.vx *= 0.98f;
  m.y += m.vy, m.vy *= 0.98f;
  m.vr += m.vx >= 0 ? 0.05f : -0.05f;
  if (m.y > s_mcam[camera == 1 ? 1 : 0].y) {
    mobj_clear(slot);
    return false;
  }
  if (ss_in_band(camera, m.y)) {
    const i32 first = ss_sprite_cached(ss_sprite_bank, "grells/knockdown_03");
    const i32 sprite = first < 0 ? -1 : first + (i32)((s_game.frame / 4) % 3);
    ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, m.vr, m.x, m.y, m.z, 50 * m.r, 77 * m.r, 100 * m.r, 100 * m.r,
                          WHITE, 13, m.misc1 > 0, 0, 0);
  }
  return true;
}

// A grell that drops by parachute (276) and explodes where it lands.
bool mobj_olm_para_grell(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.vz = -1 - 2 * frand();
    m.vx = frand_range(-5, 5);
    m.vy = frand_range(-5, 5);
    m.tz = 0;
    m.misc6 = 0;
    m.state = 2;
  }
  m.misc6 = (i32)((u32)m.misc6 + 1u);
  if (m.misc6 > 16 && m.state == 2) {
    m.fmisc3 += 0.025f;
    const f32 t = m.fmisc3;
    // The canopy overshoots as it opens: t = 0.5 gives 1.25, the peak near t = 0.67 is 1.33, and t
    // = 1 ends at 1. At 0.025 a frame this takes about 40 frames.
    m.tz = 4 * t - 3 * t * t;
    if (t >= 1) {
      m.tz = 1;
      m.state = 4;
    }
  }
  if (m.state == 4) {
    m.fmisc2 += TICK;
    m.vr = math_oscillate(-0.523599f, 0.523599f, 3.2f, 0, m.fmisc2);
    m.tr = math_oscillate(0.523599f, -0.523599f, 3.2f, 0.5f, m.fmisc2);
  }
  m.z += m.vz;
  if (m.vz < 3) m.vz += 0.2f;
  m.x += m.vx, m.vx *= 0.98f;
  m.y += m.vy, m.vy *= 0.98f;
  if (m.z > -150) {
    // m.z is the canopy's anchor and the grell hangs below it, so landing is taken at -150. z is
    // then set to the ground because the blast distance to the vehicles is measured from it.
    m.z = 0;
    ss_play_one_shot("sfx_kx_small_explosion", 0);
    mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, -20, 0, 0, 0, 0);
    effect(BULLET_EXPLOSION_LARGE, m.x, m.y, -40, 1);
    const f32 a = frand(), b = frand();
    effect(BULLET_EXPLOSION_LARGE, m.x - 20 + 40 * a, m.y + 15, -60 + 40 * b, 1);
    const i32 shards = 2 + (game_rand() & 1);
    for (i32 k = 0; k < shards; ++k) {
      const f32 p = frand(), q = frand();
      bullet_fire(BULLET_COLUMN_DUST, 0, m.x, m.y + 8, 0, 0, 0, -(4 - 2 * p) * (4 + 5 * q), 2, -1);
    }
    for (i32 k = 0; k < 3; ++k) {
      const f32 bx = m.x - 30 + (f32)irand(0, 59), by = m.y + 22 - (f32)irand(0, 15), bz = 50 - (f32)irand(0, 139);
      effect(BULLET_DUST, bx, by, bz, 0.2f + 0.2f * frand());
    }
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      trovak_t& t = s_trovak[i];
      if (!t.active || ss_distance3(t.x, t.y, t.z, m.x, m.y, m.z) >= 128) continue;
      const f32 th = atan2f(t.y - m.y, t.x - m.x);
      // Pushes the vehicle away from the blast, twice as hard along the track as across it.
      // Exactly on the spot atan2f gives 0, so the push goes along positive x.
      t.vy += 2 * sinf(th);
      t.vx += cosf(th);
      trovak_hurt(i, 10.0f);
    }
    mobj_clear(slot);
    return false;
  }
  if (m.y > s_mcam[camera == 1 ? 1 : 0].y) {
    mobj_clear(slot);
    return false;
  }
  if (ss_in_band(camera, m.y)) {
    const i32 bank = ss_sprite_bank;
    const i32 chute = ss_sprite_cached(bank, "Tesk/Murla/parachute");
    const vec2 size = sprite_get_size(bank, chute);
    const f32 w = size.x * 0.75f, h = size.y * 0.75f;
    // Only the width follows tz, so the canopy has no width until it starts to open.
    ss_draw_scaled_sprite(bank, chute, 1, m.vr, m.x, m.y, m.z, w * m.tz / 2, 1.5f, w * m.tz, h, WHITE, 13, 0, 0, 0);
    ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -5, 50 * m.tz, 10, 100 * m.tz, 20,
                          ss_shadow_color, 13, 0, 0, 0);
    const f32 l = h - 1.5f;
    const i32 grell = ss_sprite_cached(bank, "Tesk/Murla/grelle_parachute");
    const vec2 gsize = sprite_get_size(bank, grell);
    const f32 gw = gsize.x * 0.75f, gh = gsize.y * 0.75f;
    // Hangs the grell at the end of the lines, opposite the canopy's tilt: at 0 it is l straight
    // below, at 0.5236 radians half of l to the side and 0.87 of l down. Its own swing in tr runs
    // half a phase setting apart.
    ss_draw_scaled_sprite(bank, grell, 1, m.tr, m.x - l * sinf(m.vr), m.y, m.z + l * cosf(m.vr), 2.25f, 5.25f, gw, gh,
                          WHITE, 13, 0, 0, 0);
  }
  return true;
}
