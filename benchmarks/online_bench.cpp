// The worst tick of an online session on the canyon stage holding the state
// benchmarks' full world: a rollback loads the saved state of a frame eight
// frames back and runs those eight frames again, each saved with its
// checksum, then the tick saves one more. The time of the whole tick, and
// the shares of the load, the frames and the saves as counters (µs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_full_world.h"
#include "core/hash.h"
#include "net/net.h"
#include "online/netplay_session.h"
#include "players/players.h"
#include "state/game_state.h"

namespace {

using clock_type = std::chrono::steady_clock;

f64 micros(clock_type::duration d) { return std::chrono::duration<f64, std::micro>(d).count(); }

void BM_WorstOnlineTick(benchmark::State& state) {
  bench_full_world();
  const netplay_start_t start = {NETPLAY_KIND_DEBUG_ROLLBACK, (u32)PLAYER_DEVICE_KEYBOARD, -1, 8, nullptr};
  netplay_session_t* session = netplay_session_create(&start);
  session->peer_count = 1;
  session->peers[0].identity = s_net->own_id;
  session->peers[0].id_hash = hash_bytes(0, &s_net->own_id, (u32)sizeof(net_id_t));
  session->peers[0].connected = 1;
  s_netplay = session;

  u8* buffer;
  i32 length, checksum;
  const i32 first = 100;
  rollback_save_state(&buffer, &length, &checksum, first, session);
  netplay_input_t inputs = {};
  f64 load_us = 0, frames_us = 0, saves_us = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    rollback_load_state(session->save_states[first % NETPLAY_SAVE_SLOTS].data,
                        (i32)session->save_states[first % NETPLAY_SAVE_SLOTS].length, session);
    const auto t1 = clock_type::now();
    for (i32 f = 1; f <= 8; ++f) {
      const auto a = clock_type::now();
      rollback_advance_frame((const u8*)&inputs, (i32)sizeof inputs, 0, true, session);
      const auto b = clock_type::now();
      rollback_save_state(&buffer, &length, &checksum, first + f, session);
      frames_us += micros(b - a);
      saves_us += micros(clock_type::now() - b);
    }
    const auto t2 = clock_type::now();
    rollback_save_state(&buffer, &length, &checksum, first + 9, session);
    saves_us += micros(clock_type::now() - t2);
    load_us += micros(t1 - t0);
  }
  const f64 n = (f64)state.iterations();
  state.counters["load_us"] = load_us / n;
  state.counters["frames_us"] = frames_us / n;
  state.counters["saves_us"] = saves_us / n;
  state.counters["state_bytes"] = (f64)length;
  state.counters["failed"] = session->result != NETPLAY_RESULT_OK ? 1 : 0;
  s_netplay = nullptr;
  netplay_session_destroy(session);
}
BENCHMARK(BM_WorstOnlineTick)->Unit(benchmark::kMillisecond);

}  // namespace
