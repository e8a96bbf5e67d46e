// Rollback at full load, with three machines' inputs.
//
// The worst tick of an online session on the canyon stage in its busiest
// fight (the full-frame benchmarks' scene: six heroes, 64 enemies, 210 props,
// every effect pool and the particle system full): a rollback loads the
// saved state of a frame eight frames back and runs those eight frames again,
// each saved, then the tick saves one more and plays the eight confirmed
// frames' sounds on the mixer. One of the nine saves is a frame peers compare
// and so hashed. Each frame plays six sounds on the rollback-safe layer's
// virtual voices (a loop among them) and stops the six of the frame before,
// and every advance flushes the layer's voices. The time of the whole tick,
// and the shares of the load, the frames, the saves and the confirmed sounds
// as counters (µs).
//
// Then how many frames re-simulated with their saves fit beside one drawn
// frame in a 60th of a second, in the brawler's scene above (argument 0) and
// in the vehicle mode's (1: its first online level with every object and
// projectile slot live, 3,000 and 5,000, in front of the camera). Each round
// loads the state of frame 95, runs eight frames again with their saves (the
// frame of 100 among them, hashed for the peers), then loads that state again
// and runs the drawn frame: the tick and the draw as the full-frame benchmark
// measures them. The effects that no state holds are filled again before
// each round, untimed. Counters, medians of the main thread's processor time
// in milliseconds: "load", "resim" (one frame run again with its save),
// "save" (its save alone), "drawn" (the drawn frame) and "fits", the frames
// re-simulated that fit in 16.7 ms beside one load and one drawn frame; and
// the commands the drawn frame recorded ("commands") and those the renderer
// refused ("refused", which must be 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_full_frame.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "gfx/gfx.h"
#include "net/net.h"
#include "online/netplay_session.h"
#include "online/rollback_sound.h"
#include "platform/app_desc.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "players/players.h"
#include "shell/app.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

using clock_type = std::chrono::steady_clock;

f64 micros(clock_type::duration d) { return std::chrono::duration<f64, std::micro>(d).count(); }

const i32 k_peers = 3;
const i32 k_frame_sounds = 6;
const i32 k_rerun = 8;
const i32 k_first = 95;  // frames 96 to 104 are saved: 100 is one the peers compare
const f64 k_tick_ms = 1000.0 / 60.0;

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

netplay_session_t* three_peer_session() {
  const netplay_start_t start = {NETPLAY_KIND_DEBUG_ROLLBACK, (u32)PLAYER_DEVICE_KEYBOARD, -1, 8, nullptr};
  netplay_session_t* session = netplay_session_create(&start);
  three_peers(session);
  return session;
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

const netplay_state_slot_t& slot_of(netplay_session_t* session, i32 frame) {
  return session->save_states[(u32)frame % NETPLAY_SAVE_SLOTS];
}

void load_frame(netplay_session_t* session, i32 frame) {
  rollback_load_state(slot_of(session, frame).data, (i32)slot_of(session, frame).length, session);
}

void save_frame(netplay_session_t* session, i32 frame) {
  u8* buffer;
  i32 length, checksum;
  rollback_save_state(&buffer, &length, &checksum, frame, session);
}

void BM_WorstOnlineTick(benchmark::State& state) {
  bench_full_frame_start();
  bench_place_crowd();
  bench_fill_every_effect();
  netplay_session_t* session = three_peer_session();
  s_netplay = session;
  const sound_event_t* events[2] = {sound_find("sfx_online_one_second"), sound_find("sfx_online_hum_loop")};
  if (!events[0] || !events[1]) abort();
  u64 voices[k_frame_sounds] = {};

  s_game.frame = (u32)k_first;
  save_frame(session, k_first);
  netplay_input_t inputs[k_peers];
  f64 load_us = 0, frames_us = 0, saves_us = 0, sounds_us = 0;
  u32 commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench_fill_every_effect();
    state.ResumeTiming();
    const auto t0 = clock_type::now();
    load_frame(session, k_first);
    const auto t1 = clock_type::now();
    for (i32 f = 1; f <= k_rerun; ++f) {
      frame_inputs(inputs, k_first + f);
      const auto a = clock_type::now();
      rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, true, session);
      frame_sounds(session, events, voices);
      const auto b = clock_type::now();
      save_frame(session, k_first + f);
      frames_us += micros(b - a);
      saves_us += micros(clock_type::now() - b);
    }
    const auto t2 = clock_type::now();
    save_frame(session, k_first + k_rerun + 1);
    const auto t3 = clock_type::now();
    for (i32 f = 0; f < k_rerun; ++f) {
      netplay_sound_frame_t* slot = &session->sound_frames[(u32)(k_first + f) % NETPLAY_SAVE_SLOTS];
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
  state.counters["state_bytes"] = (f64)slot_of(session, k_first).length;
  state.counters["failed"] = session->result != NETPLAY_RESULT_OK ? 1 : 0;
  rollback_sounds_clear_frame();
  sound_stop_all_sfx();
  s_netplay = nullptr;
  netplay_session_destroy(session);
  fx_pools_reset();
  particles_reset();
  actor_pools_clear();
}
BENCHMARK(BM_WorstOnlineTick)->Unit(benchmark::kMillisecond);

// ---- frames that fit beside a drawn one -----------------------------------------------

// Six players in the vehicle mode's first online level, its gameplay
// running, then every object slot live in front of the camera (rocks, which
// tumble and draw a scaled sprite each) and every projectile slot live
// (shots and drawn effects of every kind, old enough to stay).
void vehicle_scene() {
  bench_full_frame_start();
  players_reset();
  for (u32 slot = 0; slot < PLAYER_COUNT; ++slot) {
    player_t* p = &s_players[slot];
    p->joined = 1;
    p->colour = slot;
    p->health = 100.0f;
    p->lives = 2;
    ++s_player_count;
  }
  s_game.rng_state = GAME_RNG_SEED;
  game_set_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_MENTOR, TRANSITION_INSTANT, 0);
  if (!harness_ticks_until([] { return !s_game.transition_active && ss_gameplay_active(); })) abort();
  const mcam_t& cam = s_mcam[0];
  const i32 k_rock = 35;  // a tumbling rock: one scaled sprite a frame
  i32 objects = 0, projectiles = 0;
  for (i32 i = 0; mobj_spawn(k_rock, 0, cam.x + (f32)(i % 60) * 20 - 600, cam.y - 300 - (f32)(i / 60) * 20, cam.z - 200,
                             0, 0, 0, 0) >= 0;
       ++i) {
    ++objects;
  }
  const i32 kinds[] = {BULLET_DUST, BULLET_SMOKE_GREY, BULLET_SMOKE_SPARKS, BULLET_FIRE_ORANGE, BULLET_EXPLOSION_SILENT,
                       BULLET_EXPLOSION_LARGE_SILENT, BULLET_COLUMN_TINTED, BULLET_GROUND_PATCH, BULLET_SHOT};
  for (i32 i = 0; projectiles < BULLET_CAPACITY; ++i) {
    const i32 type = kinds[i % 9];
    const i32 s = bullet_fire(type, 10, cam.x + (f32)(i % 40) * 20 - 400, cam.y - 100 - (f32)(i % 3800),
                              cam.z - 20, 0, -1, 0, 1, type == BULLET_SHOT ? i % 6 : -1);
    if (s < 0) break;
    s_bullets[s].state = 2;
    s_bullets[s].age = 1000;
    ++projectiles;
  }
  // The level's own few objects hold the rest of the object pool.
  if (objects < MOBJ_CAPACITY - 10 || projectiles < BULLET_CAPACITY) abort();
}

f64 median(std::vector<f64>* samples) {
  std::sort(samples->begin(), samples->end());
  return samples->empty() ? 0 : (*samples)[samples->size() / 2];
}

void BM_RollbackFramesFit(benchmark::State& state) {
  const bool vehicle = state.range(0) != 0;
  if (vehicle) {
    vehicle_scene();
  } else {
    bench_full_frame_start();
    bench_place_crowd();
    bench_fill_every_effect();
  }
  netplay_session_t* session = three_peer_session();
  s_game.frame = (u32)k_first;
  s_netplay = session;
  save_frame(session, k_first);
  s_netplay = nullptr;
  netplay_input_t inputs[k_peers];
  std::vector<f64> load, resim, save, drawn;
  u32 commands = 0;
  for (auto _ : state) {
    if (!vehicle) bench_fill_every_effect();
    s_netplay = session;
    f64 c = bench_thread_cpu_ms();
    load_frame(session, k_first);
    load.push_back(bench_thread_cpu_ms() - c);
    for (i32 f = 1; f <= k_rerun; ++f) {
      frame_inputs(inputs, k_first + f);
      c = bench_thread_cpu_ms();
      rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, true, session);
      const f64 advanced = bench_thread_cpu_ms();
      save_frame(session, k_first + f);
      const f64 saved = bench_thread_cpu_ms();
      resim.push_back(saved - c);
      save.push_back(saved - advanced);
    }
    rollback_sounds_clear_frame();
    load_frame(session, k_first);
    s_netplay = nullptr;
    c = bench_thread_cpu_ms();
    harness_ticks(1);
    const f64 ticked = bench_thread_cpu_ms();
    commands = 0;
    for (u32 q = 0; q < DRAW_QUEUE_COUNT; ++q) {
      if (const render_list_t* list = render_queue_get(q)) commands += list->count;
    }
    const f64 counted = bench_thread_cpu_ms();
    s_app_desc->draw(s_app_desc);
    drawn.push_back(ticked - c + bench_thread_cpu_ms() - counted);
    gfx_wait_idle();
  }
  const f64 load_ms = median(&load), resim_ms = median(&resim), drawn_ms = median(&drawn);
  state.counters["load"] = load_ms;
  state.counters["resim"] = resim_ms;
  state.counters["save"] = median(&save);
  state.counters["drawn"] = drawn_ms;
  state.counters["fits"] = (k_tick_ms - drawn_ms - load_ms) / resim_ms;
  state.counters["state_bytes"] = (f64)slot_of(session, k_first).length;
  state.counters["commands"] = (f64)commands;
  state.counters["refused"] = (f64)s_app.renderer->refused_last_frame;
  state.counters["failed"] = session->result != NETPLAY_RESULT_OK ? 1 : 0;
  sound_stop_all_sfx();
  netplay_session_destroy(session);
  if (vehicle) {
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2, true);
  }
  fx_pools_reset();
  particles_reset();
  actor_pools_clear();
}
BENCHMARK(BM_RollbackFramesFit)->Arg(0)->Arg(1)->ArgName("vehicle")->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
