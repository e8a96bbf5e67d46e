// Feeds arbitrary text to the particle effect editor's reader as
// "particles/fuzz.json", through the game's own particles_init. The file is
// refused or loaded; then one tick of the shown editor and of the particle
// system runs over what it left, and the effect is written back to
// "editor/particles". A read outside what the document holds shows under
// AddressSanitizer, arithmetic faults under UndefinedBehaviorSanitizer.
#include <stdlib.h>

#include "../tests/support/memory_device.h"
#include "fs/fs.h"
#include "particles/noise.h"
#include "particles/particle_editor.h"
#include "platform/platform.h"
#include "state/game_state.h"

static memory_device_t* s_fuzz_memory;
static f64 s_fuzz_clock;

static f64 fuzz_clock() { return s_fuzz_clock; }
static void fuzz_sleep(u32) {}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ | FS_MOUNT_WRITE) != 0) abort();
    platform_set_time_source(fuzz_clock, fuzz_sleep);
    simplex_noise_init();
    s_game.dt = 1.0f / 60.0f;
  }
  if (size > 1 << 20) return 0;
  s_fuzz_memory->files.clear();
  memory_device_add(s_fuzz_memory, "particles/fuzz.json", data, size);

  particles_init();
  particle_effect_read_json("fuzz");
  s_particle_editor.shown = 1;
  s_particle_editor.loaded_file = s_particle_editor.selected_file;  // keep what the read left
  s_fuzz_clock += 1.0 / 60.0;
  ++s_game.frame;
  particle_editor_draw();
  particles_update();
  particle_effect_write_json("fuzz_out");
  particles_reset();
  return 0;
}
