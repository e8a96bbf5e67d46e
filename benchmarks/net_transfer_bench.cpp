// The chunked transfer on the in-memory network at 60 updates a second.
//
// Ticks: how many ticks a 2 MiB block takes to reach one or three recipients
// at 0% and 5% loss of the unreliable messages, with a one-way latency of
// one tick (16 ms) or five (80 ms); the counter `ticks` is the figure.
//
// Per tick: while 2 MiB go to three recipients, the sending machine's work
// of one tick (that tick's net_transfer_on_message calls and its
// net_transfer_update; the network's own copies outside the timing), and
// one recipient's likewise; `p99_us` is the tick that 99% of ticks stay
// under. The counters
// `allocs_per_tick` (the timed work's allocations, the sender's copy made at
// each start excluded) and `allocs_per_transfer` (every allocation of the
// objects, per slot a transfer used) show one allocation per transfer and
// none per update or message.
//
//     build/release/benchmarks/net_transfer_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "../tests/game/online/transfer_network.h"

namespace {

const i32 BLOCK = 2097152;

// Counts the allocations of the transfer objects.
struct counting_allocator_t {
  allocator_t allocator = {this, alloc, release};
  u64 count = 0;
  static void* alloc(void* user, i32 size, i32 alignment) {
    ((counting_allocator_t*)user)->count++;
    return g_default_allocator.alloc(nullptr, size, alignment);
  }
  static void release(void*, void* block) { g_default_allocator.free(nullptr, block); }
};

memory_network_settings_t settings_of(i32 loss_percent, i32 latency_ticks) {
  const u32 delay = latency_ticks == 1 ? 16 : 80;  // arrives latency_ticks ticks after it was sent
  return {loss_percent / 100.0, 0.0, delay, delay};
}

std::vector<i32> recipients(i32 n) {
  std::vector<i32> to;
  for (i32 i = 1; i <= n; ++i) to.push_back(i);
  return to;
}

// args: recipients, loss in percent, latency in ticks
void BM_TicksToDeliver2MiB(benchmark::State& state) {
  const i32 n = (i32)state.range(0);
  const std::vector<u8> block = transfer_block(BLOCK, 1);
  u64 ticks = 0, seed = 1;
  for (auto _ : state) {
    transfer_network_t world;
    transfer_network_start(&world, n + 1, seed++, settings_of((i32)state.range(1), (i32)state.range(2)));
    world.hash_blocks = false;
    transfer_network_send(&world, 0, block, recipients(n));
    while (!transfer_network_settled(&world) && world.tick < 100000) transfer_network_tick(&world);
    ticks += world.tick;
    transfer_network_stop(&world);
  }
  state.counters["ticks"] = benchmark::Counter((double)ticks / (double)state.iterations());
}

// One machine's timed tick: its due messages collected untimed, then handed
// to its object and its update run under the clock.
struct timed_world_t {
  transfer_network_t world;
  counting_allocator_t heap;
  std::vector<u8> block = transfer_block(BLOCK, 2);
  std::vector<memory_message_t> due;
  u64 transfers = 0;

  timed_world_t() {
    transfer_network_start(&world, 4, 7, settings_of(5, 5), &heap.allocator);
    world.hash_blocks = false;
    due.reserve(4096);
    start();
  }
  ~timed_world_t() { transfer_network_stop(&world); }

  void start() {
    transfer_network_send(&world, 0, block, recipients(3));
    transfers++;
  }

  // One tick with machine `timed`'s work measured; returns its seconds and
  // adds the allocations of that work to `allocations`.
  f64 tick(i32 timed, u64* allocations) {
    if (transfer_network_settled(&world)) start();
    f64 seconds = 0;
    for (i32 i = 0; i < world.count; ++i) {
      if (i != timed) {
        transfer_network_receive(&world, i);
        transfer_network_update(&world, i);
        continue;
      }
      transfer_machine_t* m = &world.machines[i];
      due.clear();
      memory_message_t message;
      while (memory_network_receive(&world.net, m->id.value, transfer_network_now(&world), &message)) {
        due.push_back(std::move(message));
      }
      std::vector<net_message_t> events(due.size());
      for (size_t k = 0; k < due.size(); ++k) {
        events[k] = {};
        events[k].sender = net_id_make(NET_ID_STEAM, due[k].from);
        events[k].channel = NET_TRANSFER_CHANNEL;
        events[k].data = due[k].bytes.data();
        events[k].size = (u32)due[k].bytes.size();
      }
      const u64 before = heap.count;
      const auto t0 = std::chrono::steady_clock::now();
      for (const net_message_t& e : events) net_transfer_on_message(m->transfer, &e);
      net_transfer_update(m->transfer, 1.0f / 60.0f);
      const auto t1 = std::chrono::steady_clock::now();
      *allocations += heap.count - before;
      seconds = std::chrono::duration<f64>(t1 - t0).count();
      transfer_network_flush(&world, i);
    }
    world.tick++;
    return seconds;
  }
};

void timed_tick(benchmark::State& state, i32 machine) {
  timed_world_t w;
  u64 allocations = 0;
  std::vector<f64> ticks;
  ticks.reserve((size_t)state.max_iterations);
  for (auto _ : state) {
    const f64 seconds = w.tick(machine, &allocations);
    ticks.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  std::sort(ticks.begin(), ticks.end());
  state.counters["p99_us"] = ticks[ticks.size() * 99 / 100] * 1e6;
  // The receiver's buffer is made inside its timed work, once per transfer.
  state.counters["allocs_per_tick"] = benchmark::Counter((double)allocations / (double)state.iterations());
  // Every slot of a transfer: the sender's copy and three receive buffers.
  state.counters["allocs_per_transfer"] =
      benchmark::Counter((double)(w.heap.count - 4) / (double)(w.transfers * 4));  // the four objects excluded
}

void BM_SenderTick_2MiBToThree(benchmark::State& state) { timed_tick(state, 0); }
void BM_RecipientTick_2MiBToThree(benchmark::State& state) { timed_tick(state, 1); }

BENCHMARK(BM_TicksToDeliver2MiB)
    ->ArgNames({"recipients", "loss", "latency"})
    ->ArgsProduct({{1, 3}, {0, 5}, {1, 5}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SenderTick_2MiBToThree)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecipientTick_2MiBToThree)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
