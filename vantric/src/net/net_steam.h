// The network module's Steam backend (configuration words 0 and 1): every
// command through the Steamworks interfaces, Steam's callbacks and call
// results turned into events one tick later, and the peer-to-peer session
// kept in the lobby key "_p2p_session_info", which the lobby owner alone
// writes.
//
// A tick, as this backend sees it: SteamAPI_RunCallbacks runs the handlers,
// which only append pending records to the backend object; the commands run
// (net_steam_run_commands); then net_steam_update handles the owner's
// session-control messages (channel 8), turns the pending records into
// context changes and events, reads the owner and member list again when
// asked, advances a friends-only lobby search and receives every message of
// channels 0 to 7 as an event 16 that points into the Steam message, which
// the frame step releases after the listeners.
//
// Bounds kept here: 64 pending records a tick (a further one is dropped with
// a line per tick), 16 lobby and session members, 8 kept search filters; the
// receiver takes a message only while an event and 8,312 bytes of event data
// remain (the rest waits with Steam for the next tick) and releases, counting
// it, one above 8,225 bytes; the owner accepts no member into a full session
// record, and builds a change on its own last written record while that one
// has not come back yet, so every accepted member is listed. Values read from
// commands and lobby data are checked before use. Main thread only.
#pragma once

#include "net/net.h"
#include "steam_standin.h"

enum : i32 {
  NET_STEAM_PENDING_CAPACITY = 64,
  NET_STEAM_ATTRIBUTE_SLOTS = 8,
  NET_STEAM_FILTER_CAPACITY = 8,
  NET_SESSION_MEMBER_CAPACITY = 16,
  NET_STEAM_MESSAGE_MAX = 8225,       // bytes of a received message that becomes an event
  NET_STEAM_MESSAGE_CHANNELS = 8,     // channels 0 to 7 carry the game's messages
  NET_STEAM_CONTROL_CHANNEL = 8,
};

// The peer-to-peer session as the owner publishes it in "_p2p_session_info".
struct net_session_record_t {
  u64 version;
  i32 session_param;
  i32 member_count;  // may be negative as read from a lobby: then no members
  u64 member_ids[NET_SESSION_MEMBER_CAPACITY];
};

// The members a record lists: its count held to 0..16.
i32 net_session_record_members(const net_session_record_t* record);

enum : u32 {
  NET_STEAM_PENDING_LOBBY_RESULT = 0,
  NET_STEAM_PENDING_MEMBER_ENTERED = 1,
  NET_STEAM_PENDING_MEMBER_LEFT = 2,
  NET_STEAM_PENDING_LOBBY_DATA = 3,
  NET_STEAM_PENDING_LOBBY_LIST = 4,
  NET_STEAM_PENDING_SESSION_FAILED = 5,
  NET_STEAM_PENDING_SESSION_REQUEST = 6,
  NET_STEAM_PENDING_PEER_GONE = 7,
  NET_STEAM_PENDING_JOIN_REQUESTED = 8,
};

// What a handler learned, for the update to act on.
struct net_steam_pending_t {
  u32 kind;
  union {
    struct {
      u64 lobby;
      u32 response;  // 1 success
      u8 created;
    } lobby_result;
    struct {
      net_id_t id;
      char name[32];
    } entered;
    struct {
      net_id_t id;
      u32 reason;
      char name[32];
    } left;
    struct {
      net_lobby_id_t lobby;
      net_id_t member;
    } data;
    struct {
      u32 count;
      u64* lobbies;  // heap, owned by the record; null when count is 0
    } list;
    i32 code;
    u64 steam_id;  // session request, peer gone
    struct {
      u64 lobby;
      u64 friend_id;
    } invite;
  };
};

struct net_steam_callbacks_t;

// A call-result holder: the object Steam delivers to, the call it waits for and its handler.
struct net_steam_call_result_t {
  CCallbackBase base;
  SteamAPICall_t call;  // 0: none outstanding
  void (*handler)(net_steam_callbacks_t* holder, const void* result);
};

struct net_steam_attribute_t {
  i32 key;  // -1: the slot is empty
  i32 value;
};

struct net_steam_filter_t {
  i32 key;
  i32 value;
  i32 comparison;
};

// The Steam backend's object.
struct net_steam_callbacks_t {
  net_ctx_t* ctx;

  // Callbacks: 506, 505, 1252, 1251, 333.
  CCallbackBase on_lobby_chat_update;
  CCallbackBase on_lobby_data_update;
  CCallbackBase on_networking_messages_session_failed;
  CCallbackBase on_networking_messages_session_request;
  CCallbackBase on_game_lobby_join_requested;

  // Call results: 513, 504, 510.
  net_steam_call_result_t lobby_created;
  net_steam_call_result_t lobby_enter;
  net_steam_call_result_t lobby_match_list;

  u32 refresh_flags;  // bit 0 the owner, bit 1 the member list, read again by the update
  net_steam_pending_t pending[NET_STEAM_PENDING_CAPACITY];
  i32 pending_count;
  u8 pending_overflow_logged;  // a dropped record was logged since the last dispatch

  net_steam_attribute_t lobby_attrs[NET_STEAM_ATTRIBUTE_SLOTS];
  net_steam_filter_t search_filters[NET_STEAM_FILTER_CAPACITY];
  i32 search_filter_count;

  // A friends-only search: the lobbies to ask for data, one at a time.
  u64* friend_lobbies;
  i32 friend_lobby_count;
  i32 friend_lobby_next;
  i32 friend_lobby_requested;  // -1: no request outstanding

  net_session_record_t session_record;  // as last read back from the lobby
  net_session_record_t written_record;  // as this owner last wrote it
  u32 oversized_messages;               // received messages released unread for their size
};

extern const net_backend_t g_net_steam_backend;

void* net_steam_create(net_ctx_t* ctx);
void net_steam_destroy(void* object);

// The backend's executor and update.
i32 net_steam_run_commands(net_ctx_t* ctx, const u8* command);
i32 net_steam_update(net_ctx_t* ctx, f32 dt);

// SteamIDs: the validity test of users, clans and servers, and the lobby test.
bool net_steam_id_valid(u64 id);
bool net_steam_id_is_lobby(u64 id);

// The lobby keys: the owner's pair, the session record's text form written
// and read (false for an absent or malformed value; `out` keeps what was read
// before a bad member token).
void net_steam_set_owner_data(u64 lobby, u64 owner);
void net_steam_write_session_info(u64 lobby, const net_session_record_t* record);
bool net_steam_read_session_info(u64 lobby, net_session_record_t* out);
// The owner's write of a record, remembered as its last written one.
void net_steam_write_owned_record(net_steam_callbacks_t* holder, u64 lobby, const net_session_record_t* record);
// The same text form over a value given (null or "": absent).
void net_steam_format_session_info(const net_session_record_t* record, char out[128]);
bool net_steam_parse_session_info(const char* value, net_session_record_t* out);

// Parts of the update, each also run alone by tests.
void net_steam_receive_session_control(net_ctx_t* ctx);
void net_steam_dispatch_pending(net_ctx_t* ctx);
void net_steam_refresh_lobby(net_ctx_t* ctx);
bool net_steam_is_lobby_member(u64 lobby, u64 steam_id);
void net_steam_release_message(const void* data, void* handle);

// Shared by the backend's files: its object, the own and the lobby's
// SteamIDs, a persona name cut to fit `capacity` bytes (empty when Steam has
// none), a user's networking identity and appending a pending record (the
// 65th of a tick is dropped, a list's array freed, with one line a tick).
net_steam_callbacks_t* net_steam_of(net_ctx_t* ctx);
u64 net_steam_own_id();
u64 net_steam_lobby_of(const net_ctx_t* ctx);
void net_steam_persona(char* out, u32 capacity, u64 user);
SteamNetworkingIdentity net_steam_identity(u64 user);
void net_steam_append(net_steam_callbacks_t* holder, const net_steam_pending_t* record);

// The four interfaces (null while Steam does not run).
ISteamUser* net_steam_user();
ISteamFriends* net_steam_friends();
ISteamMatchmaking* net_steam_matchmaking();
ISteamNetworkingMessages* net_steam_messages();
