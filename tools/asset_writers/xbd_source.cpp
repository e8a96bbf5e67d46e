// Table sources: the writer of each kind.
#include "asset_writers/xbd_source.h"

#include <string.h>
#include <strings.h>

#include "asset_writers/achievement_writer.h"
#include "asset_writers/level_table_writer.h"
#include "asset_writers/particle_effect_writer.h"
#include "asset_writers/sound_ids_writer.h"

// Chooses the writer that packs a JSON table source, by one of two routes. A source with the
// suffix below names its writer in its "kind" field, looked up in k_source_kinds; a folder source
// is recognised by its path alone, through k_source_folders. Both routes empty *out, then pass
// root, *out and *error to the writer they find and return its answer.
static const char k_source_suffix[] = ".xbd.json";

bool xbd_source_is_source(const std::string& path) {
  u64 n = sizeof k_source_suffix - 1;
  // The length test comes first so that the subtraction cannot wrap; being strict, it also refuses
  // a path that is nothing but the suffix.
  return path.size() > n && strcasecmp(path.c_str() + path.size() - n, k_source_suffix) == 0;
}

std::string xbd_source_table_path(const std::string& source_path) {
  // Cuts five characters without looking at them, so check the path first: "a/b.XBD.JSON" becomes
  // "a/b.XBD".
  return source_path.substr(0, source_path.size() - (sizeof ".json" - 1));
}

struct xbd_source_kind_t {
  const char* kind;
  bool (*convert)(json_ref_t root, std::vector<u8>* out, std::string* error);
};

static const xbd_source_kind_t k_source_kinds[] = {
    {"achievements", achievement_table_from_json},
    {"level_table", level_table_from_json},
    {"sound_ids", sound_ids_from_json},
};

bool xbd_source_convert(json_ref_t root, std::vector<u8>* out, std::string* error) {
  out->clear();
  const char* kind = json_ref_as_string(json_ref_at_key(root, "kind"), "");
  for (const xbd_source_kind_t& k : k_source_kinds) {
    // Kinds must match in letter case too, unlike the file suffix.
    if (strcmp(kind, k.kind) == 0) return k.convert(root, out, error);
  }
  *error = std::string("unknown table kind \"") + kind + "\"";
  return false;
}

// ---- folder sources ---------------------------------------------------------------

struct xbd_source_folder_t {
  bool (*is_source)(const std::string& path);
  std::string (*table_path)(const std::string& source_path);
  bool (*convert)(json_ref_t root, std::vector<u8>* out, std::string* error);
};

static const xbd_source_folder_t k_source_folders[] = {
    {particle_effect_is_source, particle_effect_packed_path, particle_effect_from_json},
};

static const xbd_source_folder_t* xbd_source_folder_of(const std::string& path) {
  for (const xbd_source_folder_t& f : k_source_folders) {
    // The first rule that accepts the path wins, so row order matters if two rules overlap.
    if (f.is_source(path)) return &f;
  }
  return nullptr;
}

bool xbd_source_is_folder_source(const std::string& path) { return xbd_source_folder_of(path) != nullptr; }

std::string xbd_source_folder_table_path(const std::string& source_path) {
  const xbd_source_folder_t* f = xbd_source_folder_of(source_path);
  return f ? f->table_path(source_path) : std::string();
}

bool xbd_source_convert_folder(const std::string& source_path, json_ref_t root, std::vector<u8>* out,
                               std::string* error) {
  out->clear();
  const xbd_source_folder_t* f = xbd_source_folder_of(source_path);
  if (!f) {
    *error = "no folder rule for " + source_path;
    return false;
  }
  return f->convert(root, out, error);
}
