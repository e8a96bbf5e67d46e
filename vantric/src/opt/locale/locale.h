// Locale string tables: every text the players read, in every language, from
// one packed file, looked up by key name in the current language.
//
//     locale_desc_t desc = {"strings/locale.strings"};
//     locale_init(&desc);                     // after the file system is mounted
//     locale_set_language("ja-jp");           // or "ja": the first language beginning so
//     const char* title = locale_get("str_location");
//
// The file is loaded whole and kept for the life of the process; the texts
// that locale_get returns point into it and stay valid across language
// switches. A missing, unreadable or malformed file is not an error: every key
// then shows as its own name. Every offset, index and string of the file is
// checked once at load, so lookups need no further checks.
//
// File layout (little-endian; each offset is an i32 counted from the first
// byte of the field that holds it):
//   header (24 bytes): key array offset, capacity (u32, a power of two),
//     string-index array offset, string count, language table offset, language count
//   key array: capacity u32 name hashes (hash_name), 0 for an empty slot;
//     a key starts at hash & (capacity - 1) and probes linearly
//   string-index array: capacity i32, the string index of the key in each slot
//   language table: 16 bytes per language: name offset, name length,
//     string table offset, string count
//   string table: 8 bytes per string index: text offset, text length
// The counts and lengths are the writer's; the reader finds every end by its
// zero byte and checks it against the block.
//
// Switching language also picks the line breaker of text/font.h for that
// language. Main thread only.
#pragma once

#include "core/types.h"

struct locale_desc_t {
  const char* path;  // file-system path of the tables file
};

struct locale_state_t {
  const u8* data;      // the whole file, or null when none was loaded
  i32 size;            // its size in bytes
  const u8* language;  // the current language's entry in the language table, or null
};

extern locale_state_t* s_locale;

enum : u32 {
  LOCALE_HEADER_SIZE = 24,
  LOCALE_LANGUAGE_SIZE = 16,
  LOCALE_RECORD_SIZE = 8,
};

// Creates s_locale and loads the file at desc->path; a null record or path
// leaves the tables empty. A second call is fatal.
void locale_init(const locale_desc_t* desc);

// Frees s_locale and the file, so a later locale_init starts over. The game
// never calls it; tests and the fuzz target do.
void locale_shutdown();

// The key's text in the current language; the key itself when the tables,
// the language or the key are missing; "[ERROR]" for a null key.
const char* locale_get(const char* key);

// The first language entry whose name agrees with `name` in its first `length`
// bytes (0: the whole name), or null.
const u8* locale_find_language(const char* name, i32 length);

// The name of a language entry ("en-us"), or null for null.
const char* locale_language_name(const u8* language);

// Makes `name` current, else the first language sharing its first two
// letters; with neither, the current language stays (the first of the file
// when none was current). Nothing happens without loaded tables.
void locale_set_language(const char* name);

// True when `data` holds well-formed tables whose every offset, index and
// string lies inside the `size` bytes.
bool locale_tables_valid(const u8* data, i32 size);
