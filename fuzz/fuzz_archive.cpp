// Feeds arbitrary bytes, as a whole archive file behind an in-memory device,
// to the archive device: its directory is read with minizip, then every
// member is listed, opened, sought and read (in pieces and whole, which checks
// its CRC), so that a read or write outside
// any buffer shows under AddressSanitizer. Each input is tried plain and as
// an archive scrambled with the build's key.
#include <stdlib.h>

#include "../tests/support/memory_device.h"
#include "fs/archive_device.h"
#include "fs/fs.h"

static memory_device_t* s_fuzz_memory;

static i32 fuzz_archive_read_member(const fs_entry_t* entry, void* user) {
  fs_device_t* archive = (fs_device_t*)user;
  fs_file_t* f = archive->ops->open(archive, entry->full_path, FS_READ);
  if (!f) return 0;
  u8 buffer[64];
  i64 size = f->ops->size(f);
  u64 total = 0;
  for (u64 n; (n = f->ops->read(f, buffer, sizeof buffer)) > 0;) total += n;
  if ((i64)total > size || f->ops->tell(f) != (i64)total) abort();
  // And whole, in one read: the read that checks the member's CRC.
  if (size > 0 && size <= (1 << 20)) {
    static u8 whole[1 << 20];
    f->ops->seek(f, 0, FS_SEEK_SET);
    u64 got = f->ops->read(f, whole, (u64)size);
    if (got != 0 && got != (u64)size) abort();
  }
  f->ops->seek(f, size / 2, FS_SEEK_SET);
  f->ops->read(f, buffer, 3);
  f->ops->seek(f, -1, FS_SEEK_END);
  f->ops->read(f, buffer, sizeof buffer);
  f->ops->close(f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
  }
  memory_device_add(s_fuzz_memory, "a.pie", data, size);
  for (u32 key : {0u, FS_ARCHIVE_KEY}) {
    fs_device_t* archive = fs_mount_archive(&s_fuzz_memory->base, "a.pie", key, nullptr);
    if (!archive) continue;
    archive->ops->enumerate(archive, "", FS_ENUMERATE_RECURSE, fuzz_archive_read_member, archive);
    u32 count = fs_archive_member_count(archive);
    for (u32 i = 0; i < count; ++i) {
      fs_file_t* f = archive->ops->open(archive, fs_archive_member_name(archive, i), FS_READ);
      if (f) f->ops->close(f);
    }
    u8 raw[16];
    fs_archive_read_raw(archive, (i64)size / 3, raw, sizeof raw);
    archive->ops->destroy(archive);
  }
  return 0;
}
