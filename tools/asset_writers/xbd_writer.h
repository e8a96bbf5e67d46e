// An .xbd writer and a payload builder for the packed tables.
//
// The builder lays a payload out in a growing byte vector: little-endian
// words, raw bytes, alignment padding, offset fields reserved first and
// patched once their target is known, and hashed tables in the layout that
// xbd_hash_find reads (slot = u32 key then the value bytes; key 0 = empty).
// xbd_writer_write puts the head (kind tag, checksum) in front.
//
//     xbd_payload_t p;
//     u32 field = xbd_payload_reserve(&p);               // self-relative offset to the table
//     xbd_payload_u32(&p, 16);                           // capacity
//     u32 table;
//     if (!xbd_payload_hash_table(&p, keys, values, 4, count, 16, &table)) ...
//     xbd_payload_patch_self(&p, field, table);
//     std::vector<u8> file;
//     xbd_writer_write(XBD_TAG_LEVEL_TABLE, p.bytes.data(), p.bytes.size(), &file);
//
// Positions are byte positions from the payload start. The layout of each kind
// of table is its own writer's business; this file only serves the shared parts.
#pragma once

#include <vector>

#include "core/types.h"
#include "data/xbd.h"

struct xbd_payload_t {
  std::vector<u8> bytes;
};

// Append, and answer the position of what they appended.
u32 xbd_payload_bytes(xbd_payload_t* payload, const void* data, u32 size);
u32 xbd_payload_u32(xbd_payload_t* payload, u32 value);
// Zero bytes up to the next multiple of `alignment` (a power of two); the new end.
u32 xbd_payload_align(xbd_payload_t* payload, u32 alignment);

// A zeroed 4-byte field to patch later; its position.
u32 xbd_payload_reserve(xbd_payload_t* payload);
// Writes `value` over the 4 bytes at `position`.
void xbd_payload_patch_u32(xbd_payload_t* payload, u32 position, u32 value);
// Writes the offset from the field at `field` to `target` (target - field) into the field.
void xbd_payload_patch_self(xbd_payload_t* payload, u32 field, u32 target);

// Appends a hashed table of `capacity` slots (a power of two, at least
// `count`), each a u32 key followed by `value_size` bytes: key i with value
// i (values[i * value_size]) is placed at its start slot key & (capacity - 1)
// or the next free one. *position receives the table's start. False, with
// nothing appended, for a key 0, a key given twice, or a bad capacity.
bool xbd_payload_hash_table(xbd_payload_t* payload, const u32* keys, const void* values, u32 value_size, u32 count,
                            u32 capacity, u32* position);

// Replaces *out with the file: head (tag, hash of the payload), then the payload.
// False, with *out emptied, for a payload above XBD_MAX_PAYLOAD.
bool xbd_writer_write(u32 tag, const void* payload, u64 size, std::vector<u8>* out);
