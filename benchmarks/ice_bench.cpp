// The Steam stand-in's UDP paths to peers (ICE over libnice) between two
// agents of one process, joined directly on this machine's own interfaces:
// a rollback tick's transport work (three 64-byte unreliable messages sent,
// then the pump that takes them in), and the round trip of one message out
// and its echo back, which is what the path adds to a link's own delay.
//
//     build/release/benchmarks/ice_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "standin_internal.h"

namespace {

// The two ends: our agent for peer `LEFT` talks to our agent for `RIGHT`.
const uint64_t LEFT = 0x0110000100000002ull, RIGHT = 0x0110000100000003ull;
const uint32_t MESSAGE_BYTES = 64;

uint64_t s_received[2];

uint64_t other(uint64_t peer) { return peer == LEFT ? RIGHT : LEFT; }

// The address of the first candidate a signal names, which the service
// would have seen its sender at.
std::string first_address(const std::string& text) {
  const size_t line = text.find("a=candidate:");
  std::string fields[6];
  size_t at = line;
  for (std::string& f : fields) {
    const size_t space = text.find(' ', at);
    f = text.substr(at, space - at);
    at = space + 1;
  }
  return fields[4];
}

void on_signal(uint64_t peer, const void* data, uint32_t size) {
  const std::string text((const char*)data, size);
  standin_ice_remote(other(peer), first_address(text).c_str(), (const uint8_t*)data, size);
}

void on_receive(uint64_t peer, const uint8_t*, uint32_t) { ++s_received[peer == LEFT ? 0 : 1]; }

struct bench_paths_t {
  bool ready = false;
  bench_paths_t() {
    // Any numeric STUN address: none answers on this port, and the host candidates join the two.
    if (!standin_ice_start("stun=127.0.0.1:9", 0x0110000100000001ull, on_signal, on_receive)) return;
    standin_ice_open(LEFT, nullptr);
    standin_ice_open(RIGHT, nullptr);
    const uint8_t probe[1] = {0};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready && std::chrono::steady_clock::now() < give_up) {
      standin_ice_pump();
      ready = standin_ice_send(LEFT, probe, 1) && standin_ice_send(RIGHT, probe, 1);
    }
  }
  ~bench_paths_t() { standin_ice_stop(); }

  // Pumps until `side` has received `count` in all.
  void wait(int side, uint64_t count) {
    while (s_received[side] < count) standin_ice_pump();
  }
};

void BM_IcePathTick_3Messages(benchmark::State& state) {
  bench_paths_t paths;
  if (!paths.ready) {
    state.SkipWithError("no UDP path between the two agents");
    return;
  }
  uint8_t message[MESSAGE_BYTES] = {};
  for (auto _ : state) {
    const uint64_t before = s_received[1];
    for (int i = 0; i < 3; ++i) standin_ice_send(LEFT, message, MESSAGE_BYTES);
    paths.wait(1, before + 3);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * 3);
}

void BM_IcePathRoundTrip(benchmark::State& state) {
  bench_paths_t paths;
  if (!paths.ready) {
    state.SkipWithError("no UDP path between the two agents");
    return;
  }
  uint8_t message[MESSAGE_BYTES] = {};
  for (auto _ : state) {
    standin_ice_send(LEFT, message, MESSAGE_BYTES);
    paths.wait(1, s_received[1] + 1);
    standin_ice_send(RIGHT, message, MESSAGE_BYTES);
    paths.wait(0, s_received[0] + 1);
  }
}

}  // namespace

BENCHMARK(BM_IcePathTick_3Messages);
BENCHMARK(BM_IcePathRoundTrip);
