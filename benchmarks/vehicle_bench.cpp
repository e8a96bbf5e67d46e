// The vehicle mode's section of the whole-state stream with empty pools and
// with full ones (3000 objects, 5000 projectiles, 2000 waypoints, 200 sets):
// its write, its check pass, its read and MurmurHash3 of it, beside a memcpy
// of the same bytes; the section's size is printed as the "bytes" counter.
// Then 50 clears and 50 spawns with every pool full, as a frame of heavy
// churn would make them.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_memcpy.h"
#include "core/hash.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

void fill_pools() {
  vehicle_state_init();
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) mobj_spawn(i % MOBJ_TYPE_COUNT, i, (f32)i, -(f32)i, 0, 1, 2, 3, 0.5f);
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    s_bullets[i] = bullet_t{1, i % BULLET_TYPE_COUNT, i, 1, 2, 3, 4, 5, 6, (f32)(i % MOBJ_CAPACITY), 1, i % 6, -1, -1, 0};
  }
  ss_last_bullet = BULLET_CAPACITY - 1;
  const f32 pos[3] = {1, 2, 3}, bez[3] = {0, 4, 0};
  for (i32 i = 0; i < WAYPOINT_CAPACITY; ++i) waypoint_define(i, 0, i, 1.0f, pos, bez);
  for (i32 i = 0; i < WAYPOINT_SET_CAPACITY; ++i) waypoint_set_define(i, i * 10, i * 10 + 9);
}

// The state for the benchmark's argument: 0 empty pools, 1 full ones; the section it writes.
std::vector<u8> section_for(i64 full) {
  if (full) {
    fill_pools();
  } else {
    vehicle_state_init();
  }
  static std::vector<u8> buffer(1 << 20);
  state_stream_t s = state_stream_writer(buffer.data(), (i32)buffer.size());
  super_scaler_serialize(&s);
  if (s.overflow) abort();
  return std::vector<u8>(buffer.begin(), buffer.begin() + s.position);
}

void BM_VehicleSectionWrite(benchmark::State& state) {
  const std::vector<u8> bytes = section_for(state.range(0));
  std::vector<u8> out(1 << 20);
  for (auto _ : state) {
    state_stream_t s = state_stream_writer(out.data(), (i32)out.size());
    super_scaler_serialize(&s);
    benchmark::DoNotOptimize(s.position);
  }
  state.counters["bytes"] = (f64)bytes.size();
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionWrite)->Arg(0)->Arg(1);

void BM_VehicleSectionCheck(benchmark::State& state) {
  std::vector<u8> bytes = section_for(state.range(0));
  for (auto _ : state) {
    state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
    s.mode = STATE_CHECK;
    super_scaler_serialize(&s);
    if (s.overflow) abort();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionCheck)->Arg(0)->Arg(1);

void BM_VehicleSectionRead(benchmark::State& state) {
  std::vector<u8> bytes = section_for(state.range(0));
  for (auto _ : state) {
    state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
    super_scaler_serialize(&s);
    if (s.overflow) abort();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionRead)->Arg(0)->Arg(1);

void BM_VehicleSectionHash(benchmark::State& state) {
  const std::vector<u8> bytes = section_for(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hash_bytes(0, bytes.data(), (u32)bytes.size()));
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionHash)->Arg(0)->Arg(1);

void BM_VehicleSectionMemcpy(benchmark::State& state) { bench_memcpy_aligned(state, section_for(state.range(0))); }
BENCHMARK(BM_VehicleSectionMemcpy)->Arg(0)->Arg(1);

// 50 objects spread over the full pool cleared (each detaching its missiles
// and trackers over the full tables), then 50 spawns refilling them.
void BM_VehicleFiftyClearsAndSpawnsAtFullPools(benchmark::State& state) {
  fill_pools();
  for (auto _ : state) {
    for (i32 i = 0; i < 50; ++i) mobj_clear(i * 59 + 7);
    for (i32 i = 0; i < 50; ++i) benchmark::DoNotOptimize(mobj_spawn(40, 1, 0, 0, 0, 0, 0, 0, 0));
  }
}
BENCHMARK(BM_VehicleFiftyClearsAndSpawnsAtFullPools)->Unit(benchmark::kMicrosecond);

}  // namespace
