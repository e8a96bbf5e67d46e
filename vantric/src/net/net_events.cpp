// The network module's event queue: appending events with their data, the
// typed pushes of the backends and the two lobby resets.
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "net/net.h"

// ---- the queue ------------------------------------------------------------------

// Appends an event that takes `size` bytes (rounded up to 8) of the data
// area and returns that area, or null when size < 1. The event points at the
// area only when `points` is set.
static void* net_append_event(net_ctx_t* ctx, u32 type, u32 arg, i32 size, bool points) {
  // Both limits are tested before the context changes, so nothing is written past the event array
  // or the data area.
  if (ctx->event_count >= NET_EVENT_CAPACITY) LOG_FATAL_ABORT(g_log_net, "net_push_event() : too many events!");
  if (size < 0) size = 0;
  // The alignment is a power of two, so adding 7 and masking the low three bits rounds up: 4
  // becomes 8, 85 becomes 88, and 0 stays 0. Each area therefore starts at a multiple of 8 within
  // the data area, and a record holding 64-bit fields can be placed in it.
  const i64 rounded = ((i64)size + NET_EVENT_DATA_ALIGNMENT - 1) & ~(i64)(NET_EVENT_DATA_ALIGNMENT - 1);
  if (ctx->event_data_used + rounded > NET_EVENT_DATA_BYTES) {
    LOG_FATAL_ABORT(g_log_net, "net_push_event() : too much data used for events!");
  }
  void* area = size >= 1 ? ctx->event_data + ctx->event_data_used : nullptr;
  ctx->events[ctx->event_count] = {type, arg, points ? area : nullptr};
  ctx->event_count += 1;
  ctx->event_data_used += (i32)rounded;
  return area;
}

// Copies the caller's bytes, so `data` need only live until the return. With null `data` the event
// carries null and the result is null, though a positive `size` still uses up data space. With
// `data` but a size below 1 nothing is copied and the result is null too.
void* net_push_event(net_ctx_t* ctx, u32 type, u32 arg, const void* data, i32 size) {
  void* area = net_append_event(ctx, type, arg, size, data != nullptr);
  if (data && area) memcpy(area, data, (size_t)size);
  return data ? area : nullptr;
}

// Passing the address of the parameter is fine because net_push_event copies the four bytes before
// this returns.
static void net_push_u32(net_ctx_t* ctx, u32 type, u32 arg, u32 value) {
  net_push_event(ctx, type, arg, &value, sizeof value);
}

// ---- typed pushes ---------------------------------------------------------------

void* net_push_message(net_ctx_t* ctx, i32 size) { return net_append_event(ctx, NET_EVENT_MESSAGE, 0, size, true); }

// Moves all three states forward together; net_leave_lobby_reset is the counterpart that takes
// them back.
void net_push_identified(net_ctx_t* ctx) {
  net_push_event(ctx, NET_EVENT_IDENTIFIED, 0, nullptr, 0);
  ctx->net_state = NET_STATE_READY;
  ctx->lobby_state = NET_LOBBY_IDLE;
  ctx->session_state = NET_SESSION_IDLE;
}

// Sets only the state. The caller fills in the lobby, owner and members first, as
// net_offline_create_lobby does.
void net_push_lobby_entered(net_ctx_t* ctx) {
  net_push_u32(ctx, NET_EVENT_LOBBY_RESULT, 0, NET_RESULT_OK);
  ctx->lobby_state = NET_LOBBY_IN;
}

// The arg marks the failure and the data says why: an offline join gives arg 0xFFFFFFFF with data
// 2.
void net_push_lobby_failed(net_ctx_t* ctx, u32 code) {
  net_push_u32(ctx, NET_EVENT_LOBBY_RESULT, NET_ARG_FAILED, code);
  ctx->lobby_state = NET_LOBBY_IDLE;
}

// Takes ownership of `list`, which must be null or come from malloc, since the next list or
// net_leave_lobby_reset frees it. It must not be the list already held, which is freed first.
void net_push_lobby_list(net_ctx_t* ctx, net_lobby_info_t* list, u32 count) {
  free(ctx->lobby_list);
  ctx->lobby_list = list;
  ctx->lobby_list_count = count;
  ctx->lobby_list_pending = 0;
  net_push_event(ctx, NET_EVENT_LOBBY_LIST, 0, nullptr, 0);
}

// The same ownership rule as net_push_lobby_list. The event has no data, so listeners find the
// entries in the context.
void net_push_friends(net_ctx_t* ctx, net_user_t* list, u32 count) {
  free(ctx->friends);
  ctx->friends = list;
  ctx->friends_count = count;
  ctx->friends_pending = 0;
  net_push_event(ctx, NET_EVENT_FRIENDS, 0, nullptr, 0);
}

void net_push_session_ready(net_ctx_t* ctx) {
  net_push_u32(ctx, NET_EVENT_SESSION_RESULT, 0, NET_RESULT_OK);
  ctx->session_state = NET_SESSION_IN;
}

void net_push_session_failed(net_ctx_t* ctx, u32 code) {
  net_push_u32(ctx, NET_EVENT_SESSION_RESULT, NET_ARG_FAILED, code);
  ctx->session_state = NET_SESSION_IDLE;
}

// Unlike a failed result, the end of a session has arg 0 and is told apart by its event type.
void net_push_session_ended(net_ctx_t* ctx, u32 reason) {
  net_push_u32(ctx, NET_EVENT_SESSION_ENDED, 0, reason);
  ctx->session_state = NET_SESSION_IDLE;
}

// ---- lobby resets ---------------------------------------------------------------

// What leaving and closing both forget: the lobby's identity, its owner, the
// members and the session.
static void net_forget_lobby(net_ctx_t* ctx) {
  // Only the identity is cleared here; the display text stays, and net_reset_lobby_info clears it
  // itself.
  memset(&ctx->lobby.id, 0, sizeof ctx->lobby.id);
  memset(&ctx->owner_id, 0, sizeof ctx->owner_id);
  memset(ctx->owner_name, 0, sizeof ctx->owner_name);
  // Zero counts are enough to empty the lists; the entries keep their old bytes.
  ctx->member_count = 0;
  ctx->session_count = 0;
  ctx->session_param = 0;
}

void net_leave_lobby_reset(net_ctx_t* ctx) {
  net_forget_lobby(ctx);
  free(ctx->lobby_list);
  free(ctx->friends);
  // The pointers must become null, because the next net_push_lobby_list or net_push_friends frees
  // whatever they hold.
  ctx->lobby_list = nullptr;
  ctx->friends = nullptr;
  ctx->lobby_list_count = 0;
  ctx->friends_count = 0;
  net_push_event(ctx, NET_EVENT_LEFT_LOBBY, 0, nullptr, 0);
  ctx->net_state = NET_STATE_STARTED;
  ctx->lobby_state = NET_LOBBY_NONE;
  ctx->session_state = NET_SESSION_NONE;
}

// Milder than net_leave_lobby_reset: the lobby and friends lists and net_state are kept, and the
// lobby and session states become idle rather than none.
void net_reset_lobby_info(net_ctx_t* ctx, u32 code) {
  net_forget_lobby(ctx);
  memset(ctx->lobby.text, 0, sizeof ctx->lobby.text);
  net_push_u32(ctx, NET_EVENT_LOBBY_CLOSED, 0, code);
  ctx->lobby_state = NET_LOBBY_IDLE;
  ctx->session_state = NET_SESSION_IDLE;
}
