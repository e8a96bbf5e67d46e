// Runs arbitrary bytes as the cutscene file "cutscenes/fuzz.json": the player
// starts it and updates it for 300 ticks with an accept press every 20, then
// streams its section out and back. Steps that switch modes only request the
// switch here; no mode runs.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "cutscene/cutscene.h"
#include "fs/fs.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/state_sections.h"

static memory_device_t* s_fuzz_memory;
static f64 s_fuzz_clock;

static f64 fuzz_clock() { return s_fuzz_clock; }
static void fuzz_sleep(u32) {}

static void on_done() {}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
    platform_set_time_source(fuzz_clock, fuzz_sleep);
    cutscene_load_sprites();
  }
  if (size > 1 << 20) return 0;
  memory_device_add(s_fuzz_memory, "cutscenes/fuzz.json", data, size, true);

  memset(&s_game, 0, sizeof s_game);
  s_game.mode = GAME_MODE_BRAWLER;
  s_game.dt = 1.0f / 60.0f;
  cutscene_start("fuzz", on_done);
  for (i32 tick = 0; tick < 300 && s_cutscene.active; ++tick) {
    s_players[0].accept_pressed = tick % 20 == 19;
    cutscene_update();
  }
  s_players[0].accept_pressed = 0;

  static u8 bytes[8192];
  state_stream_t w = state_stream_writer(bytes, sizeof bytes);
  cutscene_serialize(&w);
  if (w.overflow) abort();
  state_stream_t r = state_stream_reader(bytes, w.position);
  cutscene_serialize(&r);
  if (r.overflow || r.position != w.position) abort();
  cutscene_stop_running();
  return 0;
}
