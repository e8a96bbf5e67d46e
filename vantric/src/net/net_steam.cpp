// The Steam backend: its object, the Steamworks interfaces, the callback and
// call-result handlers, and the executor of the queued commands.
#include "net/net_steam.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "core/str.h"
#include "opt/steam/steam.h"

// Carries out the game's queued network commands through Steamworks and records Steam's answers
// for the update to handle later. Everything hangs on one heap object, reached from the context
// through net_steam_of, which holds the registered callback objects, the outstanding call results,
// the pending records and the session records. Commands enter at net_steam_run_commands and either
// act at once or start an asynchronous call that net_steam_follow ties to a handler. Handlers
// touch no lobby state in the context: they build a zeroed record and append it to the pending
// array. The object must be created before commands run, and destroyed before Steam could deliver
// to its freed memory.
const net_backend_t g_net_steam_backend = {net_steam_update, net_steam_run_commands};

// ---- interfaces -----------------------------------------------------------------

// Each interface pointer is cached in its own record and fetched again whenever Steam started or stopped since.
#define NET_STEAM_INTERFACE(name, type, version)                                                     \
  static type* s_##name##_pointer;                                                                   \
  static void name##_fill(void* context) {                                                           \
    *(type**)context = (type*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), version); \
  }                                                                                                  \
  static SteamContextInitData_t s_##name##_record = {name##_fill, 0, &s_##name##_pointer};          \
  type* name() { return *(type**)SteamInternal_ContextInit(&s_##name##_record); }

// Each line below expands to a cached pointer, its fill function and the public accessor of that
// name. Code goes through the accessor on every use instead of keeping the pointer, because a
// restart of Steam would leave a kept one stale.
NET_STEAM_INTERFACE(net_steam_user, ISteamUser, STEAMUSER_INTERFACE_VERSION)
NET_STEAM_INTERFACE(net_steam_friends, ISteamFriends, STEAMFRIENDS_INTERFACE_VERSION)
NET_STEAM_INTERFACE(net_steam_matchmaking, ISteamMatchmaking, STEAMMATCHMAKING_INTERFACE_VERSION)
NET_STEAM_INTERFACE(net_steam_messages, ISteamNetworkingMessages, STEAMNETWORKINGMESSAGES_INTERFACE_VERSION)

// ---- helpers --------------------------------------------------------------------

net_steam_callbacks_t* net_steam_of(net_ctx_t* ctx) { return (net_steam_callbacks_t*)ctx->backend; }

// Asked of Steam on every call, so it does not depend on the identify command having filled
// ctx->own_id.
u64 net_steam_own_id() { return SteamAPI_ISteamUser_GetSteamID(net_steam_user()); }

// Gives 0 when the context's lobby is not a Steam one. Zero fails net_steam_id_valid, which is how
// net_steam_leave_lobby knows that there is no lobby to leave.
u64 net_steam_lobby_of(const net_ctx_t* ctx) { return ctx->lobby.id.kind == NET_ID_STEAM ? ctx->lobby.id.value : 0; }

void net_steam_persona(char* out, u32 capacity, u64 user) {
  const char* name = SteamAPI_ISteamFriends_GetFriendPersonaName(net_steam_friends(), user);
  // Clearing the whole buffer makes a missing name an empty string and leaves no stale bytes
  // behind it; net_steam_lookup_personas copies all 32 bytes of such a buffer.
  memset(out, 0, capacity);
  if (name) str_copy(out, name, capacity);
}

// Builds the tagged identity that the messages interface takes in place of a bare SteamID. The
// size field is 8 because the payload is one 64-bit id, and the rest is zeroed so that no stack
// bytes go along.
SteamNetworkingIdentity net_steam_identity(u64 user) {
  SteamNetworkingIdentity identity;
  memset(&identity, 0, sizeof identity);
  identity.m_eType = k_ESteamNetworkingIdentityType_SteamID;
  identity.m_cbSize = 8;
  identity.m_steamID64 = user;
  return identity;
}

// Splits the id into account (bits 0 to 31), instance (32 to 51), type (52 to 55) and universe (56
// to 63). For example 0x0110000100000001 gives account 1, instance 1, type 1 and universe 1, which
// passes as a user; 0 has type 0 and fails.
bool net_steam_id_valid(u64 id) {
  const u32 account = (u32)id;
  const u32 instance = (u32)(id >> 32) & 0xFFFFF;
  const u32 type = (u32)(id >> 52) & 0xF;
  const u32 universe = (u32)(id >> 56);
  if (type < 1 || type > 10 || universe < 1 || universe > 4) return false;
  if (type == 1) return account != 0 && instance == 1;
  if (type == 7) return account != 0 && instance == 0;
  if (type == 3) return account != 0;
  // The remaining types in range need no further test, so a lobby id, which has type 8, passes
  // here too. The lobby checks in this backend rely on that.
  return true;
}

// A lobby is a chat id (type 8) with the lobby flag set in its instance part; bit 50 of the id is
// bit 18 of the instance. 0x0184000000000001 passes, while 0x0180000000000001 is a chat without
// the flag and fails.
bool net_steam_id_is_lobby(u64 id) {
  const u32 universe = (u32)(id >> 56);
  return ((id >> 52) & 0xF) == 8 && universe >= 1 && universe <= 4 && (id & (1ull << 50)) != 0;
}

// The count comes from lobby data and may hold any value, so loops over member_ids take their
// bound from here: -1 gives 0, 5 gives 5 and 20 gives 16, the size of the array.
i32 net_session_record_members(const net_session_record_t* record) {
  const i32 n = record->member_count;
  return n < 0 ? 0 : n > NET_SESSION_MEMBER_CAPACITY ? NET_SESSION_MEMBER_CAPACITY : n;
}

// ---- pending records ------------------------------------------------------------

void net_steam_append(net_steam_callbacks_t* holder, const net_steam_pending_t* record) {
  if (holder->pending_count >= NET_STEAM_PENDING_CAPACITY) {
    // The caller hands the array over with the record, so a dropped record has to free it here or
    // nobody would.
    if (record->kind == NET_STEAM_PENDING_LOBBY_LIST) free(record->list.lobbies);
    // The flag holds a burst of dropped reports to one log line until it is cleared again.
    if (!holder->pending_overflow_logged) {
      LOG_ERROR(g_log_net, "net_steam : more than %d Steam reports in one tick; report of kind %u dropped",
                NET_STEAM_PENDING_CAPACITY, record->kind);
      holder->pending_overflow_logged = 1;
    }
    return;
  }
  // This is a shallow copy: for a lobby list the stored entry now owns the array, and the caller
  // must neither free nor reuse it.
  holder->pending[holder->pending_count++] = *record;
}

// Zeroes the whole union, so a handler sets just the fields it knows. net_steam_on_lobby_enter
// depends on this for `created`, which it leaves at 0 to tell an entered lobby from a created one.
static net_steam_pending_t net_steam_record(u32 kind) {
  net_steam_pending_t record;
  memset(&record, 0, sizeof record);
  record.kind = kind;
  return record;
}

// ---- callbacks ------------------------------------------------------------------

#define NET_STEAM_HOLDER(member, self) \
  ((net_steam_callbacks_t*)((u8*)(self) - offsetof(net_steam_callbacks_t, member)))

// Steam passes the address of the callback member, and the holder is found by subtracting that
// member's offset. The member named in the macro must therefore be the one this handler is
// registered with in net_steam_create.
static void net_steam_handle_chat_update(CCallbackBase* self, void* param) {
  net_steam_callbacks_t* holder = NET_STEAM_HOLDER(on_lobby_chat_update, self);
  const LobbyChatUpdate_t* update = (const LobbyChatUpdate_t*)param;
  const u64 own = net_steam_own_id();
  // Reports about a lobby other than the current one are dropped, as are the user's own entries
  // and exits, which the commands and call results cover.
  if (update->m_ulSteamIDLobby != net_steam_lobby_of(holder->ctx) || update->m_ulSteamIDUserChanged == own) return;
  const u64 user = update->m_ulSteamIDUserChanged;
  const u32 change = update->m_rgfChatMemberStateChange;
  // Entering is matched by equality and leaving by bits, so a change that combines entering with a
  // leaving bit counts as leaving.
  if (change == k_EChatMemberStateChangeEntered) {
    net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_MEMBER_ENTERED);
    record.entered.id = net_id_make(NET_ID_STEAM, user);
    net_steam_persona(record.entered.name, sizeof record.entered.name, user);
    net_steam_append(holder, &record);
    return;
  }
  const u32 gone = k_EChatMemberStateChangeLeft | k_EChatMemberStateChangeDisconnected |
                   k_EChatMemberStateChangeKicked | k_EChatMemberStateChangeBanned;
  if (!(change & gone)) return;
  // Only the lobby owner keeps the session record, so only the owner queues the peer's removal. It
  // goes ahead of the member-left record and so takes the earlier place in the pending array.
  if (own == SteamAPI_ISteamMatchmaking_GetLobbyOwner(net_steam_matchmaking(), update->m_ulSteamIDLobby)) {
    net_steam_pending_t peer_gone = net_steam_record(NET_STEAM_PENDING_PEER_GONE);
    peer_gone.steam_id = user;
    net_steam_append(holder, &peer_gone);
  }
  net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_MEMBER_LEFT);
  record.left.id = net_id_make(NET_ID_STEAM, user);
  // The most forceful reason wins when several bits are set: kicked with disconnected gives
  // NET_KICKED, disconnected with left gives NET_DISCONNECTED, and left alone gives NET_LEFT.
  record.left.reason = change & (k_EChatMemberStateChangeKicked | k_EChatMemberStateChangeBanned) ? NET_KICKED
                       : change & k_EChatMemberStateChangeDisconnected                              ? NET_DISCONNECTED
                                                                                                    : NET_LEFT;
  net_steam_persona(record.left.name, sizeof record.left.name, user);
  net_steam_append(holder, &record);
}

static void net_steam_handle_data_update(CCallbackBase* self, void* param) {
  net_steam_callbacks_t* holder = NET_STEAM_HOLDER(on_lobby_data_update, self);
  const LobbyDataUpdate_t* update = (const LobbyDataUpdate_t*)param;
  // This comes before the test for the current lobby because a friends-only search asks about
  // lobbies the user is not in. The index is tested for -1 before it is used on the array.
  if (holder->friend_lobbies && holder->friend_lobby_requested >= 0) {
    const u64 requested = holder->friend_lobbies[holder->friend_lobby_requested];
    // Steam reports a lobby's own data with the member id equal to the lobby id; a report about
    // one member's data does not complete the request. The success flag is not consulted, so a
    // lobby that has vanished ends the wait as well.
    if (requested == update->m_ulSteamIDLobby && requested == update->m_ulSteamIDMember) {
      holder->friend_lobby_requested = -1;
    }
  }
  if (update->m_ulSteamIDLobby == net_steam_lobby_of(holder->ctx) && update->m_bSuccess) {
    net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_LOBBY_DATA);
    record.data.lobby = net_lobby_id_make(NET_ID_STEAM, update->m_ulSteamIDLobby);
    record.data.member = net_id_make(NET_ID_STEAM, update->m_ulSteamIDMember);
    net_steam_append(holder, &record);
  }
}

// Gives 0 for an identity that is not a SteamID, such as an IP address, since the union then holds
// something else.
static u64 net_steam_identity_user(const SteamNetworkingIdentity* identity) {
  return identity->m_eType == k_ESteamNetworkingIdentityType_SteamID ? identity->m_steamID64 : 0;
}

static void net_steam_handle_session_failed(CCallbackBase* self, void* param) {
  net_steam_callbacks_t* holder = NET_STEAM_HOLDER(on_networking_messages_session_failed, self);
  const u64 remote = net_steam_identity_user(&((const SteamNetworkingMessagesSessionFailed_t*)param)->m_identityRemote);
  const u64 owner = SteamAPI_ISteamMatchmaking_GetLobbyOwner(net_steam_matchmaking(), net_steam_lobby_of(holder->ctx));
  // While joining, the one connection that matters is the one to the owner, so failures with
  // others are ignored. Outside joining, the owner treats a failed connection like a peer that
  // left, and other members do nothing.
  if (holder->ctx->session_state == NET_SESSION_JOINING) {
    if (remote != owner) return;
    net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_SESSION_FAILED);
    record.code = -1;
    net_steam_append(holder, &record);
  } else if (net_steam_own_id() == owner) {
    net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_PEER_GONE);
    record.steam_id = remote;
    net_steam_append(holder, &record);
  }
}

// The request is neither accepted nor refused here; the handler notes who asked, and the decision
// is left to whoever handles the pending record.
static void net_steam_handle_session_request(CCallbackBase* self, void* param) {
  net_steam_callbacks_t* holder = NET_STEAM_HOLDER(on_networking_messages_session_request, self);
  net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_SESSION_REQUEST);
  record.steam_id = net_steam_identity_user(&((const SteamNetworkingMessagesSessionRequest_t*)param)->m_identityRemote);
  net_steam_append(holder, &record);
}

static void net_steam_handle_join_requested(CCallbackBase* self, void* param) {
  net_steam_callbacks_t* holder = NET_STEAM_HOLDER(on_game_lobby_join_requested, self);
  const GameLobbyJoinRequested_t* request = (const GameLobbyJoinRequested_t*)param;
  net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_JOIN_REQUESTED);
  record.invite.lobby = request->m_steamIDLobby;
  record.invite.friend_id = request->m_steamIDFriend;
  net_steam_append(holder, &record);
}

// ---- call results ---------------------------------------------------------------

static void net_steam_on_lobby_created(net_steam_callbacks_t* holder, const void* result) {
  const LobbyCreated_t* created = (const LobbyCreated_t*)result;
  net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_LOBBY_RESULT);
  record.lobby_result.lobby = created->m_ulSteamIDLobby;
  // Puts the creation result on the scale of Steam's lobby-enter response, 1 for success and 5 for
  // a general error, so that creating and entering can share one kind of record.
  record.lobby_result.response = created->m_eResult == k_EResultOK ? 1 : 5;
  record.lobby_result.created = 1;
  net_steam_append(holder, &record);
}

static void net_steam_on_lobby_enter(net_steam_callbacks_t* holder, const void* result) {
  const LobbyEnter_t* enter = (const LobbyEnter_t*)result;
  net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_LOBBY_RESULT);
  record.lobby_result.lobby = enter->m_ulSteamIDLobby;
  record.lobby_result.response = enter->m_EChatRoomEnterResponse;
  net_steam_append(holder, &record);
  // Entering also queues a data report for the lobby, as if Steam had announced a change. The
  // member field repeats the lobby id, which marks the lobby's own data, and the result record
  // stays ahead of it.
  net_steam_pending_t data = net_steam_record(NET_STEAM_PENDING_LOBBY_DATA);
  data.data.lobby = net_lobby_id_make(NET_ID_STEAM, enter->m_ulSteamIDLobby);
  data.data.member = net_id_make(NET_ID_STEAM, enter->m_ulSteamIDLobby);
  net_steam_append(holder, &data);
}

static void net_steam_on_lobby_match_list(net_steam_callbacks_t* holder, const void* result) {
  const u32 n = ((const LobbyMatchList_t*)result)->m_nLobbiesMatching;
  net_steam_pending_t record = net_steam_record(NET_STEAM_PENDING_LOBBY_LIST);
  record.list.count = n;
  record.list.lobbies = n ? (u64*)malloc(sizeof(u64) * n) : nullptr;
  // If the allocation fails the search is reported as empty, which keeps the rule that a null
  // array goes with a count of 0.
  if (n && !record.list.lobbies) record.list.count = 0;
  for (u32 i = 0; i < record.list.count; ++i) {
    record.list.lobbies[i] = SteamAPI_ISteamMatchmaking_GetLobbyByIndex(net_steam_matchmaking(), (i32)i);
  }
  // The array now belongs to the pending record, or has been freed if there was no room for it.
  net_steam_append(holder, &record);
}

// The result's object: it waits no more, and its handler runs.
static void net_steam_call_result_run(CCallbackBase* self, void* param) {
  // The cast works because `base` is the first member of net_steam_call_result_t; it must stay
  // there.
  net_steam_call_result_t* result = (net_steam_call_result_t*)self;
  // Cleared before the handler runs, so a handler that follows a new call with the same object
  // does not unregister the finished one, and its new handle is not overwritten afterwards.
  result->call = 0;
  if (result->handler) result->handler((net_steam_callbacks_t*)self->user, param);
}

// Follows `call` with `result`, dropping the result of the call it followed before.
static void net_steam_follow(net_steam_callbacks_t* holder, net_steam_call_result_t* result, SteamAPICall_t call,
                             void (*handler)(net_steam_callbacks_t*, const void*)) {
  // One object follows one call at a time, so a second search or join replaces the first. The old
  // handle is needed to unregister and must be used before it is overwritten.
  if (result->call) SteamAPI_UnregisterCallResult(&result->base, result->call);
  result->call = call;
  result->base.user = holder;
  result->handler = handler;
  // A call that Steam refused to start has handle 0; nothing is registered then, the object stays
  // idle and no result will arrive.
  if (call) SteamAPI_RegisterCallResult(&result->base, call);
}

// ---- the object -----------------------------------------------------------------

void* net_steam_create(net_ctx_t* ctx) {
  // Zeroed memory is the starting state for nearly everything: no pending records, no outstanding
  // calls, no search arrays and empty session records.
  net_steam_callbacks_t* holder = (net_steam_callbacks_t*)calloc(1, sizeof(net_steam_callbacks_t));
  if (!holder) LOG_FATAL_ABORT(g_log_net, "net_init() : failed to create a backend!");
  holder->ctx = ctx;
  struct {
    CCallbackBase* object;
    i32 id;
    void (*run)(CCallbackBase*, void*);
  } const callbacks[] = {
      {&holder->on_lobby_chat_update, LobbyChatUpdate_t::k_iCallback, net_steam_handle_chat_update},
      {&holder->on_lobby_data_update, LobbyDataUpdate_t::k_iCallback, net_steam_handle_data_update},
      {&holder->on_networking_messages_session_failed, SteamNetworkingMessagesSessionFailed_t::k_iCallback,
       net_steam_handle_session_failed},
      {&holder->on_networking_messages_session_request, SteamNetworkingMessagesSessionRequest_t::k_iCallback,
       net_steam_handle_session_request},
      {&holder->on_game_lobby_join_requested, GameLobbyJoinRequested_t::k_iCallback, net_steam_handle_join_requested},
  };
  for (const auto& c : callbacks) {
    // The function and user pointer are set before registration, because Steam calls through the
    // object from then on.
    c.object->run = c.run;
    c.object->user = holder;
    SteamAPI_RegisterCallback(c.object, c.id);
  }
  const struct {
    net_steam_call_result_t* result;
    i32 id;
  } results[] = {{&holder->lobby_created, LobbyCreated_t::k_iCallback},
                 {&holder->lobby_enter, LobbyEnter_t::k_iCallback},
                 {&holder->lobby_match_list, LobbyMatchList_t::k_iCallback}};
  // Call results are only prepared here; net_steam_follow registers them once there is a call.
  // Their result id is set by hand because SteamAPI_RegisterCallResult takes none, unlike
  // SteamAPI_RegisterCallback.
  for (const auto& r : results) {
    r.result->base.m_iCallback = r.id;
    r.result->base.run = net_steam_call_result_run;
    r.result->base.user = holder;
  }
  // Zero would be a valid index into friend_lobbies, so "no request" needs -1 in place of the zero
  // from calloc.
  holder->friend_lobby_requested = -1;
  return holder;
}

void net_steam_destroy(void* object) {
  net_steam_callbacks_t* holder = (net_steam_callbacks_t*)object;
  // These must be the same five objects that net_steam_create registers. One left out would stay
  // registered with Steam and point into freed memory.
  CCallbackBase* callbacks[] = {&holder->on_lobby_chat_update, &holder->on_lobby_data_update,
                                &holder->on_networking_messages_session_failed,
                                &holder->on_networking_messages_session_request, &holder->on_game_lobby_join_requested};
  for (CCallbackBase* c : callbacks) SteamAPI_UnregisterCallback(c);
  for (net_steam_call_result_t* r : {&holder->lobby_created, &holder->lobby_enter, &holder->lobby_match_list}) {
    if (r->call) SteamAPI_UnregisterCallResult(&r->base, r->call);
  }
  // Lobby lists that were never dispatched still own their arrays.
  for (i32 i = 0; i < holder->pending_count; ++i) {
    if (holder->pending[i].kind == NET_STEAM_PENDING_LOBBY_LIST) free(holder->pending[i].list.lobbies);
  }
  free(holder->friend_lobbies);
  free(holder);
}

// ---- commands -------------------------------------------------------------------

// Whether the command holds the `needed` bytes read of it; logs the drop when not.
static bool net_steam_fits(net_command_t header, u64 needed) {
  if (needed <= header.size) return true;
  LOG_ERROR(g_log_net, "net_steam_run_commands() : command %u of %u bytes is too short for its payload; dropped",
            header.type, header.size);
  return false;
}

// Copies the bytes instead of casting the pointer, so the offset need not be aligned for an i32.
static i32 net_steam_read_i32(const u8* command, u32 offset) {
  i32 v;
  memcpy(&v, command + offset, sizeof v);
  return v;
}

// Both records go together: changes are built on written_record while it has not come back, so one
// left from an earlier lobby would carry its members into the next.
static void net_steam_clear_session(net_steam_callbacks_t* holder) {
  memset(&holder->session_record, 0, sizeof holder->session_record);
  memset(&holder->written_record, 0, sizeof holder->written_record);
}

// The id and name are stored before the event is pushed, so the context is already complete at
// that point.
static void net_steam_identify(net_ctx_t* ctx) {
  const u64 own = net_steam_own_id();
  ctx->own_id = net_id_make(NET_ID_STEAM, own);
  net_steam_persona(ctx->own_name, sizeof ctx->own_name, own);
  net_push_identified(ctx);
}

static void net_steam_leave_lobby(net_ctx_t* ctx) {
  const u64 lobby = net_steam_lobby_of(ctx);
  // Without a valid lobby the Steam calls are skipped, but the resets below still run, so leaving
  // twice does no harm.
  if (net_steam_id_valid(lobby)) {
    // The owner closes the lobby to newcomers first, so that nobody joins while it is being left.
    if (net_id_equal(&ctx->own_id, &ctx->owner_id)) SteamAPI_ISteamMatchmaking_SetLobbyJoinable(net_steam_matchmaking(), lobby, false);
    SteamAPI_ISteamMatchmaking_LeaveLobby(net_steam_matchmaking(), lobby);
  }
  net_steam_clear_session(net_steam_of(ctx));
  net_leave_lobby_reset(ctx);
}

// Values 0, 1 and 2 are Steam's private, friends-only and public types and pass unchanged.
// Anything else becomes private: 3 does, and so does -1, which arrives as a large unsigned number.
static i32 net_steam_lobby_type(u32 type) { return type <= 2 ? (i32)type : k_ELobbyTypePrivate; }

static void net_steam_create_lobby(net_ctx_t* ctx, const u8* command, net_command_t header) {
  if (!net_steam_fits(header, NET_CREATE_LOBBY_SIZE)) return;
  const u32 type = (u32)net_steam_read_i32(command, 8);
  const i32 limit = net_steam_read_i32(command, 12);
  const i32 n = net_steam_read_i32(command, 16);
  // The fixed part was checked before the count was read, and now the count is checked against the
  // pairs. The product is 64-bit, so a huge count cannot wrap to a small size. A count of 0 or
  // less means no attributes.
  if (n > 0 && !net_steam_fits(header, NET_CREATE_LOBBY_SIZE + (u64)n * NET_CREATE_LOBBY_PAIR_SIZE)) return;
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  // The attributes wait in the holder because the lobby has no id until Steam answers. Every slot
  // is emptied first, so none from an earlier creation carries over.
  for (net_steam_attribute_t& slot : holder->lobby_attrs) slot = {-1, 0};
  for (i32 i = 0; i < n; ++i) {
    const i32 key = net_steam_read_i32(command, (u32)(NET_CREATE_LOBBY_SIZE + i * NET_CREATE_LOBBY_PAIR_SIZE));
    const i32 value = net_steam_read_i32(command, (u32)(NET_CREATE_LOBBY_SIZE + i * NET_CREATE_LOBBY_PAIR_SIZE + 4));
    // The key is also the slot index, so a repeated key keeps its last value: pairs (3, 10) and
    // (3, 20) leave {3, 20} in slot 3. A key of 8 or more, or a negative one, is skipped.
    if (key >= 0 && key < NET_STEAM_ATTRIBUTE_SLOTS) holder->lobby_attrs[key] = {key, value};
  }
  const SteamAPICall_t call =
      SteamAPI_ISteamMatchmaking_CreateLobby(net_steam_matchmaking(), net_steam_lobby_type(type), limit);
  net_steam_follow(holder, &holder->lobby_created, call, net_steam_on_lobby_created);
}

static void net_steam_join_lobby(net_ctx_t* ctx, const u8* command, net_command_t header) {
  // The payload is a 4-byte kind, 4 unused bytes and an 8-byte id, 16 in all. An id of another
  // kind is passed on as 0, which names no lobby.
  if (!net_steam_fits(header, NET_COMMAND_HEADER_SIZE + 16)) return;
  u32 kind;
  u64 value;
  memcpy(&kind, command + NET_COMMAND_HEADER_SIZE, sizeof kind);
  memcpy(&value, command + NET_COMMAND_HEADER_SIZE + 8, sizeof value);
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const SteamAPICall_t call = SteamAPI_ISteamMatchmaking_JoinLobby(net_steam_matchmaking(), kind == NET_ID_STEAM ? value : 0);
  net_steam_follow(holder, &holder->lobby_enter, call, net_steam_on_lobby_enter);
}

// Leaves the lobby as net_steam_leave_lobby does, but resets through net_reset_lobby_info, so that
// the code from the command goes with the closing.
static void net_steam_close_lobby(net_ctx_t* ctx, const u8* command, net_command_t header) {
  if (!net_steam_fits(header, NET_CLOSE_LOBBY_SIZE)) return;
  const u32 code = (u32)net_steam_read_i32(command, 8);
  const u64 lobby = net_steam_lobby_of(ctx);
  if (net_id_equal(&ctx->own_id, &ctx->owner_id)) SteamAPI_ISteamMatchmaking_SetLobbyJoinable(net_steam_matchmaking(), lobby, false);
  SteamAPI_ISteamMatchmaking_LeaveLobby(net_steam_matchmaking(), lobby);
  net_steam_clear_session(net_steam_of(ctx));
  net_reset_lobby_info(ctx, code);
}

static void net_steam_publish_session(net_ctx_t* ctx, const u8* command, net_command_t header) {
  if (!net_steam_fits(header, NET_COMMAND_HEADER_SIZE + 4)) return;
  const u64 lobby = net_steam_lobby_of(ctx);
  const u64 own = net_steam_own_id();
  // Steam is asked who owns the lobby instead of using ctx->owner_id, because Steam accepts lobby
  // data from the current owner alone.
  if (own != SteamAPI_ISteamMatchmaking_GetLobbyOwner(net_steam_matchmaking(), lobby)) {
    net_push_session_failed(ctx, NET_SESSION_FAILED);
    return;
  }
  net_session_record_t record;
  memset(&record, 0, sizeof record);
  // A published session has version 1 and lists its owner as first member; the cleared record
  // written by net_steam_leave_session has version 0 and no members.
  record.version = 1;
  record.session_param = net_steam_read_i32(command, 8);
  record.member_count = 1;
  record.member_ids[0] = own;
  net_steam_write_owned_record(net_steam_of(ctx), lobby, &record);
}

// Sends the two-byte session-control message `code` to the lobby's owner; Steam's result.
static i32 net_steam_send_control(u64 owner, u8 code) {
  // The callers send 1 to ask to join the session and 2 to leave it. The control channel lies
  // outside the game's channels, so these bytes never mix with game messages.
  const u8 message[2] = {code, 0};
  const SteamNetworkingIdentity to = net_steam_identity(owner);
  return SteamAPI_ISteamNetworkingMessages_SendMessageToUser(net_steam_messages(), &to, message, 2,
                                                             k_nSteamNetworkingSend_Reliable, NET_STEAM_CONTROL_CHANNEL);
}

static void net_steam_join_session(net_ctx_t* ctx) {
  const u64 owner = SteamAPI_ISteamMatchmaking_GetLobbyOwner(net_steam_matchmaking(), net_steam_lobby_of(ctx));
  // The owner is already in the session and sends nothing to itself. When the message goes out no
  // event is pushed, since sending it does not mean that the owner has accepted.
  if (net_steam_own_id() == owner || net_steam_send_control(owner, 1) != k_EResultOK) {
    net_push_session_failed(ctx, NET_SESSION_FAILED);
  }
}

static void net_steam_leave_session(net_ctx_t* ctx) {
  const u64 lobby = net_steam_lobby_of(ctx);
  const u64 owner = SteamAPI_ISteamMatchmaking_GetLobbyOwner(net_steam_matchmaking(), lobby);
  // An owner ends the session for everyone by writing an all-zero record. Another member just
  // tells the owner, and a failed send is not reported.
  if (net_steam_own_id() == owner) {
    net_session_record_t cleared;
    memset(&cleared, 0, sizeof cleared);
    net_steam_write_owned_record(net_steam_of(ctx), lobby, &cleared);
  } else {
    net_steam_send_control(owner, 2);
  }
}

// Sends command 10's bytes to one user: looped back as an event when it is the user itself.
static i32 net_steam_send_message(net_ctx_t* ctx, u64 to, const u8* command, const net_send_t* send) {
  const u64 own = net_steam_own_id();
  const u8* bytes = command + NET_SEND_SIZE;
  // A message to oneself skips Steam and becomes an event directly. Header and bytes share one
  // block: for 100 bytes it is sizeof(net_message_t) + 100 long, and `data` points just past the
  // header. The return value 1 equals k_EResultOK.
  if (to == own) {
    u8* area = (u8*)net_push_message(ctx, (i32)(sizeof(net_message_t) + send->size));
    net_message_t* message = (net_message_t*)area;
    memset(message, 0, sizeof *message);
    message->sender = net_id_make(NET_ID_STEAM, own);
    message->channel = send->channel;
    message->data = area + sizeof(net_message_t);
    message->size = send->size;
    if (send->size) memcpy(area + sizeof(net_message_t), bytes, send->size);
    return 1;
  }
  const SteamNetworkingIdentity identity = net_steam_identity(to);
  const i32 flags = send->reliable ? k_nSteamNetworkingSend_Reliable : k_nSteamNetworkingSend_Unreliable;
  return SteamAPI_ISteamNetworkingMessages_SendMessageToUser(net_steam_messages(), &identity, bytes, send->size, flags,
                                                             send->channel);
}

static void net_steam_send(net_ctx_t* ctx, const u8* command, net_command_t header) {
  if (!net_steam_fits(header, NET_SEND_SIZE)) return;
  net_send_t send;
  memcpy(&send, command + NET_COMMAND_HEADER_SIZE, NET_SEND_FIXED_SIZE);
  // The payload length is known only once the fixed part has been copied, hence the second check.
  // It covers both the local copy and the bytes handed to Steam.
  if (!net_steam_fits(header, (u64)NET_SEND_SIZE + send.size)) return;
  // An empty target means the whole session as last read back from the lobby. With members self, A
  // and B, this makes one local event and two Steam sends; a member whose record has not come back
  // yet is not reached.
  if (send.target.kind == NET_ID_EMPTY) {
    const net_session_record_t* record = &net_steam_of(ctx)->session_record;
    for (i32 i = 0; i < net_session_record_members(record); ++i) net_steam_send_message(ctx, record->member_ids[i], command, &send);
    return;
  }
  net_steam_send_message(ctx, send.target.kind == NET_ID_STEAM ? send.target.value : 0, command, &send);
}

static void net_steam_collect_friend_lobbies(net_ctx_t* ctx) {
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  const i32 n = SteamAPI_ISteamFriends_GetFriendCount(net_steam_friends(), k_EFriendFlagImmediate);
  if (n <= 0) return;
  u64* lobbies = (u64*)malloc(sizeof(u64) * (size_t)n);
  if (!lobbies) return;
  const u32 app = s_steam ? s_steam->config.app_id : STEAM_APP_ID;
  // The low 24 bits of a game id hold the app id. Comparing the full m_gameID with them also rules
  // out mods and shortcuts, which set higher bits.
  const u64 game = app & 0xFFFFFFu;
  i32 count = 0;
  for (i32 i = 0; i < n; ++i) {
    const u64 friend_id = SteamAPI_ISteamFriends_GetFriendByIndex(net_steam_friends(), i, k_EFriendFlagImmediate);
    FriendGameInfo_t info;
    memset(&info, 0, sizeof info);
    // A friend counts when in a game, in this game and in a lobby; outside a lobby the lobby id is
    // 0 and fails the validity test. At most one entry per friend is stored, so n slots are
    // enough.
    if (SteamAPI_ISteamFriends_GetFriendGamePlayed(net_steam_friends(), friend_id, &info) && info.m_gameID == game &&
        net_steam_id_valid(info.m_steamIDLobby)) {
      lobbies[count++] = info.m_steamIDLobby;
    }
  }
  // The new list replaces that of an earlier search, and the position and outstanding request are
  // reset with it, since an old index would point at an unrelated lobby in the new array.
  free(holder->friend_lobbies);
  holder->friend_lobbies = lobbies;
  holder->friend_lobby_count = count;
  holder->friend_lobby_next = 0;
  holder->friend_lobby_requested = -1;
}

// Codes 0 to 4 run from "at most" to "at least" in the order of the table, so 0 is less than or
// equal, 2 is equal and 4 is greater than or equal. Any other code, such as 5 or -1, means not
// equal.
static i32 net_steam_comparison(i32 code) {
  static const i32 k_comparisons[] = {k_ELobbyComparisonEqualToOrLessThan, k_ELobbyComparisonLessThan,
                                      k_ELobbyComparisonEqual, k_ELobbyComparisonGreaterThan,
                                      k_ELobbyComparisonEqualToOrGreaterThan};
  return code >= 0 && code <= 4 ? k_comparisons[code] : k_ELobbyComparisonNotEqual;
}

static void net_steam_request_lobby_list(net_ctx_t* ctx, const u8* command, net_command_t header) {
  if (!net_steam_fits(header, NET_SEARCH_LOBBIES_SIZE)) return;
  const u8 friends_only = command[8];
  const i32 n = net_steam_read_i32(command, 12);
  if (n > 0 && !net_steam_fits(header, NET_SEARCH_LOBBIES_SIZE + (u64)n * NET_SEARCH_FILTER_SIZE)) return;
  net_steam_callbacks_t* holder = net_steam_of(ctx);
  // The first eight filters are kept for the local check of the list.
  holder->search_filter_count = n > 0 ? (n < NET_STEAM_FILTER_CAPACITY ? n : NET_STEAM_FILTER_CAPACITY) : 0;
  for (i32 i = 0; i < holder->search_filter_count; ++i) {
    memcpy(&holder->search_filters[i], command + NET_SEARCH_LOBBIES_SIZE + i * NET_SEARCH_FILTER_SIZE,
           sizeof holder->search_filters[i]);
  }
  // A friends-only search sends Steam no list request; the kept filters are all that can narrow
  // it.
  if (friends_only) {
    net_steam_collect_friend_lobbies(ctx);
    return;
  }
  // Steam receives every filter with a usable key, including those beyond the eight kept. A filter
  // on key 3 is added under the name "_s3".
  for (i32 i = 0; i < n; ++i) {
    net_steam_filter_t filter;
    memcpy(&filter, command + NET_SEARCH_LOBBIES_SIZE + i * NET_SEARCH_FILTER_SIZE, sizeof filter);
    if (filter.key < 0 || filter.key >= NET_STEAM_ATTRIBUTE_SLOTS) continue;
    char key[32];
    snprintf(key, sizeof key, "%s%d", "_s", filter.key);
    SteamAPI_ISteamMatchmaking_AddRequestLobbyListNumericalFilter(net_steam_matchmaking(), key, filter.value,
                                                                  net_steam_comparison(filter.comparison));
  }
  // Steam applies the filters added since the last request to this one, so they must all be added
  // before it.
  const SteamAPICall_t call = SteamAPI_ISteamMatchmaking_RequestLobbyList(net_steam_matchmaking());
  net_steam_follow(holder, &holder->lobby_match_list, call, net_steam_on_lobby_match_list);
}

static void net_steam_lookup_personas(net_ctx_t* ctx) {
  const u64 own = net_steam_own_id();
  const i32 n = SteamAPI_ISteamFriends_GetFriendCount(net_steam_friends(), k_EFriendFlagImmediate);
  net_user_t* list = n >= 1 ? (net_user_t*)calloc((size_t)n, sizeof(net_user_t)) : nullptr;
  u32 count = 0;
  // Testing `list` here covers both no friends and a failed allocation; either way the count stays
  // 0.
  for (i32 i = 0; list && i < n; ++i) {
    const u64 friend_id = SteamAPI_ISteamFriends_GetFriendByIndex(net_steam_friends(), i, k_EFriendFlagImmediate);
    if (friend_id == own) continue;
    char name[32];
    net_steam_persona(name, sizeof name, friend_id);
    // Steam gives "[unknown]" or an empty string for a user whose name it has not loaded, so such
    // friends are left out.
    if (!name[0] || strcmp(name, "[unknown]") == 0) continue;
    list[count].id = net_id_make(NET_ID_STEAM, friend_id);
    memcpy(list[count].name, name, sizeof name);
    ++count;
  }
  // An array without entries is freed, so the event carries either a null pointer with 0 or a real
  // list.
  if (list && count == 0) {
    free(list);
    list = nullptr;
  }
  // Pushed even when nothing was found, so the request still gets its answer. The array is not
  // freed here; it goes along with the event.
  net_push_friends(ctx, list, count);
}

// Runs one command. The fixed header is read here, and each command with a payload checks its own
// length before reading further. The result is 0 even for a dropped or unknown command; failures
// show up in the log or as events.
i32 net_steam_run_commands(net_ctx_t* ctx, const u8* command) {
  const net_command_t header = net_command_read(command);
  switch ((i32)header.type) {
    case NET_CMD_IDENTIFY: net_steam_identify(ctx); break;
    case NET_CMD_LEAVE_LOBBY: net_steam_leave_lobby(ctx); break;
    case NET_CMD_CREATE_LOBBY: net_steam_create_lobby(ctx, command, header); break;
    case NET_CMD_JOIN_LOBBY: net_steam_join_lobby(ctx, command, header); break;
    case NET_CMD_CLOSE_LOBBY: net_steam_close_lobby(ctx, command, header); break;
    case NET_CMD_SET_JOINABLE:
      if (net_steam_fits(header, NET_COMMAND_HEADER_SIZE + 1)) {
        SteamAPI_ISteamMatchmaking_SetLobbyJoinable(net_steam_matchmaking(), net_steam_lobby_of(ctx), command[8] != 0);
      }
      break;
    case NET_CMD_PUBLISH_SESSION: net_steam_publish_session(ctx, command, header); break;
    case NET_CMD_JOIN_SESSION: net_steam_join_session(ctx); break;
    case NET_CMD_LEAVE_SESSION: net_steam_leave_session(ctx); break;
    case NET_CMD_SEND: net_steam_send(ctx, command, header); break;
    case NET_CMD_SEARCH_LOBBIES: net_steam_request_lobby_list(ctx, command, header); break;
    case NET_CMD_LIST_FRIENDS: net_steam_lookup_personas(ctx); break;
    case NET_CMD_INVITE_OVERLAY:
      SteamAPI_ISteamFriends_ActivateGameOverlayInviteDialog(net_steam_friends(), net_steam_lobby_of(ctx));
      break;
    default: break;  // the game flag and unknown types: nothing to do here
  }
  return 0;
}
