// The speed-run menu's texts: its title in upper case and the record's three
// values as the menu shows them. The menu's state is s_speed_run_menu
// (menus.h), which the mode change sets. Main thread only.
#pragma once

#include "core/types.h"

// `text` with its ASCII letters upper-cased (every other byte kept) into
// `out` (`size` bytes), cut at the last whole UTF-8 character that fits.
void speed_run_title(char* out, u32 size, const char* text);

// The record's time, difficulty and hero (`size` bytes each): "N/A", "N/A"
// and the localized "str_na" without a record.
void speed_run_record_texts(char* time, char* difficulty, char* hero, u32 size);
