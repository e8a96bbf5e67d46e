// The sea witch's costs per tick: the hair attack with six strands holding and
// electrocuting six heroes (ten hairs of fifteen doubled segments each, about
// 1,800 line commands), the wet stage with six heroes and 210 props (the mist
// scan included), and her save block written and read back.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "bench_crowd.h"
#include "bosses/boss_murla.h"
#include "bosses/bosses.h"
#include "draw/draw.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "level/level.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/state_stream.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
}

// The witch casting (phase `phase`) at the right of six joined heroes.
enemy_t* place_fight(i32 phase) {
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  bench_place_heroes();
  u32 slot = 0;
  s_hero_pool.walk([&](hero_t* h) {
    player_t* p = player_get((i32)slot++);
    p->joined = 1;
    p->out = 0;
    p->hero = h->actor.handle;
  });
  enemy_spawn_t s = {};
  s.position = vec3{400.0f, 0.0f, 200.0f};
  s.type = BOSS_MURLA;
  s.encounter = -1;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  e->controls.device = PLAYER_DEVICE_NONE;
  e->phase = phase;
  enemy_set_state(e, ENEMY_SUMMON);
  return e;
}

// What the end of a drawn frame does for these: the world queue emptied, the material clones freed.
void clear_world_queue() {
  if (render_list_t* world = render_queue_get(2)) render_list_clear(world);
  if (s_app.renderer) s_app.renderer->materials.clone_count = 0;
}

void BM_MurlaHairSixHolds(benchmark::State& state) {
  start();
  enemy_t* e = place_fight(BOSS_MURLA_HAIR);
  u32 i = 0;
  s_hero_pool.walk([&](hero_t* h) {
    murla_hair_strand_t& strand = s_murla_hair[i++];
    strand.held_hero = h->actor.handle;
    strand.grip = 1.0f;
    h->actor.pos.y = 50.0f;  // lifted: electrocuted
  });
  u32 ticks = 0;
  for (auto _ : state) {
    boss_murla_hair_update(e);
    for (murla_hair_strand_t& strand : s_murla_hair) strand.hold_ticks = 10;  // never thrown
    if (++ticks % 16 == 0) clear_world_queue();
  }
  clear_world_queue();
}
BENCHMARK(BM_MurlaHairSixHolds);

void BM_MurlaWetStageSixHeroes210Props(benchmark::State& state) {
  start();
  enemy_t* e = place_fight(BOSS_MURLA_WATER_WAVES);
  const char* const types[3] = {"mist_front", "mist_mid", "crate_00"};
  for (u32 n = 0; n < 210; n++) {
    prop_try_spawn(2, 1, types[n % 3], vec3{(f32)(n * 2), 0.0f, 160.0f + (f32)(n % 90)}, 0);
  }
  s_murla_wet_level = 200;
  u32 ticks = 0;
  for (auto _ : state) {
    boss_murla_wet_stage_update(e);
    boss_murla_mist_set_opacity(ticks & 255);
    if (++ticks % 64 == 0) clear_world_queue();
  }
  state.counters["props"] = (double)s_prop_pool.count;
  clear_world_queue();
}
BENCHMARK(BM_MurlaWetStageSixHeroes210Props);

void BM_MurlaSaveBlockWriteRead(benchmark::State& state) {
  start();
  place_fight(BOSS_MURLA_HAIR);
  static u8 buffer[MURLA_SAVE_BLOCK_BYTES];
  for (auto _ : state) {
    state_stream_t w = state_stream_writer(buffer, sizeof buffer);
    boss_murla_serialize(&w);
    state_stream_t r = state_stream_reader(buffer, w.position);
    boss_murla_serialize(&r);
    benchmark::DoNotOptimize(r.overflow);
  }
}
BENCHMARK(BM_MurlaSaveBlockWriteRead);

}  // namespace
