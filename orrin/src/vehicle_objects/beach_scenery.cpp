// The beach and chasm scenery of the olm stages: the beach generator (296)
// that lays rows of palm trees (297) and shore rocks (298) ahead of the
// players, the sea of drifting water layers (299), the pieces of a broken
// palm tree (300), the chasm water that splashes when a vehicle falls in
// (301) and the gun post that sweeps tracer shots over the road (302).
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. The band of these objects reaches 500
// behind the active camera's draw distance.
#include <math.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/level_flow.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 WHITE = 0xFFFFFFFFu;
const f32 TWO_PI = 6.2831853f;
// The chasm water draws at most this many layers, as the sea does.
const i32 CHASM_LAYERS_MAX = 100;

f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
f32 frand() { return game_randf(); }
f32 frand_range(f32 lo, f32 hi) { return lo + game_randf() * (hi - lo); }
// game_rand mod k.
f32 grand(u32 k) { return (f32)(game_rand() % k); }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

bool in_band(const mobj_t& m) { return m.y >= active_cam().y - ss_draw_distance - 500; }

void score_hitter(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, points);
}

// A sprite of a numbered run from its first frame; -1 when the run is missing.
i32 run_frame(i32 first, i32 k) { return first < 0 ? -1 : first + k; }

// The first active vehicle within (hx, hy) of (x, y) in x and y whose z is above `z_min`; -1 none.
i32 vehicle_near(f32 x, f32 y, f32 hx, f32 hy, f32 z_min) {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    if (t.active && fabsf(t.x - x) < hx && fabsf(t.y - y) < hy && t.z > z_min) return i;
  }
  return -1;
}

// The wood sound of a broken tree, faded by its distance from camera 0, into
// the explosion entry when that plays quieter than this would.
void play_tree_break(const mobj_t& m, i32 camera) {
  f32 v = clampf(fabsf(s_mcam[0].y - m.y) / 2000, 0, 1);
  if (m.y > s_mcam[camera].y - 100) v = 0;
  if (!(voice_get_volume(ss_explosion_voice) < 1 - v)) return;
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = ss_linear_db((1 - v) * 0.5f);
  ss_explosion_voice = sound_play(sound_find("sfx_prop_wood_crate_break"), &o);
}

bool passed_by_camera0(i32 slot, f32 margin) {
  if (s_mobj[slot].y > s_mcam[0].y + margin) {
    mobj_clear(slot);
    return true;
  }
  mobj_move_to_lower_slot(slot);
  return false;
}

}  // namespace

// The beach generator (296): one row a frame while the leader is within 3000 of its line, 13 rows.
MOBJ_BEHAVIOUR(mobj_olm_beach) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (!in_band(m)) return true;
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 3;
    m.misc6 = 0;
  }
  if (trovak_leader_pos().y < m.y + 3000) {
    const f32 y0 = m.y;
    for (i32 k = 0; k < m.misc5; ++k) {
      const f32 x = -3200 + 8000 * frand();
      const f32 y = y0 - 500 * frand();
      mobj_spawn(MOBJ_TYPE_OLM_BEACH_TREE, 0, x, y, 0, 0, 2.0f, 0, 0);
    }
    for (i32 side = 0; side < 2; ++side) {
      for (i32 k = 0; k < 3; ++k) {
        const f32 x = side == 0 ? -3000 - 1200 * frand() : 3800 + 1200 * frand();
        const f32 y = y0 + 375 * frand();
        const f32 r = 1 + frand();
        mobj_spawn(MOBJ_TYPE_OLM_BEACHSIDE_ROCK, 1, x, y, 0, 0, 0, 0, r);
      }
    }
    if (m.misc5 < 250) {
      m.misc5 += 1;
      m.y -= 500;
    }
    m.misc6 += 1;
  }
  if (m.misc6 > 12) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// A palm tree (297) that a vehicle on the road breaks into fronds and trunk pieces.
MOBJ_BEHAVIOUR(mobj_olm_beach_tree) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (!in_band(m)) return true;
  const i32 bank = ss_sprite_bank;
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = run_frame(ss_sprite_cached(bank, "backgrounds/city_20"), game_rand_upto(2));
    m.r = frand_range(-0.15708f, 0.15708f);
    m.fmisc2 = (2.8f + 0.8f * frand()) * 0.25f;
  }
  const f32 s = m.fmisc2;
  const f32 w = 173 * s, h = 232 * s;
  ss_draw_scaled_sprite(bank, m.misc5, 1, m.r, m.x, m.y, m.z, 88 * s, h, w, h, WHITE, 13, 0, 0, -20);
  ss_draw_scaled_sprite(bank, m.misc5, 1, 1.57f, m.x, m.y, m.z, 22 * s, h, w / 4, h, ss_shadow_color, 12, 0, 0, -19);
  const i32 v = m.x > -200 && m.x < 1800 ? vehicle_near(m.x, m.y, 64, 64, -100) : -1;
  if (v >= 0) {
    play_tree_break(m, camera);
    for (i32 k = 0; k < 15; ++k) {
      const f32 x = m.x - frand_range(-w / 2, w / 2);
      mobj_spawn(MOBJ_TYPE_OLM_PALM_TREE_DEBRIS, 1, x, m.y, -h, 0, 0, 0, 0);
    }
    for (i32 k = 0; k < 8; ++k) {
      const f32 z = -h + frand() * (h - 20);
      mobj_spawn(MOBJ_TYPE_OLM_PALM_TREE_DEBRIS, 2, m.x, m.y, z, 0, 0, 0, 0);
    }
    for (i32 k = 0; k < 3; ++k) {
      const f32 x = m.x - 30 + grand(60);
      const f32 y = m.y + 8 - grand(16);
      const f32 z = 20 - grand(40);
      const f32 scale = 0.2f + 0.2f * frand();
      bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, scale, -1);
    }
    score_hitter(10);
    mobj_clear(slot);
    return false;
  }
  return !passed_by_camera0(slot, 400);
}

// A rock on the shore (298).
MOBJ_BEHAVIOUR(mobj_olm_beachside_rock) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (!in_band(m)) return true;
  const i32 bank = ss_sprite_bank;
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = run_frame(ss_sprite_cached(bank, "backgrounds/dragon_rock_01"), game_rand_upto(1));
    if (m.r == 0) m.r = 1;
    m.z += frand() * m.r * 10;
  }
  const vec2 size = m.misc5 >= 0 ? sprite_get_size(bank, m.misc5) : vec2{0, 0};
  const f32 w = size.x * m.r, h = size.y * m.r;
  ss_draw_scaled_sprite(bank, m.misc5, 1, 0, m.x, m.y, m.z, w / 2, h, w, h, WHITE, 13, 0, 0, 0);
  return !passed_by_camera0(slot, 400);
}

// The sea (299): 100 drifting layers; it ends with the stage.
MOBJ_BEHAVIOUR(mobj_olm_beach_water) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 bank = ss_sprite_bank;
  if (m.state == 1) {
    m.state = 2;
    m.misc3 = ss_sprite_cached(bank, "water/water_01");
    m.misc8 = ss_sprite_cached(bank, "water/water_00");
    m.r = TWO_PI * frand();
  }
  if (!in_band(m)) return true;
  m.misc5 = (i32)((u32)m.misc5 + 1u);
  const f32 c = (f32)m.misc5;
  const u8 flip = m.health != 0;
  for (i32 k = 0; k < 100; ++k) {
    const f32 a = (c + 30 * (f32)k) / 100, b = (c + 10 * (f32)k) / 28;
    const f32 x = m.x + 300 * cosf(a);
    const f32 y = m.y - 200 * (f32)k + 300 * sinf(a);
    const f32 z = m.z + 30 * cosf((c + m.r + 30 * (f32)k) / 100);
    const f32 w = 20000 + 2000 * cosf(b), h = 256 + 60 * sinf(b);
    const i32 sprite = k == 0 ? m.misc8 : run_frame(m.misc3, k % 8);
    ss_draw_scaled_sprite(bank, sprite, 1, 0, x, y, z, w / 2, h / 2, w, h, WHITE, 13, flip, 0, 0);
  }
  return true;
}

// A frond (health below 2) or trunk piece (300) of a broken palm tree.
MOBJ_BEHAVIOUR(mobj_olm_palm_tree_debris) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 bank = ss_sprite_bank;
  const i32 frond = ss_sprite_cached(bank, "backgrounds/fronds_01");
  if (m.state == 1) {
    m.state = 2;
    m.vx = -10 + 20 * frand();
    m.vz = -2.5f - 5 * frand();
    m.vy = -15 - 10 * frand();
    m.vr = -0.15f + 0.3f * frand();
    m.tx = 0.9f + 0.2f * frand();
    m.misc5 = 0;
    const i32 first = m.health < 2 ? frond : ss_sprite_cached(bank, "backgrounds/p_trunk_01");
    m.misc3 = run_frame(first, game_rand_upto(2));
  }
  // The first frond frame flutters down.
  const f32 g = frond >= 0 && m.misc3 == frond ? 0.1f : 0.75f;
  const f32 z0 = m.z;
  m.r += m.vr;
  m.x += m.vx, m.vx *= 0.95f;
  m.y += m.vy, m.vy *= 0.95f;
  m.z += m.vz, m.vz += g;
  if (m.z > 0) {
    m.vz = -0.4f * m.vz;
    m.vr *= 0.6f;
    if (game_rand() % 2 == 0) m.vr = -m.vr;
    m.vx -= 0.8f * m.vx + 1.6f * frand() * m.vx;
  }
  const f32 s = 32 * m.tx;
  ss_draw_scaled_sprite(bank, m.misc3, 1, m.r, m.x, m.y, z0, s / 2, s / 2, s, s, WHITE, 13, 0, 0, 0);
  m.misc5 = (i32)((u32)m.misc5 + 1u);
  if (m.misc5 > 240 || m.y > s_mcam[0].y) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// Water at the bottom of a chasm (301), splashing when a vehicle record falls through it.
MOBJ_BEHAVIOUR(mobj_olm_chasm_water) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 bank = ss_sprite_bank;
  if (m.state == 1) {
    m.state = 2;
    m.misc3 = ss_sprite_cached(bank, "water/water_01");
    m.r = TWO_PI * frand();
    if (m.vy == 0) m.vy = 4000;
  }
  if (!in_band(m)) return true;
  m.misc5 = (i32)((u32)m.misc5 + 1u);
  const f32 c = (f32)m.misc5;
  const u8 flip = m.health != 0;
  const i32 layers = m.health < 0 ? 0 : m.health > CHASM_LAYERS_MAX ? CHASM_LAYERS_MAX : m.health;
  for (i32 k = 0; k < layers; ++k) {
    const f32 a = (c + 30 * (f32)k) / 100, b = (c + 10 * (f32)k) / 28;
    const f32 x = m.x + 100 * cosf(a);
    const f32 y = m.y - 48 * (f32)k + 5 * sinf(a);
    const f32 z = m.z + 5 * cosf((c + m.r + 30 * (f32)k) / 100);
    const f32 w = m.vy + 500 * cosf(b), h = 128 + 60 * sinf(b);
    ss_draw_scaled_sprite(bank, run_frame(m.misc3, k % 8), 1, 0, x, y, z, w / 2, h / 2, w, h, WHITE, 13, flip, 0, 0);
  }
  const ss_point3_t leader = trovak_leader_pos();
  if (m.y > leader.y - 200) {
    for (i32 i = 0; i < TROVAK_COUNT; ++i) {
      const trovak_t& t = s_trovak[i];
      if (t.prev_z <= m.z && m.z < t.z && t.z < 10000) {
        const f32 speed = 40 + 30 * frand();
        bullet_fire(BULLET_COLUMN_TINTED, 0, t.x, t.y + 8, m.z, 0, 0, speed, 1, -1);
      }
    }
  }
  if (leader.y < m.y - 48 * (f32)layers - 100) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// A gun post (302) that sweeps tracer shots over the road; no sprite, no sound.
MOBJ_BEHAVIOUR(mobj_olm_turret) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.r = 0;
  }
  if (in_band(m)) {
    const u32 frame = s_game.frame;
    if (frame % 10 == 0 && trovak_leader_pos().y < m.y + 2000) {
      const f32 f = (f32)frame;
      const f32 sweep = math_oscillate(500, 1000, 5, 0, f * 60);
      mobj_spawn(MOBJ_TYPE_MACHINE_GUN_FIRE, 0, m.x + 450 * cosf(-1.57f), m.y - 3, m.z, m.x + 500 * cosf(f / 40),
                 m.y + sweep + 50 * sinf(f / 40), 0, 0.07f);
    }
  }
  if (m.y > s_mcam[0].y + 400) {
    mobj_clear(slot);
    return false;
  }
  return true;
}
