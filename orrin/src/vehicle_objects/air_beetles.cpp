// Air beetles (279), which swoop down from high above to a home point, hover,
// fire at the vehicles and arc lightning to a partner beetle; the wall shield
// (281), four panels across the track that break once no beetle is left; and
// the spark generator (282), a one-frame spray of sparks used as a hit effect.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order.
#include <math.h>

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
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// State 1, tested below as a bare number, is the first run of an object, where its spawn values
// are turned into working ones.
enum : i32 {
  ST_WAITING = 2,
  ST_HOVERING = 3,
  ST_FLYING_IN = 5,
  ST_DYING = 6,
  FLASH_FRAMES = 8,
  BEETLE_HEALTH = 18,
  SPARKS = 50,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 TICK = 1.0f / 60.0f;

f32 frand_range(f32 lo, f32 hi) { return lo + game_randf() * (hi - lo); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// A hit whose owner is outside 0 to 5 scores for nobody.
void score_hitter(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

// The beetle's fire period: shorter on harder games.
i32 fire_period(i32 difficulty) { return 240 - 60 * difficulty; }

// Meaningful only until the beetle arrives, because vx, vy and vz hold the home point during the
// approach and are zeroed afterwards.
bool near_home(const mobj_t& m) {
  return fabsf(m.x - m.vx) < 1e-7f && fabsf(m.y - m.vy) < 1e-7f && fabsf(m.z - m.vz) < 1e-7f;
}

// Missiles are tested first and a match skips the shot test, so a beetle pays for at most one kind
// of hit per tick. If scaling left the missile cost at 4, the fifth missile would finish 18
// health.
void beetle_hits(i32 slot, mobj_t& m) {
  i32 cost = 0;
  if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z, 128, 32, 128, 0)) cost = ss_scale_by_missing_players(4);
  else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 128, 32, 128, 0))
    cost = ss_scale_by_missing_players(2);
  if (cost == 0) return;
  bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 40, ss_hit_z, 0, 0, 0, 5, -1);
  if (game_rand() % 5 == 0) sound_play_by_name("sfx_time_device_spark", nullptr);
  mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 3, ss_hit_x, ss_hit_y + 40, ss_hit_z, 0, 0, 0, 0);
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, m.x, m.y, m.z, 0, 0, 0, -1);
  m.misc6 = FLASH_FRAMES;
  m.health -= cost;
  if (m.health < 1) {
    for (i32 s = -1; s <= 1; s += 2)
      mobj_spawn(MOBJ_TYPE_HOT_METAL_DEBRIS, 0, m.x + 40.0f * (f32)s, m.y, m.z + 40.0f * (f32)s, 0,
                 frand_range(7, 9), 0, 0);
    score_hitter(20);
    // The caller tests the state again after this, so a beetle killed here neither fires nor is
    // drawn in the same tick and is cleared at the end of it.
    m.state = ST_DYING;
  }
  (void)slot;
}

}  // namespace

// Returns false exactly when the slot has been cleared, and true otherwise.
bool mobj_olm_air_beetle(i32 slot, i32 camera, i32 difficulty, f32) {
  mobj_t& m = s_mobj[slot];
  // Difficulty 0 gives 240 ticks and 2 gives 120; 4 would give 0, hence the period > 0 tests
  // before each modulo.
  const i32 period = fire_period(difficulty);
  if (m.state == 1) {
    // The order of this block matters: vy, ty and health arrive as spawn parameters (sway phase,
    // partner, firing delay) and must be read before they are overwritten.
    m.fmisc3 = m.vy;
    m.tx = m.ty;  // the partner's slot
    m.vx = m.x, m.vy = m.y, m.vz = m.z;
    m.z = -3000 - 1000 * game_randf();
    m.x += frand_range(-2000, 2000);
    // Staggers the first shot by 30 hovering ticks per unit of spawn health. With period 240 and
    // health 2 the count starts at 180 and reaches 240 after 60 ticks.
    m.misc7 = period - 30 * m.health;
    m.health = BEETLE_HEALTH;
    m.fmisc2 = m.z;
    m.r = 0;
    m.ty = m.y + 800;
    m.state = ST_WAITING;
  }
  const mcam_t& cam = active_cam();
  // Travel runs towards smaller y, so a larger y than the camera's means the beetle has been
  // passed.
  if (m.y > cam.y) {
    mobj_clear(slot);
    return false;
  }
  // Too far ahead: nothing below runs, so neither the approach nor the firing count advances.
  if (m.y < cam.y - ss_draw_distance) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  // With ty at home y + 800, the swoop starts once the leader is within 3300 of home.
  if (m.state == ST_WAITING && trovak_leader_pos().y < m.ty + 2500) m.state = ST_FLYING_IN;
  if (m.state == ST_FLYING_IN) {
    // Adds 1/240 per tick. Each step blends from the current position, not the starting one, and
    // aims at truncated coordinates, so a fractional home may never pass near_home; reaching 1
    // ends the approach instead.
    m.tr += TICK * 0.25f;
    m.x = ss_smoothstep(m.x, (f32)fx_trunc(m.vx), m.tr);
    m.y = ss_smoothstep(m.y, (f32)fx_trunc(m.vy), m.tr);
    m.z = ss_smoothstep(m.z, (f32)fx_trunc(m.vz), m.tr);
    if (near_home(m) || m.tr >= 1) {
      // Snaps to the exact home, restoring any fraction the truncation dropped.
      m.x = m.vx, m.y = m.vy, m.z = m.vz;
      m.vx = m.vy = m.vz = 0;
      m.misc6 = 0;
      m.state = ST_HOVERING;
    }
  }
  if (m.state == ST_HOVERING) {
    m.misc7 = (i32)((u32)m.misc7 + 1u);  // a damaged count wraps rather than overflows
    beetle_hits(slot, m);
  }
  // The count advances only while hovering, so the stagger set at spawn survives the flight in.
  if (m.state == ST_HOVERING && period > 0 && m.misc7 % period == 0) {
    const trovak_t& t = s_trovak[0];
    // Only y comes from the first vehicle; x and z stay the beetle's own, so the vehicle's
    // sideways position plays no part.
    mobj_spawn(MOBJ_TYPE_TURRET_BULLET_3, 0, m.x, m.y - 3, m.z, (f32)fx_trunc(m.x), (f32)fx_trunc(t.y + 100),
               (f32)fx_trunc(m.z), 0);
    sound_play_by_name("sfx_scaler_ship_laser_blast", nullptr);
  }
  if (m.misc6 > 0) {
    m.misc6 -= 1;
    if (m.misc6 == 0 && m.health < 1) {
      bullet_fire(BULLET_EXPLOSION_SMALL, ss_random_quarter_turn(), m.x, m.y - 2, m.z + frand_range(-10, 10), 0, 0, 0,
                  0.25f, -1);
      m.state = ST_DYING;
    }
  }
  // Ramps from 0 to 1 over the last 90 ticks before a shot. With period 240, a remainder of 195
  // gives 0.5, and the firing tick itself falls back to 0.
  const f32 charge = period > 0 ? math_remap_clamped((f32)(m.misc7 % period), (f32)period, (f32)(period - 90), 1, 0) : 0;
  if (m.state == ST_HOVERING || m.state == ST_FLYING_IN) {
    m.fmisc1 += TICK;
    // The sway moves only the drawn sprites; hits, shots and lightning use the unswayed position.
    // The spawn phase lets beetles sway out of step.
    const f32 w = math_oscillate(-10, 10, 1, m.fmisc3 * 0.12f, m.fmisc1);
    if (ss_in_band(camera, m.y)) {
      const i32 bank = ss_sprite_bank;
      ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "beetle/beetle_body"), 1, m.r, m.x + w, m.y - 4 * w, m.z, 100,
                            100, 200, 200, WHITE, 12, 0, 0, 2);
      const f32 s = 150 * charge;
      // Clamped first because converting an out-of-range float to u8 is undefined.
      const u8 c = (u8)(255 * (charge < 0 ? 0 : charge > 1 ? 1 : charge));
      for (i32 k = 0; k < 2; ++k)
        ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "beetle/beetle_flare"), 1, 0, m.x + w, m.y - 4 * w, m.z,
                              s / 2, s / 2, s, s, ss_rgb(c, c, c), 3, 0, 0, 0);
      if (m.state == ST_FLYING_IN) mobj_draw_shadow(m.x, m.y - 1, 200, 8);
    }
  }
  // Lightning to a partner, only while the partner's slot holds a hovering beetle.
  const i32 partner = fx_trunc(m.tx);
  if (m.state == ST_HOVERING && mobj_slot_valid(partner) && partner != slot) {
    const mobj_t& p = s_mobj[partner];
    // The type is checked because the slot may hold another object by now. Bolts appear on about 3
    // ticks in 20 and stop during the last 45 ticks before a shot.
    if (p.type == MOBJ_TYPE_OLM_AIR_BEETLE && p.state == ST_HOVERING && charge < 0.5f && game_rand() % 20 > 16) {
      if (game_rand() % 60 == 0) sound_play_by_name("sfx_time_device_spark", nullptr);
      mobj_spawn(MOBJ_TYPE_OLM_SLICED_LIGHTNING, 5, m.x, m.y + 25, m.z, p.x, p.y + 25, p.z, 12);
    }
  }
  if (m.state == ST_DYING) {
    sound_play_by_name("sfx_scaler_grinder_spark", nullptr);
    mobj_clear(slot);
    return false;
  }
  return true;
}

bool mobj_olm_beetle_wall_shield(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = active_cam();
  // This comes before the setup, so the wall's count starts only once it is within range.
  if (m.y < cam.y - ss_draw_distance - 500) return true;
  if (m.state == 1) {
    m.misc5 = 0;
    m.state = 2;
  } else {
    m.misc5 = (i32)((u32)m.misc5 + 1u);
  }
  // The delay gives beetles time to appear; without it, a wall run before them would find none and
  // break at once.
  const bool broken = m.misc5 >= 5 && mobj_type_count(MOBJ_TYPE_OLM_AIR_BEETLE) < 1;
  const i32 bank = ss_sprite_bank;
  for (i32 k = 0; k < 4; ++k) {
    // Left edges at -1560, -380, 800 and 1980. Panels are 1236 wide, so neighbours overlap by 56,
    // and px + 618 below is a panel's centre.
    const f32 px = -1560 + 1180 * (f32)k;
    if (ss_in_band(camera, m.y - 100))
      ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "tower/tower_shield"), 1, 0, px, m.y - 100, 0, 0, 801, 1236,
                            1232, ss_rgb(0, 0, 255), 3, 0, 0, 0);
    if (broken) {
      // Drawn into locals because C++ leaves the evaluation order of arguments open, which could
      // change which random number goes where.
      const f32 a = game_randf(), b = game_randf(), c = game_randf(), d = game_randf(), e = game_randf();
      bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), px + 618 - 20 + 40 * a, m.y - 20 - 10 * b,
                  m.z - 636 + 40 * c, 0, 0, 20 * d, 1.25f + 0.8f * e, -1);
    }
  }
  if (broken || m.y > cam.y + 500) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

bool mobj_olm_spark_generator(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  // Zero in health, vx or vy selects a default, so the all-zero spawn from a beetle hit gives 50
  // sparks with sideways speeds within 10.
  const i32 sparks = m.health == 0 ? SPARKS : m.health;
  const f32 sx = m.vx == 0 ? 10 : m.vx, sy = m.vy == 0 ? 10 : m.vy;
  for (i32 k = 0; k < sparks; ++k) {
    const f32 a = 6.28f * game_randf();
    const f32 radius = 13 + 13 * game_randf();
    const f32 vx = frand_range(-sx, sx), vy = frand_range(-sy, sy);
    // A nonzero vz sends every spark the same way: -20 gives speeds between -10 and -20.
    const f32 vz = m.vz == 0 ? frand_range(-10, 10) : frand_range(m.vz / 2, m.vz);
    // A negative result means the spawn failed, so the rest of the burst is dropped.
    if (mobj_spawn(MOBJ_TYPE_TROVAK_SPARK, 0, m.x + radius * cosf(a), m.y, m.z + radius * sinf(a), vx, vy, vz, 0) < 0)
      break;
  }
  // Cleared only after the loop, which still reads its position and speeds from this record.
  mobj_clear(slot);
  return false;
}
