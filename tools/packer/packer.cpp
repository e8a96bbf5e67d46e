// The packer's commands over the engine's file system, archive device and JSON reader.
#include "packer/packer.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <set>

#include "asset_writers/file_out.h"
#include "asset_writers/font_writer.h"
#include "asset_writers/hero_anim_writer.h"
#include "asset_writers/grell_anim_writer.h"
#include "asset_writers/locale_writer.h"
#include "asset_writers/psf_font_source.h"
#include "asset_writers/shader_writer.h"
#include "asset_writers/sprite_source.h"
#include "asset_writers/wav_writer.h"
#include "asset_writers/wavebank_writer.h"
#include "asset_writers/xbd_source.h"
#include "asset_writers/gltf_model_writer.h"
#include "asset_writers/zip_writer.h"
#include "data/json.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "mixer/mixer.h"

namespace stdfs = std::filesystem;

const char* const PACKER_USAGE_TEXT =
    "usage: packer <command> [arguments] [--key K]\n"
    "\n"
    "  pack <folder> <out.pie>        pack every file below <folder> into a stored, scrambled archive;\n"
    "                                 a table source <name>.xbd.json goes in as the table <name>.xbd,\n"
    "                                 a particle effect particles/<name>.json as itself and as particles/<name>.xbd,\n"
    "                                 a shader source <name>.shader.src as the shader file <name>.shader,\n"
    "                                 a sprite list <name>.sprites.json as the sprite file <name>.sprite,\n"
    "                                 a model gltf/<name>.gltf (glTF 2.0) as gltf/<name>.xbd and gltf/<name>.bin,\n"
    "                                 the language sources strings/<language>.strings.txt as strings/locale.strings\n"
    "  list <archive>                 list the archive's members with their sizes\n"
    "  unpack <archive> <folder>      write every member below <folder>\n"
    "  print-json <archive-or-folder> <member path>\n"
    "                                 read a JSON file as the engine does and print it as the engine writes it\n"
    "  wavebank <out.wbk> <sound files...>\n"
    "                                 build a wave bank; each sound is named by its file name without extension\n"
    "  tone <out.wav> <hertz> <milliseconds>\n"
    "                                 write a placeholder sound: a 48 kHz mono sine\n"
    "  font-placeholder <console font> <folder> <name>\n"
    "                                 write the bitmap font <name>.fnt and its page <name>_0.png into <folder>\n"
    "                                 from a PSF console font: ASCII, an icon glyph and a few kerning pairs\n"
    "  hero-anims <folder>            write the placeholder hero animations into <folder>\n"
    "\n"
    "  --key K    the archive key (decimal or 0x hex; 0 = plain); default: the build's key\n"
    "  --help     show this text\n"
    "\n"
    "Exit codes: 0 success, 1 failure (one line on standard error), 2 usage error.\n";

// ---- the engine's file system -------------------------------------------------

// The file system of one command, with the devices it mounted.
struct packer_session_t {
  fs_device_t* folder = nullptr;   // a directory device
  fs_device_t* archive = nullptr;  // the archive device over a file of `folder`
};

static void packer_session_end(packer_session_t* s) {
  if (s->archive) s->archive->ops->destroy(s->archive);
  if (s->folder) s->folder->ops->destroy(s->folder);
  fs_shutdown();
}

// Writes "packer: <message>" as one line on `err`; answers false for the caller to pass on.
__attribute__((format(printf, 2, 3))) static bool packer_fail(FILE* err, const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("packer: ", err);
  vfprintf(err, format, args);
  fputc('\n', err);
  va_end(args);
  return false;
}

// Runs one command's `body` on a file system of its own and answers its exit code.
template <typename body_fn>
static i32 packer_with_session(FILE* err, body_fn body) {
  if (!fs_init()) {
    packer_fail(err, "cannot start the file system (is one already running?)");
    return PACKER_EXIT_FAILED;
  }
  packer_session_t s;
  bool ok = body(&s);
  packer_session_end(&s);
  return ok ? PACKER_EXIT_OK : PACKER_EXIT_FAILED;
}

// Mounts an existing folder as the whole name space (read-only). The
// directory device would create a missing folder, so its existence is checked first.
static bool packer_mount_folder(packer_session_t* s, const char* folder, FILE* err) {
  std::error_code ec;
  if (!stdfs::is_directory(folder, ec)) return packer_fail(err, "%s is not a folder", folder);
  s->folder = fs_mount_directory(folder, nullptr);
  if (!s->folder || fs_mount(s->folder, "folder", "/", FS_MOUNT_READ) != 0) {
    return packer_fail(err, "cannot mount folder %s", folder);
  }
  return true;
}

// Mounts the archive the way the game does: a directory device on its
// folder, the archive device over it, mounted as the whole name space.
static bool packer_mount_archive(packer_session_t* s, const char* archive_path, u32 key, FILE* err) {
  stdfs::path path(archive_path);
  std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  std::string name = path.filename().string();
  std::error_code ec;
  if (!stdfs::is_regular_file(path, ec)) return packer_fail(err, "%s is not a file", archive_path);
  s->folder = fs_mount_directory(folder.c_str(), nullptr);
  if (!s->folder) return packer_fail(err, "cannot open folder %s", folder.c_str());
  fs_archive_refusal_t refusal;
  s->archive = fs_mount_archive(s->folder, name.c_str(), key, nullptr, &refusal);
  if (!s->archive) return packer_fail(err, "%s is refused: %s", archive_path, refusal.text);
  if (fs_mount(s->archive, "assets", "/", FS_MOUNT_READ) != 0) {
    return packer_fail(err, "cannot mount archive %s", archive_path);
  }
  return true;
}

// A whole file through the file system's handles (fs_read_file refuses empty files).
static bool packer_read(const char* path, std::vector<u8>* data) {
  u32 h = fs_open(path, FS_READ);
  if (!h) return false;
  i64 size = fs_size(h);
  u64 got = 0;
  if (size >= 0) {
    data->resize((u64)size);
    while (got < (u64)size) {
      u64 n = fs_read(h, data->data() + got, (u64)size - got);
      if (n == 0) break;
      got += n;
    }
  }
  fs_close(h);
  return size >= 0 && got == (u64)size;
}

struct packer_entry_t {
  std::string path;  // normalised virtual path
  bool is_dir;
  std::string source;  // a table's source file, when the entry is a table made from one
};

static i32 packer_collect(const fs_entry_t* entry, void* user) {
  ((std::vector<packer_entry_t>*)user)->push_back({entry->full_path, entry->is_dir != 0, ""});
  return 0;
}

// Every entry of a device below its root, recursively; false when the walk fails.
static bool packer_walk(fs_device_t* device, std::vector<packer_entry_t>* entries) {
  return device->ops->enumerate(device, "", FS_ENUMERATE_RECURSE, packer_collect, entries) == 0;
}

// ---- JSON ---------------------------------------------------------------------

static bool packer_is_json(const std::string& path) {
  static const char k_suffix[] = ".json";
  u64 n = sizeof k_suffix - 1;
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, k_suffix) == 0;
}

enum : u64 { PACKER_JSON_MAX_BLOCK = 1ull << 31 };

// Drops a UTF-8 byte-order mark that some editors put at the start of a
// text, so that it is not read as text.
static void packer_skip_bom(std::vector<u8>* text) {
  static const u8 k_bom[] = {0xEF, 0xBB, 0xBF};
  if (text->size() >= 3 && memcmp(text->data(), k_bom, 3) == 0) text->erase(text->begin(), text->begin() + 3);
}

// Loads `text` with the engine's JSON reader into a fresh holder. The
// document's block starts well above the text's size and doubles while the
// reader runs out of heap, so only the text itself decides. 0, or -1 when the
// reader refuses the text; the holder is empty then.
static i32 packer_json_load_text(const std::vector<u8>& text, json_ref_t* holder) {
  if (text.size() >= INT32_MAX) return -1;
  std::string terminated(text.begin(), text.end());  // the reader stops at a NUL
  for (u64 block = 64 * 1024 + 64 * text.size(); block <= PACKER_JSON_MAX_BLOCK; block *= 2) {
    *holder = json_ref_create((u32)block);
    if (!holder->doc) break;
    i32 result = json_doc_parse(holder->doc, terminated.c_str(), (i32)terminated.size());
    if (result == 0 && !terminated.empty()) return 0;
    json_ref_destroy(holder);
    if (result < 0 || terminated.empty()) break;
  }
  return -1;
}

// Checks `text` with RapidJSON's strict reader (no comments, no trailing
// commas, quoted keys, exact literals): an artist's typo that the engine's
// lenient reader would read past is refused. "" when it passes, else where
// and why: "line L, column C: <reason>".
static std::string packer_json_strict_error(const std::vector<u8>& text) {
  // Parsed in place in a terminated copy (which keeps the reader off its
  // internal stack); a zero byte would end that copy early, so it is refused first.
  const u8* zero = text.empty() ? nullptr : (const u8*)memchr(text.data(), 0, text.size());
  std::string copy(text.begin(), text.end());
  rapidjson::InsituStringStream stream(copy.data());
  rapidjson::BaseReaderHandler<> handler;
  rapidjson::Reader reader;
  rapidjson::ParseResult result =
      zero ? rapidjson::ParseResult(rapidjson::kParseErrorValueInvalid, (size_t)(zero - text.data()))
           : reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag>(stream, handler);
  if (result) return "";
  u64 line = 1, column = 1;
  for (u64 i = 0; i < result.Offset() && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
         (zero ? "A zero byte." : rapidjson::GetParseError_En(result.Code()));
}

// Reads the JSON file at `path` (a byte-order mark skipped) into *text and
// checks it with both readers, then loads it with the engine's into *holder
// when that is given. False after one line on `err` naming the file.
static bool packer_json_read(const char* path, std::vector<u8>* text, json_ref_t* holder, const char* folder,
                             FILE* err) {
  if (!packer_read(path, text)) return packer_fail(err, "cannot read %s", path);
  packer_skip_bom(text);
  std::string strict = packer_json_strict_error(*text);
  if (!strict.empty()) {
    return packer_fail(err, "%s/%s is not valid JSON (%s); nothing was packed", folder, path, strict.c_str());
  }
  json_ref_t loaded;
  if (packer_json_load_text(*text, &loaded) != 0) {
    return packer_fail(err, "%s/%s is not valid JSON for the engine's reader; nothing was packed", folder, path);
  }
  if (holder) {
    *holder = loaded;
  } else {
    json_ref_destroy(&loaded);
  }
  return true;
}

// Why the game would refuse a prop type file "props/<type>.json" (empty when
// it would not, or the member is no prop type file): the game reads each one
// into a document of PROP_TYPE_DOC_SIZE bytes and takes type names of at most
// PROP_TYPE_NAME_MAX characters.
static std::string packer_prop_type_refusal(const std::string& name, const std::vector<u8>& bytes) {
  enum : u64 { PROP_TYPE_DOC_SIZE = 32768, PROP_TYPE_NAME_MAX = 58 };
  static const char k_folder[] = "props/";
  const u64 folder = sizeof k_folder - 1, suffix = 5;
  if (name.compare(0, folder, k_folder) != 0 || name.find('/', folder) != std::string::npos) return "";
  if (name.size() < folder + suffix || name.compare(name.size() - suffix, suffix, ".json") != 0) return "";
  if (name.size() - folder - suffix > PROP_TYPE_NAME_MAX) return "a prop type name is at most 58 characters";
  if (bytes.size() > PROP_TYPE_DOC_SIZE) return "a prop type file is read into 32,768 bytes";
  json_ref_t holder = json_ref_create((u32)PROP_TYPE_DOC_SIZE);
  i32 result = holder.doc ? json_doc_parse(holder.doc, (const char*)bytes.data(), (i32)bytes.size()) : -1;
  json_ref_destroy(&holder);
  return result == 0 ? "" : "the prop type does not fit the game's 32,768-byte document";
}

// The engine's text of the holder's document, in a buffer that grows until it
// fits: a text fits when the writer neither overflowed nor filled the buffer.
static std::string packer_json_text(const json_ref_t* holder) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    json_writer_t w = {buffer.data(), 0, (i32)buffer.size(), 0, 0};
    json_doc_write_node(holder->doc, &w, 0);
    if (!w.overflowed && w.position < w.capacity) return std::string(buffer.data(), (u64)w.position);
    if (buffer.size() >= PACKER_JSON_MAX_BLOCK / 2) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// ---- pack ---------------------------------------------------------------------

// A name the engine can open exactly as written: normalisation keeps it.
static bool packer_name_is_engine_path(const std::string& name) {
  std::vector<char> normal(name.size() + 1);
  return fs_normalize_path(normal.data(), name.c_str()) == 0 && name == normal.data();
}

// A table source's packed table: false after one line on `err`.
static bool packer_table_from_source(const char* source, std::vector<u8>* table, const char* folder, FILE* err) {
  json_ref_t holder;
  std::vector<u8> text;
  if (!packer_json_read(source, &text, &holder, folder, err)) return false;
  std::string error;
  bool converted = xbd_source_is_folder_source(source) ? xbd_source_convert_folder(source, holder, table, &error)
                                                       : xbd_source_convert(holder, table, &error);
  json_ref_destroy(&holder);
  if (!converted) return packer_fail(err, "%s/%s: %s; nothing was packed", folder, source, error.c_str());
  return true;
}

// A shader source's shader file: false after one line on `err`.
static bool packer_shader_from_source(const char* source, std::vector<u8>* file, const char* folder, FILE* err) {
  std::vector<u8> text;
  if (!packer_read(source, &text)) return packer_fail(err, "cannot read %s", source);
  std::string name = source;
  name = name.substr(name.rfind('/') + 1);
  name = name.substr(0, name.size() - strlen(".shader.src"));
  shader_writer_desc_t desc;
  std::string error;
  if (!shader_source_parse(std::string(text.begin(), text.end()), name, &desc, &error) ||
      !shader_writer_write(desc, file)) {
    return packer_fail(err, "%s/%s: %s; nothing was packed", folder, source, error.c_str());
  }
  return true;
}

// The tables file of every language source (in path order): false after one line on `err`.
static bool packer_locale_from_sources(const std::vector<std::string>& sources, std::vector<u8>* file,
                                       const char* folder, FILE* err) {
  std::vector<locale_writer_language_t> languages(sources.size());
  std::vector<u8> text;
  std::string error;
  for (u64 i = 0; i < sources.size(); ++i) {
    if (!packer_read(sources[i].c_str(), &text)) return packer_fail(err, "cannot read %s", sources[i].c_str());
    packer_skip_bom(&text);
    if (!locale_source_parse(std::string(text.begin(), text.end()), locale_source_language(sources[i]),
                             &languages[i], &error)) {
      return packer_fail(err, "%s/%s: %s; nothing was packed", folder, sources[i].c_str(), error.c_str());
    }
  }
  if (!locale_writer_write(languages, file, &error)) {
    return packer_fail(err, "%s/%s: %s; nothing was packed", folder, LOCALE_SOURCE_PACKED_PATH, error.c_str());
  }
  return true;
}

// A sprite list's sprite file: false after one line on `err`.
static bool packer_sprites_from_source(const char* source, std::vector<u8>* file, const char* folder, FILE* err) {
  json_ref_t holder;
  std::vector<u8> text;
  if (!packer_json_read(source, &text, &holder, folder, err)) return false;
  std::string error;
  bool converted = sprite_source_convert(holder, source, file, &error);
  json_ref_destroy(&holder);
  if (!converted) return packer_fail(err, "%s/%s: %s; nothing was packed", folder, source, error.c_str());
  return true;
}

// Whether a path has a component starting with "." (.DS_Store, .git/...):
// editor and system files, not assets.
static bool packer_is_hidden(const std::string& path) {
  return path[0] == '.' || path.find("/.") != std::string::npos;
}

// Adds to `images` the images the sprite lists among `entries` pack into
// their atlases. False after one line on `err` when a list cannot be read.
static bool packer_sprite_images(const std::vector<packer_entry_t>& entries, std::set<std::string>* images,
                                 const char* folder, FILE* err) {
  for (const packer_entry_t& e : entries) {
    if (e.is_dir || !sprite_source_is_source(e.path)) continue;
    json_ref_t holder;
    std::vector<u8> text;
    if (!packer_json_read(e.path.c_str(), &text, &holder, folder, err)) return false;
    for (const std::string& image : sprite_source_images(holder, e.path)) {
      std::vector<char> normal(image.size() + 1);
      if (fs_normalize_path(normal.data(), image.c_str()) == 0) images->insert(normal.data());
    }
    json_ref_destroy(&holder);
  }
  return true;
}

// The packed model or its buffer file, converted from the glTF source.
static bool packer_model_from_source(const packer_entry_t& e, std::vector<u8>* out, const char* folder, FILE* err) {
  std::vector<u8> text;
  if (!packer_read(e.source.c_str(), &text)) return packer_fail(err, "cannot read %s", e.source.c_str());
  const std::string file = e.source.substr(5);
  const std::string name = file.substr(0, file.size() - 5);
  std::vector<u8> xbd, bin;
  std::string error;
  if (!gltf_model_convert(std::string(text.begin(), text.end()), name, std::string(folder) + "/gltf", &xbd, &bin,
                          &error)) {
    return packer_fail(err, "%s/%s: %s; nothing was packed", folder, e.source.c_str(), error.c_str());
  }
  *out = e.path == gltf_model_packed_path(e.source) ? std::move(xbd) : std::move(bin);
  return true;
}

// How a clash names an entry: a file as it is, a made member with what makes it.
static std::string packer_describe(const packer_entry_t& e) {
  if (e.source.empty()) return e.path;
  if (e.source == LOCALE_SOURCE_PACKED_PATH) return "the language sources (packed as " + e.path + ")";
  return e.source + " (packed as " + e.path + ")";
}

static bool packer_pack_session(packer_session_t* s, const char* folder, const char* archive_path, u32 key,
                                FILE* err) {
  if (!packer_mount_folder(s, folder, err)) return false;
  std::vector<packer_entry_t> entries;
  if (!packer_walk(s->folder, &entries)) return packer_fail(err, "cannot list folder %s", folder);
  std::erase_if(entries, [](const packer_entry_t& e) { return packer_is_hidden(e.path); });
  // The images of sprite lists go into their atlases, not in as members of their own.
  std::set<std::string> sprite_images;
  if (!packer_sprite_images(entries, &sprite_images, folder, err)) return false;
  std::erase_if(entries, [&](const packer_entry_t& e) { return !e.is_dir && sprite_images.count(e.path); });
  // A folder that held nothing but such images goes with them.
  std::set<std::string> emptied;
  for (const packer_entry_t& folder_entry : entries) {
    if (!folder_entry.is_dir) continue;
    const std::string prefix = folder_entry.path + "/";
    auto below = [&prefix](const std::string& path) { return path.compare(0, prefix.size(), prefix) == 0; };
    if (std::none_of(sprite_images.begin(), sprite_images.end(), below)) continue;
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const packer_entry_t& e) { return !e.is_dir && below(e.path); })) {
      emptied.insert(folder_entry.path);
    }
  }
  std::erase_if(entries, [&](const packer_entry_t& e) { return e.is_dir && emptied.count(e.path); });
  for (packer_entry_t& e : entries) {
    if (e.is_dir) {
      e.path += '/';  // the directory member's name
    } else if (xbd_source_is_source(e.path)) {
      e.source = e.path;
      e.path = xbd_source_table_path(e.path);
    } else if (shader_source_is_source(e.path)) {
      e.source = e.path;
      e.path = shader_source_packed_path(e.path);
    } else if (sprite_source_is_source(e.path)) {
      e.source = e.path;
      e.path = sprite_source_packed_path(e.path);
    } else if (gltf_model_is_source(e.path)) {
      e.source = e.path;
      e.path = gltf_model_packed_path(e.path);
    }
  }
  // A model source also gains its buffer file.
  std::vector<packer_entry_t> model_buffers;
  for (const packer_entry_t& e : entries) {
    if (!e.is_dir && gltf_model_is_source(e.source)) model_buffers.push_back({gltf_model_buffer_path(e.source), false, e.source});
  }
  entries.insert(entries.end(), model_buffers.begin(), model_buffers.end());
  // A folder source stays as it is and gains its packed table beside it.
  std::vector<packer_entry_t> folder_tables;
  for (const packer_entry_t& e : entries) {
    if (!e.is_dir && xbd_source_is_folder_source(e.path)) {
      folder_tables.push_back({xbd_source_folder_table_path(e.path), false, e.path});
    }
  }
  entries.insert(entries.end(), folder_tables.begin(), folder_tables.end());
  // The language sources all become one tables file.
  std::vector<std::string> languages;
  for (const packer_entry_t& e : entries) {
    if (!e.is_dir && locale_source_is_source(e.path)) languages.push_back(e.path);
  }
  if (!languages.empty()) {
    std::erase_if(entries, [](const packer_entry_t& e) { return !e.is_dir && locale_source_is_source(e.path); });
    entries.push_back({LOCALE_SOURCE_PACKED_PATH, false, LOCALE_SOURCE_PACKED_PATH});
  }
  std::sort(entries.begin(), entries.end(),
            [](const packer_entry_t& a, const packer_entry_t& b) { return a.path < b.path; });

  std::map<std::string, u64> folded;  // lower-case name -> entry
  std::vector<std::vector<u8>> data(entries.size());
  std::vector<zip_member_t> members;
  for (u64 i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].path;
    std::string plain = entries[i].is_dir ? name.substr(0, name.size() - 1) : name;
    if (!packer_name_is_engine_path(plain)) {
      return packer_fail(err, "%s: the engine cannot open this name (':' or '\\' in it)", name.c_str());
    }
    std::string lower = name;
    for (char& c : lower) c = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
    auto [at, fresh] = folded.emplace(lower, i);
    if (!fresh) {
      const packer_entry_t& first = entries[at->second];
      if (first.source.empty() && entries[i].source.empty()) {
        return packer_fail(err, "%s and %s differ only in letter case; the engine cannot tell them apart",
                           first.path.c_str(), name.c_str());
      }
      return packer_fail(err, "%s and %s would be one member (the engine finds members without regard to case)",
                         packer_describe(first).c_str(), packer_describe(entries[i]).c_str());
    }
    if (entries[i].source == LOCALE_SOURCE_PACKED_PATH) {
      if (!packer_locale_from_sources(languages, &data[i], folder, err)) return false;
    } else if (shader_source_is_source(entries[i].source)) {
      if (!packer_shader_from_source(entries[i].source.c_str(), &data[i], folder, err)) return false;
    } else if (sprite_source_is_source(entries[i].source)) {
      if (!packer_sprites_from_source(entries[i].source.c_str(), &data[i], folder, err)) return false;
    } else if (gltf_model_is_source(entries[i].source)) {
      if (!packer_model_from_source(entries[i], &data[i], folder, err)) return false;
    } else if (!entries[i].source.empty()) {
      if (!packer_table_from_source(entries[i].source.c_str(), &data[i], folder, err)) return false;
    } else if (!entries[i].is_dir) {
      if (packer_is_json(name)) {
        if (!packer_json_read(name.c_str(), &data[i], nullptr, folder, err)) return false;
      } else if (!packer_read(name.c_str(), &data[i])) {
        return packer_fail(err, "cannot read %s", name.c_str());
      }
      std::string refusal = packer_prop_type_refusal(name, data[i]);
      if (!refusal.empty()) {
        return packer_fail(err, "%s/%s: %s; nothing was packed", folder, name.c_str(), refusal.c_str());
      }
    }
    members.push_back({name.c_str(), data[i].data(), data[i].size()});
  }

  std::vector<u8> archive;
  if (!zip_writer_write(members.data(), (u32)members.size(), key, &archive)) {
    return packer_fail(err, "%s: too many files or too large for an archive", folder);
  }

  // Written beside the target and renamed, so a failure never leaves a partial archive.
  std::string temporary = std::string(archive_path) + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write((const char*)archive.data(), (std::streamsize)archive.size());
    out.close();
    if (!out) {
      std::error_code ec;
      stdfs::remove(temporary, ec);
      return packer_fail(err, "cannot write %s", archive_path);
    }
  }
  std::error_code ec;
  stdfs::rename(temporary, archive_path, ec);
  if (ec) {
    stdfs::remove(temporary, ec);
    return packer_fail(err, "cannot write %s", archive_path);
  }
  return true;
}

i32 packer_pack(const char* folder, const char* archive_path, u32 key, FILE* err) {
  return packer_with_session(err, [&](packer_session_t* s) {
    return packer_pack_session(s, folder, archive_path, key, err);
  });
}

// ---- list ---------------------------------------------------------------------

// One line on `err` for each member the engine cannot reach by path (its
// stored name is not normalised, "a//b.txt"); the rest of the archive stands.
// Answers how many there were.
static u32 packer_report_unreachable(const packer_session_t* s, const char* archive_path, FILE* err) {
  u32 unreachable = 0;
  for (u32 i = 0, count = fs_archive_member_count(s->archive); i < count; ++i) {
    if (fs_archive_member_is_reachable(s->archive, i)) continue;
    packer_fail(err, "%s: member \"%s\" is not a normalised path; the engine cannot open it", archive_path,
                fs_archive_member_name(s->archive, i));
    ++unreachable;
  }
  return unreachable;
}

static bool packer_list_session(packer_session_t* s, const char* archive_path, u32 key, FILE* out, FILE* err) {
  if (!packer_mount_archive(s, archive_path, key, err)) return false;
  std::vector<packer_entry_t> entries;
  packer_walk(s->archive, &entries);
  for (const packer_entry_t& e : entries) {
    if (e.is_dir) {
      fprintf(out, "%12s  %s/\n", "dir", e.path.c_str());
      continue;
    }
    u32 h = fs_open(e.path.c_str(), FS_READ);
    if (!h) return packer_fail(err, "%s: cannot open member %s", archive_path, e.path.c_str());
    fprintf(out, "%12lld  %s\n", (long long)fs_size(h), e.path.c_str());
    fs_close(h);
  }
  packer_report_unreachable(s, archive_path, err);
  return true;
}

i32 packer_list(const char* archive_path, u32 key, FILE* out, FILE* err) {
  return packer_with_session(err, [&](packer_session_t* s) {
    return packer_list_session(s, archive_path, key, out, err);
  });
}

// ---- unpack -------------------------------------------------------------------

// Member i's bytes, read through the member itself (not by name, which finds
// members without regard to case). False when a read fails, a CRC check too.
static bool packer_read_member(fs_device_t* archive, u32 index, std::vector<u8>* data) {
  fs_file_t* f = fs_archive_open_member(archive, index);
  if (!f) return false;
  i64 size = f->ops->size(f);
  u64 got = 0;
  if (size >= 0) {
    data->resize((u64)size);
    while (got < (u64)size) {
      u64 n = f->ops->read(f, data->data() + got, (u64)size - got);
      if (n == 0) break;
      got += n;
    }
  }
  f->ops->close(f);
  return size >= 0 && got == (u64)size;
}

static bool packer_unpack_session(packer_session_t* s, const char* archive_path, const char* folder, u32 key,
                                  FILE* err) {
  if (!packer_mount_archive(s, archive_path, key, err)) return false;

  // Every stored name is checked before anything is written: an absolute name
  // or one with "." or ".." components could land outside the folder, two
  // members of one name would write one file twice, and no file that exists
  // is written over.
  u32 count = fs_archive_member_count(s->archive);
  std::vector<std::string> names(count);
  std::set<std::string> seen;
  std::vector<char> normal;
  for (u32 i = 0; i < count; ++i) {
    const char* name = fs_archive_member_name(s->archive, i);
    normal.assign(strlen(name) + 1, 0);
    if (name[0] == '/' || name[0] == '\\' || fs_normalize_path(normal.data(), name) != 0 || !normal[0]) {
      return packer_fail(err, "%s: unsafe member name \"%s\"; nothing was unpacked", archive_path, name);
    }
    if (!fs_archive_member_is_reachable(s->archive, i)) continue;
    names[i] = normal.data();
    if (!seen.insert(names[i]).second) {
      return packer_fail(err, "%s: two members are named \"%s\"; nothing was unpacked", archive_path, name);
    }
    std::error_code ec;
    stdfs::path target = stdfs::path(folder) / names[i];
    bool is_dir = name[strlen(name) - 1] == '/';
    if (stdfs::exists(stdfs::symlink_status(target, ec)) && !(is_dir && stdfs::is_directory(target, ec))) {
      return packer_fail(err, "%s already exists; nothing was unpacked", target.c_str());
    }
  }
  const bool whole = packer_report_unreachable(s, archive_path, err) == 0;

  std::vector<u8> data;
  for (u32 i = 0; i < count; ++i) {
    if (names[i].empty()) continue;
    stdfs::path target = stdfs::path(folder) / names[i];
    const char* stored = fs_archive_member_name(s->archive, i);
    std::error_code ec;
    if (stored[strlen(stored) - 1] == '/') {
      stdfs::create_directories(target, ec);
      if (ec) return packer_fail(err, "cannot create folder %s", target.c_str());
      continue;
    }
    if (!packer_read_member(s->archive, i, &data)) {
      return packer_fail(err, "%s: cannot read member %s (damaged?)", archive_path, stored);
    }
    stdfs::create_directories(target.parent_path(), ec);
    // "x": created here, never written over (a file that appeared since the check is refused too).
    FILE* out = ec ? nullptr : fopen(target.c_str(), "wbx");
    if (!out) return packer_fail(err, "cannot create %s (does it exist?)", target.c_str());
    bool written = fwrite(data.data(), 1, data.size(), out) == data.size();
    if (fclose(out) != 0 || !written) return packer_fail(err, "cannot write %s", target.c_str());
  }
  return whole;
}

i32 packer_unpack(const char* archive_path, const char* folder, u32 key, FILE* err) {
  return packer_with_session(err, [&](packer_session_t* s) {
    return packer_unpack_session(s, archive_path, folder, key, err);
  });
}

// ---- print-json ---------------------------------------------------------------

static bool packer_print_json_session(packer_session_t* s, const char* source, const char* member_path, u32 key,
                                      FILE* out, FILE* err) {
  std::error_code ec;
  bool mounted = stdfs::is_directory(source, ec) ? packer_mount_folder(s, source, err)
                                                 : packer_mount_archive(s, source, key, err);
  if (!mounted) return false;
  json_ref_t holder;
  std::vector<u8> bytes;
  if (!packer_read(member_path, &bytes)) return packer_fail(err, "%s: %s is missing", source, member_path);
  packer_skip_bom(&bytes);
  if (packer_json_load_text(bytes, &holder) != 0) {
    return packer_fail(err, "%s: %s is not valid JSON", source, member_path);
  }
  std::string text = packer_json_text(&holder);
  json_ref_destroy(&holder);
  if (text.empty()) return packer_fail(err, "%s: %s is too large to print", source, member_path);
  text += '\n';
  if (fwrite(text.data(), 1, text.size(), out) != text.size() || fflush(out) != 0) {
    return packer_fail(err, "cannot write the text of %s", member_path);
  }
  return true;
}

i32 packer_print_json(const char* source, const char* member_path, u32 key, FILE* out, FILE* err) {
  return packer_with_session(err, [&](packer_session_t* s) {
    return packer_print_json_session(s, source, member_path, key, out, err);
  });
}

// ---- sounds -------------------------------------------------------------------

// Writes `bytes` beside `path` and renames the file into place, so a failure
// never leaves a partial file behind.
static bool packer_write_whole(const char* path, const std::vector<u8>& bytes) {
  std::string temporary = std::string(path) + ".partial";
  std::error_code ec;
  if (!file_out_write(temporary.c_str(), bytes)) {
    stdfs::remove(temporary, ec);
    return false;
  }
  stdfs::rename(temporary, path, ec);
  if (ec) stdfs::remove(temporary, ec);
  return !ec;
}

static bool packer_read_host(const char* path, std::vector<u8>* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

static bool packer_wavebank_build(const char* bank_path, const char* const* paths, u32 count, FILE* err) {
  std::vector<std::vector<u8>> files(count);
  std::vector<std::string> names(count);
  std::vector<wavebank_sound_t> sounds(count);
  for (u32 i = 0; i < count; ++i) {
    if (!packer_read_host(paths[i], &files[i]) || files[i].empty()) {
      return packer_fail(err, "cannot read %s (or it is empty)", paths[i]);
    }
    if (files[i].size() > 0xFFFFFFFFull) return packer_fail(err, "%s is too large for a wave bank", paths[i]);
    // Decoded as the game decodes it: a file that is no sound would play as silence.
    mixer::wav_stream probe;
    if (probe.load_mem(files[i].data(), (u32)files[i].size(), false) != mixer::RESULT_OK) {
      return packer_fail(err, "%s is not a sound the game can decode (WAV, FLAC, Ogg Vorbis or MP3)", paths[i]);
    }
    names[i] = stdfs::path(paths[i]).stem().string();
    sounds[i] = {names[i].c_str(), files[i].data(), (u32)files[i].size()};
  }
  std::vector<u8> bank;
  u32 bad = count;
  if (!wavebank_writer_write(sounds.data(), count, 0, &bank, &bad)) {
    if (bad < count) {
      return packer_fail(err, "%s: the name \"%s\" is empty or has the same name hash as an earlier sound",
                         paths[bad], names[bad].c_str());
    }
    return packer_fail(err, "%s: too many or too large sounds for a wave bank", bank_path);
  }
  if (!packer_write_whole(bank_path, bank)) return packer_fail(err, "cannot write %s", bank_path);
  return true;
}

i32 packer_wavebank(const char* bank_path, const char* const* paths, u32 count, FILE* err) {
  return packer_wavebank_build(bank_path, paths, count, err) ? PACKER_EXIT_OK : PACKER_EXIT_FAILED;
}

enum : u32 { PACKER_TONE_RATE = 48000 };

i32 packer_tone(const char* wav_path, f32 frequency, u32 milliseconds, FILE* err) {
  std::vector<i16> samples = wav_writer_tone(frequency, PACKER_TONE_RATE, milliseconds);
  std::vector<u8> file;
  wav_writer_write(samples.data(), (u32)samples.size(), 1, PACKER_TONE_RATE, &file);
  if (!packer_write_whole(wav_path, file)) {
    packer_fail(err, "cannot write %s", wav_path);
    return PACKER_EXIT_FAILED;
  }
  return PACKER_EXIT_OK;
}

// ---- placeholder fonts ----------------------------------------------------------

i32 packer_font_placeholder(const char* console_font, const char* folder, const char* name, FILE* err) {
  psf_font_t psf;
  std::string error;
  if (!psf_font_read(console_font, &psf, &error)) {
    packer_fail(err, "%s", error.c_str());
    return PACKER_EXIT_FAILED;
  }
  font_writer_desc_t desc;
  std::vector<u32> page;
  psf_font_placeholder(psf, name, &desc, &page);
  std::vector<u8> file;
  std::string base = std::string(folder) + "/" + name;
  if (!font_writer_write(desc, &file) || !file_out_write((base + ".fnt").c_str(), file) ||
      !font_writer_page_png((base + "_0.png").c_str(), desc.scale_width, desc.scale_height, page)) {
    packer_fail(err, "cannot write %s.fnt or its page image", base.c_str());
    return PACKER_EXIT_FAILED;
  }
  return PACKER_EXIT_OK;
}

i32 packer_hero_anims(const char* folder, FILE* err) {
  std::string error;
  if (!hero_anims_write(folder, &error) || !grell_anims_write(folder, &error)) {
    packer_fail(err, "%s", error.c_str());
    return PACKER_EXIT_FAILED;
  }
  return PACKER_EXIT_OK;
}

// ---- command line -------------------------------------------------------------

static i32 packer_usage_error(FILE* err, const char* what, const char* detail = "") {
  fprintf(err, "packer: %s%s\n\n%s", what, detail, PACKER_USAGE_TEXT);
  return PACKER_EXIT_USAGE;
}

static bool packer_parse_key(const char* text, u32* key) {
  if (!text || !*text || *text == '-') return false;
  char* end = nullptr;
  unsigned long long value = strtoull(text, &end, 0);
  if (*end || value > 0xFFFFFFFFull) return false;
  *key = (u32)value;
  return true;
}

// The tone command's numbers: a frequency below half the rate, up to ten minutes.
static i32 packer_run_tone(const char* wav_path, const char* hertz, const char* milliseconds, FILE* err) {
  char* end = nullptr;
  f32 frequency = strtof(hertz, &end);
  bool good = *end == 0 && frequency > 0.0f && frequency < (f32)PACKER_TONE_RATE / 2;
  unsigned long length = strtoul(milliseconds, &end, 10);
  if (!good || *end || length == 0 || length > 600000) {
    return packer_usage_error(err, "tone needs a frequency below 24000 Hz and 1 to 600000 milliseconds");
  }
  return packer_tone(wav_path, frequency, (u32)length, err);
}

i32 packer_run(i32 argc, const char* const* argv, FILE* out, FILE* err) {
  u32 key = FS_ARCHIVE_KEY;
  std::vector<const char*> words;
  for (i32 i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
      fputs(PACKER_USAGE_TEXT, out);
      return PACKER_EXIT_OK;
    }
    if (strcmp(arg, "--key") == 0) {
      if (!packer_parse_key(i + 1 < argc ? argv[i + 1] : nullptr, &key)) {
        return packer_usage_error(err, "--key needs a 32-bit number", "");
      }
      ++i;
    } else if (arg[0] == '-' && arg[1]) {
      return packer_usage_error(err, "unknown option ", arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return packer_usage_error(err, "no command given");

  struct command_t {
    const char* name;
    u64 arguments;
    bool more;  // takes further arguments behind those
  };
  static const command_t k_commands[] = {{"pack", 2, false},     {"list", 1, false},     {"unpack", 2, false},
                                         {"print-json", 2, false}, {"wavebank", 2, true}, {"tone", 3, false},
                                         {"font-placeholder", 3, false}, {"hero-anims", 1, false}};
  const command_t* command = nullptr;
  for (const command_t& c : k_commands) {
    if (strcmp(words[0], c.name) == 0) command = &c;
  }
  if (!command) return packer_usage_error(err, "unknown command ", words[0]);
  u64 given = words.size() - 1;
  if (given < command->arguments || (given > command->arguments && !command->more)) {
    return packer_usage_error(err, "wrong arguments for ", words[0]);
  }

  const char* a = words[1];
  const char* b = command->arguments > 1 ? words[2] : nullptr;
  switch (command - k_commands) {
    case 0: return packer_pack(a, b, key, err);
    case 1: return packer_list(a, key, out, err);
    case 2: return packer_unpack(a, b, key, err);
    case 3: return packer_print_json(a, b, key, out, err);
    case 4: return packer_wavebank(a, words.data() + 2, (u32)(given - 1), err);
    case 5: return packer_run_tone(a, b, words[3], err);
    case 6: return packer_font_placeholder(a, b, words[3], err);
    default: return packer_hero_anims(a, err);
  }
}
