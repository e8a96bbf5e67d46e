// Feeds arbitrary bytes to the particle effect loader as the payload of
// "particles/fuzz.xbd" behind a valid head and checksum, through the game's
// own particles_init. An effect that passes the check is then spawned and
// run for 120 ticks, so its build, emission and motion read only what the
// check let through; a read outside the loaded block shows under
// AddressSanitizer, arithmetic faults under UndefinedBehaviorSanitizer.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "core/hash.h"
#include "data/xbd.h"
#include "fs/fs.h"
#include "particles/noise.h"
#include "particles/particles.h"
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
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
    platform_set_time_source(fuzz_clock, fuzz_sleep);
    simplex_noise_init();
    s_game.dt = 1.0f / 60.0f;
  }
  if (size > 1 << 20) return 0;

  std::vector<u8> file(sizeof(xbd_header_t) + size);
  xbd_header_t header = {XBD_TAG_PARTICLE_EFFECT, hash_bytes(0, data, (u32)size)};
  memcpy(file.data(), &header, sizeof header);
  if (size) memcpy(file.data() + sizeof header, data, size);
  memory_device_add(s_fuzz_memory, "particles/fuzz.xbd", file.data(), file.size());

  particles_init();
  if (particle_effects_loaded() == 1) {
    particle_options_t options;
    particle_options_set_defaults(&options);
    options.x = 100;
    options.y = 100;
    spawn_particle_effect(particle_effect_name(0), &options);
    for (i32 tick = 0; tick < 120; ++tick) {
      s_fuzz_clock += 1.0 / 60.0;
      ++s_game.frame;
      particles_update();
    }
  }
  particles_reset();
  return 0;
}
