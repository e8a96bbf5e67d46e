// The walking colossar (player type 2): the step sound, the stomp of each
// foot and the robot with its shadow, all timed by the step counter that the
// vehicle input advances while it walks. The walk cycle is 120 counts: the
// left foot lands at count 0, the right one at 60; the 40 frames of the walk
// are each held for 3 counts.
#include "game_common/fx_trunc.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  WALK_CYCLE = 120,
  WALK_FRAMES = 40,
  RIGHT_FOOT = 60,
  SERRAKAR_LEVEL = 31,  // the stomps throw debris there
  DEBRIS_PIECES_EXTRA = 3,
  DUST_PAIRS = 5,
  MOBJ_TYPE_DUST_RING = 263,
  WALK_FLAG_RECORD = 12,  // its on_block byte: whether the counter was non-zero at the last pass
};

const u32 OPAQUE_WHITE = 0xFFFFFFFFu;

// One piece of debris flying up from a band 280 wide and 32 deep around the foot at side s.
void throw_debris(const trovak_t& t, f32 s) {
  const f32 vz = (f32)((f64)game_randf() * 5.5 * 7 + 8.4);
  const f32 z = game_randf() * 20;
  const f32 y = t.y - 16 + game_randf() * 32;
  const f32 x = t.x + 80 * s - 140 + game_randf() * 280;
  bullet_fire(BULLET_COLUMN_TINTED, 0, x, y, z, 0, 0, vz, 1, -1);
}

// A ring of dust and two rows of puffs stretching 40 ahead of the foot.
void raise_dust(const trovak_t& t, f32 s) {
  const f32 x = t.x + 80 * s;
  mobj_spawn(MOBJ_TYPE_DUST_RING, 0, x, t.y - 4, -20, 14, 0.94f, 0.4f, 0);
  for (i32 j = 0; j < DUST_PAIRS; ++j) {
    const f32 z1 = (f32)(game_rand() % 40 + 20);
    bullet_fire(BULLET_DUST, 0, x, t.y - 4 - 10 * (f32)j, z1, 0, 0, 0, 0.5f, -1);
    const f32 z2 = (f32)(game_rand() % 40 + 20);
    bullet_fire(BULLET_DUST, 0, x, t.y + 6 - 10 * (f32)j, z2, 0, 0, 0, 0.35f, -1);
  }
}

void stomp(const trovak_t& t, f32 s) {
  if (ss_level_index != SERRAKAR_LEVEL) return raise_dust(t, s);
  throw_debris(t, s);
  for (i32 k = 0; k < DEBRIS_PIECES_EXTRA; ++k) {
    if (game_rand() % 2 == 0) throw_debris(t, s);
  }
}

}  // namespace

void colossar_walk_update() {
  const trovak_t& t = s_trovak[0];
  u8& walked = s_trovak[WALK_FLAG_RECORD].on_block;
  const i32 c = (i32)ss_step_counter;
  const i32 frame = fx_trunc((f32)c / 3) % WALK_FRAMES;
  const i32 phase = c % WALK_CYCLE;

  if (phase == 1 || phase == RIGHT_FOOT + 1) sound_play_by_name("sfx_kx_step", nullptr);
  // A counter standing at 0 before the walk begins does not stomp.
  if (c != (i32)walked && (phase == 0 || phase == RIGHT_FOOT)) stomp(t, phase == 0 ? -1.0f : 1.0f);

  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("colossar/NewWalk/KX_walk_0001", frame), 1, 0, t.x, t.y,
                        t.z - 2, 630, 1000, 1250, 1250, OPAQUE_WHITE, SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("circle", 0), 1, 0, t.x, t.y - 1, -16, 220, 40, 450, 80,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  walked = c != 0;
}
