// The .xbd head in front of a payload, and the payload builder's shared layouts.
#include "asset_writers/xbd_writer.h"

#include <string.h>

#include "core/hash.h"

// Lays out a payload by appending to one byte vector, then frames the finished payload as a file.
// Positions are byte indices, not pointers, so they stay valid when the vector grows: a caller
// reserves a field, appends its target and then patches the field. xbd_writer_write comes last,
// because its hash covers the payload as it stands at that moment.
static void xbd_put_u32(u8* at, u32 value) {
  at[0] = (u8)value;
  at[1] = (u8)(value >> 8);
  at[2] = (u8)(value >> 16);
  at[3] = (u8)(value >> 24);
}

u32 xbd_payload_bytes(xbd_payload_t* payload, const void* data, u32 size) {
  u32 position = (u32)payload->bytes.size();
  const u8* bytes = (const u8*)data;
  payload->bytes.insert(payload->bytes.end(), bytes, bytes + size);
  return position;
}

u32 xbd_payload_u32(xbd_payload_t* payload, u32 value) {
  u8 bytes[4];
  xbd_put_u32(bytes, value);
  return xbd_payload_bytes(payload, bytes, 4);
}

u32 xbd_payload_align(xbd_payload_t* payload, u32 alignment) {
  while (payload->bytes.size() & (alignment - 1)) payload->bytes.push_back(0);
  return (u32)payload->bytes.size();
}

u32 xbd_payload_reserve(xbd_payload_t* payload) { return xbd_payload_u32(payload, 0); }

void xbd_payload_patch_u32(xbd_payload_t* payload, u32 position, u32 value) {
  xbd_put_u32(payload->bytes.data() + position, value);
}

void xbd_payload_patch_self(xbd_payload_t* payload, u32 field, u32 target) {
  // A field at 8 with its target at 24 stores 16.
  xbd_payload_patch_u32(payload, field, target - field);
}

bool xbd_payload_hash_table(xbd_payload_t* payload, const u32* keys, const void* values, u32 value_size, u32 count,
                            u32 capacity, u32* position) {
  // The mask below needs a power of two: 16 & 15 is 0 and passes, 12 & 11 is 8 and is refused.
  if (capacity == 0 || (capacity & (capacity - 1)) != 0 || capacity < count) return false;
  u64 stride = 4 + (u64)value_size;
  std::vector<u8> table(capacity * stride, 0);
  const u8* value_bytes = (const u8*)values;
  u32 mask = capacity - 1;
  for (u32 i = 0; i < count; ++i) {
    if (keys[i] == 0) return false;
    u32 slot = keys[i] & mask;
    // Ends because count never exceeds capacity, so a free slot remains for each key. With
    // capacity 4, keys 5 and 9 both start at slot 1, and 9 moves on to slot 2.
    for (;;) {
      u8* at = table.data() + slot * stride;
      u32 stored;
      memcpy(&stored, at, 4);
      if (stored == keys[i]) return false;
      if (stored == 0) {
        xbd_put_u32(at, keys[i]);
        if (value_size) memcpy(at + 4, value_bytes + (u64)i * value_size, value_size);
        break;
      }
      slot = (slot + 1) & mask;
    }
  }
  *position = xbd_payload_bytes(payload, table.data(), (u32)table.size());
  return true;
}

bool xbd_writer_write(u32 tag, const void* payload, u64 size, std::vector<u8>* out) {
  out->clear();
  if (size > XBD_MAX_PAYLOAD) return false;
  out->resize(sizeof(xbd_header_t) + size);
  xbd_put_u32(out->data(), tag);
  xbd_put_u32(out->data() + 4, hash_bytes(0, payload, (u32)size));
  if (size) memcpy(out->data() + sizeof(xbd_header_t), payload, size);
  return true;
}
