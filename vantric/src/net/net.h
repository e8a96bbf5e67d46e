// The network module: online play behind one table of two backend operations.
//
// The game asks for things by appending commands to the module's command
// buffer: learn the user's identity, create, search, join, close and leave
// lobbies, publish and join a peer-to-peer session inside a lobby, list
// friends, open the invite overlay, send byte messages on numbered channels.
// Once per application tick the frame step hands every queued command to the
// backend, lets the backend update, and hands the events that came back to
// the registered listeners; then the event queue is empty again. So an answer
// reaches the game in the tick after its command, or later for a platform
// that answers later.
//
// The game and the module share three state words (`net_state`,
// `lobby_state`, `session_state`): the entry points below check them, the
// game sets them right after queuing a command itself, and the events set
// them when they are pushed (see the NET_STATE_*, NET_LOBBY_* and
// NET_SESSION_* values).
//
// Commands are packed back to back with no padding, so a command may start at
// any byte: headers and payloads are read and written with memcpy only
// (net_command_read, net_add_command_payload, net_add_send), never through a
// cast pointer. Event data starts at multiples of 8 and may be read in place.
// Event data is valid only during the frame step that delivers it; a listener
// copies what it keeps. A full command buffer ends the program with exit
// status 1 after a FATAL line on "DEFAULT"; a full event queue or event data
// area aborts after a FATAL line on "net". Main thread only; nothing locks.
//
// The shell's side:
//
//     // app_init, step 14 and 15: start the module, then start listener ids at 1.
//     net_config_t config = {NET_BACKEND_STEAM};     // or NET_BACKEND_OFFLINE
//     net_init(&config);
//     net_listeners()->next_id = 1;
//
//     // app_tick, step 8, after the platform callbacks and before the game tick:
//     net_frame_step(s_net, dt);
//
//     // the game's lobby flow reads and clears the invitation the frame step left:
//     net_lobby_t* join = net_pending_online_join();
//     if (join->id.kind != NET_ID_EMPTY) { ...; memset(join, 0, sizeof *join); }
//
// The listener table and the pending online-join record live in the context
// (net_listeners, net_pending_online_join), so nothing else has to hand them
// in. The catalogue of commands and events is in net_protocol.h; the Steam
// backend in net_steam.h, the offline backend in net_offline.h.
#pragma once

#include "core/types.h"
#include "net/net_id.h"
#include "net/net_protocol.h"

// ---- capacities -----------------------------------------------------------------

enum : u32 {
  NET_COMMAND_BYTES = 131072,
  NET_EVENT_DATA_BYTES = 131072,
  NET_EVENT_DATA_ALIGNMENT = 8,
};

enum : i32 {
  NET_EVENT_CAPACITY = 128,  // events per tick
  NET_MEMBER_CAPACITY = 16,  // entries of the session and of the lobby member arrays
  NET_LISTENER_CAPACITY = 4,
};

// ---- state words ----------------------------------------------------------------

// `net_state`
enum : u32 {
  NET_STATE_NOT_STARTED = 0,
  NET_STATE_STARTED = 1,      // no identity; end of net_init, and after leaving a lobby
  NET_STATE_IDENTIFYING = 2,  // the game, right after net_identify
  NET_STATE_LEAVING = 3,      // the game, right after queuing command 1
  NET_STATE_READY = 4,        // identified (event 0)
};

// `lobby_state`
enum : u32 {
  NET_LOBBY_NONE = 0,      // no lobby record: start, after leaving
  NET_LOBBY_IDLE = 1,      // ready to search, create or join
  NET_LOBBY_CREATING = 2,  // the game, right after queuing command 2
  NET_LOBBY_JOINING = 3,   // net_join_lobby
  NET_LOBBY_CLOSING = 4,   // the game, right after queuing command 4
  NET_LOBBY_IN = 5,        // a successful create or join (event 3, arg 0)
};

// `session_state`
enum : u32 {
  NET_SESSION_NONE = 0,
  NET_SESSION_IDLE = 1,        // ready to publish or join
  NET_SESSION_PUBLISHING = 2,  // net_publish_session
  NET_SESSION_JOINING = 3,     // the game, right after queuing command 8
  NET_SESSION_IN = 5,          // the session is ready (event 12, arg 0)
};

// ---- records --------------------------------------------------------------------

// A queued command's header; `size` counts the whole command, header included.
struct net_command_t {
  u32 type;
  u32 size;
};

// One event of the tick. `arg` is 0, or NET_ARG_FAILED for a failed result;
// `data` points into the event data area, null for an event without data.
struct net_event_t {
  u32 type;
  u32 arg;
  void* data;
};

// A listener: called once per tick with all of the tick's events.
typedef void (*net_event_fn)(const net_event_t* events, i32 count, void* user);

struct net_listener_t {
  net_event_fn fn;
  void* user;
  u32 id;
};

// The registered listeners, in registration order. `next_id` is the id the
// next registration gets; it skips 0 when it wraps.
struct net_listener_table_t {
  net_listener_t entries[NET_LISTENER_CAPACITY];
  i32 count;
  u32 next_id;
};

struct net_ctx_t;

// A backend: its per-tick update (may be null) and the executor of one queued
// command, which receives the address of the command's header (unaligned:
// read it with net_command_read). Both return 0.
struct net_backend_t {
  i32 (*update)(net_ctx_t* ctx, f32 dt);
  i32 (*execute)(net_ctx_t* ctx, const u8* command);
};

// Backend words of net_config_t and the platform codes they give.
enum : u32 {
  NET_BACKEND_STEAM = 0,  // 1 selects it too
  NET_BACKEND_OFFLINE = 7,
  NET_PLATFORM_STEAM = 1,
  NET_PLATFORM_OFFLINE = 6,
};

struct net_config_t {
  u32 backend;  // NET_BACKEND_*
};

// The module's one context. The game reads and writes the state words and
// reads the lists and records directly.
struct net_ctx_t {
  // The backend.
  void* backend;  // the backend's object
  const net_backend_t* ops;
  u32 platform;                            // NET_PLATFORM_*
  void (*backend_destroy)(void* backend);  // null when the object needs no release

  // This user.
  u32 net_state;
  net_id_t own_id;
  char own_name[32];

  // The lists, owned heap arrays (null with count 0 when empty). A list is
  // not to be used while its request is pending.
  u8 lobby_list_pending;
  u32 lobby_list_count;
  net_lobby_info_t* lobby_list;
  u8 friends_pending;
  u32 friends_count;
  net_user_t* friends;

  // The peer-to-peer session.
  u32 session_state;
  u32 session_param;  // the first word of the published session's command 7; 0 when none
  i32 session_count;
  net_member_t session_members[NET_MEMBER_CAPACITY];

  // The current lobby.
  u32 lobby_state;
  net_lobby_t lobby;
  net_id_t owner_id;
  char owner_name[32];
  i32 member_count;
  net_member_t members[NET_MEMBER_CAPACITY];

  // The tick's events and their data.
  net_event_t events[NET_EVENT_CAPACITY];
  alignas(8) u8 event_data[NET_EVENT_DATA_BYTES];
  i32 event_count;
  i32 event_data_used;  // always a multiple of 8

  // The commands queued since the last frame step.
  u32 command_used;
  u8 commands[NET_COMMAND_BYTES];

  // The application's side: the listeners, and the last invitation the
  // frame step took from an event 11 (kind 0 when there is none).
  net_listener_table_t listeners;
  net_lobby_t pending_online_join;
};

extern net_ctx_t* s_net;

// ---- start-up -------------------------------------------------------------------

// Creates the context with the backend that `config->backend` chooses; every
// other field as after a fresh start (net_state 1). A word without a backend
// is FATAL on "net" ("net_init() : failed to create a backend!") and aborts.
void net_init(const net_config_t* config);

// Releases the context, its lists and its backend object; s_net becomes null.
void net_shutdown();

// The listener table and the pending online-join record of the context.
net_listener_table_t* net_listeners();
net_lobby_t* net_pending_online_join();

// ---- the frame step ---------------------------------------------------------------

// One tick of the module: every queued command in queue order through the
// backend's execute, then the buffer is empty; the backend's update with dt
// (seconds); every event 11 copied into the pending online-join record (a
// later one overwrites an earlier one); the listeners called, on a copy of
// the table, with all events; every received message released; the event
// queue emptied. Commands a listener queues run in the next tick. A command
// header whose size is below 8 or runs past the queued bytes ends the run of
// commands with one line on "net".
void net_frame_step(net_ctx_t* ctx, f32 dt);

// ---- commands -------------------------------------------------------------------

// Reserves `size` bytes at the end of the command buffer, writes the header
// {type, size} and returns the header's address (unaligned); the caller
// writes size - 8 payload bytes behind it with memcpy. A size below 8 or one
// that does not fit is FATAL on "DEFAULT" (exit status 1).
u8* net_add_command(net_ctx_t* ctx, i32 type, i32 size);

// net_add_command with the payload copied in behind the header.
u8* net_add_command_payload(net_ctx_t* ctx, i32 type, const void* payload, i32 payload_size);

// Queues command 10: `n` bytes of `data` to `target` (kind 0: every session
// member) on `channel`, reliably when `reliable` is not 0.
u8* net_add_send(net_ctx_t* ctx, const net_id_t* target, u32 reliable, u8 channel, const void* data, u32 n);

// The header of the command at `command`.
net_command_t net_command_read(const u8* command);

// Queues command 0 with a payload built from `request`. The caller then sets
// net_state to NET_STATE_IDENTIFYING.
void net_identify(const net_identify_t* request);

// Requires net_state 4 and lobby_state 1, else returns -1 and changes
// nothing. Queues command 3 (the lobby, then the text and its NUL; a null
// text is empty), sets lobby_state 3 and returns 0.
i32 net_join_lobby(const net_join_t* join);

// Requires net_state 4, lobby_state 5 and session_state 1, else returns -1
// and changes nothing. Queues command 7, sets session_state 2 and returns 0.
i32 net_publish_session(const net_publish_t* publish);

// Whether this user owns the current lobby: false unless lobby_state is 5.
bool net_is_lobby_owner();

// ---- events ---------------------------------------------------------------------

// Appends an event. Its data area is `size` bytes rounded up to 8 (a negative
// size counts as 0); `data` is copied there when it is not null and size is
// at least 1, otherwise the event carries a null pointer but still takes the
// rounded size. Returns the event's data pointer. The 129th event of a tick
// and data past the area are FATAL on "net" and abort.
void* net_push_event(net_ctx_t* ctx, u32 type, u32 arg, const void* data, i32 size);

// The typed pushes of the backends (same limits). The u32 results take 8 bytes.
void* net_push_message(net_ctx_t* ctx, i32 size);      // event 16 with `size` bytes to fill; null below 1
void net_push_identified(net_ctx_t* ctx);              // event 0; net 4, lobby 1, session 1
void net_push_lobby_entered(net_ctx_t* ctx);           // event 3 {0}; lobby 5
void net_push_lobby_failed(net_ctx_t* ctx, u32 code);  // event 3, arg -1, {code}; lobby 1
// Event 9: frees the old lobby list, takes ownership of `list` (heap, or null with count 0).
void net_push_lobby_list(net_ctx_t* ctx, net_lobby_info_t* list, u32 count);
// Event 10: the same for the friends list.
void net_push_friends(net_ctx_t* ctx, net_user_t* list, u32 count);
void net_push_session_ready(net_ctx_t* ctx);              // event 12 {0}; session 5
void net_push_session_failed(net_ctx_t* ctx, u32 code);   // event 12, arg -1, {code}; session 1
void net_push_session_ended(net_ctx_t* ctx, u32 reason);  // event 13 {reason}; session 1

// The user has left the lobby: lobby identity, owner, members and session
// forgotten, both lists freed; event 2; net 1, lobby 0, session 0.
void net_leave_lobby_reset(net_ctx_t* ctx);

// The lobby was closed with `code`: lobby identity and text, owner, members
// and session forgotten; event 5 {code}; lobby 1, session 1.
void net_reset_lobby_info(net_ctx_t* ctx, u32 code);

// ---- listeners ------------------------------------------------------------------

// Registers fn(events, count, user) and returns its id, or -1 when four are registered.
i32 net_add_listener(net_event_fn fn, void* user);

// Removes the listener with `id`, keeping the others in order; nothing when there is none.
void net_remove_listener(i32 id);
