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
// Only stored (uncompressed, unencrypted) members can be read: others open and
// report their size, but every read of them gives 0 bytes and leaves the
// device's last-error code set. Archives whose local header offsets need the
// zip64 extension (archives over 4 GiB) are refused. Nothing here logs.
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
  FS_ARCHIVE_READ_FAILED = 20,            // the archive file gave fewer bytes than asked
  FS_ARCHIVE_INVALID_PARAMETER = 24,      // a null path or buffer
  FS_ARCHIVE_NOT_FOUND = 28,              // no member of that name
};

// Opens `archive_name` through `parent`'s own open (not through the mount
// list) and reads its ZIP directory, descrambling with `key` (0: plain).
// Records come from `allocator`, or the file system's when it is null.
// Null when there is no parent, the file is missing or empty, memory runs out
// or the directory cannot be read.
fs_device_t* fs_mount_archive(fs_device_t* parent, const char* archive_name, u32 key, allocator_t* allocator);

// The code of the device's last failed operation (FS_ARCHIVE_OK before any).
// Several threads share the device, so it tells which kind of failure
// happened lately, not which call failed.
i32 fs_archive_last_error(const fs_device_t* device);

// The number of members and member i's name exactly as stored (null when i is
// out of range), in directory order: for tools that must see every name,
// including those the file system's paths cannot express.
u32 fs_archive_member_count(const fs_device_t* device);
const char* fs_archive_member_name(const fs_device_t* device, u32 index);

// Reads archive bytes [offset, offset + length), cut at the archive's end, and
// descrambles them: the way every byte of the archive is read. Answers the
// bytes read (0 for an offset outside the archive).
u64 fs_archive_read_raw(fs_device_t* device, i64 offset, void* buffer, u64 length);
