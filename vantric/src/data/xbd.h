// .xbd table files: packed tables that tools lay out ahead of time and the
// program uses in place, as loaded.
//
// A file is an 8-byte head (kind tag, MurmurHash3 of everything behind the
// head) followed by the payload. xbd_load reads the whole file into one block,
// checks kind and checksum, and hands out the payload; xbd_free gives the block
// back to the allocator it came from.
//
//     u32 size;
//     const u8* payload = (const u8*)xbd_load("properties/game_levels.xbd", XBD_TAG_LEVEL_TABLE, nullptr, &size);
//     // this kind's head: a self-relative offset to a table of 64 slots of 8 bytes
//     const u8* slots = (const u8*)xbd_follow(payload, size, payload, 64 * 8);
//     i32 slot = slots ? xbd_hash_find(slots, 64, 8, hash_name("intro")) : -1;
//
// The layout of a payload belongs to its kind. What every kind shares is
// served here with bounds: 32-bit offsets resolved against a payload of known
// size (never to a byte outside it) and the lookup of hashed tables. Nothing
// here logs; failures are null pointers and -1.
#pragma once

#include "core/allocator.h"
#include "core/types.h"

// The head of every .xbd file.
struct xbd_header_t {
  u32 tag;       // the kind of table
  u32 checksum;  // hash_bytes(0, payload, file size - 8)
};

// Kind tags in use.
enum : u32 {
  XBD_TAG_ACHIEVEMENTS = 0x7002A9EE,
  XBD_TAG_LEVEL_TABLE = 0x59A256B9,
  XBD_TAG_SOUND_IDS = 0x1F87A179,
  XBD_TAG_PARTICLE_EFFECT = 0x488A2C65,
  XBD_TAG_VEHICLE_STAGE_MODEL = 0xE4F97FF0,
};

enum : u32 {
  // The loaded block: the allocator pointer (8 bytes), the head, then the payload.
  XBD_PAYLOAD_OFFSET = 16,
  // Allocators take an i32 size, so the whole block (payload + 16) must fit one.
  XBD_MAX_PAYLOAD = 0x7FFFFFFFu - XBD_PAYLOAD_OFFSET,
};

// Loads `path` (FS_READ) into a block from `allocator` (null: the default one)
// and returns its payload, 16 bytes into the block. Null without a path, for a
// missing file, one shorter than its head, a payload above XBD_MAX_PAYLOAD, a
// short read, another kind's tag or a checksum that differs. The payload size
// goes to *payload_size when that is not null.
void* xbd_load(const char* path, u32 expected_tag, allocator_t* allocator, u32* payload_size = nullptr);

// Returns the block of a payload from xbd_load to its allocator; null is ignored.
void xbd_free(void* payload);

// ---- payload conventions -------------------------------------------------------

// The `extent` bytes at `position` (from the payload start), or null when any
// of them would lie outside the payload's `payload_size` bytes.
const void* xbd_at(const void* payload, u32 payload_size, i64 position, u64 extent);

// Follows the self-relative i32 offset stored at `field` (measured from the
// field's own address) to `extent` bytes. Null when the field itself or any
// byte of the target lies outside the payload.
const void* xbd_follow(const void* payload, u32 payload_size, const void* field, u64 extent);

// Looks `key` up in a hashed table of `capacity` slots, `stride` bytes apart,
// each starting with its u32 key (0 = empty): start slot key & (capacity - 1),
// then linear probing. The slot index, or -1 when the probe meets an empty slot
// or comes round to the start, for key 0, a capacity that is not a power of two
// or a stride below 4. The table must hold capacity x stride bytes: take it
// through xbd_at or xbd_follow with that extent.
i32 xbd_hash_find(const void* table, u32 capacity, u32 stride, u32 key);
