// The harvester walker boss: a floating body (313, or 318 placed standing)
// on four legs of 32 plates (314, 319) with a rotor of five arms underneath
// (315, 320), one lock-on point per arm (316), the crystal core and its
// laser, the crystal shards a level may place (317, 321) and the plates a
// dead leg falls apart into (124).
//
// The body owns the fight: it emerges behind a stop line, rises, leaps,
// burrows and resurfaces (313 only), then walks with its legs stepping one at
// a time and lunges at the vehicles whenever an arm breaks. It can be hurt
// only while no arm is drawn; once the last arm is gone the crystal fires a
// sweeping laser down the track.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order; colour0 and colour3 are the low and high
// bytes of `color`. Body: data0 the rotor's slot, data7..data10 the legs'
// slots, data1 the stride flag (the attack's half in state 4), data2 the
// walking direction, data3 the hurt counter, data4 the phase counter, data5
// and data6 the rise and leap progress. Leg: x, y its offset, (vx, vy, vz)
// the planted foot, (tx, ty, tz) the step's target (the body's last position
// once it is dead), data1 the step command, data2 the saw's loop channel,
// data4 the foot's drawn x, data5 the step progress, data7 the body's slot,
// data10 dead; r and vr the foot's drawn x and y. Rotor: r the spin angle,
// data0 arms standing, data1 an arm broke, data2 the crystal is out, data4
// and tz the laser's aim, data5 the arms' extension, data6 the laser's power,
// data7 the body's slot, data8 arms drawn, data9 the loop channel.
//
// Every slot a record holds is checked against the type it must name before
// use: a leg slot that names nothing counts as a step done, a rotor that is
// missing as no arm drawn, and a child whose parent is gone clears itself.
#include <math.h>

#include "cutscene/cutscene.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// A plain body goes from placed through underground, rising, leap and resurfacing to walking; a
// posed one goes from placed to standing. The attack hands either kind on to walking. A step
// command moves from wait to now in step_legs and from now to done in leg_step.
enum : i32 {
  // The body's phases.
  BODY_PLACED = 1,
  BODY_RISING = 2,
  BODY_WALKING = 3,
  BODY_ATTACK = 4,
  BODY_LEAP = 5,
  BODY_RESURFACING = 6,
  BODY_STANDING = 7,
  BODY_UNDERGROUND = 255,
  // A leg's phases.
  LEG_PLANTED = 2,
  LEG_STEPPING = 3,
  // A leg's step command.
  STEP_WAIT = 0,
  STEP_NOW = 1,
  STEP_DONE = 2,
  ARMS = 5,
  ARM_PLATES = 12,
  LEG_PLATES = 32,
  // Bounds the laser's loop by a whole number, since adding 0.01 in floating point need not arrive
  // at 1 after exactly 100 steps.
  LASER_SAMPLES_MAX = 101,
  CRYSTAL_BURST = 130,
  SLICED_LIGHTNING = 330,
  LOCK_POINT_SET_UP_FRAMES = 15,
  POSED_ARM_HEALTH = 5,
  MINES_LEVEL = 14,
  YELLOW_LASER_LEVEL = 17,
  BOSS_BAR_ARMS = 2002,
  BOSS_BAR_BODY = 2000,
};

const u32 WHITE = 0xFFFFFFFFu;

// Red is the lowest byte and alpha the highest. Alpha needs no mask, as its upper bits fall off in
// the shift.
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | a << 24; }

// ---- small helpers ------------------------------------------------------------------------

i32 g(i32 k) { return game_rand() % k; }
f32 rnd() { return game_randf(); }
i32 two_or_three() { return 2 + game_rand() % 2; }
f32 frame_f() { return (f32)s_game.frame; }
// h - d held to the range of i32 (a damaged record may hold any health).
i32 minus(i32 h, i32 d) {
  i32 out;
  // Only the sign of d tells which end was passed: taking away a positive number can only go below
  // the lowest value.
  return __builtin_sub_overflow(h, d, &out) ? (d > 0 ? -2147483647 - 1 : 2147483647) : out;
}

// The quadratic curve a -> c -> b at t, as ss_bezier2 computes each coordinate.
f32 bez(f32 a, f32 c, f32 b, f32 t) {
  const f32 u = 1.0f - t;
  return u * u * a + 2.0f * u * t * c + t * t * b;
}
ss_point3_t bez3(const ss_point3_t& a, const ss_point3_t& c, const ss_point3_t& b, f32 t) {
  ss_point3_t out;
  ss_bezier2(&out, &a, &c, &b, t);
  return out;
}
ss_point3_t lerp3(const ss_point3_t& a, const ss_point3_t& b, f32 t) {
  return {ss_lerp(a.x, b.x, t), ss_lerp(a.y, b.y, t), ss_lerp(a.z, b.z, t)};
}

// On the rotor the low byte holds the number of arms and the high byte an arm's full health;
// boss_bar reads both to work out what a full bar is.
u8 colour0(const mobj_t& m) { return (u8)(m.color & 0xFF); }
u8 colour3(const mobj_t& m) { return (u8)(m.color >> 24); }
void set_colour0(mobj_t& m, u8 v) { m.color = (m.color & 0xFFFFFF00u) | v; }
void set_colour3(mobj_t& m, u8 v) { m.color = (m.color & 0x00FFFFFFu) | (u32)v << 24; }

// The live record of `type` in `slot`; null for a free record, another type or a slot outside the pool.
mobj_t* live_of(i32 slot, i32 type) {
  // The range check must come before the pool is indexed. Callers look a part up again each frame
  // instead of keeping a pointer, because its slot can be freed and reused.
  if (!mobj_slot_valid(slot)) return nullptr;
  mobj_t& m = s_mobj[slot];
  return m.state > 0 && m.type == type ? &m : nullptr;
}

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
i32 sprite_plus(const char* name, i32 k) {
  const i32 first = sprite(name);
  return first < 0 ? -1 : first + k;
}

void draw(i32 spr, f32 r, f32 x, f32 y, f32 z, f32 w, f32 h, u32 colour, i32 effect, f32 depth, u8 hflip = 0) {
  // A missing sprite draws nothing, so callers can pass a failed lookup straight on.
  if (spr < 0) return;
  ss_draw_scaled_sprite(ss_sprite_bank, spr, 1, r, x, y, z, w / 2, h / 2, w, h, colour, effect, hflip, 0, depth);
}

// A flattened "circle" at (x, y, z) in the level's shadow colour, its pivot at (px, py).
void shadow(f32 x, f32 y, f32 z, f32 w, f32 h, f32 px, f32 py, f32 depth) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, y, z, px, py, w, h, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, depth);
}

void puff(f32 x, f32 y, f32 z, f32 scale) { bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, scale, -1); }
void blast(f32 x, f32 y, f32 z, f32 vz, f32 scale, i32 owner) {
  bullet_fire(BULLET_COLUMN_DUST, 0, x, y, z, 0, 0, vz, scale, owner);
}
void spark(i32 type, f32 x, f32 y, f32 z, f32 scale) { bullet_fire(type, 0, x, y, z, 0, 0, 0, scale, -1); }

// A rock thrown up with speed (vx, vy, vz).
void rock(f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz) {
  mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK_OVERRIDE, 0, x, y, z, vx, vy, vz, 0);
}

void ring_of_dust(f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz) {
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, x, y, z, vx, vy, vz, 0);
}

void every_20th_and_25th_sound() {
  // On frames divisible by 100 both sounds start together.
  if (s_game.frame % 20 == 0) sound_play_by_name("sfx_prop_boulder_debris", nullptr);
  if (s_game.frame % 25 == 0) sound_play_by_name("sfx_vehicle_collision", nullptr);
}

// A vehicle's height as the hit tests take it.
f32 test_height(const trovak_t& v) { return v.z + v.vz + v.mj; }

// n sparks about a struck vehicle: x within 20 of it, y from `dy` to `dy` + 40
// off it, within 20 of `height`, with a little lift and a random turn.
void vehicle_sparks(const trovak_t& v, f32 dy, f32 height, i32 n) {
  for (i32 k = 0; k < n; ++k) {
    // The draws go into variables one after another, which fixes their order; as arguments of one
    // call they could be evaluated in any order.
    const f32 a = rnd(), b = rnd(), c = rnd(), d = rnd(), e = rnd();
    const f32 turn = ss_random_quarter_turn();
    bullet_fire(BULLET_EXPLOSION_LARGE, turn, v.x - 20 + 40 * a, v.y + dy + 40 * b, height - 20 + 40 * c, 0, 0,
                20 * d, 0.8f + 0.8f * e, -1);
  }
}

// Grace of at least `grace` while the player has health, else `sparks` more and the vehicle is destroyed.
void grace_or_destroy(i32 k, i32 grace, i32 sparks, bool grace_after_destroy) {
  trovak_t& v = s_trovak[k];
  if (player_get_health(k) > 0) {
    // Grace is only ever raised here, so a longer one already running is not cut short.
    if (v.inv < grace) v.inv = grace;
    return;
  }
  vehicle_sparks(v, 0, v.z, sparks);
  trovak_destroy(k);
  if (grace_after_destroy) v.inv = grace;
}

f32 player_count_at_least_1() {
  // spin_kick divides by this, so a count of 0 must not get through.
  const u32 n = players_get_count();
  return n == 0 ? 1.0f : (f32)n;
}

// ---- the body -----------------------------------------------------------------------------

// The types a body's parts have, and whether it is the posed form.
struct kind_t {
  // The leg and rotor types let leg_of and rotor_of refuse the parts of the other kind, even if a
  // slot number happens to point at one.
  i32 leg, rotor;
  bool posed;
};
const kind_t k_plain = {MOBJ_TYPE_HARVESTER_LEG, MOBJ_TYPE_HARVESTER_CLAW, false};
const kind_t k_posed = {MOBJ_TYPE_HARVESTER_LEG_POSED, MOBJ_TYPE_HARVESTER_CLAW_POSED, true};
const kind_t& kind_of_body(i32 type) { return type == MOBJ_TYPE_HARVESTER_POSED ? k_posed : k_plain; }

i32* leg_slots(mobj_t& m, i32 k) {
  // Returns the address of the record's own field, so body_set_up can fill it. Legs 0 and 1 stand
  // at positive x, 2 and 3 at negative x; 0 and 2 are the pair nearer the players in the plain
  // layout.
  i32* slots[4] = {&m.misc5, &m.misc6, &m.misc7, &m.misc8};
  return slots[k];
}
mobj_t* leg_of(mobj_t& m, const kind_t& kind, i32 k) { return live_of(*leg_slots(m, k), kind.leg); }
mobj_t* rotor_of(const mobj_t& m, const kind_t& kind) { return live_of(m.misc1, kind.rotor); }

void body_set_up(i32 slot, mobj_t& m, const kind_t& kind) {
  static const f32 k_offsets[4][2] = {{700, 480}, {700, -460}, {-700, 480}, {-700, -460}};
  f32 ox[4], oy[4], oz = 0;
  if (kind.posed) {
    const f32 sx[4] = {1, 1, -1, -1}, sy[4] = {1, -1, 1, -1};
    // A posed body is placed with its legs' offsets in its velocity words: vx = 700 and vy = 480
    // put the feet at plus and minus 700 and 480. They must be read before those words are cleared
    // below.
    for (i32 k = 0; k < 4; ++k) ox[k] = sx[k] * m.vx, oy[k] = sy[k] * m.vy;
    oz = m.vz;
    const i32 h = m.health < 0 ? 0 : m.health > 255 ? 255 : m.health;
    set_colour3(m, (u8)h);
    m.r = (f32)m.health;  // the health bar's full value
    m.state = BODY_STANDING;
    m.vx = m.vy = 0;
  } else {
    // Multiplied as unsigned because a large signed product would be undefined. A placed health of
    // 50 becomes 900, and m.r keeps that figure as the full bar.
    m.health = (i32)((u32)m.health * 18u);
    m.r = (f32)m.health;
    m.state = BODY_UNDERGROUND;
    // Positive z is below the ground, so the body starts deep underneath.
    m.z = 3000;
  }
  for (i32 k = 0; k < 4; ++k) {
    // A leg's x and y are offsets from the body, not positions on the track. The body's slot
    // travels in the spawn's last value, and leg() picks it up on its first frame.
    const f32 x = kind.posed ? ox[k] : k_offsets[k][0], y = kind.posed ? oy[k] : k_offsets[k][1];
    *leg_slots(m, k) = mobj_spawn(kind.leg, 100, x, y, oz, 0, 0, 0, (f32)slot);
  }
  m.misc1 = mobj_spawn(kind.rotor, 0, m.x, m.y, m.z, 0, 0, 0, (f32)slot);
  m.tx = m.x, m.ty = m.y, m.tz = m.z;
  m.misc3 = -1;
  // The home y: walking and the attack's second half draw the body back to it after recoils and
  // lunges.
  m.tr = m.y;
  m.vz = 20;
  m.fmisc1 = 0;
  m.fmisc2 = m.fmisc3 = 0;
}

// A new stride 400 along the walking direction; the direction bounces 200 inside the track's limits.
void new_stride(mobj_t& m, const kind_t& kind) {
  m.misc2 = 1;
  // The target is set before the direction is checked, so a turn applies from the next stride:
  // from 500 with the limit at 1000 the body still goes to 900, then heads back. step_legs uses
  // the new direction for its order at once.
  m.tx = m.x + 400 * (f32)m.misc3;
  if (m.tx < ss_xlimit_min + 200) m.misc3 = 1;
  if (m.tx > ss_xlimit_max - 200) m.misc3 = -1;
  m.ty = m.y, m.tz = m.z;
  for (i32 k = 0; k < 4; ++k) {
    // Without this the legs would still read as done and step_legs would end the stride on the
    // spot.
    if (mobj_t* leg = leg_of(m, kind, k)) leg->misc2 = STEP_WAIT;
  }
}

// The legs step one at a time, in slot order walking right and the reverse walking left.
void step_legs(mobj_t& m, const kind_t& kind) {
  bool all_done = true;
  for (i32 i = 0; i < 4; ++i) {
    // The loop stops at the first leg not yet done, so one leg at a time holds the command. It
    // stays there frame after frame until leg_step marks that leg done.
    const i32 k = m.misc3 == 1 ? i : 3 - i;
    mobj_t* leg = leg_of(m, kind, k);
    if (!leg || leg->misc2 == STEP_DONE) continue;  // a missing leg counts as done
    if (leg->misc2 == STEP_WAIT) leg->misc2 = STEP_NOW;
    all_done = false;
    break;
  }
  // Clearing the stride flag makes walking() set up the next stride on its next frame.
  if (all_done) m.misc2 = 0;
}

void hover(mobj_t& m) {
  // A 32nd of the gap is closed each frame towards a height that sways 80 about -550, one sway
  // taking about 126 frames. vz adds a push that fades by 4% a frame.
  m.z += (-550 + 80 * cosf(frame_f() / 20) - m.z) / 32;
  m.z += m.vz;
  m.vz *= 0.96f;
}

void follow_feet(mobj_t& m, const kind_t& kind) {
  f32 sx = 0, sy = 0;
  i32 n = 0;
  for (i32 k = 0; k < 4; ++k) {
    // leg_plates stores the foot as drawn in r and vr, so the body drifts along while a leg is
    // still in the air. One of four feet moved by 400 shifts the mean by 100.
    if (const mobj_t* leg = leg_of(m, kind, k)) sx += leg->r, sy += leg->vr, ++n;
  }
  // With no leg left there is no mean to take, and the body only hovers.
  if (n > 0) {
    m.x += (sx / (f32)n - m.x) / 32;
    m.y += (sy / (f32)n - m.y) / 32;
  }
  hover(m);
  m.y += (m.tr - m.y) / 16;
}

void underground(mobj_t& m, const ss_point3_t& front) {
  if (!(front.y < m.y + 2000)) return;
  // The stop line is 600 on the players' side of the body, and it is set only while the front
  // vehicle has not yet passed the body.
  if (m.y < front.y) ss_y_stop = m.y + 600;
  // The counter is 0 on the first frame alone, so the warning appears once; 30 frames later the
  // body starts to rise.
  if (m.fmisc1 == 0) mobj_spawn(MOBJ_TYPE_WARNING, 0, m.x, m.y, 0, 0, 0, 0, 0);
  const i32 n = two_or_three();
  for (i32 k = 0; k < n; ++k) {
    const i32 a = g(800), b = g(84), c = g(140);
    const f32 s = 0.4f + 0.5f * rnd();
    puff(m.x - 400 + (f32)a, m.y + 42 - (f32)b, 50 - (f32)c, s);
  }
  m.fmisc1 += 1;
  if (m.fmisc1 >= 30) {
    m.state = BODY_RISING;
    sound_play_by_name("sfx_prop_boulder_debris", nullptr);
    blast(m.x, m.y + 8, 0, 20 + 25 * rnd(), 3, -1);
  }
}

void rising(mobj_t& m, mobj_t* rotor) {
  if (rotor) rotor->fmisc2 = 0.75f;
  const f32 t = m.fmisc2;
  // Height along a curve from 3000 deep to 550 up. At t = 0.5 it is 750 - 975 - 137.5 = -362.5, so
  // the body is out of the ground by halfway. Steps of 0.008 make the rise last about 125 frames.
  m.z = bez(3000, -1950, -550, t);
  if (s_game.frame % 2 == 0) {
    // Fewer rocks as the body clears the ground: 4 to 8 at the start, none in the last quarter,
    // where base is 0. The + 1 keeps the modulo from dividing by 0.
    const i32 base = (i32)((1 - t) * 4);
    const i32 n = base + game_rand() % (base + 1);
    for (i32 k = 0; k < n; ++k) {
      const f32 x = 300 + ss_random_signed(450, 0);
      const f32 vx = ss_random_signed(10, 0), vy = ss_random_signed(20, 0), vz = 2 + 8 * rnd();
      rock(m.x + x, m.y, m.z + 200, vx, vy, vz);
    }
  }
  if (t < 0.2f) {
    const i32 n = two_or_three();
    for (i32 k = 0; k < n; ++k) {
      const i32 a = g(400), b = g(84), c = g(140);
      const f32 s = 0.2f + 0.2f * rnd();
      puff(m.x - 200 + (f32)a, m.y + 42 - (f32)b, 50 - (f32)c, s);
    }
  }
  every_20th_and_25th_sound();
  m.fmisc2 += 0.008f;
  if (m.fmisc2 >= 1) {
    m.state = BODY_LEAP;
    m.fmisc3 = 0;
    // The leap's curve starts from this height, after a hover of 80 frames counted in fmisc1.
    m.vr = m.z;
    m.fmisc1 = 80;
    m.misc2 = 0;
    m.tx = m.x, m.ty = m.y, m.tz = m.z;
  }
}

void leap(mobj_t& m, mobj_t* rotor) {
  const f32 t = m.fmisc3;
  m.z = bez(m.vr, m.vr - 800, 120, t);
  if (rotor) rotor->fmisc2 = bez(0.75f, 1, 0, t);
  if (m.fmisc1 > 0) {
    m.fmisc1 -= 1;
    hover(m);
    // While the body hovers the start of the curve moves with it, so the leap begins without a
    // jerk.
    m.vr = m.z;
    return;
  }
  if (rotor) rotor->tr = 0.1f;
  m.fmisc3 += 0.015f;
  if (m.fmisc3 >= 1) {
    m.fmisc3 = 1;
    // z is taken from the curve again every frame, so the shaking does not add up.
    m.z += 60 * cosf(frame_f() / 2);
    every_20th_and_25th_sound();
    const f32 d = fabsf((s_mcam[mcam_active_index()].y - 180) - m.y);
    // The shake grows as the camera nears: 1900 away gives an input of 0.5, 3800 or more leaves
    // the shake as it was.
    if (d < 3800) ss_shake = 40 * ss_ease_out(0, 1, 1 - d / 3800);
    if (s_game.frame % 5 == 0) {
      const i32 a = g(400), b = g(22);
      blast(m.x - 200 + (f32)a, m.y + 82 - (f32)b, 0, 16 + 40 * rnd(), 1, -20);
    }
    const i32 n = two_or_three();
    for (i32 k = 0; k < n; ++k) {
      const i32 a = g(400), b = g(22), c = g(140);
      const f32 s = 0.2f + 0.2f * rnd();
      puff(m.x - 200 + (f32)a, m.y + 82 - (f32)b, 50 - (f32)c, s);
    }
    if (s_game.frame % 2 == 0) {
      const i32 rocks = two_or_three();
      for (i32 k = 0; k < rocks; ++k) {
        const f32 x = ss_random_signed(50, 0);
        const i32 b = g(22);
        const f32 vx = -15 + 30 * rnd(), vy = -10 + 20 * rnd(), vz = -12 - 24 * rnd();
        rock(m.x + x, m.y + 90 + (f32)b, m.z - 280, vx, vy, vz);
      }
    }
  }
  // After the hover the counter runs on below 0 for 201 frames: about 67 for the leap itself, the
  // rest for burrowing with dust and rocks.
  m.fmisc1 -= 1;
  if (m.fmisc1 < -200) {
    m.state = BODY_RESURFACING;
    m.fmisc3 = 0;
    m.vr = m.z;
    m.fmisc1 = 80;
    // From now on crystal() shows the plain body's crystal, and its laser can fire once no arm
    // stands.
    if (rotor) rotor->misc3 = 1;
  }
}

void resurfacing(mobj_t& m, mobj_t* rotor) {
  m.z = bez(m.vr, m.vr + 200, -550, m.fmisc3);
  if (rotor) rotor->tx = 0;
  // The body waits 80 frames below ground. With progress at 0 the curve returns vr itself, so
  // storing z back does not move it.
  if (m.fmisc1 > 0) {
    m.fmisc1 -= 1;
    m.vr = m.z;
    return;
  }
  if (rotor) rotor->tr = 0;
  m.fmisc3 += 0.015f;
  // On even frames only, so of the two sounds in the call the second is heard on every 50th frame
  // instead of every 25th.
  if (s_game.frame % 2 == 0 && m.fmisc3 < 1) {
    every_20th_and_25th_sound();
    const i32 rocks = two_or_three();
    for (i32 k = 0; k < rocks; ++k) {
      const f32 x = ss_random_signed(300, 0);
      const i32 b = g(22);
      const f32 vx = -5 + 10 * rnd(), vy = -5 + 10 * rnd(), vz = 2 + 6 * rnd();
      rock(m.x + 200 + x, m.y + 100 + (f32)b, m.z - 100, vx, vy, vz);
    }
  }
  if (m.fmisc3 >= 1) {
    // The body's fmisc2 also sets the volume of the saws in leg_saw_sound, so it is left at
    // exactly 1.
    m.fmisc2 = 1;
    m.state = BODY_WALKING;
    m.fmisc3 = 0;
    if (ss_level_index == MINES_LEVEL) cutscene_start("cs_ep3_mines_1", nullptr);
  }
}

// A broken arm reported while arms remain starts the attack.
void attack_on_broken_arm(mobj_t& m, mobj_t* rotor) {
  // arm() raises misc2 when an arm breaks, and misc1 is the count of arms from the rotor's last
  // update. The flag is cleared on use so that one break starts one attack.
  if (!rotor || rotor->misc2 != 1 || rotor->misc1 <= 0) return;
  rotor->misc2 = 0;
  m.state = BODY_ATTACK;
  m.misc2 = 0;
  m.fmisc1 = 0;
}

void walking(mobj_t& m, const kind_t& kind, mobj_t* rotor) {
  if (rotor) rotor->tx = 0, rotor->tr = 0.08f;
  if (m.misc2 == 0) new_stride(m, kind);
  step_legs(m, kind);
  follow_feet(m, kind);
  attack_on_broken_arm(m, rotor);
}

void standing(mobj_t& m, const kind_t& kind, mobj_t* rotor) {
  if (rotor) rotor->tx = 0, rotor->tr = 0.08f;
  // step_legs is not called here, so the stride flag stays up and the legs get no command to move.
  if (m.misc2 == 0) new_stride(m, kind);
  attack_on_broken_arm(m, rotor);
}

// Vehicles near the body on or near the ground are dragged about the body's
// spawn point (vx, vy), which the body never moves: the pull is taken from
// that fixed point, not from where the body stands.
void drag_vehicles(const mobj_t& m, bool posed) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    if (!v.active) continue;
    const f32 d = hypotf(v.x - m.x, v.y - m.y);
    if (!(d < 400) || !(fabsf(test_height(v) - m.vz) < 290)) continue;
    const f32 a = atan2f(v.y - m.vy, v.x - m.vx);
    // Along the track a posed body pulls 32 times as hard: 320 away the factor on the sine is 32
    // against 1. The sideways pull is the same for both.
    v.vy += posed ? sinf(a) * d / 10 : sinf(a) * d / 10 / 32;
    v.vx += cosf(a) * d / 10;
  }
}

void attack(mobj_t& m, const kind_t& kind, mobj_t* rotor) {
  if (rotor) rotor->tx = 0.35f, rotor->tr = 0.2f;
  if (s_game.frame % 10 == 0) ring_of_dust(m.x, m.y, -40, 12 + (f32)g(12), 0.98f, 0.22f);
  drag_vehicles(m, kind.posed);
  f32 sx = 0;
  i32 n = 0;
  // Legs 0 and 2 only. The body slides sideways to stand over the middle of those two feet, whose
  // drawn x leg_plates leaves in fmisc1.
  for (i32 k = 0; k < 4; k += 2) {
    if (const mobj_t* leg = leg_of(m, kind, k)) sx += leg->fmisc1, ++n;
  }
  if (n > 0) m.x += (sx / (f32)n - m.x) / 16;
  // The first 180 frames lunge 450 past the home y towards the players, the next 180 go back.
  if (m.misc2 == 0) {
    m.y += (m.tr + 450 - m.y) / 32;
    m.z += (-450 - m.z) / 24;
  } else {
    m.y += (m.tr - m.y) / 32;
    m.z += (-550 - m.z) / 24;
  }
  m.fmisc1 += 1;
  // Setting the flag also matters elsewhere: arm_open lets the arms be hit again, and shards not
  // yet launched stop huddling at the crystal.
  if (m.fmisc1 >= 180) m.misc2 = 1;
  if (m.fmisc1 >= 360) {
    m.misc2 = 0;
    m.fmisc1 = 0;
    m.state = BODY_WALKING;
    m.tx = m.x, m.ty = m.y;
  }
}

void body_hit(i32 slot, mobj_t& m, const kind_t& kind) {
  bool hit = false, missile = false;
  const f32 cz = m.z + 240;
  if (kind.posed) {
    // A posed body takes a hit on at most one frame in five, offset by its slot, and only while
    // ss_ground_offset is 0.
    hit = (s_game.frame + (u32)slot) % 5 == 0 && ss_ground_offset == 0 &&
          mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, cz, 132, 32, 132, 0);
  } else {
    hit = mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, cz, 132, 32, 132, 0);
    // Missiles are tried only when no shot has hit, so a frame takes off one kind of damage.
    if (!hit) hit = missile = mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, cz, 132, 32, 132, 0);
  }
  if (!hit) return;
  // Knocked back from the players; follow_feet brings it home by a sixteenth of the gap a frame.
  if (m.state == BODY_WALKING) m.y -= 168;
  // Eight frames of flash, which body() counts down and copies to the legs.
  m.misc4 = 8;
  const f32 a = rnd(), b = rnd(), c = rnd();
  spark(BULLET_EXPLOSION, ss_hit_x - 20 + 40 * a, ss_hit_y + 12, ss_hit_z - 20 + 40 * b, 1 + 2 * c);
  if (kind.posed) {
    m.health = minus(m.health, 1);
  } else {
    m.health = minus(m.health, ss_scale_by_missing_players(missile ? 15 : ss_hit_damage == 1 ? 1 : 2));
    const i32 points = m.health < 1 ? (missile ? 40 : 20) : (missile ? 10 : 5);
    ss_add_score(ss_hit_owner, points);
  }
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.y, cz, 0, 0, 0, (f32)ss_hit_owner);
  for (i32 k = 0; k < 4; ++k) {
    mobj_t* leg = leg_of(m, kind, k);
    // Hits delay a leg in mid-step by 0.13, or six and a half frames at 0.02 a frame, but not to
    // before the step's start.
    if (leg && leg->state == LEG_STEPPING) leg->fmisc2 = fmaxf(0, leg->fmisc2 - 0.13f);
  }
}

void boss_bar(const mobj_t& m, const mobj_t* rotor) {
  // The arm count is capped at the size of the health table. Without a rotor it is 0, so the sum
  // stays 0 and the branch that reads the rotor is not entered.
  const i32 arms = rotor ? ((i32)colour0(*rotor) < (i32)ARMS ? (i32)colour0(*rotor) : (i32)ARMS) : 0;
  i64 sum = 0;
  // A broken arm is marked -1 and adds 0. With a full health of 3 and two arms broken the bar
  // shows 3 x 4 of 5 x 4, or 0.6. Once the sum is gone the bar turns to the body's own health.
  for (i32 k = 0; k < arms; ++k) sum += (i64)ss_part_health[k] + 1;
  f32 fraction;
  i32 style;
  if (sum > 0) {
    fraction = (f32)sum / (f32)((colour3(*rotor) + 1) * arms);
    style = BOSS_BAR_ARMS;
  } else {
    fraction = m.r > 0 ? (f32)m.health / m.r : 0;
    style = BOSS_BAR_BODY;
  }
  ss_boss_health_bar(200, 0, 200 * fraction, 245, style, 0);
}

void rotor_release(mobj_t& rotor) {
  ss_loop_channel_release(&rotor.misc7);
}

void defeat(i32 slot, mobj_t& m, const kind_t& kind) {
  mobj_t* rotor = rotor_of(m, kind);
  if (kind.posed) {
    // The posed form frees the track at once and takes its legs with it; the plain one leaves the
    // stop to a timed object and its legs to fall apart.
    ss_y_stop = 0;
    for (i32 k = 0; k < 4; ++k) {
      if (leg_of(m, kind, k)) mobj_clear(*leg_slots(m, k));
    }
  } else {
    const i32 burst = mobj_spawn(CRYSTAL_BURST, 0, m.x, m.y, m.z + 240, 0, 0, 0, 0);
    if (burst >= 0) s_mobj[burst].state = 2, s_mobj[burst].misc5 = 75;
    mobj_spawn(MOBJ_TYPE_REMOVE_Y_STOP, 120, 0, 0, 0, 0, 0, 0, 0);
    for (i32 k = 0; k < 4; ++k) {
      mobj_t* leg = leg_of(m, kind, k);
      if (!leg) continue;
      // leg() tests this mark before it looks for its body, so the leg gets one last frame to drop
      // its plates.
      leg->misc8 = 1;
      // The limb of a dead leg still reaches up to where the body was.
      leg->tx = m.x, leg->ty = m.y, leg->tz = m.z;
    }
  }
  if (rotor) {
    // The channel number is kept in the rotor's record, so it must be released before the record
    // is cleared.
    rotor_release(*rotor);
    mobj_clear(m.misc1);
  }
  // Last, because the slots of the legs and the rotor were read from this record.
  mobj_clear(slot);
}

bool body(i32 slot) {
  mobj_t& m = s_mobj[slot];
  const kind_t& kind = kind_of_body(m.type);
  const ss_point3_t front = trovak_front_pos();
  const mcam_t& cam = s_mcam[mcam_active_index()];
  if (kind.posed) {
    // A posed body does nothing, not even its set-up, until it comes near the draw distance.
    if (!(m.y >= cam.y - ss_draw_distance - 500)) return true;
  } else if (front.y > m.y + 2100) {
    if (m.y > cam.y) {
      // A body not yet set up has no legs or rotor and can simply be cleared; any other goes
      // through defeat so that its parts do not stay behind.
      if (m.state == BODY_PLACED) {
        mobj_clear(slot);
      } else {
        defeat(slot, m, kind);
      }
      return false;
    }
    return true;
  }
  if (m.state == BODY_PLACED) body_set_up(slot, m, kind);
  mobj_t* rotor = rotor_of(m, kind);
  // misc6 is the number of arms the rotor drew on its last update. While any is drawn the body is
  // not tested for hits at all.
  const bool open = !rotor || rotor->misc6 == 0;
  if (m.misc4 > 0) {
    m.misc4 -= 1;
    for (i32 k = 0; k < 4; ++k) {
      if (mobj_t* leg = leg_of(m, kind, k)) leg->misc4 = m.misc4;
    }
  }
  switch (m.state) {
    case BODY_UNDERGROUND: underground(m, front); break;
    case BODY_RISING: rising(m, rotor); break;
    case BODY_LEAP: leap(m, rotor); break;
    case BODY_RESURFACING: resurfacing(m, rotor); break;
    case BODY_WALKING: walking(m, kind, rotor); break;
    case BODY_ATTACK: attack(m, kind, rotor); break;
    case BODY_STANDING: standing(m, kind, rotor); break;
    default: break;
  }
  if (m.state == BODY_RISING || m.state == BODY_WALKING || m.state == BODY_ATTACK) {
    shadow(m.x, m.y, -1, 400, 8, 200, 7, -10);
  }
  if (open) body_hit(slot, m, kind);
  const bool behind = kind.posed ? m.y > cam.y + 600 : m.y > cam.y;
  if (m.health < 1 || behind) {
    defeat(slot, m, kind);
    // The record is gone after defeat, so the health bar below must not read it.
    return false;
  }
  if (m.state != BODY_RISING && m.state != BODY_LEAP && m.state != BODY_RESURFACING) boss_bar(m, rotor);
  return true;
}

// ---- the legs ------------------------------------------------------------------------------

// A vehicle stamped by a landing foot.
void stamp(i32 k, const ss_point3_t& foot, f32 damage) {
  trovak_t& v = s_trovak[k];
  const f32 a = atan2f(v.y - foot.y, v.x - foot.x);
  // Without grace the vehicle is flung from the foot at 32; with grace it is only nudged by 0.25,
  // so repeated stamps do not keep throwing it.
  if (v.inv == 0) {
    v.vx = 32 * cosf(a), v.vy = 32 * sinf(a);
  } else {
    v.vx += 0.25f * cosf(a), v.vy += 0.25f * sinf(a);
  }
  vehicle_sparks(v, -20, test_height(v), 2);
  // Damage comes before the grace check below, which decides on the health that is left.
  if (v.inv == 0 && v.respawn == 0) trovak_hurt(k, damage);
  grace_or_destroy(k, TROVAK_HURT_GRACE, 2, false);
}

void step_impact(const mobj_t& leg, bool posed) {
  const ss_point3_t foot = {leg.vx, leg.vy, leg.vz};
  sound_play_by_name("sfx_scaler_bot_step_impact", nullptr);
  // The posed form's steps do not shake the ground.
  if (!posed) mobj_spawn(MOBJ_TYPE_EARTHSHAKE, 20, 0, foot.y + 20, 0, 44, 0, 0, 2200);
  blast(foot.x, foot.y + 20, foot.z, 10.8f + 13.5f * rnd(), 3, -20);
  ring_of_dust(foot.x, foot.y, foot.z, 10, 0.98f, 0.22f);
  puff(foot.x, foot.y + 20, foot.z, 0.5f + 0.4f * rnd());
  const i32 rocks = 8 + g(8);
  for (i32 k = 0; k < rocks; ++k) mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, foot.x, foot.y, foot.z, 0, 0, 0, 0);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& v = s_trovak[k];
    if (!v.active) continue;
    if (hypotf(v.x - foot.x, v.y - foot.y) < 270 && fabsf(test_height(v) - foot.z) < 290) {
      stamp(k, foot, posed ? 25.0f : 20.0f);
    }
  }
}

// The saw at the foot grinds a vehicle without grace.
void saw_grinds(const ss_point3_t& foot) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    if (!v.active || v.inv != 0) continue;
    if (!(fabsf(v.x - foot.x) < 228 && fabsf(v.y - foot.y) < 200 && fabsf(test_height(v) - foot.z) < 100)) continue;
    const f32 a = atan2f(v.y - foot.y, v.x - foot.x);
    v.vy = 10 * sinf(a);
    v.vx = 20 * cosf(a);
    // At least 16 of sideways speed, so a vehicle straight in front or behind is still thrown
    // clear of the saw. A speed of exactly 0 goes to the right.
    if (v.vx < 0 && v.vx > -16) v.vx = -16;
    if (v.vx >= 0 && v.vx < 16) v.vx = 16;
    sound_play_by_name("sfx_scaler_grinder_spark", nullptr);
    const i32 n = 22 + g(12);
    for (i32 s = 0; s < n; ++s) {
      const f32 r1 = rnd(), r2 = rnd(), r3 = rnd(), r4 = rnd(), r5 = rnd();
      const f32 th = 6.28f * r1, rho = 13 + 13 * r2;
      mobj_spawn(MOBJ_TYPE_TROVAK_SPARK, 0, v.x + rho * cosf(th), v.y + 10, v.z - 70 + rho * sinf(th),
                 (6 + 11 * r5) * cosf(th), -8 + 16 * r4, -2 - 20 * r3, 0);
    }
    trovak_hurt(k, 25);
    // The grace of 100 also stops the saw, which runs every frame, from hitting the same vehicle
    // again on the next one.
    grace_or_destroy(k, 100, 8, true);
  }
}

void leg_saw_sound(mobj_t& leg, const mobj_t& body) {
  // Only the far pair of legs, with negative y, asks for a channel, and only while it holds none,
  // so the two near feet add no loop of their own.
  if (body.fmisc2 > 0.1f && leg.y < 0 && leg.misc3 < 0) leg.misc3 = ss_sound_loop_channel("sfx_scaler_saw_loop");
  const i32 ch = leg.misc3;
  if (ch < SS_LOOP_CHANNEL_FIRST || ch > SS_LOOP_CHANNEL_LAST) return;
  const u64 voice = ss_loop_voices[ch];
  voice_set_pan(voice, math_remap_clamped(body.x + leg.x - s_mcam[mcam_active_index()].x, -1000, 1000, -1, 1));
  // The loop fades in with the body's rise: 0.1 is silent, 0.55 gives 0.25 and 1 gives 0.5.
  voice_set_volume(voice, math_remap_clamped(body.fmisc2, 0.1f, 1, 0, 0.5f));
}

void leg_step(mobj_t& leg, const mobj_t& body, bool posed) {
  // A step needs the command and a target that differs from the foot's present x. The target is
  // the stride's aim plus the leg's own offset.
  if (leg.state == LEG_PLANTED && body.tx + leg.x != leg.vx && leg.misc2 == STEP_NOW) {
    leg.state = LEG_STEPPING;
    leg.fmisc2 = 0;
    leg.tx = body.tx + leg.x, leg.ty = body.ty + leg.y, leg.tz = 0;
  } else if (leg.state == LEG_STEPPING) {
    // A step takes about 50 frames.
    leg.fmisc2 += 0.02f;
    if (leg.fmisc2 >= 1) {
      leg.fmisc2 = 1;
      // The foot must stand at its new place before step_impact, which reads it for the dust and
      // the stamping. STEP_DONE then lets step_legs go on to the next leg.
      leg.vx = leg.tx, leg.vy = leg.ty, leg.vz = leg.tz;
      leg.misc2 = STEP_DONE;
      leg.state = LEG_PLANTED;
      step_impact(leg, posed);
    }
  }
}

// The limb's 32 plates from the foot up to the body (bx, by, bz): drawn,
// armoured, stirring the ground while the body rises, the saw on the foot,
// and on a dead leg the sparks and the falling plates.
void leg_plates(mobj_t& leg, const ss_point3_t& b, bool body_rising, bool posed, bool dead) {
  const i32 effect = leg.misc4 > 0 ? 12 : 13;
  const f32 t5 = leg.fmisc2;
  const f32 dx = bez(leg.vx, (leg.vx + leg.tx) * 0.25f, leg.tx, t5);
  const f32 dy = ss_lerp(leg.vy, leg.ty, t5);
  const f32 dz = bez(leg.vz, leg.vz - 1300, leg.vz + leg.tr, t5);
  // r and vr are what follow_feet averages. A dead leg has no body left to steer.
  if (!dead) leg.r = dx, leg.vr = dy;
  const ss_point3_t foot = {dx, dy, dz - 72};
  // The control point lies 1300 above the middle of foot and body; the curve rises about half that
  // far, which makes the bend of the knee.
  const ss_point3_t knee = {(dx + b.x) / 2, (dy + b.y) / 2, (dz + b.z) / 2 - 1300};
  const i32 plate05 = sprite("harvester/tharvester_05"), plate02 = sprite("harvester/tharvester_02");
  const bool stir = body_rising && s_game.frame % 2 == 0;
  for (i32 s = 0; s < LEG_PLATES; ++s) {
    const f32 u = (f32)s / (f32)LEG_PLATES;
    const ss_point3_t p = bez3(foot, knee, b, ss_ease_in(0, 1, u));
    f32 k = 0.65f + 0.25f * u;
    f32 w, h;
    if (s == 0) {
      k *= 1.8f + 0.9f * (1 - u);
      w = 208 * k, h = 438.75f * k;
      const i32 spr = sprite("harvester/tharvester_04");
      if (spr >= 0) {
        ss_draw_scaled_sprite(ss_sprite_bank, spr, 1, 0, p.x, p.y, p.z, w / 2, 0.763f * h, w, h, WHITE, effect, 0, 0,
                              -38);
      }
    } else {
      // Plates 1 to 19 are the thick lower limb, the rest the thin upper one: plate 16 is about
      // 349 wide, plate 20 about 161.
      const bool low = (f32)s < 19.2f;
      if (low) k *= 1.8f + 0.9f * (1 - u);
      w = h = 200 * k;
      draw(low ? plate05 : plate02, 0, p.x, p.y, p.z, w, h, WHITE, effect, -38);
    }
    const bool even = s % 2 == 0;
    // Every second plate is tested, which is enough as they overlap. A hit here makes a spark and
    // takes no health from anything.
    if (even && (!posed || ss_ground_offset == 0) &&
        mobj_hit_by_bullets(OBJ_FILTER_SHOT, p.x, p.y, p.z, 0.45f * w, 32, 0.45f * h, 0)) {
      const f32 a = rnd(), c = rnd(), e = rnd();
      spark(BULLET_EXPLOSION, ss_hit_x - 20 + 40 * a, ss_hit_y + 46, ss_hit_z - 20 + 40 * c, 1 + 2 * e);
    }
    if (stir && s % 3 == 0 && game_rand() % 3 == 0) {
      // tr is how far below its planted height a finished step leaves the foot. Each stir takes
      // off 2%, so 400 is down to about 53 after a hundred.
      leg.tr *= 0.98f;
      // A plate still under the ground pushes up dust, one above it sheds rocks.
      if (p.z >= 0) {
        const i32 a = g(80), c = g(84), e = g(40);
        puff(p.x - 40 + (f32)a, p.y + 42 - (f32)c, -(f32)e, 0.4f + 0.5f * rnd());
      } else {
        const i32 n = 1 + g(3);
        for (i32 r = 0; r < n; ++r) {
          const f32 ox = ss_random_signed(50, 0), vx = ss_random_signed(10, 0), vy = ss_random_signed(20, 0);
          rock(p.x + ox, p.y, p.z, vx, vy, 2 + 8 * rnd());
        }
      }
    }
    if (s == 0 && !posed) {
      draw(sprite("worm_7"), 1.2f * frame_f(), p.x, p.y, p.z, 504, 504, WHITE, SS_EFFECT_PLAIN, -40, 1);
      if (!dead) saw_grinds(p);
    }
    if (dead && even) {
      if (game_rand() % 2 == 0) spark(BULLET_EXPLOSION_LARGE, p.x, p.y, p.z, 0.5f + 1.5f * rnd());
      // At most 16 pieces a leg. The number passed as health serves segment() to make every other
      // blast silent.
      if (p.z < -30) mobj_spawn(MOBJ_TYPE_HARVESTER_SEGMENT, s / 2, p.x, p.y, p.z, 0, 0, 0, w);
    }
    if (p.z < -80) shadow(p.x, p.y, 0, w, 38, w / 2, 38, 2);
    // Read by attack() to centre the body over its feet.
    if (s == 0) leg.fmisc1 = p.x;
  }
}

bool leg(i32 slot) {
  mobj_t& m = s_mobj[slot];
  const bool posed = m.type == MOBJ_TYPE_HARVESTER_LEG_POSED;
  const i32 body_type = posed ? MOBJ_TYPE_HARVESTER_POSED : MOBJ_TYPE_HARVESTER;
  // This must come before the search for the body: a dead leg's body is already gone, and the
  // branch below would clear the leg without its plates falling.
  if (m.misc8 > 0 && !posed) {
    // Dead: the body is gone; its last position is in the target.
    leg_plates(m, {m.tx, m.ty, m.tz}, false, posed, true);
    ss_loop_channel_release(&m.misc3);
    mobj_clear(slot);
    return false;
  }
  // On the first frame r still holds the body's slot from the spawn. leg_plates then uses r for
  // the foot's x, so the number is moved to misc5.
  const i32 body_slot = m.state == 1 ? fx_trunc(m.r) : m.misc5;
  mobj_t* body = live_of(body_slot, body_type);
  if (!body) {
    ss_loop_channel_release(&m.misc3);
    mobj_clear(slot);
    return false;
  }
  if (m.state == 1) {
    m.fmisc2 = 0;
    m.misc5 = body_slot;
    // The foot starts planted at the body's place plus the offset, with its target in the same
    // spot.
    m.state = LEG_PLANTED;
    m.vx = body->x + m.x, m.vy = body->y + m.y, m.vz = 0;
    m.tx = m.vx, m.ty = m.vy, m.tz = m.vz;
    m.misc2 = STEP_WAIT;
    m.tr = 400;
    m.misc3 = -1;
  }
  if (!posed) leg_saw_sound(m, *body);
  leg_step(m, *body, posed);
  leg_plates(m, {body->x, body->y, body->z}, body->state == BODY_RISING, posed, false);
  return true;
}

bool segment(i32 slot) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = m.r;
    const f32 a = rnd(), b = rnd(), c = rnd();
    m.vx = -10 + 20 * a, m.vy = -10 + 20 * b, m.vz = -20 + 28 * c;
    m.misc3 = g(2);
    m.r = 6.28f * rnd();
    m.tr = -0.1f + 0.2f * rnd();
  }
  const f32 d = fabsf((s_mcam[mcam_active_index()].y - 180) - m.y);
  // The shake is set, not added to, so several falling plates do not pile up into a stronger one.
  if (d < 2800) ss_shake = 200 * ss_ease_out(0, 1, 1 - d / 2800);
  if (m.z < 100) {
    draw(sprite(m.misc3 == 1 ? "harvester/tharvester_02" : "harvester/tharvester_05"), m.r, m.x, m.y, m.z, 300, 300,
         WHITE, SS_EFFECT_FOG, 0);
    m.r += m.tr;
  }
  if (m.z < -50) shadow(m.x, m.y, 0, 200, 48, 100, 32, 0);
  // The height before the move tells a plate that has just come down through -40 from one that was
  // already below it; the first kind bursts and is cleared.
  const f32 before = m.z;
  m.x += m.vx, m.y += m.vy, m.z += m.vz;
  if (m.z < -40) {
    m.vz += 0.75f;
    m.vx *= 0.98f, m.vy *= 0.98f;
  } else if (before < -40) {
    ring_of_dust(m.x, m.y, -20, 40, 0.95f, 0.58f);
    const i32 rocks = 8 + g(8);
    for (i32 k = 0; k < rocks; ++k) {
      const i32 dy = g(8);
      mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x, m.y - 4 + (f32)dy, -4, 0, 0, 0, 0);
    }
    const f32 a = rnd(), b = rnd(), c = rnd();
    spark(m.health % 2 == 0 ? BULLET_EXPLOSION_LARGE_SILENT : BULLET_EXPLOSION_LARGE, m.x - 100 + 200 * a, m.y + 8,
          m.z - 100 + 200 * b, 0.5f + 1.5f * c);
    mobj_clear(slot);
    return false;
  } else {
    m.vx = m.vy = m.vz = 0;
  }
  return true;
}

// ---- the rotor, its arms and the crystal's laser ------------------------------------------

struct arm_pose_t {
  // The start, control and end of the curve the arm's plates lie on. The end itself is not
  // reached, as the last plate sits at 11/12 before easing.
  ss_point3_t hub, elbow, tip;
};

arm_pose_t arm_pose(const ss_point3_t& b, f32 spin, i32 k, f32 e, f32 q) {
  // 1.256 is close to a fifth of a full turn, which spaces the five arms evenly.
  const f32 a = spin + 1.256f * (f32)k, c = cosf(a), s = sinf(a);
  const ss_point3_t hub = {b.x + 40 * c, b.y + 40 * s, b.z};
  const ss_point3_t elbow = lerp3({b.x + (300 + 50 * q) * c, b.y + 300 * s, b.z + 150},
                                  {b.x + 200 * c, b.y + 200 * s, b.z - 80}, e);
  // With e at 0 the arm hangs folded, its tip 400 below the body's centre; at 1 it stretches 500
  // outwards. Recoil q pulls the tip up by 50 a unit, so a fresh hit with q = 4 leaves it 200
  // below.
  const ss_point3_t tip = lerp3({b.x + 80 * c, b.y + 80 * s, b.z + 400 - 50 * q},
                                {b.x + 500 * c, b.y + 500 * s, b.z + 20}, e);
  return {hub, elbow, tip};
}

ss_point3_t arm_point(const arm_pose_t& pose, i32 s) {
  return bez3(pose.hub, pose.elbow, pose.tip, ss_ease_out(0, 1, (f32)s / (f32)ARM_PLATES));
}
// Scales the plates from 0.75 at the hub, through a slight swelling, down towards 0.25 at the far
// end.
f32 arm_scale(i32 s) { return bez(0.25f, 1.0f, 0.75f, ss_ease_in(0, 1, 1 - (f32)s / (f32)ARM_PLATES)); }

// Whether an arm plate at y faces the players and the body lets its arms be hit.
bool arm_open(const mobj_t& body, f32 y) {
  // Larger y is nearer the players, so only the near half of the turning rotor can be hit. During
  // the attack's first half the arms are closed to hits.
  return y >= body.y && (body.state == BODY_WALKING || (body.state == BODY_ATTACK && body.misc2 == 1));
}

void spin_kick(mobj_t& rotor, f32 x, f32 bx) {
  // Shots on the left speed the rotor up and shots on the right slow it or turn it back. Two
  // players give half the kick each, so together they do not spin it faster than one.
  const f32 kick = 0.05f / player_count_at_least_1();
  rotor.vr += x <= bx ? kick : -kick;
}

i32 full_arm_health(i32 difficulty, bool posed) {
  if (posed) return POSED_ARM_HEALTH;
  return difficulty <= 0 ? 2 : difficulty == 1 ? 3 : 5;
}

void arms_reset(i32 full) {
  for (i32 k = 0; k < ARMS; ++k) ss_part_health[k] = full, ss_harvester_arm_recoil[k] = 0;
}

f32 rotor_volume(const mobj_t& body) {
  // Half volume above the ground, fading as the body sinks: 90 below gives 0.3.
  return body.z < 0 ? 0.5f : math_remap_clamped(body.z, 0, 180, 0.5f, 0.1f);
}

void rotor_sound(mobj_t& rotor, const mobj_t& body, i32 standing) {
  // misc1 still holds the last frame's count, so this is true on the one frame when the last arm
  // goes. Both loops share misc7, so the crusher's channel is given back before the laser's is
  // taken.
  if (standing == 0 && rotor.misc1 > 0) {
    rotor_release(rotor);
    rotor.misc7 = ss_sound_loop_channel("sfx_boss_qr_laser_loop");
    sound_play_by_name("sfx_boss_qr_laser_powerup", nullptr);
  }
  rotor.misc1 = standing;
  if (rotor.r != 0 && standing > 0 && rotor.misc7 < 0) rotor.misc7 = ss_sound_loop_channel("sfx_scaler_crusher_loop");
  const i32 ch = rotor.misc7;
  if (ch < SS_LOOP_CHANNEL_FIRST || ch > SS_LOOP_CHANNEL_LAST) return;
  const u64 voice = ss_loop_voices[ch];
  // The pitch follows the spin angle: 2 at an angle of 0, held between 1 and 3.
  if (standing > 0) voice_set_speed(voice, fminf(fmaxf(rotor.r / 90 + 2, 1), 3));
  voice_set_volume(voice, rotor_volume(body));
}

void arm_hit(mobj_t& rotor, const mobj_t& body, i32 k, const ss_point3_t& p, f32 m, bool posed) {
  if (posed && ss_ground_offset != 0) return;
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, p.x, p.y, p.z, 100 * m, 32, 100 * m, 0)) return;
  if (!posed) mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
  ss_harvester_arm_recoil[k] = 4;
  ss_part_health[k] -= 1;
  if (!posed) ss_add_score(ss_hit_owner, ss_part_health[k] < 0 ? 10 : 1);
  spin_kick(rotor, p.x, body.x);
}

void arm(mobj_t& rotor, const mobj_t& body, i32 k, i32 standing, bool posed) {
  const f32 q = ss_harvester_arm_recoil[k];
  const i32 effect = q > 0 ? 12 : 13;
  // Recoil counts down by 1 a frame after being read, so the value 4 from a hit shows in four
  // drawings of the arm.
  ss_harvester_arm_recoil[k] = q > 1 ? q - 1 : 0;
  i32& health = ss_part_health[k];
  // The last arm gives out by itself: once four are broken, the fifth drops to 0 here and breaks
  // in the same call.
  if (standing == 1 && health > 0) health = 0;
  if (health < 0) return;
  // Counts the arms drawn. body() keeps the body closed to hits and rotor() turns faster while
  // this is above 0.
  rotor.misc6 += 1;
  const ss_point3_t b = {body.x, body.y, body.z};
  const arm_pose_t pose = arm_pose(b, rotor.r, k, rotor.fmisc2, q);
  const i32 plate = sprite("harvester/tharvester_03");
  const i32 bolt_plate = !posed && standing > 0 ? g(ARM_PLATES) : -1;
  for (i32 s = 0; s < ARM_PLATES; ++s) {
    const ss_point3_t p = arm_point(pose, s);
    const f32 m = arm_scale(s);
    draw(plate, 0, p.x, p.y, p.z, 200 * m, 200 * m, WHITE, effect, -32);
    if (s == bolt_plate) mobj_spawn(SLICED_LIGHTNING, 8, p.x, p.y, p.z, b.x, b.y, b.z + 150 * rnd(), 8);
    if (!posed && health == 0) {
      const f32 a = rnd(), c = rnd(), d = rnd(), e = rnd();
      spark(BULLET_EXPLOSION_LARGE, p.x - 20 + 40 * a, p.y - 20 - 10 * c, p.z - 20 + 40 * d, 0.3f + 0.3f * e);
      mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 2, p.x, p.y, p.z, bez(16, 24, 8, (f32)s / (f32)ARM_PLATES), 0.98f, 4.1f, 0);
    } else if (!posed && health == 1 && game_rand() % 536 == 0) {
      spark(BULLET_EXPLOSION, p.x, p.y, p.z, 1.4f + 1.5f * rnd());
    }
    // Plates 0, 3, 6 and 9 are tested.
    if (s % 3 == 0 && arm_open(body, p.y)) arm_hit(rotor, body, k, p, m, posed);
  }
  if (health <= 0) {
    // -1 rather than 0 marks a broken arm: the next call returns early, and the + 1 in boss_bar
    // makes it count for nothing.
    health = -1;
    if (rotor.misc6 > 0) rotor.misc2 = 1;
    if (posed) {
      for (i32 j = 0; j < ARMS; ++j) {
        // On the posed form the survivors heal fully whenever an arm breaks, so damage spread over
        // several arms is lost.
        if (ss_part_health[j] > 0) ss_part_health[j] = POSED_ARM_HEALTH;
      }
    }
  }
}

// A vehicle in the laser at point p.
void laser_burns(i32 k, const ss_point3_t& p) {
  trovak_t& v = s_trovak[k];
  spark(BULLET_EXPLOSION_LARGE, v.x, v.y - 180, test_height(v), 0.8f + 0.8f * rnd());
  const f32 a = atan2f(v.y - p.y, v.x - p.x);
  v.vy = 24 * sinf(a) / 16;
  v.vx = 24 * cosf(a);
  // The height is used before it is cleared on the next line: a vehicle at -40 gets -20 - 13 =
  // -33. Swapping the two lines would give -13 every time.
  v.mj = v.y_offset / 2 - 13;
  v.y_offset = 0;
  v.jump_lock = 1;
  v.comp = 0;
  trovak_hurt(k, 20);
  if (player_get_health(k) > 0) {
    // The grace also ends the burning for this frame, since laser() skips a vehicle that has any
    // at the beam's later points.
    if (v.inv < TROVAK_HURT_GRACE) v.inv = TROVAK_HURT_GRACE;
  } else {
    for (i32 s = 0; s < 2; ++s) spark(BULLET_EXPLOSION_LARGE, v.x, v.y, test_height(v), 0.4f + 0.4f * rnd());
    trovak_destroy(k);
    v.inv = TROVAK_HURT_GRACE;
  }
}

// Where the laser meets the ground: dust, blasts and rocks.
void laser_ground(const ss_point3_t& p) {
  const u32 f = s_game.frame;
  if (f % 5 == 0) {
    const i32 a = g(200), b = g(22);
    blast(p.x - 100 + (f32)a, p.y + 82 - (f32)b, 0, 8 + 20 * rnd(), 1, -20);
  }
  // The remainder of 3 keeps the dust off the frames that start the blasts and the rocks.
  if (f % 5 == 3) {
    const i32 n = 1 + g(2);
    for (i32 k = 0; k < n; ++k) {
      const i32 a = g(200), b = g(22), c = g(140);
      puff(p.x - 100 + (f32)a, p.y + 42 - (f32)b, 50 - (f32)c, 0.2f + 0.2f * rnd());
    }
  }
  if (f % 10 == 0) {
    for (i32 k = 0; k < 5; ++k) {
      const f32 x = ss_random_signed(300, 0);
      const i32 b = g(22);
      const f32 vx = -15 + 30 * rnd(), vy = -10 + 20 * rnd(), vz = -12 - 24 * rnd();
      rock(p.x + 150 + x, p.y - 10 + (f32)b, p.z - 40, vx, vy, vz);
    }
  }
}

void laser(mobj_t& rotor, const mobj_t& body, const ss_point3_t& c) {
  const f32 f = frame_f();
  // The small constant gets the power off 0, then it grows by half a percent a frame. It is at
  // about a half after 1100 frames and full after about 1250.
  rotor.fmisc3 = fminf(rotor.fmisc3 + rotor.fmisc3 / 200 + 0.00001f, 1);
  const f32 power = rotor.fmisc3;
  {
    const f32 a = rnd(), b = rnd();
    mobj_spawn(SLICED_LIGHTNING, 8, c.x - 80 + 160 * a, c.y, c.z - 20 + 40 * b, body.x, body.y, body.z - 90, 8);
  }
  rotor.tz += (s_mcam[0].x + 500 * cosf(f / 60) * power - rotor.tz) / 80;
  // Below full power the beam aims 40 under the ground and strikes it. At full power the aim
  // swings between -1100 and 300 every 126 frames or so, and the end follows it by an 80th of the
  // gap a frame.
  const f32 aim = power < 1 ? 40 : 700 * sinf(f / 20) * power - 400;
  rotor.fmisc1 += (aim - rotor.fmisc1) / 80;
  // As the power grows the far end moves from just beyond the crystal to 400 past the stop line,
  // so the beam creeps down the track towards the vehicles.
  const ss_point3_t end = {rotor.tz, ss_lerp(c.y - 200, ss_y_stop + 400, power), rotor.fmisc1};
  const bool yellow = ss_level_index == YELLOW_LASER_LEVEL;
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  const i32 act = mcam_active_index();
  const f32 act_y = s_mcam[act].y;
  i32 step = 0;
  for (f32 t = 0; t < 1 && step < LASER_SAMPLES_MAX; t += 0.01f, ++step) {
    const ss_point3_t p = lerp3(c, end, t);
    // Only the outer half of the beam burns.
    if (t > 0.5f) {
      for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
        const trovak_t& v = s_trovak[k];
        if (!v.active || v.inv != 0 || v.respawn != 0) continue;
        if (hypotf(v.x - p.x, v.y - p.y) < 70 && fabsf(test_height(v) - 40 - p.z) < 70) laser_burns(k, p);
      }
    }
    if (p.z >= -30) {
      laser_ground(p);
      // The beam ends where it meets the ground: nothing further along is drawn or burnt.
      break;
    }
    const f32 w = yellow ? 0.25f * cosf(-f / 2 + 16 * t) : 0.15f * cosf(-f / 2 + 22 * t);
    const u32 colour = yellow ? rgba(255, 255, 100, 255) : WHITE;
    const f32 size = 150 * (0.35f + w);
    draw(circle, 0, p.x, p.y, p.z, size, size, colour, 12, 0);
    // Only points ahead of the camera are projected for the screen glow.
    if (p.y < act_y) {
      const mcam_projection_t q = mcam_project(act, p.x, p.y, p.z, 0);
      f64 hue[3];
      ss_hue_to_rgb(hue, step * 100 + 24 * (i32)s_game.frame + (i32)(215 * t));
      const u32 glow = rgba((u32)(hue[0] / 8), (u32)(hue[0] / 3 + 169), (u32)(hue[2] / 8), 255);
      const f32 g_size = 1.4f * (0.35f + w) * q.scale * 1.5f * cosf(150 * t);
      ss_draw_screen_sprite(4, ss_sprite_bank, circle, SS_EFFECT_PLAIN, mcam_depth_key((f32)q.depth + 90), q.sx, q.sy,
                            0, g_size, g_size, 0, 0, glow);
    }
    shadow(p.x, p.y, -5, 73.125f, 30, 36.5625f, 15, 0);
  }
}

void crystal(i32 slot, mobj_t& rotor, const mobj_t& body, i32 standing, bool posed) {
  const f32 f = frame_f(), sf = (f32)slot + f;
  if (posed) {
    draw(sprite_plus("crystal/crystal_001", (i32)(s_game.frame / 3 % 8)), 0, body.x, body.y, body.z + 240, 500, 500,
         WHITE, SS_EFFECT_FOG, 0);
    // The posed form has no laser.
    return;
  }
  if (rotor.misc3 <= 0) return;
  const ss_point3_t c = {body.x + 20 * cosf(f / 4), body.y + 20 * sinf(sf / 4), body.z + 240 + 20 * sinf(sf / 8)};
  // The laser runs before the crystal is drawn and starts from c, so its source sways with the
  // crystal.
  if (standing == 0) laser(rotor, body, c);
  draw(sprite_plus("Tesk/Crystal_Dirty_360/cd_360_0001", (i32)(s_game.frame / 2 % 90)), 0, c.x, c.y, c.z, 325, 325,
       WHITE, SS_EFFECT_FOG, 0);
  shadow(c.x, c.y, -5, 146.25f, 20, 73.125f, 10, 0);
}

bool rotor(i32 slot, i32 difficulty) {
  mobj_t& m = s_mobj[slot];
  const bool posed = m.type == MOBJ_TYPE_HARVESTER_CLAW_POSED;
  const i32 body_type = posed ? MOBJ_TYPE_HARVESTER_POSED : MOBJ_TYPE_HARVESTER;
  // As with the legs, r carries the body's slot on the first frame and must be read before it is
  // reset for the spin angle.
  const i32 body_slot = m.state == 1 ? fx_trunc(m.r) : m.misc5;
  const mobj_t* body = live_of(body_slot, body_type);
  if (!body) {
    rotor_release(m);
    mobj_clear(slot);
    return false;
  }
  const i32 full = full_arm_health(difficulty, posed);
  // Written afresh each frame, so the bar's full value follows the difficulty.
  set_colour3(m, (u8)full);
  set_colour0(m, ARMS);
  if (m.state == 1) {
    arms_reset(full);
    if (!posed) {
      // Each lock-on point gets the rotor's slot as its health and its arm's number in r;
      // lock_point reads them back from there.
      for (i32 k = 0; k < ARMS; ++k) mobj_spawn(MOBJ_TYPE_HARVESTER_CLAW_TEST, slot, m.x, m.y, m.z, 0, 0, 0, (f32)k);
    }
    m.misc5 = body_slot;
    m.r = m.tr = m.vr = 0;
    m.fmisc2 = m.tx = 1;
    m.state = 2;
    m.misc2 = m.misc3 = m.misc4 = 0;
    m.tz = m.fmisc1 = m.fmisc3 = 0;
    m.misc7 = -1;
  }
  // The arms are made whole once more when the body starts to rise. State 3 makes sure this
  // happens a single time.
  if (body->state == BODY_RISING && m.state == 2) {
    m.state = 3;
    arms_reset(full);
  }
  // Each arm drawn on the last frame adds 0.01 to the turn, so five add 0.05. This needs the old
  // count and must stay ahead of the reset below.
  if (!posed) m.r += m.vr + (f32)m.misc6 / 100;
  // The spin and the reach close a 20th of the gap to tr and tx each frame. The body's phases set
  // those two targets, and the kicks from hits fade out the same way.
  m.vr += (m.tr - m.vr) / 20;
  m.fmisc2 += (m.tx - m.fmisc2) / 20;
  i32 standing = 0;
  // Counted before the arms run, so all five calls of arm() work with the same number even if one
  // breaks on the way.
  for (i32 k = 0; k < ARMS; ++k) standing += ss_part_health[k] > 0;
  if (posed) {
    m.misc1 = standing;
  } else {
    rotor_sound(m, *body, standing);
  }
  m.misc6 = 0;
  for (i32 k = 0; k < ARMS; ++k) arm(m, *body, k, standing, posed);
  crystal(slot, m, *body, standing, posed);
  return true;
}

// A lock-on point on arm k, 5/12 of the way out, where the players' missiles can lock on.
bool lock_point(i32 slot) {
  mobj_t& m = s_mobj[slot];
  // The state counts from 1 to 16 before the point does anything, a wait of 15 frames.
  if (m.state < LOCK_POINT_SET_UP_FRAMES + 1) {
    m.state += 1;
    return true;
  }
  mobj_t* rotor = live_of(m.health, MOBJ_TYPE_HARVESTER_CLAW);
  const mobj_t* body = rotor ? live_of(rotor->misc5, MOBJ_TYPE_HARVESTER) : nullptr;
  const i32 k = fx_trunc(m.r);
  // The arm's number is checked before it indexes the health table. A broken arm takes its point
  // with it.
  if (!body || k < 0 || k >= ARMS || ss_part_health[k] < 0) {
    mobj_clear(slot);
    return false;
  }
  if (body->state == BODY_UNDERGROUND) return true;
  // Uses the same pose and plate functions as arm(), so the point stays on the drawn plate 5.
  const arm_pose_t pose = arm_pose({body->x, body->y, body->z}, rotor->r, k, rotor->fmisc2, ss_harvester_arm_recoil[k]);
  const ss_point3_t p = arm_point(pose, 5);
  const f32 s = arm_scale(5);
  m.x = p.x, m.y = p.y, m.z = p.z;
  if (!arm_open(*body, p.y)) {
    // Moved far below the ground while the arm cannot be hit. The position is set anew each frame,
    // so the shift does not build up.
    m.z += 30000;
    return true;
  }
  if (!mobj_hit_by_bullets(OBJ_FILTER_MISSILE, p.x, p.y, p.z, 100 * s, 32, 100 * s, 0)) return true;
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
  ss_harvester_arm_recoil[k] = 4;
  // A missile takes three off an arm where a shot takes one.
  ss_part_health[k] -= 3;
  ss_add_score(ss_hit_owner, ss_part_health[k] < 0 ? 20 : 2);
  spin_kick(*rotor, p.x, body->x);
  return true;
}

// ---- the shards ---------------------------------------------------------------------------

// A shard's frame: its record, its kind and where it stands this frame.
struct shard_frame_t {
  mobj_t& m;
  bool posed;
  ss_point3_t p;
};

void shard_throw(mobj_t& m) {
  m.vr = ss_random_signed(0.05f, 0.025f);
  // From here on x is the radius of the orbit, z its height about the crystal, vx and vy the
  // sideways and upward pull of the flight's curve, and vz the x where the shard lands. Callers
  // set the wait in misc6 themselves.
  m.x = ss_random_signed(130, 200);
  m.z = ss_random_signed(220, 0) - 40;
  m.vx = ss_random_signed(400, 400);
  m.vy = 200 + 400 * rnd();
  m.vz = ss_xlimit_min + rnd() * (ss_xlimit_max - ss_xlimit_min);
  m.fmisc2 = m.fmisc3 = 0;
  m.misc7 = 40;
}

bool vehicle_near(const trovak_t& v, const ss_point3_t& p) {
  return v.active && hypotf(v.x - p.x, v.y - p.y) < 130 && fabsf(test_height(v) - p.z) < 120;
}

void shard_burst(shard_frame_t& sf) {
  mobj_t& m = sf.m;
  const ss_point3_t p = sf.p;
  shard_throw(m);
  // The shard is not cleared when it bursts: it goes back to the crystal and waits misc4 frames
  // for its next flight.
  m.misc6 = m.misc4;
  spark(BULLET_EXPLOSION_LARGE, p.x, p.y, p.z - 30, 0.25f);
  ring_of_dust(p.x, p.y, p.z, 14, 0.91f, 0.27f);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, p.x, p.y, p.z, 12, 0.91f, 3, 0);
  const i32 sparks = sf.posed ? 8 : 2;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    if (!vehicle_near(v, p)) continue;
    const f32 a = atan2f(v.y - p.y, v.x - p.x);
    if (v.inv == 0) {
      v.vx = 8 * cosf(a), v.vy = 8 * sinf(a);
      // At least 16 sideways, away from the shard, so a vehicle struck from the front is still
      // pushed off its line.
      if (v.x > p.x) v.vx = fmaxf(v.vx, 16);
      else v.vx = fminf(v.vx, -16);
    } else {
      v.vx += 0.15f * cosf(a), v.vy += 0.15f * sinf(a);
    }
    vehicle_sparks(v, -20, test_height(v), sparks);
    if (v.inv == 0 && (sf.posed || v.respawn == 0)) trovak_hurt(k, 25);
    if (player_get_health(k) > 0 || (!sf.posed && v.respawn != 0)) {
      if (v.inv < TROVAK_HURT_GRACE) v.inv = TROVAK_HURT_GRACE;
    } else {
      vehicle_sparks(v, 0, v.z, sparks);
      trovak_destroy(k);
    }
  }
}

bool shard(i32 slot) {
  mobj_t& m = s_mobj[slot];
  const bool posed = m.type == MOBJ_TYPE_HARVESTER_SHARD_POSED;
  const mobj_t* body = live_of(m.misc5, posed ? MOBJ_TYPE_HARVESTER_POSED : MOBJ_TYPE_HARVESTER);
  if (!body) {
    const i32 n = 1 + g(3);
    for (i32 k = 0; k < n; ++k) {
      const f32 x = ss_random_signed(100, 0), y = ss_random_signed(20, 0), z = ss_random_signed(80, 0);
      spark(BULLET_EXPLOSION_LARGE, m.tx + x, m.ty + y, m.tz + z, 0.25f + 0.25f * rnd());
    }
    mobj_clear(slot);
    return false;
  }
  if (m.state == 1) {
    m.state = 2;
    // The placed x is the wait between flights and health the wait before the first one. It has to
    // be saved here because shard_throw writes over x.
    m.misc4 = fx_trunc(m.x);
    shard_throw(m);
    m.misc6 = m.health;
  }
  m.r += m.vr;
  const ss_point3_t centre = {body->x, body->y, body->z + 240};
  const f32 grow = m.fmisc2;
  const ss_point3_t orbit = {body->x + cosf(m.r) * m.x * grow, body->y + sinf(m.r) * m.x * grow,
                             body->z + 240 + m.z};
  // With fmisc3 at 0 the curve gives the orbit itself, so one formula serves both for circling and
  // for the flight to the spot 30 ahead of the stop line.
  const ss_point3_t path = bez3(orbit, {body->x + m.vx, body->y + 200, body->z - m.vy}, {m.vz, ss_y_stop - 30, 0},
                                fminf(m.fmisc3, 1));
  const bool waits = body->state == BODY_ATTACK && body->misc2 == 0 && m.fmisc3 <= 0;
  // Shards still in orbit are drawn in to a fifth of their distance during the attack's first
  // half, and let out again by a 48th of the gap a frame.
  m.fmisc1 += ((waits ? 0.2f : 1.0f) - m.fmisc1) / 48;
  shard_frame_t sf = {m, posed, lerp3(centre, path, m.fmisc1)};
  const ss_point3_t p = sf.p;
  m.tx = p.x, m.ty = p.y, m.tz = p.z;  // where it last stood, for the sparks when its body goes
  if (m.fmisc3 >= 1) {
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      // A vehicle close to a landed shard sets it off now; otherwise the 40 frames in misc7 run
      // out first.
      if (vehicle_near(s_trovak[k], p)) m.misc6 = m.misc7 = 0;
    }
  }
  if (m.misc6 > 0) m.misc6 -= 1;
  if (m.misc6 < 1) {
    if (m.fmisc3 < 1) {
      // The flight takes about 167 frames.
      m.fmisc3 += 0.006f;
      if (m.fmisc3 >= 1) {
        blast(p.x, p.y + 12, 0, 5 + 10 * rnd(), 0.8f, 0);
        ring_of_dust(p.x, p.y, p.z, 10, 0.88f, 0.22f);
      }
    } else {
      if (m.misc7 > 0) m.misc7 -= 1;
      if (m.misc7 < 1) shard_burst(sf);
    }
  }
  // The orbit widens from the crystal to its full radius over 100 frames after each throw.
  m.fmisc2 = fminf(m.fmisc2 + 0.01f, 1);
  draw(sprite_plus("crystal/crystal_001", (i32)(s_game.frame / 3 % 8)), 0, p.x, p.y, p.z, 175, 175, WHITE,
       SS_EFFECT_FOG, 0);
  shadow(p.x, p.y, -5, 78.75f, 20, 39.375f, 10, 0);
  if ((!posed || ss_ground_offset == 0) && mobj_hit_by_bullets(OBJ_FILTER_SHOT, p.x, p.y, p.z, 87.5f, 64, 87.5f, 0)) {
    // Shooting a shard sends it back to the crystal without the harm to vehicles that shard_burst
    // does. It will fly again after its wait.
    shard_throw(m);
    m.misc6 = m.misc4;
    spark(BULLET_EXPLOSION_LARGE, p.x, p.y, p.z, 0.45f);
    mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 1, p.x, p.y, p.z, 12, 0.91f, 3, 0);
    mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 2, p.x, p.y, p.z, 12, 0.91f, 3, 0);
  }
  if (m.fmisc3 < 1) {
    const i32 circle = sprite("circle_2");
    if (circle >= 0) {
      mobj_spawn_sprite_trail(20, ss_sprite_bank, circle, 1, 0, p.x, p.y - 8, p.z, 30.625f, 30.625f, 61.25f, 61.25f,
                              rgba(5, 29, 0, 255), 3, 0, 0, 0, 0);
    }
  }
  return true;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_harvester) {
  (void)camera, (void)difficulty, (void)player_scale;
  // The result is false once the record has been cleared. Both kinds of body run through here,
  // told apart by the record's type.
  return body(slot);
}

MOBJ_BEHAVIOUR(mobj_harvester_leg) {
  (void)camera, (void)difficulty, (void)player_scale;
  return leg(slot);
}

MOBJ_BEHAVIOUR(mobj_harvester_segment) {
  (void)camera, (void)difficulty, (void)player_scale;
  return segment(slot);
}

MOBJ_BEHAVIOUR(mobj_harvester_claw) {
  (void)camera, (void)player_scale;
  // Of the behaviours here only the rotor uses the difficulty, for the health of the plain form's
  // arms.
  return rotor(slot, difficulty);
}

MOBJ_BEHAVIOUR(mobj_harvester_claw_test) {
  (void)camera, (void)difficulty, (void)player_scale;
  return lock_point(slot);
}

MOBJ_BEHAVIOUR(mobj_harvester_shard) {
  (void)camera, (void)difficulty, (void)player_scale;
  return shard(slot);
}
