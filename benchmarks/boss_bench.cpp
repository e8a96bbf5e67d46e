// The bosses' cost per world tick: the skeleton's second phase in its rings
// barrage with two rings of 36 bones in flight around six heroes, the whole
// brawler tick (props moving, hits resolved) on the recording backend; the
// floating head's laser trace across the screen past six heroes; the portal
// mask of 64 enemies clipped at four portals, renewed and drawn; one tick of
// the gobbler's laser through six heroes with its full trail; and the green
// hero boss's AI step whose path search runs round a wall of cells to a target
// behind it on the 48 by 27 grid.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "bosses/boss_common.h"
#include "bosses/boss_green.h"
#include "bosses/boss_ossvek.h"
#include "bosses/boss_portals.h"
#include "bosses/boss_wattlor.h"
#include "fx/fx_particles.h"
#include "level/navigation.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "shell/app.h"
#include "enemies/enemies.h"
#include "bench_crowd.h"
#include "harness.h"
#include "heroes/hero.h"
#include "level/level.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
}

// The barrage just after its second ring.
void place_barrage() {
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  s_level.waves_enabled = 1;
  bench_place_heroes();
  enemy_spawn_t s = {};
  s.position = vec3{300.0f, 0.0f, 220.0f};
  s.type = BOSS_OSSVEK_PHASE_2;
  s.encounter = -1;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  e->controls.device = PLAYER_DEVICE_NONE;
  e->phase = 8;
  boss_barrage_mode(e) = 1;
  boss_invulnerable(e) = 1;
  enemy_set_state(e, ENEMY_ATTACK_2);
  for (u32 rings = 0, t = 0; rings < 2 && t < 400; ++t) {
    harness_ticks(1);
    if (s_game.frame % 60 == 0 && e->state_frames > 30) ++rings;
  }
}

void BM_BossBarrageWorldTick(benchmark::State& state) {
  start();
  place_barrage();
  u32 ticks = 0;
  for (auto _ : state) {
    harness_ticks(1);
    if (++ticks % 50 == 0) {
      state.PauseTiming();
      place_barrage();
      state.ResumeTiming();
    }
  }
  state.counters["props"] = (double)s_prop_pool.count;
}
BENCHMARK(BM_BossBarrageWorldTick);

// The full 480-pixel walk: the beam at a height no hero stands below misses them all.
void BM_BossLaserTrace(benchmark::State& state) {
  start();
  actor_pools_clear();
  bench_place_heroes();
  const vec3 from = {480.0f, 0.0f, 184.0f}, to = {0.0f, 0.0f, 184.0f};
  for (auto _ : state) benchmark::DoNotOptimize(boss_ossvek_laser_trace(from, to));
}
BENCHMARK(BM_BossLaserTrace);

// One tick of 64 masks: each enemy's renewal, then the copy of the portal material its draw takes.
void BM_PortalMasks64(benchmark::State& state) {
  start();
  actor_pools_clear();
  boss_portals_clear();
  u32 portals[4];
  for (u32 i = 0; i < 4; ++i) portals[i] = boss_portal_open(vec3{100.0f + 90.0f * (f32)i, 0.0f, 200.0f}, (u8)(i & 1));
  enemy_t* masked[64];
  for (u32 i = 0; i < 64; ++i) {
    enemy_spawn_t s = {};
    s.position = vec3{80.0f + 5.0f * (f32)i, 0.0f, 180.0f + (f32)(i % 8) * 10.0f};
    s.type = 0;
    s.encounter = -1;
    masked[i] = (enemy_t*)entity_from_handle(enemy_spawn(&s));
    if (!masked[i]) abort();
    boss_mask_portal(masked[i]) = portals[i % 4];
  }
  u64 sum = 0;
  for (auto _ : state) {
    for (enemy_t* e : masked) boss_portal_mask_update(e);
    for (enemy_t* e : masked) sum += boss_portal_draw_material(e);
    s_app.renderer->materials.clone_count = 0;  // the frame's copies end with it
  }
  benchmark::DoNotOptimize(sum);
  state.counters["masks"] = 64;
}
BENCHMARK(BM_PortalMasks64);

// The beam at 0 degrees from (100, 40, 200) through six heroes on its line,
// each struck and each with its impact and 50 sparks; the ten trail beams.
void BM_WattlorLaserTick(benchmark::State& state) {
  start();
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  bench_place_heroes();
  u32 i = 0;
  s_hero_pool.walk([&](hero_t* h) { h->actor.pos = vec3{140.0f + 50.0f * (f32)i++, 0.0f, 200.0f}; });
  enemy_spawn_t s = {};
  s.position = vec3{100.0f, 0.0f, 200.0f};
  s.type = BOSS_WATTLOR;
  s.encounter = -1;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  if (!e) abort();
  e->controls.device = PLAYER_DEVICE_NONE;
  enemy_set_state(e, ENEMY_QUICKCOMBO);
  e->state_frames = 200;
  u32 ticks = 0;
  for (auto _ : state) {
    boss_wattlor_laser_beam(e, vec3{100.0f, 40.0f, 200.0f}, 0.0f, 29800);
    if (++ticks % 30 == 0) {
      state.PauseTiming();
      s_small_particle_pool.clear();  // the sparks live 30 ticks
      render2d_reset_lists(s_app.renderer);
      state.ResumeTiming();
    }
  }
  state.counters["struck"] = (double)boss_tally(e) / (double)ticks;
}
BENCHMARK(BM_WattlorLaserTick);

void BM_GreenAiStepBehindAWall(benchmark::State& state) {
  start();
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  bench_place_heroes();
  s_hero_pool.walk([](hero_t* h) {
    h->actor.pos = vec3{420.0f, 0.0f, 200.0f};  // cell (42, 20), behind the wall
    s_players[h->slot < 0 ? 0 : h->slot % PLAYER_COUNT].health = 100.0f;
  });
  enemy_spawn_t s = {};
  s.position = vec3{40.0f, 0.0f, 200.0f};  // cell (4, 20)
  s.type = BOSS_GREEN;
  s.encounter = -1;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  if (!e) abort();
  e->controls.device = PLAYER_DEVICE_NONE;
  nav_grid_build();
  // A wall down column 30 open only in the floor's last row (25, above its outline): the path runs the long way round.
  for (i32 y = 0; y < 25; ++y) s_nav_grid.cells[30 * NAV_GRID_HEIGHT + y] = NAV_CELL_PROP;
  u32 found = 0;
  for (auto _ : state) {
    enemy_controls_clear(&e->controls);
    e->phase = BOSS_GREEN_ENGAGE;
    boss_green_update(e);
    found += s_nav_path.status == ASTAR_FOUND;
  }
  state.counters["path_length"] = (double)s_nav_path.length;
  state.counters["found"] = benchmark::Counter((double)found, benchmark::Counter::kAvgIterations);
  actor_pools_clear();
  nav_grid_build();
}
BENCHMARK(BM_GreenAiStepBehindAWall)->Unit(benchmark::kMicrosecond);

}  // namespace
