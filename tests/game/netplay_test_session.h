// An online session record for tests that need one in s_netplay. The record
// is over 35 MB, so it cannot sit on a test's stack: this makes a real one,
// zero-filled on the heap with its rollback context, transfer and listener,
// as a debug-rollback session (which never times out) read from the keyboard.
//
//     test_netplay_session_t online;        // s_netplay stays as it was
//     s_netplay = online.session;
//     ...
//     s_netplay = nullptr;                  // the destructor frees the record
//
// A test whose game tick ends the session (the tick destroys it) sets
// `session` to null so that the destructor leaves it alone.
#pragma once

#include <string.h>

#include "harness.h"
#include "net/net.h"
#include "online/netplay.h"
#include "online/netplay_session.h"
#include "online/rollback_sound.h"
#include "players/players.h"

struct test_netplay_session_t {
  netplay_session_t* session;
  test_netplay_session_t() {
    const netplay_callbacks_t callbacks = {};
    const netplay_start_t start = {NETPLAY_KIND_DEBUG_ROLLBACK, (u32)PLAYER_DEVICE_KEYBOARD, -1, 8, &callbacks};
    session = netplay_session_create(&start);
  }
  ~test_netplay_session_t() {
    if (s_netplay == session) s_netplay = nullptr;
    if (session) netplay_session_destroy(session);
  }
  test_netplay_session_t(const test_netplay_session_t&) = delete;
  test_netplay_session_t& operator=(const test_netplay_session_t&) = delete;
};

// The online session's virtual voice table as a saved state's header carries
// it: saved and put back around a rollback a test plays by hand.
struct voice_table_t {
  u64 bits[ROLLBACK_VOICE_WORDS];
  rollback_voice_t voices[ROLLBACK_VOICES];
};
inline void voice_table_save(voice_table_t* t) {
  memcpy(t->bits, s_rollback_voice_bits, sizeof t->bits);
  memcpy(t->voices, s_rollback_voices, sizeof t->voices);
}
inline void voice_table_load(const voice_table_t& t) {
  memcpy(s_rollback_voice_bits, t.bits, sizeof t.bits);
  memcpy(s_rollback_voices, t.voices, sizeof t.voices);
}

// Leaves the lobby a session made, as the menu's leave does, so that the
// next session of the process makes one of its own instead of finding this
// one. A create or join still on its way is answered first: its answer would
// put the service back into a lobby after the leave. True once the network
// service is in no lobby (at once when it was in none).
inline bool test_net_leave_lobby() {
  for (i32 i = 0; i < 30; ++i) {
    if (s_net->lobby_state != NET_LOBBY_CREATING && s_net->lobby_state != NET_LOBBY_JOINING) break;
    harness_ticks(1);
  }
  if (s_net->lobby_state == NET_LOBBY_NONE) return true;
  net_add_command(s_net, (i32)NET_CMD_LEAVE_LOBBY, NET_COMMAND_HEADER_SIZE);
  s_net->net_state = NET_STATE_LEAVING;
  for (i32 i = 0; i < 30 && s_net->lobby_state != NET_LOBBY_NONE; ++i) harness_ticks(1);
  return s_net->lobby_state == NET_LOBBY_NONE;
}
