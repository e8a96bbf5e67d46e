// Two processes find each other's lobby through the Steam stand-in's lobby
// service, enter one peer-to-peer session through the network module's Steam
// backend and play the toy game through the glue: rollback packets go out
// with net_add_send on channel 5 and come back as events 16 into
// rollnet_inbox_push. Alongside, each sends the other 1,000 reliable messages
// on channel 4 and checks their order. Each prints "<frame> <checksum>" for
// every confirmed frame to standard output and "loads <n>" (the rollbacks it
// made) to standard error.
//
//     steam_lobby_service                             -> <port>
//     STEAM_STANDIN_LOBBY=<port> STEAM_STANDIN_FAULTS=... steam_demo 1 1800 &  // opens the lobby
//     STEAM_STANDIN_LOBBY=<port> STEAM_STANDIN_FAULTS=... steam_demo 2 1800    // finds and joins it
//
// With "stay" after the frames, player 2 then waits to be killed and player 1
// waits for its lobby's member-left and session-member-left events, printing
// "gone <uptime>" (seconds of /proc/uptime) when both have come. A process
// exits 1 when the session broke, a reliable message came out of order, or it
// took longer than two minutes.
//
// With "transfer" in place of the frames, the two play nothing: each sends the
// other a 2 MiB block by chunked transfer on channel 6, at 60 updates a
// second, and prints "transfer <ms> <hash>" to standard output once its own
// block has reached the other and the other's block has arrived with the bytes
// player <other> sends; it exits 1 when that took more than 10 s.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "core/hash.h"
#include "net/net.h"
#include "net/net_steam.h"
#include "online/net_transfer.h"
#include "opt/steam/steam.h"
#include "platform/platform.h"
#include "rollnet/rollnet.h"
#include "demo_loop.h"
#include "toy_game.h"

namespace {

enum { INPUT_SIZE = 28, RELIABLE_COUNT = 1000, LINGER_MS = 1500, GIVE_UP_MS = 120000 };

struct demo_t {
  toy_game_t toy;  // first: the game's user pointer
  rollnet_callbacks_t toy_callbacks;
  u8 input[INPUT_SIZE];
  u64 random;
  i32 input_frame;
  std::vector<u32> state_at;
  i32 confirmed = -1;
  i32 frames_ahead = 0;
  bool disconnected = false;
  i32 loads = 0;
  u64 peer = 0;
  u32 reliable_sent = 0;
  u32 reliable_received = 0;
  bool reliable_out_of_order = false;
  bool peer_left_lobby = false;
  bool peer_left_session = false;
} s_demo;

f64 uptime() {
  FILE* f = fopen("/proc/uptime", "r");
  f64 seconds = 0;
  if (f) {
    if (fscanf(f, "%lf", &seconds) != 1) seconds = 0;
    fclose(f);
  }
  return seconds;
}

void on_net_events(const net_event_t* events, i32 count, void*) {
  for (i32 i = 0; i < count; ++i) {
    const net_event_t& e = events[i];
    if (e.type == NET_EVENT_MESSAGE) {
      const net_message_t* m = (const net_message_t*)e.data;
      if (m->channel == 5 && rollnet_ctx) rollnet_inbox_push(m->sender.value, m->data, m->size);
      if (m->channel == 4 && m->size == 4) {
        u32 n;
        memcpy(&n, m->data, 4);
        if (n != s_demo.reliable_received) s_demo.reliable_out_of_order = true;
        s_demo.reliable_received = n + 1;
      }
    }
    if (e.type == NET_EVENT_MEMBER_LEFT && ((const net_user_left_t*)e.data)->id.value == s_demo.peer) {
      s_demo.peer_left_lobby = true;
    }
    if (e.type == NET_EVENT_SESSION_MEMBER_LEFT && ((const net_user_left_t*)e.data)->id.value == s_demo.peer) {
      s_demo.peer_left_session = true;
    }
  }
}

// One application tick of the network: Steam's callbacks, then the module's frame step.
void net_tick() {
  SteamAPI_RunCallbacks();
  net_frame_step(s_net, 1.0f / 60.0f);
}

// Ticks until `done` holds; false after the give-up time.
template <typename F>
bool tick_until(F done, u32 start) {
  while (!done()) {
    if ((u32)(platform_clock() * 1000.0) - start > GIVE_UP_MS) return false;
    net_tick();
    platform_sleep(1);
  }
  return true;
}

void demo_send(const u8* message, i32 length, u64 destination, void*) {
  const net_id_t to = net_id_make(NET_ID_STEAM, destination);
  net_add_send(s_net, &to, 0, 5, message, (u32)length);
}

void demo_read_local_input(i32, u8* out, i32 size, void*) {
  while (s_demo.input_frame < s_demo.toy.state.frame) {
    s_demo.random = s_demo.random * 6364136223846793005ull + 1442695040888963407ull;
    u32 bit = (u32)(s_demo.random >> 33) % (INPUT_SIZE * 8);
    s_demo.input[bit / 8] ^= (u8)(1u << (bit % 8));
    s_demo.input_frame++;
  }
  memcpy(out, s_demo.input, (size_t)(size < INPUT_SIZE ? size : INPUT_SIZE));
}

void demo_advance(const u8* inputs, i32 length, i32 flags, bool in_rollback, void* user) {
  s_demo.toy_callbacks.advance_frame(inputs, length, flags, in_rollback, user);
  size_t frame = (size_t)s_demo.toy.state.frame;
  if (s_demo.state_at.size() <= frame) s_demo.state_at.resize(frame + 1);
  s_demo.state_at[frame] = (u32)toy_checksum(&s_demo.toy.state);
}

bool demo_load(const u8* buffer, i32 length, void* user) {
  s_demo.loads++;
  return s_demo.toy_callbacks.load_game_state(buffer, length, user);
}

void demo_on_event(const rollnet_event_t* event, void*) {
  if (event->type == ROLLNET_EVENT_CONFIRMED_FRAME) s_demo.confirmed = event->frame;
  if (event->type == ROLLNET_EVENT_TIMESYNC) s_demo.frames_ahead = event->frames_ahead;
  if (event->type == ROLLNET_EVENT_DISCONNECTED) s_demo.disconnected = true;
}

// Player 1 opens a public lobby of two and publishes the session; player 2
// searches until it finds a lobby, joins it and asks for the session. Both
// return the other's SteamID, 0 when it did not come about.
u64 meet(i32 player, u32 start) {
  net_identify_t identify = {};
  net_identify(&identify);
  s_net->net_state = NET_STATE_IDENTIFYING;
  if (!tick_until([] { return s_net->net_state == NET_STATE_READY; }, start)) return 0;
  if (player == 1) {
    const i32 create[3] = {2, 2, 0};
    net_add_command_payload(s_net, NET_CMD_CREATE_LOBBY, create, sizeof create);
    s_net->lobby_state = NET_LOBBY_CREATING;
    if (!tick_until([] { return s_net->lobby_state == NET_LOBBY_IN; }, start)) return 0;
    net_publish_t publish = {1, 0, 0, nullptr};
    net_publish_session(&publish);
    if (!tick_until([] { return s_net->session_state == NET_SESSION_IN && s_net->session_count == 2; }, start)) return 0;
  } else {
    while (s_net->lobby_list_count == 0) {
      const u8 search[8] = {};
      net_add_command_payload(s_net, NET_CMD_SEARCH_LOBBIES, search, sizeof search);
      s_net->lobby_list_pending = 1;
      if (!tick_until([] { return s_net->lobby_list_pending == 0; }, start)) return 0;
      for (int i = 0; i < 50 && s_net->lobby_list_count == 0; ++i) net_tick(), platform_sleep(1);
    }
    net_join_t join = {s_net->lobby_list[0].lobby, nullptr};
    net_join_lobby(&join);
    if (!tick_until([] { return s_net->lobby_state != NET_LOBBY_JOINING; }, start)) return 0;
    if (s_net->lobby_state != NET_LOBBY_IN) return 0;
    if (!tick_until([] { return s_net->session_param != 0; }, start)) return 0;
    net_add_command(s_net, NET_CMD_JOIN_SESSION, 8);
    s_net->session_state = NET_SESSION_JOINING;
    if (!tick_until([] { return s_net->session_state != NET_SESSION_JOINING; }, start)) return 0;
    if (s_net->session_state != NET_SESSION_IN) return 0;
  }
  for (i32 i = 0; i < s_net->session_count; ++i) {
    if (s_net->session_members[i].id.value != s_net->own_id.value) return s_net->session_members[i].id.value;
  }
  return 0;
}

// ---- a 2 MiB block each way ----------------------------------------------------------

enum { BLOCK_SIZE = 2097152, TRANSFER_LIMIT_MS = 10000 };

struct exchange_t {
  bool sent = false, received = false, equal = false;
  u32 hash = 0;
} s_exchange;

// The block player `player` sends.
std::vector<u8> block_of(i32 player) {
  std::vector<u8> block(BLOCK_SIZE);
  u32 x = 2654435761u * (u32)player;
  for (u8& b : block) {
    x = x * 1664525u + 1013904223u;
    b = (u8)(x >> 24);
  }
  return block;
}

void on_transfer_done(net_transfer_t*, const net_transfer_done_t* done, void* user) {
  if (done->kind == NET_TRANSFER_DONE_SENT) {
    s_exchange.sent = true;
    return;
  }
  const std::vector<u8>& expected = *(const std::vector<u8>*)user;
  s_exchange.received = true;
  s_exchange.equal = done->size == (i32)expected.size() && memcmp(done->data, expected.data(), expected.size()) == 0;
  s_exchange.hash = hash_bytes(0, done->data, (u32)done->size);
}

void on_transfer_messages(const net_event_t* events, i32 count, void* user) {
  for (i32 i = 0; i < count; ++i) {
    if (events[i].type != NET_EVENT_MESSAGE) continue;
    const net_message_t* m = (const net_message_t*)events[i].data;
    if (m->channel == NET_TRANSFER_CHANNEL) net_transfer_on_message((net_transfer_t*)user, m);
  }
}

// Sends this player's block to the other and receives the other's, one tick
// every 1/60 s; true when both arrived whole within the limit.
bool exchange_blocks(i32 player) {
  const std::vector<u8> mine = block_of(player), theirs = block_of(3 - player);
  net_transfer_t* t = net_transfer_create(BLOCK_SIZE, on_transfer_done, (void*)&theirs, nullptr);
  net_add_listener(on_transfer_messages, t);
  const net_id_t peer = net_id_make(NET_ID_STEAM, s_demo.peer);
  const net_transfer_request_t request = {mine.data(), BLOCK_SIZE, &peer, 1};
  const u32 start = (u32)(platform_clock() * 1000.0);
  bool ok = net_transfer_send(t, &request) == 0;
  u32 now = start, done_at = 0;
  for (u32 tick = 0; ok; ++tick) {
    now = (u32)(platform_clock() * 1000.0);
    if (now - start > TRANSFER_LIMIT_MS) break;
    if (s_exchange.sent && s_exchange.received && !done_at) done_at = now;
    if (done_at && now - done_at > LINGER_MS) break;  // the other may still wait for our answers
    net_tick();
    net_transfer_update(t, 1.0f / 60.0f);
    const u32 due = start + (tick + 1) * 1000 / 60;
    now = (u32)(platform_clock() * 1000.0);
    if (due > now) platform_sleep(due - now);
  }
  net_transfer_destroy(t);
  ok = ok && done_at && s_exchange.equal;
  if (ok) {
    printf("transfer %u %08x\n", done_at - start, s_exchange.hash);
  } else {
    fprintf(stderr, "steam_demo %d: sent %d, received %d, equal %d after %u ms\n", player, s_exchange.sent,
            s_exchange.received, s_exchange.equal, now - start);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && strcmp(argv[3], "stay") != 0)) {
    fprintf(stderr, "usage: steam_demo <player 1|2> <frames> [stay]\n       steam_demo <player 1|2> transfer\n");
    return 2;
  }
  const i32 player = atoi(argv[1]);
  const bool transfer = strcmp(argv[2], "transfer") == 0;
  const i32 frames = transfer ? 0 : atoi(argv[2]);
  const bool stay = argc == 4;
  if ((player != 1 && player != 2) || (!transfer && frames < 1)) return 2;

  platform_init();
  while (platform_clock() < 0.002) platform_sleep(1);
  steam_standin_settings_t settings = {STEAM_APP_ID, nullptr, "/nonexistent", 0, getenv("STEAM_STANDIN_LOBBY"),
                                       player == 1 ? "one" : "two", getenv("STEAM_STANDIN_FAULTS"), nullptr, nullptr};
  steam_standin_configure(&settings);
  if (!SteamAPI_Init() || !steam_standin_lobby_connected()) {
    fprintf(stderr, "steam_demo %d: no lobby service\n", player);
    return 1;
  }
  const net_config_t config = {NET_BACKEND_STEAM};
  net_init(&config);
  net_listeners()->next_id = 1;
  net_add_listener(on_net_events, nullptr);

  const u32 start = (u32)(platform_clock() * 1000.0);
  s_demo.peer = meet(player, start);
  if (!s_demo.peer) {
    fprintf(stderr, "steam_demo %d: the session did not come about\n", player);
    return 1;
  }
  if (transfer) {
    const bool ok = exchange_blocks(player);
    net_shutdown();
    SteamAPI_Shutdown();
    return ok ? 0 : 1;
  }
  const u64 ids[2] = {player == 1 ? s_net->own_id.value : s_demo.peer, player == 1 ? s_demo.peer : s_net->own_id.value};

  toy_init(&s_demo.toy, 2, INPUT_SIZE);
  s_demo.random = 1000 + (u64)player;
  s_demo.toy_callbacks = toy_game_callbacks(&s_demo.toy);
  rollnet_callbacks_t cb = s_demo.toy_callbacks;
  cb.send = demo_send;
  cb.read_local_input = demo_read_local_input;
  cb.advance_frame = demo_advance;
  cb.load_game_state = demo_load;
  cb.on_event = demo_on_event;
  rollnet_init();
  rollnet_start_params_t params = {};
  params.game_name = "ORRIN";
  params.num_players = 2;
  params.input_size = INPUT_SIZE;
  params.num_entries = 2;
  params.id_hashes = ids;
  params.local_id_hash = s_net->own_id.value;
  params.max_prediction = 8;
  params.frame_delay = 2;
  params.disconnect_timeout = 5000;
  params.disconnect_notify_start = 2000;
  rollnet_start(params, cb);

  const net_id_t peer = net_id_make(NET_ID_STEAM, s_demo.peer);
  u32 done_at = 0;
  i32 next_print = 0;
  i32 wait_counter = 0;
  for (;;) {
    const u32 now = (u32)(platform_clock() * 1000.0);
    if (now - start > GIVE_UP_MS || s_demo.disconnected || s_demo.reliable_out_of_order) break;
    if (done_at && now - done_at > LINGER_MS && s_demo.reliable_received == RELIABLE_COUNT) break;

    if (s_demo.reliable_sent < RELIABLE_COUNT && s_demo.reliable_sent <= (u32)s_demo.toy.state.frame) {
      net_add_send(s_net, &peer, 1, 4, &s_demo.reliable_sent, 4);
      s_demo.reliable_sent++;
    }
    net_tick();
    if (demo_time_sync_step(&s_demo.frames_ahead, &wait_counter)) {
      toy_tick(&s_demo.toy);
    } else {
      platform_sleep(1);
    }
    // Frame f is final once confirmed.
    next_print = demo_print_confirmed(next_print, frames, s_demo.confirmed, s_demo.state_at);
    if (next_print == frames && !done_at) done_at = now;
  }
  fflush(stdout);
  fprintf(stderr, "loads %d\n", s_demo.loads);
  bool ok = next_print == frames && !s_demo.reliable_out_of_order && s_demo.reliable_received == RELIABLE_COUNT;
  if (!ok) {
    fprintf(stderr, "steam_demo %d: %d of %d frames confirmed, %u of %d reliable messages%s%s\n", player, next_print,
            frames, s_demo.reliable_received, RELIABLE_COUNT, s_demo.reliable_out_of_order ? ", out of order" : "",
            s_demo.disconnected ? ", peer disconnected" : "");
  }
  if (ok && stay) {
    fprintf(stderr, "ready\n");
    if (player == 2) {
      for (;;) pause();  // until killed
    }
    const bool gone = tick_until([] { return s_demo.peer_left_lobby && s_demo.peer_left_session; }, start);
    if (gone) fprintf(stderr, "gone %.2f\n", uptime());
    ok = gone;
  }
  rollnet_shutdown();
  net_shutdown();
  SteamAPI_Shutdown();
  return ok ? 0 : 1;
}
