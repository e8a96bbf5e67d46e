// Feeds arbitrary bytes to the achievement table loader as the payload of a
// table with its right head, so that xbd_load passes them on and the loader's
// own checks are what stands. Every name of an accepted table is then read
// to its end: a read outside the loaded block shows under AddressSanitizer.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "achievement/achievement.h"
#include "core/hash.h"
#include "data/xbd.h"
#include "fs/fs.h"

static memory_device_t* s_fuzz_memory;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  if (size > 1 << 20) return 0;
  std::vector<u8> file(sizeof(xbd_header_t) + size);
  xbd_header_t header = {XBD_TAG_ACHIEVEMENTS, hash_bytes(0, data, (u32)size)};
  memcpy(file.data(), &header, sizeof header);
  if (size) memcpy(file.data() + sizeof header, data, size);
  memory_device_add(s_fuzz_memory, "properties/achievements.xbd", file.data(), file.size());

  achievement_api_t* service = new achievement_api_t();
  if (achievements_load(service) == 0) {
    volatile size_t total = 0;
    for (i32 i = 0; i < service->entry_count; ++i) {
      total = total + strlen(achievement_entry_name(&service->entries[i]));
      const char* steam = achievement_entry_steam_name(&service->entries[i]);
      if (steam) total = total + strlen(steam);
    }
  }
  achievement_destroy(service);
  return 0;
}
