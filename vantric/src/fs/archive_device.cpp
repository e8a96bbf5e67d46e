// The asset archive device: minizip reads the ZIP directory once, through a
// descrambling stream; members are then read in place by offset.
#include "fs/archive_device.h"

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>

#include "fs/archive_scramble.h"

enum : u32 {
  ARCHIVE_LOCAL_HEADER_SIZE = 30,
  ARCHIVE_LOCAL_HEADER_SIGNATURE = 0x04034B50,
  ARCHIVE_CENTRAL_HEADER_SIZE = 46,
  ARCHIVE_CENTRAL_HEADER_SIGNATURE = 0x02014B50,
  ARCHIVE_END_RECORD_SIZE = 22,
  ARCHIVE_END_SIGNATURE = 0x06054B50,
  ARCHIVE_ZIP64_LOCATOR_SIZE = 20,
  ARCHIVE_ZIP64_LOCATOR_SIGNATURE = 0x07064B50,
  ARCHIVE_ZIP64_MARKER = 0xFFFFFFFF,
  ARCHIVE_FLAG_ENCRYPTED = 1u << 0 | 1u << 5 | 1u << 6,  // encryption, patched data, strong encryption
  ARCHIVE_FLAG_DATA_DESCRIPTOR = 1u << 3,                // sizes and CRC follow the data
  ARCHIVE_FIELDS_SIZE = 4 * 0xFFFF,                      // a name and an extra field of each of two headers
  ARCHIVE_DOS_DIRECTORY = 0x10,                          // the directory bit of the external attributes
  ARCHIVE_STREAM_CACHE_SIZE = 4096,
  ARCHIVE_LOCAL_WINDOW_SIZE = 64 * 1024,
  ARCHIVE_DIRECTORY_HOLD_LIMIT = 16 * 1024 * 1024,  // the largest directory read whole into the stream's window
};

// One member of the ZIP directory, as the directory describes it.
struct fs_archive_member_t {
  const char* name;  // as stored, NUL-terminated
  i64 compressed_size;
  i64 uncompressed_size;
  u64 local_header_offset;
  u64 data_offset;  // where its bytes begin, past the local header the mount checked
  u32 crc;     // CRC-32 of the uncompressed bytes
  u16 flags;   // general-purpose bits
  u16 method;  // 0 stored
  u8 is_dir;
  u8 is_reachable;  // the name is normalised, so paths can open and list it
};

struct fs_archive_device_t {
  fs_device_t base;
  fs_file_t* backing;  // the archive file, opened through the parent device; its one position is guarded by `lock`
  i64 archive_size;
  u32 key;
  i32 last_error;  // read and written atomically: the device is shared between threads
  pthread_mutex_t lock;

  // The directory: one block holding the members in directory order, their
  // indices sorted by name without regard to ASCII case, and the names.
  void* table;
  fs_archive_member_t* members;
  u32* sorted;
  u32 member_count;
  u32 max_name_length;
};

// An open member; each has its own position.
struct fs_archive_file_t {
  fs_file_t base;
  fs_archive_device_t* device;
  i64 position;
  fs_archive_member_t member;
};

static void fs_archive_set_error(fs_archive_device_t* device, i32 code) {
  __atomic_store_n(&device->last_error, code, __ATOMIC_RELAXED);
}

static u32 fs_archive_le16(const u8* p) { return (u32)p[0] | (u32)p[1] << 8; }
static u32 fs_archive_le32(const u8* p) { return fs_archive_le16(p) | fs_archive_le16(p + 2) << 16; }

// ---- raw reads ----------------------------------------------------------------

// Archive bytes as stored, still scrambled; how many there were.
static u64 fs_archive_read_stored(fs_archive_device_t* d, i64 offset, void* buffer, u64 length) {
  if (!d || !buffer || offset < 0 || offset >= d->archive_size) return 0;
  u64 available = (u64)(d->archive_size - offset);
  if (length > available) length = available;

  u64 got = 0;
  pthread_mutex_lock(&d->lock);
  if (d->backing->ops->seek(d->backing, offset, FS_SEEK_SET) == 0) {
    while (got < length) {
      u64 n = d->backing->ops->read(d->backing, (u8*)buffer + got, length - got);
      if (n == 0) break;
      got += n;
    }
  }
  pthread_mutex_unlock(&d->lock);
  return got;
}

u64 fs_archive_read_raw(fs_device_t* device, i64 offset, void* buffer, u64 length) {
  fs_archive_device_t* d = (fs_archive_device_t*)device;
  u64 got = fs_archive_read_stored(d, offset, buffer, length);
  if (d && d->key) archive_descramble(buffer, d->key, offset, got);
  return got;
}

// ---- minizip stream -----------------------------------------------------------

// Archive bytes read ahead, to serve many small reads from one: descrambled,
// or kept as stored and descrambled only where they are copied out (for a
// window over much that is never asked for).
struct fs_archive_window_t {
  u64 offset;
  u64 length;
  u64 capacity;
  u8* bytes;
  bool stored;
};

// Copies archive bytes [offset, offset + size) into `out` through the window
// and answers how many there were (fewer at the archive's end). A read as
// large as the window goes straight to the archive.
static u64 fs_archive_window_fetch(fs_archive_device_t* d, fs_archive_window_t* w, u64 offset, void* out, u64 size) {
  u8* dst = (u8*)out;
  u64 done = 0;
  while (done < size) {
    u64 at = offset + done;
    if (at >= (u64)d->archive_size) break;
    if (at >= w->offset && at - w->offset < w->length) {
      u64 n = std::min(size - done, w->length - (at - w->offset));
      memcpy(dst + done, w->bytes + (at - w->offset), n);
      if (w->stored && d->key) archive_descramble(dst + done, d->key, (i64)at, n);
      done += n;
    } else if (size - done >= w->capacity) {
      u64 n = fs_archive_read_raw(&d->base, (i64)at, dst + done, size - done);
      if (n == 0) break;
      done += n;
    } else {
      w->offset = at;
      w->length = w->stored ? fs_archive_read_stored(d, (i64)at, w->bytes, w->capacity)
                            : fs_archive_read_raw(&d->base, (i64)at, w->bytes, w->capacity);
      if (w->length == 0) break;
    }
  }
  return done;
}

// minizip reads the directory in many small pieces (single fields of each
// record, each record several times over the mount's two passes), so its
// stream serves them from a read-ahead window: a small one until the end
// record says where the directory lies, then one holding the whole directory,
// descrambled once. The mount's checks of the local headers, which lie in
// file order apart from the directory, read through a window of their own: a
// wide one, since the members' data lies between them, kept as stored so that
// only the headers are descrambled. Both live only while the directory is read.
struct fs_archive_stream_t {
  fs_archive_device_t* device;
  u64 position;
  bool short_read;  // the last read gave fewer bytes than asked
  fs_archive_window_t directory;
  fs_archive_window_t local_headers;
  u8 directory_bytes[ARCHIVE_STREAM_CACHE_SIZE];
  u8* fields;          // ARCHIVE_FIELDS_SIZE bytes for the variable fields of a member's two headers
  u8* held_directory;  // the whole directory's window, when it has one
};

static u64 fs_archive_stream_fetch(fs_archive_stream_t* s, u64 offset, void* out, u64 size) {
  return fs_archive_window_fetch(s->device, &s->directory, offset, out, size);
}

static voidpf fs_archive_zip_open(voidpf opaque, const void*, int) { return opaque; }

static uLong fs_archive_zip_read(voidpf, voidpf stream, void* buffer, uLong size) {
  fs_archive_stream_t* s = (fs_archive_stream_t*)stream;
  u64 n = fs_archive_stream_fetch(s, s->position, buffer, size);
  s->position += n;
  s->short_read = n < size;
  return (uLong)n;
}

static uLong fs_archive_zip_write(voidpf, voidpf, const void*, uLong) { return 0; }

static ZPOS64_T fs_archive_zip_tell(voidpf, voidpf stream) { return ((fs_archive_stream_t*)stream)->position; }

// Positions past the end are allowed; reads there give nothing.
static long fs_archive_zip_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  fs_archive_stream_t* s = (fs_archive_stream_t*)stream;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: s->position = offset; return 0;
    case ZLIB_FILEFUNC_SEEK_CUR: s->position += offset; return 0;
    case ZLIB_FILEFUNC_SEEK_END: s->position = (u64)s->device->archive_size + offset; return 0;
    default: return -1;
  }
}

static int fs_archive_zip_close(voidpf, voidpf) { return 0; }

// minizip reads a field past the end as a success unless the stream reports an error.
static int fs_archive_zip_error(voidpf, voidpf stream) { return ((fs_archive_stream_t*)stream)->short_read; }

// ---- directory table ----------------------------------------------------------

static inline u8 fs_archive_fold(u8 c) { return c >= 'A' && c <= 'Z' ? (u8)(c + 32) : c; }

// strcmp with ASCII letters folded to lower case: the order of `sorted`.
static i32 fs_archive_name_compare(const char* a, const char* b) {
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  while (*x && fs_archive_fold(*x) == fs_archive_fold(*y)) ++x, ++y;
  return (i32)fs_archive_fold(*x) - (i32)fs_archive_fold(*y);
}

// Steps minizip to directory record i (records are visited in order).
static bool fs_archive_zip_goto(unzFile zip, u32 i) {
  return (i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) == UNZ_OK;
}

__attribute__((format(printf, 2, 3))) static bool fs_archive_refuse(fs_archive_refusal_t* refusal, const char* format,
                                                                    ...) {
  if (refusal) {
    va_list args;
    va_start(args, format);
    vsnprintf(refusal->text, sizeof refusal->text, format, args);
    va_end(args);
  }
  return false;
}

// Where the directory lies, from the end record, which must end the file.
struct fs_archive_layout_t {
  u64 directory_offset;
  u64 directory_end;  // where the end record starts
  u32 count;
};

// Finds the end record whose comment reaches exactly the end of the file: a
// file with bytes behind its directory (an appended archive, a damaged
// comment length) is refused, as is a zip64 end record.
static bool fs_archive_find_end(fs_archive_stream_t* s, fs_archive_layout_t* layout, fs_archive_refusal_t* refusal) {
  const u64 size = (u64)s->device->archive_size;
  if (size < ARCHIVE_END_RECORD_SIZE) return fs_archive_refuse(refusal, "too short for a ZIP archive");
  const u64 lowest = size > ARCHIVE_END_RECORD_SIZE + 0xFFFF ? size - ARCHIVE_END_RECORD_SIZE - 0xFFFF : 0;
  u8 record[ARCHIVE_END_RECORD_SIZE];
  for (u64 at = size - ARCHIVE_END_RECORD_SIZE + 1; at-- > lowest;) {
    if (fs_archive_stream_fetch(s, at, record, sizeof record) != sizeof record) break;
    if (fs_archive_le32(record) != ARCHIVE_END_SIGNATURE) continue;
    if (at + ARCHIVE_END_RECORD_SIZE + fs_archive_le16(record + 20) != size) continue;
    u8 locator[4];
    if (at >= ARCHIVE_ZIP64_LOCATOR_SIZE &&
        fs_archive_stream_fetch(s, at - ARCHIVE_ZIP64_LOCATOR_SIZE, locator, 4) == 4 &&
        fs_archive_le32(locator) == ARCHIVE_ZIP64_LOCATOR_SIGNATURE) {
      return fs_archive_refuse(refusal, "a zip64 archive (this reader takes only 32-bit ZIP records)");
    }
    const u32 count = fs_archive_le16(record + 10);
    const u64 directory_size = fs_archive_le32(record + 12);
    const u64 directory_offset = fs_archive_le32(record + 16);
    if (fs_archive_le16(record + 4) != 0 || fs_archive_le16(record + 6) != 0 ||
        fs_archive_le16(record + 8) != count) {
      return fs_archive_refuse(refusal, "a ZIP archive split over several disks");
    }
    if (directory_offset + directory_size != at) {
      return fs_archive_refuse(refusal, "the ZIP directory does not reach the end record (damaged or with a prefix)");
    }
    *layout = {directory_offset, at, count};
    return true;
  }
  return fs_archive_refuse(refusal, "no ZIP end record ends the file (not an archive, damaged, or another key)");
}

// A zip64 extra field (id 1) among the extra fields [extra, extra + length).
static bool fs_archive_has_zip64_extra(const u8* extra, u64 length) {
  for (u64 at = 0; at + 4 <= length; at += 4 + fs_archive_le16(extra + at + 2)) {
    if (fs_archive_le16(extra + at) == 1) return true;
  }
  return false;
}

// Reads the central record at `offset` and the local header it points at, and
// fills `m` (all but its name) when the two agree: same name, method, CRC and
// sizes (a member written with a data descriptor may leave the local ones 0),
// no zip64 markers, and the data between the local header and the directory.
// *record_end is where the next central record must start.
static bool fs_archive_check_member(fs_archive_stream_t* s, const fs_archive_layout_t* layout, u64 offset,
                                    const char* name, fs_archive_member_t* m, u64* record_end,
                                    fs_archive_refusal_t* refusal) {
  u8 central[ARCHIVE_CENTRAL_HEADER_SIZE];
  if (fs_archive_stream_fetch(s, offset, central, sizeof central) != sizeof central ||
      fs_archive_le32(central) != ARCHIVE_CENTRAL_HEADER_SIGNATURE) {
    return fs_archive_refuse(refusal, "a damaged ZIP directory record at offset %llu", (unsigned long long)offset);
  }
  const u32 name_length = fs_archive_le16(central + 28);
  const u32 extra_length = fs_archive_le16(central + 30);
  *record_end = offset + ARCHIVE_CENTRAL_HEADER_SIZE + name_length + extra_length + fs_archive_le16(central + 32);
  if (*record_end > layout->directory_end) return fs_archive_refuse(refusal, "a ZIP directory record runs past the directory");

  // The names and the extra fields of both headers, for comparing and for zip64 fields.
  u8* central_name = s->fields;
  u8* central_extra = central_name + name_length;
  if (fs_archive_stream_fetch(s, offset + ARCHIVE_CENTRAL_HEADER_SIZE, central_name, name_length + extra_length) !=
      name_length + extra_length) {
    return fs_archive_refuse(refusal, "a ZIP directory record runs past the file");
  }
  m->flags = (u16)fs_archive_le16(central + 8);
  m->method = (u16)fs_archive_le16(central + 10);
  m->crc = fs_archive_le32(central + 16);
  const u32 compressed = fs_archive_le32(central + 20);
  const u32 uncompressed = fs_archive_le32(central + 24);
  m->local_header_offset = fs_archive_le32(central + 42);
  m->compressed_size = compressed;
  m->uncompressed_size = uncompressed;
  if (compressed == ARCHIVE_ZIP64_MARKER || uncompressed == ARCHIVE_ZIP64_MARKER ||
      m->local_header_offset == ARCHIVE_ZIP64_MARKER || fs_archive_has_zip64_extra(central_extra, extra_length)) {
    return fs_archive_refuse(refusal, "%s: zip64 sizes (this reader takes only 32-bit ZIP records)", name);
  }
  if (fs_archive_le16(central + 34) != 0) return fs_archive_refuse(refusal, "%s: on another disk", name);

  u8 local[ARCHIVE_LOCAL_HEADER_SIZE];
  if (fs_archive_window_fetch(s->device, &s->local_headers, m->local_header_offset, local, sizeof local) != sizeof local ||
      fs_archive_le32(local) != ARCHIVE_LOCAL_HEADER_SIGNATURE) {
    return fs_archive_refuse(refusal, "%s: no local header where the directory puts it", name);
  }
  const u32 local_name_length = fs_archive_le16(local + 26);
  const u32 local_extra_length = fs_archive_le16(local + 28);
  u8* local_name = central_extra + extra_length;
  u8* local_extra = local_name + local_name_length;
  const u64 fields_at = m->local_header_offset + ARCHIVE_LOCAL_HEADER_SIZE;
  if (fs_archive_window_fetch(s->device, &s->local_headers, fields_at, local_name,
                              local_name_length + local_extra_length) != local_name_length + local_extra_length) {
    return fs_archive_refuse(refusal, "%s: the local header runs past the file", name);
  }
  const u32 local_crc = fs_archive_le32(local + 14);
  const u32 local_compressed = fs_archive_le32(local + 18);
  const u32 local_uncompressed = fs_archive_le32(local + 22);
  if (local_compressed == ARCHIVE_ZIP64_MARKER || local_uncompressed == ARCHIVE_ZIP64_MARKER ||
      fs_archive_has_zip64_extra(local_extra, local_extra_length)) {
    return fs_archive_refuse(refusal, "%s: zip64 sizes (this reader takes only 32-bit ZIP records)", name);
  }
  // With a data descriptor (bit 3) the local fields may be left 0.
  const bool described = (fs_archive_le16(local + 6) & ARCHIVE_FLAG_DATA_DESCRIPTOR) != 0;
  auto agrees = [described](u32 local_value, u32 central_value) {
    return local_value == central_value || (described && local_value == 0);
  };
  if (fs_archive_le16(local + 8) != m->method || local_name_length != name_length ||
      memcmp(local_name, central_name, name_length) != 0 || !agrees(local_crc, m->crc) ||
      !agrees(local_compressed, compressed) || !agrees(local_uncompressed, uncompressed)) {
    return fs_archive_refuse(refusal, "%s: its local header disagrees with the ZIP directory", name);
  }
  m->data_offset = fields_at + local_name_length + local_extra_length;
  const u64 data_end = m->data_offset + compressed;
  if (data_end > layout->directory_offset) {
    return fs_archive_refuse(refusal, "%s: its data runs into the ZIP directory", name);
  }
  if (m->method == 0 && compressed != uncompressed) {
    return fs_archive_refuse(refusal, "%s: a stored member whose two sizes differ", name);
  }
  return true;
}

// A name the file system's paths can reach as stored: normalisation keeps it
// (a directory member's one trailing '/' aside).
static bool fs_archive_name_is_normal(char* scratch, const char* name, u64 length) {
  if (fs_normalize_path(scratch, name) != 0) return false;
  if (length && name[length - 1] == '/') --length;
  return strlen(scratch) == length && memcmp(scratch, name, length) == 0;
}

// Points the stream's directory window at the directory and the end record
// behind it, read whole, when it is larger than the small window and no
// larger than ARCHIVE_DIRECTORY_HOLD_LIMIT; else (or without the memory) the
// small window stays.
static void fs_archive_hold_directory(fs_archive_stream_t* s, const fs_archive_layout_t* layout) {
  u64 size = (u64)s->device->archive_size - layout->directory_offset;
  if (size <= ARCHIVE_STREAM_CACHE_SIZE || size > ARCHIVE_DIRECTORY_HOLD_LIMIT) return;
  u8* bytes = (u8*)allocator_alloc(nullptr, (i32)size, 8);
  if (!bytes) return;
  u64 got = fs_archive_read_raw(&s->device->base, (i64)layout->directory_offset, bytes, size);
  s->directory = {layout->directory_offset, got, size, bytes, false};
  s->held_directory = bytes;
}

// Two passes over the directory: the first sizes the table, the second fills
// it and checks every record against its local header.
static bool fs_archive_build_table(fs_archive_device_t* d, fs_archive_stream_t* s, unzFile zip,
                                   fs_archive_refusal_t* refusal) {
  fs_archive_layout_t layout;
  if (!fs_archive_find_end(s, &layout, refusal)) return false;
  fs_archive_hold_directory(s, &layout);
  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry != layout.count) {
    return fs_archive_refuse(refusal, "the ZIP directory cannot be read");
  }
  u32 count = layout.count;
  if (count == 0) return true;

  u64 name_bytes = 0;
  for (u32 i = 0; i < count; ++i) {
    unz_file_info64 info;
    if (!fs_archive_zip_goto(zip, i) ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return fs_archive_refuse(refusal, "ZIP directory record %u cannot be read", i);
    }
    name_bytes += info.size_filename + 1;
  }

  u64 members_bytes = (u64)count * sizeof(fs_archive_member_t);
  u64 sorted_bytes = ((u64)count * sizeof(u32) + 7) & ~7ull;
  u64 table_bytes = members_bytes + sorted_bytes + 2 * name_bytes;  // names, then scratch for normalising one
  if (table_bytes > INT32_MAX) return fs_archive_refuse(refusal, "a ZIP directory too large to hold");
  d->table = allocator_alloc(d->base.allocator, (i32)table_bytes, 8);
  if (!d->table) return fs_archive_refuse(refusal, "no memory for the ZIP directory");
  d->members = (fs_archive_member_t*)d->table;
  d->sorted = (u32*)((u8*)d->table + members_bytes);
  char* names = (char*)d->table + members_bytes + sorted_bytes;
  char* names_end = names + name_bytes;
  char* scratch = names_end;

  u64 expected_offset = layout.directory_offset;
  for (u32 i = 0; i < count; ++i) {
    unz_file_info64 info;
    u64 room = (u64)(names_end - names);
    if (!fs_archive_zip_goto(zip, i) ||
        unzGetCurrentFileInfo64(zip, &info, names, room, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return fs_archive_refuse(refusal, "ZIP directory record %u cannot be read", i);
    }
    // The name fits (and is terminated) unless the file changed between the passes.
    if (info.size_filename + 1 > room) return fs_archive_refuse(refusal, "the archive changed while it was read");
    names[info.size_filename] = '\0';
    // The records lie back to back from the directory's start (this also
    // refuses archives behind a prefix, whose offsets minizip shifts).
    if (unzGetOffset64(zip) != expected_offset) {
      return fs_archive_refuse(refusal, "the ZIP directory's records do not lie where it says");
    }
    fs_archive_member_t* m = &d->members[i];
    if (!fs_archive_check_member(s, &layout, expected_offset, names, m, &expected_offset, refusal)) return false;
    m->name = names;
    u64 length = strlen(names);  // a name may hold a NUL: it ends there
    m->is_dir = (length && names[length - 1] == '/') || (info.external_fa & ARCHIVE_DOS_DIRECTORY) ? 1 : 0;
    if (m->is_dir && m->compressed_size != 0) {
      return fs_archive_refuse(refusal, "%s: a folder that holds data", names);
    }
    m->is_reachable = length == info.size_filename && fs_archive_name_is_normal(scratch, names, length) ? 1 : 0;
    d->max_name_length = std::max(d->max_name_length, (u32)length);
    d->sorted[i] = i;
    names += info.size_filename + 1;
  }
  if (expected_offset != layout.directory_end) {
    return fs_archive_refuse(refusal, "the ZIP directory holds more than its records");
  }
  d->member_count = count;

  const fs_archive_member_t* members = d->members;
  std::sort(d->sorted, d->sorted + count,
            [members](u32 a, u32 b) { return fs_archive_name_compare(members[a].name, members[b].name) < 0; });
  return true;
}

static bool fs_archive_read_directory(fs_archive_device_t* d, const char* archive_name,
                                      fs_archive_refusal_t* refusal) {
  fs_archive_stream_t* s = (fs_archive_stream_t*)allocator_alloc(d->base.allocator, sizeof(fs_archive_stream_t), 8);
  if (!s) return fs_archive_refuse(refusal, "no memory to read the ZIP directory");
  // The fields, then the local headers' window.
  s->fields = (u8*)allocator_alloc(nullptr, ARCHIVE_FIELDS_SIZE + ARCHIVE_LOCAL_WINDOW_SIZE, 8);
  if (!s->fields) {
    allocator_free(d->base.allocator, s);
    return fs_archive_refuse(refusal, "no memory to read the ZIP directory");
  }
  s->device = d;
  s->position = 0;
  s->short_read = false;
  s->directory = {0, 0, ARCHIVE_STREAM_CACHE_SIZE, s->directory_bytes, false};
  s->local_headers = {0, 0, ARCHIVE_LOCAL_WINDOW_SIZE, s->fields + ARCHIVE_FIELDS_SIZE, true};
  s->held_directory = nullptr;

  zlib_filefunc64_def io = {fs_archive_zip_open, fs_archive_zip_read,  fs_archive_zip_write, fs_archive_zip_tell,
                            fs_archive_zip_seek, fs_archive_zip_close, fs_archive_zip_error, s};
  bool ok = false;
  unzFile zip = unzOpen2_64(archive_name, &io);
  if (zip) {
    ok = fs_archive_build_table(d, s, zip, refusal);
    unzClose(zip);
  } else {
    fs_archive_layout_t layout;  // says why minizip found no directory, when the end record does
    if (fs_archive_find_end(s, &layout, refusal)) fs_archive_refuse(refusal, "the ZIP directory cannot be read");
  }
  allocator_free(nullptr, s->held_directory);
  allocator_free(nullptr, s->fields);
  allocator_free(d->base.allocator, s);
  return ok;
}

// The member named `name` (ASCII case ignored), or -1. `name` is a
// normalised path, so a member whose stored name is not never matches.
static i32 fs_archive_locate(const fs_archive_device_t* d, const char* name) {
  u32 lo = 0;
  u32 hi = d->member_count;
  while (lo < hi) {
    u32 mid = lo + (hi - lo) / 2;
    if (fs_archive_name_compare(d->members[d->sorted[mid]].name, name) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < d->member_count && d->members[d->sorted[lo]].is_reachable &&
      fs_archive_name_compare(d->members[d->sorted[lo]].name, name) == 0) {
    return (i32)d->sorted[lo];
  }
  return -1;
}

// ---- member files -------------------------------------------------------------

static u64 fs_archive_read(fs_file_t* file, void* buffer, u64 size) {
  fs_archive_file_t* f = (fs_archive_file_t*)file;
  fs_archive_device_t* d = f->device;
  const fs_archive_member_t* m = &f->member;
  if (!buffer) {
    fs_archive_set_error(d, FS_ARCHIVE_INVALID_PARAMETER);
    return 0;
  }
  if (m->is_dir || m->compressed_size == 0) return 0;
  if (m->flags & ARCHIVE_FLAG_ENCRYPTED) {
    fs_archive_set_error(d, FS_ARCHIVE_UNSUPPORTED_ENCRYPTION);
    return 0;
  }
  if (m->method != 0) {
    fs_archive_set_error(d, FS_ARCHIVE_UNSUPPORTED_METHOD);
    return 0;
  }
  u64 left = (u64)(m->uncompressed_size - f->position);
  if (size > left) size = left;
  if (size == 0) return 0;

  // No overflow: the data offset is below 2^33, the position below 2^63.
  u64 start = m->data_offset + (u64)f->position;
  u64 archive_size = (u64)d->archive_size;
  if (start > archive_size || size > archive_size - start) {
    fs_archive_set_error(d, FS_ARCHIVE_CORRUPTED);
    return 0;
  }

  u64 got = fs_archive_read_raw(&d->base, (i64)start, buffer, size);
  if (got < size) {
    fs_archive_set_error(d, FS_ARCHIVE_READ_FAILED);
  } else if (f->position == 0 && size == (u64)m->uncompressed_size &&
             crc32_z(0, (const Bytef*)buffer, (z_size_t)size) != m->crc) {
    // A read of the whole member at once (fs_read_file's) is checked against
    // the member's CRC; ranged and streamed reads are not.
    fs_archive_set_error(d, FS_ARCHIVE_CRC_MISMATCH);
    return 0;
  }
  f->position += (i64)got;
  return got;
}

static u64 fs_archive_write(fs_file_t*, const void*, u64) { return 0; }

static i32 fs_archive_seek(fs_file_t* file, i64 offset, i32 origin) {
  fs_archive_file_t* f = (fs_archive_file_t*)file;
  i64 size = f->member.uncompressed_size;
  i64 base;
  switch (origin) {
    case FS_SEEK_SET: base = 0; break;
    case FS_SEEK_CUR: base = f->position; break;
    case FS_SEEK_END: base = size; break;
    default: return -1;
  }
  i64 position;
  if (__builtin_add_overflow(base, offset, &position)) position = offset < 0 ? 0 : size;
  f->position = std::clamp<i64>(position, 0, size);
  return 0;
}

static i64 fs_archive_tell(fs_file_t* file) { return ((fs_archive_file_t*)file)->position; }

static i64 fs_archive_size(fs_file_t* file) { return ((fs_archive_file_t*)file)->member.uncompressed_size; }

static void fs_archive_close(fs_file_t* file) {
  fs_archive_file_t* f = (fs_archive_file_t*)file;
  allocator_free(f->device->base.allocator, f);
}

static const fs_file_ops_t s_fs_archive_file_ops = {
    &s_fs_archive_file_ops, fs_archive_read, fs_archive_write, fs_archive_seek,
    fs_archive_tell,        fs_archive_size, fs_archive_close,
};

static fs_file_t* fs_archive_open_record(fs_archive_device_t* d, u32 index) {
  fs_archive_file_t* f = (fs_archive_file_t*)allocator_alloc(d->base.allocator, sizeof(fs_archive_file_t), 8);
  if (!f) return nullptr;
  f->base.ops = &s_fs_archive_file_ops;
  f->device = d;
  f->position = 0;
  f->member = d->members[index];
  return &f->base;
}

// ---- device operations --------------------------------------------------------

static i32 fs_archive_on_mount(fs_device_t*, u32) { return 0; }

// Read-only: the mode must be FS_READ without FS_WRITE. Nothing is read at open.
static fs_file_t* fs_archive_open(fs_device_t* device, const char* sub_path, u32 mode) {
  fs_archive_device_t* d = (fs_archive_device_t*)device;
  if (!sub_path) {
    fs_archive_set_error(d, FS_ARCHIVE_INVALID_PARAMETER);
    return nullptr;
  }
  if ((mode & (FS_READ | FS_WRITE)) != FS_READ) return nullptr;
  i32 index = fs_archive_locate(d, sub_path);
  if (index < 0) {
    fs_archive_set_error(d, FS_ARCHIVE_NOT_FOUND);
    return nullptr;
  }
  return fs_archive_open_record(d, (u32)index);
}

static fs_async_file_t* fs_archive_open_async(fs_device_t*, const char*, u32) { return nullptr; }

// Lists the members under `sub_path` in directory order: direct children only,
// or every level with FS_ENUMERATE_RECURSE. A folder appears only where the
// archive holds a directory member for it. Always answers 0.
static i32 fs_archive_enumerate(fs_device_t* device, const char* sub_path, u32 flags, fs_enumerate_fn callback,
                                void* user) {
  fs_archive_device_t* d = (fs_archive_device_t*)device;
  if (!sub_path || !callback || d->member_count == 0) return 0;

  // Scratch: the normalised sub-path, then room for the longest normalised member name.
  u64 prefix_room = strlen(sub_path) + 1;
  u64 scratch_bytes = prefix_room + d->max_name_length + 1;
  if (scratch_bytes > INT32_MAX) return 0;
  char* prefix = (char*)allocator_alloc(d->base.allocator, (i32)scratch_bytes, 8);
  if (!prefix) return 0;
  char* name = prefix + prefix_room;

  if (fs_normalize_path(prefix, sub_path) == 0) {
    u64 prefix_length = strlen(prefix);
    u64 skip = prefix_length ? prefix_length + 1 : 0;  // the prefix and its '/'
    for (u32 i = 0; i < d->member_count; ++i) {
      const fs_archive_member_t* m = &d->members[i];
      if (!m->is_reachable) continue;
      if (prefix_length && (strncmp(m->name, prefix, prefix_length) != 0 || m->name[prefix_length] != '/')) continue;
      if (!m->name[skip]) continue;
      if (fs_normalize_path(name, m->name) != 0) continue;
      if (strlen(name) <= skip) continue;  // nothing but separators behind the prefix
      const char* relative = name + skip;
      if (!(flags & FS_ENUMERATE_RECURSE) && strchr(relative, '/')) continue;

      const char* slash = strrchr(name, '/');
      fs_entry_t entry = {relative, name, slash ? slash + 1 : name, m->is_dir};
      if (callback(&entry, user)) break;
    }
  }
  allocator_free(d->base.allocator, prefix);
  return 0;
}

// Closes the archive file and releases the directory and the record. The
// parent device stays: it is mounted on its own and belongs to its creator.
static void fs_archive_destroy(fs_device_t* device) {
  fs_archive_device_t* d = (fs_archive_device_t*)device;
  d->backing->ops->close(d->backing);
  if (d->table) allocator_free(d->base.allocator, d->table);
  pthread_mutex_destroy(&d->lock);
  allocator_free(d->base.allocator, d);
}

static const fs_device_ops_t s_fs_archive_device_ops = {
    &s_fs_archive_device_ops, fs_archive_on_mount,  fs_archive_open,    fs_archive_open_async,
    fs_archive_enumerate,     fs_archive_destroy,
};

// ---- creation -----------------------------------------------------------------

fs_device_t* fs_mount_archive(fs_device_t* parent, const char* archive_name, u32 key, allocator_t* allocator,
                              fs_archive_refusal_t* refusal) {
  if (refusal) refusal->text[0] = '\0';
  if (!parent || !archive_name) return nullptr;
  if (!allocator) allocator = fs_allocator();
  if (!allocator) return nullptr;

  fs_file_t* backing = parent->ops->open(parent, archive_name, FS_READ);
  if (!backing) {
    fs_archive_refuse(refusal, "the file cannot be opened");
    return nullptr;
  }
  i64 size = backing->ops->size(backing);
  fs_archive_device_t* d = nullptr;
  if (size > 0) d = (fs_archive_device_t*)allocator_alloc(allocator, sizeof(fs_archive_device_t), 8);
  if (!d) {
    fs_archive_refuse(refusal, size > 0 ? "no memory for the archive" : "the file is empty");
    backing->ops->close(backing);
    return nullptr;
  }

  memset(d, 0, sizeof *d);
  d->base.ops = &s_fs_archive_device_ops;
  d->base.allocator = allocator;
  d->backing = backing;
  d->archive_size = size;
  d->key = key;
  pthread_mutex_init(&d->lock, nullptr);
  if (!fs_archive_read_directory(d, archive_name, refusal)) {
    fs_archive_destroy(&d->base);
    return nullptr;
  }
  return &d->base;
}

i32 fs_archive_last_error(const fs_device_t* device) {
  if (!device) return FS_ARCHIVE_INVALID_PARAMETER;
  return __atomic_load_n(&((const fs_archive_device_t*)device)->last_error, __ATOMIC_RELAXED);
}

u32 fs_archive_member_count(const fs_device_t* device) {
  return device ? ((const fs_archive_device_t*)device)->member_count : 0;
}

const char* fs_archive_member_name(const fs_device_t* device, u32 index) {
  const fs_archive_device_t* d = (const fs_archive_device_t*)device;
  return d && index < d->member_count ? d->members[index].name : nullptr;
}

bool fs_archive_member_is_reachable(const fs_device_t* device, u32 index) {
  const fs_archive_device_t* d = (const fs_archive_device_t*)device;
  return d && index < d->member_count && d->members[index].is_reachable;
}

fs_file_t* fs_archive_open_member(fs_device_t* device, u32 index) {
  fs_archive_device_t* d = (fs_archive_device_t*)device;
  if (!d || index >= d->member_count) return nullptr;
  return fs_archive_open_record(d, index);
}
