// The locale table writer: the file "strings/locale.strings" that
// opt/locale/locale.h reads, from languages of key = text lines.
//
//     locale_writer_language_t en = {"en-us", {{"str_location", "Location"}}};
//     std::vector<u8> file;
//     std::string error;
//     if (!locale_writer_write({en}, &file, &error)) ...
//
// The keys are those of every language, in order of first appearance; a
// language that lacks a key stores the key's name as its text, which is what
// the engine shows for a key it does not know. The key table's capacity is the
// smallest power of two at least twice the number of keys. The words the
// engine does not read hold counts and lengths (see locale.h).
//
// The source, one file per language "strings/<language>.strings.txt" in the
// packer's folder, all packed together as "strings/locale.strings":
//
//     # Lines starting with '#' and blank lines are skipped.
//     str_location = Location
//     str_two_lines = First line\nsecond line
//
// The key runs to the first '='; spaces around it and at the line's ends are
// dropped. A '#' inside a text is text. In the text, "\n" is a line break and
// "\\" a backslash; no other escape exists. Files are UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

struct locale_writer_language_t {
  std::string name;                                          // "en-us"
  std::vector<std::pair<std::string, std::string>> strings;  // key, UTF-8 text
};

// Replaces *out with the tables file. False with a one-line reason for no
// languages, an empty or repeated language name, an empty key, a key given
// twice in one language, two keys of the same name hash (or a key hashing to
// 0), a text holding a zero byte, or a file too large for 32-bit offsets.
bool locale_writer_write(const std::vector<locale_writer_language_t>& languages, std::vector<u8>* out,
                         std::string* error);

// True for a language source path "strings/<language>.strings.txt".
bool locale_source_is_source(const std::string& path);

// The language a source path names ("strings/ja-jp.strings.txt" is "ja-jp").
std::string locale_source_language(const std::string& path);

// The packed file all language sources of a folder become.
extern const char* const LOCALE_SOURCE_PACKED_PATH;

// Parses one source's text into *language (named `name`); false with a
// one-line reason (naming the line) for a line without '=' or with an unknown escape.
bool locale_source_parse(const std::string& text, const std::string& name, locale_writer_language_t* language,
                         std::string* error);
