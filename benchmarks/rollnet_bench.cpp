// The rollback library's per-frame cost: one frame of four input queues, and
// one Sync frame of the toy game with an 8-frame rollback (one load, eight
// re-run frames with their saves), beside the toy's own work in that frame so
// that the library's share is the difference. Every benchmark counts the heap
// allocations it makes per frame (there should be none).
//
//     build/release/benchmarks/rollnet_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "../tests/rollnet/toy_game.h"
#include "rollnet/input_queue.h"
#include "rollnet/sync.h"

// ---- allocations ------------------------------------------------------------------------

static u64 s_allocations;

// Counted, then served by the runtime heap (which the matching delete frees).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  s_allocations++;
  void* p = malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

const i32 INPUT_SIZE = 28;

GameInput bench_input(i32 frame, u8 value) {
  GameInput input;
  input.Init(nullptr, INPUT_SIZE);
  memset(input.bits, value, INPUT_SIZE);
  input.frame = frame;
  return input;
}

void count_allocations(benchmark::State& state, u64 before) {
  state.counters["allocs_per_frame"] =
      benchmark::Counter((double)(s_allocations - before) / (double)state.iterations());
}

// ---- four queues ------------------------------------------------------------------------

void BM_FourQueuesOneFrame(benchmark::State& state) {
  InputQueue queues[4];
  for (i32 q = 0; q < 4; q++) queues[q].Init(q, INPUT_SIZE);
  i32 frame = 0;
  u64 before = s_allocations;
  for (auto _ : state) {
    for (InputQueue& queue : queues) {
      GameInput input = bench_input(frame, (u8)frame);
      queue.AddInput(input);
    }
    for (InputQueue& queue : queues) {
      GameInput input;
      benchmark::DoNotOptimize(queue.GetInput(frame, &input));
    }
    if (frame > 0) {
      for (InputQueue& queue : queues) queue.DiscardConfirmedFrames(frame - 1);
    }
    frame++;
  }
  count_allocations(state, before);
}
BENCHMARK(BM_FourQueuesOneFrame);

// ---- a Sync frame with a rollback -------------------------------------------------------

// Two players, the second remote with its inputs in time; each frame is run
// and then rolled back over its last eight frames.
struct sync_bench_t {
  toy_game_t toy;
  ConnectStatus status[ROLLNET_MAX_PLAYERS] = {{0, -1}, {0, -1}, {0, -1}, {0, -1}};
  Sync sync;
  u8 inputs[2 * INPUT_SIZE];

  sync_bench_t() : sync(status) {
    toy_init(&toy, 2, INPUT_SIZE);
    SyncConfig config = {};
    config.callbacks = toy_sync_callbacks(&toy, &sync);
    config.prediction_frames = 8;
    config.num_players = 2;
    config.input_size = INPUT_SIZE;
    sync.Init(config);
    for (i32 i = 0; i < 16; i++) frame(false);
  }

  void frame(bool rollback) {
    i32 f = sync.GetFrameCount();
    GameInput remote = bench_input(f, (u8)(f * 3));
    sync.AddRemoteInput(1, remote);
    GameInput local = bench_input(0, (u8)f);
    sync.AddLocalInput(0, local);
    sync.SynchronizeInputs(inputs, sizeof inputs);
    toy_advance(&toy, inputs, sizeof inputs);
    sync.IncrementFrame();
    if (rollback) sync.AdjustSimulation(sync.GetFrameCount() - 8);
    sync.SetLastConfirmedFrame(sync.GetFrameCount() - 7);
  }
};

void BM_SyncFrameWithRollback8(benchmark::State& state) {
  static sync_bench_t bench;  // about 12 KB of queues: kept off the stack
  i32 loads = bench.toy.loads;
  u64 before = s_allocations;
  for (auto _ : state) {
    bench.frame(true);
    bench.toy.freed.clear();  // the toy's own record of frees, kept from growing
  }
  count_allocations(state, before);
  state.counters["loads_per_frame"] = (double)(bench.toy.loads - loads) / (double)state.iterations();
  if (bench.toy.bad_loads) state.SkipWithError("a load gave another frame than the library's");
}
BENCHMARK(BM_SyncFrameWithRollback8);

// The toy's share of that frame: nine frames run and saved, and one load.
void BM_ToyWorkOfThatFrame(benchmark::State& state) {
  static toy_game_t toy;
  toy_init(&toy, 2, INPUT_SIZE);
  u8 inputs[2 * INPUT_SIZE] = {};
  rollnet_callbacks_t cb = toy_game_callbacks(&toy);
  for (auto _ : state) {
    u8* buffer = nullptr;
    i32 length = 0, checksum = 0;
    for (i32 i = 0; i < 9; i++) {
      inputs[0] = (u8)i;
      toy_advance(&toy, inputs, sizeof inputs);
      cb.save_game_state(&buffer, &length, &checksum, toy.state.frame, &toy);
    }
    toy.state.frame -= 8;
    cb.load_game_state(buffer, length, &toy);
    benchmark::DoNotOptimize(checksum);
  }
}
BENCHMARK(BM_ToyWorkOfThatFrame);

}  // namespace
