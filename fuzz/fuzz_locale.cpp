// Feeds arbitrary bytes to the locale module as its tables file, loaded
// through the file system, then switches languages and looks keys up. A file
// that loads must answer every lookup with a zero-terminated text inside it.
#include <stdlib.h>
#include <string.h>

#include "../tests/support/memory_device.h"
#include "fs/fs.h"
#include "opt/locale/locale.h"

static memory_device_t* s_fuzz_memory;

// A text inside the loaded block (or the key itself), terminated there.
static void fuzz_check(const char* text, const char* key) {
  if (text == key) return;
  const u8* data = s_locale->data;
  if (!data || (const u8*)text < data || (const u8*)text >= data + s_locale->size) abort();
  if (!memchr(text, 0, (size_t)(data + s_locale->size - (const u8*)text))) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  memory_device_add(s_fuzz_memory, "strings/locale.strings", data, size);
  locale_desc_t desc = {"strings/locale.strings"};
  locale_init(&desc);
  static const char* const k_keys[] = {"str_location", "str_start", "str_quit", "key_3", ""};
  static const char* const k_languages[] = {"en-us", "ja-jp", "zh-hk", "fr", "x"};
  for (const char* language : k_languages) {
    locale_set_language(language);
    for (const char* key : k_keys) fuzz_check(locale_get(key), key);
  }
  locale_shutdown();
  return 0;
}
