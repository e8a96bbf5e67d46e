// The directory device over POSIX files and directories.
#include "fs/dir_device.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/str.h"

// ---- records ------------------------------------------------------------------

struct fs_dir_device_t {
  fs_device_t base;
  u32 root_length;
  char* root;  // the host folder, stored behind the record
};

struct fs_dir_file_t {
  fs_file_t base;
  fs_dir_device_t* device;
  int fd;
  u32 mode;
  i64 size;  // taken at open
};

struct fs_dir_async_file_t {
  fs_async_file_t base;
  fs_dir_device_t* device;
  int fd;
  u32 mode;
  i64 size;    // taken at open
  char* path;  // the host path, stored behind the record, for reopen
};

struct fs_dir_request_t {
  fs_request_t base;
  fs_dir_async_file_t* file;
  u64 transferred;
};

static fs_dir_device_t* fs_dir_device(fs_device_t* device) { return (fs_dir_device_t*)device; }

static void* fs_dir_alloc(fs_dir_device_t* device, u64 size) {
  return allocator_alloc(device->base.allocator, (i32)size, 0);
}

static void fs_dir_free(fs_dir_device_t* device, void* block) { allocator_free(device->base.allocator, block); }

// ---- host paths ---------------------------------------------------------------

static bool fs_dir_is_folder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool fs_make_dirs(const char* host_path) {
  if (!host_path) return false;
  if (fs_dir_is_folder(host_path)) return true;
  char path[FS_DIR_MAX_PATH];
  if (str_copy(path, host_path, sizeof path) >= sizeof path) return false;
  // Parents first; only the last folder's creation decides the answer.
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    if (!fs_dir_is_folder(path)) mkdir(path, 0777);
    *p = '/';
  }
  return mkdir(path, 0777) == 0 || fs_dir_is_folder(path);
}

// "<root>/<sub_path>" into `out`; false when it would not fit.
static bool fs_dir_host_path(const fs_dir_device_t* device, const char* sub_path, char out[FS_DIR_MAX_PATH]) {
  int length = snprintf(out, FS_DIR_MAX_PATH, "%s/%s", device->root, sub_path);
  return length >= 0 && length < FS_DIR_MAX_PATH;
}

// Creates the missing folders above the host file `path` (which holds a '/').
static void fs_dir_make_parent(char* path) {
  char* last = strrchr(path, '/');
  *last = '\0';
  fs_make_dirs(path);
  *last = '/';
}

static int fs_dir_access(u32 mode) {
  if (!(mode & FS_WRITE)) return O_RDONLY;
  return (mode & FS_READ) ? O_RDWR : O_WRONLY;
}

// Opens a regular host file and takes its size; -1 on failure. The open does
// not wait (a FIFO without a writer would hold it for ever) and anything but a
// regular file (a folder, a FIFO, a device, a socket) is refused.
static int fs_dir_open_host(const char* path, int flags, i64* size) {
  int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat info;
  const int status = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
      fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  *size = (i64)info.st_size;
  return fd;
}

u32 fs_dir_kind(fs_device_t* device, const char* sub_path) {
  char path[FS_DIR_MAX_PATH];
  struct stat info;
  if (!device || !sub_path || !fs_dir_host_path(fs_dir_device(device), sub_path, path) || stat(path, &info) != 0) {
    return FS_DIR_MISSING;
  }
  return S_ISREG(info.st_mode) ? FS_DIR_FILE : FS_DIR_OTHER;
}

// ---- synchronous files --------------------------------------------------------

static u64 fs_dir_read(fs_file_t* file, void* buffer, u64 size) {
  ssize_t n = read(((fs_dir_file_t*)file)->fd, buffer, size < SSIZE_MAX ? size : SSIZE_MAX);
  return n > 0 ? (u64)n : 0;
}

static u64 fs_dir_write(fs_file_t* file, const void* buffer, u64 size) {
  ssize_t n = write(((fs_dir_file_t*)file)->fd, buffer, size < SSIZE_MAX ? size : SSIZE_MAX);
  return n > 0 ? (u64)n : 0;
}

static i32 fs_dir_seek(fs_file_t* file, i64 offset, i32 origin) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  return lseek(((fs_dir_file_t*)file)->fd, (off_t)offset, whence[origin]) < 0 ? -1 : 0;
}

static i64 fs_dir_tell(fs_file_t* file) {
  off_t position = lseek(((fs_dir_file_t*)file)->fd, 0, SEEK_CUR);
  return position < 0 ? -1 : (i64)position;
}

static i64 fs_dir_size(fs_file_t* file) { return ((fs_dir_file_t*)file)->size; }

static void fs_dir_close(fs_file_t* file) {
  fs_dir_file_t* f = (fs_dir_file_t*)file;
  close(f->fd);
  fs_dir_free(f->device, f);
}

static const fs_file_ops_t s_fs_dir_file_ops = {
    &s_fs_dir_file_ops, fs_dir_read, fs_dir_write, fs_dir_seek, fs_dir_tell, fs_dir_size, fs_dir_close,
};

fs_file_t* fs_dir_open(fs_device_t* device, const char* sub_path, u32 mode) {
  if (!device || !sub_path) return nullptr;
  fs_dir_device_t* d = fs_dir_device(device);
  char path[FS_DIR_MAX_PATH];
  if (!fs_dir_host_path(d, sub_path, path)) return nullptr;

  bool writing = (mode & FS_WRITE) != 0;
  if (writing) fs_dir_make_parent(path);
  i64 size;
  int fd = fs_dir_open_host(path, fs_dir_access(mode) | (writing ? O_CREAT | O_TRUNC : 0), &size);
  if (fd < 0) return nullptr;
  fs_dir_file_t* file = (fs_dir_file_t*)fs_dir_alloc(d, sizeof(fs_dir_file_t));
  if (!file) {
    close(fd);
    return nullptr;
  }
  *file = {{&s_fs_dir_file_ops}, d, fd, mode, size};
  return &file->base;
}

// ---- asynchronous files -------------------------------------------------------
//
// POSIX has no overlapped I/O here: pread and pwrite run at once, and the
// request only carries their count to the wait.

static void fs_dir_request_release(fs_dir_request_t* request) { fs_dir_free(request->file->device, request); }

static i32 fs_dir_request_wait(fs_request_t* request, u64* transferred, bool) {
  fs_dir_request_t* r = (fs_dir_request_t*)request;
  if (transferred) *transferred = r->transferred;
  fs_dir_request_release(r);
  return 0;
}

static void fs_dir_request_cancel(fs_request_t* request) { fs_dir_request_release((fs_dir_request_t*)request); }

static const fs_request_ops_t s_fs_dir_request_ops = {&s_fs_dir_request_ops, fs_dir_request_wait,
                                                      fs_dir_request_cancel};

// A request for an operation that moved `count` bytes (-1: failed, none made).
static fs_request_t* fs_dir_request_new(fs_dir_async_file_t* file, ssize_t count) {
  if (count < 0) return nullptr;
  fs_dir_request_t* request = (fs_dir_request_t*)fs_dir_alloc(file->device, sizeof(fs_dir_request_t));
  if (!request) return nullptr;
  *request = {{&s_fs_dir_request_ops}, file, (u64)count};
  return &request->base;
}

static i32 fs_dir_async_read(fs_async_file_t* file, i64 offset, void* buffer, u64 size, fs_request_t** request) {
  fs_dir_async_file_t* f = (fs_dir_async_file_t*)file;
  *request = fs_dir_request_new(f, pread(f->fd, buffer, size < SSIZE_MAX ? size : SSIZE_MAX, (off_t)offset));
  return 0;
}

static i32 fs_dir_async_write(fs_async_file_t* file, i64 offset, const void* buffer, u64 size,
                              fs_request_t** request) {
  fs_dir_async_file_t* f = (fs_dir_async_file_t*)file;
  *request = fs_dir_request_new(f, pwrite(f->fd, buffer, size < SSIZE_MAX ? size : SSIZE_MAX, (off_t)offset));
  return 0;
}

static i64 fs_dir_async_size(fs_async_file_t* file) { return ((fs_dir_async_file_t*)file)->size; }

static void fs_dir_async_close(fs_async_file_t* file) {
  fs_dir_async_file_t* f = (fs_dir_async_file_t*)file;
  close(f->fd);
  fs_dir_free(f->device, f);
}

static fs_async_file_t* fs_dir_async_open_host(fs_dir_device_t* device, const char* path, u32 mode);

static fs_async_file_t* fs_dir_async_reopen(fs_async_file_t* file) {
  fs_dir_async_file_t* f = (fs_dir_async_file_t*)file;
  return fs_dir_async_open_host(f->device, f->path, f->mode);
}

static const fs_async_file_ops_t s_fs_dir_async_ops = {
    &s_fs_dir_async_ops, fs_dir_async_read, fs_dir_async_write, fs_dir_async_size, fs_dir_async_reopen,
    fs_dir_async_close,
};

static fs_async_file_t* fs_dir_async_open_host(fs_dir_device_t* device, const char* path, u32 mode) {
  i64 size;
  int fd = fs_dir_open_host(path, fs_dir_access(mode) | ((mode & FS_WRITE) ? O_CREAT : 0), &size);
  if (fd < 0) return nullptr;
  u64 path_size = strlen(path) + 1;
  fs_dir_async_file_t* file = (fs_dir_async_file_t*)fs_dir_alloc(device, sizeof(fs_dir_async_file_t) + path_size);
  if (!file) {
    close(fd);
    return nullptr;
  }
  *file = {{&s_fs_dir_async_ops}, device, fd, mode, size, (char*)(file + 1)};
  memcpy(file->path, path, path_size);
  return &file->base;
}

fs_async_file_t* fs_dir_open_async(fs_device_t* device, const char* sub_path, u32 mode) {
  if (!device || !sub_path) return nullptr;
  fs_dir_device_t* d = fs_dir_device(device);
  char path[FS_DIR_MAX_PATH];
  if (!fs_dir_host_path(d, sub_path, path)) return nullptr;
  return fs_dir_async_open_host(d, path, mode);
}

// ---- enumeration --------------------------------------------------------------

// One enumeration. The host path "<root>/<virtual path>" lives in one buffer,
// so the virtual path is its tail and both grow and shrink together.
struct fs_dir_walk_t {
  fs_dir_device_t* device;
  fs_entry_t entry;
  u32 flags;
  fs_enumerate_fn callback;
  void* user;
  bool stopped;              // the callback asked to stop
  u32 length;                // of the host path
  u32 virtual_start;         // where the virtual path starts in `path`
  u32 sub_path_length;       // of the enumerated sub-path, normalised
  char path[FS_DIR_MAX_PATH];
};

static bool fs_dir_entry_is_folder(DIR* dir, const dirent* entry) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_DIR;
  struct stat info;
  return fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Walks the folder named by walk->path; false when it cannot be opened.
static bool fs_dir_walk(fs_dir_walk_t* walk) {
  DIR* dir = opendir(walk->path);
  if (!dir) return false;
  const u32 length = walk->length;
  const u32 separator = length > walk->virtual_start ? 1 : 0;  // none in front of a top-level name
  char* virtual_path = walk->path + walk->virtual_start;

  while (!walk->stopped) {
    const dirent* found = readdir(dir);
    if (!found) break;
    const char* name = found->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    // An entry whose path would not fit is skipped rather than cut: a cut path names another file.
    u64 name_length = strlen(name);
    if (length + separator + name_length >= FS_DIR_MAX_PATH) continue;

    char* out = walk->path + length;
    if (separator) *out++ = '/';
    memcpy(out, name, name_length + 1);
    walk->length = length + separator + (u32)name_length;

    u32 is_dir = fs_dir_entry_is_folder(dir, found) ? 1 : 0;
    walk->entry.full_path = virtual_path;
    walk->entry.relative_path = virtual_path + (walk->sub_path_length ? walk->sub_path_length + 1 : 0);
    walk->entry.name = out;
    walk->entry.is_dir = is_dir;
    if (walk->callback(&walk->entry, walk->user) != 0) {
      walk->stopped = true;
    } else if (is_dir && (walk->flags & FS_ENUMERATE_RECURSE)) {
      fs_dir_walk(walk);
    }
    walk->length = length;
    walk->path[length] = '\0';
  }
  closedir(dir);
  return true;
}

i32 fs_dir_enumerate(fs_device_t* device, const char* sub_path, u32 flags, fs_enumerate_fn callback, void* user) {
  if (!device || !sub_path || !callback) return -1;
  fs_dir_device_t* d = fs_dir_device(device);
  fs_dir_walk_t* walk = (fs_dir_walk_t*)fs_dir_alloc(d, sizeof(fs_dir_walk_t));
  if (!walk) return -1;
  *walk = {};
  walk->device = d;
  walk->flags = flags;
  walk->callback = callback;
  walk->user = user;

  // "<root>/" then the normalised sub-path behind it.
  i32 result = -2;
  walk->virtual_start = d->root_length + 1;
  if (walk->virtual_start + strlen(sub_path) < FS_DIR_MAX_PATH) {
    memcpy(walk->path, d->root, d->root_length);
    walk->path[d->root_length] = '/';
    char* virtual_path = walk->path + walk->virtual_start;
    if (fs_normalize_path(virtual_path, sub_path) == 0) {
      walk->sub_path_length = (u32)strlen(virtual_path);
      walk->length = walk->virtual_start + walk->sub_path_length;
      if (fs_dir_walk(walk)) result = 0;
    }
  }
  fs_dir_free(d, walk);
  return result;
}

// ---- whole-file replace ----------------------------------------------------------

fs_dir_replace_probe_fn g_fs_dir_replace_probe = nullptr;

static void fs_dir_replace_probe(u32 stage, u64 written) {
  if (g_fs_dir_replace_probe) g_fs_dir_replace_probe(stage, written);
}

// Writes all `size` bytes in pieces of at most FS_DIR_REPLACE_PIECE; false on a failed write.
static bool fs_dir_write_all(int fd, const u8* data, u64 size) {
  for (u64 written = 0; written < size;) {
    u64 piece = size - written < FS_DIR_REPLACE_PIECE ? size - written : FS_DIR_REPLACE_PIECE;
    ssize_t n = write(fd, data + written, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += (u64)n;
    fs_dir_replace_probe(FS_DIR_REPLACE_WRITING, written);
  }
  return true;
}

// Flushes the entries of the folder holding the host file `path`, so a rename in it lasts.
static void fs_dir_sync_parent(char* path) {
  char* last = strrchr(path, '/');
  *last = '\0';
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *last = '/';
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A replace writes its own temporary "<path>.<pid>-<serial>.tmp" beside the
// file, created exclusively and locked for as long as the write runs, so two
// processes replacing one file never share a temporary: each rename swaps in
// a whole file and the last one wins. A temporary nobody holds locked is a
// stray of a write that died; the next replace of the file removes it.
static u32 s_fs_dir_replace_serial;

// True when `path` still names the file open at `fd` (no one removed or replaced it).
static bool fs_dir_names_open_file(const char* path, int fd) {
  struct stat named, open_file;
  return lstat(path, &named) == 0 && fstat(fd, &open_file) == 0 && named.st_dev == open_file.st_dev &&
         named.st_ino == open_file.st_ino;
}

// Whether `entry` is "<base>.<digits>-<digits>.tmp", a replace's temporary of the file `base`.
static bool fs_dir_is_replace_temporary(const char* entry, const char* base, u64 base_length) {
  if (strncmp(entry, base, base_length) != 0 || entry[base_length] != '.') return false;
  static const char k_separators[] = {'-', '.'};  // behind the process id, behind the serial
  const char* p = entry + base_length + 1;
  for (char separator : k_separators) {
    const char* digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    if (p == digits || *p != separator) return false;
    ++p;
  }
  return strcmp(p, "tmp") == 0;
}

// Removes the temporaries of `path` that no running write holds.
static void fs_dir_remove_stray_temporaries(char* path) {
  char* slash = strrchr(path, '/');
  *slash = '\0';
  DIR* dir = opendir(path);
  *slash = '/';
  if (!dir) return;
  const char* base = slash + 1;
  const u64 base_length = strlen(base);
  const u64 folder_length = (u64)(slash - path) + 1;
  char stray[FS_DIR_MAX_PATH];
  memcpy(stray, path, folder_length);
  while (const dirent* entry = readdir(dir)) {
    if (!fs_dir_is_replace_temporary(entry->d_name, base, base_length)) continue;
    if (folder_length + strlen(entry->d_name) >= FS_DIR_MAX_PATH) continue;
    strcpy(stray + folder_length, entry->d_name);
    int fd = open(stray, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Locked: its writer is gone. The name is checked again, since that
    // writer may have renamed it away between our open and the lock.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fs_dir_names_open_file(stray, fd)) unlink(stray);
    close(fd);
  }
  closedir(dir);
}

// Creates and locks a fresh temporary for `path` into `temp`; the descriptor, or -1.
static int fs_dir_create_temporary(const char* path, char temp[FS_DIR_MAX_PATH]) {
  for (u32 attempt = 0; attempt < 64; ++attempt) {
    u32 serial = __atomic_fetch_add(&s_fs_dir_replace_serial, 1, __ATOMIC_RELAXED);
    int length = snprintf(temp, FS_DIR_MAX_PATH, "%s.%ld-%u.tmp", path, (long)getpid(), serial);
    if (length < 0 || length >= FS_DIR_MAX_PATH) return -1;
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // a stray of an earlier process with this id
      return -1;
    }
    // Another replace's clean-up may have found it before the lock: then try another name.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fs_dir_names_open_file(temp, fd)) return fd;
    close(fd);
  }
  return -1;
}

i32 fs_dir_replace_file(fs_device_t* device, const char* sub_path, const void* data, u64 size) {
  if (!device || !sub_path || (!data && size)) return -1;
  char path[FS_DIR_MAX_PATH];
  char temp[FS_DIR_MAX_PATH];
  if (!fs_dir_host_path(fs_dir_device(device), sub_path, path)) return -1;

  fs_dir_make_parent(path);
  fs_dir_remove_stray_temporaries(path);
  int fd = fs_dir_create_temporary(path, temp);
  if (fd < 0) return -1;
  bool whole = fs_dir_write_all(fd, (const u8*)data, size) && fsync(fd) == 0;
  if (whole) fs_dir_replace_probe(FS_DIR_REPLACE_FLUSHED, size);
  // Until the rename the old file is untouched; the rename swaps in the new one
  // whole. The descriptor (and its lock) is held through it, so no clean-up
  // takes the temporary first; fsync has already reported any write error.
  whole = whole && rename(temp, path) == 0;
  if (!whole) unlink(temp);
  close(fd);
  if (!whole) return -1;
  fs_dir_replace_probe(FS_DIR_REPLACE_RENAMED, size);
  // The new file is in place either way; this only makes the rename durable sooner.
  fs_dir_sync_parent(path);
  return 0;
}

i32 fs_dir_rename_file(fs_device_t* device, const char* from, const char* to) {
  if (!device || !from || !to) return -1;
  char from_path[FS_DIR_MAX_PATH];
  char to_path[FS_DIR_MAX_PATH];
  const fs_dir_device_t* dir = fs_dir_device(device);
  if (!fs_dir_host_path(dir, from, from_path) || !fs_dir_host_path(dir, to, to_path)) return -1;
  if (renameat2(AT_FDCWD, from_path, AT_FDCWD, to_path, RENAME_NOREPLACE) == 0) return 0;
  return errno == EEXIST ? -2 : -1;
}

// ---- the device ---------------------------------------------------------------

static i32 fs_dir_on_mount(fs_device_t*, u32) { return 0; }

static void fs_dir_destroy(fs_device_t* device) { fs_dir_free(fs_dir_device(device), device); }

static const fs_device_ops_t s_fs_dir_device_ops = {
    &s_fs_dir_device_ops, fs_dir_on_mount, fs_dir_open, fs_dir_open_async, fs_dir_enumerate, fs_dir_destroy,
};

fs_device_t* fs_mount_directory(const char* host_path, allocator_t* allocator) {
  if (!host_path) return nullptr;
  u64 length = strlen(host_path);
  if (length == 0 || length >= FS_DIR_MAX_PATH) return nullptr;
  if (!fs_make_dirs(host_path)) return nullptr;

  if (!allocator) allocator = fs_allocator();
  fs_dir_device_t* device = (fs_dir_device_t*)allocator_alloc(allocator, (i32)(sizeof(fs_dir_device_t) + length + 1), 0);
  if (!device) return nullptr;
  *device = {{&s_fs_dir_device_ops, allocator}, (u32)length, (char*)(device + 1)};
  memcpy(device->root, host_path, length + 1);
  return &device->base;
}
