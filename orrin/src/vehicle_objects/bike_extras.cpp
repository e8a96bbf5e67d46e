// Small objects of the motorbike stages and the road stages: the score image
// where a bike scored (234), the spawners that lay a wave of coins (233) or
// boost pads (240) at the far edge of the view each time the camera passes
// them, the roadside billboard (259) with its sprayer, the
// beach rock (260) that recycles itself ahead of the camera, and the tyres
// and car parts a wreck throws (39).
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order (data5 fmisc2, data6 fmisc3, data7 misc5,
// data8 misc6).
#include <math.h>

#include "game_common/fx_trunc.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 WHITE = 0xFFFFFFFFu;
const u32 SPRAY_SHADOW = 0xD2000000u;  // black at opacity 210

enum : i32 {
  SCORE_IMAGES = 5,
  SCORE_STEADY_FRAMES = 30,
  SCORE_LAST_FRAME = 60,
  COIN_WAVE = 12,
  BOOST_WAVE = 10,
  BOARD_GRAFFITI = 3,
  SPRAY_FRAMES = 18,
  PART_IMAGES = 6,
  SS_BANK_BRAWLER = 4,
};

const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }
f32 frand() { return game_randf(); }

i32 sprite_frame(i32 bank, const char* name, i32 k) {
  const i32 first = ss_sprite_cached(bank, name);
  return first < 0 ? -1 : first + k;
}

void draw_plain(i32 sprite, f32 x, f32 y, f32 z, f32 ax, f32 ay, f32 w, f32 h) {
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, 0, x, y, z, ax, ay, w, h, WHITE, SS_EFFECT_FOG, 0, 0, 0);
}

// A sound into the shot entry of the voice table, replacing what it held.
void play_into_shot_voice(const char* name, f32 volume_db, bool once_per_frame) {
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = volume_db;
  o.unique = once_per_frame ? 1 : 0;
  ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name(name, &o);
}

// The camera a record of the loop's call names (0 or 1).
const mcam_t& call_camera(i32 camera) { return s_mcam[camera == 1 ? 1 : 0]; }

}  // namespace

MOBJ_BEHAVIOUR(mobj_vtrike_score) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 0;
    // The image index held to 0..4 (no number counts as 0).
    m.misc6 = m.r >= SCORE_IMAGES - 1 ? SCORE_IMAGES - 1 : m.r >= 0 ? (i32)m.r : 0;
  }
  // The age, held to 1..61 whatever a damaged record holds.
  m.misc5 = m.misc5 < 0 ? 1 : m.misc5 > SCORE_LAST_FRAME ? SCORE_LAST_FRAME + 1 : m.misc5 + 1;
  const i32 image = m.misc6 >= 0 && m.misc6 < SCORE_IMAGES ? m.misc6 : 0;
  if (m.misc5 <= SCORE_STEADY_FRAMES || (s_game.frame / 3) % 2 == 1) {
    draw_plain(sprite_frame(ss_sprite_bank, "tb_100", image), m.x, m.y, m.z, 72, 48, 144, 96);
  }
  m.y += m.vy;
  m.vy *= 0.985f;
  if (m.misc5 > SCORE_LAST_FRAME) mobj_clear(slot);
  return true;
}

// The coin and boost spawners: a wave at the far edge of the view each time
// the camera passes the trigger point, which then moves on ahead.
MOBJ_BEHAVIOUR(mobj_vtrike_wave_spawner) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const f32 cam_y = active_camera().y;
  if (!(m.y > cam_y)) return true;
  const f32 far_edge = cam_y - ss_draw_distance;
  if (m.type == MOBJ_TYPE_VTRIKE_COIN_SPAWNER) {
    for (i32 n = 0; n < COIN_WAVE; ++n) {
      if (mobj_spawn(MOBJ_TYPE_VTRIKE_RING, 0, 300 * cosf((f32)n / 4), far_edge - 180 * (f32)n, -120, 0, 0, 0, 0) <
          0)
        break;
    }
    m.y = cam_y - 18000;
  } else {
    for (i32 n = 0; n < BOOST_WAVE; ++n) {
      if (mobj_spawn(MOBJ_TYPE_VTRIKE_BOOST, 0, 300 * cosf(23.357f * (f32)n), far_edge - 480 * (f32)n, 0, 0, 0, 0, 0) <
          0)
        break;
    }
    m.y = cam_y - 14400;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_vtrike_billboard) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    if (game_rand() % 5 == 2) m.health = BOARD_GRAFFITI;
    m.tx = -100 + 300 * frand();
  }
  static const char* const k_boards[4] = {"backgrounds/billboard_17", "backgrounds/billboard_32",
                                          "backgrounds/billboard_46", "backgrounds/billboard_graffiti"};
  if (m.health >= 0 && m.health <= BOARD_GRAFFITI) {
    draw_plain(ss_sprite_cached(ss_sprite_bank, k_boards[m.health]), m.x, m.y, 0, 240, 404, 480, 404);
  }
  if (m.health == BOARD_GRAFFITI) {
    const i32 spray = sprite_frame(SS_BANK_BRAWLER, "grells/patroller/spawn_spray_01",
                                   (i32)((s_game.frame / 4) % SPRAY_FRAMES));
    ss_draw_scaled_sprite(SS_BANK_BRAWLER, spray, 1, 0, m.x + m.tx - 24, m.y + 1, -236, 256, 256, 512, 512,
                          SPRAY_SHADOW, 12, 0, 0, 0);
    ss_draw_scaled_sprite(SS_BANK_BRAWLER, spray, 1, 0, m.x + m.tx, m.y + 3, -232, 256, 256, 512, 512, WHITE,
                          SS_EFFECT_FOG, 0, 0, 0);
  }
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, -40, 120, 40, 30, 0)) {
    bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 3, ss_hit_z, 0, 0, 0, 1.0f, -1);
  }
  if (m.y > active_camera().y) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_vtrike_beach_rock) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = active_camera().y;
  if (m.state == 1) {
    m.state = 2;
    m.x = -7200 + 4000 * frand();
    m.r = 2 + 8 * frand();
    if (m.y > cam_y) m.y -= ss_draw_distance;
  }
  const f32 r = m.r;
  draw_plain(ss_sprite_cached(ss_sprite_bank, "backgrounds/beach_rock_01"), m.x, m.y, 0, 82.5f * r, 128 * r,
             165 * r, 128 * r);
  if (s_game.frame % 40 == 0) {
    const f32 a = frand(), b = frand();
    bullet_fire(BULLET_COLUMN_SMOKE, 0, m.x - 82.5f * r + 165 * r * a, m.y + 8, 0, 0, 0, 2 * r + 5 * r * b, 1.0f, -1);
  }
  if (m.y > cam_y) m.state = 1;
  return true;
}

MOBJ_BEHAVIOUR(mobj_car_tire) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  m.y += m.vy;
  if (m.state == 1) {
    m.state = 2;
    m.vz = -5 - 8 * frand();
    m.vx = -10 + 20 * frand();
    m.vy += 0.25f * frand();
    m.r = 360 * frand();
    m.fmisc3 = (f32)(game_rand() % PART_IMAGES);
    m.vr = -0.1f + 0.2f * frand();
    m.health = 0;
  }
  const mcam_t& cam = call_camera(camera);
  if (m.health == 0 && m.y > cam.y - 200) {
    m.health = 1;
    play_into_shot_voice("sfx_kx_whoosh", 0, true);
  }
  const bool part = m.fmisc2 > 0;
  i32 image;
  if (part) {
    const i32 k = fx_trunc(m.fmisc3);
    image = sprite_frame(ss_sprite_bank, "parts_01", k >= 0 && k < PART_IMAGES ? k : 0);
    if (game_rand() % 3 == 0) {
      const f32 a = frand(), b = frand(), c = frand();
      bullet_fire(BULLET_SMOKE_WHITE, 0, m.x - 10 + 20 * a, m.y - 3, m.z - 60 + 20 * b, 0, 0, 0, 0.05f + 0.05f * c,
                  -1);
    }
  } else {
    image = sprite_frame(ss_sprite_bank, "tire_01", (i32)((s_game.frame / 8 + (u32)slot) % 3));
  }
  m.x += m.vx;
  m.vx *= 0.98f;
  m.z += m.vz;
  m.r += m.vr;
  bool gone = ss_flag_crystal_run != 0 || m.y > cam.y || m.y < cam.y - ss_draw_distance - 100 || !(fabsf(m.vy) >= 0.5f);
  const f32 s = part ? 0.8f : 0.4f;
  if (m.z > 20) {
    m.z = 0;
    m.vz *= -0.8f;
    if (fabsf(m.vz) < 0.025f) gone = true;
    f32 f = fabsf(s_mcam[0].y - m.y) / 2000;
    if (f > 1) f = 1;
    if (m.y > cam.y - 100) f = 0;
    play_into_shot_voice("sfx_metal_clank", sound_linear_to_db(1 - f), false);
  }
  m.vz += 0.18f;
  ss_draw_scaled_sprite(ss_sprite_bank, image, 1, m.r, m.x, m.y, m.z - 20, 74 * s, 69.5f * s * s, 160 * s, 139 * s,
                        WHITE, SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 55 * s, 10 * s, 112.5f * s,
                        15 * s, ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  if (gone) mobj_clear(slot);
  return true;
}
