/*
 * Plays cutscenes described by JSON files as a list of steps. cutscene_start loads the file and
 * runs step 0; cutscene_run_step applies the step's keys to s_cutscene and the game at once.
 * cutscene_update then draws the step each frame and lets its timer or a button press call
 * cutscene_advance, which runs further steps until one has to wait, and after the last clears the
 * state and calls the callback. cutscene_load_sprites must run first, because it creates the
 * document the files are read into. A failed load leaves an empty document, which still goes
 * through the normal start and end.
 */
#include "cutscene/cutscene.h"

#include <stdio.h>
#include <string.h>

#include "actors/actor.h"
#include "anim/anim.h"
#include "bosses/bosses.h"
#include "core/hash.h"
#include "cutscene/cutscene_draw.h"
#include "cutscene/cutscene_heroes.h"
#include "cutscene/cutscene_json.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "heroes/heroes.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/level_ids.h"
#include "math/math_routines.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "save/collectables.h"
#include "save/story.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "vehicle/vehicle.h"

cutscene_state_t s_cutscene;

namespace {

constexpr u32 CUTSCENE_QUEUE = 6;
constexpr u32 GREY = 0xFF808080u;
constexpr f32 LEFT_SHOWN[2] = {0.0f, 270.0f};
constexpr f32 LEFT_HIDDEN[2] = {-50.0f, 320.0f};
constexpr i32 DIALOG_MINIMUM = 600;
constexpr i32 FADE_TICKS = 60;
constexpr i32 SPAWN_WARP_ALL = 4;  // the players block's spawn type that warps every hero in

// Node 0 is the document's root and a negative node means no value, so the helpers below can be
// used without a document.
json_ref_t steps() { return cutscene_key(json_ref_t{s_cutscene.doc.doc, s_cutscene.doc.doc ? 0 : -1}, "steps"); }

i32 step_count() {
  json_ref_t list = steps();
  u32 k = cutscene_kind(list);
  return k == JSON_ARRAY || k == JSON_OBJECT ? json_ref_size(list) : 0;
}

// Steps with one of these keys stop cutscene_advance even when their delay is 0. Steps that only
// play a sound or set a flag do not.
bool step_blocks_by_key(json_ref_t step) {
  return cutscene_key(step, "dialog").node >= 0 || cutscene_key(step, "bubble").node >= 0 || cutscene_key(step, "title_card").node >= 0;
}

void portraits_hide() {
  for (i32 i = 0; i < 2; ++i) {
    cutscene_sprite_t& p = s_cutscene.portraits[i];
    const f32* hidden = i == 0 ? LEFT_HIDDEN : s_cutscene.right_hidden;
    // Position and target are set together, so that the portrait does not slide from its old
    // place. With no animation, the next dialog treats its face as new.
    p.pos[0] = p.target[0] = hidden[0];
    p.pos[1] = p.target[1] = hidden[1];
    p.color = p.target_color = GREY;
    p.anim = -1;
    p.visible = 0;
  }
}

// Loads the running cutscene's file into the document; a failure leaves it empty.
void load_document() {
  // Cleared before the load and again on failure, so that neither the previous cutscene nor a
  // half-read one can run.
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

// On the final approach's stage a camera move also closes the screen to a
// circle round the top of the picture.
bool circle_stage() {
  const i32 id = level_id_from_name("BRAWLER_LEVEL_QUESSA");
  return id >= 0 && s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == id;
}

void circle_mask_set(f32 centre_y, f32 radius) {
  material_t* m = s_draw.renderer ? material_find(s_draw.renderer, "circle_mask") : nullptr;
  if (!m) return;
  material_set_vec2(m, "u_center", 240.0f, centre_y);
  material_set_float(m, "u_radius", radius);
  material_set_float(m, "u_invert", 0.0f);
}

// Drops a running move at once: the offsets return to 0, and on the circle stage the mask takes
// the place and size that the move eases towards.
void wipe_end() {
  cutscene_state_t& c = s_cutscene;
  if (!c.cam_active) return;
  c.cam_active = 0;
  c.cam_offset[0] = c.cam_offset[1] = c.cam_zoom_offset = 0.0f;
  if (circle_stage()) circle_mask_set(43.0f, 80.0f);
}

void wipe_update() {
  cutscene_state_t& c = s_cutscene;
  if (!c.cam_active) return;
  // With a duration of 60 the easing runs for elapsed 0 to 59, and the next call sets the offsets
  // back to 0. The end values are not held after the move.
  if (c.cam_elapsed >= c.cam_duration) {
    c.cam_offset[0] = c.cam_offset[1] = c.cam_zoom_offset = 0.0f;
    c.cam_active = 0;
  } else {
    f32 t = (f32)c.cam_elapsed, d = (f32)c.cam_duration;
    c.cam_offset[0] = math_ease(t, 0.0f, d, c.cam_start[0], c.cam_end[0], c.cam_ease);
    c.cam_offset[1] = math_ease(t, 0.0f, d, c.cam_start[1], c.cam_end[1], c.cam_ease);
    c.cam_zoom_offset = math_ease(t, 0.0f, d, c.cam_start_zoom, c.cam_end_zoom, c.cam_ease);
    if (circle_stage()) {
      circle_mask_set(math_ease(t, 0.0f, d, 135.0f, 43.0f, c.cam_ease), math_ease(t, 0.0f, d, 480.0f, 80.0f, c.cam_ease));
    }
  }
  c.cam_elapsed += 1;
}

void camera_key(json_ref_t camera) {
  cutscene_state_t& c = s_cutscene;
  json_ref_t start = cutscene_key(camera, "start"), end = cutscene_key(camera, "end");
  c.cam_active = 1;
  c.cam_duration = cutscene_int_key(camera, "duration", 0);
  c.cam_ease = cutscene_int_key(camera, "ease", 0);
  // An ease outside 0 to 15 becomes 0 before it reaches math_ease.
  if (c.cam_ease < 0 || c.cam_ease > 15) c.cam_ease = 0;
  c.cam_start[0] = (f32)cutscene_int_key(start, "x", 0);
  c.cam_start[1] = (f32)cutscene_int_key(start, "y", 0);
  c.cam_start_zoom = cutscene_float_key(start, "zoom");
  c.cam_end[0] = (f32)cutscene_int_key(end, "x", 0);
  c.cam_end[1] = (f32)cutscene_int_key(end, "y", 0);
  c.cam_end_zoom = cutscene_float_key(end, "zoom");
  // The start values apply at once, because wipe_update runs only at the end of an update, after
  // the drawing.
  c.cam_offset[0] = c.cam_start[0];
  c.cam_offset[1] = c.cam_start[1];
  c.cam_zoom_offset = c.cam_start_zoom;
  // A move of no length takes its end values at once.
  if (c.cam_duration <= 0) wipe_end();
}

void step_fade(json_ref_t step) {
  cutscene_state_t& c = s_cutscene;
  if (cutscene_bool_key(step, "fade_from_black")) {
    c.fade_color = 0xFF000000u;
    c.fade_target = 0x00000000u;
  } else if (cutscene_bool_key(step, "fade_to_black")) {
    c.fade_color = 0x00000000u;
    c.fade_target = 0xFF000000u;
  } else {
    // Without a fade key the colour settles on the last target. After fade_to_black the following
    // steps therefore stay black until one fades back, and a fade cut short by a quick step is
    // completed.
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
  // "80FF0000" becomes 0x800000FF. Six digits leave the alpha at 0, so "FF0000" is fully
  // transparent; missing text gives 0.
  u32 a = argb >> 24 & 0xFF, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  return a << 24 | b << 16 | g << 8 | r;
}

// No background: the records are zero but for their animation, which is none.
void backgrounds_clear() {
  s_cutscene.bg_anim_count = 0;
  memset(s_cutscene.bg_anims, 0, sizeof s_cutscene.bg_anims);
  // After the memset the field would name animation 0, not none.
  for (cutscene_bg_anim_t& b : s_cutscene.bg_anims) b.sprite.anim = -1;
}

void step_background(json_ref_t step, i32 index) {
  cutscene_state_t& c = s_cutscene;
  json_ref_t bg = cutscene_key(step, "background");
  // A step without the key keeps the picture of the steps before it. Step 0 clears it instead, so
  // that nothing is left over from an earlier cutscene.
  if (bg.node < 0 && index != 0) return;
  backgrounds_clear();
  json_ref_t anims = cutscene_key(bg, "anims");
  if (cutscene_kind(anims) != JSON_ARRAY && cutscene_kind(anims) != JSON_OBJECT) return;
  i32 n = json_ref_size(anims);
  // Entries beyond the fixed array are ignored.
  c.bg_anim_count = n < CUTSCENE_BG_ANIMS ? n : CUTSCENE_BG_ANIMS;
  for (i32 i = 0; i < c.bg_anim_count; ++i) {
    json_ref_t a = json_ref_at_index(anims, i);
    cutscene_bg_anim_t& rec = c.bg_anims[i];
    const char* name = cutscene_string_key(a, "name");
    rec.sprite.anim = name ? anim_find(name) : -1;
    i64 length = anim_get_length(rec.sprite.anim);
    // A length that is not positive or does not fit an i32 is stored as 0.
    rec.sprite.anim_length = length > 0 && length < 0x7FFFFFFF ? (i32)length : 0;
    json_ref_t start = cutscene_key(a, "start");
    rec.sprite.pos[0] = cutscene_float_key(start, "x");
    rec.sprite.pos[1] = cutscene_float_key(start, "y");
    rec.sprite.color = parse_color(cutscene_string_key(start, "color"));
    rec.sprite.effect = cutscene_int_key(a, "effect", 0);
    // Tween 0 is "start" and tween 1 is "end"; a missing one stays zeroed with used at 0.
    const char* names[2] = {"start", "end"};
    for (i32 t = 0; t < 2; ++t) {
      json_ref_t tw = cutscene_key(a, names[t]);
      if (tw.node < 0) continue;
      cutscene_tween_t& tween = rec.tweens[t];
      tween.used = 1;
      tween.color = parse_color(cutscene_string_key(tw, "color"));
      tween.delay = cutscene_int_key(tw, "delay", 0);
      tween.duration = cutscene_int_key(tw, "duration", 0);
      tween.ease = cutscene_int_key(tw, "ease", 0);
      tween.x = cutscene_float_key(tw, "x");
      tween.y = cutscene_float_key(tw, "y");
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
  // A bit mask: 1 focuses the left portrait, 2 the right, 3 both and 0 neither.
  c.dialog_focus = cutscene_int_key(dialog, "focused", 0);
  const char* names[2] = {cutscene_string_key(dialog, "left"), cutscene_string_key(dialog, "right")};
  for (i32 i = 0; i < 2; ++i) {
    // A side without a name was made invisible by cutscene_run_step and stays so, but keeps its
    // animation and position for a later dialog.
    if (!names[i]) continue;
    cutscene_sprite_t& p = c.portraits[i];
    i32 anim = anim_find(names[i]);
    // A face that is already there keeps its place and colour and only gets new targets below, so
    // it moves from where it stands.
    if (anim != p.anim) {
      // A new face enters from its hidden place, listening.
      p.anim = anim;
      i64 length = anim_get_length(anim);
      p.anim_length = length > 0 && length < 0x7FFFFFFF ? (i32)length : 0;
      p.anim_tick = 0;
      p.color = GREY;
      char label[96];
      snprintf(label, sizeof label, "hud/cutscene/%s", names[i]);
      p.sprite = cutscene_sprite_named(label);
      if (i == 1) {
        const f32 w = (f32)source_width(anim_get_sprite(anim, 0));
        // The right portrait is set flush with the edge of the 480-wide screen: a sprite 200 wide
        // is shown at 280 and hidden at 330, the same values cutscene_load_sprites starts with.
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
    // An unfocused portrait stays visible; it is sent to its hidden place, 50 units out and down,
    // and turns grey.
    p.target[0] = focused ? shown[0] : hidden[0];
    p.target[1] = focused ? shown[1] : hidden[1];
    p.target_color = focused ? 0xFFFFFFFFu : GREY;
  }
  // Only a focus of exactly 1 or 2 has a speaker. cutscene_run_step sets the stored hash to 0
  // before this, so a step with one named speaker plays the swish, while one with both or neither
  // focused does not.
  const char* speaker = c.dialog_focus == 1 ? names[0] : c.dialog_focus == 2 ? names[1] : nullptr;
  u32 hash = speaker ? hash_bytes(0, speaker, (u32)strlen(speaker)) : 0;
  if (hash != c.speaker_hash) {
    c.speaker_hash = hash;
    sound_play_by_name("sfx_ui_dialogue_swish", nullptr);
  }
}

void finish_freeze() {
  cutscene_state_t& c = s_cutscene;
  // Pairs with world_picture_hold in cutscene_run_step: the picture is released only if a step
  // took it.
  if (!c.freeze_game) return;
  world_picture_release();
  c.freeze_game = 0;
}

void draw_fullscreen(u16 depth, u32 color) {
  if ((color >> 24) == 0) return;
  draw_rect_outline(CUTSCENE_QUEUE, MATERIAL_SPRITE_ALPHA, depth, 0, 0, 480, 270, 1, color);
}

// While one of these is set, neither the timer nor a button can end the step.
bool any_wait() {
  const cutscene_state_t& c = s_cutscene;
  return c.follow_waypoints || c.walk_to_spawn || c.morph_wait || c.spawn_wait;
}

// A one-pixel line centred at x 240 under the dialog box that shrinks to
// nothing over the dialog's 600 ticks.
void countdown_draw(u32 step_timer) {
  // w is half the line. At tick 300 it is 0.5 * 190 = 95: the right half covers 240 to 335 and the
  // left half starts at 145 with a width of 96, so the two overlap by a pixel in the middle.
  const f32 w = (1.0f - (f32)step_timer / (f32)DIALOG_MINIMUM) * 190.0f;
  if (w <= 0.0f) return;
  const f32 left = (f32)(i32)(240.0f - w);
  draw_rect_outline(CUTSCENE_QUEUE, MATERIAL_SPRITE_ALPHA, 500, 240.0f, 262.0f, (f32)(i32)w, 1.0f, 1, 0xFFFFFFFFu);
  draw_rect_outline(CUTSCENE_QUEUE, MATERIAL_SPRITE_ALPHA, 500, left, 262.0f, (f32)(i32)(w + 1.0f), 1.0f, 1,
                    0xFFFFFFFFu);
}

void auto_advance(json_ref_t step) {
  cutscene_state_t& c = s_cutscene;
  if (any_wait()) return;
  // The longer of delay and minimum decides: a dialog with a delay of 120 stays for 600 ticks and
  // one with 900 for 900. Other steps have no minimum, so an empty cutscene ends on its first
  // update.
  u32 minimum = cutscene_key(step, "dialog").node >= 0 || cutscene_key(step, "bubble").node >= 0 ? DIALOG_MINIMUM : 0;
  if (cutscene_string_key(cutscene_key(step, "dialog"), "text")) countdown_draw(c.step_timer);
  if (c.step_timer >= c.delay && c.step_timer >= minimum && (!c.episode_title || c.episode_phase >= 2)) {
    cutscene_advance();
  }
}

void check_input() {
  cutscene_state_t& c = s_cutscene;
  if (!c.active || c.passive) return;
  for (player_t& p : s_players) {
    if (!c.active) return;
    // The timer is 0 in the update in which a step began. Without this test two players pressing
    // in the same frame would skip two steps, since the first press starts a new step inside this
    // loop.
    if (!(p.accept_pressed || p.pressed[PLAYER_ACTION_A]) || c.step_timer == 0) continue;
    if (c.episode_title && c.episode_phase == 0) {
      if (!s_game.transition_active) c.step_timer = 240;
    } else if (!c.text_complete) {
      // The first press completes the text and a later one moves on. That press has to wait for
      // the delay, but not for the 600 ticks of auto_advance.
      c.text_complete = 1;
    } else if (!any_wait() && c.step_timer > c.delay) {
      // Cleared so that the press that moves the cutscene on is not read again as a game action.
      p.pressed[PLAYER_ACTION_A] = 0;
      p.pressed[PLAYER_ACTION_B] = 0;
      cutscene_advance();
    }
  }
}


}  // namespace

json_ref_t cutscene_step_at(i32 index) {
  json_ref_t list = steps();
  u32 k = cutscene_kind(list);
  if ((k != JSON_ARRAY && k != JSON_OBJECT) || index < 0 || index >= json_ref_size(list)) {
    // An index out of range gives a reference without a value, on which keys read as missing. That
    // is why cutscene_start can run step 0 of an empty document.
    return json_ref_t{s_cutscene.doc.doc, -1};
  }
  return json_ref_at_index(list, index);
}

sprite_t* cutscene_sprite_named(const char* name) {
  render2d_t* r = s_app.renderer;
  if (!r || !name) return nullptr;
  return sprite_find_by_hash(r, hash_bytes(0, name, (u32)strlen(name)));
}

bool cutscene_name_is_plain(const char* name) {
  if (!name || !name[0]) return false;
  // The name becomes part of a path, so separators and ".." are refused: they could lead out of
  // the cutscenes folder.
  return !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

void cutscene_load_sprites() {
  cutscene_state_t& c = s_cutscene;
  // The document must go before the memset, which wipes the only reference to it. Names are looked
  // up here once, so the renderer, sprites and animations have to be loaded already.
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
    c.nine_slice[i] = cutscene_sprite_named(name);
  }
  c.bubble_top = cutscene_sprite_named("hud/cutscene/nocrop_speech_bubble_top");
  c.bubble_mid = cutscene_sprite_named("hud/cutscene/nocrop_speech_bubble_mid");
  c.bubble_bottom = cutscene_sprite_named("hud/cutscene/nocrop_speech_bubble_bottom");
  c.bubble_triangle = cutscene_sprite_named("hud/cutscene/nocrop_speech_bubble_triangle");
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
  // Zeroing first means the strncpy below always ends in a NUL. It also means that a caller must
  // not pass s_cutscene.name itself, which would be empty by the time it is copied.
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
  // Skipping at step 0 drops the whole cutscene, and on_done is not called. On a later step the
  // same key skips only that step's own keys.
  if (c.skipped) {
    wipe_end();
    c.active = 0;
    s_game.cutscene_freeze = 0;
    return;
  }
  c.step_count = step_count();
  c.active = 1;
  s_game.cutscene_active = 1;
  // A passive cutscene leaves the world running and the heroes as they are; check_input ignores
  // its buttons too, so its steps move on by time.
  if (c.passive) return;
  // A cutscene that holds the world takes over the heroes: every one idle, and
  // the input of every player still in the game on.
  s_game.cutscene_freeze = 1;
  actors_reset_for_cutscene();
  for (player_t& p : s_players) {
    if (p.joined && !p.out) p.input_active = 1;
  }
}

// Keys are handled in a fixed order, and some end the step early: after follow_waypoints,
// walk_to_spawn or a successful level load, the dialog, camera, fade and background keys further
// down are not read.
void cutscene_run_step(i32 index) {
  cutscene_state_t& c = s_cutscene;
  c.step_timer = 0;
  c.delay = 0;
  c.speaker_hash = 0;
  c.skipped = c.episode_title = 0;
  c.episode_phase = 0;
  c.follow_waypoints = c.text_complete = c.morph_wait = c.spawn_wait = 0;
  c.walk_to_spawn = c.walk_started = 0;
  // Only dialog_key makes a portrait visible again, so steps without a dialog show none.
  c.portraits[0].visible = c.portraits[1].visible = 0;

  json_ref_t step = cutscene_step_at(index);
  if (cutscene_bool_key(step, "skip_if_rewound") && s_rewind_used) {
    c.skipped = 1;
    return;
  }
  i32 delay = cutscene_int_key(step, "delay", 0);
  // A negative delay would become a huge unsigned number and hold the step, so it counts as 0.
  c.delay = delay > 0 ? (u32)delay : 0;
  c.passive = cutscene_bool_key(step, "passive");
  if (cutscene_bool_key(step, "load_next_level")) story_load_next_level(-1);
  if (cutscene_bool_key(step, "murla_summon")) boss_murla_summon();
  if (cutscene_key(step, "episode_title").node >= 0) c.episode_title = 1;
  if (cutscene_bool_key(step, "load_attract_mode")) game_set_mode(GAME_MODE_ATTRACT, 0, TRANSITION_FADE, 60);
  if (cutscene_bool_key(step, "freeze_game")) {
    world_picture_hold();
    s_game.cutscene_freeze = 1;
    c.freeze_game = 1;
  }
  if (const char* sound = cutscene_string_key(step, "play_sound_id")) sound_play_by_name(sound, nullptr);
  const char* spawn = cutscene_string_key(step, "spawn_vigilors");
  // Other values of this key do nothing.
  if (spawn && strcmp(spawn, "warp_all") == 0) {
    heroes_spawn_for_level(SPAWN_WARP_ALL);
    c.spawn_wait = 1;
  }
  if (cutscene_bool_key(step, "morph_teens")) cutscene_morph_teens();
  if (cutscene_bool_key(step, "warp_out_npc_vigilors")) cutscene_warp_out_npc_heroes();
  if (cutscene_bool_key(step, "roll_credits")) game_set_mode(GAME_MODE_CREDITS, 0, TRANSITION_FADE, 240);
  if (cutscene_bool_key(step, "load_main_menu") &&
      (s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE)) {
    // Read before game_set_mode, which may change the mode that the test below depends on.
    const bool vehicle = s_game.mode == GAME_MODE_VEHICLE;
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_STAR, 60);
    if (vehicle) {
      super_scaler_loop_sounds_stop();
      music_stop();
      // Players are reset only when no online session is running.
      if (!s_netplay) players_reset();
    }
  }
  c.follow_waypoints = cutscene_bool_key(step, "follow_waypoints");
  if (c.follow_waypoints) {
    memset(c.walkers, 0, sizeof c.walkers);
    return;
  }
  c.walk_to_spawn = cutscene_bool_key(step, "walk_to_spawn");
  if (c.walk_to_spawn) {
    memset(c.walkers, 0, sizeof c.walkers);
    return;
  }
  if (const char* code = cutscene_string_key(step, "collect")) {
    const i32 found = code[0] ? collectable_code_name(code) : -1;
    if (found >= 0) secret_collect(found);
  }
  const i32 style = cutscene_int_key(step, "transition", 0);
  const char* brawler = cutscene_string_key(step, "load_brawler");
  const char* vehicle = cutscene_string_key(step, "load_super_scaler");
  i32 level = brawler ? level_of_kind(brawler, "BRAWLER_LEVEL_") : -1;
  // A refused name gives -1, and the step then goes on with its remaining keys as if this one were
  // missing.
  if (level >= 0) {
    game_set_mode(GAME_MODE_BRAWLER, level, (u32)style, 60);
    return;
  }
  level = vehicle ? level_of_kind(vehicle, "SUPER_SCALER_LEVEL_") : -1;
  if (level >= 0) {
    game_set_mode(GAME_MODE_VEHICLE, level, (u32)style, 60);
    return;
  }
  if (const char* music = cutscene_string_key(step, "music")) {
    if (strcmp(music, "stop") == 0) {
      music_stop();
    } else {
      music_play(music);
    }
  }
  json_ref_t bubble = cutscene_key(step, "bubble");
  if (cutscene_kind(bubble) == JSON_OBJECT) cutscene_bubble_key(bubble);
  json_ref_t dialog = cutscene_key(step, "dialog");
  if (cutscene_kind(dialog) == JSON_OBJECT) dialog_key(dialog);
  if (const char* script = cutscene_string_key(step, "script")) level_event_run_text(script);
  json_ref_t waves = cutscene_key(step, "waves_enabled");
  // A missing key leaves the waves as they are, but one that is present and no boolean switches
  // them off.
  if (waves.node >= 0) waves_set_enabled(cutscene_kind(waves) == JSON_BOOL && json_ref_as_bool(waves, 0));
  json_ref_t sequences = cutscene_key(step, "action_sequences_enabled");
  if (sequences.node >= 0) {
    c.action_sequences_enabled = cutscene_kind(sequences) == JSON_BOOL && json_ref_as_bool(sequences, 0);
  }
  json_ref_t camera = cutscene_key(step, "camera");
  if (cutscene_kind(camera) == JSON_OBJECT) camera_key(camera);
  // Runs even without a fade key, because it then settles the colour left by the step before.
  step_fade(step);
  step_background(step, index);
}

void cutscene_advance() {
  cutscene_state_t& c = s_cutscene;
  // Runs steps back to back until one has to wait. If step 1 only plays a sound and step 2 opens a
  // dialog, leaving step 0 runs both in one call and stops on step 2.
  while (c.step + 1 < c.step_count) {
    c.step += 1;
    cutscene_run_step(c.step);
    if (!c.active) return;  // the step switched modes, which ends the cutscene
    if (c.delay > 0 || step_blocks_by_key(cutscene_step_at(c.step)) || c.episode_title || any_wait()) return;
  }
  wipe_end();
  // The state is cleared before the callback, so that on_done can start another cutscene without
  // having its flags wiped here.
  c.active = 0;
  s_game.cutscene_active = 0;
  c.action_sequences_enabled = 1;
  s_game.cutscene_freeze = 0;
  finish_freeze();
  if (c.on_done) c.on_done();
}

void cutscene_update() {
  cutscene_state_t& c = s_cutscene;
  // A paused game holds a running cutscene, unless the cutscene froze the world itself.
  if (s_game.paused && !s_game.cutscene_freeze) return;
  bool portrait = c.portraits[0].visible || c.portraits[1].visible;
  u32 alpha = c.dim_color >> 24;
  // The dimming behind portraits changes by 5 a tick up to 128, so it takes 26 ticks either way.
  // It sits above the active test so that it can still fade out after a cutscene has ended.
  alpha = c.active && portrait ? (alpha + 5 > 128 ? 128 : alpha + 5) : (alpha < 5 ? 0 : alpha - 5);
  c.dim_color = (c.dim_color & 0x00FFFFFFu) | alpha << 24;
  draw_fullscreen(600, c.dim_color);
  if (!c.active) return;
  if (c.step_timer >= (u32)FADE_TICKS) {
    c.fade_color = c.fade_target;
  } else {
    // The blend starts from the previous frame's colour, not from the step's first, so it speeds
    // up towards the end; tick 60 then sets the exact target.
    c.fade_color = math_color_lerp(c.fade_color, c.fade_target, (f32)c.step_timer / (f32)FADE_TICKS);
  }
  draw_fullscreen(490, c.fade_color);
  json_ref_t step = cutscene_step_at(c.step);
  cutscene_draw_dialog();
  cutscene_draw_bubble();
  cutscene_draw_title_card();
  cutscene_draw_episode_title();
  cutscene_draw_portraits();
  cutscene_draw_backgrounds();
  // From here on a call can end the cutscene or, through its callback, start another, so active is
  // tested again before each of the next three.
  auto_advance(step);
  if (c.active) cutscene_waits_update();
  if (c.active) check_input();
  if (c.active) cutscene_walk_update();
  wipe_update();
  // A cutscene that froze the world is still drawn during a pause, but its timer stands still.
  // Counting last gives a step that began in this update a timer of 1 in the next.
  if (!s_game.paused) c.step_timer += 1;
}

// Reads the file again without restarting: the step index and step count stay as they were, and an
// index past the new list reads as an empty step.
void cutscene_reload() { load_document(); }

// Unlike the end in cutscene_advance, this neither calls on_done nor touches the flags in s_game.
void cutscene_stop_running() {
  s_cutscene.active = 0;
  s_cutscene.name[0] = 0;
}
