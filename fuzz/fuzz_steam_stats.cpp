// Feeds arbitrary bytes to the Steam stand-in's statistics-file parser. A file
// it accepts must write back to a text that parses to the same text again,
// and every name it keeps must be one the file can hold.
#include <stdlib.h>

#include <string>

#include "stats_file.h"

static steam_stats_t s_fuzz_stats;
static steam_stats_t s_fuzz_again;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!steam_stats_parse((const char*)data, size, 700010, &s_fuzz_stats)) return 0;
  for (uint32_t i = 0; i < s_fuzz_stats.achievement_count; ++i) {
    if (!steam_stats_name_valid(s_fuzz_stats.achievements[i].name)) abort();
  }
  for (uint32_t i = 0; i < s_fuzz_stats.stat_count; ++i) {
    if (!steam_stats_name_valid(s_fuzz_stats.stats[i].name)) abort();
  }
  std::string written, rewritten;
  steam_stats_format(&s_fuzz_stats, &written);
  if (!steam_stats_parse(written.data(), written.size(), 700010, &s_fuzz_again)) abort();
  steam_stats_format(&s_fuzz_again, &rewritten);
  if (rewritten != written) abort();
  return 0;
}
