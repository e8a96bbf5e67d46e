// Feeds arbitrary bytes as a hub prop's interaction text to its reader. Only
// the first 63 characters may be read (a text that long is handed over
// without its terminator, so a read past them is caught); the result is a
// known command or none, a word that is not known reads as none, and a
// cutscene is named only by a plain name that stands in the text.
#include <stdlib.h>
#include <string.h>

#include <string_view>

#include "menus/hub_interact.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const size_t read = size < HUB_TEXT_CAPACITY - 1 ? size : HUB_TEXT_CAPACITY - 1;
  const bool cut = size >= HUB_TEXT_CAPACITY - 1;
  char* text = (char*)malloc(cut ? read : read + 1);
  if (!text) return 0;
  memcpy(text, data, read);
  if (!cut) text[read] = 0;

  const hub_command_t c = hub_command_parse(text);
  const size_t length = strnlen(text, read);
  if (c.kind < HUB_COMMAND_NONE || c.kind > HUB_COMMAND_ARCADE_4) abort();
  if (c.kind != HUB_COMMAND_NONE) {
    static const char* const k_words[] = {"exit", "cutscene", "trophy_case", "arcade_1", "arcade_2", "arcade_4"};
    const char* word = k_words[c.kind];
    const size_t n = strlen(word);
    if (length < n || memcmp(text, word, n) != 0 || (length > n && text[n] != '(')) abort();
  }
  if (c.kind == HUB_COMMAND_CUTSCENE) {
    if (!hub_cutscene_name_is_plain(c.cutscene)) abort();
    const std::string_view whole(text, length);
    if (whole.find(c.cutscene) == std::string_view::npos) abort();
  } else if (c.cutscene[0]) {
    abort();
  }
  free(text);
  return 0;
}
