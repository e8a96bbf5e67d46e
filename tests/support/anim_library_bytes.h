// The animation library as bytes that two reads of the same files share: the
// library's pointers into its own block become offsets into it, and the
// frames' sprite pointers stay, since both reads looked them up in the same
// banks. Every other byte of the header, the animations, the frames and the
// name table is kept as it stands, padding included.
#pragma once

#include <stddef.h>
#include <string.h>

#include <vector>

#include "anim/anim.h"

inline std::vector<u8> anim_library_bytes(const anim_library_t* library) {
  if (!library) return {};
  const u64 anims = (u64)library->anim_count * sizeof(anim_t);
  const u64 frames = (u64)library->frame_count * sizeof(anim_frame_t);
  const u64 table = 4ull * library->table_capacity;
  std::vector<u8> bytes(sizeof *library + anims + frames + 2 * table);
  u8* at = bytes.data();
  auto put = [&at](const void* data, u64 size) {
    if (size) memcpy(at, data, size);
    at += size;
  };
  // The pointer at `field` of what was put at `record`, as an offset into the block.
  auto offset = [library](u8* record, u64 field) {
    const u8* pointer;
    memcpy(&pointer, record + field, sizeof pointer);
    u64 value = (u64)(pointer - (const u8*)library);
    memcpy(record + field, &value, sizeof value);
  };
  put(library, sizeof *library);
  for (u64 field : {offsetof(anim_library_t, anims), offsetof(anim_library_t, frames),
                    offsetof(anim_library_t, name_hashes), offsetof(anim_library_t, name_indices)}) {
    offset(bytes.data(), field);
  }
  for (u32 i = 0; i < library->anim_count; ++i) {
    put(&library->anims[i], sizeof(anim_t));
    offset(at - sizeof(anim_t), offsetof(anim_t, frames));
  }
  put(library->frames, frames);
  put(library->name_hashes, table);
  put(library->name_indices, table);
  return bytes;
}
