// Network identities: who a user is and which lobby is meant, with their
// comparison and text forms, and the two records built on them (a lobby with
// its display text, a member with a name).
//
// A user identity (`net_id_t`) is a kind word and a 32-byte value area; a
// lobby identity (`net_lobby_id_t`) the same with a 64-byte area. The kind
// says how the area is read:
//
//     user kinds   1, 3, 5, 6, 7: a 64-bit value (kind 3: and a u16 right after it)
//                  2, 4:          a NUL-terminated text
//     lobby kinds  1, 3, 7:       a 64-bit value
//                  2, 4, 5:       a NUL-terminated text
//                  6:             a u32, a u16 and a u16
//
// Kind 0 is the empty identity. The Steam backend makes kind 1 identities, the
// offline backend kind 7; the other kinds only have their layout here.
// Identities are compared and hashed as whole records by the peers that use
// them, so a module that builds one zero-fills all of it (unused bytes
// included, see net_id_make) before writing kind and value.
//
// Identities may come from other machines. The three functions below read
// only inside the record: a text without a NUL in its area ends at the area's
// end.
//
//     net_id_t me = net_id_make(NET_ID_OFFLINE, value);
//     char text[NET_ID_SHORT_TEXT_CAPACITY];
//     net_id_format_short(text, &me);      // "00000000075bcd15"
//     if (net_id_equal(&sender, &me)) ...
#pragma once

#include "core/types.h"

enum : u32 {
  NET_ID_EMPTY = 0,
  NET_ID_STEAM = 1,    // value: the SteamID
  NET_ID_OFFLINE = 7,  // value: random, made by the offline backend
  NET_ID_KIND_LAST = 7,
};

enum : u32 {
  NET_ID_VALUE_BYTES = 32,
  NET_LOBBY_ID_VALUE_BYTES = 64,
  NET_ID_SHORT_TEXT_CAPACITY = 128,  // the output of net_id_format_short
};

struct net_id_t {
  u32 kind;
  u32 unused;  // zero in every identity this system builds
  union {
    u64 value;
    char text[NET_ID_VALUE_BYTES];
    u8 bytes[NET_ID_VALUE_BYTES];
  };
};

struct net_lobby_id_t {
  u32 kind;
  u32 unused;
  union {
    u64 value;
    char text[NET_LOBBY_ID_VALUE_BYTES];
    u8 bytes[NET_LOBBY_ID_VALUE_BYTES];
  };
};

static_assert(sizeof(net_id_t) == 40 && offsetof(net_id_t, bytes) == 8, "net_id_t layout");
static_assert(sizeof(net_lobby_id_t) == 72 && offsetof(net_lobby_id_t, bytes) == 8, "net_lobby_id_t layout");

// A lobby and its display text: the lobby identity formatted by net_id_format
// when the module makes the record, empty when it comes from an invitation.
struct net_lobby_t {
  net_lobby_id_t id;
  char text[128];
};

// One member (at most 63 characters of name) of the session or of the lobby.
struct net_member_t {
  net_id_t id;
  char name[64];
};

static_assert(sizeof(net_lobby_t) == 200, "net_lobby_t layout");
static_assert(sizeof(net_member_t) == 104, "net_member_t layout");

// A user identity of `kind` holding the 64-bit `value`; every other byte zero.
net_id_t net_id_make(u32 kind, u64 value);

// The same for a lobby identity.
net_lobby_id_t net_lobby_id_make(u32 kind, u64 value);

// Whether two user identities are the same user: kinds must match and be at
// most 7; kind 0 equals kind 0; value kinds compare their 64-bit values (the
// u16 of kind 3 is not compared); text kinds compare their texts up to and
// including the NUL.
bool net_id_equal(const net_id_t* a, const net_id_t* b);

// Writes the text form of a lobby identity into `out`, at most `size` bytes
// with the NUL (nothing at all when size < 1): kind 0 and kinds above 7 give
// the empty string, value kinds 16 lowercase hexadecimal digits, text kinds
// the text, kind 6 "%08x:%04x:%04x" of its three numbers.
void net_id_format(char* out, i32 size, const net_lobby_id_t* id);

// Writes the text form of a user identity into `out`, which holds
// NET_ID_SHORT_TEXT_CAPACITY bytes: kind 0 and kinds above 7 give the empty
// string, text kinds the text, kind 3 "%016llx:%04x" of the value and its
// u16, the other value kinds 16 hexadecimal digits.
void net_id_format_short(char* out, const net_id_t* id);
