// The network tests' set-up: a fresh module on the offline backend for every
// test, and a listener that keeps a copy of every event it is handed.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "net/net.h"

// The FATAL line that `f` stops with, or an empty string when it does not stop.
template <typename F>
std::string fatal_line_of(F&& f) {
  try {
    f();
  } catch (const fatal_error& e) {
    return e.what();
  }
  return "";
}

// What a listener saw of one event: its type and arg, the u32 at the start of
// its data (when it has data), and for a message its sender, channel and bytes.
struct seen_event_t {
  u32 type;
  u32 arg;
  bool has_data;
  u32 word;
  net_id_t sender;
  u8 channel;
  std::string bytes;
  bool bytes_behind_record;  // the message's bytes start right behind its record
  bool releases;             // the message has a release function
};

inline std::ostream& operator<<(std::ostream& out, const seen_event_t& seen) {
  return out << "{" << seen.type << ", " << (i32)seen.arg << ", " << (seen.has_data ? (i64)seen.word : -1) << "}";
}

// Keeps every event of every call, and the calls' event counts.
struct event_recorder_t {
  std::vector<seen_event_t> events;
  std::vector<i32> call_counts;

  static void listen(const net_event_t* events, i32 count, void* user) {
    event_recorder_t* self = (event_recorder_t*)user;
    self->call_counts.push_back(count);
    for (i32 i = 0; i < count; ++i) {
      seen_event_t seen = {};
      seen.type = events[i].type;
      seen.arg = events[i].arg;
      seen.has_data = events[i].data != nullptr;
      if (seen.has_data) memcpy(&seen.word, events[i].data, sizeof seen.word);
      if (events[i].type == NET_EVENT_MESSAGE && events[i].data) {
        const net_message_t* message = (const net_message_t*)events[i].data;
        seen.sender = message->sender;
        seen.channel = message->channel;
        seen.bytes.assign((const char*)message->data, message->size);
        seen.bytes_behind_record = message->data == (const u8*)(message + 1);
        seen.releases = message->release != nullptr;
      }
      self->events.push_back(seen);
    }
  }

  void clear() {
    events.clear();
    call_counts.clear();
  }
};

struct NetTest : testing::Test {
  net_ctx_t* ctx = nullptr;

  void SetUp() override {
    const net_config_t config = {NET_BACKEND_OFFLINE};
    net_init(&config);
    ctx = s_net;
  }
  void TearDown() override { net_shutdown(); }

  void step() { net_frame_step(ctx, 1.0f / 60.0f); }
};
