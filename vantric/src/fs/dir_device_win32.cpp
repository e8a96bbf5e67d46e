// The directory device over Win32 files and folders: paths are UTF-8 with
// '/' separators (as the virtual file system writes them), turned into UTF-16
// for the wide calls; asynchronous files are overlapped handles whose reads
// and writes run while the caller goes on and complete in the request's wait.
#include "fs/dir_device.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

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
  HANDLE handle;
  u32 mode;
  i64 size;  // taken at open
};

struct fs_dir_async_file_t {
  fs_async_file_t base;
  fs_dir_device_t* device;
  HANDLE handle;  // opened for overlapped I/O
  u32 mode;
  i64 size;    // taken at open
  char* path;  // the host path, stored behind the record, for reopen
};

struct fs_dir_request_t {
  fs_request_t base;
  fs_dir_async_file_t* file;
  OVERLAPPED overlapped;  // its event is the request's own
};

static fs_dir_device_t* fs_dir_device(fs_device_t* device) { return (fs_dir_device_t*)device; }

static void* fs_dir_alloc(fs_dir_device_t* device, u64 size) {
  return allocator_alloc(device->base.allocator, (i32)size, 0);
}

static void fs_dir_free(fs_dir_device_t* device, void* block) { allocator_free(device->base.allocator, block); }

// ---- host paths ---------------------------------------------------------------

// UTF-8 into UTF-16; false for invalid UTF-8 or a path that does not fit.
static bool fs_dir_wide(const char* path, wchar_t out[FS_DIR_MAX_PATH]) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out, FS_DIR_MAX_PATH) > 0;
}

static DWORD fs_dir_attributes(const char* path) {
  wchar_t wide[FS_DIR_MAX_PATH];
  return fs_dir_wide(path, wide) ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
}

static bool fs_dir_is_folder(const char* path) {
  DWORD attributes = fs_dir_attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static bool fs_dir_make_one(const char* path) {
  wchar_t wide[FS_DIR_MAX_PATH];
  return fs_dir_wide(path, wide) && CreateDirectoryW(wide, nullptr);
}

static bool fs_dir_is_separator(char c) { return c == '/' || c == '\\'; }

bool fs_make_dirs(const char* host_path) {
  if (!host_path) return false;
  if (fs_dir_is_folder(host_path)) return true;
  char path[FS_DIR_MAX_PATH];
  if (str_copy(path, host_path, sizeof path) >= sizeof path) return false;
  // Parents first (a drive's root, "C:", is never made); only the last folder's creation decides the answer.
  for (char* p = path + 1; *p; ++p) {
    if (!fs_dir_is_separator(*p) || p[-1] == ':') continue;
    const char separator = *p;
    *p = '\0';
    if (!fs_dir_is_folder(path)) fs_dir_make_one(path);
    *p = separator;
  }
  return fs_dir_make_one(path) || fs_dir_is_folder(path);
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

static DWORD fs_dir_access(u32 mode) {
  return ((mode & FS_READ) ? GENERIC_READ : 0) | ((mode & FS_WRITE) ? GENERIC_WRITE : 0);
}

// Opens a regular host file (anything else, a folder or a device, is refused)
// and takes its size; INVALID_HANDLE_VALUE on failure.
static HANDLE fs_dir_open_host(const char* path, DWORD access, DWORD disposition, DWORD flags, i64* size) {
  wchar_t wide[FS_DIR_MAX_PATH];
  if (!fs_dir_wide(path, wide)) return INVALID_HANDLE_VALUE;
  HANDLE handle = CreateFileW(wide, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  LARGE_INTEGER length;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  *size = (i64)length.QuadPart;
  return handle;
}

u32 fs_dir_kind(fs_device_t* device, const char* sub_path) {
  char path[FS_DIR_MAX_PATH];
  if (!device || !sub_path || !fs_dir_host_path(fs_dir_device(device), sub_path, path)) return FS_DIR_MISSING;
  DWORD attributes = fs_dir_attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FS_DIR_MISSING;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FS_DIR_OTHER : FS_DIR_FILE;
}

// ---- synchronous files --------------------------------------------------------

static DWORD fs_dir_piece(u64 size) { return size < 0x40000000u ? (DWORD)size : 0x40000000u; }

static u64 fs_dir_read(fs_file_t* file, void* buffer, u64 size) {
  DWORD n = 0;
  return ReadFile(((fs_dir_file_t*)file)->handle, buffer, fs_dir_piece(size), &n, nullptr) ? n : 0;
}

static u64 fs_dir_write(fs_file_t* file, const void* buffer, u64 size) {
  DWORD n = 0;
  return WriteFile(((fs_dir_file_t*)file)->handle, buffer, fs_dir_piece(size), &n, nullptr) ? n : 0;
}

static i32 fs_dir_seek(fs_file_t* file, i64 offset, i32 origin) {
  static const DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  if (origin < 0 || origin > 2) return -1;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  return SetFilePointerEx(((fs_dir_file_t*)file)->handle, distance, nullptr, method[origin]) ? 0 : -1;
}

static i64 fs_dir_tell(fs_file_t* file) {
  LARGE_INTEGER zero, position;
  zero.QuadPart = 0;
  return SetFilePointerEx(((fs_dir_file_t*)file)->handle, zero, &position, FILE_CURRENT) ? (i64)position.QuadPart : -1;
}

static i64 fs_dir_size(fs_file_t* file) { return ((fs_dir_file_t*)file)->size; }

static void fs_dir_close(fs_file_t* file) {
  fs_dir_file_t* f = (fs_dir_file_t*)file;
  CloseHandle(f->handle);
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
  HANDLE handle = fs_dir_open_host(path, fs_dir_access(mode), writing ? CREATE_ALWAYS : OPEN_EXISTING, 0, &size);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  fs_dir_file_t* file = (fs_dir_file_t*)fs_dir_alloc(d, sizeof(fs_dir_file_t));
  if (!file) {
    CloseHandle(handle);
    return nullptr;
  }
  *file = {{&s_fs_dir_file_ops}, d, handle, mode, size};
  return &file->base;
}

// ---- asynchronous files -------------------------------------------------------

static void fs_dir_request_release(fs_dir_request_t* request) {
  CloseHandle(request->overlapped.hEvent);
  fs_dir_free(request->file->device, request);
}

static i32 fs_dir_request_wait(fs_request_t* request, u64* transferred, bool block) {
  fs_dir_request_t* r = (fs_dir_request_t*)request;
  DWORD n = 0;
  if (!GetOverlappedResult(r->file->handle, &r->overlapped, &n, block ? TRUE : FALSE)) {
    DWORD error = GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return -1;  // still running: the caller keeps the request
    n = 0;                                        // failed, or read at the end: nothing moved
  }
  if (transferred) *transferred = n;
  fs_dir_request_release(r);
  return 0;
}

// The operation may still be running into the caller's buffer: it is
// cancelled and waited for before the request goes.
static void fs_dir_request_cancel(fs_request_t* request) {
  fs_dir_request_t* r = (fs_dir_request_t*)request;
  DWORD n;
  CancelIoEx(r->file->handle, &r->overlapped);
  GetOverlappedResult(r->file->handle, &r->overlapped, &n, TRUE);
  fs_dir_request_release(r);
}

static const fs_request_ops_t s_fs_dir_request_ops = {&s_fs_dir_request_ops, fs_dir_request_wait,
                                                      fs_dir_request_cancel};

// Starts an overlapped read or write at `offset`; the request, or null when it
// could not start (a read that starts at or past the end moves no bytes and
// still completes).
static fs_request_t* fs_dir_start(fs_dir_async_file_t* file, i64 offset, void* buffer, u64 size, bool writing) {
  if (offset < 0) return nullptr;
  fs_dir_request_t* request = (fs_dir_request_t*)fs_dir_alloc(file->device, sizeof(fs_dir_request_t));
  if (!request) return nullptr;
  *request = {};
  request->base.ops = &s_fs_dir_request_ops;
  request->file = file;
  request->overlapped.Offset = (DWORD)((u64)offset & 0xFFFFFFFFu);
  request->overlapped.OffsetHigh = (DWORD)((u64)offset >> 32);
  request->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!request->overlapped.hEvent) {
    fs_dir_free(file->device, request);
    return nullptr;
  }
  BOOL started = writing ? WriteFile(file->handle, buffer, fs_dir_piece(size), nullptr, &request->overlapped)
                         : ReadFile(file->handle, buffer, fs_dir_piece(size), nullptr, &request->overlapped);
  DWORD error = started ? ERROR_SUCCESS : GetLastError();
  if (!started && error != ERROR_IO_PENDING && !(error == ERROR_HANDLE_EOF && !writing)) {
    fs_dir_request_release(request);
    return nullptr;
  }
  return &request->base;
}

static i32 fs_dir_async_read(fs_async_file_t* file, i64 offset, void* buffer, u64 size, fs_request_t** request) {
  *request = fs_dir_start((fs_dir_async_file_t*)file, offset, buffer, size, false);
  return 0;
}

static i32 fs_dir_async_write(fs_async_file_t* file, i64 offset, const void* buffer, u64 size,
                              fs_request_t** request) {
  *request = fs_dir_start((fs_dir_async_file_t*)file, offset, (void*)buffer, size, true);
  return 0;
}

static i64 fs_dir_async_size(fs_async_file_t* file) { return ((fs_dir_async_file_t*)file)->size; }

static void fs_dir_async_close(fs_async_file_t* file) {
  fs_dir_async_file_t* f = (fs_dir_async_file_t*)file;
  CloseHandle(f->handle);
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
  HANDLE handle = fs_dir_open_host(path, fs_dir_access(mode), (mode & FS_WRITE) ? OPEN_ALWAYS : OPEN_EXISTING,
                                   FILE_FLAG_OVERLAPPED, &size);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  u64 path_size = strlen(path) + 1;
  fs_dir_async_file_t* file = (fs_dir_async_file_t*)fs_dir_alloc(device, sizeof(fs_dir_async_file_t) + path_size);
  if (!file) {
    CloseHandle(handle);
    return nullptr;
  }
  *file = {{&s_fs_dir_async_ops}, device, handle, mode, size, (char*)(file + 1)};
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
  wchar_t pattern[FS_DIR_MAX_PATH];
  WIN32_FIND_DATAW found;
};

// Walks the folder named by walk->path; false when it cannot be opened. A
// link or junction to a folder is reported as a file and not descended into.
static bool fs_dir_walk(fs_dir_walk_t* walk) {
  const u32 length = walk->length;
  if (length + 2 >= FS_DIR_MAX_PATH) return false;
  memcpy(walk->path + length, "/*", 3);
  bool named = fs_dir_wide(walk->path, walk->pattern);
  walk->path[length] = '\0';
  if (!named) return false;
  HANDLE find = FindFirstFileExW(walk->pattern, FindExInfoBasic, &walk->found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const u32 separator = length > walk->virtual_start ? 1 : 0;  // none in front of a top-level name
  char* virtual_path = walk->path + walk->virtual_start;

  do {
    const wchar_t* wide_name = walk->found.cFileName;
    if (wcscmp(wide_name, L".") == 0 || wcscmp(wide_name, L"..") == 0) continue;
    const DWORD attributes = walk->found.dwFileAttributes;
    u32 is_dir = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? 1 : 0;
    // An entry whose path would not fit is skipped rather than cut: a cut path names another file.
    char* out = walk->path + length + separator;
    const i32 room = FS_DIR_MAX_PATH - (i32)(length + separator);
    const i32 bytes = WideCharToMultiByte(CP_UTF8, 0, wide_name, -1, out, room, nullptr, nullptr);
    if (bytes <= 0) {
      walk->path[length] = '\0';
      continue;
    }
    if (separator) walk->path[length] = '/';
    walk->length = length + separator + (u32)bytes - 1;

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
  } while (!walk->stopped && FindNextFileW(find, &walk->found));
  FindClose(find);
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
      if (fs_dir_is_folder(walk->path) && fs_dir_walk(walk)) result = 0;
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
static bool fs_dir_write_all(HANDLE handle, const u8* data, u64 size) {
  for (u64 written = 0; written < size;) {
    DWORD piece = (DWORD)(size - written < FS_DIR_REPLACE_PIECE ? size - written : FS_DIR_REPLACE_PIECE);
    DWORD n = 0;
    if (!WriteFile(handle, data + written, piece, &n, nullptr) || n == 0) return false;
    written += n;
    fs_dir_replace_probe(FS_DIR_REPLACE_WRITING, written);
  }
  return true;
}

// A replace writes its own temporary "<path>.<pid>-<serial>.tmp" beside the
// file, created exclusively and held open without sharing until it is renamed
// over the file, so two processes replacing one file never share a temporary
// and nobody can remove a running write's temporary: each rename swaps in a
// whole file and the last one wins. A temporary that can be deleted is a stray of a
// write that died; the next replace of the file removes it.
static volatile LONG s_fs_dir_replace_serial;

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
  char folder[FS_DIR_MAX_PATH];
  const u64 folder_length = (u64)(slash - path) + 1;
  if (folder_length + 2 >= FS_DIR_MAX_PATH) return;
  memcpy(folder, path, folder_length);
  memcpy(folder + folder_length, "*", 2);
  wchar_t pattern[FS_DIR_MAX_PATH];
  if (!fs_dir_wide(folder, pattern)) return;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  const char* base = slash + 1;
  const u64 base_length = strlen(base);
  char name[FS_DIR_MAX_PATH];
  do {
    const i32 room = FS_DIR_MAX_PATH - (i32)folder_length;
    if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, room, nullptr, nullptr) <= 0) continue;
    if (!fs_dir_is_replace_temporary(name, base, base_length)) continue;
    memcpy(folder + folder_length, name, strlen(name) + 1);
    wchar_t stray[FS_DIR_MAX_PATH];
    if (fs_dir_wide(folder, stray)) DeleteFileW(stray);  // refused while a running write holds it
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// Creates a fresh temporary for `path` into `temp`; the handle, or INVALID_HANDLE_VALUE.
static HANDLE fs_dir_create_temporary(const char* path, char temp[FS_DIR_MAX_PATH]) {
  for (u32 attempt = 0; attempt < 64; ++attempt) {
    u32 serial = (u32)InterlockedIncrement(&s_fs_dir_replace_serial);
    int length = snprintf(temp, FS_DIR_MAX_PATH, "%s.%lu-%u.tmp", path, (unsigned long)GetCurrentProcessId(), serial);
    if (length < 0 || length >= FS_DIR_MAX_PATH) return INVALID_HANDLE_VALUE;
    wchar_t wide[FS_DIR_MAX_PATH];
    if (!fs_dir_wide(temp, wide)) return INVALID_HANDLE_VALUE;
    HANDLE handle = CreateFileW(wide, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    if (GetLastError() != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;  // else a stray of an earlier process
  }
  return INVALID_HANDLE_VALUE;
}

enum : u32 { FS_DIR_RENAME_TRIES = 200 };  // 10 ms apart: two seconds in all

// Renames the open file `handle` (opened with DELETE access) to `to`, over a
// file there. Unlike POSIX, Windows refuses to replace a file another
// program holds open (a reader, a virus scanner): the rename is tried again
// while the refusal lasts, for up to two seconds.
static bool fs_dir_rename_open(HANDLE handle, const wchar_t* to) {
  const u64 chars = wcslen(to);
  const u64 bytes = sizeof(FILE_RENAME_INFO) + chars * sizeof(wchar_t);
  alignas(FILE_RENAME_INFO) u8 storage[sizeof(FILE_RENAME_INFO) + FS_DIR_MAX_PATH * sizeof(wchar_t)];
  FILE_RENAME_INFO* info = (FILE_RENAME_INFO*)storage;
  memset(info, 0, sizeof(FILE_RENAME_INFO));
  info->ReplaceIfExists = TRUE;
  info->FileNameLength = (DWORD)(chars * sizeof(wchar_t));
  memcpy(info->FileName, to, (chars + 1) * sizeof(wchar_t));
  for (u32 attempt = 0;; ++attempt) {
    if (SetFileInformationByHandle(handle, FileRenameInfo, info, (DWORD)bytes)) return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt + 1 >= FS_DIR_RENAME_TRIES) {
      return false;
    }
    Sleep(10);
  }
}

i32 fs_dir_replace_file(fs_device_t* device, const char* sub_path, const void* data, u64 size) {
  if (!device || !sub_path || (!data && size)) return -1;
  char path[FS_DIR_MAX_PATH];
  char temp[FS_DIR_MAX_PATH];
  wchar_t wide_path[FS_DIR_MAX_PATH];
  wchar_t wide_temp[FS_DIR_MAX_PATH];
  if (!fs_dir_host_path(fs_dir_device(device), sub_path, path) || !fs_dir_wide(path, wide_path)) return -1;

  fs_dir_make_parent(path);
  fs_dir_remove_stray_temporaries(path);
  HANDLE handle = fs_dir_create_temporary(path, temp);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  bool whole = fs_dir_wide(temp, wide_temp) && fs_dir_write_all(handle, (const u8*)data, size) &&
               FlushFileBuffers(handle);
  if (whole) fs_dir_replace_probe(FS_DIR_REPLACE_FLUSHED, size);
  // Until the rename the old file is untouched; the rename swaps in the new
  // one whole. It goes through the open handle, so no clean-up takes the
  // temporary first.
  whole = whole && fs_dir_rename_open(handle, wide_path);
  CloseHandle(handle);
  if (!whole) {
    DeleteFileW(wide_temp);
    return -1;
  }
  fs_dir_replace_probe(FS_DIR_REPLACE_RENAMED, size);
  return 0;
}

i32 fs_dir_rename_file(fs_device_t* device, const char* from, const char* to) {
  if (!device || !from || !to) return -1;
  char from_path[FS_DIR_MAX_PATH];
  char to_path[FS_DIR_MAX_PATH];
  wchar_t wide_from[FS_DIR_MAX_PATH];
  wchar_t wide_to[FS_DIR_MAX_PATH];
  const fs_dir_device_t* dir = fs_dir_device(device);
  if (!fs_dir_host_path(dir, from, from_path) || !fs_dir_host_path(dir, to, to_path) ||
      !fs_dir_wide(from_path, wide_from) || !fs_dir_wide(to_path, wide_to)) {
    return -1;
  }
  if (MoveFileExW(wide_from, wide_to, 0)) return 0;  // without MOVEFILE_REPLACE_EXISTING: never over another
  DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? -2 : -1;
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
