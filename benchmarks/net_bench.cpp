// The network module's frame step on the offline backend: a tick with 100
// queued sends of 1,024 bytes (a chunked transfer's worth) and two listeners
// that look at every message, as the online session's dispatch does. The
// step alone (the sends queued while the timer is paused), and the tick's
// whole network work (queuing included). Then the Steam backend's step over
// the Steam stand-in's own lobby world, with a rollback tick during a
// transfer waiting with Steam: 100 messages of 545 bytes and 40 of 1,047 from
// the other member of the session; the step alone, and with the stand-in's
// callback run that takes them in.
//
//     build/release/benchmarks/net_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lobby_wire.h"
#include "net/net.h"
#include "steam_standin.h"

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

// A session of two in this process's lobby world: the user owns the lobby, a
// scripted member sends the tick's messages on channel 5.
struct bench_steam_t {
  u64 sums[2] = {};
  int32_t member = -1;
  std::string frames;  // the member's messages of one tick

  bench_steam_t() {
    steam_standin_settings_t settings = {700010, nullptr, "/nonexistent", 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    steam_standin_configure(&settings);
    SteamAPI_Init();
    const net_config_t config = {NET_BACKEND_STEAM};
    net_init(&config);
    net_add_command(s_net, NET_CMD_IDENTIFY, 160);
    tick();
    const i32 create[3] = {2, 2, 0};
    net_add_command_payload(s_net, NET_CMD_CREATE_LOBBY, create, sizeof create);
    tick();
    tick();
    member = steam_standin_local_user_add("member");
    send(LOBBY_C_JOIN, [&](lobby_writer_t* w) {
      lobby_put_u64(w, 1);
      lobby_put_u64(w, s_net->lobby.id.value);
      lobby_put_text(w, "", 0);
    });
    tick();
    const SteamNetworkingIdentity identity = {k_ESteamNetworkingIdentityType_SteamID, 8, {steam_standin_local_user_id(member)}};
    SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(
        (ISteamNetworkingMessages*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(),
                                                                           STEAMNETWORKINGMESSAGES_INTERFACE_VERSION),
        &identity);
    net_add_listener(sum_messages, &sums[0]);
    net_add_listener(sum_messages, &sums[1]);
    std::vector<u8> bytes(1047);
    for (u32 i = 0; i < bytes.size(); ++i) bytes[i] = (u8)(i * 13);
    lobby_writer_t w = {};
    for (i32 i = 0; i < 140; ++i) {
      lobby_frame_begin(&w, LOBBY_C_SEND);
      lobby_put_u64(&w, s_net->own_id.value);
      lobby_put_u32(&w, 1);
      lobby_put_u32(&w, 5);
      lobby_put_bytes(&w, bytes.data(), i < 100 ? 545 : 1047);
      lobby_frame_end(&w);
    }
    frames = w.bytes;
  }
  ~bench_steam_t() {
    net_shutdown();
    SteamAPI_Shutdown();
  }
  template <typename F>
  void send(uint8_t kind, F fields) {
    lobby_writer_t w = {};
    lobby_frame_begin(&w, kind);
    fields(&w);
    lobby_frame_end(&w);
    steam_standin_local_user_send(member, w.bytes.data(), (uint32_t)w.bytes.size());
  }
  static void tick() {
    SteamAPI_RunCallbacks();
    net_frame_step(s_net, 1.0f / 60.0f);
  }
  void messages_arrive() { steam_standin_local_user_send(member, frames.data(), (uint32_t)frames.size()); }
};

void BM_NetSteamFrameStep_140Received(benchmark::State& state) {
  bench_steam_t net;
  for (auto _ : state) {
    state.PauseTiming();
    net.messages_arrive();
    SteamAPI_RunCallbacks();
    state.ResumeTiming();
    net_frame_step(s_net, 1.0f / 60.0f);
  }
  if (net.sums[0] < (u64)state.iterations() * (100 * 545 + 40 * 1047)) state.SkipWithError("messages went missing");
  benchmark::DoNotOptimize(net.sums[0] + net.sums[1]);
  state.SetBytesProcessed((i64)state.iterations() * (100 * 545 + 40 * 1047));
}

void BM_NetSteamCallbacksAndFrameStep_140Received(benchmark::State& state) {
  bench_steam_t net;
  for (auto _ : state) {
    state.PauseTiming();
    net.messages_arrive();
    state.ResumeTiming();
    bench_steam_t::tick();
  }
  if (net.sums[0] < (u64)state.iterations() * (100 * 545 + 40 * 1047)) state.SkipWithError("messages went missing");
  benchmark::DoNotOptimize(net.sums[0] + net.sums[1]);
  state.SetBytesProcessed((i64)state.iterations() * (100 * 545 + 40 * 1047));
}

BENCHMARK(BM_NetFrameStep_100Sends)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetSteamFrameStep_140Received)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetSteamCallbacksAndFrameStep_140Received)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetQueueAndFrameStep_100Sends)->Unit(benchmark::kMicrosecond);

}  // namespace
