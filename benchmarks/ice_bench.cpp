// The Steam stand-in's UDP paths to peers (ICE over libnice) between two
// agents of one process, on the loopback address alone: a rollback tick's
// transport work over a direct path (three 64-byte unreliable messages sent,
// then the pump that takes them in), and the round trip of one message out
// and its echo back, what a path adds to a link's own delay, over a direct
// path and through a TURN relay (coturn, which the benchmark starts on
// 127.0.0.1 and ends).
//
//     build/release/benchmarks/ice_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "standin_internal.h"

namespace {

// The two ends: our agent for peer LEFT talks to our agent for RIGHT.
const uint64_t LEFT = 0x0110000100000002ull, RIGHT = 0x0110000100000003ull;
const uint32_t MESSAGE_BYTES = 64;

uint64_t s_received[2];

uint64_t other(uint64_t peer) { return peer == LEFT ? RIGHT : LEFT; }

// Each end hands its signal to the other as the service would, seen at the loopback address.
void on_signal(uint64_t peer, const void* data, uint32_t size) {
  standin_ice_remote(other(peer), "127.0.0.1", (const uint8_t*)data, size);
}

void on_receive(uint64_t peer, const uint8_t*, uint32_t) { ++s_received[peer == LEFT ? 0 : 1]; }

// A free UDP port of 127.0.0.1 (free when this returns).
uint16_t free_port() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  bind(fd, (const sockaddr*)&a, sizeof a);
  getsockname(fd, (sockaddr*)&a, &size);
  close(fd);
  return ntohs(a.sin_port);
}

// coturn on 127.0.0.1, relaying between loopback peers, for as long as it lives.
struct bench_relay_t {
  pid_t pid = -1;
  uint16_t port = free_port();
  bench_relay_t() {
    pid = fork();
    if (pid == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      const std::string p = std::to_string(port);
      execlp("turnserver", "turnserver", "-n", "--listening-ip", "127.0.0.1", "--listening-port", p.c_str(), "--relay-ip",
             "127.0.0.1", "--allow-loopback-peers", "--lt-cred-mech", "--realm", "bench.test", "--user", "bench:bench",
             "--no-tls", "--no-dtls", "--no-cli", "--log-file", "/dev/null", "--no-stdout-log", (char*)nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // until it listens
  }
  ~bench_relay_t() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct bench_paths_t {
  bool ready = false;
  explicit bench_paths_t(const std::string& settings) {
    if (!standin_ice_start(settings.c_str(), 0x0110000100000001ull, on_signal, on_receive)) return;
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

// A direct path: no STUN server answers there, and the loopback host candidates join the two.
const char* const DIRECT = "stun=127.0.0.1:9,host=127.0.0.1";

void BM_IcePathTick_3Messages(benchmark::State& state) {
  bench_paths_t paths(DIRECT);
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

void round_trips(benchmark::State& state, const std::string& settings) {
  bench_paths_t paths(settings);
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

void BM_IcePathRoundTrip_Direct(benchmark::State& state) { round_trips(state, DIRECT); }

void BM_IcePathRoundTrip_TurnRelay(benchmark::State& state) {
  bench_relay_t relay;
  round_trips(state, "turn=bench:bench@127.0.0.1:" + std::to_string(relay.port) + ",relay=only,host=127.0.0.1");
}

}  // namespace

BENCHMARK(BM_IcePathTick_3Messages);
BENCHMARK(BM_IcePathRoundTrip_Direct);
BENCHMARK(BM_IcePathRoundTrip_TurnRelay)->UseRealTime();
