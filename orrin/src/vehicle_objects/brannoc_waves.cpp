// The brannoc bosses' ground-smash attack: the wave runner (170) walks from
// the boss towards the camera and drops a wave (169) with three ground scars
// every second frame; each wave is a slab of ground that shoots up out of the
// track, falls back under it about a second later, and throws, hurts and may
// destroy a battle machine its crest passes through on the way up or down.
// Every live wave counts itself in boss_attack_census, which the bosses read
// to wait until their ground attack is over.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  WAVE_SPRITES = 3,
  WAVE_BUMP_FRAMES = 20,
  WAVE_GRACE_FRAMES = 100,
  WAVE_DAMAGE = 25,
};

// A spark thrown off a caught machine: five fractions and a quarter turn, in that order.
void wave_spark(const trovak_t& t, f32 dy, f32 ty, f32 dz, f32 vy) {
  const f32 p = game_randf(), q = game_randf(), s = game_randf(), tt = game_randf(), u = game_randf();
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(BULLET_EXPLOSION_LARGE, angle, t.x - 20 + 40 * u, t.y + dy + ty * tt, t.z + dz + 40 * s, 0, vy, 20 * q,
              0.8f + 0.8f * p, -1);
}

// The crest passing through machine k's body: a shove across the track and in
// height, a throw upwards, sparks, and the hurt unless its grace holds.
void wave_catch(const mobj_t& m, i32 k) {
  trovak_t& t = s_trovak[k];
  const f32 a = atan2f(t.z - m.z, t.x - m.x);
  if (t.vy < -8) t.vy += 8 * sinf(a);
  t.vx += 34.5f * cosf(a);
  for (i32 i = 0; i < 3; ++i) wave_spark(t, -20, -10, -100, t.vy);
  t.jump_lock = 1;
  t.comp = 0;
  t.hit_stun = WAVE_BUMP_FRAMES;
  t.mj = t.y_offset / 2 - 13;
  t.y_offset = 0;
  if (t.inv == 0) trovak_hurt(k, WAVE_DAMAGE);
  // Destroyed before the grace is raised: a vehicle in grace cannot be destroyed.
  if (player_get_health(k) <= 0) {
    for (i32 i = 0; i < 8; ++i) wave_spark(t, 0, 40, -20, 0);
    trovak_destroy(k);
  }
  if (t.inv < WAVE_GRACE_FRAMES) t.inv = WAVE_GRACE_FRAMES;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_brannoc_wave_manager) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.misc5 == 0) {
    mobj_spawn(MOBJ_TYPE_BRANNOC_WAVE, 0, m.x, m.y, 0, 0, 0, 0, 0);
    const f32 scars[3][2] = {{0, -130}, {-300, -135}, {300, -140}};
    for (const auto& s : scars) {
      const f32 z = -10 - 20 * game_randf();
      mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, m.x + s[0], m.y + s[1], z, 0, 0, 0, 0);
    }
    m.y += 35;
  }
  // Any other value a saved state holds falls into step as well.
  m.misc5 = m.misc5 == 0 ? 1 : 0;
  // A position that is no number (a damaged saved state) ends the runner as well.
  if (!(m.y <= s_mcam[0].y + 40)) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_brannoc_wave) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.z = 200;
    m.vz = -2.0f * (f32)(28 + game_rand() % 4);
    m.misc6 = game_rand() % WAVE_SPRITES;
    m.tx = 300 + 800 * game_randf();
    m.misc7 = game_rand() & 1;
    m.x += -200 + 400 * game_randf();
  }

  const i32 first = ss_sprite_cached(ss_sprite_bank, "backgrounds/ground_wave_1");
  const i32 image = m.misc6 >= 0 && m.misc6 < WAVE_SPRITES ? m.misc6 : 0;
  const u32 g = (fx_trunc(m.y / 30) & 1) ? 255 : 180;
  ss_draw_scaled_sprite(ss_sprite_bank, first < 0 ? -1 : first + image, 1, 0, m.x, m.y, m.z, m.tx / 2, 0, m.tx,
                        fabsf(m.z), g | g << 8 | g << 16 | 0xFFu << 24, SS_EFFECT_FOG, m.misc7 != 0, 0, 0);

  if (s_game.frame % 8 == 0 && game_rand() % 3 == 1) {
    const i32 i = game_rand(), j = game_rand();
    bullet_fire(BULLET_DUST, 0, m.x - 450 + (f32)(j % 900), m.y + 100, -20 + (f32)(i % 40), 0, 0, 0, 1, -1);
    for (i32 k = 0; k < 2; ++k) {
      const i32 c = game_rand(), d = game_rand();
      mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x - 200 + (f32)(d % 400), m.y - 4 + (f32)(c % 8), -4, 0, 0, 0, 0);
    }
  }

  const mcam_t& c = s_mcam[camera == 1 ? 1 : 0];
  if (m.y > c.y - ss_draw_distance / 2 && m.y < c.y + 80) {
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      const trovak_t& t = s_trovak[k];
      if (!t.active || t.hit_stun != 0) continue;
      if (fabsf(t.x - m.x) < 460 && fabsf(t.y - m.y) < 60 && fabsf((t.z - 70) - m.z) < 60) wave_catch(m, k);
    }
  }

  m.z += m.vz;
  m.vz += 2;
  boss_attack_census += 1;
  // A height that is no number ends the wave, which would otherwise hold the bosses forever.
  if (!(m.z <= 200)) mobj_clear(slot);
  return true;
}
