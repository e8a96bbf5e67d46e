// Feeds arbitrary bytes, as the one animation file "anims/fuzz.json" behind an
// in-memory device, to the animation library (read, then finished, as start-up
// does), then queries every animation it loaded over its whole length and a
// little past it. A read outside the library block shows under
// AddressSanitizer; the library must hold what the counting walk counts, and
// no query may report more active markers than a frame holds or a marker
// beyond what it counted.
#include <stdlib.h>

#include <memory>

#include "../tests/support/memory_device.h"
#include "anim/anim.h"
#include "draw/draw.h"
#include "fs/fs.h"
#include "render2d/render2d.h"

static memory_device_t* s_fuzz_memory;

enum : i64 { FUZZ_MAX_TICKS = 4096 };  // ticks queried per animation

static void fuzz_query(i32 anim) {
  i64 length = anim_get_length(anim);
  i64 last = length < FUZZ_MAX_TICKS ? length + 2 : FUZZ_MAX_TICKS;
  for (i64 t = -1; t < last; ++t) {
    (void)anim_get_sprite(anim, t);
    for (i32 kind = ANIM_MARKER_TAG; kind <= ANIM_MARKER_REGION; ++kind) {
      u16 count = anim_count_markers(anim, t, kind);
      if (count > ANIM_MAX_MARKERS) abort();
      const void* inside = kind == 0 ? (const void*)anim_get_tag(anim, t, count - 1)
                           : kind == 1 ? (const void*)anim_get_anchor(anim, t, count - 1)
                                       : (const void*)anim_get_region(anim, t, count - 1);
      const void* beyond = kind == 0 ? (const void*)anim_get_tag(anim, t, count)
                           : kind == 1 ? (const void*)anim_get_anchor(anim, t, count)
                                       : (const void*)anim_get_region(anim, t, count);
      if ((count > 0) != (inside != nullptr) || beyond) abort();
    }
    i32 region[4];
    anim_find_region(region, anim, t, 0);
    (void)anim_find_anchor(anim, t, "hand");
  }
  if (length < FUZZ_MAX_TICKS) (void)anim_find_tag(anim, "hit");
  const anim_t& a = anims_library()->anims[anim];
  for (i32 n = -1; n <= a.frame_count; ++n) (void)anim_get_frame_start(anim, n);
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static std::unique_ptr<render2d_t> renderer = std::make_unique<render2d_t>();  // no banks
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
    s_draw.renderer = renderer.get();
  }
  memory_device_add(s_fuzz_memory, "anims/fuzz.json", data, size, true);

  u32 anims = 0, frames = 0;
  anims_scan_dir("anims", &anims, &frames);
  anim_library_t* library = anims_finish(anims_decode());
  if (!library) return 0;
  if (library->anim_count != anims || library->frame_count != frames || anims > 1) abort();
  if (anims == 1 && anim_find("fuzz") != 0) abort();
  for (u32 i = 0; i < library->anim_count; ++i) fuzz_query((i32)i);
  anims_free();
  return 0;
}
