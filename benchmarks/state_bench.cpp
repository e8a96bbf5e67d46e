// The whole-state stream of a full brawler world (six heroes, 64 enemies with
// full hit lists, 210 props) against a memcpy of the same bytes: the write,
// the load with its check pass, MurmurHash3 of the stream, and the write and
// hash together as the online session runs them. The state's size is
// printed as the "bytes" counter. The same world on the rollercoaster stage
// with every one of its pools full prints the size of the stage's block as
// "coaster_bytes" beside the whole state's.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "level/level_ids.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "core/hash.h"
#include "enemies/enemies.h"
#include "bench_full_world.h"
#include "bench_memcpy.h"
#include "harness.h"
#include "heroes/hero.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

// The full world, built once; the buffer holds its stream.
std::vector<u8>& full_state() {
  static std::vector<u8> bytes;
  if (bytes.empty()) bytes = bench_full_world();
  return bytes;
}

// Level 7 ridden by six players with the stage's five pools full, and the
// rest of the world full as above; the coaster block's own bytes beside it.
std::vector<u8>& full_coaster_state(i32* coaster_bytes) {
  static std::vector<u8> bytes;
  static i32 section = 0;
  *coaster_bytes = section;
  if (!bytes.empty()) return bytes;
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) abort();
  players_reset();
  for (u32 slot = 0; slot < PLAYER_COUNT; ++slot) {
    player_t* p = &s_players[slot];
    p->joined = 1;
    p->colour = slot;
    p->health = 100.0f;
    p->lives = 2;
    ++s_player_count;
  }
  // Through the title, so that leaving the brawler mode empties every pool first.
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  if (!s_coaster_active) abort();
  while (coaster_grell_spawn(240.0f, 100.0f, 240.0f, 100.0f)) {
  }
  while (s_coaster.balloons.try_alloc()) {
  }
  while (!s_coaster.pies.full()) coaster_pie_spawn(240, 100, 240.0f, 175.0f, 180.0f);
  while (!s_coaster.eyeballs.full()) coaster_eye_attack_launch(240.0f, 160.0f, 300.0f);
  while (s_coaster.scores.try_alloc()) {
  }
  for (u32 i = 0; i < HERO_POOL_CAPACITY; ++i) {
    hero_t* h = (hero_t*)spawn(ENTITY_HERO, i);
    hero_reset_record(h);
    h->actor.handle = h->handle_word;
    hero_set_anims(h, (i32)i);
  }
  for (u32 i = 0; i < ENEMY_POOL_CAPACITY; ++i) {
    actor_t* a = spawn(ENTITY_ENEMY, i);
    fill_attack(&a->attack, i);
    fill_attack(&a->hit_in, i + 100);
  }
  for (u32 i = 0; s_prop_pool.count < PROP_POOL_CAPACITY; ++i) spawn(ENTITY_PROP, i);

  static u8 block[1 << 20];
  state_stream_t s = state_stream_writer(block, (i32)sizeof block);
  coaster_state_serialize(&s);
  if (s.overflow) abort();
  section = s.position;
  *coaster_bytes = section;
  bytes.resize(STATE_STREAM_LIMIT);
  const i32 length = game_state_write(bytes.data(), (i32)bytes.size());
  if (length <= 0) abort();
  bytes.resize((size_t)length);
  return bytes;
}

void BM_StateWrite(benchmark::State& state) {
  const std::vector<u8>& bytes = full_state();
  std::vector<u8> out(STATE_STREAM_LIMIT);
  for (auto _ : state) benchmark::DoNotOptimize(game_state_write(out.data(), (i32)out.size()));
  state.counters["bytes"] = (f64)bytes.size();
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_StateWrite);

void BM_StateLoad(benchmark::State& state) {
  const std::vector<u8>& bytes = full_state();
  for (auto _ : state) {
    if (!game_state_load(bytes.data(), (i32)bytes.size())) abort();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_StateLoad);

// The plain copy of the same bytes.
void BM_MemcpySameBytes(benchmark::State& state) { bench_memcpy_aligned(state, full_state()); }
BENCHMARK(BM_MemcpySameBytes);

void BM_StateHash(benchmark::State& state) {
  const std::vector<u8>& bytes = full_state();
  for (auto _ : state) benchmark::DoNotOptimize(hash_bytes(0, bytes.data(), (u32)bytes.size()));
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_StateHash);

// What the online session does per saved frame: the write and its hash.
void BM_StateWriteAndHash(benchmark::State& state) {
  full_state();
  std::vector<u8> out(STATE_STREAM_LIMIT);
  for (auto _ : state) {
    const i32 length = game_state_write(out.data(), (i32)out.size());
    benchmark::DoNotOptimize(hash_bytes(0, out.data(), (u32)length));
  }
}
BENCHMARK(BM_StateWriteAndHash);

// Last: it leaves the rollercoaster world behind.
void BM_StateWriteOnTheCoaster(benchmark::State& state) {
  i32 coaster_bytes = 0;
  const std::vector<u8>& bytes = full_coaster_state(&coaster_bytes);
  std::vector<u8> out(STATE_STREAM_LIMIT);
  for (auto _ : state) benchmark::DoNotOptimize(game_state_write(out.data(), (i32)out.size()));
  state.counters["bytes"] = (f64)bytes.size();
  state.counters["coaster_bytes"] = (f64)coaster_bytes;
  state.counters["limit"] = (f64)STATE_STREAM_LIMIT;
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_StateWriteOnTheCoaster);

}  // namespace
