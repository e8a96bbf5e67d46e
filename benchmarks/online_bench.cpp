// The worst tick of an online session on the canyon stage holding the state
// benchmarks' full world, with three machines' inputs: a rollback loads the
// saved state of a frame eight frames back and runs those eight frames again,
// each saved with its checksum, then the tick saves one more and plays the
// eight confirmed frames' sounds on the mixer. Each frame plays six sounds on
// the rollback-safe layer's virtual voices (a loop among them) and stops the
// six of the frame before, and every advance flushes the layer's voices. The
// time of the whole tick, and the shares of the load, the frames, the saves
// and the confirmed sounds as counters (µs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_full_world.h"
#include "core/hash.h"
#include "net/net.h"
#include "online/netplay_session.h"
#include "online/rollback_sound.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

using clock_type = std::chrono::steady_clock;

f64 micros(clock_type::duration d) { return std::chrono::duration<f64, std::micro>(d).count(); }

const i32 k_peers = 3;
const i32 k_frame_sounds = 6;

// Three machines of one player each, this one first: colours 0, 1 and 2.
void three_peers(netplay_session_t* session) {
  session->peer_count = k_peers;
  for (i32 i = 0; i < k_peers; ++i) {
    netplay_peer_t& p = session->peers[i];
    net_id_t id = s_net->own_id;
    if (i > 0) {
      id = net_id_t{};
      id.kind = NET_ID_OFFLINE;
      id.value = 100 + (u64)i;
    }
    p.identity = id;
    p.id_hash = hash_bytes(0, &id, (u32)sizeof(net_id_t));
    p.colour_bits = 1u << i;
    p.local_map[0] = {(u8)(NETPLAY_MAP_USED | i), (i8)(i == 0 ? PLAYER_DEVICE_KEYBOARD : -1)};
    p.connected = 1;
  }
  session->colour_mask = (1u << k_peers) - 1;
}

// A frame's inputs: every machine's player walks and presses a button that changes each frame.
void frame_inputs(netplay_input_t* inputs, i32 frame) {
  for (i32 i = 0; i < k_peers; ++i) {
    inputs[i] = netplay_input_t{};
    inputs[i].players[0].buttons = (u32)((frame + i) & 7) | (u32)(i + 1) << 8;
    inputs[i].players[0].edges = (u32)(frame & 1);
  }
}

// The sounds of the frame just advanced, recorded as inside its advance:
// six plays, and stops of the previous frame's six.
void frame_sounds(netplay_session_t* session, const sound_event_t* events[2], u64 voices[k_frame_sounds]) {
  s_game.frame -= 1;
  session->advancing = 1;
  for (i32 k = 0; k < k_frame_sounds; ++k) {
    if (voices[k]) netplay_virtual_voice_stop(voices[k]);
    voices[k] = sound_play(events[k == 0 ? 1 : 0], nullptr);
  }
  session->advancing = 0;
  s_game.frame += 1;
}

void BM_WorstOnlineTick(benchmark::State& state) {
  bench_full_world();
  const netplay_start_t start = {NETPLAY_KIND_DEBUG_ROLLBACK, (u32)PLAYER_DEVICE_KEYBOARD, -1, 8, nullptr};
  netplay_session_t* session = netplay_session_create(&start);
  three_peers(session);
  s_netplay = session;
  const sound_event_t* events[2] = {sound_find("sfx_online_one_second"), sound_find("sfx_online_hum_loop")};
  if (!events[0] || !events[1]) abort();
  u64 voices[k_frame_sounds] = {};

  u8* buffer;
  i32 length, checksum;
  const i32 first = 100;
  s_game.frame = (u32)first;
  rollback_save_state(&buffer, &length, &checksum, first, session);
  netplay_input_t inputs[k_peers];
  f64 load_us = 0, frames_us = 0, saves_us = 0, sounds_us = 0;
  u32 commands = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    rollback_load_state(session->save_states[first % NETPLAY_SAVE_SLOTS].data,
                        (i32)session->save_states[first % NETPLAY_SAVE_SLOTS].length, session);
    const auto t1 = clock_type::now();
    for (i32 f = 1; f <= 8; ++f) {
      frame_inputs(inputs, first + f);
      const auto a = clock_type::now();
      rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, true, session);
      frame_sounds(session, events, voices);
      const auto b = clock_type::now();
      rollback_save_state(&buffer, &length, &checksum, first + f, session);
      frames_us += micros(b - a);
      saves_us += micros(clock_type::now() - b);
    }
    const auto t2 = clock_type::now();
    rollback_save_state(&buffer, &length, &checksum, first + 9, session);
    const auto t3 = clock_type::now();
    for (i32 f = 0; f < 8; ++f) {
      netplay_sound_frame_t* slot = &session->sound_frames[(u32)(first + f) % NETPLAY_SAVE_SLOTS];
      commands += slot->count;
      rollback_sounds_execute(slot);
      slot->count = 0;
    }
    sounds_us += micros(clock_type::now() - t3);
    saves_us += micros(t3 - t2);
    load_us += micros(t1 - t0);
  }
  const f64 n = (f64)state.iterations();
  state.counters["load_us"] = load_us / n;
  state.counters["frames_us"] = frames_us / n;
  state.counters["saves_us"] = saves_us / n;
  state.counters["sounds_us"] = sounds_us / n;
  state.counters["sound_commands"] = (f64)commands / n;
  state.counters["state_bytes"] = (f64)length;
  state.counters["failed"] = session->result != NETPLAY_RESULT_OK ? 1 : 0;
  rollback_sounds_clear_frame();
  sound_stop_all_sfx();
  s_netplay = nullptr;
  netplay_session_destroy(session);
}
BENCHMARK(BM_WorstOnlineTick)->Unit(benchmark::kMillisecond);

}  // namespace
