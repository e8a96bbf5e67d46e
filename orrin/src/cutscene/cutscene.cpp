#include "cutscene/cutscene.h"

#include <stdio.h>
#include <string.h>

#include "core/hash.h"
#include "anim/anim.h"
#include "math/math_routines.h"
#include "opt/locale/locale.h"
#include "draw/draw_calls.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "save/story.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"

cutscene_state_t s_cutscene;

namespace {

constexpr u32 CUTSCENE_QUEUE = 6;
constexpr u32 GREY = 0xFF808080u;
constexpr f32 LEFT_SHOWN[2] = {0.0f, 270.0f};
constexpr f32 LEFT_HIDDEN[2] = {-50.0f, 320.0f};
constexpr i32 DIALOG_MINIMUM = 600;
constexpr i32 FADE_TICKS = 60;

json_ref_t key(json_ref_t object, const char* name) {
  if (object.node < 0) return object;
  return json_ref_at_key(object, name);
}

u32 kind(json_ref_t ref) {
  if (!ref.doc || ref.node < 0) return 0;
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  return node ? node->kind : 0;
}

bool is_number(json_ref_t ref) { return kind(ref) == JSON_INT || kind(ref) == JSON_FLOAT; }

bool bool_key(json_ref_t step, const char* name) {
  json_ref_t v = key(step, name);
  return kind(v) == JSON_BOOL && json_ref_as_bool(v, 0);
}

// Present only as a string; null otherwise.
const char* string_key(json_ref_t step, const char* name) {
  json_ref_t v = key(step, name);
  return kind(v) == JSON_STRING ? json_ref_as_string(v, nullptr) : nullptr;
}

// A number's integer part, truncated toward zero; `otherwise` for another kind.
i32 int_key(json_ref_t object, const char* name, i32 otherwise) {
  json_ref_t v = key(object, name);
  if (kind(v) == JSON_INT) return json_ref_as_int(v, otherwise);
  if (kind(v) == JSON_FLOAT) {
    f32 f = json_ref_as_float(v, 0.0f);
    if (f != f || f >= 2147483647.0f || f <= -2147483648.0f) return otherwise;
    return (i32)f;
  }
  return otherwise;
}

f32 float_key(json_ref_t object, const char* name) {
  json_ref_t v = key(object, name);
  return is_number(v) ? json_ref_as_float(v, 0.0f) : 0.0f;
}

json_ref_t steps() { return key(json_ref_t{s_cutscene.doc.doc, s_cutscene.doc.doc ? 0 : -1}, "steps"); }

i32 step_count() {
  json_ref_t list = steps();
  u32 k = kind(list);
  return k == JSON_ARRAY || k == JSON_OBJECT ? json_ref_size(list) : 0;
}

json_ref_t step_at(i32 index) {
  json_ref_t list = steps();
  u32 k = kind(list);
  if ((k != JSON_ARRAY && k != JSON_OBJECT) || index < 0 || index >= json_ref_size(list)) {
    return json_ref_t{s_cutscene.doc.doc, -1};
  }
  return json_ref_at_index(list, index);
}

bool step_blocks_by_key(json_ref_t step) {
  return key(step, "dialog").node >= 0 || key(step, "bubble").node >= 0 || key(step, "title_card").node >= 0;
}

sprite_t* sprite_named(const char* name) {
  render2d_t* r = s_app.renderer;
  if (!r || !name) return nullptr;
  return sprite_find_by_hash(r, hash_bytes(0, name, (u32)strlen(name)));
}

void portraits_hide() {
  for (i32 i = 0; i < 2; ++i) {
    cutscene_sprite_t& p = s_cutscene.portraits[i];
    const f32* hidden = i == 0 ? LEFT_HIDDEN : s_cutscene.right_hidden;
    p.pos[0] = p.target[0] = hidden[0];
    p.pos[1] = p.target[1] = hidden[1];
    p.color = p.target_color = GREY;
    p.anim = -1;
    p.visible = 0;
  }
}

// Loads the running cutscene's file into the document; a failure leaves it empty.
void load_document() {
  json_ref_clear(&s_cutscene.doc);
  char path[1024];
  snprintf(path, sizeof path, "cutscenes/%s.json", s_cutscene.name);
  s_cutscene.loads += 1;
  i32 result = json_doc_load_file(&s_cutscene.doc, path);
  if (result != 0) {
    LOG_ERROR(g_log_game, "cutscene %s could not be read (%d); it runs empty", path, result);
    json_ref_clear(&s_cutscene.doc);
  }
}

void camera_move_stop() {
  cutscene_state_t& c = s_cutscene;
  c.cam_active = 0;
  c.cam_duration = c.cam_elapsed = c.cam_ease = 0;
  c.cam_start[0] = c.cam_start[1] = c.cam_end[0] = c.cam_end[1] = 0.0f;
  c.cam_start_zoom = c.cam_end_zoom = 1.0f;
}

void wipe_end() {
  cutscene_state_t& c = s_cutscene;
  if (!c.cam_active) return;
  c.cam_active = 0;
  c.cam_offset[0] = c.cam_offset[1] = c.cam_zoom_offset = 0.0f;
}

void wipe_update() {
  cutscene_state_t& c = s_cutscene;
  if (!c.cam_active) return;
  if (c.cam_elapsed >= c.cam_duration) {
    c.cam_offset[0] = c.cam_offset[1] = c.cam_zoom_offset = 0.0f;
    c.cam_active = 0;
  } else {
    f32 t = (f32)c.cam_elapsed, d = (f32)c.cam_duration;
    c.cam_offset[0] = math_ease(t, 0.0f, d, c.cam_start[0], c.cam_end[0], c.cam_ease);
    c.cam_offset[1] = math_ease(t, 0.0f, d, c.cam_start[1], c.cam_end[1], c.cam_ease);
    c.cam_zoom_offset = math_ease(t, 0.0f, d, c.cam_start_zoom, c.cam_end_zoom, c.cam_ease);
  }
  c.cam_elapsed += 1;
}

void camera_key(json_ref_t camera) {
  cutscene_state_t& c = s_cutscene;
  json_ref_t start = key(camera, "start"), end = key(camera, "end");
  c.cam_active = 1;
  c.cam_duration = int_key(camera, "duration", 0);
  c.cam_ease = int_key(camera, "ease", 0);
  if (c.cam_ease < 0 || c.cam_ease > 15) c.cam_ease = 0;
  c.cam_start[0] = (f32)int_key(start, "x", 0);
  c.cam_start[1] = (f32)int_key(start, "y", 0);
  c.cam_start_zoom = float_key(start, "zoom");
  c.cam_end[0] = (f32)int_key(end, "x", 0);
  c.cam_end[1] = (f32)int_key(end, "y", 0);
  c.cam_end_zoom = float_key(end, "zoom");
  c.cam_offset[0] = c.cam_start[0];
  c.cam_offset[1] = c.cam_start[1];
  c.cam_zoom_offset = c.cam_start_zoom;
  // A move of no length takes its end values at once.
  if (c.cam_duration <= 0) wipe_end();
}

void step_fade(json_ref_t step) {
  cutscene_state_t& c = s_cutscene;
  if (bool_key(step, "fade_from_black")) {
    c.fade_color = 0xFF000000u;
    c.fade_target = 0x00000000u;
  } else if (bool_key(step, "fade_to_black")) {
    c.fade_color = 0x00000000u;
    c.fade_target = 0xFF000000u;
  } else {
    c.fade_color = c.fade_target;
  }
}

// "AARRGGBB" text as RGBA with red in the low byte; characters that are no hex digit are skipped.
u32 parse_color(const char* text) {
  u32 argb = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    char ch = *p;
    u32 digit = ch >= '0' && ch <= '9' ? (u32)(ch - '0')
                : ch >= 'a' && ch <= 'f' ? (u32)(ch - 'a' + 10)
                : ch >= 'A' && ch <= 'F' ? (u32)(ch - 'A' + 10)
                                         : 16u;
    if (digit < 16) argb = argb << 4 | digit;
  }
  u32 a = argb >> 24 & 0xFF, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  return a << 24 | b << 16 | g << 8 | r;
}

// No background: the records are zero but for their animation, which is none.
void backgrounds_clear() {
  s_cutscene.bg_anim_count = 0;
  memset(s_cutscene.bg_anims, 0, sizeof s_cutscene.bg_anims);
  for (cutscene_bg_anim_t& b : s_cutscene.bg_anims) b.sprite.anim = -1;
}

void step_background(json_ref_t step, i32 index) {
  cutscene_state_t& c = s_cutscene;
  json_ref_t bg = key(step, "background");
  if (bg.node < 0 && index != 0) return;
  backgrounds_clear();
  json_ref_t anims = key(bg, "anims");
  if (kind(anims) != JSON_ARRAY && kind(anims) != JSON_OBJECT) return;
  i32 n = json_ref_size(anims);
  c.bg_anim_count = n < CUTSCENE_BG_ANIMS ? n : CUTSCENE_BG_ANIMS;
  for (i32 i = 0; i < c.bg_anim_count; ++i) {
    json_ref_t a = json_ref_at_index(anims, i);
    cutscene_bg_anim_t& rec = c.bg_anims[i];
    const char* name = string_key(a, "name");
    rec.sprite.anim = name ? anim_find(name) : -1;
    i64 length = anim_get_length(rec.sprite.anim);
    rec.sprite.anim_length = length > 0 && length < 0x7FFFFFFF ? (i32)length : 0;
    json_ref_t start = key(a, "start");
    rec.sprite.pos[0] = float_key(start, "x");
    rec.sprite.pos[1] = float_key(start, "y");
    rec.sprite.color = parse_color(string_key(start, "color"));
    rec.sprite.effect = int_key(a, "effect", 0);
    const char* names[2] = {"start", "end"};
    for (i32 t = 0; t < 2; ++t) {
      json_ref_t tw = key(a, names[t]);
      if (tw.node < 0) continue;
      cutscene_tween_t& tween = rec.tweens[t];
      tween.used = 1;
      tween.color = parse_color(string_key(tw, "color"));
      tween.delay = int_key(tw, "delay", 0);
      tween.duration = int_key(tw, "duration", 0);
      tween.ease = int_key(tw, "ease", 0);
      tween.x = float_key(tw, "x");
      tween.y = float_key(tw, "y");
    }
  }
}

// A level name of the key's kind, or -1 (logged) for an unknown one or one of the other mode.
i32 level_of_kind(const char* name, const char* prefix) {
  i32 id = level_id_from_name(name);
  if (id < 0 || strncmp(name, prefix, strlen(prefix)) != 0) {
    LOG_ERROR(g_log_game, "cutscene %s: %s is no %s... level; nothing switches", s_cutscene.name, name, prefix);
    return -1;
  }
  return id;
}

// The source width of a sprite that may be missing, 0 then.
i32 source_width(const sprite_t* sprite) { return sprite ? sprite->source_width : 0; }

void dialog_key(json_ref_t dialog) {
  cutscene_state_t& c = s_cutscene;
  sound_play_by_name("sfx_ui_dialogue_blip", nullptr);
  c.dialog_focus = int_key(dialog, "focused", 0);
  const char* names[2] = {string_key(dialog, "left"), string_key(dialog, "right")};
  for (i32 i = 0; i < 2; ++i) {
    if (!names[i]) continue;
    cutscene_sprite_t& p = c.portraits[i];
    i32 anim = anim_find(names[i]);
    if (anim != p.anim) {
      // A new face enters from its hidden place, listening.
      p.anim = anim;
      i64 length = anim_get_length(anim);
      p.anim_length = length > 0 && length < 0x7FFFFFFF ? (i32)length : 0;
      p.anim_tick = 0;
      p.color = GREY;
      char label[96];
      snprintf(label, sizeof label, "hud/cutscene/%s", names[i]);
      p.sprite = sprite_named(label);
      if (i == 1) {
        const f32 w = (f32)source_width(anim_get_sprite(anim, 0));
        c.right_shown[0] = 480.0f - w, c.right_shown[1] = 270.0f;
        c.right_hidden[0] = 480.0f - w + 50.0f, c.right_hidden[1] = 320.0f;
      }
      const f32* hidden = i == 0 ? LEFT_HIDDEN : c.right_hidden;
      p.pos[0] = hidden[0], p.pos[1] = hidden[1];
    }
    const bool focused = (c.dialog_focus >> i & 1) != 0;
    const f32* shown = i == 0 ? LEFT_SHOWN : c.right_shown;
    const f32* hidden = i == 0 ? LEFT_HIDDEN : c.right_hidden;
    p.visible = 1;
    p.target[0] = focused ? shown[0] : hidden[0];
    p.target[1] = focused ? shown[1] : hidden[1];
    p.target_color = focused ? 0xFFFFFFFFu : GREY;
  }
  const char* speaker = c.dialog_focus == 1 ? names[0] : c.dialog_focus == 2 ? names[1] : nullptr;
  u32 hash = speaker ? hash_bytes(0, speaker, (u32)strlen(speaker)) : 0;
  if (hash != c.speaker_hash) {
    c.speaker_hash = hash;
    sound_play_by_name("sfx_ui_dialogue_swish", nullptr);
  }
}

void finish_freeze() {
  cutscene_state_t& c = s_cutscene;
  if (!c.freeze_game) return;
  c.freeze_game = 0;
}

void draw_fullscreen(u16 depth, u32 color) {
  if ((color >> 24) == 0) return;
  draw_rect_outline(CUTSCENE_QUEUE, MATERIAL_SPRITE_ALPHA, depth, 0, 0, 480, 270, 1, color);
}

// The localized text, or the key itself when it has no translation.
const char* locale_text(const char* k) {
  const char* t = locale_get(k);
  return t ? t : k;
}

void draw_title_card(json_ref_t step) {
  const char* text = string_key(step, "title_card");
  if (!text) return;
  draw_rect_outline(CUTSCENE_QUEUE, MATERIAL_SPRITE_ALPHA, 600, 0, 0, 480, 270, 1, 0xFF000000u);
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.font = 7;
  p.position = vec2{240.0f, 135.0f};
  p.box = vec2{0.0f, 0.0f};  // centred on the point
  p.halign = RENDER_ALIGN_CENTRE;
  p.valign = RENDER_ALIGN_CENTRE;
  p.text = locale_text(text);
  draw_text(CUTSCENE_QUEUE, MATERIAL_SPRITE_ALPHA, 490, &p);
}

void draw_portraits() {
  for (i32 i = 0; i < 2; ++i) {
    cutscene_sprite_t& p = s_cutscene.portraits[i];
    if (!p.visible) continue;
    const sprite_t* frame = anim_get_sprite(p.anim, p.anim_tick);
    if (frame) {
      const f32 x = (f32)(i32)p.pos[0] + (i == 1 ? (f32)frame->source_width : 0.0f);
      draw_sprite(CUTSCENE_QUEUE, frame, MATERIAL_SPRITE_ALPHA, 510, x, (f32)(i32)p.pos[1], 0.0f, 0.0f, 0.0f, 1.0f,
                  1.0f, i == 1, 0, p.color);
    }
    p.anim_tick = p.anim_length > 0 ? (p.anim_tick + 1) % p.anim_length : 0;
    p.color = math_color_lerp(p.color, p.target_color, 0.1f);
    for (i32 k = 0; k < 2; ++k) p.pos[k] = 0.9f * p.pos[k] + 0.1f * p.target[k];
  }
}

// The dialog's text in its box, typed one character a tick until complete.
void draw_dialog(json_ref_t step) {
  cutscene_state_t& c = s_cutscene;
  const char* k = string_key(key(step, "dialog"), "text");
  if (!k) return;
  const char* text = locale_text(k);
  const size_t length = strlen(text);
  if (length < c.step_timer) c.text_complete = 1;
  constexpr f32 Y = 258.0f - 60.0f;  // the box of a one-line text; its frame is not drawn yet
  const cutscene_sprite_t* speaker =
      c.dialog_focus == 1 ? &c.portraits[0] : c.dialog_focus == 2 ? &c.portraits[1] : nullptr;
  if (speaker && speaker->sprite) {
    draw_sprite_simple(CUTSCENE_QUEUE, speaker->sprite, MATERIAL_SPRITE_ALPHA, 500, 63.0f, Y - 6.0f, 0.0f, 1.0f, 1.0f,
                       0, 0xFFFFFFFFu);
  }
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.font = 8;
  p.position = vec2{64.0f, Y + 13.0f};
  p.box = vec2{352.0f, 40.0f};
  p.wrap_width = 352;
  p.text = text;
  p.length = c.text_complete ? -1 : (i32)(c.step_timer < length ? c.step_timer : length);
  draw_text(CUTSCENE_QUEUE, MATERIAL_SPRITE_ALPHA, 490, &p);
}

bool any_wait() {
  const cutscene_state_t& c = s_cutscene;
  return c.follow_waypoints || c.walk_to_spawn || c.morph_wait || c.spawn_wait;
}

void auto_advance(json_ref_t step) {
  cutscene_state_t& c = s_cutscene;
  if (any_wait()) return;
  u32 minimum = key(step, "dialog").node >= 0 || key(step, "bubble").node >= 0 ? DIALOG_MINIMUM : 0;
  if (c.step_timer >= c.delay && c.step_timer >= minimum && (!c.episode_title || c.episode_phase >= 2)) {
    cutscene_advance();
  }
}

void check_input() {
  cutscene_state_t& c = s_cutscene;
  if (!c.active || c.passive) return;
  for (player_t& p : s_players) {
    if (!c.active) return;
    if (!(p.accept_pressed || p.pressed[PLAYER_ACTION_A]) || c.step_timer == 0) continue;
    if (c.episode_title && c.episode_phase == 0) {
      if (!s_game.transition_active) c.step_timer = 240;
    } else if (!c.text_complete) {
      c.text_complete = 1;
    } else if (!any_wait() && c.step_timer > c.delay) {
      p.pressed[PLAYER_ACTION_A] = 0;
      p.pressed[PLAYER_ACTION_B] = 0;
      cutscene_advance();
    }
  }
}

// The heroes' walks are not driven yet: a walk step ends at once, as it does with no live hero.
void walk_update() {
  cutscene_state_t& c = s_cutscene;
  if (!c.follow_waypoints && !c.walk_to_spawn) return;
  c.walk_to_spawn = c.follow_waypoints = 0;
  cutscene_advance();
}

void episode_phase_update() {
  cutscene_state_t& c = s_cutscene;
  if (!c.episode_title) return;
  c.episode_phase = c.step_timer < 240 ? 0 : c.step_timer < 300 ? 1 : 2;
}

}  // namespace

bool cutscene_name_is_plain(const char* name) {
  if (!name || !name[0]) return false;
  return !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

void cutscene_load_sprites() {
  cutscene_state_t& c = s_cutscene;
  json_ref_destroy(&c.doc);
  memset(&c, 0, sizeof c);
  c.doc = json_ref_create(CUTSCENE_DOC_BYTES);
  c.action_sequences_enabled = 1;
  c.right_shown[0] = 280.0f, c.right_shown[1] = 270.0f;
  c.right_hidden[0] = 330.0f, c.right_hidden[1] = 320.0f;
  static const char* slices[9] = {"01", "02", "03", "04", "05", "06", "07", "08", "09"};
  for (i32 i = 0; i < 9; ++i) {
    char name[64];
    snprintf(name, sizeof name, "hud/cutscene/9slice_%s", slices[i]);
    c.nine_slice[i] = sprite_named(name);
  }
  c.bubble_top = sprite_named("hud/cutscene/nocrop_speech_bubble_top");
  c.bubble_mid = sprite_named("hud/cutscene/nocrop_speech_bubble_mid");
  c.bubble_bottom = sprite_named("hud/cutscene/nocrop_speech_bubble_bottom");
  c.bubble_triangle = sprite_named("hud/cutscene/nocrop_speech_bubble_triangle");
  c.pip_anim = anim_find("cutscene_pip");
  backgrounds_clear();
  portraits_hide();
  camera_move_stop();
}

void cutscene_start(const char* name, cutscene_done_fn on_done) {
  cutscene_state_t& c = s_cutscene;
  const bool plain = cutscene_name_is_plain(name);
  camera_move_stop();
  c.step = c.step_count = 0;
  c.step_timer = 0;
  c.delay = c.speaker_hash = 0;
  c.episode_phase = 0;
  c.follow_waypoints = c.text_complete = c.morph_wait = c.spawn_wait = 0;
  c.active = c.skipped = c.passive = c.episode_title = 0;
  c.action_sequences_enabled = 1;
  c.on_done = on_done;
  portraits_hide();
  memset(c.name, 0, sizeof c.name);
  if (plain) {
    strncpy(c.name, name, sizeof c.name - 1);
    load_document();
  } else {
    // A name that is no plain file name reads nothing and, like a missing file, runs empty.
    LOG_ERROR(g_log_game, "cutscene name %.40s is not a plain name; it runs empty", name ? name : "(null)");
    json_ref_clear(&c.doc);
  }
  cutscene_run_step(0);
  if (c.skipped) {
    wipe_end();
    c.active = 0;
    s_game.cutscene_freeze = 0;
    return;
  }
  c.step_count = step_count();
  c.active = 1;
  s_game.cutscene_active = 1;
  if (!c.passive) s_game.cutscene_freeze = 1;
}

void cutscene_run_step(i32 index) {
  cutscene_state_t& c = s_cutscene;
  c.step_timer = 0;
  c.delay = 0;
  c.speaker_hash = 0;
  c.skipped = c.episode_title = 0;
  c.episode_phase = 0;
  c.follow_waypoints = c.text_complete = c.morph_wait = c.spawn_wait = 0;
  c.walk_to_spawn = c.walk_started = 0;
  c.portraits[0].visible = c.portraits[1].visible = 0;

  json_ref_t step = step_at(index);
  if (bool_key(step, "skip_if_rewound") && s_rewind_used) {
    c.skipped = 1;
    return;
  }
  i32 delay = int_key(step, "delay", 0);
  c.delay = delay > 0 ? (u32)delay : 0;
  c.passive = bool_key(step, "passive");
  if (bool_key(step, "load_next_level")) story_load_next_level(-1);
  if (key(step, "episode_title").node >= 0) c.episode_title = 1;
  if (bool_key(step, "load_attract_mode")) game_set_mode(GAME_MODE_ATTRACT, 0, TRANSITION_FADE, 60);
  if (bool_key(step, "freeze_game")) c.freeze_game = 1;
  if (const char* sound = string_key(step, "play_sound_id")) sound_play_by_name(sound, nullptr);
  if (bool_key(step, "roll_credits")) game_set_mode(GAME_MODE_CREDITS, 0, TRANSITION_FADE, 240);
  if (bool_key(step, "load_main_menu") &&
      (s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE)) {
    const bool vehicle = s_game.mode == GAME_MODE_VEHICLE;
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_STAR, 60);
    if (vehicle) {
      music_stop();
      players_reset();
    }
  }
  c.follow_waypoints = bool_key(step, "follow_waypoints");
  if (c.follow_waypoints) {
    memset(c.walkers, 0, sizeof c.walkers);
    return;
  }
  c.walk_to_spawn = bool_key(step, "walk_to_spawn");
  if (c.walk_to_spawn) {
    memset(c.walkers, 0, sizeof c.walkers);
    return;
  }
  const i32 style = int_key(step, "transition", 0);
  const char* brawler = string_key(step, "load_brawler");
  const char* vehicle = string_key(step, "load_super_scaler");
  i32 level = brawler ? level_of_kind(brawler, "BRAWLER_LEVEL_") : -1;
  if (level >= 0) {
    game_set_mode(GAME_MODE_BRAWLER, level, (u32)style, 60);
    return;
  }
  level = vehicle ? level_of_kind(vehicle, "SUPER_SCALER_LEVEL_") : -1;
  if (level >= 0) {
    game_set_mode(GAME_MODE_VEHICLE, level, (u32)style, 60);
    return;
  }
  if (const char* music = string_key(step, "music")) {
    if (strcmp(music, "stop") == 0) {
      music_stop();
    } else {
      music_play(music);
    }
  }
  json_ref_t dialog = key(step, "dialog");
  if (kind(dialog) == JSON_OBJECT) dialog_key(dialog);
  json_ref_t waves = key(step, "waves_enabled");
  if (waves.node >= 0) waves_set_enabled(kind(waves) == JSON_BOOL && json_ref_as_bool(waves, 0));
  json_ref_t sequences = key(step, "action_sequences_enabled");
  if (sequences.node >= 0) {
    c.action_sequences_enabled = kind(sequences) == JSON_BOOL && json_ref_as_bool(sequences, 0);
  }
  json_ref_t camera = key(step, "camera");
  if (kind(camera) == JSON_OBJECT) camera_key(camera);
  step_fade(step);
  step_background(step, index);
}

void cutscene_advance() {
  cutscene_state_t& c = s_cutscene;
  while (c.step + 1 < c.step_count) {
    c.step += 1;
    cutscene_run_step(c.step);
    if (!c.active) return;  // the step switched modes, which ends the cutscene
    if (c.delay > 0 || step_blocks_by_key(step_at(c.step)) || c.episode_title || any_wait()) return;
  }
  wipe_end();
  c.active = 0;
  s_game.cutscene_active = 0;
  c.action_sequences_enabled = 1;
  s_game.cutscene_freeze = 0;
  finish_freeze();
  if (c.on_done) c.on_done();
}

void cutscene_update() {
  cutscene_state_t& c = s_cutscene;
  if (s_game.paused) return;
  bool portrait = c.portraits[0].visible || c.portraits[1].visible;
  u32 alpha = c.dim_color >> 24;
  alpha = c.active && portrait ? (alpha + 5 > 128 ? 128 : alpha + 5) : (alpha < 5 ? 0 : alpha - 5);
  c.dim_color = (c.dim_color & 0x00FFFFFFu) | alpha << 24;
  draw_fullscreen(600, c.dim_color);
  if (!c.active) return;
  if (c.step_timer >= (u32)FADE_TICKS) {
    c.fade_color = c.fade_target;
  } else {
    c.fade_color = math_color_lerp(c.fade_color, c.fade_target, (f32)c.step_timer / (f32)FADE_TICKS);
  }
  draw_fullscreen(490, c.fade_color);
  json_ref_t step = step_at(c.step);
  draw_dialog(step);
  draw_title_card(step);
  episode_phase_update();
  draw_portraits();
  auto_advance(step);
  if (c.active) check_input();
  if (c.active) walk_update();
  wipe_update();
  c.step_timer += 1;
}

void cutscene_reload() { load_document(); }

void cutscene_stop_running() {
  s_cutscene.active = 0;
  s_cutscene.name[0] = 0;
}
