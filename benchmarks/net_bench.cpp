// The network module's frame step on the offline backend: a tick with 100
// queued sends of 1,024 bytes (a chunked transfer's worth) and two listeners
// that look at every message, as the online session's dispatch does. The
// step alone (the sends queued while the timer is paused), and the tick's
// whole network work (queuing included).
//
//     build/release/benchmarks/net_bench
#include <benchmark/benchmark.h>

#include <vector>

#include "net/net.h"

namespace {

const i32 SEND_COUNT = 100;
const u32 SEND_BYTES = 1024;

// Adds up the size and the first and last bytes of every message.
void sum_messages(const net_event_t* events, i32 count, void* user) {
  u64 sum = 0;
  for (i32 i = 0; i < count; ++i) {
    if (events[i].type != NET_EVENT_MESSAGE) continue;
    const net_message_t* message = (const net_message_t*)events[i].data;
    sum += message->size + message->data[0] + message->data[message->size - 1];
  }
  *(u64*)user += sum;
}

struct bench_net_t {
  std::vector<u8> payload = std::vector<u8>(SEND_BYTES);
  u64 sums[2] = {};

  bench_net_t() {
    const net_config_t config = {NET_BACKEND_OFFLINE};
    net_init(&config);
    for (u32 i = 0; i < SEND_BYTES; ++i) payload[i] = (u8)(i * 7);
    net_add_command(s_net, NET_CMD_IDENTIFY, 160);
    net_frame_step(s_net, 1.0f / 60.0f);
    net_add_listener(sum_messages, &sums[0]);
    net_add_listener(sum_messages, &sums[1]);
  }
  ~bench_net_t() { net_shutdown(); }

  void queue_sends() {
    for (i32 i = 0; i < SEND_COUNT; ++i) net_add_send(s_net, &s_net->own_id, 1, 6, payload.data(), SEND_BYTES);
  }
};

void BM_NetFrameStep_100Sends(benchmark::State& state) {
  bench_net_t net;
  for (auto _ : state) {
    state.PauseTiming();
    net.queue_sends();
    state.ResumeTiming();
    net_frame_step(s_net, 1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(net.sums[0] + net.sums[1]);
  state.SetBytesProcessed((i64)state.iterations() * SEND_COUNT * SEND_BYTES);
}

void BM_NetQueueAndFrameStep_100Sends(benchmark::State& state) {
  bench_net_t net;
  for (auto _ : state) {
    net.queue_sends();
    net_frame_step(s_net, 1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(net.sums[0] + net.sums[1]);
  state.SetBytesProcessed((i64)state.iterations() * SEND_COUNT * SEND_BYTES);
}

BENCHMARK(BM_NetFrameStep_100Sends)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetQueueAndFrameStep_100Sends)->Unit(benchmark::kMicrosecond);

}  // namespace
