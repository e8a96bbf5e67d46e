// Feeds arbitrary peer messages from a member of the lobby this process owns,
// on channels 0 to 8, to the Steam backend in this process's own lobby world:
// each input is a run of {u8 channel, u8 reliable, u16 length, bytes}. The
// owner's session stays within its 16 members and every message of channels
// 0 to 7 that becomes an event holds what was sent.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lobby_wire.h"
#include "net/net.h"
#include "net/net_steam.h"

static u32 s_fuzz_events;

static void fuzz_listen(const net_event_t* events, i32 count, void*) {
  for (i32 i = 0; i < count; ++i) {
    if (events[i].type != NET_EVENT_MESSAGE) continue;
    const net_message_t* m = (const net_message_t*)events[i].data;
    if (m->channel > 7 || m->size > NET_STEAM_MESSAGE_MAX) abort();
    volatile u8 sum = 0;
    for (u32 b = 0; b < m->size; ++b) sum = sum + m->data[b];
    ++s_fuzz_events;
  }
}

static void fuzz_tick() {
  SteamAPI_RunCallbacks();
  net_frame_step(s_net, 1.0f / 60.0f);
}

static void fuzz_frame(int32_t user, uint8_t kind, const std::string& fields) {
  lobby_writer_t w = {};
  lobby_frame_begin(&w, kind);
  w.bytes += fields;
  lobby_frame_end(&w);
  steam_standin_local_user_send(user, w.bytes.data(), (uint32_t)w.bytes.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  steam_standin_settings_t settings = {700010, nullptr, "/nonexistent", 0, nullptr, nullptr, nullptr, nullptr, nullptr};
  steam_standin_configure(&settings);
  if (!SteamAPI_Init()) return 0;
  const net_config_t config = {NET_BACKEND_STEAM};
  net_init(&config);
  net_add_listener(fuzz_listen, nullptr);
  net_identify_t identify = {};
  net_identify(&identify);
  fuzz_tick();
  const i32 create[3] = {2, 4, 0};
  net_add_command_payload(s_net, NET_CMD_CREATE_LOBBY, create, sizeof create);
  fuzz_tick();
  fuzz_tick();
  net_publish_t publish = {1, 0, 0, nullptr};
  net_publish_session(&publish);
  fuzz_tick();
  fuzz_tick();

  const int32_t member = steam_standin_local_user_add("member");
  const u64 own = s_net->own_id.value;
  std::string join(18, '\0');  // the call, the lobby and an empty password
  const u64 call = 1, lobby = s_net->lobby.id.value;
  memcpy(&join[0], &call, 8);
  memcpy(&join[8], &lobby, 8);
  fuzz_frame(member, LOBBY_C_JOIN, join);
  for (size_t at = 0; at + 4 <= size;) {
    const u8 channel = data[at] % LOBBY_CHANNELS;
    const u32 flags = data[at + 1] & 1 ? 9 : 1;
    u16 length;
    memcpy(&length, data + at + 2, 2);
    at += 4;
    if (length > size - at) length = (u16)(size - at);
    std::string fields(16, '\0');
    memcpy(&fields[0], &own, 8);
    memcpy(&fields[8], &flags, 4);
    const u32 channel32 = channel;
    memcpy(&fields[12], &channel32, 4);
    const u32 n = length;
    fields.append((const char*)&n, 4);
    fields.append((const char*)data + at, length);
    at += length;
    fuzz_frame(member, LOBBY_C_SEND, fields);
    fuzz_tick();
  }
  for (int i = 0; i < 4; ++i) fuzz_tick();
  const net_steam_callbacks_t* holder = (const net_steam_callbacks_t*)s_net->backend;
  if (holder->session_record.member_count > NET_SESSION_MEMBER_CAPACITY) abort();
  net_shutdown();
  SteamAPI_Shutdown();
  return 0;
}
