// The network module's vocabulary: the command types the game queues, their
// payloads, the event types the backends push and the records their data
// holds.
//
// Commands (header {u32 type, u32 size} included in the sizes):
//
//     0  identify          the identify payload (152 bytes, read by no backend)     160
//     1  leave lobby       -                                                      8
//     2  create lobby      u32 type (0 private, 1 friends, 2 public), i32 limit,
//                          i32 n, n pairs {i32 key slot 0..7, i32 value}          20 + 8n
//     3  join lobby        net_lobby_id_t, the text and its NUL                   80 + length + 1
//     4  close lobby       u32 code, returned in event 5                          12
//     5  set joinable      u8 joinable, 3 unused bytes                            12
//     6  game flag         u8 flag, 3 unused bytes                                12
//     7  publish session   u32 session_param, u32 word, u8 flag, text and NUL     17 + length + 1
//     8  join session      -                                                      8
//     9  leave session     -                                                      8
//     10 send message      the fixed part of net_send_t, then n bytes             60 + n
//     11 search lobbies    u8 friends_only, 3 unused, i32 n,
//                          n filters {i32 key slot, i32 value, i32 comparison}   16 + 12n
//     12 list friends      -                                                      8
//     13 invite overlay    -                                                      8
//
// Events (arg 0, or NET_ARG_FAILED on the failed form of 3 and 12):
//
//     0 identified, no data          9  lobby list ready, no data (the list is in the context)
//     2 left lobby, no data          10 friends list ready, no data (likewise)
//     3 lobby result, u32 result     11 invitation, net_invite_t
//     5 lobby closed, u32 code       12 session result, u32 result
//     6 lobby member joined, net_user_t          13 session ended, u32 reason
//     7 lobby member left, net_user_left_t       14 session member joined, net_user_t
//     8 lobby owner changed, net_owner_change_t  15 session member left, net_user_left_t
//     16 message, net_message_t (a looped-back message carries its bytes right behind it)
//
// No backend pushes events 1 and 4; a listener may ignore types it does not know.
//
// Channels of command 10 and event 16: 4 the game's own messages, 5 rollback
// packets, 6 chunked transfers; the Steam backend receives on 0 to 7 and keeps
// 8 for its own session-control messages.
#pragma once

#include "core/types.h"
#include "net/net_id.h"

// ---- commands -------------------------------------------------------------------

enum : u32 {
  NET_CMD_IDENTIFY = 0,
  NET_CMD_LEAVE_LOBBY = 1,
  NET_CMD_CREATE_LOBBY = 2,
  NET_CMD_JOIN_LOBBY = 3,
  NET_CMD_CLOSE_LOBBY = 4,
  NET_CMD_SET_JOINABLE = 5,
  NET_CMD_GAME_FLAG = 6,
  NET_CMD_PUBLISH_SESSION = 7,
  NET_CMD_JOIN_SESSION = 8,
  NET_CMD_LEAVE_SESSION = 9,
  NET_CMD_SEND = 10,
  NET_CMD_SEARCH_LOBBIES = 11,
  NET_CMD_LIST_FRIENDS = 12,
  NET_CMD_INVITE_OVERLAY = 13,
};

// Sizes and payload offsets (from the start of the command, header included).
enum : i32 {
  NET_COMMAND_HEADER_SIZE = 8,
  NET_IDENTIFY_PAYLOAD_SIZE = 152,
  NET_IDENTIFY_COMMON_OFFSET = 104,  // of the payload: u64 number, char[32] text, u8 flag
  NET_CREATE_LOBBY_SIZE = 20,        // + 8 per attribute pair
  NET_CREATE_LOBBY_PAIR_SIZE = 8,
  NET_JOIN_LOBBY_TEXT_OFFSET = 80,  // the lobby identity comes first
  NET_CLOSE_LOBBY_SIZE = 12,
  NET_PUBLISH_TEXT_OFFSET = 17,  // u32 session_param, u32 word, u8 flag come first
  NET_SEND_FIXED_SIZE = 52,      // of net_send_t in a command
  NET_SEND_SIZE = 60,            // header and fixed part; + n
  NET_SEARCH_LOBBIES_SIZE = 16,  // + 12 per filter
  NET_SEARCH_FILTER_SIZE = 12,
};

// The fixed part of a command 10 payload; the n message bytes follow it in
// the command at NET_SEND_FIXED_SIZE (the record's tail padding is not sent).
struct net_send_t {
  net_id_t target;  // kind 0: every member of the current session
  u32 reliable;     // 0 unreliable, otherwise reliable
  u8 channel;
  u8 unused[3];
  u32 size;  // n
};
static_assert(offsetof(net_send_t, reliable) == 40 && offsetof(net_send_t, channel) == 44 &&
                  offsetof(net_send_t, size) + sizeof(u32) == NET_SEND_FIXED_SIZE &&
                  NET_SEND_SIZE == NET_COMMAND_HEADER_SIZE + NET_SEND_FIXED_SIZE,
              "net_send_t layout");

// What net_identify builds its payload from; null texts are copied as empty,
// at most 31 characters of each.
struct net_identify_t {
  u32 number;  // with `text`, stored only for the offline platform
  const char* text;
  u64 common_number;
  const char* common_text;
  u8 common_flag;
};

// The request of net_join_lobby.
struct net_join_t {
  net_lobby_id_t lobby;
  const char* text;  // may be null
};

// The request of net_publish_session.
struct net_publish_t {
  u32 session_param;
  u32 word;
  u8 flag;
  const char* text;  // may be null
};

// ---- events ---------------------------------------------------------------------

enum : u32 {
  NET_EVENT_IDENTIFIED = 0,
  NET_EVENT_LEFT_LOBBY = 2,
  NET_EVENT_LOBBY_RESULT = 3,
  NET_EVENT_LOBBY_CLOSED = 5,
  NET_EVENT_MEMBER_JOINED = 6,
  NET_EVENT_MEMBER_LEFT = 7,
  NET_EVENT_OWNER_CHANGED = 8,
  NET_EVENT_LOBBY_LIST = 9,
  NET_EVENT_FRIENDS = 10,
  NET_EVENT_INVITE = 11,
  NET_EVENT_SESSION_RESULT = 12,
  NET_EVENT_SESSION_ENDED = 13,
  NET_EVENT_SESSION_MEMBER_JOINED = 14,
  NET_EVENT_SESSION_MEMBER_LEFT = 15,
  NET_EVENT_MESSAGE = 16,
};

enum : u32 { NET_ARG_FAILED = 0xFFFFFFFFu };  // the arg of a failed result (-1)

// Results in the data of events 3 and 5.
enum : u32 {
  NET_RESULT_OK = 0,
  NET_LOBBY_FAILED = 2,             // the platform's generic error, or an offline join
  NET_LOBBY_FULL = 3,
  NET_LOBBY_MISSING = 5,            // the lobby does not exist
  NET_LOBBY_CLOSED_BY_COMMAND = 1,  // event 5 of the offline backend
};

// Results in the data of events 12 and 13.
enum : u32 {
  NET_SESSION_FAILED = 2,       // event 12: a session request by the wrong party, or a failed connection
  NET_SESSION_UNAVAILABLE = 5,  // event 12: no session can be joined offline
  NET_SESSION_LEFT = 1,         // event 13: left the session
  NET_SESSION_REMOVED = 2,      // event 13: removed from the session
};

// Reasons of net_user_left_t.
enum : u32 {
  NET_LEFT = 0,
  NET_DISCONNECTED = 1,
  NET_KICKED = 2,  // or banned
};

// Events 6 and 14; the entries of the friends list.
struct net_user_t {
  net_id_t id;
  char name[32];
};

// Events 7 and 15.
struct net_user_left_t {
  net_id_t id;
  u32 reason;
  char name[32];
};

// Event 8.
struct net_owner_change_t {
  net_id_t old_owner;
  net_id_t new_owner;
};

// Event 11: the inviting friend and the lobby (with an empty text).
struct net_invite_t {
  net_id_t from;
  net_lobby_t lobby;
};

// The entries of the lobby list, in the order the platform listed them.
struct net_lobby_info_t {
  net_lobby_id_t lobby;
  net_id_t owner;
  i32 members;
  i32 member_limit;
  char owner_name[32];
  char text[128];
};

// Gives a received message's platform object back after the tick's listeners ran.
typedef void (*net_release_fn)(const void* data, void* handle);

// Event 16.
struct net_message_t {
  net_id_t sender;
  u8 channel;
  const u8* data;
  u32 size;
  net_release_fn release;  // null when there is nothing to release
  void* handle;            // the platform's message object
};

static_assert(sizeof(net_user_t) == 72, "net_user_t layout");
static_assert(sizeof(net_message_t) == 80, "net_message_t layout");
static_assert(sizeof(net_invite_t) == 240 && offsetof(net_invite_t, lobby) == 40, "net_invite_t layout");
