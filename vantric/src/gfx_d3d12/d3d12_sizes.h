// The Direct3D 12 backend's arithmetic that needs no device: placing bytes in
// a frame's upload buffer, the rows and pitch of a texture copy, and which
// half of a dynamic buffer an update writes. Internal to gfx_d3d12/; plain
// functions over numbers, so tests check them without Direct3D.
#pragma once

#include "core/types.h"
#include "gfx/gfx_backend.h"

enum : u32 {
  DX12_UPLOAD_ALIGNMENT = 8,            // bytes; each copy in an upload buffer starts at a multiple
  DX12_TEXTURE_PITCH_ALIGNMENT = 256,   // D3D12_TEXTURE_DATA_PITCH_ALIGNMENT
  DX12_CONSTANT_BUFFER_ALIGNMENT = 256, // bytes of a constant-buffer view's unit
};

// `value` rounded up to a multiple of `alignment` (a power of two).
static inline u64 dx12_align(u64 value, u64 alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Where `size` bytes go in an upload buffer of `capacity` bytes of which
// `used` are taken: the start, or -1 when they do not fit.
static inline i64 dx12_upload_place(u32 used, u32 size, u32 capacity) {
  u64 start = dx12_align(used, DX12_UPLOAD_ALIGNMENT);
  return start + size > capacity ? -1 : (i64)start;
}

// A constant buffer's size: a whole number of 256-byte units (sizes that
// would overflow stay as they are).
static inline u32 dx12_constant_buffer_size(u32 size) {
  return size > 0xFFFFFF00u ? size : (u32)dx12_align(size, DX12_CONSTANT_BUFFER_ALIGNMENT);
}

// The rows of a texture copy: bytes of a row (a row of 4x4 blocks for BC7),
// rows in the data, and the copy footprint's pitch.
struct dx12_rows_t {
  u32 row_bytes;
  u32 rows;
  u32 pitch;
};

static inline dx12_rows_t dx12_texture_rows(u32 format, u32 width, u32 height) {
  u32 row_bytes = gfx_texture_row_pitch(format, width);
  return {row_bytes, gfx_texture_rows(format, height), (u32)dx12_align(row_bytes, DX12_TEXTURE_PITCH_ALIGNMENT)};
}

// The half of a dynamic buffer an update writes: the current one, unless the
// update discards; then the first free one from the current, and the current
// when neither is free.
static inline i32 dx12_choose_half(i32 current, bool discard, const bool free_half[2]) {
  if (!discard || free_half[current]) return current;
  return free_half[1 - current] ? 1 - current : current;
}

// A half drawn from is busy until the frame slot that drew it has been waited
// for and begun again: its mark (the slot's fence value + 1 at the draw, 0
// when never drawn since written) against the slot's present fence value.
static inline bool dx12_half_free(u64 mark, u64 slot_fence_value) { return mark <= slot_fence_value; }
