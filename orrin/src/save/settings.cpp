#include "save/settings.h"

#include <stdio.h>
#include <string.h>

#include "core/allocator.h"
#include "data/json.h"
#include "draw/draw.h"
#include "gfx/gfx.h"
#include "hud/hud.h"
#include "level/level_table.h"
#include "online/netplay.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "save_data/save_data.h"
#include "shell/app_language.h"
#include "shell/crt.h"
#include "shell/debug_window.h"
#include "shell/game_init.h"
#include "shell/game_log.h"
#include "sound/music.h"
#include "state/game_state.h"

const char k_settings_file[] = "orrin_settings.json";
const char k_backup_file[] = "orrin_backup.json";

json_doc_t* s_settings_doc;

settings_validate_fn s_settings_validate = settings_validate_document;

namespace {

// A refused file's bytes on their way to a name of their own beside it
// ("orrin_settings.refused-<n>.json"), written only where no file is, so
// that no refusal overwrites an earlier one.
struct settings_keep_t {
  const char* source;  // k_settings_file or k_backup_file; null when idle
  u8* bytes;           // null: the file itself is renamed (one too large to read)
  u32 size;
  u32 number;          // of the name being tried
  char why[SETTINGS_MESSAGE_CAPACITY];  // what the message says befell the file
};

struct settings_io_t {
  save_data_api_t* service;
  json_doc_t* scratch;  // a file is parsed here first and validated before it becomes the document
  u8 write_failed;      // the last settings write failed; logged once until one succeeds
  u8 room_logged;       // a setter found the document full; logged once
  u32 emptied_slots;    // the slots the last taken file held broken, emptied in it
  u32 mending_slots;    // slots of the taken settings file that the backup may hold whole
  u32 refused_options;  // options of the last taken file refused, their fallbacks taken
  char why[SETTINGS_REASON_CAPACITY];  // why the last file was refused, or what of it was emptied
  settings_keep_t keep[2];  // the settings file's, the backup's
};
settings_io_t s_io;

json_ref_t root() { return json_ref_t{s_settings_doc, 0}; }

const json_node_t* node_of(json_ref_t ref) {
  return ref.doc && ref.node >= 0 ? json_doc_node(ref.doc, ref.node) : nullptr;
}

u32 kind_of(json_ref_t ref) {
  const json_node_t* node = node_of(ref);
  return node ? node->kind : 0;
}

void read_request(const char* name, u32 tag) {
  if (!s_io.service) return;
  save_data_read_request_t request = {name, tag, SETTINGS_FILE_CAP};
  save_data_read(s_io.service, &request);
}

void write_document(const char* name, u32 tag) {
  if (!s_io.service || !s_settings_doc) return;
  static char text[SETTINGS_TEXT_CAPACITY];
  i32 n = json_doc_write(s_settings_doc, text, (i32)sizeof text);
  if (n >= (i32)sizeof text) {
    // Never a cut file: the one on disk stays as it was.
    LOG_ERROR(g_log_game, "%s not written: the settings text does not fit in %u bytes", name,
              (u32)SETTINGS_TEXT_CAPACITY);
    return;
  }
  if (n <= 1) return;  // empty
  save_data_write_request_t request = {name, text, (u32)(n - 1), 1, tag};
  save_data_write(s_io.service, &request);
}

// Empties `*doc` (its block stays); the engine's parser merges into what a document holds.
void document_clear(json_doc_t** doc) {
  json_ref_t ref = {*doc, 0};
  json_ref_clear(&ref);
  *doc = ref.doc;
}

i32 clamp_i32(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The default CRT setting: 3 on a display at most 1280 pixels wide, else 1.
i32 default_crt_setting() { return (u32)platform_monitor_size() <= 1280 ? 3 : 1; }

// The locales of the language setting's indices 0-4.
const char* const k_language_locales[] = {"en-us", "fr-fr", "it-it", "de-de", "es-es"};

void empty_slot_fill(json_ref_t slot) {
  settings_set_bool(slot, "game_finished", 0);
  settings_set_int(slot, "game_progress", 0);
  settings_set_int(slot, "game_progress_max", 0);
  settings_set_int(slot, "game_checkpoint", 0);
  settings_set_int(slot, "game_difficulty", 1);
  settings_set_int(slot, "remaining_continues", 0);
  settings_set_int(slot, "secrets_collectables", 0);
  settings_set_int(slot, "secrets_lost_npcs", 0);
  settings_set_int(slot, "game_time", 0);
}

// ---- validation ---------------------------------------------------------------------

enum : i64 { RULE_STORY = -1 };  // as the upper bound: the story list's last position

// A member's rule: a boolean, or a whole number (as the game writes them:
// 5.5 and "5" are refused) within lo..hi.
struct member_rule_t {
  const char* key;
  u32 kind;  // JSON_BOOL or JSON_INT
  i64 lo, hi;
};

const member_rule_t k_slot_rules[] = {
    {"game_finished", JSON_BOOL, 0, 1},
    {"game_progress", JSON_INT, 0, RULE_STORY},
    {"game_progress_max", JSON_INT, 0, RULE_STORY},
    {"game_checkpoint", JSON_INT, 0, RULE_STORY},
    {"game_difficulty", JSON_INT, 0, 3},
    {"remaining_continues", JSON_INT, 0, 100},
    {"secrets_collectables", JSON_INT, 0, SETTINGS_INT_MAX},
    {"secrets_lost_npcs", JSON_INT, 0, SETTINGS_INT_MAX},
    {"game_time", JSON_INT, 0, SETTINGS_INT_MAX},
};

// The options' rules, and the value each takes when its own is refused.
struct option_rule_t {
  member_rule_t rule;
  i32 fallback;  // -2: the CRT setting's default for the display
};

const option_rule_t k_option_rules[] = {
    {{"show_tutorial_prompt", JSON_BOOL, 0, 1}, 1},
    {{"headache_unlocked", JSON_BOOL, 0, 1}, 0},
    {{"music_setting", JSON_INT, 0, 10}, 10},
    {{"rumble_setting", JSON_INT, 0, 1}, 1},
    {{"arcade_parts", JSON_INT, 0, SETTINGS_INT_MAX}, 0},
    {{"fullscreen_mode", JSON_BOOL, 0, 1}, 1},
    {{"window_resolution_scale", JSON_INT, 1, 4}, 3},
    {{"crt_setting", JSON_INT, 0, CRT_PRESET_COUNT - 1}, -2},
    {{"language", JSON_INT, -1, 4}, -1},
    {{"vigilors_played", JSON_INT, 0, 63}, 0},
    {{"level_quick_load", JSON_BOOL, 0, 1}, 0},
};

// The reader makes every number a float beside its integer: a whole number's
// integer is its value (5.5 keeps 5 beside 5.5).
bool is_whole(json_ref_t member) {
  return settings_is_number(member) && (f32)node_of(member)->number.integer == node_of(member)->number.value;
}

// Whether `member` follows `rule` (`hi` already resolved); what it is otherwise into `why`, after `where`.
bool member_follows(json_ref_t member, const member_rule_t& rule, i64 hi, const char* where, char* why, u32 size) {
  const bool whole = rule.kind == JSON_INT && is_whole(member);
  if (whole && node_of(member)->number.integer >= rule.lo && node_of(member)->number.integer <= hi) return true;
  if (rule.kind == JSON_BOOL && kind_of(member) == JSON_BOOL) return true;
  if (whole) {
    const i64 v = node_of(member)->number.integer;
    if (hi == SETTINGS_INT_MAX && v < 0) {
      snprintf(why, size, "%s\"%s\" is %lld, below 0", where, rule.key, (long long)v);
    } else {
      snprintf(why, size, "%s\"%s\" is %lld, outside %lld..%lld", where, rule.key, (long long)v, (long long)rule.lo,
               (long long)hi);
    }
  } else if (rule.kind == JSON_BOOL) {
    snprintf(why, size, "%s\"%s\" is not true or false", where, rule.key);
  } else {
    snprintf(why, size, "%s\"%s\" is not a whole number %lld..%lld", where, rule.key, (long long)rule.lo,
             (long long)hi);
  }
  return false;
}

const char* const k_present_root_keys[] = {
    "show_tutorial_prompt",    "headache_unlocked", "music_setting", "rumble_setting", "arcade_parts",
    "fullscreen_mode",         "crt_setting",       "language",      "vigilors_played", "window_resolution_scale",
};

// Whether slot `index` follows every slot rule; the first rule it breaks goes into `why`.
bool slot_follows(json_ref_t slot, i32 index, i64 story_last, char* why, u32 size) {
  if (kind_of(slot) != JSON_OBJECT) {
    snprintf(why, size, "slot %d is not an object", index);
    return false;
  }
  char where[16];
  snprintf(where, sizeof where, "slot %d: ", index);
  for (const member_rule_t& rule : k_slot_rules) {
    json_ref_t member = json_ref_at_key(slot, rule.key);
    if (member.node < 0) {
      snprintf(why, size, "slot %d: \"%s\" is missing", index, rule.key);
      return false;
    }
    if (!member_follows(member, rule, rule.hi == RULE_STORY ? story_last : rule.hi, where, why, size)) return false;
  }
  return true;
}

// Checks `doc` against the rules of the settings and its four slots. False
// when the document as a whole breaks them (the first fault in `why`); true
// otherwise, with the slots that break them in *broken_slots (the first
// one's fault in `why`).
bool document_check(const json_doc_t* doc, char* why, u32 size, u32* broken_slots) {
  *broken_slots = 0;
  json_ref_t r = {const_cast<json_doc_t*>(doc), 0};
  if (!doc || kind_of(r) != JSON_OBJECT) {
    snprintf(why, size, "it is not an object");
    return false;
  }
  for (const char* key : k_present_root_keys) {
    if (json_ref_at_key(r, key).node >= 0) continue;
    snprintf(why, size, "\"%s\" is missing", key);
    return false;
  }
  json_ref_t heroes = json_ref_at_key(r, "num_unlocked_vigilors");
  if (!settings_is_number(heroes)) {
    snprintf(why, size, "\"num_unlocked_vigilors\" is %s", heroes.node < 0 ? "missing" : "not a number");
    return false;
  }
  const i64 unlocked = node_of(heroes)->number.integer;
  if (unlocked != 5 && unlocked != 6) {
    snprintf(why, size, "\"num_unlocked_vigilors\" is %lld, not 5 or 6", (long long)unlocked);
    return false;
  }
  json_ref_t slots = json_ref_at_key(r, "slots");
  const u32 kind = kind_of(slots);
  if ((kind != JSON_ARRAY && kind != JSON_OBJECT) || json_ref_size(slots) != (i32)SETTINGS_SLOT_COUNT) {
    snprintf(why, size, "\"slots\" does not hold %u entries", (u32)SETTINGS_SLOT_COUNT);
    return false;
  }
  const i64 last = (i64)level_story_count(&s_level_table) - 1;
  for (i32 i = SETTINGS_SLOT_COUNT - 1; i >= 0; --i) {  // the first broken slot's fault is the one kept
    if (!slot_follows(json_ref_at_index(slots, i), i, last, why, size)) *broken_slots |= 1u << i;
  }
  return true;
}

// The reader skips true, false and null array elements, so "slots": [null,
// {...}, {...}, {...}] reads as three slots and would cost the whole file.
// Where the text's own "slots" array holds four elements, each skipped one
// gets its keyword as a string in its place: a slot that is not an object,
// emptied alone.
void slots_restore_skipped(json_doc_t* doc, const void* text, u32 size) {
  json_ref_t slots = json_ref_at_key(json_ref_t{doc, 0}, "slots");
  if (kind_of(slots) != JSON_ARRAY || json_ref_size(slots) >= (i32)SETTINGS_SLOT_COUNT) return;
  json_token_doc_t tokens = {};
  if (json_parse(&tokens, (const char*)text, size) != 0) return;
  const json_token_t* t = tokens.tokens;
  const i32 top = t[0].kind == JSON_TOKEN_OBJECT ? 0 : 1;
  i32 array = -1;  // the last "slots" member's value, as the reader keeps the last
  for (i32 i = top + 1; i + 1 < tokens.count; ++i) {
    if (t[i].parent != top || t[i].kind != JSON_TOKEN_STRING || t[i].end - t[i].start != 5) continue;
    if (memcmp(tokens.text + t[i].start, "slots", 5) == 0) array = i + 1;
  }
  if (array >= 0 && t[array].kind == JSON_TOKEN_ARRAY && t[array].size == (i32)SETTINGS_SLOT_COUNT) {
    i32 position = 0;
    for (i32 j = array + 1; j < tokens.count && position < (i32)SETTINGS_SLOT_COUNT; ++j) {
      if (t[j].parent != array) continue;
      const char first = tokens.text[t[j].start];
      if (t[j].kind == JSON_TOKEN_PRIMITIVE && (first == 'n' || first == 't' || first == 'f')) {
        char keyword[8];
        snprintf(keyword, sizeof keyword, "%.*s", (int)(t[j].end - t[j].start), tokens.text + t[j].start);
        json_doc_array_insert(doc, slots.node, position, json_doc_new_string(doc, keyword));
      }
      ++position;
    }
  }
  json_token_doc_release(&tokens);
}

// A copy of node `from` of `source`, its subtree with it, as a new unattached
// node of `doc`; -1 when `doc` has no room (nothing of the copy stays).
i32 node_copy(json_doc_t* doc, const json_doc_t* source, i32 from) {
  const json_node_t* n = json_doc_node(source, from);
  const i32 made = n->kind == JSON_STRING ? json_doc_new_string(doc, n->string.text) : json_doc_new_node(doc, n->kind);
  if (made < 0) return -1;
  json_node_t* copy = json_doc_node(doc, made);
  if (n->kind == JSON_INT || n->kind == JSON_FLOAT) copy->number = n->number;
  if (n->kind == JSON_BOOL) copy->boolean = n->boolean;
  if (n->kind != JSON_OBJECT && n->kind != JSON_ARRAY) return made;
  i32 last = -1;
  for (i32 child = n->container.first; child >= 0; child = json_doc_node(source, child)->next) {
    const i32 element = node_copy(doc, source, child);
    const json_node_t* original = json_doc_node(source, child);
    if (element >= 0 && original->name) {
      json_node_t* named = json_doc_node(doc, element);
      named->hash = original->hash;
      named->name = json_doc_strdup(doc, original->name, (i32)strlen(original->name));
    }
    if (element < 0 || json_doc_insert_after(doc, made, last, element) < 0) {
      if (element >= 0) json_doc_free_node(doc, element, false);
      json_doc_free_node(doc, made, false);
      return -1;
    }
    last = element;
  }
  return made;
}

// Each option of `doc` that breaks its rule takes its fallback in place:
// a refused value costs that value alone. The count refused; the first
// one's fault into `why` when `why` is still empty.
u32 options_refuse(json_doc_t* doc, char* why, u32 size) {
  const json_ref_t r = {doc, 0};
  u32 refused = 0;
  for (const option_rule_t& option : k_option_rules) {
    const json_ref_t member = json_ref_at_key(r, option.rule.key);
    char fault[SETTINGS_REASON_CAPACITY];
    if (member.node < 0 || member_follows(member, option.rule, option.rule.hi, "", fault, sizeof fault)) continue;
    if (!refused++ && !why[0]) snprintf(why, size, "%s", fault);
    const i32 fallback = option.fallback == -2 ? default_crt_setting() : option.fallback;
    const json_ref_t set = option.rule.kind == JSON_BOOL ? json_ref_set_bool(r, option.rule.key, (u8)fallback)
                                                         : json_ref_set_int(r, option.rule.key, fallback);
    if (set.node < 0) settings_log_no_room(option.rule.key);
  }
  return refused;
}

// ---- slots ---------------------------------------------------------------------------

// "slots" with four objects: the array is created when missing (or of another
// kind) and empty objects are appended until there are four. Node -1 when the
// document has no room.
json_ref_t slots_make() {
  json_ref_t slots = json_ref_at_key(root(), "slots");
  const u32 kind = kind_of(slots);
  if (kind != JSON_ARRAY && kind != JSON_OBJECT) slots = json_ref_add_array(root(), "slots");
  if (slots.node < 0) {
    settings_log_no_room("slots");
    return slots;
  }
  for (i32 i = json_ref_size(slots); i < (i32)SETTINGS_SLOT_COUNT; ++i) {
    char name[24];  // members of an object need names of their own
    snprintf(name, sizeof name, "slot_%d", i);
    i32 added = kind_of(slots) == JSON_ARRAY ? json_doc_array_add_object(s_settings_doc, slots.node)
                                             : json_doc_object_add_object(s_settings_doc, slots.node, name);
    if (added < 0) {
      settings_log_no_room("slots");
      return json_ref_t{s_settings_doc, -1};
    }
  }
  return slots;
}

// `entry` of `slots` replaced in its place by the unattached node `made`,
// under the same name.
json_ref_t entry_replace(json_ref_t slots, json_ref_t entry, i32 made) {
  json_doc_t* doc = entry.doc;
  const json_node_t* old = node_of(entry);
  json_node_t* node = json_doc_node(doc, made);
  node->hash = old->hash;
  node->name = old->name ? json_doc_strdup(doc, old->name, (i32)strlen(old->name)) : nullptr;
  const i32 before = old->prev;
  json_doc_free_node(doc, entry.node, false);
  return json_ref_t{doc, json_doc_insert_after(doc, slots.node, before, made)};
}

// The same with an empty object; node -1 when the document has no room (the entry then stays).
json_ref_t entry_replace_with_object(json_ref_t slots, json_ref_t entry) {
  const i32 object = json_doc_new_node(entry.doc, JSON_OBJECT);
  if (object < 0) {
    settings_log_no_room("slots");
    return json_ref_t{entry.doc, -1};
  }
  return entry_replace(slots, entry, object);
}

// Entry `slot` of "slots" made an object (an entry of another kind is
// replaced in its place); node -1 when it cannot be had.
json_ref_t slot_make(i32 slot) {
  json_ref_t slots = slots_make();
  json_ref_t entry = slots.node >= 0 ? json_ref_at_index(slots, slot) : slots;
  if (entry.node < 0 || kind_of(entry) == JSON_OBJECT) return entry;
  return entry_replace_with_object(slots, entry);
}

i32 story_last() {
  const u32 count = level_story_count(&s_level_table);
  return count ? (i32)count - 1 : 0;
}

// A frame count as the document keeps it: at most 2,147,483,647.
i32 clamp_frames(u32 frames) { return frames > (u32)SETTINGS_INT_MAX ? (i32)SETTINGS_INT_MAX : (i32)frames; }

bool slot_in_range(i32 slot) { return slot >= 0 && slot < (i32)SETTINGS_SLOT_COUNT; }

// ---- refused files -----------------------------------------------------------------

enum : u32 { KEEP_NAMES = 100 };  // names tried for one refused file before it is given up

settings_keep_t* keep_of(u32 tag) {
  return tag == SETTINGS_TAG_KEEP ? &s_io.keep[0] : tag == SETTINGS_TAG_KEEP_BACKUP ? &s_io.keep[1] : nullptr;
}

void keep_name(const settings_keep_t* keep, char* name, u32 size) {
  const char* dot = strrchr(keep->source, '.');
  snprintf(name, size, "%.*s.refused-%u.json", (int)(dot - keep->source), keep->source, keep->number);
}

void keep_write(settings_keep_t* keep, u32 tag) {
  char name[SAVE_DATA_NAME_CAPACITY];
  keep_name(keep, name, sizeof name);
  if (!keep->bytes) {
    save_data_rename_request_t request = {keep->source, name, tag};
    save_data_rename(s_io.service, &request);
    return;
  }
  save_data_write_request_t request = {name, keep->bytes, keep->size, 0, tag};
  save_data_write(s_io.service, &request);
}

void keep_end(settings_keep_t* keep) {
  if (keep->bytes) allocator_free(&g_default_allocator, keep->bytes);
  *keep = {};
}

// Keeps the file `source` as it was beside the new one under a name of its
// own: its bytes as read (`data`), or, without them, the file itself renamed.
// The message, `what` befell the file and where it went, follows once the
// name is known.
void keep_refused(const char* source, const void* data, u32 size, const char* what) {
  const u32 tag = source == k_settings_file ? SETTINGS_TAG_KEEP : SETTINGS_TAG_KEEP_BACKUP;
  settings_keep_t* keep = keep_of(tag);
  if (keep->source) {
    LOG_WARN(g_log_game, "%s %s; not kept, as the file refused before it is still being kept", source, what);
    return;
  }
  snprintf(keep->why, sizeof keep->why, "%s", what);
  if (data) keep->bytes = size <= 0x7FFFFFFF ? (u8*)allocator_alloc(&g_default_allocator, (i32)size, 8) : nullptr;
  if (!s_io.service || (data && !keep->bytes)) {
    LOG_WARN(g_log_game, "%s %s; the file as it was could not be kept", source, keep->why);
    keep_end(keep);
    return;
  }
  if (data) memcpy(keep->bytes, data, size);
  keep->source = source;
  keep->size = size;
  keep->number = 1;
  keep_write(keep, tag);
}

// The keeping write finished: the message, or the next name when this one is taken.
void keep_written(u32 tag, i32 result) {
  settings_keep_t* keep = keep_of(tag);
  if (!keep->source) return;
  char name[SAVE_DATA_NAME_CAPACITY];
  keep_name(keep, name, sizeof name);
  if (result == SERVICE_EXISTS && keep->number < KEEP_NAMES) {
    ++keep->number;
    keep_write(keep, tag);
    return;
  }
  if (result == SERVICE_OK) {
    LOG_WARN(g_log_game, "%s %s; the file as it was is kept as %s", keep->source, keep->why, name);
  } else {
    LOG_WARN(g_log_game, "%s %s; the file as it was could not be kept (%d)", keep->source, keep->why, result);
  }
  keep_end(keep);
}

}  // namespace

// ---- document helpers ------------------------------------------------------------------

void settings_log_no_room(const char* what) {
  if (s_io.room_logged) return;
  s_io.room_logged = 1;
  LOG_ERROR(g_log_game, "the settings document has no room for \"%s\"", what);
}

json_ref_t settings_root() { return root(); }

json_ref_t settings_slot(i32 slot) {
  if (!slot_in_range(slot)) return json_ref_t{s_settings_doc, -1};
  json_ref_t entry = json_ref_at_index(json_ref_at_key(root(), "slots"), slot);
  return kind_of(entry) == JSON_OBJECT ? entry : json_ref_t{s_settings_doc, -1};
}

json_ref_t settings_slot_make(i32 slot) {
  return slot_in_range(slot) ? slot_make(slot) : json_ref_t{s_settings_doc, -1};
}

bool settings_is_number(json_ref_t ref) {
  const u32 kind = kind_of(ref);
  return kind == JSON_FLOAT || kind == JSON_INT;
}

i32 settings_read_int(json_ref_t ref, i32 fallback, i32 lo, i32 hi) {
  if (!settings_is_number(ref)) return fallback;
  const i64 v = node_of(ref)->number.integer;
  return v < lo ? lo : v > hi ? hi : (i32)v;
}

json_ref_t settings_child_object(json_ref_t parent, const char* name) {
  json_ref_t child = json_ref_at_key(parent, name);
  if (kind_of(child) == JSON_OBJECT) return child;
  if (kind_of(parent) != JSON_OBJECT) return json_ref_t{parent.doc, -1};
  child.node = json_doc_object_add_object(parent.doc, parent.node, name);
  if (child.node < 0) settings_log_no_room(name);
  return child;
}

bool settings_set_int(json_ref_t parent, const char* name, i32 value) {
  if (kind_of(parent) != JSON_OBJECT) return false;
  if (json_ref_set_int(parent, name, value).node >= 0) return true;
  settings_log_no_room(name);
  return false;
}

bool settings_set_bool(json_ref_t parent, const char* name, u8 value) {
  if (kind_of(parent) != JSON_OBJECT) return false;
  if (json_ref_set_bool(parent, name, value).node >= 0) return true;
  settings_log_no_room(name);
  return false;
}

bool settings_validate_document(const json_doc_t* doc) {
  char why[SETTINGS_REASON_CAPACITY];
  u32 broken_slots;
  return document_check(doc, why, sizeof why, &broken_slots) && broken_slots == 0;
}

bool settings_validate() { return settings_validate_document(s_settings_doc); }

// Parses a file's bytes into the cleared scratch document; when they parse and
// validate, the scratch becomes the document. Under the game's own rules a
// slot that breaks them is emptied there first when the rest of the document
// follows them: a damaged slot costs that slot alone. Nothing of a refused
// file stays; why it was refused is kept for the message.
bool settings_take(const void* data, u32 size) {
  s_io.emptied_slots = 0;
  s_io.refused_options = 0;
  snprintf(s_io.why, sizeof s_io.why, "it is empty");
  if (!data || size == 0 || size > 0x7FFFFFFF || !s_io.scratch) return false;
  document_clear(&s_io.scratch);
  if (!s_io.scratch) return false;
  bool good = json_doc_parse(s_io.scratch, (const char*)data, (i32)size) == 0;
  if (!good) snprintf(s_io.why, sizeof s_io.why, "it is not JSON");
  if (good) slots_restore_skipped(s_io.scratch, data, size);
  if (good && s_settings_validate == settings_validate_document) {
    good = document_check(s_io.scratch, s_io.why, sizeof s_io.why, &s_io.emptied_slots);
    json_ref_t slots = json_ref_at_key(json_ref_t{s_io.scratch, 0}, "slots");
    for (i32 i = 0; good && i < (i32)SETTINGS_SLOT_COUNT; ++i) {
      if (!(s_io.emptied_slots >> i & 1)) continue;
      json_ref_t emptied = entry_replace_with_object(slots, json_ref_at_index(slots, i));
      good = emptied.node >= 0;
      if (good) empty_slot_fill(emptied);
    }
    if (good && !s_io.emptied_slots) s_io.why[0] = '\0';
    if (good) s_io.refused_options = options_refuse(s_io.scratch, s_io.why, sizeof s_io.why);
  }
  if (good && !s_settings_validate(s_io.scratch)) {
    good = false;
    snprintf(s_io.why, sizeof s_io.why, "it does not follow the settings rules");
  }
  if (!good) {
    s_io.emptied_slots = 0;
    s_io.refused_options = 0;
    document_clear(&s_io.scratch);
    return false;
  }
  json_doc_t* taken = s_io.scratch;
  s_io.scratch = s_settings_doc;
  s_settings_doc = taken;
  if (s_io.scratch) document_clear(&s_io.scratch);
  return true;
}

void settings_bind_service(save_data_api_t* service) {
  s_io.service = service;
  if (!s_settings_doc) s_settings_doc = json_doc_create(SETTINGS_DOC_BYTES, nullptr);
  if (!s_io.scratch) s_io.scratch = json_doc_create(SETTINGS_DOC_BYTES, nullptr);
}

void settings_read_request() { read_request(k_settings_file, SETTINGS_TAG_READ); }

void settings_save() { write_document(k_settings_file, SETTINGS_TAG_WRITE); }

void settings_save_backup() { write_document(k_backup_file, SETTINGS_TAG_BACKUP); }

void settings_schedule_save() { s_save_countdown = SETTINGS_SAVE_DELAY; }

// What befell a file that was read: "was refused (<why>) and <then>", or the
// slots emptied and the options refused in it; "" when it was taken whole.
void read_outcome(bool taken, const char* then, char* what, u32 size) {
  what[0] = '\0';
  if (!taken) {
    snprintf(what, size, "was refused (%s) and %s", s_io.why, then);
    return;
  }
  if (!s_io.emptied_slots && !s_io.refused_options) return;
  char list[48] = "";
  u32 count = 0;
  for (i32 i = 0; i < (i32)SETTINGS_SLOT_COUNT; ++i) {
    if (!(s_io.emptied_slots >> i & 1)) continue;
    const size_t n = strlen(list);
    snprintf(list + n, sizeof list - n, "%s%d", count++ ? ", " : "", i);
  }
  char slots[64] = "";
  if (count) snprintf(slots, sizeof slots, "%s %s emptied", count > 1 ? "slots" : "slot", list);
  char options[64] = "";
  if (s_io.refused_options) {
    snprintf(options, sizeof options, "%s%u %s refused", count ? " and " : "", s_io.refused_options,
             s_io.refused_options > 1 ? "options" : "option");
  }
  snprintf(what, size, "had %s%s (%s); the rest of it is taken", slots, options, s_io.why);
}

// The backup, read for the slots that the taken settings file held broken:
// each one the backup holds whole is taken from it in place of the emptied
// one, so that neither file loses a slot the other keeps; then the mended
// document is saved (and the backup follows it).
void slots_mend(const save_data_read_event_t* read) {
  const u32 wanted = s_io.mending_slots;
  s_io.mending_slots = 0;
  settings_schedule_save();
  if (read->result != 0 || !read->data || read->size == 0 || read->size > 0x7FFFFFFF || !s_io.scratch) return;
  document_clear(&s_io.scratch);
  if (!s_io.scratch) return;
  if (json_doc_parse(s_io.scratch, (const char*)read->data, (i32)read->size) == 0) {
    slots_restore_skipped(s_io.scratch, read->data, read->size);
    const json_ref_t from = json_ref_at_key(json_ref_t{s_io.scratch, 0}, "slots");
    const json_ref_t to = json_ref_at_key(root(), "slots");
    for (i32 i = 0; i < (i32)SETTINGS_SLOT_COUNT; ++i) {
      char why[SETTINGS_REASON_CAPACITY];
      const json_ref_t slot = json_ref_at_index(from, i);
      if (!(wanted >> i & 1) || !slot_follows(slot, i, (i64)story_last(), why, sizeof why)) continue;
      const i32 copy = node_copy(s_settings_doc, s_io.scratch, slot.node);
      if (copy < 0) {
        settings_log_no_room("slots");
        continue;
      }
      entry_replace(to, json_ref_at_index(to, i), copy);
      LOG_WARN(g_log_game, "slot %d of %s is taken from %s, which holds it whole", i, k_settings_file, k_backup_file);
    }
  }
  document_clear(&s_io.scratch);
}

void settings_io_callback(void* service, const api_event_t* event, void* user) {
  (void)service, (void)user;
  if (event->type == SAVE_DATA_EVENT_READ) {
    const save_data_read_event_t* read = (const save_data_read_event_t*)event->data;
    const bool settings = strcmp(read->name, k_settings_file) == 0 && read->kind == SETTINGS_TAG_READ;
    const bool backup = strcmp(read->name, k_backup_file) == 0 && read->kind == SETTINGS_TAG_BACKUP;
    if (strcmp(read->name, k_backup_file) == 0 && read->kind == SETTINGS_TAG_MEND) {
      slots_mend(read);
      return;
    }
    if (!settings && !backup) return;  // another reader's file
    const char* name = settings ? k_settings_file : k_backup_file;
    const char* then = settings ? "orrin_backup.json is read in its place" : "the defaults are written in its place";
    const bool good = read->result == 0 && settings_take(read->data, read->size);
    char what[SETTINGS_MESSAGE_CAPACITY];
    if (read->result == SERVICE_NOT_A_FILE) {
      LOG_WARN(g_log_game, "%s is not a regular file: refused, and %s", name, then);
    } else if (read->result == SERVICE_TOO_LARGE) {
      snprintf(what, sizeof what, "was refused unread (it is %u bytes, over the %u a settings file may hold) and %s",
               read->size, (u32)SETTINGS_FILE_CAP, then);
      keep_refused(name, nullptr, 0, what);
    } else if (read->result != 0) {
      LOG_WARN(g_log_game, "%s could not be read (%d): %s", name, read->result,
               settings ? "reading orrin_backup.json" : "writing the defaults");
    } else {
      read_outcome(good, then, what, sizeof what);
      if (what[0]) keep_refused(name, read->data, read->size, what);
    }
    if (good && s_io.emptied_slots && settings) {
      // The backup may hold the emptied slots whole; the save follows its read.
      s_io.mending_slots = s_io.emptied_slots;
      read_request(k_backup_file, SETTINGS_TAG_MEND);
    } else if (good && (s_io.emptied_slots || s_io.refused_options)) {
      settings_schedule_save();  // the mended document replaces the file
    }
    if (settings) {
      if (!good) read_request(k_backup_file, SETTINGS_TAG_BACKUP);
      settings_apply();
    } else {
      if (good) {
        settings_save();
      } else {
        settings_write_defaults();
      }
      settings_apply();
    }
    return;
  }
  if (event->type != SAVE_DATA_EVENT_WRITTEN && event->type != SAVE_DATA_EVENT_RENAMED) return;
  const save_data_write_event_t* written = (const save_data_write_event_t*)event->data;
  if (keep_of(written->kind)) {
    keep_written(written->kind, written->result);
    return;
  }
  if (written->result != 0) {
    // A failed write is not a good file: no backup follows it, and the next save tries again.
    if (!s_io.write_failed) {
      LOG_ERROR(g_log_game, "%s could not be written (%d)", written->name, written->result);
    }
    if (written->kind == SETTINGS_TAG_WRITE) {
      s_io.write_failed = 1;
      if (s_save_countdown <= 0) settings_schedule_save();
    }
    return;
  }
  if (strcmp(written->name, k_settings_file) != 0 || written->kind != SETTINGS_TAG_WRITE) return;
  s_io.write_failed = 0;
  if (s_settings_doc && s_settings_validate(s_settings_doc)) {
    settings_save_backup();
  } else {
    read_request(k_backup_file, SETTINGS_TAG_BACKUP);
  }
}

void settings_write_defaults() {
  json_ref_t r = root();
  settings_set_bool(r, "show_tutorial_prompt", 1);
  settings_set_bool(r, "headache_unlocked", 0);
  settings_set_int(r, "num_unlocked_vigilors", 5);
  settings_set_int(r, "music_setting", 10);
  settings_set_int(r, "rumble_setting", 1);
  settings_set_int(r, "arcade_parts", 0);
  settings_set_bool(r, "fullscreen_mode", 1);
  settings_set_int(r, "window_resolution_scale", 3);
  settings_set_int(r, "crt_setting", default_crt_setting());
  settings_set_int(r, "language", -1);
  settings_set_int(r, "vigilors_played", 0);
  json_ref_t slots = json_ref_add_array(r, "slots");
  if (slots.node < 0) settings_log_no_room("slots");
  for (i32 i = 0; i < (i32)SETTINGS_SLOT_COUNT && slots.node >= 0; ++i) {
    empty_slot_fill(json_ref_t{s_settings_doc, json_doc_array_add_object(s_settings_doc, slots.node)});
  }
  settings_schedule_save();
}

void settings_read_values() {
  json_ref_t r = root();
  s_game.show_tutorial_prompt = json_ref_as_bool(json_ref_at_key(r, "show_tutorial_prompt"), 1);
  s_game.headache_unlocked = json_ref_as_bool(json_ref_at_key(r, "headache_unlocked"), 0);
  s_game.num_unlocked_vigilors = settings_read_int(json_ref_at_key(r, "num_unlocked_vigilors"), 5, 5, 6);
  s_music_setting = settings_read_int(json_ref_at_key(r, "music_setting"), 10, 0, 10);
  s_rumble_setting = settings_read_int(json_ref_at_key(r, "rumble_setting"), 1, 0, 1);
  s_game.found_arcade_parts = (u32)settings_read_int(json_ref_at_key(r, "arcade_parts"), 0, 0, SETTINGS_INT_MAX) &
                              SETTINGS_ARCADE_PART_BITS;
  s_fullscreen = json_ref_as_bool(json_ref_at_key(r, "fullscreen_mode"), 1);
  s_window_scale = settings_read_int(json_ref_at_key(r, "window_resolution_scale"), 3, 1, 4);
  s_crt_setting =
      settings_read_int(json_ref_at_key(r, "crt_setting"), default_crt_setting(), 0, CRT_PRESET_COUNT - 1);
  s_language = settings_read_int(json_ref_at_key(r, "language"), -1, -1, 4);
  s_level_quick_load = json_ref_as_bool(json_ref_at_key(r, "level_quick_load"), 0);
}

void settings_apply() {
  settings_read_values();

  if (s_language >= 0) app_set_language(k_language_locales[s_language]);

  if (!s_crt_params.noise_texture) crt_textures_load();  // once: the pictures stay for the run
  s_crt_saved_setting = s_crt_setting;
  if (s_draw.renderer && s_crt_params.noise_texture != GFX_NONE) {
    gfx_set_texture_sampler(s_crt_params.noise_texture, s_draw.renderer->samplers[3]);
  }
  if (!crt_load_overrides()) {
    crt_apply_preset(s_crt_setting);
  } else {
    render_target_set_sampler(6, 0);
  }

  if (s_fullscreen) {
    platform_set_fullscreen(PLATFORM_FULLSCREEN);
    platform_show_cursor(0);
  } else {
    platform_set_fullscreen(PLATFORM_WINDOWED);
    window_set_client_size((u32)s_window_scale * 480, (u32)s_window_scale * 270);
  }
  music_volume_apply(s_music_setting);
}

void settings_store() {
  json_ref_t r = root();
  u8 headache = s_game.headache_unlocked;
  i32 heroes = s_game.num_unlocked_vigilors;
  u32 parts = s_game.found_arcade_parts;
  if (s_netplay) {
    // The game state holds the host's unlocks: keep the local machine's own as well.
    headache |= s_local_unlocks.headache_unlocked;
    heroes = heroes > s_local_unlocks.heroes_unlocked ? heroes : s_local_unlocks.heroes_unlocked;
    parts |= s_local_unlocks.arcade_parts;
  }
  settings_set_bool(r, "show_tutorial_prompt", s_game.show_tutorial_prompt);
  settings_set_bool(r, "headache_unlocked", headache);
  settings_set_int(r, "num_unlocked_vigilors", heroes);
  settings_set_int(r, "music_setting", s_music_setting);
  settings_set_int(r, "rumble_setting", s_rumble_setting);
  settings_set_int(r, "arcade_parts", (i32)(parts & SETTINGS_ARCADE_PART_BITS));
  settings_set_bool(r, "fullscreen_mode", s_fullscreen);
  settings_set_int(r, "window_resolution_scale", s_window_scale);
  settings_set_int(r, "crt_setting", s_crt_setting);
  settings_set_int(r, "language", s_language);
  settings_set_bool(r, "imgui_use_gamepad", debug_window_gamepad_navigation());
  settings_set_bool(r, "level_quick_load", s_level_quick_load);
  s_crt_saved_setting = s_crt_setting;
  settings_schedule_save();
}

// ---- save slots ------------------------------------------------------------------------

void save_slot_load(i32 slot) {
  json_ref_t entry = settings_slot(slot);
  const i32 last = story_last();
  s_game.game_finished = json_ref_as_bool(json_ref_at_key(entry, "game_finished"), 0);
  s_game.progress = settings_read_int(json_ref_at_key(entry, "game_progress"), 0, 0, last);
  s_game.progress_max = settings_read_int(json_ref_at_key(entry, "game_progress_max"), 0, 0, last);
  s_game.checkpoint = settings_read_int(json_ref_at_key(entry, "game_checkpoint"), 0, 0, last);
  s_game.difficulty = settings_read_int(json_ref_at_key(entry, "game_difficulty"), 1, 0, 3);
  s_game.continues = settings_read_int(json_ref_at_key(entry, "remaining_continues"), 0, 0, 100);
  s_game.found_collectables =
      (u32)settings_read_int(json_ref_at_key(entry, "secrets_collectables"), 0, 0, SETTINGS_INT_MAX) &
      SETTINGS_COLLECTABLE_BITS;
  s_game.found_lost_npcs = (u32)settings_read_int(json_ref_at_key(entry, "secrets_lost_npcs"), 0, 0, SETTINGS_INT_MAX) &
                           SETTINGS_LOST_NPC_BITS;
  s_game_time = (u32)settings_read_int(json_ref_at_key(entry, "game_time"), 0, 0, SETTINGS_INT_MAX);
}

void save_slot_write(i32 slot, i32 progress, bool record_level_time) {
  if (!slot_in_range(slot) || s_hud_speed_run.active || !s_settings_doc) return;
  const i32 last = story_last();
  if (record_level_time) {
    // The level being left is the one at the current progress, whatever progress is saved.
    const char* name = s_game.progress >= 0 ? level_story_name(&s_level_table, (u32)s_game.progress) : nullptr;
    json_ref_t times = name ? settings_child_object(root(), "level_times") : json_ref_t{s_settings_doc, -1};
    if (times.node >= 0) {
      const i32 best = settings_read_int(json_ref_at_key(times, name), SETTINGS_INT_MAX, 0, SETTINGS_INT_MAX);
      const i32 time = clamp_frames(s_game.stage_time);
      if (time < best) settings_set_int(times, name, time);
    }
  }
  json_ref_t entry = slot_make(slot);
  if (entry.node >= 0) {
    settings_set_bool(entry, "game_finished", s_game.game_finished);
    settings_set_int(entry, "game_progress", clamp_i32(progress == -1 ? s_game.progress : progress, 0, last));
    settings_set_int(entry, "game_progress_max", clamp_i32(s_game.progress_max, 0, last));
    settings_set_int(entry, "game_checkpoint", clamp_i32(s_game.checkpoint, 0, last));
    settings_set_int(entry, "game_difficulty", clamp_i32(s_game.difficulty, 0, 3));
    settings_set_int(entry, "remaining_continues", clamp_i32(s_game.continues, 0, 100));
    settings_set_int(entry, "secrets_collectables", (i32)(s_game.found_collectables & SETTINGS_COLLECTABLE_BITS));
    settings_set_int(entry, "secrets_lost_npcs", (i32)(s_game.found_lost_npcs & SETTINGS_LOST_NPC_BITS));
    settings_set_int(entry, "game_time", clamp_frames(s_game_time));
    platform_local_time_t now;
    if (platform_local_time(&now) == 0) {
      json_ref_t date = json_ref_t{s_settings_doc, json_doc_object_add_object(s_settings_doc, entry.node, "date")};
      if (date.node < 0) settings_log_no_room("date");
      settings_set_int(date, "year", now.year);
      settings_set_int(date, "month", now.month);
      settings_set_int(date, "day", now.day);
      settings_set_int(date, "hour", now.hour);
      settings_set_int(date, "minute", now.minute);
    }
  }
  s_crt_saved_setting = s_crt_setting;
  settings_schedule_save();
}

void save_slot_erase(i32 slot) {
  if (!slot_in_range(slot) || !s_settings_doc) return;
  json_ref_t entry = slot_make(slot);
  if (entry.node >= 0) {
    empty_slot_fill(entry);
    json_ref_t goals = json_ref_at_key(entry, "goals");
    if (goals.node >= 0) json_doc_free_node(s_settings_doc, goals.node, false);
  }
  settings_schedule_save();
}
