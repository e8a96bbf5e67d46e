// Feeds arbitrary bytes to the effect section's loader (the check pass, then
// the read, as the whole-state load runs them) in a game whose streamed
// effect pools are full, as a copy of exactly the input's size so
// AddressSanitizer sees a byte read past it. A refused section must leave the
// effects as they were: the section written after equals the section written
// before. An accepted one is run for 60 frames of the effect dispatcher.
//
// Run with ORRIN_FUZZ_WRITE_SEEDS=<folder> it writes its seed corpus there
// (sections with empty pools, with a few records in every pool, and
// truncations) and ends.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../tests/game/fx/fx_full_pools.h"
#include "fx/fx.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/state_sections.h"

namespace {

std::vector<u8> s_before(4u << 20), s_after(4u << 20);

i32 write_section(std::vector<u8>* bytes) {
  state_stream_t s = state_stream_writer(bytes->data(), (i32)bytes->size());
  fx_serialize(&s);
  if (s.overflow) abort();
  return s.position;
}

bool load_section(const u8* data, i32 length) {
  state_stream_t check = state_stream_reader(data, length);
  check.mode = STATE_CHECK;
  fx_serialize(&check);
  if (check.overflow || check.position != length) return false;
  state_stream_t read = state_stream_reader(data, length);
  fx_serialize(&read);
  if (read.overflow) abort();  // the check pass accepted what the read refused
  return true;
}

void start_game() {
  static bool started = false;
  if (!started) {
    callback_registry_init();
    fx_pools_init();
    started = true;
  }
  memset(&s_game, 0, sizeof s_game);
  s_game.mode = GAME_MODE_BRAWLER;
  s_game.rng_state = GAME_RNG_SEED;
  s_game.world_steps = 1;
  fx_rand_seed(1);
}

void write_seed(const std::string& folder, const char* name, const std::vector<u8>& bytes, size_t length) {
  FILE* f = fopen((folder + "/" + name).c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, length, f);
  fclose(f);
}

void write_seeds(const char* folder) {
  start_game();
  fx_fill_streamed_pools(0, 0);
  std::vector<u8> bytes(4u << 20);
  const i32 empty = write_section(&bytes);
  write_seed(folder, "empty", bytes, (size_t)empty);
  fx_fill_streamed_pools(3, 2);
  const i32 few = write_section(&bytes);
  write_seed(folder, "three_a_pool", bytes, (size_t)few);
  write_seed(folder, "three_a_pool_short", bytes, (size_t)few - 1);
  write_seed(folder, "three_a_pool_half", bytes, (size_t)few / 2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc, (void)argv;
  if (const char* folder = getenv("ORRIN_FUZZ_WRITE_SEEDS")) {
    write_seeds(folder);
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > (4u << 20)) return 0;
  start_game();
  fx_fill_streamed_pools();
  u8* payload = (u8*)malloc(size ? size : 1);
  if (!payload) return 0;
  if (size) memcpy(payload, data, size);

  const i32 before = write_section(&s_before);
  const bool loaded = load_section(payload, (i32)size);
  free(payload);
  const i32 after = write_section(&s_after);
  if (!loaded) {
    if (before != after || memcmp(s_before.data(), s_after.data(), (size_t)before) != 0) abort();
    return 0;
  }
  for (i32 frame = 0; frame < 60; ++frame) {
    s_game.frame = (u32)frame;
    fx_update_all();
  }
  return 0;
}
