// The offline network backend: the executor and its three lobby commands.
#include "net/net_offline.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "core/str.h"

// There is nothing to advance per tick, since each command finishes inside
// net_offline_run_commands.
static i32 net_offline_update(net_ctx_t*, f32) { return 0; }

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this source.
const net_backend_t g_net_offline_backend = {net_offline_update, net_offline_run_commands};

static u8 s_net_offline_placeholder;

// Every call returns the same static address, which is non-null and must not be freed.
void* net_offline_create(net_ctx_t*) { return &s_net_offline_placeholder; }

// ---- helpers --------------------------------------------------------------------

// A random 64-bit value: two draws of the runtime's generator, the second in the high half.
static u64 net_offline_random() {
  // Each draw is narrowed to 32 bits and then widened, so the halves can't overlap: draws 1 and 2
  // give 0x0000000200000001.
  const u64 low = (u32)rand();
  const u64 high = (u32)rand();
  return (high << 32) | low;
}

// The member entry {id, name}, its name cut to 63 characters.
static void net_offline_set_member(net_member_t* member, const net_id_t* id, const char* name) {
  memset(member, 0, sizeof *member);
  member->id = *id;
  str_copy(member->name, name, sizeof member->name);
}

// Clearing entry 0 is enough because this backend never fills another. The display text goes too,
// which net_forget_lobby leaves alone.
static void net_offline_clear_lobby(net_ctx_t* ctx) {
  memset(&ctx->lobby, 0, sizeof ctx->lobby);
  memset(&ctx->owner_id, 0, sizeof ctx->owner_id);
  memset(ctx->owner_name, 0, sizeof ctx->owner_name);
  memset(&ctx->members[0], 0, sizeof ctx->members[0]);
  ctx->member_count = 0;
}

static void net_offline_clear_session(net_ctx_t* ctx) {
  ctx->session_param = 0;
  memset(&ctx->session_members[0], 0, sizeof ctx->session_members[0]);
  ctx->session_count = 0;
}

// Whether the command holds the `needed` bytes that will be read of it; logs the drop when not.
static bool net_offline_fits(net_command_t header, u64 needed) {
  // `needed` counts the header, as header.size does. It is 64 bits wide so that a sum with a large
  // message size can't wrap and pass the test.
  if (needed <= header.size) return true;
  LOG_ERROR(g_log_net, "net_offline_run_commands() : command %u of %u bytes is too short for its payload; dropped",
            header.type, header.size);
  return false;
}

// ---- commands -------------------------------------------------------------------

static void net_offline_identify(net_ctx_t* ctx) {
  // The identity comes first because the name is its value in decimal: value 255 gives the name
  // "255".
  ctx->own_id = net_id_make(NET_ID_OFFLINE, net_offline_random());
  memset(ctx->own_name, 0, sizeof ctx->own_name);
  snprintf(ctx->own_name, sizeof ctx->own_name, "%llu", (unsigned long long)ctx->own_id.value);
  net_push_identified(ctx);
}

void net_offline_leave_lobby(net_ctx_t* ctx) {
  // Clears the text and member entry that net_leave_lobby_reset doesn't touch, before that call
  // queues the event.
  net_offline_clear_lobby(ctx);
  net_leave_lobby_reset(ctx);
}

// The command's type, limit and pairs are not read; the lobby is the same whatever was asked for.
void net_offline_create_lobby(net_ctx_t* ctx) {
  memset(&ctx->lobby, 0, sizeof ctx->lobby);
  ctx->lobby.id = net_lobby_id_make(NET_ID_OFFLINE, net_offline_random());
  // Needs the identity from the line before. Kind 7 prints as 16 hexadecimal digits, well within
  // the 128 bytes.
  net_id_format(ctx->lobby.text, sizeof ctx->lobby.text, &ctx->lobby.id);
  ctx->owner_id = ctx->own_id;
  memset(ctx->owner_name, 0, sizeof ctx->owner_name);
  str_copy(ctx->owner_name, ctx->own_name, sizeof ctx->owner_name);
  net_offline_set_member(&ctx->members[0], &ctx->own_id, ctx->own_name);
  ctx->member_count = 1;
  // Comes last, so the lobby, owner and member are complete when the state becomes NET_LOBBY_IN.
  net_push_lobby_entered(ctx);
}

void net_offline_close_lobby(net_ctx_t* ctx) {
  net_offline_clear_session(ctx);
  net_offline_clear_lobby(ctx);
  // The event carries this fixed code; the one in the command is not read.
  net_reset_lobby_info(ctx, NET_LOBBY_CLOSED_BY_COMMAND);
}

static void net_offline_publish_session(net_ctx_t* ctx, const u8* command, net_command_t header) {
  // Asks for 12 bytes, the header and session_param, because the rest of the payload is not used.
  // A shorter command is dropped with no event and no state change.
  if (!net_offline_fits(header, NET_COMMAND_HEADER_SIZE + sizeof(u32))) return;
  memcpy(&ctx->session_param, command + NET_COMMAND_HEADER_SIZE, sizeof(u32));
  net_offline_set_member(&ctx->session_members[0], &ctx->own_id, ctx->own_name);
  ctx->session_count = 1;
  net_push_session_ready(ctx);
}

static void net_offline_leave_session(net_ctx_t* ctx) {
  net_offline_clear_session(ctx);
  net_push_session_ended(ctx, NET_SESSION_LEFT);
}

// Any message, to anyone, comes back once from the user, its bytes behind the record.
static void net_offline_loop_back(net_ctx_t* ctx, const u8* command, net_command_t header) {
  // Two checks are needed: this one covers the 60 bytes that hold send.size, and only then can the
  // second cover the message bytes. With send.size 10 the command must declare at least 70.
  if (!net_offline_fits(header, NET_SEND_SIZE)) return;
  net_send_t send;
  // Copies 52 bytes, not sizeof send, because the record's tail padding is not in the command and
  // copying it would take in message bytes.
  memcpy(&send, command + NET_COMMAND_HEADER_SIZE, NET_SEND_FIXED_SIZE);
  if (!net_offline_fits(header, (u64)NET_SEND_SIZE + send.size)) return;

  // One area holds the record and its bytes: 5 message bytes ask for 85, and the queue sets aside
  // 88.
  u8* area = (u8*)net_push_message(ctx, (i32)(sizeof(net_message_t) + send.size));
  net_message_t* message = (net_message_t*)area;
  // Leaves release and handle null, which tells the receiver that there is nothing to give back.
  memset(message, 0, sizeof *message);
  message->sender = ctx->own_id;
  message->channel = send.channel;
  // Points into the event's own area, so the message doesn't depend on the command buffer after
  // this returns.
  message->data = area + sizeof(net_message_t);
  message->size = send.size;
  if (send.size > 0) memcpy(area + sizeof(net_message_t), command + NET_SEND_SIZE, send.size);
}

// Returns 0 for dropped and unknown commands as well, so the result doesn't tell whether a command
// took effect; the queued events do.
i32 net_offline_run_commands(net_ctx_t* ctx, const u8* command) {
  const net_command_t header = net_command_read(command);
  switch (header.type) {
    case NET_CMD_IDENTIFY:
      net_offline_identify(ctx);
      break;
    case NET_CMD_LEAVE_LOBBY:
      net_offline_leave_lobby(ctx);
      break;
    case NET_CMD_CREATE_LOBBY:
      net_offline_create_lobby(ctx);
      break;
    case NET_CMD_JOIN_LOBBY:
      net_push_lobby_failed(ctx, NET_LOBBY_FAILED);
      break;
    case NET_CMD_CLOSE_LOBBY:
      net_offline_close_lobby(ctx);
      break;
    case NET_CMD_PUBLISH_SESSION:
      net_offline_publish_session(ctx, command, header);
      break;
    case NET_CMD_JOIN_SESSION:
      net_push_session_failed(ctx, NET_SESSION_UNAVAILABLE);
      break;
    case NET_CMD_LEAVE_SESSION:
      net_offline_leave_session(ctx);
      break;
    case NET_CMD_SEND:
      net_offline_loop_back(ctx, command, header);
      break;
    case NET_CMD_SEARCH_LOBBIES:
      // An empty result still goes through the push, which frees the previous list, clears the
      // pending mark and queues the event.
      net_push_lobby_list(ctx, nullptr, 0);
      break;
    case NET_CMD_LIST_FRIENDS:
      net_push_friends(ctx, nullptr, 0);
      break;
    default:
      break;  // set joinable, the game flag, the invite overlay and unknown types: nothing to do here
  }
  return 0;
}
