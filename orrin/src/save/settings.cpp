#include "save/settings.h"

#include <stdio.h>
#include <string.h>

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

struct settings_io_t {
  save_data_api_t* service;
  json_doc_t* scratch;  // a file is parsed here first and validated before it becomes the document
  u8 write_failed;      // the last settings write failed; logged once until one succeeds
  u8 room_logged;       // a setter found the document full; logged once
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
  save_data_read_request_t request = {name, tag};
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

// A member that must be present; when it is a number, its integer must lie in [lo, hi].
bool valid_member(json_ref_t object, const char* name, i64 lo, i64 hi) {
  json_ref_t member = json_ref_at_key(object, name);
  if (member.node < 0) return false;
  if (!settings_is_number(member)) return true;  // present but not a number: reads as 0
  const i64 v = node_of(member)->number.integer;
  return v >= lo && v <= hi;
}

bool valid_slot(json_ref_t slot, i64 story_last) {
  if (kind_of(slot) != JSON_OBJECT) return false;
  return valid_member(slot, "game_finished", INT64_MIN, INT64_MAX) &&
         valid_member(slot, "game_progress", 0, story_last) && valid_member(slot, "game_progress_max", 0, story_last) &&
         valid_member(slot, "game_checkpoint", 0, story_last) && valid_member(slot, "game_difficulty", 0, 3) &&
         valid_member(slot, "remaining_continues", 0, 100) &&
         valid_member(slot, "secrets_collectables", 0, INT64_MAX) &&
         valid_member(slot, "secrets_lost_npcs", 0, INT64_MAX) && valid_member(slot, "game_time", 0, INT64_MAX);
}

const char* const k_present_root_keys[] = {
    "show_tutorial_prompt",    "headache_unlocked", "music_setting", "rumble_setting", "arcade_parts",
    "fullscreen_mode",         "crt_setting",       "language",      "vigilors_played", "window_resolution_scale",
};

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

// Entry `slot` of "slots" made an object (an entry of another kind is
// replaced in its place); node -1 when it cannot be had.
json_ref_t slot_make(i32 slot) {
  json_ref_t slots = slots_make();
  json_ref_t entry = slots.node >= 0 ? json_ref_at_index(slots, slot) : slots;
  if (entry.node < 0 || kind_of(entry) == JSON_OBJECT) return entry;
  const i32 object = json_doc_alloc_node(s_settings_doc);
  if (object < 0) {
    settings_log_no_room("slots");
    return json_ref_t{s_settings_doc, -1};
  }
  json_node_t* made = json_doc_node(s_settings_doc, object);
  made->kind = JSON_OBJECT;
  made->container = {0, -1, -1};
  const i32 before = node_of(entry)->prev;
  json_doc_free_node(s_settings_doc, entry.node, false);
  return json_ref_t{s_settings_doc, json_doc_insert_after(s_settings_doc, slots.node, before, object)};
}

i32 story_last() {
  const u32 count = level_story_count(&s_level_table);
  return count ? (i32)count - 1 : 0;
}

// A frame count as the document keeps it: at most 2,147,483,647.
i32 clamp_frames(u32 frames) { return frames > (u32)SETTINGS_INT_MAX ? (i32)SETTINGS_INT_MAX : (i32)frames; }

bool slot_in_range(i32 slot) { return slot >= 0 && slot < (i32)SETTINGS_SLOT_COUNT; }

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
  json_ref_t r = {const_cast<json_doc_t*>(doc), 0};
  if (!doc || kind_of(r) != JSON_OBJECT) return false;
  for (const char* key : k_present_root_keys) {
    if (json_ref_at_key(r, key).node < 0) return false;
  }
  json_ref_t heroes = json_ref_at_key(r, "num_unlocked_vigilors");
  if (!settings_is_number(heroes)) return false;
  const i64 unlocked = node_of(heroes)->number.integer;
  if (unlocked != 5 && unlocked != 6) return false;
  json_ref_t slots = json_ref_at_key(r, "slots");
  const u32 kind = kind_of(slots);
  if ((kind != JSON_ARRAY && kind != JSON_OBJECT) || json_ref_size(slots) != (i32)SETTINGS_SLOT_COUNT) return false;
  const i64 last = (i64)level_story_count(&s_level_table) - 1;
  for (i32 i = 0; i < (i32)SETTINGS_SLOT_COUNT; ++i) {
    if (!valid_slot(json_ref_at_index(slots, i), last)) return false;
  }
  return true;
}

bool settings_validate() { return settings_validate_document(s_settings_doc); }

// Parses a file's bytes into the cleared scratch document; when they parse and
// validate, the scratch becomes the document. Nothing of a refused file stays.
bool settings_take(const void* data, u32 size) {
  if (!data || size == 0 || size > 0x7FFFFFFF || !s_io.scratch) return false;
  document_clear(&s_io.scratch);
  if (!s_io.scratch) return false;
  if (json_doc_parse(s_io.scratch, (const char*)data, (i32)size) != 0 || !s_settings_validate(s_io.scratch)) {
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

void settings_io_callback(void* service, const api_event_t* event, void* user) {
  (void)service, (void)user;
  if (event->type == SAVE_DATA_EVENT_READ) {
    const save_data_read_event_t* read = (const save_data_read_event_t*)event->data;
    const bool settings = strcmp(read->name, k_settings_file) == 0 && read->kind == SETTINGS_TAG_READ;
    const bool backup = strcmp(read->name, k_backup_file) == 0 && read->kind == SETTINGS_TAG_BACKUP;
    if (!settings && !backup) return;  // another reader's file
    const bool good = read->result == 0 && settings_take(read->data, read->size);
    if (settings) {
      if (!good) {
        LOG_WARN(g_log_game, "%s could not be read or is not valid (%d): reading %s", k_settings_file, read->result,
                  k_backup_file);
        read_request(k_backup_file, SETTINGS_TAG_BACKUP);
      }
      settings_apply();
    } else {
      if (good) {
        settings_save();
      } else {
        LOG_WARN(g_log_game, "%s could not be read or is not valid (%d): writing the defaults", k_backup_file, read->result);
        settings_write_defaults();
      }
      settings_apply();
    }
    return;
  }
  if (event->type != SAVE_DATA_EVENT_WRITTEN) return;
  const save_data_write_event_t* written = (const save_data_write_event_t*)event->data;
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
