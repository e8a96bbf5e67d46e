// The road's traffic on the motorbike stages: cars (4) that drive with the
// bikes or towards them, weave, brake and swerve for a bike, shove one that
// scrapes them, crash into one met head-on, score a combo when jumped, blow
// up when rammed during a dodge or shot twice, and crash into each other and
// into the chase boss's slabs; the grells (5) a wreck throws out; the two
// tumbling pieces of a crashed bike (6); and the tunnel (248) that darkens
// the stretch of road inside it and holds back the time crystals.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. A car keeps its hits left in data8
// (misc6), its hit flash in data7 (misc5), the pass-by sound played in data3
// (misc4), the jump-over scored in data1 (misc2) and its wobble in data4
// (fmisc1); its variant 2..6 is its state.
#include <float.h>
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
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

namespace {

enum : i32 {
  CAR_HITS = 2,
  CAR_FLASH_FRAMES = 5,
  CAR_PLAIN_VARIANT = 6,
  // Kept clear of 2 to 4, the values mobj_car_grell rolls for a tumbling grell, because the one
  // state field holds both the sprite variant and this mode.
  GRELL_STUCK = 10,
  COMBO_WINDOW = 120,
  RAM_POINTS = 500,
  WRECK_POINTS = 200,
  COMBO_POINTS = 100,
  TYPE_CAR_01 = 4,
  TYPE_CAR_GRELL = 5,
  TYPE_DROMBLE_SLAB = 12,
  TYPE_CAR_TIRE = 39,
  TYPE_BIKE_RAMP = 57,
  TYPE_VTRIKE_RING = 69,
  TYPE_VTRIKE_SCORE = 234,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 GREY = 0xFF808080u;  // 128 in each colour channel

// Indexed by colour in the order red, blue, black, pink, yellow, green. k_bike_pieces uses the
// same order, so a colour added or moved in one table must follow in the other.
const char* const k_winning_lines[6] = {"vo_winning_red",  "vo_winning_blue",   "vo_winning_black",
                                        "vo_winning_pink", "vo_winning_yellow", "vo_winning_green"};
const char* const k_bike_pieces[6] = {"voltrikes/red_bike_15",  "voltrikes/blue_bike_15",
                                      "voltrikes/black_bike_15", "voltrikes/pink_bike_15",
                                      "voltrikes/yellow_bike_15", "voltrikes/green_bike_15"};

f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
i32 clampi(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Inside the darkened stretch of the tunnel the camera is in or nearing.
bool in_tunnel(f32 y) { return ss_tunnel_length > 0 && ss_tunnel_y - ss_tunnel_length < y && y < ss_tunnel_y; }

// Each colour channel halved, opacity kept.
u32 halved(u32 c) { return (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu); }

// Sprite `name` plus k in the mode's bank; -1 (drawn as "blank") when missing.
i32 sprite_plus(const char* name, i32 k) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, name);
  return first < 0 ? -1 : first + k;
}

// The distance-faded volume of a wreck: |y - (camera Y - 200)| over 0..2000 to -5..-19 dB.
f32 wreck_volume_db(i32 camera, f32 y) {
  const f32 d = fabsf(y - (s_mcam[camera].y - 200));
  return math_remap_clamped(d, 0, 2000, -5, -19);
}

// A repeatable one-shot kept in the shot voice; FLT_MAX keeps the sound's own value.
void play_shot_voice(const char* name, f32 volume_db, f32 pan, f32 pitch) {
  sound_stop(ss_loop_voices[SS_SHOT_VOICE]);
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = volume_db;
  o.pan = pan;
  o.pitch = pitch;
  ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find(name), &o);
}

// The given volume applies to the explosion alone; the collision sound plays at its own level.
void play_collision_pair(f32 explode_db) {
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = explode_db;
  sound_play(sound_find("sfx_scaler_car_explode"), &o);
  sound_play(sound_find("sfx_vehicle_collision"), nullptr);
}

void large_explosion(f32 x, f32 y, f32 z, f32 vy) {
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION_LARGE, angle, x, y, z, 0, vy, 0, 1.0f, -1);
}

void small_explosion(f32 x, f32 y, f32 z) {
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION, angle, x, y, z, 0, -12, 0, 1.0f, -1);
}

void smoke(f32 x, f32 y, f32 z, f32 size) {
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(BULLET_SMOKE_WHITE, angle, x, y, z, 0, 0, 0, size, -1);
}

// One set of wreck debris: ten tyres and the three grells riding on the roof.
void wreck_debris(const mobj_t& m, f32 drawn_x) {
  for (i32 kind = 0; kind < 2; ++kind) {
    const i32 n = kind == 0 ? 4 : 6;
    for (i32 i = 0; i < n; ++i) {
      const i32 t = mobj_spawn(TYPE_CAR_TIRE, 0, m.x, m.y - 25, m.z, 0, m.vy, 0, 0);
      if (t < 0) break;
      mobj_t& tyre = s_mobj[t];
      tyre.fmisc2 = (f32)kind;  // data5
      // Tyres of a car driving with the bikes would race on ahead at its speed, so they get a slow
      // one instead; those of an oncoming car keep its speed towards the camera.
      if (tyre.vy < 0) tyre.vy = kind == 0 ? 1.0f : 4 * game_randf() - 2;
    }
  }
  mobj_spawn_n(3, TYPE_CAR_GRELL, 0, drawn_x, m.y - 25, m.z, 0, m.vy, 0, 0);
}

// The three coins a car spills when it blows up.
void explosion_spill(const mobj_t& m, f32 drawn_x) {
  for (i32 i = 0; i < 3; ++i) {
    // Drawn into locals first, because C++ does not fix the order in which call arguments are
    // evaluated and the random sequence would depend on it. With 0.5 for all three, the coin
    // leaves at -32, -80, -31.
    const f32 a = game_randf(), b = game_randf(), c = game_randf();
    if (mobj_spawn(TYPE_VTRIKE_RING, 0, drawn_x, m.y, m.z - 10, -16 - 32 * a, -50 - 60 * b, -26 - 10 * c, 1.0f) <
        0)
      break;
  }
}

void score_popup(i32 player, f32 x, f32 y, f32 vy, f32 r) {
  mobj_spawn(TYPE_VTRIKE_SCORE, player, x, y - 50, -120, 0, vy, 0, r);
}

bool manager_live() {
  // The remembered slot may since hold some other object, so the type is tested as well as the
  // state.
  const mobj_t& manager = *mobj_at(ss_crystal_manager_slot);
  return manager.state > 0 && manager.type == MOBJ_TYPE_TIME_CRYSTAL_MANAGER;
}

// What one update of a car decides, passed between its steps. A wreck sets removed and spill,
// which stops the later steps, but the slot itself is cleared only at the end of mobj_car_01, so
// the record stays readable until then. gone marks a car that left the view and does not stop the
// steps.
struct car_frame_t {
  i32 slot, camera;
  f32 drawn_x;
  bool brake, gone, removed, spill;
};

// A ram during a dodge: the car blows up and the bike scores.
void car_rammed(mobj_t& m, car_frame_t& f, i32 k, trovak_t& b, trovak_t& companion) {
  play_collision_pair(0);
  companion.dodge_velocity = -companion.dodge_velocity;
  if (m.vy < 0) b.vy = -5;
  m.ty = b.vy * 0.25f;
  large_explosion(m.x, m.y, -40, 0.6f * ss_cam_bump);
  wreck_debris(m, f.drawn_x);
  wreck_debris(m, f.drawn_x);
  ss_add_score(k, RAM_POINTS);
  score_popup(k, m.x, m.y, 0.85f * (b.y - b.prev_y), 4.0f);
  f.removed = f.spill = true;
}

// The bikes near the car: brake, swerve, ram, head-on crash or jump-over, scrape.
void car_meets_bikes(mobj_t& m, car_frame_t& f) {
  const mcam_t& cam = s_mcam[f.camera];
  const f32 active_y = s_mcam[mcam_active_index()].y;
  for (i32 k = 0; k < TROVAK_SLOTS && !f.removed; ++k) {
    trovak_t& b = s_trovak[k];
    // Slots from TROVAK_SLOTS up hold a second record for each bike, which carries its dodge,
    // height offset and combo count.
    trovak_t& companion = s_trovak[k + TROVAK_SLOTS];
    const f32 lane = fabsf(b.x - m.x + 10);
    const f32 ey = b.y + b.fmisc1 + b.y_offset;
    const f32 height_gap = fabsf(b.z - 1 + companion.y_offset - m.z);
    // Larger Y is further back, so this picks a car behind the bike, or less than 20 ahead of it,
    // that drives the same way. The slowing itself waits until the end of mobj_car_01.
    if (lane < 80 && m.y < cam.y + 20 && ey - 20 < m.y && m.vy <= 0) f.brake = true;
    if (b.active && lane < 120 && ey < m.y + 20 && height_gap < 30) {
      // The swerve away from the bike grows as the two line up: 2.5 units a frame at the same x,
      // 1.25 at 60 apart.
      const f32 step = (120 - fabsf(b.x - m.x)) / 48;
      m.x += m.x <= b.x ? -step : step;
    }
    // Tested before the head-on crash, so a bike in the middle of a dodge wrecks the car instead
    // of dying on it. Either direction of dodge counts.
    if (fabsf(companion.dodge_velocity) > 1.0f && b.active && ey < active_y && lane < 60 && fabsf(ey - m.y) < 140) {
      car_rammed(m, f, k, b, companion);
      return;
    }
    const bool settled = (fabsf(b.fmisc1) < 0.001f && fabsf(b.fmisc2) < 0.001f) || companion.fmisc2 > 0;
    // Head-on contact, for oncoming or standing cars only. The height gap then decides: under 30
    // is a crash, anything more is a jump-over. The crash sets the bike's vy to 50, which fails
    // the test for less than 15 here.
    if (ss_trovak_flash[k] == 0 && b.inv == 0 && b.active && b.y < s_mcam[0].y && settled && lane < 50 &&
        fabsf(ey - m.y) < 50 && b.vy < 15 && m.vy >= 0) {
      if (height_gap < 30) {
        play_collision_pair(0);
        ss_bike_flag[k] = 1;
        player_set_health(k, 0);
        b.vy = 50;
        m.ty = 12.5f;
        large_explosion(m.x, m.y, -40, 0.6f * ss_cam_bump);
        wreck_debris(m, f.drawn_x);
        wreck_debris(m, f.drawn_x);
        f.removed = f.spill = true;
        return;
      }
      // The bike stays in this window for several frames, so misc2 lets each car score once.
      // Starting with no combo, three jumps inside the window ask for 0, 100 and 200 points, and
      // each one restarts the window.
      if (m.misc2 == 0) {
        m.misc2 = 1;
        companion.comp += 1;
        if (companion.next_fire <= 0) companion.comp = 0;  // the first jump opens the window
        ss_add_score(k, COMBO_POINTS * companion.comp);
        score_popup(k, m.x, m.y, (b.y - b.prev_y) / 2, (f32)(companion.comp < 4 ? companion.comp : 4));
        companion.next_fire = COMBO_WINDOW;
      }
    }
    if (fabsf(b.x - m.x) < 40 && fabsf(ey - m.y + m.vy) < 30 && b.vx < 15 && height_gap < 30) {
      trovak_hurt(k, 10.0f);
      b.vx = b.x < m.x ? -20.0f : 20.0f;
      // Pushes are subtracted from the position, so the same sign as the bike's speed sends the
      // car the other way: a bike on the left gets -20, tx becomes -12, and the car first moves 12
      // to the right.
      m.tx = b.vx * 0.6f;
      b.dodge = 80;
      small_explosion((b.x + m.x) / 2, ey + 8, -30);
      play_shot_voice("sfx_vehicle_collision", 0, FLT_MAX, 0.8f + 0.5f * game_randf());
    }
  }
}

// Ramps, other cars and the chase boss's slabs ahead of camera 0.
void car_meets_objects(mobj_t& m, car_frame_t& f) {
  const f32 cam_y = s_mcam[f.camera].y;
  const i32 limit = mobj_scan_limit();
  for (i32 j = 0; j < limit && !f.removed; ++j) {
    if (j == f.slot) continue;
    mobj_t& o = s_mobj[j];
    if (o.state <= 0 || !(o.y < s_mcam[0].y)) continue;
    if (o.type == TYPE_BIKE_RAMP) {
      // Only oncoming cars react to a ramp, where vx serves as its width and vz as its length.
      if (m.vy > 0 && fabsf(m.x - o.x) < o.vx / 2 + 40 && o.y - o.vz - 320 < m.y && m.y < o.y + 320) {
        // As tx is subtracted, this pushes the car towards x = 0 from either side.
        m.tx = m.x < 0 ? -10.0f : 10.0f;
        // Scraping a ramp can leave the car on its last hit, and so smoking, but cannot wreck it.
        if (m.misc6 > 1) m.misc6 -= 1;
      }
    } else if (o.type == TYPE_CAR_01) {
      const f32 dx = o.x - m.x, dy = o.y - m.y;
      const f32 d = sqrtf(dx * dx + dy * dy);
      if (d >= 80) continue;
      // The closer the cars, the harder the push: 60 apart gives 30, 20 apart gives 90 cut to 35,
      // and 75 apart gives 7.5 raised to 10.
      const f32 strength = clampf(fabsf(80 - d) * 1.5f, 10, 35);
      const f32 a = atan2f(dy, dx);
      // The angle points at the other car, and subtracting the push drives this one away from it.
      // The other car gets the exact opposite.
      m.tx = cosf(a) * strength;
      m.ty = sinf(a) * strength;
      o.tx = -m.tx;
      o.ty = -m.ty;
      // Cars going the same way only bounce off each other; from here on the two are wrecked.
      if ((m.vy < 0) == (o.vy < 0)) continue;
      // Debris and sound are left out more than 1000 units ahead of the camera, while the
      // explosions and the removal happen at any distance.
      if (m.y > cam_y - 1000) {
        play_collision_pair(wreck_volume_db(f.camera, o.y));
        wreck_debris(m, f.drawn_x);
        wreck_debris(o, o.x);
      }
      const f32 side = o.vy > 0 ? -30.0f : 30.0f;
      large_explosion(m.x, m.y + side, -20, 0);
      large_explosion(o.x, o.y + side, -20, 0);
      // Must come after the last use of o. The other car is cleared at once, while this one goes
      // through the frame flags and is the one that spills coins.
      mobj_clear(j);
      f.removed = f.spill = true;
    } else if (o.type == TYPE_DROMBLE_SLAB) {
      if (fabsf(o.x - m.x) < 120 && fabsf(o.z - m.z) < 40 && fabsf(o.y - m.y) < 24) {
        const bool near = m.y > cam_y - 1000;
        play_collision_pair(wreck_volume_db(f.camera, m.y));
        if (near) wreck_debris(m, f.drawn_x);
        large_explosion(m.x, m.y + (m.vy > 0 ? -30.0f : 30.0f), -20, 0);
        f.removed = f.spill = true;
      }
    }
  }
}

// Shots: the first wobbles the car, the last wrecks it (a fall has already emptied its hits).
void car_shots(mobj_t& m, car_frame_t& f) {
  bool hit = false;
  if (m.misc6 > 0) {
    hit = mobj_hit_by_bullets(OBJ_FILTER_SHOT, f.drawn_x + 10, m.y + 20, -20, 90, 28, 80, 0);
    if (!hit) return;
  }
  m.misc6 -= 1;
  // The car has already been drawn this frame, so the flash shows in its next five draws, each of
  // which counts it down by one.
  m.misc5 = CAR_FLASH_FRAMES;
  if (m.misc6 < 1) {
    // Points and the hero's line only for a shot of a player; a fall is nobody's kill.
    const i32 player = hit ? ss_hit_owner : -1;
    if (player >= 0 && player < TROVAK_SLOTS) ss_add_score(player, WRECK_POINTS);
    if (game_rand() % 4 == 0 && player >= 0 && player < TROVAK_SLOTS) {
      sound_override_t o;
      sound_override_init(&o);
      o.probability = 1.0f;
      sound_play_on_player(k_winning_lines[ss_colour_index(s_trovak[player].type)], player, &o);
    }
    large_explosion(f.drawn_x, m.y - 30, -20, 0);
    play_collision_pair(wreck_volume_db(f.camera, m.y));
    wreck_debris(m, f.drawn_x);
    f.removed = f.spill = true;
    return;
  }
  // fmisc1 is restarted only from exactly 0, so a second shot does not reset a wobble still
  // running down.
  if (m.y < trovak_leader_pos().y + 40 && m.fmisc1 == 0) m.fmisc1 = 32;
  small_explosion(ss_hit_x, ss_hit_y + 8, ss_hit_z);
  const f32 dx = f.drawn_x - ss_hit_x, dy = m.y - (ss_hit_y + 8);
  const f32 d = sqrtf(dx * dx + dy * dy);
  if (d < 80) {
    const f32 a = atan2f(dy, dx);
    // Inside 80 units the upper limit is out of reach: a hit 20 away gives 15, and one 60 away
    // gives 5, raised to 10.
    const f32 push = clampf(fabsf(80 - d) / 4, 10, 30);
    m.tx -= 1.3f * push * cosf(a);
    m.ty -= 2 * push * sinf(a);
  }
}

// Builds the car from three flat sprites, each 5 units further along the road, and shifts the
// outer two by stretch so the body seems to give as it rises or falls. Sprites 0 to 2 show the
// front, 3 to 5 the rear.
void car_draw(mobj_t& m, const car_frame_t& f, f32 tilt, f32 stretch, bool near) {
  const i32 bank = ss_sprite_bank;
  const u8 mirror = m.health != 0;
  const f32 bounce = (s_game.frame / 10) % 2 == 1 ? 12.0f : 10.0f;
  const bool rear = m.vy < 0;
  const i32 base = rear ? 3 : 0;
  const f32 x = f.drawn_x;
  const f32 ax = 51.8f, ay = 72.8f, w = 112, h = 97.3f;
  if (rear) {
    ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "car_back"), 1, tilt, x, m.y + 1, m.z - bounce - stretch, ax,
                          ay, w, h, WHITE, SS_EFFECT_FOG, mirror, 0, 0);
    // A negative ty moves the car back towards the camera, against its own direction.
    if (m.ty < -1) {
      for (i32 k = 1; k <= 2; ++k)
        ss_draw_scaled_sprite(bank, sprite_plus("car_01", base + 3), 1, tilt, x, m.y + (f32)k, m.z - bounce, ax, ay,
                              w, h, WHITE, SS_EFFECT_FOG, mirror, 0, 0);
      if (m.z >= -2) {
        // r and tr hold the position at the end of the last update, so the marks run back along
        // the path just driven. From (14, 120) to (10, 100) the slope is 0.2, and the pair for k =
        // 10 centres on (12, 110).
        const f32 run = m.tr - m.y;
        const f32 s = run != 0 ? (m.r - m.x) / run : 0;
        const i32 n = fx_trunc(fabsf(m.vy));
        for (i32 k = 0; k < n; k += 2) {
          bullet_fire(BULLET_GROUND_PATCH, 0, m.x + s * (f32)k - 30, m.y + (f32)k, -2, 0, 0, 0, 0.025f, -1);
          bullet_fire(BULLET_GROUND_PATCH, 0, m.x + s * (f32)k + 30, m.y + (f32)k, -2, 0, 0, 0, 0.025f, -1);
        }
      }
    }
  }
  const bool dark = in_tunnel(m.y);
  const bool flash = m.misc5 > 0;
  const u32 body = flash ? WHITE : dark ? halved(m.color) : m.color;
  const i32 effect = flash ? 12 : SS_EFFECT_FOG;
  const f32 layer_z[3] = {m.z - bounce + stretch, m.z - bounce, m.z - bounce - stretch};
  for (i32 k = 0; k < 3; ++k)
    ss_draw_scaled_sprite(bank, sprite_plus("car_01", base + k), 1, tilt, x, m.y - 5 * (f32)k, layer_z[k], ax, ay, w,
                          h, body, effect, mirror, 0, 0);
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, m.y - 1, -5, 50, 10, 100, 20, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
  // Tyre smoke lasts as long as the push is strong. A scrape's 12 loses 4% a frame on the ground
  // and falls below 5 after 22 frames.
  if (near && sqrtf(m.tx * m.tx + m.ty * m.ty) > 5) {
    for (i32 side = -1; side <= 1; side += 2) {
      const f32 a = game_randf(), c = game_randf();
      smoke(m.x - 30 * (f32)side, m.y - 1, m.z - 4 - 6 * a - bounce, 0.03f + 0.03f * c);
    }
  }
  if (m.misc5 > 0) m.misc5 -= 1;
  if (rear && m.state >= 2 && m.state <= 5) {
    const u32 rider = dark ? GREY : WHITE;
    // Adding the slot keeps neighbouring cars from waving in step. The pose changes every 12
    // frames between k and k + 2, and -1 below marks an unused place.
    const i32 wave = ((s_game.frame + (u32)f.slot) / 12) % 2 == 1 ? 2 : 0;
    i32 poses[3] = {-1, -1, -1};
    if (m.state == 2) poses[0] = 0;
    if (m.state == 3) poses[0] = 1 + wave;
    if (m.state == 4) poses[0] = 2 + wave;
    if (m.state == 5) poses[0] = 0, poses[1] = 1 + wave, poses[2] = 2 + wave;
    for (const i32 p : poses)
      if (p >= 0)
        ss_draw_scaled_sprite(bank, sprite_plus("car_grell_01", p), 1, tilt, x, m.y - 5, m.z - bounce, 72, 124.5f,
                              147.75f, 129, rider, SS_EFFECT_FOG, mirror, 0, 0);
  }
}

// Both ends of the near band of the loop's camera.
bool in_near_band(i32 camera, f32 y) {
  const f32 cy = s_mcam[camera].y;
  return cy - ss_draw_distance / 2 < y && y < cy + 80;
}

}  // namespace

// Moves the car first, then lets bikes and objects act on it, settles height and road limits,
// draws it, and tests shots last. Pushes set by the collision steps therefore show as movement in
// the next update. Height is negative upwards, with the road at 0.
MOBJ_BEHAVIOUR(mobj_car_01) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera];
  ss_crystal_traffic += 1;
  m.y -= m.ty;
  m.ty *= 0.96f;
  // Sideways pushes wait until the car is on the ground; in the air tx neither moves it nor fades.
  if (m.z >= 0) {
    m.x -= m.tx;
    m.tx *= 0.96f;
  }
  m.y += m.vy;
  if (m.state == 1) {
    m.misc6 = CAR_HITS;
    m.misc5 = 0;
    m.state = 2 + game_rand() % 5;
    // Each channel stays in 128 to 255, so no car is tinted darker than half brightness.
    const u32 r = 255 - (u32)(game_rand() % 128), g = 255 - (u32)(game_rand() % 128),
              b = 255 - (u32)(game_rand() % 128);
    m.color = r | g << 8 | b << 16 | 0xFF000000u;
    m.misc4 = m.misc2 = 0;
  }
  // fmisc1 is an angle, not a width: at 0 the car is drawn 20 to the right of m.x, and a shot's 32
  // unwinds through about one and two thirds swings. Taken before the weave and swerve move m.x,
  // and shared by the drawing and the shot test so that they agree.
  car_frame_t f{slot, camera, m.x + 20 * cosf(m.fmisc1 / 3), false, false, false, false};
  m.fmisc1 *= 0.95f - 0.04f * game_randf();
  // While the crystal manager lives, cars behind the camera that drive with the bikes keep gaining
  // speed and so catch up.
  if (manager_live() && m.vy < 0 && m.y > s_mcam[mcam_active_index()].y) m.vy -= 0.35f;
  // An oncoming car sounds 300 units before it reaches the camera, an overtaking one once it is
  // 100 past it.
  if (m.misc4 == 0 && ((m.vy > 0 && m.y > cam.y - 300) || (m.vy < 0 && m.y < cam.y - 100))) {
    m.misc4 = 1;
    play_shot_voice("sfx_car_passby", FLT_MAX, m.x / 480, FLT_MAX);
  }
  if (m.misc6 < 2 || m.z < -10) {
    for (i32 i = 0; i < 2; ++i) {
      if (game_rand() % 5 != 0) continue;
      const f32 a = game_randf(), b = game_randf(), c = game_randf();
      smoke(m.x - 20 + 40 * a, m.y + 3, m.z - 90 + 60 * b, 0.015f + 0.05f * c);
    }
    if (game_rand() % 15 == 0) {
      const f32 a = game_randf(), b = game_randf();
      small_explosion(m.x - 20 + 40 * a, m.y + 3, m.z - 90 + 60 * b);
    }
  }
  f.gone = (m.vy > 0 && m.y > cam.y) || (m.vy < 0 && m.y < cam.y - (ss_draw_distance + 100));
  f32 tilt = 0;
  if (m.vy < 0 && m.state >= 2 && m.state <= 5 && m.z >= 0) {
    // vx is the phase of the weave here, not a speed. At 0.05 a frame a full swing takes about 126
    // frames and carries the car some 160 units to each side, before the road limits cut it.
    // Variant 6 drives straight.
    m.x += 8 * cosf(m.vx);
    m.vx += 0.05f;
    tilt = 0.12f * cosf(m.vx);
  }
  const bool near = in_near_band(camera, m.y);
  if (near) car_meets_bikes(m, f);
  if (near && !f.removed) car_meets_objects(m, f);
  // Has to follow all the sideways moves above, or a swerve could leave the car outside the
  // current limits for a frame.
  m.x = clampf(m.x, ss_xlimit_min, ss_xlimit_max);
  m.z += m.vz;
  if (m.z > 0) {
    // A car at rest also sinks a little and lands every frame, but its vz settles near 0.28, so
    // only a real drop passes 2.
    if (m.vz > 2 && game_rand() % 2 == 0) m.misc6 = 0;  // wrecked by the fall
    m.z = 0;
    m.vz = -fabsf(m.vz) * 0.25f;
  }
  m.vz += 0.35f;
  // Rising spreads the layers and falling closes them: vz of -8 gives 6, and 8 gives -6.
  const f32 stretch = m.z >= 0 ? 0 : clampf(-m.vz * 0.75f, -10, 10);
  if (!f.removed) {
    car_draw(m, f, tilt, stretch, near);
    // A car wrecked by its fall is handled even outside the near band; otherwise shots count only
    // there.
    if (m.misc6 == 0 || near) car_shots(m, f);
  }
  // Gives back a quarter of the step taken above, so a car at -20 moves only 15.
  if (f.brake && !f.removed) m.y -= m.vy * 0.25f;
  m.r = m.x;
  m.tr = m.y;
  // Reads the record, so it must run before the slot is cleared.
  if (f.spill) explosion_spill(m, f.drawn_x);
  if (f.removed || f.gone) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_car_grell) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera];
  m.y += m.vy;
  m.vy += 0.2f;
  if (m.state == 1) {
    m.state = 2 + game_rand() % 3;
    m.vz = -5 - 4 * game_randf();
    m.vx = 20 * game_randf() - 10;
    m.vy += 0.25f * game_randf();
    m.r = 360 * game_randf();
    m.health = 0;
  }
  // health only records that the voice has had its one chance, whether or not the roll played it.
  if (m.health == 0 && m.y > s_mcam[camera].y - 200) {
    m.health = 1;
    if (game_rand() % 3 == 0) ss_play_one_shot("sfx_grell_vox_appear_B", 0);
  }
  if (m.state != GRELL_STUCK) {
    if (fabsf(m.y - cam.y) < 80 && fabsf(m.x - cam.x) < 50) {
      // Of the grells that reach the camera, two in three simply vanish and the third sticks to
      // it.
      if (game_rand() % 3 != 0) {
        mobj_clear(slot);
        return true;
      }
      sound_play(sound_find("sfx_grell_impact_A"), nullptr);
      m.state = GRELL_STUCK;
      m.vz = 0;
      // From here on vx is the offset from the camera, not a speed. With the camera at 100 and the
      // grell at 70 it holds 30, and cam.x - vx keeps the grell in place as the camera moves.
      m.vx = cam.x - m.x;
      // Raises the shake to 200 but leaves a stronger one alone.
      if (ss_shake < 200.0f) ss_shake = 200.0f;
    } else {
      m.x += m.vx;
      m.vx *= 0.98f;
      m.z += m.vz;
      if (m.z > 0) {
        // A real bounce picks a new sprite; below 0.25 the grell keeps its pose, so it does not
        // flicker while lying still.
        if (fabsf(m.vz) > 0.25f) m.state = 2 + game_rand() % 3;
        m.z = 0;
        m.vz *= -0.8f;
      }
      m.vz += 0.18f;
      const bool ahead = m.vy < 0 && m.y < cam.y - (ss_draw_distance + 100);
      if (mobj_type_count(MOBJ_TYPE_NO_MORE_TALLY_SCREENS) > 0 || m.y > cam.y || ahead) {
        mobj_clear(slot);
        return true;
      }
    }
  }
  i32 sprite;
  if (m.state == GRELL_STUCK) {
    // Pinned 80 units ahead of the camera, the grell slides down faster and faster until it is 40
    // below the road.
    m.y = cam.y - 80;
    m.x = cam.x - m.vx;
    m.z += m.vz;
    m.vz += 0.08f;
    if (m.z > 40) {
      mobj_clear(slot);
      return true;
    }
    sprite = ss_sprite_cached(ss_sprite_bank, "grell_car_dead_04");
  } else {
    sprite = sprite_plus("grell_car_dead_01", m.state - 2);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, m.r, m.x, m.y, m.z - 20, 88.8f, 100.08f, 192, 166.8f,
                        in_tunnel(m.y) ? GREY : WHITE, SS_EFFECT_FOG, 0, 0, 0);
  return true;
}

MOBJ_BEHAVIOUR(mobj_vigilor_dismount) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera];
  if (m.state == 1) {
    m.state = 2;
    // The spawner passes the player number in r, so it must be saved before r becomes the rotation
    // angle.
    m.misc5 = fx_trunc(m.r);
    m.vz = -5 - 5 * game_randf();
    m.r = 360 * game_randf();
    m.vr = 0.1f * game_randf() - 0.05f;
  }
  // A rider outside 0..5 (a damaged state) draws red and refreshes nothing.
  const i32 player = m.misc5;
  const bool rider_valid = player >= 0 && player < TROVAK_SLOTS;
  // Written to the bike's own record each frame, so the piece follows a change of the player's
  // colour.
  if (rider_valid) s_trovak[player].type = player_get_color(player);
  m.r += m.vr;
  m.y += m.vy;
  m.vy += 0.2f;
  m.x += m.vx;
  m.vx *= 0.98f;
  m.z += m.vz;
  if (m.z > 0) {
    m.z = 0;
    m.vz *= -0.8f;
  }
  m.vz += 0.24f;
  if (m.y > cam.y || (m.vy < 0 && m.y < cam.y - (ss_draw_distance + 100))) {
    mobj_clear(slot);
    return true;
  }
  const i32 colour = rider_valid ? s_trovak[player].type : 0;
  const char* name = k_bike_pieces[colour >= 0 && colour < 6 ? colour : 0];
  ss_draw_scaled_sprite(ss_sprite_bank, sprite_plus(name, m.health == 1 ? 1 : 0), 1, m.r, m.x, m.y, m.z - 20, 36, 31,
                        72, 62, in_tunnel(m.y) ? GREY : WHITE, SS_EFFECT_FOG, 0, 0, 0);
  return true;
}

// health is the number of segments and r the scale, each segment being 10 * r long: 20 segments at
// scale 3 reach 600 units ahead of m.y.
MOBJ_BEHAVIOUR(mobj_vtrike_tunnel) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  // A tunnel of no size (a damaged record) draws nothing and only holds.
  const i32 segments = m.health > 0 && m.r > 0 ? m.health : 0;
  const f32 length = (f32)segments * 10 * m.r;
  const f32 far_end = m.y - length;
  if (m.state == 1) m.state = 2;
  // The camera has left by the far end, so the hold on the crystals must be released before the
  // object goes; nothing else here resets it.
  if (cam_y < far_end) {
    ss_crystal_hold = 0;
    mobj_clear(slot);
    return true;
  }
  // Held for as long as the far end lies ahead of the camera, so no crystal spawns inside.
  ss_crystal_hold = 1;
  // in_tunnel reads these two to darken cars, grells and bike pieces. A length of 0 makes it
  // answer no everywhere.
  ss_tunnel_y = m.y;
  ss_tunnel_length = length;
  for (i32 j = 0; j < segments; ++j) {
    const f32 y = m.y - 10 * m.r * (f32)j;
    // Past 70% of the draw distance one plain panel in the level's colour stands in for the rest
    // of the tunnel. The first nine segments get no panel, only a skip.
    if (y <= cam_y - 0.7f * ss_draw_distance) {
      if (j <= 8) continue;
      // Fades as the panel moves deeper into the tunnel: of 20 segments, the tenth index gives 256
      // - 64 = 192. The loop does not run with 0 segments, so the division holds.
      const i32 alpha = clampi(256 - 128 * j / segments, 0, 255);
      const u32 colour = (ss_level_color & 0x00FFFFFFu) | (u32)alpha << 24;
      ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "blank"), 1, 0, m.x, y, m.z, 112 * m.r,
                            152 * m.r, 224 * m.r, 152 * m.r + 100, colour, SS_EFFECT_PLAIN, 1, 0, 0);
      break;  // every later segment lies further off
    }
    const char* name = j == 0 ? "backgrounds/vtrike_tunnel_01" : "backgrounds/vtrike_tunnel_02";
    ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, name), 1, 0, m.x, y, m.z, 160 * m.r,
                          190 * m.r, 320 * m.r, 190 * m.r, WHITE, SS_EFFECT_FOG, 1, 0, 0);
  }
  return true;
}
