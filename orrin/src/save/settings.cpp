#include "save/settings.h"

#include <string.h>

#include "data/json.h"
#include "draw/draw.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "save_data/save_data.h"
#include "shell/app_language.h"
#include "shell/crt.h"
#include "shell/game_log.h"
#include "sound/music.h"
#include "state/game_state.h"

const char k_settings_file[] = "orrin_settings.json";
const char k_backup_file[] = "orrin_backup.json";

json_doc_t* s_settings_doc;

namespace {

bool root_is_object(const json_doc_t* doc) {
  const json_node_t* root = json_doc_node(doc, 0);
  return root && root->kind == JSON_OBJECT;
}

}  // namespace

settings_validate_fn s_settings_validate = root_is_object;

namespace {

struct settings_io_t {
  save_data_api_t* service;
  json_doc_t* scratch;  // a file is parsed here first and validated before it reaches the document
  u8 write_failed;      // the last settings write failed; logged once until one succeeds
};
settings_io_t s_io;

json_ref_t root() { return json_ref_t{s_settings_doc, 0}; }

void read_request(const char* name, u32 tag) {
  if (!s_io.service) return;
  save_data_read_request_t request = {name, tag};
  save_data_read(s_io.service, &request);
}

void write_document(const char* name, u32 tag) {
  if (!s_io.service || !s_settings_doc) return;
  static char text[SETTINGS_TEXT_CAPACITY];
  i32 n = json_doc_write(s_settings_doc, text, (i32)sizeof text);
  if (n <= 1 || n >= (i32)sizeof text) return;  // empty, or too long for the buffer
  save_data_write_request_t request = {name, text, (u32)(n - 1), 1, tag};
  save_data_write(s_io.service, &request);
}

// Parses a file's bytes; the document takes them only when they parse and validate.
bool document_take(const void* data, u32 size) {
  if (!data || size == 0 || size > 0x7FFFFFFF) return false;
  json_ref_t scratch = {s_io.scratch, 0};
  json_ref_clear(&scratch);
  s_io.scratch = scratch.doc;
  if (!s_io.scratch || json_doc_parse(s_io.scratch, (const char*)data, (i32)size) != 0) return false;
  if (!s_settings_validate(s_io.scratch)) return false;
  json_ref_t doc = root();
  json_ref_clear(&doc);
  s_settings_doc = doc.doc;
  return s_settings_doc && json_doc_parse(s_settings_doc, (const char*)data, (i32)size) == 0;
}

i32 clamp_i32(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The default CRT setting: 3 on a display at most 1280 pixels wide, else 1.
i32 default_crt_setting() { return (u32)platform_monitor_size() <= 1280 ? 3 : 1; }

// The locales of the language setting's indices 0-4.
const char* const k_language_locales[] = {"en-us", "fr-fr", "it-it", "de-de", "es-es"};

void empty_slot_fill(json_ref_t slot) {
  json_ref_set_bool(slot, "game_finished", 0);
  json_ref_set_int(slot, "game_progress", 0);
  json_ref_set_int(slot, "game_progress_max", 0);
  json_ref_set_int(slot, "game_checkpoint", 0);
  json_ref_set_int(slot, "game_difficulty", 1);
  json_ref_set_int(slot, "remaining_continues", 0);
  json_ref_set_int(slot, "secrets_collectables", 0);
  json_ref_set_int(slot, "secrets_lost_npcs", 0);
  json_ref_set_int(slot, "game_time", 0);
}

}  // namespace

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
    bool good = read->result == 0 && document_take(read->data, read->size);
    if (strcmp(read->name, k_settings_file) == 0 && read->kind == SETTINGS_TAG_READ) {
      if (!good) {
        LOG_WARN(g_log_game, "%s could not be read or is not valid (%d): reading %s", k_settings_file, read->result,
                  k_backup_file);
        read_request(k_backup_file, SETTINGS_TAG_BACKUP);
      }
      settings_apply();
    } else if (strcmp(read->name, k_backup_file) == 0 && read->kind == SETTINGS_TAG_BACKUP) {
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
  json_ref_set_bool(r, "show_tutorial_prompt", 1);
  json_ref_set_bool(r, "headache_unlocked", 0);
  json_ref_set_int(r, "num_unlocked_vigilors", 5);
  json_ref_set_int(r, "music_setting", 10);
  json_ref_set_int(r, "rumble_setting", 1);
  json_ref_set_int(r, "arcade_parts", 0);
  json_ref_set_bool(r, "fullscreen_mode", 1);
  json_ref_set_int(r, "window_resolution_scale", 3);
  json_ref_set_int(r, "crt_setting", default_crt_setting());
  json_ref_set_int(r, "language", -1);
  json_ref_set_int(r, "vigilors_played", 0);
  json_ref_t slots = json_ref_add_array(r, "slots");
  for (i32 i = 0; i < 4 && slots.node >= 0; ++i) {
    empty_slot_fill(json_ref_t{s_settings_doc, json_doc_array_add_object(s_settings_doc, slots.node)});
  }
  settings_schedule_save();
}

void settings_apply() {
  json_ref_t r = root();
  s_game.show_tutorial_prompt = json_ref_as_bool(json_ref_at_key(r, "show_tutorial_prompt"), 1);
  s_game.headache_unlocked = json_ref_as_bool(json_ref_at_key(r, "headache_unlocked"), 0);
  s_game.num_unlocked_vigilors = clamp_i32(json_ref_as_int(json_ref_at_key(r, "num_unlocked_vigilors"), 5), 5, 6);
  s_music_setting = clamp_i32(json_ref_as_int(json_ref_at_key(r, "music_setting"), 10), 0, 10);
  s_rumble_setting = json_ref_as_int(json_ref_at_key(r, "rumble_setting"), 1) != 0;
  s_game.found_arcade_parts = (u32)json_ref_as_int(json_ref_at_key(r, "arcade_parts"), 0);
  s_fullscreen = json_ref_as_bool(json_ref_at_key(r, "fullscreen_mode"), 1);
  s_window_scale = clamp_i32(json_ref_as_int(json_ref_at_key(r, "window_resolution_scale"), 3), 1, 8);
  s_crt_setting =
      clamp_i32(json_ref_as_int(json_ref_at_key(r, "crt_setting"), default_crt_setting()), 0, CRT_PRESET_COUNT - 1);
  s_language = clamp_i32(json_ref_as_int(json_ref_at_key(r, "language"), -1), -1, 4);
  s_level_quick_load = json_ref_as_bool(json_ref_at_key(r, "level_quick_load"), 0);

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
