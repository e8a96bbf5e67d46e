// The virtual file system: mounts, file handles, listings and paths.
//
// Every file the engine and the game read or write goes through here. An
// ordered list of mounts binds devices (a host folder, the asset archive) to
// roots in one name space of relative, '/'-separated paths; an open asks the
// mounts in list order and the first device that produces a file wins.
// Open files and directory listings are 32-bit handles (slot in the low half,
// generation in the high half; 0 is every failure value), so a stale handle is
// refused instead of touching a reused slot.
//
// The context sits at the start of one 4 MiB block whose remainder is the file
// system's private heap; path copies, mount, device, file and listing records
// all come from it through fs_allocator().
//
//     fs_init();
//     fs_mount(fs_mount_directory("/opt/game", nullptr), "root", "/", FS_MOUNT_READ);
//     u32 f = fs_open("levels/intro.json", FS_READ);
//     ...
//     fs_close(f);
//
// Threads share the file system: mounts, opens, closes, listings and every
// handle lookup take one lock, and a file's reads and seeks then run outside
// it, so each open file belongs to one thread at a time.
//
// Nothing here logs: failures are return values.
#pragma once

#include "core/allocator.h"
#include "core/types.h"

// ---- mount flags and open modes ----------------------------------------------

enum : u32 {
  FS_MOUNT_FIRST = 1,     // insert at the head of the list instead of the tail
  FS_MOUNT_READ = 2,      // serves opens that ask to read
  FS_MOUNT_WRITE = 4,     // serves opens that ask to write
  FS_MOUNT_EXPLICIT = 8,  // serves only opens with FS_EXPLICIT; listings skip it
};

enum : u32 {
  FS_READ = 1,
  FS_WRITE = 2,
  FS_EXPLICIT = 8,
};

enum : i32 {
  FS_SEEK_SET = 0,
  FS_SEEK_CUR = 1,
  FS_SEEK_END = 2,
};

enum {
  FS_BLOCK_SIZE = 4 * 1024 * 1024,
  FS_MAX_FILES = 32,
  FS_MAX_LISTINGS = 8,
  FS_LISTING_BLOCK_SIZE = 64 * 1024,
  FS_LISTING_MAX_ENTRIES = 1024,
};

// ---- device and file interfaces -----------------------------------------------

struct fs_file_t;
struct fs_device_t;
struct fs_async_file_t;

// One entry handed to an enumeration callback.
struct fs_entry_t {
  const char* relative_path;  // behind the enumerated directory
  const char* full_path;      // the whole virtual path
  const char* name;           // behind the last '/'
  u32 is_dir;
};

// Answers non-zero to stop the walk.
typedef i32 (*fs_enumerate_fn)(const fs_entry_t* entry, void* user);

struct fs_file_ops_t {
  const fs_file_ops_t* self;
  u64 (*read)(fs_file_t* file, void* buffer, u64 size);         // bytes read, 0 on failure
  u64 (*write)(fs_file_t* file, const void* buffer, u64 size);  // bytes written, 0 on failure
  i32 (*seek)(fs_file_t* file, i64 offset, i32 origin);         // 0 or -1
  i64 (*tell)(fs_file_t* file);                                 // -1 on failure
  i64 (*size)(fs_file_t* file);
  void (*close)(fs_file_t* file);  // releases the host resources and the record
};

// A device's file record starts with this head; the device's fields follow.
struct fs_file_t {
  const fs_file_ops_t* ops;
};

struct fs_device_ops_t {
  const fs_device_ops_t* self;
  i32 (*on_mount)(fs_device_t* device, u32 flags);  // 0 accepts the mount
  fs_file_t* (*open)(fs_device_t* device, const char* sub_path, u32 mode);
  fs_async_file_t* (*open_async)(fs_device_t* device, const char* sub_path, u32 mode);
  // flags bit 0: recurse into subfolders. 0 or a negative failure.
  i32 (*enumerate)(fs_device_t* device, const char* sub_path, u32 flags, fs_enumerate_fn callback, void* user);
  void (*destroy)(fs_device_t* device);
};

enum : u32 { FS_ENUMERATE_RECURSE = 1 };

// A device record starts with this head; the device's fields follow.
struct fs_device_t {
  const fs_device_ops_t* ops;
  allocator_t* allocator;  // where the device allocates its files
};

// ---- context ------------------------------------------------------------------

// Creates the context on a fresh 4 MiB block; false when the block cannot be had.
bool fs_init();

// Destroys the heap and the locks and releases the block. Open files, listings
// and devices are not closed first.
void fs_shutdown();

// The allocator over the file-system heap (null before fs_init).
allocator_t* fs_allocator();
void* fs_heap_alloc(void* user, i32 size, i32 alignment);
void fs_heap_free(void* user, void* block);

// ---- mounts -------------------------------------------------------------------

// 0 on success; -1 for a null argument, a rejected root, a name already
// mounted or no memory; else the device's non-zero on_mount answer.
i32 fs_mount(fs_device_t* device, const char* name, const char* root, u32 flags);

// ---- files --------------------------------------------------------------------

u32 fs_open(const char* path, u32 mode);  // 0 on failure
void fs_close(u32 handle);
u64 fs_read(u32 handle, void* buffer, u64 size);
u64 fs_write(u32 handle, const void* buffer, u64 size);
i64 fs_read_at(u32 handle, i64 offset, void* buffer, u64 size);  // -1 when the seek fails
i32 fs_seek(u32 handle, i64 offset, i32 origin);
i64 fs_tell(u32 handle);
i64 fs_size(u32 handle);

// The whole file in a block from `allocator` (null: the default allocator),
// exactly its size, no terminator; null for a missing or empty file.
void* fs_read_file(const char* path, allocator_t* allocator, u64* size);

// ---- listings -----------------------------------------------------------------

u32 fs_list_dir(const char* path);  // one level of every non-explicit mount; 0 on failure
i32 fs_list_count(u32 listing);
const char* fs_list_path(u32 listing, i32 index);  // "(null)" when out of range
const char* fs_list_name(u32 listing, i32 index);  // "(null)" when out of range
bool fs_list_is_dir(u32 listing, i32 index);
void fs_list_free(u32 listing);

// ---- paths --------------------------------------------------------------------

// Normalises `source` into `destination` (room for strlen(source) + 1): no
// leading, trailing or doubled separators, '\\' turned into '/'. -1 rejects a
// path with ':' or a "." or ".." component.
i32 fs_normalize_path(char* destination, const char* source);

// A normalised copy on the file-system heap, or null.
char* fs_path_dup(const char* path);

// Matches a normalised path against a normalised mount root: an empty path
// matches nothing; otherwise true when the root is empty, equals the path, or
// is followed by '/' in it. *sub_path is what follows (case-sensitive).
bool fs_path_match_root(const char* path, const char* root, const char** sub_path);
