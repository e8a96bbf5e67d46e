// The rollback library's per-frame cost: one frame of four input queues, and
// one Sync frame of the toy game with an 8-frame rollback (one load, eight
// re-run frames with their saves), beside the toy's own work in that frame so
// that the library's share is the difference. Every benchmark counts the heap
// allocations it makes per frame (there should be none).
//
// Between machines: one tick of one machine of a four-machine session on the
// in-memory network (its local input, SyncInput, the toy's frame,
// IncrementFrame and the polls, whose sleep takes no time here), beside the
// toy's cost of one frame run and saved, times the frames the tick ran; and
// the decoding of a 545-byte Input message of 28 frames. The network's own
// allocations (it copies each message) are not counted.
//
//     build/release/benchmarks/rollnet_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include <chrono>

#include "../tests/rollnet/endpoint_helpers.h"
#include "../tests/rollnet/peer_machines.h"
#include "../tests/rollnet/test_clock.h"
#include "../tests/rollnet/toy_game.h"
#include "rollnet/input_queue.h"
#include "rollnet/sync.h"

// ---- allocations ------------------------------------------------------------------------

static u64 s_allocations;
static bool s_not_counted;  // the test network's own copies

// Counted, then served by the runtime heap (which the matching delete frees).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (!s_not_counted) s_allocations++;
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

// ---- a machine of four ---------------------------------------------------------------------

void (*s_network_send)(const u8*, i32, u64, void*);

void uncounted_send(const u8* message, i32 length, u64 destination, void* user) {
  s_not_counted = true;
  s_network_send(message, length, destination, user);
  s_not_counted = false;
}

void BM_PeerTickOfOneMachineOfFour(benchmark::State& state) {
  test_clock_t clock(1000);
  static peer_machines_t world;  // four glue contexts of 256 KiB each are on the heap; the rest is large too
  peer_machines_start(&world, 4, 11, {0.0, 0.0, 30, 50});
  for (i32 i = 0; i < 4; i++) {
    peer_machine_t* m = &world.machines[i];
    s_network_send = m->ctx->callbacks.send;
    m->ctx->callbacks.send = uncounted_send;
    m->state_at.reserve(1 << 20);
    m->toy.freed.reserve(1 << 16);
    m->events.reserve(1 << 10);
  }
  // Into steady play.
  while (world.machines[0].toy.state.frame < 600) peer_machines_round(&world);

  peer_machine_t* me = &world.machines[0];
  i32 advances = me->toy.advances;
  i32 loads = me->toy.loads;
  i32 frame = me->toy.state.frame;
  u64 before = s_allocations;
  for (auto _ : state) {
    // The others, the network and this machine's inbox first, untimed.
    for (i32 i = 1; i < 4; i++) peer_machine_tick(&world.machines[i]);
    peer_machine_enter(me);
    memory_message_t message;
    s_not_counted = true;
    while (memory_network_receive(&world.net, me->id, test_clock_t::now, &message)) {
      rollnet_inbox_push(message.from, message.bytes.data(), (u32)message.bytes.size());
    }
    s_not_counted = false;

    auto start = std::chrono::steady_clock::now();
    toy_tick(&me->toy);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());

    test_clock_t::now += PEER_TICK_MS;
    if (me->toy.freed.size() > 60000) me->toy.freed.clear();
  }
  count_allocations(state, before);
  double frames = (double)(me->toy.state.frame - frame);
  state.counters["frames_per_tick"] = frames / (double)state.iterations();
  state.counters["toy_frames_per_tick"] = (double)(me->toy.advances - advances) / (double)state.iterations();
  state.counters["loads_per_tick"] = (double)(me->toy.loads - loads) / (double)state.iterations();
  peer_machines_stop(&world);
}
BENCHMARK(BM_PeerTickOfOneMachineOfFour)->UseManualTime()->Iterations(20000);

// The toy's cost of one frame run and saved through the game's callbacks.
void BM_ToyFrameRunAndSaved(benchmark::State& state) {
  static toy_game_t toy;
  toy_init(&toy, 4, INPUT_SIZE);
  u8 inputs[4 * INPUT_SIZE] = {};
  rollnet_callbacks_t cb = toy_game_callbacks(&toy);
  for (auto _ : state) {
    u8* buffer = nullptr;
    i32 length = 0, checksum = 0;
    inputs[0]++;
    toy_advance(&toy, inputs, sizeof inputs);
    cb.save_game_state(&buffer, &length, &checksum, toy.state.frame, &toy);
    benchmark::DoNotOptimize(checksum);
  }
}
BENCHMARK(BM_ToyFrameRunAndSaved);

// ---- decoding ---------------------------------------------------------------------------------

// 28 frames that change 10, 9, 8 ... bits: 4,096 bits, a 545-byte message.
stream_writer_t bench_stream() {
  stream_writer_t s;
  i32 frames = 0;
  while (s.bits < 4096) {
    i32 room = 4096 - s.bits;
    i32 changes = room >= 181 + 19 ? 10 : (room - 1) / 18;
    if (room - (changes * 18 + 1) > 0 && room - (changes * 18 + 1) < 19) changes--;
    for (i32 c = 0; c < changes; c++) s.change((frames * 7 + c * 13) % 224, (frames + c) % 2 == 0);
    s.end();
    frames++;
  }
  return s;
}

void BM_DecodeInputMessage545(benchmark::State& state) {
  test_clock_t clock(1000);
  stream_writer_t stream = bench_stream();
  std::vector<u8> bits = stream.finished();
  i32 frames = 0;
  for (i32 offset = 0; offset < stream.bits;) {
    while (stream.bytes[(size_t)offset / 8] >> (offset % 8) & 1) offset += 18;
    offset++;
    frames++;
  }
  sent_messages_t sent;
  ConnectStatus status[4] = {{0, -1}, {0, -1}, {0, -1}, {0, -1}};
  static RollnetConnection endpoint;
  endpoint_start(&endpoint, &sent, 28, status);
  endpoint_sync(&endpoint, &sent, PEER_MAGIC);
  UdpMsg msg = input_message(0, stream, 1);
  std::vector<u8> bytes = wire(msg, bits);
  if (bytes.size() != 545) state.SkipWithError("the message is not 545 bytes");

  i32 start = 0;
  u16 seq = 1;
  u64 before = s_allocations;
  ConnectionEvent event;
  for (auto _ : state) {
    // Every frame new: the next start frame and sequence number.
    bytes[21] = (u8)start;
    bytes[22] = (u8)(start >> 8);
    bytes[23] = (u8)(start >> 16);
    bytes[24] = 0;
    bytes[2] = (u8)seq;
    bytes[3] = (u8)(seq >> 8);
    endpoint.OnMsg(bytes.data(), (i32)bytes.size());
    while (endpoint.GetEvent(&event)) benchmark::DoNotOptimize(event.u.input.bits[0]);
    start += frames;
    seq++;
  }
  count_allocations(state, before);
  state.counters["frames"] = frames;
  if (endpoint._dropped || endpoint._last_received_input.frame != start - 1) state.SkipWithError("not decoded");
}
BENCHMARK(BM_DecodeInputMessage545);

}  // namespace
