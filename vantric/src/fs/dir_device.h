// The directory device: a folder of the host file system as a file-system device.
//
// Serves the program folder and the save-data folder to the virtual file
// system. Files open synchronously (host file handles); an open for writing
// creates the missing folders and truncates the file. Enumeration walks one
// level or, with FS_ENUMERATE_RECURSE, the whole tree below a sub-path.
//
//     fs_device_t* saves = fs_mount_directory("/home/me/.local/share/game", nullptr);
//     fs_mount(saves, "savedata", "savedata", FS_MOUNT_READ | FS_MOUNT_WRITE);
//
// Host paths are limited to FS_DIR_MAX_PATH bytes: a longer one is refused,
// never cut, since a cut path can name another file. A file's size is the one
// taken at open; writes do not change it. Symbolic links are not followed by
// walks (a link to a folder is reported as a file and not descended into).
// Records come from the device's allocator, the file system's when none is
// given. The asynchronous file kind completes every read and write at once
// over POSIX and runs them overlapped on Windows, completing in the wait.
// fs_dir_replace_file writes a whole file so that an interruption leaves either
// the old or the new one; plain opens for writing truncate in place.
#pragma once

#include "fs/fs.h"

enum { FS_DIR_MAX_PATH = 4096 };  // host path bytes, the NUL included

// ---- asynchronous files -------------------------------------------------------

struct fs_request_t;

struct fs_async_file_ops_t {
  const fs_async_file_ops_t* self;
  // Start an operation at `offset`; *request receives it, null on failure. Answer 0.
  i32 (*read)(fs_async_file_t* file, i64 offset, void* buffer, u64 size, fs_request_t** request);
  i32 (*write)(fs_async_file_t* file, i64 offset, const void* buffer, u64 size, fs_request_t** request);
  i64 (*size)(fs_async_file_t* file);                  // taken at open
  fs_async_file_t* (*reopen)(fs_async_file_t* file);  // another file on the same path and mode
  void (*close)(fs_async_file_t* file);
};

struct fs_async_file_t {
  const fs_async_file_ops_t* ops;
};

struct fs_request_ops_t {
  const fs_request_ops_t* self;
  // Reports the bytes moved, releases the request and answers 0; -1 keeps it.
  i32 (*wait)(fs_request_t* request, u64* transferred, bool block);
  void (*cancel)(fs_request_t* request);  // releases a completed request unread
};

struct fs_request_t {
  const fs_request_ops_t* ops;
};

// ---- the device ---------------------------------------------------------------

// A device over `host_path`, created with its missing parents; null for a
// null, empty or overlong path or a folder that cannot be made.
fs_device_t* fs_mount_directory(const char* host_path, allocator_t* allocator);

// True when the folder existed or was created (missing parents included).
bool fs_make_dirs(const char* host_path);

// Opens "<root>/<sub_path>": FS_READ and FS_WRITE choose the access; a write
// creates the missing folders and truncates. Null for a missing file, anything
// but a regular file (opened without waiting, so a FIFO never blocks) or an
// overlong path.
fs_file_t* fs_dir_open(fs_device_t* device, const char* sub_path, u32 mode);

// What "<root>/<sub_path>" is on the host (links followed): missing (also
// for an overlong path), a regular file, or something else (a folder, a FIFO,
// a device, a socket), which the opens above refuse.
enum : u32 { FS_DIR_MISSING = 0, FS_DIR_FILE = 1, FS_DIR_OTHER = 2 };
u32 fs_dir_kind(fs_device_t* device, const char* sub_path);

// As fs_dir_open, but a write neither creates folders nor truncates.
fs_async_file_t* fs_dir_open_async(fs_device_t* device, const char* sub_path, u32 mode);

// Hands every entry below `sub_path` to `callback` in the host's folder
// order, "." and ".." left out; a non-zero answer stops the walk. An entry
// whose path would exceed FS_DIR_MAX_PATH is skipped. 0, -1 when the walk
// state cannot be allocated, -2 when the folder cannot be opened.
i32 fs_dir_enumerate(fs_device_t* device, const char* sub_path, u32 flags, fs_enumerate_fn callback, void* user);

// Renames the file "<root>/<from>" to "<root>/<to>", never over another:
// 0; -2 when `to` exists; -1 when `from` is missing or a step fails.
i32 fs_dir_rename_file(fs_device_t* device, const char* from, const char* to);

// ---- whole-file replace ----------------------------------------------------------

enum : u64 { FS_DIR_REPLACE_PIECE = 64 * 1024 };  // largest single write of a replace

// Replaces "<root>/<sub_path>" with `size` bytes of `data` (creating missing
// folders) so that a crash or power loss at any point leaves either the old
// file or the new one whole: the bytes go to a temporary file of this write's
// own beside it ("<path>.<pid>-<serial>.tmp", created exclusively and locked
// while the write runs), which is flushed to disk and then renamed over the
// file, and the folder is flushed after. Two processes replacing one file at
// once each rename a whole file; the last rename wins. 0, or -1 when a step
// fails; the old file then stays and the temporary one is removed. Temporaries
// of the file left by a crashed write are removed by the next replace of it.
i32 fs_dir_replace_file(fs_device_t* device, const char* sub_path, const void* data, u64 size);

// Test seam: when set, a replace calls it after each piece it wrote
// (FS_DIR_REPLACE_WRITING with the bytes written so far), once the temporary
// file is on disk (FS_DIR_REPLACE_FLUSHED) and once it has been renamed
// (FS_DIR_REPLACE_RENAMED), so a test can stop the process at a known point.
enum : u32 { FS_DIR_REPLACE_WRITING = 0, FS_DIR_REPLACE_FLUSHED = 1, FS_DIR_REPLACE_RENAMED = 2 };
typedef void (*fs_dir_replace_probe_fn)(u32 stage, u64 written);
extern fs_dir_replace_probe_fn g_fs_dir_replace_probe;
