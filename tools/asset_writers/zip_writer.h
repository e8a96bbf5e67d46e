// A ZIP writer for the asset archive: stored (uncompressed) members only.
//
// The output depends on nothing but its input: members appear in the order
// given, every timestamp is 1980-01-01 00:00 and no extra fields are written,
// so the same folder always packs to the same bytes. With a non-zero key the
// finished archive is scrambled with the archive keystream, which the archive
// device undoes when it reads.
//
//     zip_member_t members[] = {{"config/", nullptr, 0}, {"config/game.json", text, text_size}};
//     std::vector<u8> archive;
//     if (!zip_writer_write(members, 2, FS_ARCHIVE_KEY, &archive)) ...
//
// No compression, no zip64: an archive must stay below 4 GiB and 65,535 members.
#pragma once

#include <vector>

#include "core/types.h"

struct zip_member_t {
  const char* name;  // '/'-separated; a name ending in '/' is a directory member (and carries no data)
  const void* data;
  u64 size;
};

enum : u32 { ZIP_WRITER_MAX_MEMBERS = 65534, ZIP_WRITER_MAX_NAME = 65535 };

// Replaces *out with the archive of `members`, scrambled with `key` (0: plain).
// False, with *out emptied, when a name is empty or too long, there are too
// many members, or the archive would reach 4 GiB.
bool zip_writer_write(const zip_member_t* members, u32 count, u32 key, std::vector<u8>* out);
