// The particle effect writer: the editor's text form read by its rules, laid
// out as the packed effect.
#include "asset_writers/particle_effect_writer.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "asset_writers/xbd_writer.h"
#include "game_common/particle_effect_format.h"

// Turns a particle effect's JSON into a packed payload and wraps it as an .xbd file.
// particle_effect_from_text parses text and hands the root to particle_effect_from_json, which
// refuses unknown keys first, fills a zeroed header and fixed-size emitter records, then appends
// the texts. Since a text's position is unknown while the records are being filled, write_emitter
// queues each one as a pending_text_t and the references are patched at the end. The key table
// k_particle_emitter_keys drives both the key check and the layout.
static const char k_folder[] = "particles/";

// The folder must match in case, the extension need not. "particles/a.xbd.json" is refused, as a
// table source.
bool particle_effect_is_source(const std::string& path) {
  const u64 folder = sizeof k_folder - 1, suffix = sizeof ".json" - 1;
  if (path.size() <= folder + suffix || path.compare(0, folder, k_folder) != 0) return false;
  if (path.find('/', folder) != std::string::npos) return false;
  if (strcasecmp(path.c_str() + path.size() - suffix, ".json") != 0) return false;
  return !(path.size() > folder + 9 && strcasecmp(path.c_str() + path.size() - 9, ".xbd.json") == 0);
}

std::string particle_effect_packed_path(const std::string& source_path) {
  // Cuts the last five characters whatever their case, so "particles/fire.JSON" gives
  // "particles/fire.xbd". The path must have passed particle_effect_is_source.
  return source_path.substr(0, source_path.size() - (sizeof ".json" - 1)) + ".xbd";
}

// ---- reading the source ------------------------------------------------------------

static const char* const k_effect_keys[] = {"effect_name", "num_emitters", "x", "y", "z",
                                           "draw_isometric", "draw_brawler", "draw_3d", "emitters"};

// The text of a string member, or `fallback`, cut to 31 characters.
static std::string source_text(json_ref_t object, const char* key, const char* fallback) {
  std::string text = json_ref_as_string(json_ref_at_key(object, key), fallback);
  // One place of the capacity is left for the terminating zero.
  if (text.size() > PARTICLE_TEXT_CAPACITY - 1) text.resize(PARTICLE_TEXT_CAPACITY - 1);
  return text;
}

// Names every member of `object` that is not among `known`; empty when all are.
template <typename F>
static std::string source_unknown_keys(json_ref_t object, F known) {
  // Collects all the unknown names, quoted and separated by commas, so that one run reports every
  // typo in the object.
  std::string names;
  for (i32 i = 0, n = json_ref_size(object); i < n; ++i) {
    const char* key = json_ref_key(json_ref_at_index(object, i));
    if (key && !known(key)) names += std::string(names.empty() ? "\"" : ", \"") + key + "\"";
  }
  return names;
}

// Looks at the whole table, including keys that are not read or have no place in the record: a
// source may hold those without being refused.
static bool emitter_key_known(const char* key) {
  for (const particle_emitter_key_t& k : k_particle_emitter_keys) {
    if (strcmp(k.key, key) == 0) return true;
  }
  return false;
}

static bool effect_key_known(const char* key) {
  for (const char* k : k_effect_keys) {
    if (strcmp(k, key) == 0) return true;
  }
  return false;
}

// ---- the payload -------------------------------------------------------------------

struct pending_text_t {
  u32 reference;  // payload position of the string reference
  std::string text;
};

// memcpy writes in the host's byte order and puts no alignment demand on the position.
static void put_u32(std::vector<u8>& bytes, u32 at, u32 value) { memcpy(&bytes[at], &value, 4); }
static void put_f32(std::vector<u8>& bytes, u32 at, f32 value) { memcpy(&bytes[at], &value, 4); }

// Fills one record at payload position `record`, which must already exist in `bytes`. Numbers and
// booleans are stored at once, texts and colours only queued.
static void write_emitter(std::vector<u8>& bytes, u32 record, json_ref_t object, std::vector<pending_text_t>* texts) {
  for (const particle_emitter_key_t& k : k_particle_emitter_keys) {
    if (k.offset == PFX_NO_OFFSET) continue;
    const u32 at = record + k.offset;
    // A key that is not read gets a null reference, so the cases that look at `member` fall back
    // to the table's default.
    json_ref_t member = k.read ? json_ref_at_key(object, k.key) : json_ref_t{nullptr, -1};
    switch (k.kind) {
      case PFX_KEY_INT:
        put_u32(bytes, at, (u32)json_ref_as_int(member, (i32)k.number));
        break;
      case PFX_KEY_FLOAT:
        put_f32(bytes, at, json_ref_as_float(member, k.number));
        break;
      case PFX_KEY_BOOL:
        bytes[at] = json_ref_as_bool(member, k.number != 0) ? 1 : 0;
        break;
      case PFX_KEY_STRING:
        texts->push_back({at, source_text(object, k.key, k.text)});
        break;
      case PFX_KEY_COLOUR: {
        char hex[9];
        // Parsing and printing again gives every colour the same form of eight lowercase digits;
        // the ninth char holds the terminator.
        snprintf(hex, sizeof hex, "%08x", particle_color_parse(json_ref_as_string(member, k.text)));
        texts->push_back({at, hex});
        break;
      }
    }
  }
}

bool particle_effect_from_json(json_ref_t root, std::vector<u8>* out, std::string* error) {
  out->clear();
  std::string unknown = source_unknown_keys(root, effect_key_known);
  if (!unknown.empty()) {
    *error = "unknown effect key " + unknown;
    return false;
  }
  const i32 count = json_ref_as_int(json_ref_at_key(root, "num_emitters"), 0);
  // The message below spells the limit out as 9, so it has to change along with
  // PARTICLE_EFFECT_MAX_EMITTERS.
  if (count < 0 || count > (i32)PARTICLE_EFFECT_MAX_EMITTERS) {
    *error = "num_emitters " + std::to_string(count) + " is not 0 to 9";
    return false;
  }
  json_ref_t emitters = json_ref_at_key(root, "emitters");
  // Goes over the whole array, so a typo is reported even in an emitter beyond num_emitters, which
  // is not packed.
  for (i32 e = 0; e < json_ref_size(emitters); ++e) {
    unknown = source_unknown_keys(json_ref_at_index(emitters, e), emitter_key_known);
    if (!unknown.empty()) {
      *error = "emitter " + std::to_string(e) + ": unknown key " + unknown;
      return false;
    }
  }

  const u32 records = 40;  // the header, padded to 8 bytes
  // Sized for header and records at once, so the put calls have room. Bytes that are not written,
  // such as the second word of each reference, stay 0.
  std::vector<u8> bytes(records + (u64)count * PARTICLE_EMITTER_RECORD_SIZE, 0);
  std::vector<pending_text_t> texts;
  texts.push_back({PFX_HEAD_EFFECT_NAME, source_text(root, "effect_name", "untitled")});
  put_u32(bytes, PFX_HEAD_NUM_EMITTERS, (u32)count);
  put_f32(bytes, PFX_HEAD_X, json_ref_as_float(json_ref_at_key(root, "x"), 0));
  put_f32(bytes, PFX_HEAD_Y, json_ref_as_float(json_ref_at_key(root, "y"), 0));
  put_f32(bytes, PFX_HEAD_Z, json_ref_as_float(json_ref_at_key(root, "z"), 0));
  bytes[PFX_HEAD_DRAW_ISOMETRIC] = json_ref_as_bool(json_ref_at_key(root, "draw_isometric"), 0) ? 1 : 0;
  bytes[PFX_HEAD_DRAW_BRAWLER] = json_ref_as_bool(json_ref_at_key(root, "draw_brawler"), 0) ? 1 : 0;
  bytes[PFX_HEAD_DRAW_3D] = json_ref_as_bool(json_ref_at_key(root, "draw_3d"), 0) ? 1 : 0;
  // The offset counts from the field itself, not from the start of the payload.
  put_u32(bytes, PFX_HEAD_EMITTERS, records - PFX_HEAD_EMITTERS);
  for (i32 e = 0; e < count; ++e) {
    // An emitter beyond the array's end takes every default.
    json_ref_t object = e < json_ref_size(emitters) ? json_ref_at_index(emitters, e) : json_ref_t{nullptr, -1};
    write_emitter(bytes, records + (u32)e * PARTICLE_EMITTER_RECORD_SIZE, object, &texts);
  }
  for (const pending_text_t& t : texts) {
    // The current end is where this text will start, so the offset must be written before the
    // insert. A reference at 48 in a payload of 1000 bytes gets 952.
    put_u32(bytes, t.reference, (u32)(bytes.size() - t.reference));
    bytes.insert(bytes.end(), t.text.begin(), t.text.end());
    bytes.push_back(0);
  }
  while (bytes.size() % 8) bytes.push_back(0);

  char reason[96];
  // Checks the finished payload before it is wrapped, so *out is still empty when the effect is
  // refused.
  if (!particle_effect_check(bytes.data(), (u32)bytes.size(), reason, sizeof reason)) {
    *error = std::string("the game would refuse it: ") + reason;
    return false;
  }
  if (!xbd_writer_write(XBD_TAG_PARTICLE_EFFECT, bytes.data(), bytes.size(), out)) {
    *error = "too large for an .xbd file";
    return false;
  }
  return true;
}

bool particle_effect_from_text(const std::string& text, std::vector<u8>* out, std::string* error) {
  // The size asked for grows with the text: 1000 bytes of JSON ask for 65536 + 64000 = 129536.
  json_ref_t holder = json_ref_create((u32)(64 * 1024 + 64 * text.size()));
  if (!holder.doc || json_doc_parse(holder.doc, text.c_str(), (i32)text.size()) != 0) {
    json_ref_destroy(&holder);
    *error = "not valid JSON";
    return false;
  }
  bool written = particle_effect_from_json(holder, out, error);
  // Destroyed only after packing, because the references that particle_effect_from_json reads
  // belong to this document.
  json_ref_destroy(&holder);
  return written;
}
