// The asset archive device: the stored members of a scrambled ZIP archive as
// read-only files of the virtual file system.
//
// The archive file is opened once through another device (the directory device
// on the program folder). Its ZIP directory is read with minizip at creation,
// through a read callback that undoes the keystream (fs/archive_scramble.h),
// and kept as a table of member records sorted once by name without regard to
// ASCII case, so an open is a binary search. A member read is a ranged read of
// the archive: its 30-byte local header, then the requested bytes, every
// offset checked against the archive's size.
//
//     fs_device_t* assets = fs_mount_archive(root_device, "assets.pie", FS_ARCHIVE_KEY, nullptr);
//     fs_mount(assets, "assets", "/", FS_MOUNT_READ);
//
// The directory is checked whole at creation: the end record must end the
// file, the central records lie back to back from where it says, and each
// agrees with its member's local header (name, method, CRC and sizes) and
// puts the member's data before the directory; zip64 records are refused.
// Reading a whole member in one read (as fs_read_file does) checks its CRC-32;
// ranged and streamed reads do not. A member whose stored name is not a
// normalised path ("a//b.txt") cannot be opened or listed by path; the rest
// of the archive can.
//
// Only stored (uncompressed, unencrypted) members can be read: others open and
// report their size, but every read of them gives 0 bytes and leaves the
// device's last-error code set. Nothing here logs: a refused archive's reason
// comes back as one line of text.
#pragma once

#include "core/allocator.h"
#include "core/types.h"
#include "fs/fs.h"

// The key of the program's own "assets.pie", a build setting; 0 stores it plain.
static const u32 FS_ARCHIVE_KEY = VANTRIC_ARCHIVE_KEY;

// The device's last-error codes (the numbering of the miniz ZIP reader's).
enum fs_archive_error_t : i32 {
  FS_ARCHIVE_OK = 0,
  FS_ARCHIVE_UNSUPPORTED_METHOD = 4,      // a compressed member
  FS_ARCHIVE_UNSUPPORTED_ENCRYPTION = 5,  // an encrypted member
  FS_ARCHIVE_CORRUPTED = 9,               // a bad local header or a range outside the archive
  FS_ARCHIVE_CRC_MISMATCH = 13,           // a whole-member read whose bytes fail the member's CRC-32
  FS_ARCHIVE_READ_FAILED = 20,            // the archive file gave fewer bytes than asked
  FS_ARCHIVE_INVALID_PARAMETER = 24,      // a null path or buffer
  FS_ARCHIVE_NOT_FOUND = 28,              // no member of that name
};

// Why an archive was refused: one line, without a line break.
struct fs_archive_refusal_t {
  char text[200];
};

// Opens `archive_name` through `parent`'s own open (not through the mount
// list) and reads its ZIP directory, descrambling with `key` (0: plain).
// Records come from `allocator`, or the file system's when it is null.
// Null when there is no parent, the file is missing or empty, memory runs out
// or the directory cannot be read or fails its checks; then `refusal` (when
// given) says why.
fs_device_t* fs_mount_archive(fs_device_t* parent, const char* archive_name, u32 key, allocator_t* allocator,
                              fs_archive_refusal_t* refusal = nullptr);

// The code of the device's last failed operation (FS_ARCHIVE_OK before any).
// Several threads share the device, so it tells which kind of failure
// happened lately, not which call failed.
i32 fs_archive_last_error(const fs_device_t* device);

// The number of members and member i's name exactly as stored (null when i is
// out of range), in directory order: for tools that must see every name,
// including those the file system's paths cannot express.
u32 fs_archive_member_count(const fs_device_t* device);
const char* fs_archive_member_name(const fs_device_t* device, u32 index);

// Whether member i's stored name is a normalised path, which opens and
// listings by path can reach.
bool fs_archive_member_is_reachable(const fs_device_t* device, u32 index);

// Opens member i itself (not by name), for reading through the file record's
// operations; null when i is out of range or memory runs out.
fs_file_t* fs_archive_open_member(fs_device_t* device, u32 index);

// Reads archive bytes [offset, offset + length), cut at the archive's end, and
// descrambles them: the way every byte of the archive is read. Answers the
// bytes read (0 for an offset outside the archive).
u64 fs_archive_read_raw(fs_device_t* device, i64 offset, void* buffer, u64 length);
