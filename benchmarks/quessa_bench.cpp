// The final boss's state in a rollback's save every frame: the write and the
// read of the whole brawler state with both device recordings full, of the
// two device blocks alone (115,382 bytes, some 14,500 field copies each way),
// and the recording and rewind steps of 40 shards.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <vector>

#include "actors/actors.h"
#include "actors/entity.h"
#include "bench_crowd.h"
#include "bosses/boss_quessa.h"
#include "enemies/enemies.h"
#include "fx/fx_debris.h"
#include "harness.h"
#include "level/camera.h"
#include "level/level.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/state_stream.h"

namespace {

// The arena with both devices wrecked and their 40 shards recorded for 180 ticks.
void arena_recorded() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  actor_pools_clear();
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  s_game.rng_state = GAME_RNG_SEED;
  bench_place_heroes();
  prop_t* devices[2];
  for (u32 i = 0; i < 2; i++) {
    devices[i] = (prop_t*)entity_from_handle(prop_spawn(2, 1, "crate_00", vec3{i ? 60.0f : 420.0f, 0, 200}, 0));
    devices[i]->behavior = 20;
  }
  enemy_spawn_t s = {};
  s.position = vec3{240.0f, 0.0f, 180.0f};
  s.type = BOSS_QUESSA;
  s.encounter = -1;
  s.spawn_state = ENEMY_FLY;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  e->controls.device = PLAYER_DEVICE_NONE;
  harness_ticks(1);
  for (prop_t* p : devices) {
    p->health = 0.0f;
    p->actor.alive = 0;
  }
  harness_ticks(190);
  if (!s_quessa_devices[0].finished || !s_quessa_devices[1].finished) abort();
}

void BM_BrawlerStateWriteWithFullRecordings(benchmark::State& state) {
  arena_recorded();
  std::vector<u8> buffer(8u << 20);
  i32 length = 0;
  for (auto _ : state) {
    state_stream_t s = state_stream_writer(buffer.data(), (i32)buffer.size());
    game_state_serialize(&s);
    length = s.position;
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = (double)length;
}
BENCHMARK(BM_BrawlerStateWriteWithFullRecordings);

void BM_BrawlerStateReadWithFullRecordings(benchmark::State& state) {
  arena_recorded();
  const std::vector<u8> bytes = harness_state_bytes();
  for (auto _ : state) {
    if (!game_state_load(bytes.data(), (i32)bytes.size())) abort();
  }
  state.counters["bytes"] = (double)bytes.size();
}
BENCHMARK(BM_BrawlerStateReadWithFullRecordings);

void BM_DeviceBlocksWrite(benchmark::State& state) {
  arena_recorded();
  std::vector<u8> buffer(2 * QUESSA_DEVICE_STREAM_BYTES);
  for (auto _ : state) {
    state_stream_t s = state_stream_writer(buffer.data(), (i32)buffer.size());
    boss_beams_serialize(&s);
    if (s.overflow) abort();
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_DeviceBlocksWrite);

// A load's two passes: the check into scratch, then the committing read.
void BM_DeviceBlocksCheckAndRead(benchmark::State& state) {
  arena_recorded();
  std::vector<u8> buffer(2 * QUESSA_DEVICE_STREAM_BYTES);
  state_stream_t w = state_stream_writer(buffer.data(), (i32)buffer.size());
  boss_beams_serialize(&w);
  for (auto _ : state) {
    state_stream_t check = state_stream_reader(buffer.data(), (i32)buffer.size());
    check.mode = STATE_CHECK;
    boss_beams_serialize(&check);
    state_stream_t r = state_stream_reader(buffer.data(), (i32)buffer.size());
    boss_beams_serialize(&r);
    if (check.overflow || r.overflow) abort();
  }
}
BENCHMARK(BM_DeviceBlocksCheckAndRead);

// One tick of recording both blocks and one of rewinding them (40 shards each).
void BM_ShardsRecordAndRewindTick(benchmark::State& state) {
  arena_recorded();
  for (auto _ : state) {
    for (quessa_device_block_t& b : s_quessa_devices) b.finished = 0, b.sample_count = 90;
    boss_robo_quessa_devices_update();
    boss_robo_quessa_shards_rewind(0);
    boss_robo_quessa_shards_rewind(1);
    benchmark::DoNotOptimize(s_quessa_devices);
  }
}
BENCHMARK(BM_ShardsRecordAndRewindTick);

}  // namespace
