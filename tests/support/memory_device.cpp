// The in-memory file-system device of the tests and fuzz targets.
#include "memory_device.h"

#include <string.h>

#include <algorithm>

// One open of a file. `base` comes first so that the fs_file_t pointer given out can be cast back
// to the record. Each open has its own position, but `file` points at the entry in the device's
// map, so opens of one path share their bytes. Map entries stay where they are when others are
// added.
struct memory_device_file_t {
  fs_file_t base;
  memory_device_t* device;
  memory_file_t* file;
  u32 mode;
  u64 position;
};

static memory_device_t* memory_device_of(fs_device_t* device) { return (memory_device_t*)device; }

// ---- files --------------------------------------------------------------------

static u64 memory_file_read(fs_file_t* file, void* buffer, u64 size) {
  memory_device_file_t* f = (memory_device_file_t*)file;
  const std::vector<u8>& data = f->file->data;
  // A seek may have left the position past the end, which reads as the end of the file. With 10
  // bytes and position 8, a read of 5 returns 2 and the next returns 0.
  if (f->position >= data.size() || size == 0) return 0;
  u64 count = std::min<u64>(size, data.size() - f->position);
  memcpy(buffer, data.data() + f->position, count);
  f->position += count;
  return count;
}

static u64 memory_file_write(fs_file_t* file, const void* buffer, u64 size) {
  memory_device_file_t* f = (memory_device_file_t*)file;
  if (!(f->mode & FS_WRITE) || size == 0) return 0;
  std::vector<u8>& data = f->file->data;
  // The file grows when needed and never shrinks here. Writing 2 bytes at position 6 of a 4-byte
  // file makes it 8 long, with zeros in bytes 4 and 5.
  if (data.size() < f->position + size) data.resize(f->position + size);
  memcpy(data.data() + f->position, buffer, size);
  f->position += size;
  return size;
}

static i32 memory_file_seek(fs_file_t* file, i64 offset, i32 origin) {
  memory_device_file_t* f = (memory_device_file_t*)file;
  i64 base;
  switch (origin) {
    case FS_SEEK_SET: base = 0; break;
    case FS_SEEK_CUR: base = (i64)f->position; break;
    case FS_SEEK_END: base = (i64)f->file->data.size(); break;
    default: return -1;
  }
  // A target before the start is refused and the position stays as it was; one past the end is
  // accepted. In a 10-byte file, -3 from the end gives 7 and -11 fails.
  if (base + offset < 0) return -1;
  f->position = (u64)(base + offset);
  return 0;
}

static i64 memory_file_tell(fs_file_t* file) { return (i64)((memory_device_file_t*)file)->position; }

static i64 memory_file_size(fs_file_t* file) { return (i64)((memory_device_file_t*)file)->file->data.size(); }

// Frees only the record of this open, with the allocator that made it. The contents stay in the
// device, so a test can still look at what was written.
static void memory_file_close(fs_file_t* file) {
  memory_device_file_t* f = (memory_device_file_t*)file;
  allocator_free(f->device->base.allocator, f);
}

static const fs_file_ops_t s_memory_file_ops = {
    &s_memory_file_ops, memory_file_read, memory_file_write, memory_file_seek,
    memory_file_tell,   memory_file_size, memory_file_close,
};

// ---- the device ---------------------------------------------------------------

static i32 memory_device_on_mount(fs_device_t* device, u32) { return memory_device_of(device)->on_mount_answer; }

static fs_file_t* memory_device_open(fs_device_t* device, const char* sub_path, u32 mode) {
  memory_device_t* d = memory_device_of(device);
  // Noted before anything can fail, so refused opens are counted too.
  d->open_calls++;
  d->last_sub_path = sub_path;
  d->last_mode = mode;

  memory_file_t* file;
  auto found = d->files.find(sub_path);
  // Opening for writing creates a missing file and empties an existing one, whatever other mode
  // bits are set. A read-only file is refused before its contents are touched.
  if (mode & FS_WRITE) {
    if (found != d->files.end() && found->second.read_only) return nullptr;
    file = &d->files[sub_path];
    file->data.clear();
  } else {
    if (found == d->files.end()) return nullptr;
    file = &found->second;
  }
  memory_device_file_t* record =
      (memory_device_file_t*)allocator_alloc(device->allocator, (i32)sizeof(memory_device_file_t), 0);
  if (!record) return nullptr;
  *record = {{&s_memory_file_ops}, d, file, mode, 0};
  return &record->base;
}

// Null for every path: this device offers no asynchronous files.
static fs_async_file_t* memory_device_open_async(fs_device_t*, const char*, u32) { return nullptr; }

// Reports the files below `sub_path` and the folders their paths imply, each
// once, in name order; one level unless FS_ENUMERATE_RECURSE is set.
static i32 memory_device_enumerate(fs_device_t* device, const char* sub_path, u32 flags, fs_enumerate_fn callback,
                                   void* user) {
  memory_device_t* d = memory_device_of(device);
  // The added slash keeps "a" from matching "ab/x". An empty path gives an empty prefix, which
  // matches every file.
  std::string prefix = sub_path[0] ? std::string(sub_path) + "/" : std::string();
  // The map sorts the entries and merges a folder that several files imply into one.
  std::map<std::string, bool> entries;  // relative path -> is a folder
  for (const auto& [path, file] : d->files) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string relative = path.substr(prefix.size());
    // Each slash ends the name of a folder. Recursing, "a/b/c.txt" enters "a" and "a/b" as folders
    // and then itself as a file; for one level it enters only "a".
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
      entries[relative.substr(0, slash)] = true;
      if (!(flags & FS_ENUMERATE_RECURSE)) break;
    }
    if ((flags & FS_ENUMERATE_RECURSE) || relative.find('/') == std::string::npos) entries[relative] = false;
  }
  // Folders exist only through the files below them, so a named path with none is an error, even
  // when it is itself a file. An empty device still lists its root with success.
  if (entries.empty() && sub_path[0]) return -2;

  for (const auto& [relative, is_dir] : entries) {
    std::string full = prefix + relative;
    size_t slash = full.rfind('/');
    // The entry borrows strings that live no longer than this enumeration, so a callback must copy
    // what it wants to keep. Below "a", the relative path "b/c.txt" has the full path "a/b/c.txt"
    // and the name "c.txt".
    fs_entry_t entry = {relative.c_str(), full.c_str(), full.c_str() + (slash == std::string::npos ? 0 : slash + 1),
                        is_dir ? 1u : 0u};
    // A nonzero answer ends the listing early, which still counts as success.
    if (callback(&entry, user) != 0) break;
  }
  return 0;
}

static void memory_device_destroy_op(fs_device_t* device) { delete memory_device_of(device); }

static const fs_device_ops_t s_memory_device_ops = {
    &s_memory_device_ops,    memory_device_on_mount,   memory_device_open,
    memory_device_open_async, memory_device_enumerate, memory_device_destroy_op,
};

// The allocator serves the records of open files; the device itself comes from new, which the
// delete in its destroy operation matches.
memory_device_t* memory_device_create(allocator_t* allocator) {
  memory_device_t* device = new memory_device_t();
  device->base = {&s_memory_device_ops, allocator ? allocator : fs_allocator()};
  return device;
}

void memory_device_destroy(memory_device_t* device) {
  if (device) device->base.ops->destroy(&device->base);
}

// Copies the bytes, so the caller's buffer may go afterwards. A path added again gets the new
// contents and the new read-only flag.
void memory_device_add(memory_device_t* device, const char* path, const void* data, u64 size, bool read_only) {
  memory_file_t& file = device->files[path];
  const u8* bytes = (const u8*)data;
  file.data.assign(bytes, bytes + size);
  file.read_only = read_only;
}

void memory_device_add_text(memory_device_t* device, const char* path, const std::string& text, bool read_only) {
  memory_device_add(device, path, text.data(), text.size(), read_only);
}

// Null means there is no such file, while an empty file gives an empty vector. The pointer is into
// the device, so later writes show through it.
const std::vector<u8>* memory_device_find(const memory_device_t* device, const char* path) {
  auto found = device->files.find(path);
  return found == device->files.end() ? nullptr : &found->second.data;
}
