// The super attack's heaviest tick, through the harness on the recording
// backend: a red hero's last attack frame, with the sparkle over its 128 x 128
// badge (a rectangle for each opaque pixel at that frame's rate of 1), the
// ring burst and the badge burst into an empty particle pool, whose 10000
// particles the badge's pixels fill, the sparks flying in to the ring and the
// tick's noise-mask clones.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "fx/fx.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "heroes/super_attack.h"
#include "level/camera.h"
#include "particles/particles.h"
#include "draw/draw.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "shell/game_init.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void BM_SuperAttackEnd(benchmark::State& state) {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  actor_pools_clear();
  players_reset();
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  s_players[0].joined = 1;
  s_players[0].colour = 0;
  s_player_count = 1;
  hero_t* h = hero_spawn(0, 240.0f, 0.0f, 200.0f, 0, 0);
  if (!h) abort();
  super_sequence_start(h);
  super_sequence_update(h, 1);
  const super_state_t attack = s_super;
  const game_state_t game = s_game;
  u32 particles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (u32 k = 0; k < GAME_QUEUE_COUNT; ++k) {
      if (render_list_t* list = render_queue_get(k)) render_list_clear(list);  // as a drawn frame leaves them
    }
    s_draw.renderer->materials.clone_count = 0;  // the frame's material clones go with it
    particles_reset();
    fx_pools_reset();
    s_super = attack;
    s_super.attack_frame = s_super.attack_frames - 1;
    s_super.phase_frames = 200;
    s_game = game;
    state.ResumeTiming();
    super_sequence_update(h, 1);
    particles = particles_live_count();
  }
  state.counters["badge_particles"] = (double)particles;
  super_sequence_reset();
}
BENCHMARK(BM_SuperAttackEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
