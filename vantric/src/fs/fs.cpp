// The virtual file system: the context on its 4 MiB block, mounts, generation-
// checked file and listing handles, and path normalisation.
#include "fs/fs.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <new>

#include "core/handle_pool.h"
#include "core/hash.h"

// ---- records ------------------------------------------------------------------

struct fs_mount_t {
  fs_device_t* device;
  char* name;  // heap copy
  char* root;  // normalised heap copy
  u32 name_hash;
  u32 flags;
  fs_mount_t* prev;
  fs_mount_t* next;
};

struct fs_file_slot_t {
  u16 generation;
  fs_mount_t* mount;  // the mount that served the open
  char* path;         // normalised heap copy
  fs_file_t* file;
};

struct fs_listing_entry_t {
  u32 path_offset;  // from the start of the block
  u32 name_offset;
  u32 is_dir;
};

// One 64 KiB block: this header, then the string area up to the block's end.
struct fs_listing_t {
  char* path;  // normalised heap copy
  i32 count;
  u32 string_write;  // next free byte of the string area
  u32 string_end;    // the block's size
  u32 hashes[FS_LISTING_MAX_ENTRIES];  // open addressing, 0 = empty
  fs_listing_entry_t entries[FS_LISTING_MAX_ENTRIES];
};
static_assert(sizeof(fs_listing_t) < FS_LISTING_BLOCK_SIZE, "the string area needs room");

struct fs_listing_slot_t {
  fs_listing_t* block;
  u16 generation;
};

struct fs_t {
  // Memory: the heap on the rest of the block, and its allocator.
  heap_t* heap;
  allocator_t allocator;
  std::mutex heap_lock;  // around every heap call

  // Mounts and handles, guarded by `lock`.
  std::mutex lock;
  fs_mount_t mounts;  // sentinel of the doubly linked mount list; list order is search order
  handle_pool_t file_pool;
  u16 file_pool_storage[2 * FS_MAX_FILES];
  fs_file_slot_t files[FS_MAX_FILES];
  handle_pool_t listing_pool;
  u16 listing_pool_storage[2 * FS_MAX_LISTINGS];
  fs_listing_slot_t listings[FS_MAX_LISTINGS];
};

static fs_t* s_fs = nullptr;

// ---- context ------------------------------------------------------------------

void* fs_heap_alloc(void* user, i32 size, i32 alignment) {
  fs_t* fs = (fs_t*)user;
  std::lock_guard<std::mutex> guard(fs->heap_lock);
  return heap_alloc(fs->heap, (u64)(size > 0 ? size : 0), (u64)(alignment > 16 ? alignment : 0));
}

void fs_heap_free(void* user, void* block) {
  fs_t* fs = (fs_t*)user;
  std::lock_guard<std::mutex> guard(fs->heap_lock);
  heap_free(fs->heap, block);
}

bool fs_init() {
  if (s_fs) return false;
  void* block = malloc(FS_BLOCK_SIZE);
  if (!block) return false;
  fs_t* fs = new (block) fs_t();  // value-initialised: zeroed, then the locks made

  u64 heap_offset = (sizeof(fs_t) + 15) & ~(u64)15;
  fs->heap = heap_create((u8*)block + heap_offset, FS_BLOCK_SIZE - heap_offset);
  if (!fs->heap) {
    fs->~fs_t();
    free(block);
    return false;
  }
  fs->allocator = {fs, fs_heap_alloc, fs_heap_free};
  fs->mounts.prev = fs->mounts.next = &fs->mounts;
  handle_pool_init(&fs->file_pool, fs->file_pool_storage, FS_MAX_FILES);
  handle_pool_init(&fs->listing_pool, fs->listing_pool_storage, FS_MAX_LISTINGS);
  s_fs = fs;
  return true;
}

void fs_shutdown() {
  fs_t* fs = s_fs;
  if (!fs) return;
  heap_destroy(fs->heap);
  fs->~fs_t();
  free(fs);
  s_fs = nullptr;
}

allocator_t* fs_allocator() { return s_fs ? &s_fs->allocator : nullptr; }

static void* fs_alloc(u64 size) { return size <= INT32_MAX ? fs_heap_alloc(s_fs, (i32)size, 0) : nullptr; }
static void fs_free(void* block) { fs_heap_free(s_fs, block); }

// ---- paths --------------------------------------------------------------------

static bool fs_is_separator(char c) { return c == '/' || c == '\\'; }

// True for the components "." and "..", which every path refuses.
static bool fs_is_dot_component(const char* start, u64 length) {
  return (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.');
}

i32 fs_normalize_path(char* destination, const char* source) {
  if (!destination || !source) return -1;
  while (fs_is_separator(*source)) ++source;

  u64 out = 0;
  u64 component = 0;  // where the component being written starts
  for (;;) {
    char c = *source;
    if (c == ':') break;
    if (c == '\0' || fs_is_separator(c)) {
      if (fs_is_dot_component(destination + component, out - component)) break;
      while (fs_is_separator(*source)) ++source;
      if (*source == '\0') {
        destination[out] = '\0';
        return 0;
      }
      destination[out++] = '/';
      component = out;
      continue;
    }
    destination[out++] = c;
    ++source;
  }
  destination[out] = '\0';
  return -1;
}

char* fs_path_dup(const char* path) {
  if (!path || !s_fs) return nullptr;
  char* copy = (char*)fs_alloc(strlen(path) + 1);
  if (!copy) return nullptr;
  if (fs_normalize_path(copy, path) != 0) {
    fs_free(copy);
    return nullptr;
  }
  return copy;
}

bool fs_path_match_root(const char* path, const char* root, const char** sub_path) {
  if (path[0] == '\0') return false;
  if (root[0] == '\0') {
    *sub_path = path;
    return true;
  }
  u64 length = strlen(root);
  if (strncmp(path, root, length) != 0) return false;
  if (path[length] == '\0') {
    *sub_path = path + length;
    return true;
  }
  if (path[length] != '/') return false;
  *sub_path = path + length + 1;
  return true;
}

// ---- mounts -------------------------------------------------------------------

i32 fs_mount(fs_device_t* device, const char* name, const char* root, u32 flags) {
  fs_t* fs = s_fs;
  if (!fs || !device || !name || !root) return -1;
  char* root_copy = fs_path_dup(root);
  if (!root_copy) return -1;
  u64 name_length = strlen(name);
  u32 name_hash = hash_bytes(0, name, (u32)name_length);

  std::lock_guard<std::mutex> guard(fs->lock);
  for (fs_mount_t* m = fs->mounts.next; m != &fs->mounts; m = m->next) {
    if (m->name_hash == name_hash) {
      fs_free(root_copy);
      return -1;
    }
  }

  fs_mount_t* mount = (fs_mount_t*)fs_alloc(sizeof(fs_mount_t));
  char* name_copy = (char*)fs_alloc(name_length + 1);
  if (!mount || !name_copy) {
    fs_free(name_copy);
    fs_free(mount);
    fs_free(root_copy);
    return -1;
  }
  memcpy(name_copy, name, name_length + 1);
  *mount = {device, name_copy, root_copy, name_hash, flags, nullptr, nullptr};

  fs_mount_t* after = (flags & FS_MOUNT_FIRST) ? &fs->mounts : fs->mounts.prev;
  mount->prev = after;
  mount->next = after->next;
  after->next->prev = mount;
  after->next = mount;

  i32 result = device->ops->on_mount(device, flags);
  if (result != 0) {
    mount->prev->next = mount->next;
    mount->next->prev = mount->prev;
    fs_free(name_copy);
    fs_free(root_copy);
    fs_free(mount);
  }
  return result;
}

// ---- files --------------------------------------------------------------------

static u16 fs_next_generation(u16 generation) { return generation == 0xFFFF ? 1 : (u16)(generation + 1); }

// The open file behind a handle, or null when the handle is not live; the
// caller holds `lock`.
static fs_file_t* fs_file_of_locked(fs_t* fs, u32 handle) {
  u16 slot = (u16)(handle & 0xFFFF);
  if (!handle_pool_is_live(&fs->file_pool, slot)) return nullptr;
  if (fs->files[slot].generation != (u16)(handle >> 16)) return nullptr;
  return fs->files[slot].file;
}

// The same under `lock`: a close on another thread rearranges the pool's
// live slots, and a handle looked up in the middle of that would seem dead.
// The file's own operations then run outside the lock; only the handle's
// owner closes it.
static fs_file_t* fs_file_of(u32 handle) {
  fs_t* fs = s_fs;
  if (!fs) return nullptr;
  std::lock_guard<std::mutex> guard(fs->lock);
  return fs_file_of_locked(fs, handle);
}

// Whether a mount takes part in an open with this mode.
static bool fs_mount_serves(const fs_mount_t* mount, u32 mode) {
  if ((mode & FS_READ) && !(mount->flags & FS_MOUNT_READ)) return false;
  if ((mode & FS_WRITE) && !(mount->flags & FS_MOUNT_WRITE)) return false;
  if ((mount->flags & FS_MOUNT_EXPLICIT) && !(mode & FS_EXPLICIT)) return false;
  return mount->device != nullptr;
}

u32 fs_open(const char* path, u32 mode) {
  fs_t* fs = s_fs;
  if (!fs || !path) return 0;
  std::lock_guard<std::mutex> guard(fs->lock);
  u16 slot = handle_pool_alloc(&fs->file_pool);
  if (slot == HANDLE_POOL_NONE) return 0;

  char* copy = fs_path_dup(path);
  if (copy) {
    for (fs_mount_t* m = fs->mounts.next; m != &fs->mounts; m = m->next) {
      const char* sub_path;
      if (!fs_path_match_root(copy, m->root, &sub_path) || !fs_mount_serves(m, mode)) continue;
      fs_file_t* file = m->device->ops->open(m->device, sub_path, mode);
      if (!file) continue;
      fs_file_slot_t* record = &fs->files[slot];
      record->mount = m;
      record->path = copy;
      record->file = file;
      if (record->generation == 0) record->generation = 1;
      return (u32)slot | (u32)record->generation << 16;
    }
    fs_free(copy);
  }
  handle_pool_free(&fs->file_pool, slot);
  return 0;
}

void fs_close(u32 handle) {
  fs_t* fs = s_fs;
  if (!fs) return;
  std::lock_guard<std::mutex> guard(fs->lock);
  fs_file_t* file = fs_file_of_locked(fs, handle);
  if (!file) return;
  u16 slot = (u16)(handle & 0xFFFF);
  fs_file_slot_t* record = &fs->files[slot];
  file->ops->close(file);
  fs_free(record->path);
  record->mount = nullptr;
  record->path = nullptr;
  record->file = nullptr;
  record->generation = fs_next_generation(record->generation);
  handle_pool_free(&fs->file_pool, slot);
}

u64 fs_read(u32 handle, void* buffer, u64 size) {
  fs_file_t* file = fs_file_of(handle);
  return file ? file->ops->read(file, buffer, size) : 0;
}

u64 fs_write(u32 handle, const void* buffer, u64 size) {
  fs_file_t* file = fs_file_of(handle);
  return file ? file->ops->write(file, buffer, size) : 0;
}

i64 fs_read_at(u32 handle, i64 offset, void* buffer, u64 size) {
  fs_file_t* file = fs_file_of(handle);
  if (!file) return 0;
  i32 seek = file->ops->seek(file, offset, FS_SEEK_SET);
  if (seek != 0) return seek;
  return (i64)file->ops->read(file, buffer, size);
}

i32 fs_seek(u32 handle, i64 offset, i32 origin) {
  fs_file_t* file = fs_file_of(handle);
  return file ? file->ops->seek(file, offset, origin) : 0;
}

i64 fs_tell(u32 handle) {
  fs_file_t* file = fs_file_of(handle);
  return file ? file->ops->tell(file) : 0;
}

i64 fs_size(u32 handle) {
  fs_file_t* file = fs_file_of(handle);
  return file ? file->ops->size(file) : 0;
}

void* fs_read_file(const char* path, allocator_t* allocator, u64* size) {
  u32 handle = fs_open(path, FS_READ);
  if (!handle) return nullptr;
  // Allocators take an i32 size, so larger files cannot be held in one block.
  i64 length = fs_size(handle);
  void* block = nullptr;
  if (length >= 1 && length <= INT32_MAX) {
    block = allocator_alloc(allocator, (i32)length, 8);
    if (block && fs_read(handle, block, (u64)length) < (u64)length) {
      allocator_free(allocator, block);
      block = nullptr;
    }
  }
  fs_close(handle);
  if (block && size) *size = (u64)length;
  return block;
}

// ---- listings -----------------------------------------------------------------

// The listing behind a handle, or null when it is not live; the caller holds `lock`.
static fs_listing_t* fs_listing_of_locked(fs_t* fs, u32 handle) {
  u16 slot = (u16)(handle & 0xFFFF);
  if (!handle_pool_is_live(&fs->listing_pool, slot)) return nullptr;
  if (fs->listings[slot].generation != (u16)(handle >> 16)) return nullptr;
  return fs->listings[slot].block;
}

// The same under `lock`, for the reason fs_file_of gives.
static fs_listing_t* fs_listing_of(u32 handle) {
  fs_t* fs = s_fs;
  if (!fs) return nullptr;
  std::lock_guard<std::mutex> guard(fs->lock);
  return fs_listing_of_locked(fs, handle);
}

// The enumeration callback: records each relative name once (the first mount
// in list order wins) and answers 1 to stop the device's walk when the
// listing is full.
static i32 fs_list_add_entry(const fs_entry_t* entry, void* user) {
  fs_listing_t* listing = (fs_listing_t*)user;
  u32 hash = hash_bytes(0, entry->relative_path, (u32)strlen(entry->relative_path));
  u32* free_slot = nullptr;
  for (u32 probe = 0; probe < FS_LISTING_MAX_ENTRIES; ++probe) {
    u32* slot = &listing->hashes[(hash + probe) & (FS_LISTING_MAX_ENTRIES - 1)];
    if (*slot == hash) return 0;
    if (*slot == 0) {
      free_slot = slot;
      break;
    }
  }
  if (listing->count >= FS_LISTING_MAX_ENTRIES || !free_slot) return 1;
  *free_slot = hash;

  // "<listing path>/<relative path>" and the base name, each NUL-terminated.
  u64 dir_length = strlen(listing->path);
  u64 relative_length = strlen(entry->relative_path);
  u64 name_length = strlen(entry->name);
  u64 path_size = dir_length + 1 + relative_length + 1;
  u64 room = listing->string_end - listing->string_write;
  if (path_size > room || name_length + 1 > room - path_size) return 1;

  char* strings = (char*)listing;
  u32 path_offset = listing->string_write;
  char* out = strings + path_offset;
  memcpy(out, listing->path, dir_length);
  out[dir_length] = '/';
  memcpy(out + dir_length + 1, entry->relative_path, relative_length + 1);
  u32 name_offset = path_offset + (u32)path_size;
  memcpy(strings + name_offset, entry->name, name_length + 1);
  listing->string_write = name_offset + (u32)name_length + 1;

  listing->entries[listing->count++] = {path_offset, name_offset, entry->is_dir};
  return 0;
}

u32 fs_list_dir(const char* path) {
  fs_t* fs = s_fs;
  if (!fs || !path) return 0;
  std::lock_guard<std::mutex> guard(fs->lock);
  u16 slot = handle_pool_alloc(&fs->listing_pool);
  if (slot == HANDLE_POOL_NONE) return 0;
  char* copy = fs_path_dup(path);
  fs_listing_t* listing = copy ? (fs_listing_t*)fs_alloc(FS_LISTING_BLOCK_SIZE) : nullptr;
  if (!listing) {
    fs_free(copy);
    handle_pool_free(&fs->listing_pool, slot);
    return 0;
  }
  memset(listing, 0, sizeof(fs_listing_t));
  listing->path = copy;
  listing->string_write = sizeof(fs_listing_t);
  listing->string_end = FS_LISTING_BLOCK_SIZE;

  for (fs_mount_t* m = fs->mounts.next; m != &fs->mounts; m = m->next) {
    const char* sub_path;
    if ((m->flags & FS_MOUNT_EXPLICIT) || !m->device || !fs_path_match_root(copy, m->root, &sub_path)) continue;
    m->device->ops->enumerate(m->device, sub_path, 0, fs_list_add_entry, listing);
  }

  fs_listing_slot_t* record = &fs->listings[slot];
  record->block = listing;
  if (record->generation == 0) record->generation = 1;
  return (u32)slot | (u32)record->generation << 16;
}

i32 fs_list_count(u32 listing) {
  fs_listing_t* block = fs_listing_of(listing);
  return block ? block->count : 0;
}

// The string at `offset` of entry `index`'s record, or "(null)" out of range.
static const char* fs_list_string(u32 listing, i32 index, u32 fs_listing_entry_t::*offset) {
  fs_listing_t* block = fs_listing_of(listing);
  if (!block || index < 0 || index >= block->count) return "(null)";
  return (const char*)block + block->entries[index].*offset;
}

const char* fs_list_path(u32 listing, i32 index) {
  return fs_list_string(listing, index, &fs_listing_entry_t::path_offset);
}

const char* fs_list_name(u32 listing, i32 index) {
  return fs_list_string(listing, index, &fs_listing_entry_t::name_offset);
}

bool fs_list_is_dir(u32 listing, i32 index) {
  fs_listing_t* block = fs_listing_of(listing);
  return block && index >= 0 && index < block->count && block->entries[index].is_dir;
}

// Takes the mount-and-handle lock: releasing the slot changes the listing pool,
// which fs_list_dir may be changing on another thread.
void fs_list_free(u32 listing) {
  fs_t* fs = s_fs;
  if (!fs) return;
  std::lock_guard<std::mutex> guard(fs->lock);
  fs_listing_t* block = fs_listing_of_locked(fs, listing);
  if (!block) return;
  u16 slot = (u16)(listing & 0xFFFF);
  fs_listing_slot_t* record = &fs->listings[slot];
  fs_free(block->path);
  fs_free(block);
  record->block = nullptr;
  record->generation = fs_next_generation(record->generation);
  handle_pool_free(&fs->listing_pool, slot);
}
