// Wall turrets (306) that fire aimed shots at a random vehicle and bursts of
// three heavy laser shots after a lock-on warning; power generators (307) on
// the road that a vehicle wrecks by driving into them, or enough shots do;
// the burning metal pieces destroyed machines throw out (308 and 309); and
// drillbits (340) hammering under a platform they draw for their obstacle
// block, throwing crystal chips.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order.
#include <math.h>

#include "game_common/fx_trunc.h"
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
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  TYPE_BLOCK = 50,
  TURRET_SLICES = 20,
  TURRET_LIT_SLICES = 11,
  LOCK_WARNING_FRAME = 150,
  LASER_FROM_FRAME = 180,
  // The laser counter must exceed 180 and be a multiple of 5, so an unbroken burst fires at 185,
  // 190 and 195.
  LASER_BURST = 3,
  HOT_DEBRIS_LIFE = 240,
  CARRIER_SMOKE_PUFFS = 60,
  PLATFORM_SLICES_MAX = 2000,  // a damaged block length draws no more
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 HALF_PI = 1.57f;

f32 frand() { return game_randf(); }
f32 frand_range(f32 lo, f32 hi) { return lo + game_randf() * (hi - lo); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }
// Uses a different index from active_cam, so the two may name different cameras and are not
// interchangeable.
const mcam_t& level_cam() { return s_mcam[ss_active_cam_index]; }

// Credits whoever the shared hit owner names, so it must follow the hit test it belongs to. Owners
// outside 0 to 5 earn nothing.
void score_hitter(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

// (a + b) mod 60 for any whole numbers, never negative.
i32 blink_phase(i64 a, i64 b) { return (i32)((((a + b) % 60) + 60) % 60); }

// A copy of the chosen vehicle may be fired at: active and not respawning.
bool target_ready(const trovak_t& t) { return t.active && t.respawn == 0; }

// The turret's hits; true when this frame's hits destroyed it.
bool turret_hits(i32 slot, mobj_t& m) {
  // The turret takes no hits while the leader is still 2000 or more short of it.
  if (!(trovak_leader_pos().y - m.y < 2000)) return false;
  i32 cost = 0;
  // Missiles are tested first and shots only if none struck, so a tick costs one price: 5 or 1
  // before scaling for missing players.
  if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z, 266, 90, 256, 0)) {
    cost = ss_scale_by_missing_players(5);
  } else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 266, 90, 256, 0)) {
    cost = ss_scale_by_missing_players(1);
  } else {
    return false;
  }
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
  const f32 sx = ss_hit_x - 20 + 40 * frand(), sz = ss_hit_z - 20 + 40 * frand();
  bullet_fire(BULLET_EXPLOSION, ss_random_quarter_turn(), sx, ss_hit_y + 12, sz, 0, 0, 0, 1, -1);
  m.health -= cost;
  // Lowered by 2 a tick, this draws the turret white for four ticks.
  m.misc5 = 8;
  // Zero still stands: a turret with 6 health hit at a cost of 1 falls to the seventh hit.
  if (m.health >= 0) return false;
  // The group is told while the record still exists; the caller clears the slot once this returns
  // true.
  mobj_group_notify(slot);
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION_LARGE, angle, m.x, m.y + 12, m.z, 0, 0, 0, 1 + frand(), -1);
  for (i32 k = 0; k < 5; ++k) {
    const f32 x = m.x + frand_range(-132, 132), z = m.z - 256 * frand(), vy = frand_range(4, 9);
    // A negative result means no piece was spawned, so further tries are dropped.
    if (mobj_spawn(MOBJ_TYPE_HOT_METAL_DEBRIS, 0, x, m.y, z, 0, vy, 0, 0) < 0) break;
  }
  sound_play_by_name("sfx_scaler_gas_explosion", nullptr);
  score_hitter(100);
  return true;
}

void turret_aimed_shot(mobj_t& m, const trovak_t& t) {
  // Scatters the aim by whole steps, from 20 left of the vehicle to about 20 right.
  const f32 ax = (f32)(fx_trunc(t.x) - 20 + fx_trunc(40 * frand()));
  f32 o = 0;
  if (t.type == 3) o = (f32)fx_trunc(trovak_adjust_target_y(t, frand_range(20, 40)));
  const f32 ay = (f32)(fx_trunc(t.y) + 100), az = (f32)fx_trunc(t.z) + o;
  // The muzzle lies 256 from the turret's centre, a quarter turn back from its angle: at 1.57 that
  // is straight towards greater x, at -1.57 towards smaller x.
  const f32 mx = m.x + 256 * cosf(m.r - HALF_PI), my = m.y - 3, mz = m.z + 42;
  mobj_spawn(MOBJ_TYPE_TURRET_BULLET_2, 0, mx, my, mz, ax, ay, az, 0);
  const f32 angle = frand(), a = 3 + 3.25f * frand(), b = 4 + 3.25f * frand();
  const u8 mirror = game_rand() % 2 == 0;
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "voltrikes/zflare"), 2, angle, mx, my, mz, 24 * a, 24 * b, 48 * a,
                        48 * b, WHITE, 1, mirror, 0, -30);
  sound_play_by_name("sfx_scaler_enemy_fire_c", nullptr);
  // Restarting the counter puts the next aimed shot a full period away.
  m.misc7 = 0;
}

void turret_laser(mobj_t& m, const trovak_t& t) {
  // The counter runs whether or not a target is ready. Adding as unsigned avoids signed overflow,
  // which would be undefined.
  m.misc6 = (i32)((u32)m.misc6 + 1u);
  // Without a ready target the warning at exactly 150 is skipped, not delayed, while shots can
  // still come at any later multiple of 5.
  if (!target_ready(t)) return;
  if (m.misc6 == LOCK_WARNING_FRAME) sound_play_by_name("sfx_scaler_buster_lock", nullptr);
  if (m.misc6 <= LASER_FROM_FRAME || m.misc6 % 5 != 0) return;
  const f32 mx = m.x + 256 * cosf(m.r - HALF_PI), my = m.y - 3, mz = m.z - 104;
  // Only the y of the aim comes from the vehicle; x and z are the turret's own.
  mobj_spawn(MOBJ_TYPE_TURRET_BULLET_3, 0, mx, my, mz, (f32)fx_trunc(m.x), (f32)fx_trunc(t.y + 100),
             (f32)fx_trunc(m.z), 0);
  const f32 c = 5 + 3.25f * frand(), angle = 6.2831855f * frand();
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "beetle/beetle_flare"), 2, angle, mx, my, mz, 32 * c, 32 * c,
                        64 * c, 64 * c, WHITE, 1, 0, 0, 0);
  sound_play_by_name("sfx_scaler_ship_laser_blast", nullptr);
  m.tr += 1;
  // After the third shot both counters restart, so the next burst again needs the full wait.
  if (m.tr >= (f32)LASER_BURST) m.tr = 0, m.misc6 = 0;
}

}  // namespace

bool mobj_trovak_wall_turret(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // The spawner passes the firing period in vz. It is raised to at least 1 because it later
    // divides the shot counter.
    const i32 period = fx_trunc(m.vz);
    m.misc8 = period < 1 ? 1 : period;
    m.tr = 0;
    m.state = 2;
    // A random offset keeps turrets from blinking together.
    m.fmisc2 = (f32)game_rand_upto(60);
    // Scaled once, under the state check, so a spawn health of 1 means 6 points.
    m.health = (i32)((u32)m.health * 6u);
  }
  const mcam_t& cam = active_cam();
  // Setup has already run by now, but a turret beyond the draw distance neither fires, counts nor
  // takes hits.
  if (m.y <= cam.y - ss_draw_distance) return true;
  u32 colour = ss_rgb(155, 155, 155);
  // Raises the drawing according to the turn: 66.5 for a turret facing sideways, nothing at angle
  // 0.
  const f32 h = m.z - fabsf(cosf(m.r + HALF_PI) * 66.5f);
  if (turret_hits(slot, m)) {
    mobj_clear(slot);
    return false;
  }
  if (m.misc5 > 0) {
    m.misc5 -= 2;
    colour = WHITE;
  }
  m.misc7 = (i32)((u32)m.misc7 + 1u);
  // One random vehicle is drawn per tick and shared by both weapons, so the target can change
  // between the shots of a burst.
  const trovak_t t = trovak_copy_random_in_x_range(-1200, 2800);
  if (t.active) {
    const f32 leader = trovak_leader_pos().y;
    const bool in_range = m.y + 300 < leader && leader < m.y + 2400;
    // With a period of 90 it fires when the counter reaches 90. If the leader is out of range
    // then, the next chance is 180, as only a shot resets the counter.
    if (m.misc8 > 0 && m.misc7 % m.misc8 == 0 && in_range) turret_aimed_shot(m, t);
  }
  // Called even for an inactive copy, since the laser's own counter must go on.
  turret_laser(m, t);
  const i32 bank = ss_sprite_bank;
  const i32 first = ss_sprite_cached(bank, "turrets/wall_turret_00");
  const bool lit = blink_phase((i64)s_game.frame, fx_trunc(m.fmisc2)) < 45;
  // Twenty slices 3 apart give the flat sprite a depth of 57. The first eleven blink between
  // frames 0 and 1, lit for 45 of 60 frames; the rest use frame 2.
  for (i32 k = 0; k < TURRET_SLICES; ++k) {
    const i32 frame = k < TURRET_LIT_SLICES ? (lit ? 1 : 0) : 2;
    ss_draw_scaled_sprite(bank, first < 0 ? -1 : first + frame, 1, m.r, m.x, m.y - 3 * (f32)k, h, 132, 128, 266, 256,
                          colour, 12, 0, 0, 0);
  }
  if (m.y > s_mcam[0].y + 400) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

namespace {

// Reports a wreck in two cases: a vehicle touches the box, or health is already below zero. In the
// second the first active vehicle is enough, wherever it is, and gets no push.
bool generator_contact(mobj_t& m) {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    if (!t.active) continue;
    // Within the box, its edges included: a generator of no size still meets a vehicle on the ground.
    const bool touching =
        fabsf(t.x - m.x) <= m.vx / 2 + 30 && fabsf(t.y - m.y) <= 16 && fabsf(t.z - m.z) <= m.vy;
    if (m.health >= 0 && !touching) continue;
    if (m.health >= 0) {
      const f32 th = atan2f(t.y - m.y, t.x - m.x);
      // Pushes the vehicle away from the generator, twice as hard along the track as across it.
      t.vy += 2 * sinf(th);
      t.vx += cosf(th);
    }
    return true;
  }
  return false;
}

// At most one hit counts per tick, a missile's 10 before a shot's 1. It only lowers the health;
// the wreck itself is decided in generator_contact.
void generator_shots(i32 slot, mobj_t& m) {
  const f32 hx = m.vx / 2, hy = m.vy, hz = m.vy;
  if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y - 20, m.z - m.vy, hx, hy, hz, 0)) {
    bullets_release_target(slot);
    const f32 x = m.x - 20 + 40 * frand(), z = m.z - 20 - 40 * frand();
    mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 6, x, m.y + 10, z, 0, 0, 0, 0);
    m.health -= 10;
  } else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z - m.vy, hx, hy, hz, 0)) {
    const f32 x = m.x - 20 + 40 * frand(), z = m.z - 20 - 40 * frand();
    mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 3, x, m.y + 10, z, 0, 0, 0, 0);
    m.health -= 1;
  } else {
    return;
  }
  m.fmisc2 = 3;
  m.misc6 = 8;
  score_hitter(10);
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
}

void generator_wreck(mobj_t& m) {
  ss_play_debris_sound(&m);
  const i32 puffs = 3 + (i32)(game_rand() % 4);
  for (i32 k = 0; k < puffs; ++k) {
    const f32 x = m.x - 30 + (f32)(game_rand() % 60), y = m.y + 22 - (f32)(game_rand() % 16);
    const f32 z = 50 - (f32)(game_rand() % 140), scale = 0.2f + 0.2f * frand();
    bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, scale, -1);
  }
  // Gives 18 to 35 pieces.
  const i32 pieces = 18 + (i32)(game_rand() % 18);
  mobj_spawn_n(pieces, MOBJ_TYPE_TROVAK_BARREL_DEBRIS, 0, m.x, m.y, m.z, 0, 0, m.z < -100 ? 0.125f : 0, 0);
  const f32 vx = -20 + 40 * frand(), vz = -16 - 20 * frand();
  mobj_spawn(MOBJ_TYPE_TROVAK_RING, 0, m.x, m.y, m.z, vx, 7, vz, 1.0f);
}

}  // namespace

bool mobj_trovak_generator(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = active_cam();
  // Comes before the setup, so a distant generator keeps its spawn values until it is within 500
  // of the draw distance.
  if (m.y < cam.y - ss_draw_distance - 500) return true;
  if (m.state == 1) {
    m.state = 2;
    m.misc8 = ss_sprite_cached(ss_sprite_bank, "turrets/power_generator_00");
    m.misc5 = game_rand_upto(60);
    // The size is multiplied by the scale in r once only: a width of 200 at scale 1.5 becomes 300.
    // Every later box and drawing relies on the scaled values.
    m.vx *= m.r, m.vy *= m.r;
  }
  bool wrecked = false;
  if (cam.y - ss_draw_distance < m.y && m.y < cam.y) {
    m.misc6 = (i32)((u32)m.misc6 - 1u);
    const i32 bank = ss_sprite_bank;
    const i32 first = ss_sprite_cached(bank, "turrets/power_generator_00");
    const bool lit = blink_phase((i64)s_game.frame, m.misc5) < 45;
    for (i32 k = 0; k < 20; ++k)
      ss_draw_scaled_sprite(bank, first < 0 ? -1 : first + (lit ? 1 : 0), 1, 0, m.x, m.y - (f32)k, m.z - m.vy,
                            m.vx / 2, 0, m.vx, m.vy, WHITE, 12, 0, 0, 0);
    // Contact is tested before shots, so a generator shot below zero is still drawn and is wrecked
    // on the next tick.
    wrecked = generator_contact(m);
    if (!wrecked) generator_shots(slot, m);
  }
  // The wreck reads the record's position and must come before the slot is cleared.
  if (wrecked) generator_wreck(m);
  if (wrecked || m.y > cam.y) {
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

namespace {

struct metal_debris_kind_t {
  // Bounce is negative because it turns the falling speed round: landing at 10, a hot piece leaves
  // at -8 and a carrier piece at -3.5.
  f32 bounce, gravity, s;
  f32 pivot_x, pivot_y, w, h;  // the body, times s (pivot_y times s twice for the hot pieces)
  f32 shadow_px, shadow_py, shadow_w, shadow_h;
};
const metal_debris_kind_t k_hot = {-0.8f, 0.18f, 0.9f, 74, 69.5f, 160, 139, 55, 10, 112.5f, 15};
const metal_debris_kind_t k_carrier = {-0.35f, 0.23f, 2.9f, 64, 64, 128, 128, 30, 10, 60, 15};

}  // namespace

// Serves two kinds of piece that use some fields differently: misc8 counts ticks for a hot piece
// but smoke puffs for a carrier piece, and the chosen picture is kept in misc3 or fmisc3.
bool mobj_metal_debris(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const bool hot = m.type == MOBJ_TYPE_HOT_METAL_DEBRIS;
  const metal_debris_kind_t& kind = hot ? k_hot : k_carrier;
  const mcam_t& act = active_cam();
  if (!hot && m.y < act.y - ss_draw_distance - 500) return true;
  // Moves before the setup, so the first step uses the vy given at the spawn.
  m.y += m.vy;
  if (m.state == 1) {
    // At the spawn, health carries the type of the machine that broke up. It is read before being
    // zeroed below.
    const bool ship = m.health == MOBJ_TYPE_OLM_FLYER_SHIP;
    m.state = 2;
    m.vz = -5 - 8 * frand();
    m.vx = -10 + 20 * frand();
    m.vy += 0.25f * frand();
    m.r = 360 * frand();
    m.vr = -0.1f + 0.2f * frand();
    m.health = 0;
    const i32 bank = ss_sprite_bank;
    if (hot && ship) {
      const i32 first = ss_sprite_cached(bank, "Tesk/Vehicles/g_ship_debris_01");
      const i32 k = (i32)(game_rand() % 3);
      m.misc3 = first < 0 ? -1 : first + k;
    } else if (hot) {
      const i32 first = ss_sprite_cached(bank, "turrets/wall_turret_chunk_00");
      const i32 k = (i32)(game_rand() % 5);
      m.misc3 = first < 0 ? -1 : first + k;
    } else {
      // Only the number of the chunk is kept; the sprite is looked up again on every draw.
      m.fmisc3 = (f32)(game_rand() % 5);
    }
  }
  if (hot || m.misc8 < CARRIER_SMOKE_PUFFS) {
    if (game_rand() % 3 == 0) {
      const f32 x = m.x - 10 + 20 * frand(), z = m.z - 60 + 20 * frand();
      const f32 scale = hot ? 0.025f + 0.05f * frand() : 0.15f + 0.15f * frand();
      bullet_fire(BULLET_SMOKE_WHITE, 0, x, m.y - 3, z, 0, 0, 0, scale, -1);
      // Counts puffs, so a carrier piece smokes 60 times and then flies on without smoke.
      if (!hot) m.misc8 += 1;
    }
  }
  if (hot) m.misc8 = (i32)((u32)m.misc8 + 1u);
  m.x += m.vx, m.vx *= 0.98f;
  m.z += m.vz;
  m.r += m.vr;
  const mcam_t& cam = s_mcam[camera == 1 ? 1 : 0];
  // A piece is dropped once it is behind the camera, too far ahead, or almost still along the
  // track; hot pieces also end after 240 ticks. A spawn with vy near zero therefore vanishes at
  // once.
  if (m.y > cam.y || m.y < cam.y - ss_draw_distance - 100 || fabsf(m.vy) < 0.5f ||
      (hot && m.misc8 > HOT_DEBRIS_LIFE)) {
    mobj_clear(slot);
    return false;
  }
  if (m.z > 20) {
    m.z = 0;
    m.vz *= kind.bounce;
    // The sound fades with distance from camera 0: full level 0.5, half of that at 1000, silent
    // from 2000.
    f32 v = fabsf(s_mcam[0].y - m.y) / 2000;
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    if (m.y > level_cam().y - 100) v = 0;
    ss_play_one_shot("sfx_metal_ship_debris", ss_linear_db(0.5f * (1 - v)));
    // Tested after the bounce: a carrier piece landing at 20 rebounds at 7 and bursts, while one
    // landing at 30 rebounds at 10.5 and flies on.
    if (!hot && fabsf(m.vz) < 8) {
      const f32 angle = ss_random_quarter_turn();
      const f32 scale = 5 - 0.5f * frand();
      const i32 owner = (i32)(game_rand() % 360);
      bullet_fire(BULLET_EXPLOSION_DRAG, angle, m.x, m.y, m.z - 20, 0, 0, 0, scale, owner);
      mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z, 32, 0.95f, 0.58f, 0);
      mobj_clear(slot);
      return false;
    }
  }
  m.vz += kind.gravity;
  const f32 s = m.fmisc2 > 0 ? 2 * kind.s : kind.s;
  const i32 bank = ss_sprite_bank;
  i32 sprite = m.misc3;
  if (!hot) {
    const i32 first = ss_sprite_cached(bank, "turrets/wall_turret_chunk_00");
    const i32 k = fx_trunc(m.fmisc3);
    // The stored number is checked against the five chunks, so a bad value draws nothing instead
    // of an unrelated sprite.
    sprite = first < 0 || k < 0 || k > 4 ? -1 : first + k;
  }
  // At scale 0.9 the hot pivot is 69.5 * 0.81, about 56.3.
  const f32 py = hot ? kind.pivot_y * s * s : kind.pivot_y * s;
  ss_draw_scaled_sprite(bank, sprite, 1, m.r, m.x, m.y, m.z - 20, kind.pivot_x * s, py, kind.w * s, kind.h * s, WHITE,
                        SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, kind.shadow_px * s,
                        kind.shadow_py * s, kind.shadow_w * s, kind.shadow_h * s, ss_shadow_color, SS_EFFECT_FOG, 0, 0,
                        0);
  return true;
}

// Health holds the slot of the obstacle block that this drill belongs to; position and size are
// read from that record, not from its own.
bool mobj_drillbit(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  // The slot number is checked before it indexes the records; a bad one ends the drillbit.
  if (m.health < 0 || m.health >= MOBJ_CAPACITY) {
    mobj_clear(slot);
    return false;
  }
  if (m.state == 1) m.state = 2;
  mobj_t& b = s_mobj[m.health];
  // Only its own platform: a slot that holds no live obstacle block is neither drawn nor changed.
  if (b.state <= 0 || b.type != TYPE_BLOCK) return true;
  const mcam_t& g = level_cam();
  if (!(g.y - ss_draw_distance < b.y && b.y < g.y + b.vz)) return true;
  // The platform's centre swings about the block's position, with its own reach and phase on each
  // axis.
  const f32 cx = b.x + b.fmisc2 * cosf(b.tx);
  const f32 cy = b.y + b.r * cosf(b.ty);
  const f32 cz = b.z + b.fmisc3 * cosf(b.tz) - 40;
  // Uses the stroke stored on the previous tick, as the new one is worked out just below. It runs
  // from 0 to 1 and lowers the drill by up to 400.
  const f32 d = ss_lerp(cz, cz + 400, m.fmisc1);
  const u32 frame = s_game.frame;
  // The slot shifts the phase so that drills do not hammer together; 64 bits keep the sum from
  // overflowing.
  const i64 phase = (i64)frame + 3731 * (i64)slot;
  m.fmisc1 = 0.5f + 0.5f * cosf((f32)phase / 3);
  // Marks the block only on ticks when its platform is handled here; the early returns above leave
  // it alone.
  b.misc2 = 1;
  const i32 bank = ss_sprite_bank;
  const u32 green = ss_rgb(155, 215, 155);
  ss_draw_depth_strip(ss_sprite_cached(bank, "underground_base/floor3"), 1, 40, cx - 0.375f * b.vx, cy - b.vz - 24, cz,
                      cx + 0.375f * b.vx, cy, cz, green, 0);
  const mcam_t& act = active_cam();
  if (act.y - ss_draw_distance < b.y && b.y < act.y + b.vz) {
    const i32 first = ss_sprite_cached(bank, "props/platform_01");
    const i32 further = ss_sprite_cached(bank, "props/platform_02");
    i32 u = 0;
    for (f32 f = 0; f < b.vz && u < PLATFORM_SLICES_MAX; f += 24, ++u) {
      const f32 ahead = g.y - (b.y - f);  // how far ahead of camera G the slice lies
      // Thins out distant slices: each one is drawn nearer than 1000, every second up to 2000,
      // every third up to 4000. The first is always drawn, so a far platform keeps its front.
      if (u > 0 && !(ahead < 1000 || (u % 2 == 0 && ahead < 2000) || (u % 3 == 0 && ahead < 4000))) continue;
      ss_draw_scaled_sprite(bank, u == 0 ? first : further, 1, 0, cx, cy - f - 32, cz + 72, b.vx / 2, b.vy, b.vx, b.vy,
                            green, u == 0 ? 13 : 1, 0, 0, 0);
    }
  }
  // Drill and piston scale with the platform's width: at 100 the drill is 89 by 91.
  const f32 k = b.vx / 100;
  const i32 drill = ss_sprite_cached(bank, "props/drillbit_01");
  // Changes frame every 24 frames through five pictures, starting at a point set by the slot.
  const i32 step = (i32)(((i64)37 * slot + frame / 24) % 5);
  ss_draw_scaled_sprite(bank, drill < 0 ? -1 : drill + step, 1, 0, cx, cy - b.vz / 2, d, 44.5f * k, 0, 89 * k, 91 * k,
                        WHITE, 13, 0, 0, 0);
  // The piston's height is the present distance between platform and drill, so it stretches with
  // each stroke.
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "props/pistons"), 1, 0, cx, cy - b.vz / 2 - 1, cz, 44.5f * k, 0,
                        89 * k, fabsf(cz - d), WHITE, 13, 0, 0, 0);
  // An even frame and a one in three draw together give a chip about every sixth frame.
  if (frame % 2 == 0 && game_rand() % 3 == 0) {
    const f32 x = cx - 400 + 800 * frand();
    const i32 chip = mobj_spawn(MOBJ_TYPE_DEBRIS_CRYSTAL, 1, x, cy - b.vz / 2, d + fabsf(cz - d), 0, 0, 0, 0);
    // A failed spawn returns a negative number, which must not be used as an index.
    if (chip >= 0) {
      mobj_t& c = s_mobj[chip];
      c.state = 2;
      c.vx = -80 + 160 * frand();
      c.vz = -50 - 20 * frand();
      c.vy = -20 + 40 * frand();
      c.vr = -0.15f + 0.3f * frand();
      c.tx = 0.15f + 0.5f * frand();
      // Any r the new chip already has is added to the random value instead of being lost.
      if (c.r != 0) c.tx += c.r;
      c.misc5 = 0;
    }
  }
  return true;
}
