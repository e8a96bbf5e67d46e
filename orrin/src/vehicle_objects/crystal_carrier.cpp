// The crystal carrier (136): a transport that waits until the vehicles have
// passed it, flies after them onto a crystal bin (137) standing on the track,
// hooks it up with four cables and lifts it away into the sky. Empty, it is
// shielded; carrying the bin, shots bring it down and the bin falls back
// and lands with a shower of dust. A carrier that escapes takes its bin. The
// bin scene's camera (138) eases the camera's offsets over a stretch of track.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. The carrier keeps its bin's slot in data2
// and its model's (350) in data3; the bin keeps its model's (352) in data3.
// Every use of such a slot checks that it still holds a live record of the
// expected type (a model also that it belongs to this carrier), so a freed
// slot another object took, or a damaged saved state, is never touched; a
// bin's model slot counts only once the bin has made it (past its state 1).
#include <math.h>

#include "core/log.h"
#include "draw/draw_calls.h"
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
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  ST_SETUP = 1,
  ST_FLYING = 2,
  ST_DESCENDING = 3,
  ST_LIFTING = 4,
  ST_WAITING = 255,
  ST_BIN_STANDING = 2,
  ST_BIN_FALLING = 8,
  ST_BIN_MODEL_LANDED = 3,
  ST_CAM_EASING = 2,
  ST_CAM_RETURNING = 3,
  DEFAULT_HEALTH = 8,
  MISSILE_DAMAGE = 60,
  SHOT_DAMAGE = 10,
  HIT_SCORE = 10,
  KILL_SCORE = 200,
  METAL_PIECES = 18,
  DEBRIS_SLICES = 40,
  ROCK_LIFE = 240,
  SCREEN_QUEUE = 4,
  CABLE_LAYER = 1,
};

const log_channel_t s_log_carrier = {"VEHICLE_OBJECTS", LOG_LEVEL_WARN, LOG_PREFIX_FORMAT, log_sink_stderr};

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// The record in `slot` when it is live and of `type`, else null.
mobj_t* live_of(i32 slot, i32 type) {
  mobj_t* m = mobj_at(slot);
  return m->state > 0 && m->type == type ? m : nullptr;
}

// The carrier's own model: a live 350 whose owner is this carrier.
mobj_t* carrier_model(const mobj_t& m, i32 slot) {
  mobj_t* d = live_of(m.misc4, MOBJ_TYPE_DRAW_CARRIER);
  return d && d->health == slot ? d : nullptr;
}

// The bin's model once the bin has made it.
mobj_t* bin_model(const mobj_t& bin) {
  return bin.state > 1 ? live_of(bin.misc4, MOBJ_TYPE_DRAW_BIN) : nullptr;
}

// Clears the bin in `slot` and its model, each only while its slot holds that type.
void clear_bin(i32 slot) {
  mobj_t* bin = live_of(slot, MOBJ_TYPE_TROVAK_CRYSTAL_BIN);
  if (!bin) return;
  if (bin_model(*bin)) mobj_clear(bin->misc4);
  mobj_clear(slot);
}

// Clears the carrier and its model; the bin and its model too unless the bin is falling.
void carrier_remove(i32 slot, mobj_t& m) {
  const mobj_t* bin = live_of(m.misc3, MOBJ_TYPE_TROVAK_CRYSTAL_BIN);
  if (bin && bin->state != ST_BIN_FALLING) clear_bin(m.misc3);
  if (carrier_model(m, slot)) mobj_clear(m.misc4);
  mobj_clear(slot);
}

void play_flyby(const mobj_t& m) {
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = 5.0f;
  o.volume_min_db = 0.25f;  // the field after the volume: the low end of its random spread
  o.pan = math_remap_clamped(active_cam().x - m.x, -800, 800, 1, -1);
  sound_play(sound_find("sfx_scaler_ship_flyby_pan"), &o);
}

// The fly-by sound once it passes the vehicles, and the ground shaking under it.
void flyby_and_shake(mobj_t& m, f32 leader_y) {
  if (!(ss_xlimit_min < m.x && m.x < ss_xlimit_max)) return;
  if (m.misc7 == 0 && fabsf(m.y - leader_y) < 500) {
    play_flyby(m);
    m.misc7 = 1;
  }
  const f32 d = fabsf((active_cam().y - 180) - m.y);
  if (d < 2800) ss_shake = ss_ease_out(0, 1, 1 - d / 2800) * 200;
}

// Set-up; false when the script's bin is no live bin (the carrier then clears itself alone).
bool carrier_setup(i32 slot, mobj_t& m) {
  m.state = ST_FLYING;
  m.misc3 = fx_trunc(m.r);
  if (!live_of(m.misc3, MOBJ_TYPE_TROVAK_CRYSTAL_BIN)) {
    LOG_WARN(s_log_carrier, "crystal carrier in slot %d: bin slot %d holds no crystal bin, removed", slot, m.misc3);
    return false;
  }
  const f32 y = m.y + 150;
  m.misc4 = mobj_spawn(MOBJ_TYPE_DRAW_CARRIER, slot, m.x, y, m.z - 80, 0, y, 0, 0);
  m.misc8 = 0;
  if (m.health == 0) m.health = DEFAULT_HEALTH;
  m.misc7 = 0;
  return true;
}

f32 clampf(f32 v, f32 lim) { return v > lim ? lim : v < -lim ? -lim : v; }

void fly_to_bin(mobj_t& m, const mobj_t& b) {
  const f32 aim = fabsf(b.y - m.y) > 1200 ? b.z - 500 : b.z - 1000;
  m.vx = clampf(m.vx + (b.x - m.x) / 280, 3);
  m.vy = clampf(m.vy + (b.y - m.y) / 120, 30);
  m.vz = clampf(m.vz + (aim - m.z) / 280, 6);
  if (m.y < b.y) m.state = ST_DESCENDING;
  m.x += m.vx;
  m.y += m.vy;
  m.z += m.vz;
}

void descend_onto_bin(mobj_t& m, const mobj_t& b) {
  const f32 tz = b.z - 500;
  m.x += (b.x - m.x) / 40;
  m.y += (b.y - m.y) / 40;
  m.z += (tz - m.z) / 40;
  const f32 dx = m.x - b.x, dy = m.y - b.y, dz = m.z - tz;
  if (sqrtf(dx * dx + dy * dy + dz * dz) < 30) m.state = ST_LIFTING;
}

// The four cables from the carrier's frame corners to the bin's, fading into the level's colour with distance.
void draw_cables(const mobj_t& m, const mobj_t& b) {
  const i32 c = mcam_active_index();
  const mcam_t& cam = s_mcam[c];
  if (!(b.y < cam.y - 200 && b.y > cam.y - ss_draw_distance)) return;
  const f32 t = (cam.y - b.y) / ss_draw_distance;
  const u32 lc = ss_level_color;
  const auto mix = [t](f32 from, u32 to) { return (u32)fx_trunc(ss_lerp(from, (f32)(to & 0xFFu), t)) & 0xFFu; };
  const u32 colour = mix(102, lc) | mix(66, lc >> 8) << 8 | mix(31, lc >> 16) << 16 | mix(255, lc >> 24) << 24;
  const u16 depth = (u16)mcam_project(c, b.x, b.y, b.z, 0).depth;
  for (f32 sx : {-1.0f, 1.0f}) {
    for (f32 sy : {-1.0f, 1.0f}) {
      const mcam_projection_t p = mcam_project(c, m.x + sx * m.tx / 2, m.y + sy * m.ty, m.z, 0);
      const mcam_projection_t q = mcam_project(c, b.x - sx * (b.tx / 2 - 130), b.y + sy * b.ty, b.z - 390, 0);
      if (!mcam_scale_drawable(p.scale) || !mcam_scale_drawable(q.scale)) continue;
      draw_line(SCREEN_QUEUE, CABLE_LAYER, depth, p.sx, p.sy, q.sx, q.sy, 1, colour);
    }
  }
}

void lift_bin(mobj_t& m, mobj_t& b) {
  m.z -= 12;
  m.y -= 5 - m.z / 200;
  b.x += (m.x - b.x) / 80;
  b.y += (m.y - b.y) / 80;
  b.z += (m.z + 1000 - b.z) / 80;
  draw_cables(m, b);
}

void score_hit(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

// Shot down: a secret when it carries one, the bin falls, the wreck bursts into metal pieces.
void carrier_destroyed(i32 slot, mobj_t& m) {
  if (m.tr >= 1) {
    const f32 vx = game_randf_range(-7, 7);
    const f32 vy = game_randf_range(-7, 7);
    mobj_spawn(MOBJ_TYPE_SECRET_DROP, 0, ss_hit_x, ss_hit_y, ss_hit_z, vx, vy, 1, 0);
  }
  mobj_t* bin = live_of(m.misc3, MOBJ_TYPE_TROVAK_CRYSTAL_BIN);
  if (bin) bin->state = ST_BIN_FALLING;
  sound_play_by_name("sfx_scaler_metal_explosion", nullptr);
  const f32 x = m.x, y = m.y + 150, z = m.z - 80;
  mobj_spawn(MOBJ_TYPE_DRAW_CARRIER_EXPLODE, 0, x, y, z, 0, y, 0, 0);
  mobj_group_notify(slot);
  bullet_fire(BULLET_EXPLOSION, 0, x, y, z, 0, 0, 0, 2, -1);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 1, x, y, z, 0, 0, 0, 0);
  for (i32 k = 0; k < METAL_PIECES; ++k) {
    const i32 s = mobj_spawn(MOBJ_TYPE_CARRIER_METAL_DEBRIS, 0, x, y, z, 0, 0, 0, 0);
    if (s < 0) break;
    mobj_t& p = s_mobj[s];
    p.state = 2;
    p.vz = 10 * game_randf() - 15;
    p.vx = 20 * game_randf() - 10;
    p.vy = 30 * game_randf() - 15;
    p.r = 360 * game_randf();
    p.fmisc3 = (f32)(game_rand() % 5);
    p.vr = 0.2f * game_randf() - 0.1f;
    p.health = 0;
  }
}

// One hit on the carrier; true when it destroyed it.
bool carrier_hit(i32 slot, mobj_t& m, bool missile) {
  mobj_t* model = carrier_model(m, slot);
  if (model) mobj_hit_flash_start(&model->misc8);
  const f32 dx = game_randf_range(-20, 20);
  const f32 dz = game_randf_range(-20, 20);
  bullet_fire(BULLET_EXPLOSION, ss_random_quarter_turn(), ss_hit_x + dx, ss_hit_y + 12, ss_hit_z + dz, 0, 0, 0, 1,
              -1);
  if (m.state < ST_LIFTING) {
    // Empty, it is shielded: a spark and no damage.
    sound_play_by_name("sfx_time_device_spark", nullptr);
    mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 5, ss_hit_x, ss_hit_y - 10, ss_hit_z, 0, 0, 0, 0);
    return false;
  }
  if (m.z < -500) {
    m.health -= missile ? MISSILE_DAMAGE : SHOT_DAMAGE;
    mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
  }
  const bool destroyed = m.health < 1;
  score_hit(destroyed ? KILL_SCORE : HIT_SCORE);
  if (destroyed) carrier_destroyed(slot, m);
  return destroyed;
}

// Plain shots, then lock-on missiles; true when the carrier was destroyed.
bool carrier_shots(i32 slot, mobj_t& m) {
  for (i32 filter : {OBJ_FILTER_SHOT, OBJ_FILTER_MISSILE}) {
    if (mobj_hit_by_bullets(filter, m.x, m.y, m.z - 65, 292.5f, 325, 260, 0) &&
        carrier_hit(slot, m, filter == OBJ_FILTER_MISSILE)) {
      return true;
    }
  }
  return false;
}

// Its model follows it; while the model flashes on an empty carrier, the shield shows.
void place_model(i32 slot, const mobj_t& m) {
  mobj_t* d = carrier_model(m, slot);
  if (!d) return;
  d->x = m.x, d->y = m.y + 150, d->z = m.z - 80;
  if (d->misc8 <= 0 || m.state >= ST_LIFTING) return;
  const i32 hex = ss_sprite_cached(ss_sprite_bank, "elevator_flyer/particle_hexagon_empty");
  ss_draw_scaled_sprite(ss_sprite_bank, hex, 1, 0, d->x, d->y, d->z, 420, 420, 840, 840, ss_rgb(0, 0, 173), 1, 0, 0,
                        -2);
}

// The bin's dust while it is in the air: each of 40 slices along it sheds a
// rock or two by chance, the chance thinning with every shower.
void bin_dust(mobj_t& m) {
  if (!(m.z < 0) || s_game.frame % 2 != 0) return;
  for (i32 j = 20; j > 20 - DEBRIS_SLICES; --j) {
    const i64 odds = (i64)m.misc5 + 13;
    if (odds <= 0 || game_rand() % odds != 0) continue;
    const i32 rocks = 1 + game_rand() % 2;
    for (i32 k = 0; k < rocks; ++k) {
      const i32 s = mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x - 400 + 800 * game_randf(), m.y + 10 * (f32)j, m.z, 0,
                               0, 0, 0);
      if (s < 0) break;
      mobj_t& p = s_mobj[s];
      p.state = 2;
      p.vx = game_randf_range(-5, 5);
      p.vy = game_randf_range(-5, 5);
      p.vz = fabsf(10 * game_randf());
      p.vr = game_randf_range(-0.15f, 0.15f);
      p.tx = 0.1f + 0.3f * game_randf() + m.r;
      p.misc5 = 0;
      p.misc6 = ROCK_LIFE;  // past the set-up that gives a rock its life: without one it ends at once
    }
    if (m.misc5 < 0x7FFFFFFF) m.misc5 += 1;
  }
}

// Falling after its carrier was shot down; it lands once, then stays on the ground.
void bin_fall(mobj_t& m, mobj_t* model) {
  m.x += m.vx;
  m.y += m.vy;
  m.vx *= 0.98f;
  m.vy *= 0.98f;
  if (m.misc8 < 0) return;  // landed
  m.z += m.vz;
  m.vz = fminf(m.vz + 0.5f, 120);
  if (!(m.z > 0) || (model && model->state == ST_BIN_MODEL_LANDED)) return;
  sound_play_by_name("sfx_scaler_carrier_debris", nullptr);
  m.z = m.vz = 0;
  m.misc8 = -1;
  if (model) model->state = ST_BIN_MODEL_LANDED;
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, -20, 0, 0, 0, 0);
}

void ease(f32* value, f32 target, f32 divisor) {
  if (divisor > 0) *value += (target - *value) / divisor;  // no divisor: the offset holds
}

}  // namespace

bool mobj_trovak_crystal_carrier(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const f32 leader_y = trovak_leader_pos().y;
  if (m.state == ST_SETUP || m.state == ST_WAITING) {
    if (leader_y > m.y - 500) {
      m.tr = m.vr;
      m.state = ST_WAITING;
      return true;
    }
    if (m.state == ST_SETUP) {
      // The vehicles are already past it on its first frame: it and its bin are not needed.
      clear_bin(fx_trunc(m.r));
      mobj_clear(slot);
      return false;
    }
    m.state = ST_SETUP;
  }
  m.tx = 300, m.ty = 200;
  flyby_and_shake(m, leader_y);
  if (m.state == ST_SETUP && !carrier_setup(slot, m)) {
    mobj_clear(slot);
    return false;
  }
  mobj_t* bin = live_of(m.misc3, MOBJ_TYPE_TROVAK_CRYSTAL_BIN);
  if (!bin) {
    LOG_WARN(s_log_carrier, "crystal carrier in slot %d: its bin slot %d holds no crystal bin, removed", slot,
             m.misc3);
    carrier_remove(slot, m);
    return false;
  }
  if (m.state == ST_FLYING) {
    fly_to_bin(m, *bin);
  } else if (m.state == ST_DESCENDING) {
    descend_onto_bin(m, *bin);
  } else if (m.state == ST_LIFTING) {
    lift_bin(m, *bin);
  }
  const bool destroyed = carrier_shots(slot, m);
  if (!destroyed) place_model(slot, m);
  if (destroyed || m.z < -12000 || m.y < active_cam().y - ss_draw_distance) {
    carrier_remove(slot, m);
    return false;
  }
  return true;
}

bool mobj_trovak_crystal_bin(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = ST_BIN_STANDING;
    m.misc5 = m.misc8 = 0;
    m.misc4 = mobj_spawn(MOBJ_TYPE_DRAW_BIN, 0, m.x, m.y, m.z, 0, 0, 0, 0);
  }
  m.tx = 800, m.ty = 200;
  mobj_t* model = bin_model(m);
  if (m.state == ST_BIN_FALLING) {
    bin_fall(m, model);
  } else if (model) {
    // Its model stands where it was last frame: the carrier's pull since then.
    m.vx = m.x - model->x, m.vy = m.y - model->y, m.vz = m.z - model->z;
  }
  if (model) model->x = m.x, model->y = m.y, model->z = m.z;
  bin_dust(m);
  return true;
}

bool mobj_trovak_crystal_bin_cam(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  mcam_t& cam = s_mcam[mcam_active_index()];
  const f32 leader_y = trovak_leader_pos().y;
  if (leader_y >= m.y || m.state >= ST_CAM_RETURNING) {
    if (m.state == ST_CAM_RETURNING) {
      ease(&cam.offset_y, m.fmisc2, m.vr);
      ease(&cam.offset_pitch, m.fmisc3, m.vr);
    }
    return true;
  }
  if (m.state != ST_CAM_EASING) {
    m.state = ST_CAM_EASING;
    m.fmisc2 = cam.offset_y;
    m.fmisc3 = cam.offset_pitch;
  }
  if (leader_y < m.vy) m.state = ST_CAM_RETURNING;
  ease(&cam.offset_y, m.ty, m.r);
  ease(&cam.offset_pitch, m.tz, m.r);
  return true;
}
