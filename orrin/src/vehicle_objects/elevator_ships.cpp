// The laser ships of the underground base's elevator (268) and their wave
// manager (269). The ships hover in front of the leading vehicle, step
// through their pattern's points and sweep a laser beam at the vehicles or
// at the elevator ring's panels; shots only make them flash. A ship falls
// when its host (the elevator ring, slot data0) reaches the bottom
// (`data1` 3) or when more than three of the base's nodes die during its
// attack. The manager runs waves 2 to 7 and then 2 again, for as long as the
// level lasts; the laser's loop sound is one for all ships.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. A ship's x is relative to the active camera's.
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
#include "vehicle_objects/flyer_fall.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// Ships and manager both use the object's state field, so 2 and 3 are arriving and sweeping for a
// ship but wave numbers for the manager. The manager's wait and pause values lie above the last
// wave, which keeps its range test on wave states from catching them. State 1 is the setup step of
// both.
enum : i32 {
  ST_ARRIVING = 2,
  ST_SWEEPING = 3,
  ST_FALLING = 4,
  ST_WAVE_FIRST = 2,
  ST_WAVE_LAST = 7,
  ST_WAVE_WAIT = 40,
  ST_WAVE_PAUSE = 41,
  PAUSE_FRAMES = 11,
  CHARGE_FRAMES = 15,
  PATTERN_COUNT = 12,
  SWAY_PATTERN = 9,
  HIT_FLASH = 8,
  FALL_DEPTH = 500,
  BASE_PARTS = 8,
};

const f32 TICK = 1.0f / 60.0f;

// Only the first `count` points are used for targets. `period` is the frame count of one leg at
// difficulty 0, and a z from here is lowered by 350 when it becomes a target.
struct pattern_t {
  i32 count;
  f32 period;
  ss_point3_t p[4];
};

// Points as (x, y, z); the y of a point has no role but in the sway of pattern 9.
const pattern_t k_patterns[PATTERN_COUNT] = {
    {2, 210, {{500, 0, -200}, {-500, 0, -200}}},
    {2, 210, {{500, 0, -50}, {-500, 0, -50}}},
    {2, 210, {{-500, 0, 50}, {500, 0, 50}}},
    {2, 210, {{-500, 0, 200}, {500, 0, 200}}},
    {3, 210, {{-500, 0, -200}, {-100, 0, 200}, {-500, 0, 200}}},
    {3, 210, {{-400, 0, -200}, {-400, 0, 0}, {-400, 0, 200}}},
    {3, 210, {{0, 0, -200}, {0, 0, 200}, {0, 0, 0}}},
    {3, 210, {{400, 0, -200}, {400, 0, 200}, {0, 0, 0}}},
    {3, 210, {{500, 0, -200}, {100, 0, 200}, {500, 0, 200}}},
    {2, 210, {{500, 0, -200}, {-500, 0, -200}}},
    {4, 210, {{600, 0, 200}, {-600, 0, 200}, {-600, 0, -200}, {600, 0, -200}}},
    {2, 210, {{500, 0, -100}, {-500, 0, -100}}},
};

// `index` is the point a ship counts from, not its first table target: the first advance goes to
// index + 1. The ships of pattern 10 start at 0, 1 and 2, so they head for points 1, 2 and 3 and
// stay one corner apart.
struct wave_ship_t {
  i32 pattern, index;
};
struct wave_t {
  i32 count;
  wave_ship_t ships[4];
};
// Waves 2 to 7.
const wave_t k_waves[6] = {
    {2, {{11, 0}, {3, 0}}},
    {3, {{11, 0}, {2, 0}, {3, 0}}},
    {2, {{4, 0}, {8, 0}}},
    {4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {3, {{10, 0}, {10, 1}, {10, 2}}},
    {2, {{9, 0}, {9, 1}}},
};

// Red is the lowest byte. Nothing is masked, so each argument must be within 0 to 255 or it spills
// into the next channel.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
f32 frand() { return game_randf(); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// An index outside the table falls back to pattern 0, so callers may index the result without a
// check.
const pattern_t& pattern_of(const mobj_t& m) {
  return k_patterns[m.misc2 >= 0 && m.misc2 < PATTERN_COUNT ? m.misc2 : 0];
}

// A part with health exactly 0 still counts as alive; only a negative value is dead.
i32 parts_alive() {
  i32 n = 0;
  for (i32 k = 0; k < BASE_PARTS; ++k) n += ss_part_health[k] >= 0;
  return n;
}

void laser_loop_stop() { ss_loop_channel_release(&ss_flyer_laser_voice); }

// The range is tested before the handle is used as an index, so a handle outside the loop channels
// just reads as not playing.
bool laser_loop_playing() {
  const i32 c = ss_flyer_laser_voice;
  return c >= SS_LOOP_CHANNEL_FIRST && c <= SS_LOOP_CHANNEL_LAST && ss_loop_voices[c] != 0;
}

void spark_generator(i32 health, f32 x, f32 y, f32 z) { mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, health, x, y, z, 0, 0, 0, 0); }

void remove_ship(i32 slot) {
  mobj_group_notify(slot);
  mobj_clear(slot);
}

// The beam: a strike on the ring's panels, or on the vehicles under it; its length.
i32 beam_strike(const mobj_t& m, const mobj_t& host, bool host_valid, f32 wx) {
  const f32 ty = host.y - 1650;
  // Panels come first: a beam that meets one returns before the vehicle loop and hurts no vehicle.
  // The result is the number of circles drawn 4 units apart, so 3 gives a short beam and 20 the
  // full one.
  if (host_valid && ss_point_in_ring_panels(m.misc1, wx, ty, m.z)) {
    if (s_game.frame % 3 == 0) {
      const f32 a = frand(), b = frand();
      spark_generator(5, wx - 20 + 40 * a, ty, m.z - 20 - 40 * b);
    }
    return 3;
  }
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (!trovak_can_be_hurt(i)) continue;
    trovak_t& t = s_trovak[i];
    // The box is 64 units either way in x and z, with the vehicle's z shifted by 170. The loop
    // goes on after a strike, so one beam can strike several vehicles in a frame.
    if (!(fabsf(t.x - wx) < 64 && fabsf(t.z - 170 - m.z) < 64)) continue;
    // The push points from ship to vehicle. A vehicle 30 further in x and 40 further in y gets
    // sine 0.8 and cosine 0.6, so vy gains 3.2 and vx gains 3.
    const f32 a = atan2f(t.y - m.y, t.x - wx);
    t.vy += 4 * sinf(a);
    t.vx += 5 * cosf(a);
    trovak_hurt(i, 5.0f);
    t.hit_stun = 30;
  }
  return 20;
}

void draw_ship(const mobj_t& m, f32 wx, f32 charge, bool beam, bool warning, i32 length) {
  const i32 bank = ss_sprite_bank;
  const i32 ship = ss_sprite_cached(bank, "Tesk/Vehicles/g_ship_3");
  const vec2 size = ship >= 0 ? sprite_get_size(bank, ship) : vec2{0, 0};
  const f32 w = 2 * size.x, h = 2 * size.y;
  const f32 angle = m.vr + m.fmisc3;
  // The glow turns from blue to red as the charge grows: at 0.5, red is 127 and blue 128. Without
  // a beam it stays fully blue.
  const u32 c = beam ? (u32)(charge * 255) : 0;
  const u32 glow = rgba(c, 0, 255 - c, 255);
  const f32 z = m.z + m.fmisc2;
  if (ship >= 0 && s_game.frame % 10 > 5)
    ss_draw_scaled_sprite(bank, ship + 1, 1, angle, wx, m.y, z, w / 2, h / 2, w, h, glow, 3, 0, 0, -2);
  ss_draw_scaled_sprite(bank, ship, 1, angle, wx, m.y, z, w / 2, h / 2, w, h,
                        m.misc5 > 0 ? rgba(100, 100, 240, 255) : rgba(155, 155, 155, 255), 12, 0, 0, 0);
  if (m.misc5 > 0) {
    const f32 f = (f32)m.misc5 / (f32)HIT_FLASH;
    ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "elevator_flyer/particle_hexagon_empty"), 1, 0, wx, m.y + 2,
                          m.z, 101.25f, 105, 202.5f, 210,
                          rgba((u32)(100 * f), (u32)(60 * f), (u32)(255 * f), 255), 3, 0, 0, -2);
  }
  if (warning && ship >= 0 && m.misc6 % 8 < 4) {
    const pattern_t& p = pattern_of(m);
    // The double modulo keeps the index in range even for a negative misc4. It must pick the same
    // point as the advance in the sweep, or the warning sprite would show the wrong side.
    const i32 next = p.count > 0 ? (m.misc4 % p.count + p.count + 1) % p.count : 0;
    const i32 frame = p.p[next].x > m.x + 100 ? 3 : 2;
    ss_draw_scaled_sprite(bank, ship + frame, 1, angle, wx, m.y + 2, z, w / 2, h / 2, w, h, glow, 3, 0, 0, -2);
  }
  const i32 circle = ss_sprite_cached(bank, "elevator_flyer/laser_circle");
  for (i32 k = 0; k < length; ++k) {
    const f32 g = math_oscillate(0, 160, 0.25f, 0, m.tr) + sinf((f32)k / (f32)length);
    const u32 gg = (u32)(g < 0 ? 0 : g > 255 ? 255 : g);
    const u32 colour = warning ? rgba(56, 56, 255, 255) : rgba(255, gg, gg, 255);
    const f32 y = m.y + 4 * (f32)k, zz = m.z + 12 + m.fmisc2;
    ss_draw_scaled_sprite(bank, circle, 1, 0, wx, y, zz, w / 24, w / 24, w / 12, w / 12, colour, 12, 0, 0, 0);
    ss_draw_scaled_sprite(bank, circle, 1, 0, wx, y, zz, w / 48, w / 48, w / 24, w / 24, rgba(255, 195, 195, 255), 12,
                          0, 0, -250);
  }
}

}  // namespace

// An elevator ship (268), spawned by the manager with `health` = its pattern.
MOBJ_BEHAVIOUR(mobj_elevator_flyer) {
  (void)camera, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // The spawn velocity carries the first target. It is cleared afterwards, because the velocity
    // step further down would otherwise also move the ship by it.
    m.tx = m.vx, m.ty = m.vy, m.tz = m.vz - 350;
    m.vx = m.vy = m.vz = 0;
    m.misc7 = m.misc6 = m.misc8 = 0;
    m.misc3 = (i32)(frand() * (f32)slot);
    m.vr = 0;
    m.tr = frand();
    m.fmisc2 = m.fmisc3 = 0;
    // The pattern must be saved before health is overwritten. misc1 and misc4 are left alone here,
    // since the manager fills them right after the spawn.
    m.misc2 = m.health;
    m.health = 20;
    m.state = ST_ARRIVING;
  }
  const mcam_t& cam = active_cam();
  if (m.y < cam.y - ss_draw_distance) return true;
  const mobj_t& host = *mobj_at(m.misc1);
  const bool host_valid = mobj_slot_valid(m.misc1) && host.state > 0;
  const pattern_t& pattern = pattern_of(m);
  const f32 hover = host.misc2 > 0 ? 110 : 200;
  const f32 front_y = trovak_front_pos().y;
  bool moving = false, beam = false, warning = false;
  f32 charge = 0;
  if (m.state == ST_ARRIVING) {
    // Each frame covers an eighth of the remaining distance, so a gap of 800 shrinks to 700, then
    // 612.5.
    m.y += (front_y - hover - m.y) / 8;
    m.x += (m.tx - m.x) / 8;
    m.z += (m.tz - m.z) / 8;
    moving = true;
    // The attack waits for the host's tz to reach 1. Then r runs to 0 in steps of 1, clamped so
    // that a fraction can't overshoot, and only after that does misc7 count the charge frames.
    if (host.tz >= 1) {
      if (m.r != 0) {
        m.r = m.r > 0 ? fmaxf(m.r - 1, 0) : fminf(m.r + 1, 0);
      } else if (++m.misc7 > CHARGE_FRAMES) {
        // The count of living parts at the start of the attack is the baseline for the fall test
        // in the sweep.
        m.misc8 = parts_alive();
        sound_play_by_name("sfx_scaler_ship_laser_blast", nullptr);
        if (!laser_loop_playing()) ss_flyer_laser_voice = ss_sound_loop_channel("sfx_scaler_ship_laser_loop");
        m.misc7 = 0;
        m.state = ST_SWEEPING;
      }
    }
  } else if (m.state == ST_SWEEPING) {
    // Higher difficulty shortens the leg and the easing divisor: at difficulty 2 a leg's period is
    // 150 instead of 210, and the divisor 16 instead of 24.
    const f32 period = pattern.period - 30 * (f32)difficulty;
    const f32 d = 24 - 4 * (f32)difficulty;
    f32 sx, sy, sz;
    if (m.misc2 == SWAY_PATTERN) {
      sx = (m.tx - m.x) / (d + 8);
      sy = (front_y - hover - m.y) / (d + 8);
      const f32 span = ss_xlimit_max - ss_xlimit_min;
      const f32 t = span > 0 ? fabsf(m.x - m.tx) / span : 0;
      ss_point3_t b;
      ss_bezier2(&b, &pattern.p[0], &pattern.p[1], &pattern.p[2], t);
      const f32 sway = -100 * b.y * (m.tz < -300 ? -1.0f : 1.0f);
      sz = (m.tz - m.z) / 8 + sway;
    } else {
      sx = (m.tx - m.x) / d;
      sy = (front_y - hover - m.y) / d;
      sz = (m.tz - m.z) / d;
    }
    m.misc6 = (i32)((u32)m.misc6 + 1u);
    // misc6 isn't reset between legs, so the ship holds back its beam and its sweep for the first
    // 15 frames of the attack only.
    beam = m.misc6 > CHARGE_FRAMES;
    if (beam) {
      m.x += sx, m.y += sy, m.z += sz;
      moving = true;
    }
    // The fall needs four lost parts: a baseline of 8 triggers it at 4 alive. Setting misc8 to -1
    // disarms the test.
    if (m.misc8 != -1 && m.misc8 - parts_alive() > 3) {
      m.health = 0;
      m.state = ST_FALLING;
      m.misc8 = -1;
    }
    const i32 p = (i32)period;
    charge = math_remap_clamped((f32)(p > 0 ? m.misc7 % p : 0), 0, period, 0, 1);
    // With a period of 210 the sound plays once, at 180, and the warning shows from 181 to 210. At
    // 210 the next target is chosen and the count returns to 0.
    if (m.misc7 == p - 30) ss_play_one_shot("sfx_scaler_buster_warning", 0);
    warning = m.misc7 > p - 30;
    if (m.misc7 < p) {
      m.misc7 += 1;
    } else {
      m.misc4 = pattern.count > 0 ? ((m.misc4 % pattern.count + pattern.count) % pattern.count + 1) % pattern.count : 0;
      m.tx = pattern.p[m.misc4].x;
      // Pattern 9 keeps the z target from its setup. For the others a table z of -200 becomes
      // -550.
      if (m.misc2 != SWAY_PATTERN) m.tz = pattern.p[m.misc4].z - 350;
      m.misc7 = 0;
    }
  }
  // Taken after the sweep's step but before the host shift and velocity below, so the strike, hit
  // tests and drawing see those only on the next frame.
  const f32 wx = cam.x + m.x;
  if (m.state == ST_FALLING) {
    flyer_fall_step(m, wx);
    if (m.z > (f32)FALL_DEPTH) {
      remove_ship(slot);
      return false;
    }
  }
  // Health doubles as a latch: -1 makes this block run once. The group is told as the fall begins,
  // not just when the ship is removed.
  if (host.misc2 == 3 && m.health >= 0) {
    m.health = -1;
    mobj_group_notify(slot);
    m.state = ST_FALLING;
  }
  if (m.state != ST_FALLING) {
    // fmisc1 holds the host's r from the previous frame, and the ship follows half of the change:
    // a step of 10 moves it by 5.
    m.x += (host.r - m.fmisc1) * 0.5f;
    m.fmisc1 = host.r;
  }
  m.y += m.vy, m.x += m.vx;
  m.vy *= 0.84f, m.vx *= 0.84f;
  m.tr += TICK;
  m.misc3 = (i32)((u32)m.misc3 + 1u);
  m.vr = math_oscillate(-0.0981748f, 0.0981748f, 3, 0, m.tr);
  // The tilt grows with the distance left to the target: 480 units give 15, a quarter of the
  // range, so about 0.196 radians.
  const f32 tilt = moving ? math_remap_clamped((m.tx - m.x) / 32, -60, 60, -0.785398f, 0.785398f) : 0;
  m.fmisc3 = ss_smoothstep(m.fmisc3, tilt, 0.1f);
  m.fmisc2 = math_oscillate(-10, 10, 3, 0, m.tr);
  i32 length = 0;
  if (beam && m.state == ST_SWEEPING) length = beam_strike(m, host, host_valid, wx);
  // misc5 is both the flash timer and a lockout: no shot is tested while it runs down. Health
  // isn't touched by a hit.
  if (m.misc5 > 0) {
    m.misc5 -= 1;
  } else if (m.state != ST_FALLING &&
             (mobj_hit_by_bullets(OBJ_FILTER_SHOT, wx, m.y - 16, m.z, 64, 32, 64, 0) ||
              mobj_hit_by_bullets(OBJ_FILTER_MISSILE, wx, m.y - 16, m.z, 64, 32, 64, 0))) {
    m.misc5 = HIT_FLASH;
    const f32 a = frand(), b = frand();
    spark_generator(3, wx - 90 + 180 * a, ss_hit_y, ss_hit_z - 90 + 180 * b);
    sound_stop(ss_loop_voices[SS_SHOT_VOICE]);
    const f32 pan = math_remap_clamped(wx, ss_xlimit_min, ss_xlimit_max, -1, 1);
    ss_loop_voices[SS_SHOT_VOICE] = sound_play_ex("sfx_time_device_spark", 5, pan, 1, nullptr);
  }
  if (cam.y < m.y) {
    remove_ship(slot);
    return false;
  }
  draw_ship(m, wx, charge, beam, warning, length);
  mobj_move_to_lower_slot(slot);
  return true;
}

// The elevator ships' wave manager (269); it never ends by itself.
MOBJ_BEHAVIOUR(mobj_elevator_flyer_manager) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    laser_loop_stop();
    // The first wave depends on the level. As the next test is a separate `if`, that wave is
    // spawned in this same call.
    m.state = ss_level_index == 14 ? 4 : ss_level_index == 17 ? 6 : 2;
  }
  if (m.state >= ST_WAVE_FIRST && m.state <= ST_WAVE_LAST) {
    const wave_t& wave = k_waves[m.state - ST_WAVE_FIRST];
    // The reporter must exist before the ships, because each tracker ties a ship's slot to the
    // reporter's slot, both passed as floats. The wait state then polls the reporter through
    // health.
    const i32 reporter = mobj_spawn(MOBJ_TYPE_GROUP_REPORTER, 0, 0, 0, 0, 0, 0, 0, 0);
    const f32 y = active_cam().y - 580;
    for (i32 k = 0; k < wave.count; ++k) {
      const i32 ship = mobj_spawn(MOBJ_TYPE_ELEVATOR_FLYER, wave.ships[k].pattern, 800, y, 100, 0, 0, 0, 0);
      // A failed spawn ends the wave early, and the ships already made carry on as a smaller
      // group.
      if (ship < 0) break;
      s_mobj[ship].misc1 = fx_trunc(m.r);
      s_mobj[ship].misc4 = wave.ships[k].index;
      if (reporter >= 0) mobj_spawn(MOBJ_TYPE_GROUP_TRACKER, 0, (f32)reporter, (f32)ship, 0, 0, 0, 0, 0);
    }
    m.misc2 = m.state;
    m.health = reporter;
    m.state = ST_WAVE_WAIT;
  } else if (m.state == ST_WAVE_WAIT) {
    if (mobj_group_done(m.health)) {
      // The loop is shared, so it is stopped only once the whole group is done, not when a single
      // ship goes.
      laser_loop_stop();
      m.misc6 = 0;
      m.state = ST_WAVE_PAUSE;
    }
  } else if (m.state == ST_WAVE_PAUSE) {
    if (++m.misc6 >= PAUSE_FRAMES) {
      // After wave 3 comes 4; after wave 7 `last` becomes 1, which leads back to wave 2.
      const i32 last = m.misc2 >= ST_WAVE_FIRST && m.misc2 < ST_WAVE_LAST ? m.misc2 : ST_WAVE_FIRST - 1;
      m.state = last + 1;
    }
  } else {
    m.state = ST_WAVE_FIRST;  // a damaged phase starts the waves again
  }
  return true;
}
