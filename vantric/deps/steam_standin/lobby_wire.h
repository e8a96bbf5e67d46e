// The frames that the Steam stand-in's lobby clients and its lobby authority
// exchange, over a TCP connection to steam_lobby_service or, in one process,
// through a direct call.
//
// A frame is a u32 length (the bytes after it), a kind byte and the kind's
// fields, little-endian (the byte order of every machine the game builds
// for). Every frame a client sends after its greeting carries, right after
// the kind, the LOBBY_TOKEN_SIZE bytes of the token that the welcome gave it
// (lobby_frames_sign puts it in); a frame without the token is refused.
// Texts are a u16 byte count and the bytes, never holding a NUL; byte blocks
// a u32 count and the bytes. Every field is read through lobby_reader_t,
// which refuses a read past the frame and remembers the failure, so a
// decoder checks `bad` once at its end; a frame with bytes left over is bad
// too. Each side closes the connection of a peer that sends a bad frame.
//
//     lobby_writer_t w;
//     lobby_frame_begin(&w, LOBBY_C_SET_DATA);
//     lobby_put_u64(&w, lobby);
//     lobby_put_text(&w, "_owner_id", 9);
//     lobby_put_text(&w, value, strlen(value));
//     lobby_frame_end(&w);                  // w.bytes holds the whole frame
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

enum : uint32_t {
  LOBBY_FRAME_MAX = 1u << 20,      // bytes after the length word
  LOBBY_KEY_MAX = 255,             // bytes of a lobby data key
  LOBBY_VALUE_MAX = 8192,          // bytes of a lobby data value
  LOBBY_DATA_KEYS_MAX = 64,        // keys of one lobby
  LOBBY_NAME_MAX = 127,            // bytes of a persona name
  LOBBY_MESSAGE_MAX = 64 * 1024,   // bytes of one peer message
  LOBBY_MEMBERS_MAX = 16,          // members of one lobby
  LOBBY_FILTERS_MAX = 16,          // filters of one list request
  LOBBY_LIST_MAX = 50,             // lobbies of one list result
  LOBBY_CHANNELS = 9,              // peer-message channels 0 to 8
  LOBBY_TOKEN_SIZE = 16,           // bytes of a client's token
  LOBBY_PASSWORD_MAX = 127,        // bytes of a lobby's join password
  LOBBY_SIGNAL_MAX = 8192,         // bytes of one ICE signal
  LOBBY_ADDRESS_MAX = 63,          // bytes of an address as text
};

// Frames a client sends.
enum : uint8_t {
  LOBBY_C_HELLO = 1,          // u32 app id, text persona (empty: "Player <n>")
  LOBBY_C_CREATE = 2,         // u64 call, u32 lobby type, i32 member limit, text join password ("": none)
  LOBBY_C_JOIN = 3,           // u64 call, u64 lobby, text join password
  LOBBY_C_LEAVE = 4,          // u64 lobby
  LOBBY_C_LIST = 5,           // u64 call, text join password, u32 n, n × {text key, i32 value, i32 comparison}
  LOBBY_C_SET_DATA = 6,       // u64 lobby, text key, text value
  LOBBY_C_SET_JOINABLE = 7,   // u64 lobby, u8 joinable
  LOBBY_C_REQUEST_DATA = 8,   // u64 lobby
  LOBBY_C_SEND = 9,           // u64 to, u32 flags, u32 channel, bytes
  LOBBY_C_INVITE = 10,        // u64 lobby
  LOBBY_C_SIGNAL = 11,        // u64 to, bytes (a peer's ICE credentials and candidates)
};

// Frames the authority sends.
enum : uint8_t {
  LOBBY_S_WELCOME = 64,   // u64 own id, text persona, bytes token (LOBBY_TOKEN_SIZE)
  LOBBY_S_USER = 65,      // u64 id, u32 app id, text persona, u64 lobby (0: none)
  LOBBY_S_USER_GONE = 66, // u64 id
  LOBBY_S_LOBBY = 67,     // a lobby snapshot (lobby_snapshot_t)
  LOBBY_S_CREATED = 68,   // u64 call, u32 result, u64 lobby
  LOBBY_S_ENTER = 69,     // u64 call, u64 lobby, u32 enter response
  LOBBY_S_LIST = 70,      // u64 call, u32 n, n snapshots
  LOBBY_S_CHAT = 71,      // u64 lobby, u64 user changed, u64 making change, u32 state change bits
  LOBBY_S_DATA = 72,      // u64 lobby, u64 member, u8 success
  LOBBY_S_MESSAGE = 73,   // u64 from, u32 flags, u32 channel, bytes
  LOBBY_S_INVITED = 74,   // u64 lobby, u64 friend
  LOBBY_S_BARRIER = 75,   // the frames after it wait for the client's next callback run
  LOBBY_S_SIGNAL = 76,    // u64 from, text the address the service sees `from` at, bytes
};

// Lobby types and enter responses as the Steamworks API numbers them.
enum : uint32_t {
  LOBBY_TYPE_PRIVATE = 0,
  LOBBY_TYPE_FRIENDS = 1,
  LOBBY_TYPE_PUBLIC = 2,
  LOBBY_ENTER_SUCCESS = 1,
  LOBBY_ENTER_MISSING = 2,
  LOBBY_ENTER_NOT_ALLOWED = 3,
  LOBBY_ENTER_FULL = 4,
};

// Chat member state change bits.
enum : uint32_t {
  LOBBY_CHAT_ENTERED = 1,
  LOBBY_CHAT_LEFT = 2,
  LOBBY_CHAT_DISCONNECTED = 4,
};

// What one lobby looks like to its members and to a list: its fields, its
// members in the order they entered, its data keys in the order first set.
struct lobby_snapshot_t {
  uint64_t id;
  uint8_t type;
  uint8_t joinable;
  int32_t limit;
  uint64_t owner;
  uint32_t member_count;
  uint64_t members[LOBBY_MEMBERS_MAX];
  uint32_t data_count;
  std::string keys[LOBBY_DATA_KEYS_MAX];
  std::string values[LOBBY_DATA_KEYS_MAX];
};

struct lobby_writer_t {
  std::string bytes;
  size_t frame_start;  // where the frame begun last starts
};

void lobby_frame_begin(lobby_writer_t* w, uint8_t kind);
void lobby_frame_end(lobby_writer_t* w);  // writes the length word of the frame begun last
void lobby_put_u8(lobby_writer_t* w, uint8_t v);
void lobby_put_u32(lobby_writer_t* w, uint32_t v);
void lobby_put_u64(lobby_writer_t* w, uint64_t v);
void lobby_put_text(lobby_writer_t* w, const char* text, size_t n);  // n is cut to 65,535
void lobby_put_bytes(lobby_writer_t* w, const void* data, uint32_t n);
void lobby_put_snapshot(lobby_writer_t* w, const lobby_snapshot_t* s);

struct lobby_reader_t {
  const uint8_t* data;
  uint32_t size;
  uint32_t at;
  bool bad;
};

lobby_reader_t lobby_reader(const uint8_t* data, uint32_t size);
uint8_t lobby_get_u8(lobby_reader_t* r);
uint32_t lobby_get_u32(lobby_reader_t* r);
uint64_t lobby_get_u64(lobby_reader_t* r);
// A text of at most `max` bytes without a NUL, else bad (and empty).
std::string lobby_get_text(lobby_reader_t* r, uint32_t max);
// A block of at most `max` bytes: its start inside the frame and *n, else bad (null).
const uint8_t* lobby_get_bytes(lobby_reader_t* r, uint32_t max, uint32_t* n);
// A snapshot whose counts, texts and member ids are in range, else bad.
void lobby_get_snapshot(lobby_reader_t* r, lobby_snapshot_t* s);
// Whether the whole frame was read and nothing was refused.
bool lobby_reader_done(const lobby_reader_t* r);

// Splits complete frames off the front of a byte stream: returns the bytes
// of the first whole frame's body (kind and fields) in *body and *n and how
// many stream bytes it took, 0 while the frame is incomplete, or -1 for a
// length of 0 or above LOBBY_FRAME_MAX.
int64_t lobby_frame_split(const uint8_t* stream, size_t size, const uint8_t** body, uint32_t* n);

// Appends the frames of `frames` to `out` with `token` put in after the kind
// of each but a greeting; a partial frame at the end is copied as it stands.
void lobby_frames_sign(const char* frames, size_t size, const uint8_t* token, std::string* out);

// Whether two byte blocks of `n` bytes are equal, in a time that does not
// depend on where they differ (tokens and passwords).
bool lobby_secret_equal(const void* a, const void* b, size_t n);

// Steam identities of the stand-in: users 0x0110000100000000 | n and lobbies
// 0x0184000000000000 | n, for n from 1 to 2^32 - 1.
enum : uint64_t {
  LOBBY_USER_BASE = 0x0110000100000000ull,
  LOBBY_LOBBY_BASE = 0x0184000000000000ull,
};
bool lobby_is_user_id(uint64_t id);
bool lobby_is_lobby_id(uint64_t id);
