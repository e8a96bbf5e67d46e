// The locale table writer and its text source.
#include "asset_writers/locale_writer.h"

#include <string.h>

#include <map>
#include <set>

#include "core/hash.h"

// Builds a hashed key table and one text table per language in a byte vector, and reads the "key =
// text" lines a language comes from. locale_source_is_source picks the paths,
// locale_source_language cuts the language name out of one, locale_source_parse fills a
// locale_writer_language_t, and locale_writer_write lays all the languages out together. The
// parser checks line syntax alone; empty, repeated and colliding keys are caught by the writer.
const char* const LOCALE_SOURCE_PACKED_PATH = "strings/locale.strings";

static const char LOCALE_SOURCE_FOLDER[] = "strings/";
static const char LOCALE_SOURCE_SUFFIX[] = ".strings.txt";

// Byte sizes: the header is six words, a language entry four (name offset, name length, table
// offset, key count), a text record two (offset, length).
enum : u32 { LOCALE_WRITER_HEADER = 24, LOCALE_WRITER_LANGUAGE = 16, LOCALE_WRITER_RECORD = 8 };

// Stores the lowest byte first whatever the host's byte order. It overwrites bytes that exist
// already and never grows the vector.
static void locale_writer_put(std::vector<u8>* b, u64 at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = (u8)(v >> (8 * i));
}

// Stores at `field` the offset from the field to `target`.
static void locale_writer_offset(std::vector<u8>* b, u64 field, u64 target) {
  // The header field at 8 pointing to an index array at 56 stores 48. The cast can drop high bits,
  // which the size check in locale_writer_write catches before the file is handed back.
  locale_writer_put(b, field, (u32)(i32)((i64)target - (i64)field));
}

// Appends a zero-terminated string and answers where it starts.
static u64 locale_writer_string(std::vector<u8>* b, const std::string& s) {
  u64 at = b->size();
  b->insert(b->end(), s.begin(), s.end());
  b->push_back(0);
  return at;
}

static bool locale_writer_fail(std::string* error, const std::string& reason) {
  *error = reason;
  return false;
}

// Checks all input before laying out a byte, then fills header, hash slots and texts in that
// order. *out is empty after every failure.
bool locale_writer_write(const std::vector<locale_writer_language_t>& languages, std::vector<u8>* out,
                         std::string* error) {
  out->clear();
  if (languages.empty()) return locale_writer_fail(error, "no languages");

  // The keys in order of first appearance, each with its string index.
  std::vector<std::string> keys;
  std::map<std::string, u32> index_of;
  std::map<u32, std::string> hash_of;
  std::set<std::string> names;
  // Holds pointers into the caller's strings, so languages must stay unchanged until the texts are
  // written.
  std::vector<std::map<std::string, const std::string*>> texts(languages.size());
  for (u64 l = 0; l < languages.size(); ++l) {
    const locale_writer_language_t& language = languages[l];
    if (language.name.empty() || language.name.find('\0') != std::string::npos) {
      return locale_writer_fail(error, "a language has no name");
    }
    if (!names.insert(language.name).second) return locale_writer_fail(error, "language " + language.name + " twice");
    for (const auto& [key, text] : language.strings) {
      if (key.empty() || key.find('\0') != std::string::npos) {
        return locale_writer_fail(error, language.name + ": an empty key");
      }
      if (text.find('\0') != std::string::npos) return locale_writer_fail(error, key + ": a zero byte in the text");
      if (!texts[l].emplace(key, &text).second) return locale_writer_fail(error, language.name + ": " + key + " twice");
      // A key met in an earlier language has its index and has passed the hash checks; each key is
      // numbered once.
      if (index_of.count(key)) continue;
      u32 hash = hash_name(key.c_str());
      if (hash == 0) return locale_writer_fail(error, key + ": its name hash is 0, which marks an empty slot");
      auto [at, fresh] = hash_of.emplace(hash, key);
      // The file stores hashes and not key names, so two keys with one hash could not be told
      // apart.
      if (!fresh) return locale_writer_fail(error, key + " and " + at->second + " have the same name hash");
      index_of.emplace(key, (u32)keys.size());
      keys.push_back(key);
    }
  }
  // Three keys need at least 6 slots and get 8. At least half the slots stay empty, so a linear
  // probe always comes to an end; with no keys there is one empty slot.
  u64 capacity = 1;
  while (capacity < 2 * keys.size()) capacity *= 2;
  if (capacity > 0x10000000ull) return locale_writer_fail(error, "too many keys");

  // With 3 keys, 8 slots and 2 languages the parts start at 24, 56, 88 and 120, and the first
  // string at 168.
  const u64 key_array = LOCALE_WRITER_HEADER;
  const u64 index_array = key_array + 4 * capacity;
  const u64 language_table = index_array + 4 * capacity;
  const u64 string_tables = language_table + LOCALE_WRITER_LANGUAGE * languages.size();
  std::vector<u8>& b = *out;
  // The zero fill marks every slot empty. In the index array 0 is also the first key's index, so
  // only the key array tells whether a slot is used.
  b.assign(string_tables + LOCALE_WRITER_RECORD * keys.size() * languages.size(), 0);
  locale_writer_offset(&b, 0, key_array);
  locale_writer_put(&b, 4, (u32)capacity);
  locale_writer_offset(&b, 8, index_array);
  locale_writer_put(&b, 12, (u32)keys.size());
  locale_writer_offset(&b, 16, language_table);
  locale_writer_put(&b, 20, (u32)languages.size());

  for (u32 index = 0; index < keys.size(); ++index) {
    u32 hash = hash_name(keys[index].c_str());
    u64 slot = hash & (capacity - 1);
    // The four bytes ORed together are nonzero once a hash is stored, because a hash of 0 was
    // refused above.
    while (b[key_array + 4 * slot] | b[key_array + 4 * slot + 1] | b[key_array + 4 * slot + 2] |
           b[key_array + 4 * slot + 3]) {
      slot = (slot + 1) & (capacity - 1);
    }
    locale_writer_put(&b, key_array + 4 * slot, hash);
    locale_writer_put(&b, index_array + 4 * slot, index);
  }

  for (u64 l = 0; l < languages.size(); ++l) {
    u64 entry = language_table + LOCALE_WRITER_LANGUAGE * l;
    u64 table = string_tables + LOCALE_WRITER_RECORD * keys.size() * l;
    // The name is appended before its offset is written. Positions are kept as numbers, not
    // pointers, since each append may move the vector's storage.
    locale_writer_offset(&b, entry, locale_writer_string(&b, languages[l].name));
    locale_writer_put(&b, entry + 4, (u32)languages[l].name.size());
    locale_writer_offset(&b, entry + 8, table);
    locale_writer_put(&b, entry + 12, (u32)keys.size());
    // Every language stores its records in the same key order, so one index from the hash table
    // fits all the language tables.
    for (u32 index = 0; index < keys.size(); ++index) {
      auto found = texts[l].find(keys[index]);
      const std::string& text = found != texts[l].end() ? *found->second : keys[index];
      u64 record = table + LOCALE_WRITER_RECORD * index;
      locale_writer_offset(&b, record, locale_writer_string(&b, text));
      // The length is in bytes and leaves out the terminating zero.
      locale_writer_put(&b, record + 4, (u32)text.size());
    }
    if (b.size() > 0x7FFFFFFFull) {
      out->clear();
      return locale_writer_fail(error, "the tables are too large");
    }
  }
  return true;
}

// ---- the text source --------------------------------------------------------------

bool locale_source_is_source(const std::string& path) {
  u64 folder = sizeof LOCALE_SOURCE_FOLDER - 1, suffix = sizeof LOCALE_SOURCE_SUFFIX - 1;
  // The size must exceed 8 + 12, so the language name has at least one character and folder and
  // suffix cannot overlap.
  return path.size() > folder + suffix && path.compare(0, folder, LOCALE_SOURCE_FOLDER) == 0 &&
         path.find('/', folder) == std::string::npos &&
         path.compare(path.size() - suffix, suffix, LOCALE_SOURCE_SUFFIX) == 0;
}

std::string locale_source_language(const std::string& path) {
  u64 folder = sizeof LOCALE_SOURCE_FOLDER - 1, suffix = sizeof LOCALE_SOURCE_SUFFIX - 1;
  // "strings/en-us.strings.txt" has 25 characters, so 5 are taken from position 8. The path must
  // have passed locale_source_is_source, or the subtraction can wrap.
  return path.substr(folder, path.size() - folder - suffix);
}

// Dropping '\r' lets files with CRLF line ends parse the same as those with LF.
static std::string locale_source_trim(const std::string& s) {
  u64 first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Replaces what *language held; on failure it keeps the lines read before the bad one.
bool locale_source_parse(const std::string& text, const std::string& name, locale_writer_language_t* language,
                         std::string* error) {
  language->name = name;
  language->strings.clear();
  u64 at = 0;
  // The count goes up on skipped lines too, so the reported number matches the one an editor
  // shows.
  for (u32 number = 1; at < text.size(); ++number) {
    u64 end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = locale_source_trim(text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    u64 equals = line.find('=');
    std::string where = "line " + std::to_string(number);
    if (equals == std::string::npos) return locale_writer_fail(error, where + ": no '=' between key and text");
    std::string key = locale_source_trim(line.substr(0, equals));
    // Trimming comes before the escapes are decoded, so a "\n" written at the end of a text
    // survives.
    std::string raw = locale_source_trim(line.substr(equals + 1));
    std::string value;
    for (u64 i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        value += raw[i];
      } else if (i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
        // Both characters of an escape are consumed together: a doubled backslash followed by n
        // gives one backslash and the letter n, not a line break.
        value += raw[++i] == 'n' ? '\n' : '\\';
      } else {
        return locale_writer_fail(error, where + ": unknown escape (only \\n and \\\\)");
      }
    }
    language->strings.emplace_back(key, value);
  }
  return true;
}
