// The level table writer.
#include "asset_writers/level_table_writer.h"

#include <stddef.h>
#include <string.h>

#include <map>
#include <set>

#include "asset_writers/xbd_writer.h"
#include "core/hash.h"

// Byte sizes and offsets of the table. A record holds four text references 8 bytes apart from
// offset 4, the S-rank time at 36 and six flag bytes at 40 to 45; bytes 46 and 47 stay zero and
// fill it up to 48.
enum : u32 {
  LEVEL_WRITER_HEAD_SIZE = 40,
  LEVEL_WRITER_STORY_ENTRY_SIZE = 8,
  LEVEL_WRITER_RECORD_SIZE = 48,
  LEVEL_WRITER_TEXT_FIELDS = 4,  // title_key, file_name, save_picture, music at 4, 12, 20, 28
  LEVEL_WRITER_SRANK_AT = 36,
  LEVEL_WRITER_FLAGS_AT = 40,
  LEVEL_WRITER_SRANK_MAX = 1u << 24,
  LEVEL_WRITER_STORY_MAX = 50,  // the story positions the game keeps per-level contents for
};

// Brawler intro levels that have an id but no name the game can start them by.
static const char* const LEVEL_WRITER_UNNAMED[] = {"BRAWLER_LEVEL_AMUSEMENT_PARK_INTRO", "BRAWLER_LEVEL_INDUSTRIAL_INTRO",
                                                   "BRAWLER_LEVEL_VELMO_BAR_INTRO", "BRAWLER_LEVEL_SERRAKAR_INTRO"};

// The smallest power of two that holds `count` keys at half load or less.
static u32 level_writer_slot_count(u32 count) {
  // For 3 keys the loop needs at least 6 and goes 2, 4, 8; for 1 key it stays at 2. With at least
  // half the slots free, a probe always meets an empty slot and ends.
  u32 slots = 2;
  while (slots < 2 * (u64)count) slots *= 2;
  return slots;
}

// The position of `text` in the payload, appending it the first time it is asked for.
static u32 level_writer_text(xbd_payload_t* p, std::map<std::string, u32>* texts, const char* text) {
  auto found = texts->find(text);
  if (found != texts->end()) return found->second;
  // The + 1 stores the closing zero as well. Texts are shared by content, so two levels with the
  // same music refer to one copy.
  u32 at = xbd_payload_bytes(p, text, (u32)strlen(text) + 1);
  texts->emplace(text, at);
  return at;
}

// Always returns false, so a check can set the reason and leave in one statement.
static bool level_writer_fail(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

// Checks the levels and the story first and builds the bytes only afterwards. A record does not
// refer to its level's name: a level is found by the hash of its name, while the story refers to
// names as text.
bool level_table_write(const level_row_t* levels, u32 level_count, const char* const* story, u32 story_count,
                       std::vector<u8>* out, std::string* error) {
  out->clear();
  if (level_count == 0) return level_writer_fail(error, "the table has no levels");
  // The 64-bit products cannot wrap. Half the payload is left for the rest: the two slot arrays
  // take less than 32 bytes a level, and the texts are measured only by the final write.
  if ((u64)level_count * LEVEL_WRITER_RECORD_SIZE + (u64)story_count * LEVEL_WRITER_STORY_ENTRY_SIZE >
      XBD_MAX_PAYLOAD / 2) {
    return level_writer_fail(error, "the table is too large");
  }

  // Keys and their slots: linear probing from hash & (slots - 1), as the game looks them up.
  const u32 slots = level_writer_slot_count(level_count);
  // Key 0 marks a free slot and record -1 goes with it; both arrays are indexed by the same slot.
  std::vector<u32> keys(slots, 0);
  std::vector<i32> slot_record(slots, -1);
  std::map<std::string, u32> record_of;
  for (u32 i = 0; i < level_count; ++i) {
    const level_row_t& l = levels[i];
    if (!l.name || !l.title_key || !l.file_name || !l.save_picture || !l.music) {
      return level_writer_fail(error, "level " + std::to_string(i) + " lacks a text");
    }
    const u32 key = hash_name(l.name);
    if (key == 0) return level_writer_fail(error, "level " + std::to_string(i) + ": its name is empty (hash 0)");
    // Tested before the hash, so an equal key in the probe below means two different names.
    if (!record_of.emplace(l.name, i).second) {
      return level_writer_fail(error, std::string("the level \"") + l.name + "\" is given twice");
    }
    // With 8 slots the mask is 7, so a hash of 21 starts at slot 5; if that is taken, the probe
    // tries 6, 7 and then wraps to 0.
    u32 slot = key & (slots - 1);
    while (keys[slot] != 0) {
      if (keys[slot] == key) {
        return level_writer_fail(error, std::string("the level \"") + l.name + "\" shares its hash with \"" +
                                            levels[slot_record[slot]].name + "\"");
      }
      slot = (slot + 1) & (slots - 1);
    }
    keys[slot] = key;
    slot_record[slot] = (i32)i;
  }
  if (story_count == 0 || story_count > LEVEL_WRITER_STORY_MAX) {
    return level_writer_fail(error, "the story must have 1 to 50 entries, not " + std::to_string(story_count));
  }
  // Runs after the level loop because record_of must hold every level before the entries are
  // looked up.
  for (u32 i = 0; i < story_count; ++i) {
    const std::string entry = "story entry " + std::to_string(i);
    // The null test comes first, as building a std::string from a null pointer is undefined.
    if (!story[i] || record_of.find(story[i]) == record_of.end()) {
      return level_writer_fail(error, entry + " names the level \"" + (story[i] ? story[i] : "") +
                                          "\", which has no record");
    }
    if (strncmp(story[i], "BRAWL", 5) != 0 && strncmp(story[i], "SUPER", 5) != 0) {
      return level_writer_fail(error, entry + " (\"" + story[i] + "\") is neither a brawler nor a vehicle level");
    }
    for (const char* unnamed : LEVEL_WRITER_UNNAMED) {
      if (strcmp(story[i], unnamed) == 0) {
        return level_writer_fail(error, entry + " (\"" + story[i] + "\") is an intro level the game cannot start");
      }
    }
  }

  xbd_payload_t p;
  p.bytes.resize(LEVEL_WRITER_HEAD_SIZE, 0);
  xbd_payload_patch_u32(&p, 4, story_count);
  xbd_payload_patch_u32(&p, 12, slots);
  const u32 story_at = LEVEL_WRITER_HEAD_SIZE;
  p.bytes.resize(story_at + (u64)story_count * LEVEL_WRITER_STORY_ENTRY_SIZE, 0);
  const u32 keys_at = xbd_payload_bytes(&p, keys.data(), slots * 4);
  const u32 slot_record_at = xbd_payload_bytes(&p, slot_record.data(), slots * 4);
  const u32 records_at = (u32)p.bytes.size();
  p.bytes.resize(records_at + (u64)level_count * LEVEL_WRITER_RECORD_SIZE, 0);
  // Parts are remembered as offsets, not pointers, because p.bytes may move in memory each time it
  // grows.
  xbd_payload_patch_self(&p, 0, story_at);
  xbd_payload_patch_self(&p, 8, keys_at);
  xbd_payload_patch_self(&p, 16, slot_record_at);
  xbd_payload_patch_self(&p, 32, records_at);

  std::map<std::string, u32> texts;
  for (u32 i = 0; i < level_count; ++i) {
    const level_row_t& l = levels[i];
    const u32 record = records_at + i * LEVEL_WRITER_RECORD_SIZE;
    const char* const fields[LEVEL_WRITER_TEXT_FIELDS] = {l.title_key, l.file_name, l.save_picture, l.music};
    for (u32 f = 0; f < LEVEL_WRITER_TEXT_FIELDS; ++f) {
      // The text is appended before the patch is made, since arguments are evaluated first. Fields
      // 0 to 3 land at record offsets 4, 12, 20 and 28.
      xbd_payload_patch_self(&p, record + 4 + 8 * f, level_writer_text(&p, &texts, fields[f]));
    }
    xbd_payload_patch_u32(&p, record + LEVEL_WRITER_SRANK_AT, l.srank_time);
    const u8 flags[6] = {l.has_goals, l.is_hub, l.is_checkpoint, l.is_stage_start, l.resets_stage_time, l.is_extra};
    // Any nonzero flag is stored as 1. The order of flags[] fixes which byte each one gets, so it
    // must not change.
    for (u32 f = 0; f < 6; ++f) p.bytes[record + LEVEL_WRITER_FLAGS_AT + f] = flags[f] ? 1 : 0;
  }
  for (u32 i = 0; i < story_count; ++i) {
    xbd_payload_patch_self(&p, story_at + i * LEVEL_WRITER_STORY_ENTRY_SIZE, level_writer_text(&p, &texts, story[i]));
  }
  if (!xbd_writer_write(XBD_TAG_LEVEL_TABLE, p.bytes.data(), p.bytes.size(), out)) {
    return level_writer_fail(error, "the table is too large");
  }
  return true;
}

// ---- the source -------------------------------------------------------------------------

static u32 level_source_kind(json_ref_t ref) {
  // A negative node index means the member is absent. That gives kind 0, so the callers' type
  // checks also catch missing members.
  const json_node_t* node = ref.node < 0 ? nullptr : json_doc_node(ref.doc, ref.node);
  return node ? node->kind : 0;
}

// Reads one level object into *row (its texts point into the document).
static bool level_source_row(json_ref_t item, u32 index, level_row_t* row, std::string* error) {
  const std::string which = "level " + std::to_string(index);
  if (level_source_kind(item) != JSON_OBJECT) return level_writer_fail(error, which + " is not an object");
  const char* const TEXTS[] = {"name", "title_key", "file_name", "save_picture", "music"};
  // Runs parallel to TEXTS: entry t of one names the member that fills entry t of the other.
  const char** const text_fields[] = {&row->name, &row->title_key, &row->file_name, &row->save_picture, &row->music};
  for (u32 t = 0; t < 5; ++t) {
    json_ref_t member = json_ref_at_key(item, TEXTS[t]);
    if (level_source_kind(member) != JSON_STRING) {
      return level_writer_fail(error, which + ": \"" + TEXTS[t] + "\" must be a text");
    }
    *text_fields[t] = json_ref_as_string(member, "");
  }
  const std::string named = which + " (\"" + row->name + "\")";
  // S-rank times are whole frames up to 2^24, some 77 hours.
  json_ref_t srank = json_ref_at_key(item, "srank_time");
  const u32 srank_kind = level_source_kind(srank);
  const json_node_t* srank_node =
      srank_kind == JSON_FLOAT || srank_kind == JSON_INT ? json_doc_node(srank.doc, srank.node) : nullptr;
  // The whole and the floating value must agree, so 3600.0 passes and 3600.5 does not. Up to 2^24
  // a 32-bit float holds every whole number exactly, so the comparison is exact over the allowed
  // range.
  if (!srank_node || srank_node->number.integer < 0 || srank_node->number.integer > LEVEL_WRITER_SRANK_MAX ||
      (f32)srank_node->number.integer != srank_node->number.value) {
    return level_writer_fail(error, named + ": \"srank_time\" must be a whole number of frames from 0 to 16777216");
  }
  row->srank_time = (u32)srank_node->number.integer;
  const char* const FLAGS[] = {"has_goals",         "is_hub",  "is_checkpoint", "is_stage_start",
                               "resets_stage_time", "is_extra"};
  u8* const flag_fields[] = {&row->has_goals,         &row->is_hub,  &row->is_checkpoint, &row->is_stage_start,
                             &row->resets_stage_time, &row->is_extra};
  for (u32 f = 0; f < 6; ++f) {
    json_ref_t member = json_ref_at_key(item, FLAGS[f]);
    // A flag left out of the source is false, because the caller has zeroed the row.
    if (member.node < 0) continue;
    if (level_source_kind(member) != JSON_BOOL) {
      return level_writer_fail(error, named + ": \"" + FLAGS[f] + "\" must be true or false");
    }
    *flag_fields[f] = json_ref_as_bool(member, 0);
  }
  return true;
}

// The rows and the story only borrow their texts from the JSON document, so it must stay alive
// until this returns. Only shapes and types are checked here; names, duplicates and the length of
// the story are left to level_table_write.
bool level_table_from_json(json_ref_t root, std::vector<u8>* out, std::string* error) {
  out->clear();
  json_ref_t list = json_ref_at_key(root, "levels");
  if (level_source_kind(list) != JSON_ARRAY || json_ref_size(list) == 0) {
    return level_writer_fail(error, "\"levels\" must be an array with at least one level");
  }
  json_ref_t story_list = json_ref_at_key(root, "story");
  if (level_source_kind(story_list) != JSON_ARRAY) return level_writer_fail(error, "\"story\" must be an array");

  std::vector<level_row_t> rows((u64)json_ref_size(list));
  for (u32 i = 0; i < rows.size(); ++i) {
    rows[i] = {};
    if (!level_source_row(json_ref_at_index(list, (i32)i), i, &rows[i], error)) return false;
  }
  std::vector<const char*> story((u64)json_ref_size(story_list));
  for (u32 i = 0; i < story.size(); ++i) {
    json_ref_t entry = json_ref_at_index(story_list, (i32)i);
    if (level_source_kind(entry) != JSON_STRING) {
      return level_writer_fail(error, "story entry " + std::to_string(i) + " must be a level id name");
    }
    story[i] = json_ref_as_string(entry, "");
  }
  return level_table_write(rows.data(), (u32)rows.size(), story.data(), (u32)story.size(), out, error);
}
