// Feeds arbitrary bytes to the game's sound table reader as a loaded payload
// (a copy of exactly the input's size, so AddressSanitizer sees a byte read
// past it): the whole-table check, and, for a table it passes, every bank path
// and bus, a few fixed names, and every variant and segment of every event and
// music entry found, as a play and a music start would read them.
#include <stdlib.h>
#include <string.h>

#include "audio/wavebank.h"
#include "sound/sound_table.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 1 << 20) return 0;
  u8* payload = (u8*)malloc(size ? size : 1);
  if (!payload) return 0;
  if (size) memcpy(payload, data, size);
  const sound_table_t table = {payload, (u32)size};

  volatile size_t total = 0;
  const bool good = sound_table_check(&table, WAVEBANK_SLOTS, nullptr);
  const char* const names[] = {"sfx_hit", "sfx_ui_transition", "mus_main_title", "", "a", "b", "c", "d"};
  for (const char* name : names) {
    // Unchecked tables are read too: the accessors stay bounded on their own.
    if (const sound_event_t* e = sound_table_find_event(&table, name)) {
      for (i32 v = -1; v <= e->variant_count && v < 4096; ++v) {
        const char* wave = sound_table_variant_name(&table, e, v);
        if (wave) total = total + strlen(wave);
      }
      total = total + e->bank + e->bus + (size_t)e->filter;
    }
    if (const music_entry_t* m = sound_table_find_music(&table, name)) {
      for (i32 s = -1; s <= m->segment_count && s < 4096; ++s) {
        const char* path = sound_table_segment_path(&table, m, s);
        if (path) total = total + strlen(path);
      }
    }
  }
  const u32 banks = sound_table_bank_count(&table);
  for (u32 i = 0; i < banks && i < 4096; ++i) {
    const char* path = sound_table_bank_path(&table, i);
    if (path) total = total + strlen(path);
  }
  const u32 buses = sound_table_bus_count(&table);
  for (u32 i = 0; i < buses && i < 4096; ++i) total = total + (size_t)sound_table_bus(&table, i)->index;
  if (good && (banks > WAVEBANK_SLOTS || buses > 8)) abort();  // the check let a bad count through
  free(payload);
  return 0;
}
