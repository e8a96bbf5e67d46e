// The enemies' cost per world step: 64 patrollers of the current encounter
// around six heroes, with the target hand-out (768 entries) on every step and
// every patroller's path check; a mixed crowd of the other foot soldiers;
// and the hand-out alone.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "enemies/enemies.h"
#include "bench_crowd.h"
#include "harness.h"
#include "heroes/hero.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

void place_wave() {
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  s_game.world_steps = 1;
  s_game.gravity = 0.4f;
  bench_place_heroes();
  for (u32 i = 0; i < ENEMY_POOL_CAPACITY; i++) {
    enemy_spawn_t s = {};
    s.position = vec3{20.0f + 7.0f * (f32)i, 0.0f, 150.0f + (f32)((i * 37) % 100)};
    s.type = i % 5;
    s.encounter = -1;
    enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
    enemy_set_state(e, ENEMY_WALK);  // the first state change puts it into the hand-out
    enemy_set_state(e, ENEMY_IDLE);
  }
}

// World steps over a crowd `place` sets up, with a hand-out on every step,
// set up again every `steps_per_crowd` steps.
void run_world_steps(benchmark::State& state, void (*place)(), u32 steps_per_crowd) {
  start();
  place();
  u32 steps = 0;
  for (auto _ : state) {
    s_game.frame = 30 * ++steps;  // a hand-out on every step
    enemies_update();
    actors_apply_hits();
    enemies_post_update();
    if (steps % steps_per_crowd == 0) {
      state.PauseTiming();
      place();
      state.ResumeTiming();
    }
  }
}

void BM_EnemiesWorldStep(benchmark::State& state) { run_world_steps(state, place_wave, 600); }
BENCHMARK(BM_EnemiesWorldStep);

void BM_EnemiesTargetHandOut(benchmark::State& state) {
  start();
  place_wave();
  for (auto _ : state) {
    s_game.frame = 30;
    enemies_assign_targets();
  }
}
BENCHMARK(BM_EnemiesTargetHandOut);


// 64 enemies of types 5 to 13 around the six heroes; every second clown rides
// a ball and every second bird warrior is in the air, roaming beside the
// farthest hero.
void place_mixed_crowd() {
  place_wave();
  s_enemy_pool.walk([](enemy_t* e) { enemy_destroy(e); });
  for (u32 i = 0; i < ENEMY_POOL_CAPACITY; i++) {
    enemy_spawn_t s = {};
    s.type = 5 + i % 9;
    s.position = vec3{40.0f + 6.0f * (f32)i, 0.0f, 150.0f + (f32)((i * 37) % 100)};
    s.spawn_state = s.type == 11 ? (u32)ENEMY_RUN : (u32)ENEMY_IDLE;
    s.facing = (u8)(i % 2);
    s.riding_ball = s.type == 7 && (i / 9) % 2 == 0;
    s.encounter = -1;
    enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
    if (!e) continue;
    if (s.type == 13 && i % 2 == 0) {
      e->actor.pos.y = 80.0f;
      enemy_set_state(e, ENEMY_FLY);
      e->cooldown[7] = 600;
    } else if (s.type != 11 && s.type != 12) {
      enemy_set_state(e, ENEMY_WALK);
      enemy_set_state(e, ENEMY_IDLE);
    }
  }
}

// Set up again before a time grell's countdown could end in its burst.
void BM_EnemiesMixedCrowdWorldStep(benchmark::State& state) { run_world_steps(state, place_mixed_crowd, 400); }
BENCHMARK(BM_EnemiesMixedCrowdWorldStep);

}  // namespace
