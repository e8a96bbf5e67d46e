// Feeds arbitrary bytes to the level script loader as "levels/fuzz.lua",
// through the game's own loader and interface over the vehicle mode's pools
// (no renderer: sprite and material lookups find nothing). Every input must
// end within the state's memory and instruction limits with a stage or an
// error line (the platform clock held still, so that the time limit never
// makes a run's result depend on the machine), writing only inside the pools (AddressSanitizer) and leaking
// nothing the state allocated (LeakSanitizer); a Lua panic or a FATAL line
// would stop the target.
#include <stdlib.h>

#include "../tests/support/memory_device.h"
#include "core/log.h"
#include "fs/fs.h"
#include "platform/platform.h"
#include "vehicle/gltf_model.h"
#include "vehicle/level_script.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

static memory_device_t* s_fuzz_memory;

static f64 fuzz_still_clock() { return 0; }

static void fuzz_no_fatal(const char* line) {
  (void)line;
  abort();
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
    log_set_fatal_handler(fuzz_no_fatal);
    platform_set_time_source(fuzz_still_clock, nullptr);
  }
  if (size > 1 << 16) return 0;
  memory_device_add(s_fuzz_memory, "levels/fuzz.lua", data, size);
  vehicle_state_init();
  scenery_init();
  ss_draw_distance = 4000;
  super_scaler_load_lua_level("levels/fuzz.lua");
  vehicle_models_free();
  return 0;
}
