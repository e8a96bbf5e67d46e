// The lobby authority of the Steam stand-in: every user, lobby, lobby data
// key, invitation and peer message between the users of one lobby world.
// steam_lobby_service runs one for the processes that connect to it; a client
// without a service runs one of its own for its process alone.
//
// Users are slots. A connection takes one (lobby_core_connect), hands the
// core each frame body it receives (lobby_core_receive) and gives the slot
// back when it closes (lobby_core_disconnect); the core answers through the
// emit function with whole frames (lobby_wire.h) for any slot. A frame that
// fails its checks (length, kind, counts, texts, a first frame that is not
// the greeting, a later one without the user's token) is refused with false, and the caller closes that connection;
// nothing of another user's lobby changes on a refused frame.
//
// The rules it keeps: lobbies of types private, friends-only and public with
// 1 to 16 members; a join answers success, a missing lobby, not allowed
// (unjoinable, private without an invitation, or without the join password
// its creator set) or full; only the owner sets
// data (64 keys, keys of 1-255 bytes, values up to 8,192 bytes) and the
// joinable flag, each change echoed to every member; the owner's departure
// hands the lobby to its earliest member, behind a barrier so that members
// see the departure one callback run before the new owner; lists are the
// public joinable lobbies that pass the numeric filters and whose password
// (if any) the request presents, oldest first, at most
// 50; an invitation reaches every other user in no lobby. Every user is every
// other user's friend. A peer message passes only between members of one
// lobby, or between two users that have exchanged one so (their session
// stays open until one of them is gone); others are lost, as on a network.
// Every message sent is charged to its sender's budget, which refills at
// LOBBY_CORE_SEND_MESSAGES messages and LOBBY_CORE_SEND_BYTES bytes a second
// and holds at most a second's worth: a sender over it sends far more than a
// game ever does, and its frame is refused.
#pragma once

#include <stdint.h>

#include <string>

struct lobby_core_t;

// Hands `size` bytes of one or more whole frames to the user of `slot`.
typedef void (*lobby_emit_fn)(void* user, int32_t slot, const uint8_t* frames, uint32_t size);

// Seconds on a steady clock, for the senders' budgets.
typedef double (*lobby_clock_fn)();

enum { LOBBY_CORE_USERS = 256, LOBBY_CORE_LOBBIES = 256 };
enum : uint32_t { LOBBY_CORE_SEND_MESSAGES = 10000, LOBBY_CORE_SEND_BYTES = 8u << 20 };

lobby_core_t* lobby_core_create(lobby_emit_fn emit, void* user, lobby_clock_fn clock);
void lobby_core_destroy(lobby_core_t* core);

// A new user's slot, or -1 when every slot is taken. It has the next user id
// and speaks once its greeting (LOBBY_C_HELLO) has come.
int32_t lobby_core_connect(lobby_core_t* core);

// Handles one frame body (kind and fields) from `slot`; false when refused.
bool lobby_core_receive(lobby_core_t* core, int32_t slot, const uint8_t* body, uint32_t size);

// The user of `slot` is gone: it leaves its lobby as disconnected and the
// others learn that it is gone. The slot is free again.
void lobby_core_disconnect(lobby_core_t* core, int32_t slot);

// The user id of `slot`, 0 for a free slot.
uint64_t lobby_core_user_id(const lobby_core_t* core, int32_t slot);

// The token of `slot` (LOBBY_TOKEN_SIZE bytes) that its welcome carries, null for a free slot.
const uint8_t* lobby_core_token(const lobby_core_t* core, int32_t slot);

// The numeric address the connection of `slot` comes from, which the ICE
// signals of its user carry to their peers ("" in one process).
void lobby_core_set_address(lobby_core_t* core, int32_t slot, const char* address);

// Whether the user of `slot` has greeted.
bool lobby_core_greeted(const lobby_core_t* core, int32_t slot);

// Every lobby as text, oldest first: the fields, members, keys and invitations.
void lobby_core_dump(const lobby_core_t* core, std::string* out);
