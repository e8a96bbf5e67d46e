// The effect section of the saved state with every streamed pool full (2000
// sprite effects among them): the write, and the load with its check pass,
// against a memcpy of the same bytes. The section's size is printed as the
// "bytes" counter, and the whole state of the stage holding those effects
// as "whole_state_bytes".
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fx/fx_full_pools.h"
#include "harness.h"
#include "heroes/hero.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/state_sections.h"

namespace {

i32 s_whole_state = 0;

// The full pools, built once; the buffer holds their section.
std::vector<u8>& full_section() {
  static std::vector<u8> bytes;
  if (!bytes.empty()) return bytes;
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) abort();
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  fx_fill_streamed_pools();
  bytes.resize(4u << 20);
  state_stream_t s = state_stream_writer(bytes.data(), (i32)bytes.size());
  fx_serialize(&s);
  if (s.overflow) abort();
  bytes.resize((size_t)s.position);
  std::vector<u8> whole(STATE_STREAM_LIMIT);
  s_whole_state = game_state_write(whole.data(), (i32)whole.size());
  return bytes;
}

void BM_FxSectionWrite(benchmark::State& state) {
  const std::vector<u8>& bytes = full_section();
  std::vector<u8> out(bytes.size());
  for (auto _ : state) {
    state_stream_t s = state_stream_writer(out.data(), (i32)out.size());
    fx_serialize(&s);
    benchmark::DoNotOptimize(s.position);
  }
  state.counters["bytes"] = (f64)bytes.size();
  state.counters["whole_state_bytes"] = (f64)s_whole_state;
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_FxSectionWrite);

// The check pass over the whole section, then the read, as the whole-state load runs them.
void BM_FxSectionLoad(benchmark::State& state) {
  const std::vector<u8>& bytes = full_section();
  for (auto _ : state) {
    state_stream_t check = state_stream_reader(bytes.data(), (i32)bytes.size());
    check.mode = STATE_CHECK;
    fx_serialize(&check);
    state_stream_t read = state_stream_reader(bytes.data(), (i32)bytes.size());
    fx_serialize(&read);
    if (check.overflow || read.overflow) abort();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_FxSectionLoad);

void BM_FxSectionMemcpy(benchmark::State& state) {
  const std::vector<u8>& bytes = full_section();
  std::vector<u8> out(bytes.size());
  for (auto _ : state) {
    memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_FxSectionMemcpy);

}  // namespace
