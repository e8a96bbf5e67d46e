#include "menus/language.h"

#include <string.h>

#include "opt/locale/locale.h"
#include "state/game_state.h"

namespace {

const char* const k_locale_names[LANGUAGE_COUNT] = {"en-us", "fr-fr", "it-it", "de-de", "es-es"};

}  // namespace

const char* language_locale_name(i32 index) {
  return index >= 0 && index < LANGUAGE_COUNT ? k_locale_names[index] : nullptr;
}

void locale_set_language_index(i32 index) {
  const char* name = language_locale_name(index);
  if (!name || !s_locale || !s_locale->data) return;
  // The engine's name form looks for the whole name, then its first two
  // letters, and keeps the current block when neither is there.
  locale_set_language(name);
}

i32 locale_get_language_index() {
  if (s_language >= 0) return s_language;
  const char* current = s_locale && s_locale->data && s_locale->language ? locale_language_name(s_locale->language) : "xx";
  for (i32 i = 0; i < LANGUAGE_COUNT; ++i) {
    if (current && strcmp(current, k_locale_names[i]) == 0) return i;
  }
  return 0;
}
