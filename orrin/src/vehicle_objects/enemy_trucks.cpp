// The road's armoured trucks, drawn as animated models: monster trucks that
// weave ahead of the players and shoot back at them (224 for the battle
// machines, with a companion record 225 that holds its jump-in marks and jump
// models; 226 for the motorbikes), and oil trucks that wait, then come down
// the road against the players and blow up into a chain of blasts and tyres
// (227 for the battle machines, 228 for the motorbikes, which crash a bike
// they meet head-on).
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. A truck keeps its idle, hit and explode
// models in data1, data0 and data3, its hit frame in data2, its explode or
// jump frame in data6 (float), its firing period, phase and counter in data7,
// data8 and data9, its size factor in data4 (float) and its companion's slot
// in data10 (-1 when that spawn failed). Byte 0 of its colour holds which of
// the three jump animations was chosen (0 to 2), byte 1 is 255 until the
// pass-by sound has played.
//
// The model cache lies outside the saved state and empties when the game
// leaves the vehicle mode, so every frame looks the models up again by name
// and writes their indices back: how long an animation runs then follows the
// model files alone, never what this machine happened to keep cached.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/gltf_model.h"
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

enum : i32 {
  TRUCK_DRIVING = 2,
  TRUCK_EXPLODING = 3,
  TRUCK_JUMPING = 4,
  TRUCK_WAITING = 255,
  TRUCK_HIT_DAMAGE = 10,
  TRUCK_RAM_DAMAGE = 15,
  TRUCK_HIT_POINTS = 5,
  TRUCK_FIRE_PERIOD = 100,
  TRUCK_EFFECT = 13,
  TYPE_TURRET_BULLET = 186,
  TYPE_CAR_TIRE = 39,
  TYPE_RING_OF_FIRE = 262,
};

const u32 WHITE = 0xFFFFFFFFu;
const char* const k_label = "Tesk/Vehicles";
const char* const k_jump_models[3] = {"monster_truck_jump_1", "monster_truck_jump_2", "monster_truck_jump_3"};

u8 colour_byte(u32 c, i32 k) { return (u8)(c >> (8 * k)); }
void set_colour_byte(u32* c, i32 k, u8 v) { *c = (*c & ~(0xFFu << (8 * k))) | ((u32)v << (8 * k)); }

f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Health goes down to 0 and no further, whatever a record held.
void lose_health(mobj_t& m, i32 n) { m.health = m.health > n ? m.health - n : 0; }

// The frames a model can draw; 0 for a missing or unusable one.
u32 model_frames(i32 model) {
  const gltf_model_t* e = gltf_model_get(model);
  return e && e->usable ? e->nframes : 0;
}

// The idle frame: (frame / 2) modulo (count - 1), frame 0 for a count of 1 or 0.
u32 idle_frame(i32 model) {
  const u32 n = model_frames(model);
  return n > 1 ? (s_game.frame / 2) % (n - 1) : 0;
}

// A float frame as a model frame; past every model's end when it is not one.
u32 frame_of(f32 frame) { return frame >= 0 && frame < 4294967040.0f ? (u32)frame : 0xFFFFFFFFu; }

void draw_model(i32 model, u32 frame, const mobj_t& m, f32 s) {
  if (frame >= model_frames(model)) return;
  const f32 size[2] = {100 * s, 100 * s};
  gltf_model_draw_culled(1, model, frame, TRUCK_EFFECT, {m.x, m.y, m.z}, {100 * s, 50 * s, 100 * s}, size, WHITE);
}

void truck_shadow(const mobj_t& m, f32 s) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -5, 75 * s, 15, 150 * s, 30,
                        ss_shadow_color, TRUCK_EFFECT, 0, 0, 0);
}

void blast(i32 type, f32 x, f32 y, f32 z, f32 vy, f32 param) {
  bullet_fire(type, 0, x, y, z, 0, vy, 0, param, -1);
}

bool camera_band(i32 camera, f32 y) { return s_mcam[camera].y - ss_draw_distance <= y && y <= s_mcam[camera].y; }

// The hit animation: the hit model's frame data2 - 1 with data2 + 1 per
// counted frame and back to 0 after its last; else the idle model.
void draw_animated(mobj_t& m, f32 s, bool count_frame) {
  const u32 n = model_frames(m.misc1);
  if (m.misc3 > 0 && (u32)(m.misc3 - 1) >= n) m.misc3 = 0;  // a hit frame past the model ends it
  if (m.misc3 > 0) {
    draw_model(m.misc1, (u32)(m.misc3 - 1), m, s);
    if (count_frame) m.misc3 += 1;
    if ((u32)(m.misc3 - 1) >= n) m.misc3 = 0;
  } else {
    draw_model(m.misc2, idle_frame(m.misc2), m, s);
  }
}

// The explode (or jump) model at frame data6, + 1 on even frames; true once it has passed its last frame.
bool play_once(mobj_t& m, i32 model) {
  const u32 n = model_frames(model);
  const u32 frame = frame_of(m.fmisc3);
  if (frame >= n) return true;
  draw_model(model, frame, m, m.fmisc1);
  if (s_game.frame % 2 == 0) m.fmisc3 += 1;
  return frame_of(m.fmisc3) >= n;
}

// The last explode frame, held.
void hold_last(const mobj_t& m) {
  const u32 n = model_frames(m.misc4);
  if (n > 0) draw_model(m.misc4, n - 1, m, m.fmisc1);
}

// The truck's idle, hit and explode models looked up again (see the top).
void resolve_models(mobj_t& m, bool oil) {
  if (oil) {
    m.misc1 = m.misc2 = m.misc4 = gltf_model_load("oil_truck", k_label);
    return;
  }
  m.misc2 = gltf_model_load("monster_truck_idle", k_label);
  m.misc1 = gltf_model_load("monster_truck_hit", k_label);
  m.misc4 = gltf_model_load("monster_truck_explode", k_label);
}

// The live companion of a monster truck, or null.
mobj_t* companion_of(const mobj_t& m) {
  mobj_t* c = mobj_at(m.misc8);
  return c->state > 0 && c->type == MOBJ_TYPE_TROVAK_MONSTER_TRUCK_EXTRA ? c : nullptr;
}

// The shared set-up; `sized` (types 224 and 227) takes the size factor from the script's vz.
void truck_setup(mobj_t& m, bool sized) {
  set_colour_byte(&m.color, 1, 255);
  m.fmisc3 = 1.0f;
  m.state = TRUCK_DRIVING;
  if (m.vx == 0) {
    m.misc5 = TRUCK_FIRE_PERIOD;
    m.misc6 = game_rand() % 99;
  } else {
    m.misc5 = fx_trunc(m.vx);
    m.misc6 = fx_trunc(m.vy);
  }
  m.misc7 = 0;
  m.fmisc1 = sized && m.vz != 0 ? m.vz : 1.0f;
  m.r = 6.28f * game_randf();
  m.tx = m.x;
  m.tz = m.y;
  m.vx = m.vy = 0;
  m.tr = 0;
  m.misc3 = 0;
}

// Other live trucks of the monster kind: a scan of the pool, so trucks that spawn in one frame see each other.
i32 other_monster_trucks(i32 slot) {
  const i32 limit = mobj_scan_limit();
  i32 n = 0;
  for (i32 j = 0; j < limit; ++j)
    if (j != slot && s_mobj[j].state > 0 && s_mobj[j].type == MOBJ_TYPE_TROVAK_MONSTER_TRUCK) n += 1;
  return n;
}

// The weave of a monster truck and its steer back home, held inside the road.
void weave(mobj_t& m, f32 k, f32 s) {
  if (fabsf(m.vx + m.vy) >= 1) {
    m.r = -1.57f;
  } else {
    m.x += cosf(m.r) * 15.94275f * k;
    m.r += 0.00975f;
  }
  m.r += -0.25f + 0.5f * game_randf();
  m.x += (m.tx - m.x) * 0.005f * k;
  const f32 lo = ss_xlimit_min + 120 * s, hi = ss_xlimit_max - 120 * s;
  if (m.x < lo || m.x > hi) {
    m.x = clampf(m.x, lo, hi);
    m.r += 0.1f;
  }
}

// Keeps the truck ahead of the front vehicle, then the push and its decay.
void keep_ahead(mobj_t& m, f32 k) {
  const f32 mark = trovak_front_pos().y - 940;
  if (m.y > mark) m.y += clampf((mark - m.y) / 64, -30, 30);
  m.x += m.vx * k;
  m.y += m.vy;
  m.vx *= 0.8f;
  m.vy *= 0.94f;
  if (fabsf(m.vx) < 3) m.vx = 0;
}

// A turret shot at the first vehicle in play, aimed where it is heading.
void fire(const mobj_t& m, bool during_hit) {
  const ss_point3_t leader = trovak_leader_pos();
  if (!(leader.y < m.y + 3800 && m.y < leader.y) || (!during_hit && m.misc3 > 0) || !(fabsf(m.y - leader.y) > 300))
    return;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& v = s_trovak[i];
    if (!v.active) continue;
    const f32 ax = (f32)fx_trunc(v.x);
    const f32 iy = (f32)fx_trunc(v.y);
    const f32 ay = iy - 150 + (iy - (f32)fx_trunc(v.prev_y)) * 20;
    const f32 az = (f32)(fx_trunc(v.z) + 40);
    mobj_spawn(TYPE_TURRET_BULLET, 0, m.x, m.y - 3, m.z - 130, ax + (v.x - m.x) / 2, ay, az, v.y - v.prev_y);
    return;
  }
}

// A shot into the truck's box: the spark, the damage, the push, the points and the hit animation.
bool take_shots(mobj_t& m, f32 spark, f32 push_x, f32 push_y) {
  const f32 s = m.fmisc1;
  if (mobj_shot_test(m.x, m.y, m.z - 90 * s, 100 * s, 32 * s, 90 * s) < 0) return false;
  blast(BULLET_EXPLOSION, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, spark);
  lose_health(m, TRUCK_HIT_DAMAGE);
  m.vx = ss_hit_vx * push_x;
  m.vy = ss_hit_vy * push_y;
  if (ss_hit_owner >= 0 && ss_hit_owner < TROVAK_SLOTS) ss_add_score(ss_hit_owner, TRUCK_HIT_POINTS);
  m.misc3 = 1;
  return true;
}

// The blow of a vehicle that rams the truck while dodging sideways.
void sideswipe(mobj_t& m, trovak_t& v, f32* dodge) {
  m.tr = v.vx * 2;
  m.vy = 0;
  *dodge = 0;
  v.vx = -v.vx;
  const f32 a = game_randf(), b = game_randf();
  blast(BULLET_EXPLOSION, m.x - 40 + 80 * a, m.y + 1, m.z - 90 + 60 * b, -12, 4 * m.fmisc1);
  lose_health(m, TRUCK_RAM_DAMAGE);
}

// Pushes other trucks of `type` within `radius` 8 units away from this one.
void push_trucks(i32 slot, i32 type, f32 radius) {
  const mobj_t& m = s_mobj[slot];
  const i32 limit = mobj_scan_limit();
  for (i32 j = 0; j < limit; ++j) {
    mobj_t& o = s_mobj[j];
    if (j == slot || o.state <= 0 || o.type != type) continue;
    const f32 dx = o.x - m.x, dy = o.y - m.y;
    if (!(sqrtf(dx * dx + dy * dy) < radius)) continue;
    const f32 a = atan2f(dy, dx);
    o.x += 8 * cosf(a);
    o.y += 8 * sinf(a);
  }
}

// Vehicle v pushed 8 units away from the truck, the truck 8 back.
void shove_apart(mobj_t& m, trovak_t& v) {
  const f32 a = atan2f(v.y - m.y, v.x - m.x);
  v.x += 8 * cosf(a), v.y += 8 * sinf(a);
  m.x -= 8 * cosf(a), m.y -= 8 * sinf(a);
}

// Vehicles within `radius` whose height differs by less than `height` are
// pushed 8 away and the truck 8 back, and one dodging into it sideswipes it
// when `sideswipes`; true when any was touched.
bool push_vehicles(mobj_t& m, f32 radius, f32 height, bool sideswipes) {
  bool touched = false;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    if (!v.active) continue;
    const f32 dx = v.x - m.x, dy = v.y - m.y;
    if (!(sqrtf(dx * dx + dy * dy) < radius) || !(fabsf(v.z - m.z) < height)) continue;
    shove_apart(m, v);
    touched = true;
    if (sideswipes && v.dodge_velocity != 0) sideswipe(m, v, &v.dodge_velocity);
  }
  return touched;
}

// The oncoming motorbike oil truck against the bikes: those beside or past it
// are pushed (and may ram it); one met head-on is crashed unless its crash
// cool-down or grace holds, and the blasts go off either way.
void oil_bike_contacts(mobj_t& m) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    if (!v.active) continue;
    const f32 dx = v.x - m.x, dy = v.y - m.y;
    if (!(sqrtf(dx * dx + dy * dy) < 180) || !(fabsf(v.z - m.z) < 70)) continue;
    const f32 p = v.y + v.fmisc1 + v.y_offset;
    if (p <= m.y + 100) {
      shove_apart(m, v);
      f32* dodge = &s_trovak[k + TROVAK_SLOTS].dodge_velocity;
      if (*dodge != 0) sideswipe(m, v, dodge);
      continue;
    }
    if (ss_trovak_flash[k] == 0 && v.inv == 0) {
      ss_bike_flag[k] = 1;
      player_set_health(k, 0);
      v.vy = 50;
    }
    const f32 drift = 0.15f * ss_cam_bump;
    blast(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, -20, drift, 0.35f);
    blast(BULLET_EXPLOSION_LARGE, m.x - 20, m.y - 3, -30, drift, 0.25f);
    blast(BULLET_EXPLOSION_LARGE, m.x + 20, m.y - 3, -30, drift, 0.25f);
  }
}

void play_passby(i32 camera, const mobj_t& m) {
  sound_override_t o;
  sound_override_init(&o);
  o.pan = math_remap_clamped(s_mcam[camera].x - m.x, -800, 800, 1, -1);
  sound_play(sound_find("sfx_car_passby"), &o);
}

// The oil truck's end: a row of blasts and tyres along it, a ring of fire, and eight tyres more.
void oil_blow_up(mobj_t& m, bool bike) {
  const f32 s = bike ? 1.0f : m.fmisc1;
  for (i32 k = -8; k <= 7; ++k) {
    const f32 a = game_randf(), b = game_randf();
    blast(BULLET_EXPLOSION_LARGE, m.x - 200 + 400 * a, m.y + 30 * (f32)k, m.z - 180 + 160 * b, 0, s);
    const i32 t = mobj_spawn(TYPE_CAR_TIRE, 0, m.x, m.y + 30 * (f32)k, m.z, 0, m.vy, 0, 0);
    if (t < 0) continue;
    s_mobj[t].fmisc2 = 1.0f;
    if (s_mobj[t].vy < 0) s_mobj[t].vy = -2 + 4 * game_randf();
  }
  mobj_spawn(TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z, 0, 0, 0, 0);
  m.state = TRUCK_EXPLODING;
  m.fmisc3 = 0;
  for (i32 i = 0; i < 8; ++i) {
    const i32 t = mobj_spawn(TYPE_CAR_TIRE, 0, m.x, m.y - 25, m.z, 0, m.vy, 0, 0);
    if (t < 0) break;
    if (s_mobj[t].vy < 0) s_mobj[t].vy = 1;
  }
}

// The two monster trucks' frame; `bike` is the motorbike kind (226).
void monster_truck(i32 slot, i32 camera, bool bike) {
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera];
  const f32 k = fabsf(m.tz - m.y) / 30;
  m.tz = m.y;
  if (m.state == 1) {
    if (!bike && other_monster_trucks(slot) >= ss_max_trucks) {
      mobj_clear(slot);
      return;
    }
    const f32 jump_in = m.vy, fall_back = m.r;
    m.misc8 = -1;
    if (!bike) {
      const i32 c = mobj_spawn(MOBJ_TYPE_TROVAK_MONSTER_TRUCK_EXTRA, slot, m.x, jump_in, fall_back, 0, 0, 0, 0);
      if (c >= 0) {
        m.misc8 = c;
        s_mobj[c].misc2 = gltf_model_load(k_jump_models[0], k_label);
        s_mobj[c].misc1 = gltf_model_load(k_jump_models[1], k_label);
        s_mobj[c].misc4 = gltf_model_load(k_jump_models[2], k_label);
      }
    }
    truck_setup(m, !bike);
  }
  resolve_models(m, false);
  const f32 s = m.fmisc1;
  const ss_point3_t leader = trovak_leader_pos();
  mobj_t* extra = bike ? nullptr : companion_of(m);
  if (extra && extra->y != 0) {
    if (leader.y >= extra->y) return;  // dormant until the leader passes the jump-in mark
    m.y = cam.y - 20;
    extra->y = 0;
    m.fmisc3 = 0;
    m.state = TRUCK_JUMPING;
    set_colour_byte(&m.color, 0, (u8)(game_rand() % 3));
  }
  if (extra && extra->z != 0 && leader.y < extra->z) m.vy += 2;
  bool finished = false;
  if (m.state == TRUCK_DRIVING) {
    weave(m, k, s);
    draw_animated(m, s, true);
    keep_ahead(m, k);
    m.misc7 = (i32)((u32)m.misc7 + 1);
    if (m.misc5 > 0 && m.misc7 % m.misc5 == m.misc6) fire(m, bike);
    if (m.misc3 == 0) take_shots(m, 4.0f, 2.8f, 1.5f);
  } else if (m.state == TRUCK_EXPLODING) {
    if (bike)
      hold_last(m);
    else
      finished = play_once(m, m.misc4);
  } else if (m.state == TRUCK_JUMPING) {
    // A choice outside the three (a damaged record) has no frames: the jump ends at once.
    const u8 pick = colour_byte(m.color, 0);
    if (play_once(m, pick < 3 ? gltf_model_load(k_jump_models[pick], k_label) : -1)) m.state = TRUCK_DRIVING;
    keep_ahead(m, k);
    m.vy -= 0.2f;
  }
  if (m.state == TRUCK_DRIVING && m.health < 1) {
    blast(BULLET_EXPLOSION_LARGE, m.x, m.y, m.z - 100, 0, 1.0f);
    m.state = TRUCK_EXPLODING;
    m.fmisc3 = 0;
  }
  if (m.state == TRUCK_DRIVING || m.state == TRUCK_JUMPING) truck_shadow(m, s);
  if (m.misc3 == 0 && m.state != TRUCK_JUMPING && camera_band(camera, m.y)) {
    push_trucks(slot, m.type, (bike ? 210.0f : 180 * s));
    push_vehicles(m, bike ? 160.0f : 180 * s, bike ? 70.0f : 70 * s, !bike);
  }
  if (!bike && fabsf(m.y - cam.y) - 300 < 500 && colour_byte(m.color, 1) == 255) {
    play_passby(camera, m);
    set_colour_byte(&m.color, 1, 0);
  }
  m.x += m.tr;
  m.tr *= 0.9f;
  if (finished || m.y > cam.y + (bike ? 0.0f : 1000.0f)) {
    if (extra) mobj_clear(m.misc8);
    mobj_clear(slot);
    return;
  }
  mobj_move_to_lower_slot(slot);
}

// The two oil trucks' frame; `bike` is the motorbike kind (228).
void oil_truck(i32 slot, i32 camera, bool bike) {
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera];
  const f32 k = fabsf(m.tz - m.y) / 30;
  m.tz = m.y;
  if (m.state == 1) {
    m.state = TRUCK_WAITING;
    m.vr = m.r;
  }
  const ss_point3_t front = trovak_front_pos();
  if (m.state == TRUCK_WAITING) {
    const bool wake = m.vr == 0 || (bike ? front.y < m.vr : fabsf(front.y - m.y) < m.vr);
    if (!wake) return;
    if (!bike && m.ty == 0) m.ty = 10;
    truck_setup(m, !bike);
  }
  resolve_models(m, true);
  const f32 s = m.fmisc1;
  bool finished = false;
  if (m.state == TRUCK_DRIVING) {
    const f32 margin = bike ? 120.0f : (f32)fx_trunc(120 * s);
    m.x = clampf(m.x, ss_xlimit_min + margin, ss_xlimit_max - margin);
    const f32 scale = bike ? (ss_player_type == SS_PLAYER_VOLTRIKE ? 1.4f : 1.0f) : s;
    draw_animated(m, scale, s_game.frame % 2 == 0);
    m.y += bike ? 10.0f : m.ty;
    m.x += m.vx * k;
    m.y += m.vy;
    m.vx *= 0.8f;
    m.vy *= 0.94f;
    if (fabsf(m.vx) < 3) m.vx = 0;
    if (m.misc3 == 0) take_shots(m, bike ? 4.0f : 4 * s, bike ? 0.0f : 0.8f, bike ? 0.0f : 1.0f);
    truck_shadow(m, s);
    if (m.health < 1) oil_blow_up(m, bike);
  } else if (m.state == TRUCK_EXPLODING) {
    finished = play_once(m, m.misc4);
  }
  if (m.state == TRUCK_DRIVING && m.misc3 == 0 && camera_band(camera, m.y)) {
    push_trucks(slot, MOBJ_TYPE_TROVAK_MONSTER_TRUCK, bike ? 180.0f : 180 * s);
    if (bike)
      oil_bike_contacts(m);
    else if (push_vehicles(m, 180 * s, 70 * s, true))
      m.health = 0;  // it explodes on the next frame
  }
  if (bike && colour_byte(m.color, 1) == 255 && fabsf(m.y - trovak_leader_pos().y) < 500) {
    play_passby(camera, m);
    set_colour_byte(&m.color, 1, 0);
  }
  m.x += m.tr;
  m.tr *= 0.9f;
  if (finished || m.y > cam.y + 500) mobj_clear(slot);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_trovak_monster_truck) {
  (void)difficulty, (void)player_scale;
  monster_truck(slot, camera, false);
  return true;
}

MOBJ_BEHAVIOUR(mobj_vtrike_monster_truck) {
  (void)difficulty, (void)player_scale;
  monster_truck(slot, camera, true);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_oil_truck) {
  (void)difficulty, (void)player_scale;
  oil_truck(slot, camera, false);
  return true;
}

MOBJ_BEHAVIOUR(mobj_vtrike_oil_truck) {
  (void)difficulty, (void)player_scale;
  oil_truck(slot, camera, true);
  return true;
}
