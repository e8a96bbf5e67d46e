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

#include "online/netplay.h"
#include "online/netplay_session.h"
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
