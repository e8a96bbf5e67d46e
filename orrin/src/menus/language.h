// The game's five menu languages and the locale table's language blocks: the
// options menu switches by index and shows the index that is current; the
// online session sends that index to its peers. Main thread only.
//
//     locale_set_language_index(LANGUAGE_FRENCH);   // "fr-fr", else the first "fr" block
//     i32 shown = locale_get_language_index();
#pragma once

#include "core/types.h"

enum : i32 {
  LANGUAGE_ENGLISH = 0,
  LANGUAGE_FRENCH = 1,
  LANGUAGE_ITALIAN = 2,
  LANGUAGE_GERMAN = 3,
  LANGUAGE_SPANISH = 4,
  LANGUAGE_COUNT = 5,
};

// "en-us", "fr-fr", "it-it", "de-de", "es-es" by index; null outside 0-4.
const char* language_locale_name(i32 index);

// Makes the block of language `index` current: the block of its whole name,
// else the first sharing its two letters, else the current one stays. An
// index outside 0-4 (the setting's -1 among them) changes nothing. The
// engine's locale_set_language takes the block's name.
void locale_set_language_index(i32 index);

// The "language" setting when it names a language; else the index of the
// current block's name (0 when it is none of the five, or without tables).
i32 locale_get_language_index();
