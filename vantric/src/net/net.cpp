// The network module: start-up, the backend table, the frame step, the
// command buffer with the entry points that queue commands, and the listeners.
#include "net/net.h"

#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "core/str.h"
#include "net/net_offline.h"
#include "net/net_steam.h"

// Turns the game's requests into packed records in one byte buffer and, once per frame step, plays
// them through the backend chosen at start-up and hands the resulting events to the listeners.
// Joining a lobby and publishing a session also advance a state word as they queue, so a repeated
// call is refused before the backend has run. The frame step resets the event queue last, because
// event data and received messages must stay valid until the listeners return. The entry points
// without a context parameter work on s_net, and apart from net_shutdown they need net_init to
// have run.
net_ctx_t* s_net = nullptr;

// ---- backends -------------------------------------------------------------------

// One configuration word's backend: how its object is made and released, its
// operations and its platform code. A row without operations is no backend.
struct net_backend_row_t {
  // Runs before the context's ops and platform are set, so it cannot rely on either.
  void* (*create)(net_ctx_t* ctx);
  void (*destroy)(void* object);  // may be null
  const net_backend_t* ops;
  u32 platform;
};

// Indexed by the configuration word. Words 0 and 1 are the Steam backend's.
static const net_backend_row_t k_net_backends[] = {
    {net_steam_create, net_steam_destroy, &g_net_steam_backend, NET_PLATFORM_STEAM},  // 0
    {net_steam_create, net_steam_destroy, &g_net_steam_backend, NET_PLATFORM_STEAM},  // 1
    {},
    {},
    {},
    {},
    {},
    {net_offline_create, nullptr, &g_net_offline_backend, NET_PLATFORM_OFFLINE},  // 7
};

// ---- start-up -------------------------------------------------------------------

void net_init(const net_config_t* config) {
  // Zeroed memory gives null lists, zero counts and the NONE states. The listener table's next_id
  // is 0 too, so the first id would be 0 unless the caller sets it to 1.
  net_ctx_t* ctx = (net_ctx_t*)calloc(1, sizeof(net_ctx_t));
  s_net = ctx;

  const u32 word = config->backend;
  const u32 row_count = (u32)(sizeof k_net_backends / sizeof k_net_backends[0]);
  const net_backend_row_t* row = word < row_count ? &k_net_backends[word] : nullptr;
  // Two cases end here: word 5 finds an empty row with null ops, and word 9 lies past the table
  // and gives a null row.
  if (!row || !row->ops) LOG_FATAL_ABORT(g_log_net, "net_init() : failed to create a backend!");
  ctx->backend = row->create(ctx);
  ctx->backend_destroy = row->destroy;
  ctx->ops = row->ops;
  ctx->platform = row->platform;
  ctx->net_state = NET_STATE_STARTED;
}

void net_shutdown() {
  net_ctx_t* ctx = s_net;
  // Makes a second shutdown, or one without a start, do nothing.
  if (!ctx) return;
  if (ctx->backend_destroy) ctx->backend_destroy(ctx->backend);
  free(ctx->lobby_list);
  free(ctx->friends);
  free(ctx);
  s_net = nullptr;
}

net_listener_table_t* net_listeners() { return &s_net->listeners; }

net_lobby_t* net_pending_online_join() { return &s_net->pending_online_join; }

// ---- the frame step ---------------------------------------------------------------

// Runs the queued commands in order through the backend's executor. The
// queued-bytes count is read afresh for each command, so one that an
// executor queues runs in this pass too.
static void net_run_commands(net_ctx_t* ctx) {
  if (ctx->command_used == 0 || !ctx->ops->execute) return;
  for (u32 offset = 0; offset < ctx->command_used;) {
    const u32 left = ctx->command_used - offset;
    // With fewer than 8 bytes left, the zero header fails the size check below, so the read never
    // runs past the queued bytes.
    const net_command_t header = left >= NET_COMMAND_HEADER_SIZE ? net_command_read(ctx->commands + offset)
                                                                 : net_command_t{0, 0};
    // A size of 0 would never advance the offset. With 20 bytes queued and a first command of 12,
    // 8 are left, so a second header claiming 16 stops the run.
    if (header.size < NET_COMMAND_HEADER_SIZE || header.size > left) {
      LOG_ERROR(g_log_net, "net_frame_step() : command at byte %u of %u has size %u; the rest is dropped", offset,
                ctx->command_used, header.size);
      break;
    }
    ctx->ops->execute(ctx, ctx->commands + offset);
    offset += header.size;
  }
  // Cleared only after the loop: an earlier reset would let a command queued by an executor
  // overwrite those still waiting.
  ctx->command_used = 0;
}

// The lobby of the tick's last invitation becomes the pending online join.
static void net_take_invitations(net_ctx_t* ctx) {
  for (i32 i = 0; i < ctx->event_count; ++i) {
    const net_event_t* event = &ctx->events[i];
    if (event->type != NET_EVENT_INVITE || !event->data) continue;
    const net_lobby_t* lobby = &((const net_invite_t*)event->data)->lobby;
    net_lobby_t* join = &ctx->pending_online_join;
    memset(join, 0, sizeof *join);
    join->id = lobby->id;
    // Copying at most one byte less than the field into the zeroed record keeps the text
    // terminated.
    memcpy(join->text, lobby->text, strnlen(lobby->text, sizeof join->text - 1));
  }
}

// Calls the listeners on a copy of the table, so that one may remove itself or
// another during the calls.
static void net_call_listeners(net_ctx_t* ctx) {
  // A listener removed during the calls is still called this tick, and one added now waits for the
  // next.
  const net_listener_table_t table = ctx->listeners;
  const i32 count = ctx->event_count;
  for (i32 i = 0; i < table.count; ++i) {
    if (table.entries[i].fn) table.entries[i].fn(ctx->events, count, table.entries[i].user);
  }
}

// Gives every received message back to the platform it came from.
static void net_release_messages(net_ctx_t* ctx) {
  for (i32 i = 0; i < ctx->event_count; ++i) {
    const net_event_t* event = &ctx->events[i];
    if (event->type != NET_EVENT_MESSAGE || !event->data) continue;
    const net_message_t* message = (const net_message_t*)event->data;
    if (message->release) message->release(message->data, message->handle);
  }
}

void net_frame_step(net_ctx_t* ctx, f32 dt) {
  net_run_commands(ctx);
  if (ctx->ops->update) ctx->ops->update(ctx, dt);
  // Taken before the listeners run, so they already find the pending join filled in.
  net_take_invitations(ctx);
  net_call_listeners(ctx);
  net_release_messages(ctx);
  ctx->event_count = 0;
  ctx->event_data_used = 0;
}

// ---- commands -------------------------------------------------------------------

// Reserves a command with its header written; the payload bytes are the caller's to fill.
static u8* net_reserve_command(net_ctx_t* ctx, i32 type, i32 size) {
  // The first test catches negative sizes before the cast, and the 64-bit sum cannot wrap. With
  // 131064 bytes used, a size of 8 just fits and 9 does not.
  if (size < NET_COMMAND_HEADER_SIZE || (u64)ctx->command_used + (u32)size > NET_COMMAND_BYTES) {
    LOG_FATAL(g_log_default, "net_add_command(%d, %d) : command buffer overflow!", type, size);
  }
  u8* command = ctx->commands + ctx->command_used;
  const net_command_t header = {(u32)type, (u32)size};
  memcpy(command, &header, sizeof header);
  ctx->command_used += (u32)size;
  return command;
}

u8* net_add_command(net_ctx_t* ctx, i32 type, i32 size) {
  u8* command = net_reserve_command(ctx, type, size);
  // The buffer is reused each tick, so without this, payload bytes the caller leaves unwritten
  // would hold old commands' data.
  memset(command + NET_COMMAND_HEADER_SIZE, 0, (size_t)size - NET_COMMAND_HEADER_SIZE);
  return command;
}

u8* net_add_command_payload(net_ctx_t* ctx, i32 type, const void* payload, i32 payload_size) {
  u8* command = net_reserve_command(ctx, type, NET_COMMAND_HEADER_SIZE + payload_size);
  if (payload_size > 0) memcpy(command + NET_COMMAND_HEADER_SIZE, payload, (size_t)payload_size);
  return command;
}

u8* net_add_send(net_ctx_t* ctx, const net_id_t* target, u32 reliable, u8 channel, const void* data, u32 n) {
  net_send_t send;
  memset(&send, 0, sizeof send);
  send.target = *target;
  send.reliable = reliable;
  send.channel = channel;
  send.size = n;
  u8* command = net_reserve_command(ctx, NET_CMD_SEND, (i32)((u64)NET_SEND_SIZE + n));
  memcpy(command + NET_COMMAND_HEADER_SIZE, &send, NET_SEND_FIXED_SIZE);
  // NET_SEND_SIZE counts from the command's start, header included, so the data follows the fixed
  // part directly in the same command.
  if (n > 0) memcpy(command + NET_SEND_SIZE, data, n);
  return command;
}

net_command_t net_command_read(const u8* command) {
  net_command_t header;
  memcpy(&header, command, sizeof header);
  return header;
}

void net_identify(const net_identify_t* request) {
  u8 payload[NET_IDENTIFY_PAYLOAD_SIZE] = {};
  // Only the offline platform gets this leading part, the number at 0 and the text at 4; for
  // others it stays zero. The common part keeps the same offset either way.
  if (s_net->platform == NET_PLATFORM_OFFLINE) {
    memcpy(payload, &request->number, sizeof request->number);
    str_copy((char*)payload + 4, request->text, 32);
  }
  u8* common = payload + NET_IDENTIFY_COMMON_OFFSET;
  memcpy(common, &request->common_number, sizeof request->common_number);
  str_copy((char*)common + 8, request->common_text, 32);
  common[40] = request->common_flag;
  net_add_command_payload(s_net, NET_CMD_IDENTIFY, payload, sizeof payload);
}

i32 net_join_lobby(const net_join_t* join) {
  net_ctx_t* ctx = s_net;
  if (ctx->net_state != NET_STATE_READY || ctx->lobby_state != NET_LOBBY_IDLE) return -1;
  const char* text = join->text ? join->text : "";
  // Counts the NUL, so "abc" takes 4 bytes and a null text takes 1.
  const size_t length = strlen(text) + 1;
  u8* command = net_reserve_command(ctx, NET_CMD_JOIN_LOBBY, (i32)(NET_JOIN_LOBBY_TEXT_OFFSET + length));
  memcpy(command + NET_COMMAND_HEADER_SIZE, &join->lobby, sizeof join->lobby);
  memcpy(command + NET_JOIN_LOBBY_TEXT_OFFSET, text, length);
  ctx->lobby_state = NET_LOBBY_JOINING;
  return 0;
}

i32 net_publish_session(const net_publish_t* publish) {
  net_ctx_t* ctx = s_net;
  if (ctx->net_state != NET_STATE_READY || ctx->lobby_state != NET_LOBBY_IN ||
      ctx->session_state != NET_SESSION_IDLE) {
    return -1;
  }
  const char* text = publish->text ? publish->text : "";
  const size_t length = strlen(text) + 1;
  u8* command = net_reserve_command(ctx, NET_CMD_PUBLISH_SESSION, (i32)(NET_PUBLISH_TEXT_OFFSET + length));
  // These offsets count from the command's start, so 8 is the first payload byte.
  memcpy(command + 8, &publish->session_param, 4);
  memcpy(command + 12, &publish->word, 4);
  command[16] = publish->flag;
  memcpy(command + NET_PUBLISH_TEXT_OFFSET, text, length);
  ctx->session_state = NET_SESSION_PUBLISHING;
  return 0;
}

bool net_is_lobby_owner() {
  return s_net->lobby_state == NET_LOBBY_IN && net_id_equal(&s_net->own_id, &s_net->owner_id);
}

// ---- listeners ------------------------------------------------------------------

i32 net_add_listener(net_event_fn fn, void* user) {
  net_listener_table_t* table = &s_net->listeners;
  if (table->count >= NET_LISTENER_CAPACITY) return -1;
  const u32 id = table->next_id;
  table->entries[table->count++] = {fn, user, id};
  if (++table->next_id == 0) table->next_id = 1;
  return (i32)id;
}

void net_remove_listener(i32 id) {
  net_listener_table_t* table = &s_net->listeners;
  for (i32 i = 0; i < table->count; ++i) {
    if (table->entries[i].id != (u32)id) continue;
    // Closes the gap to keep registration order: removing index 1 of 4 moves two entries, and
    // removing the last moves none.
    memmove(&table->entries[i], &table->entries[i + 1], sizeof(net_listener_t) * (size_t)(table->count - i - 1));
    table->count -= 1;
    table->entries[table->count] = {};
    return;
  }
}
