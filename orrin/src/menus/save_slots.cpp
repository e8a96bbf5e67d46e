/*
 * Draws the first three save slots as rows over the main menu and starts, continues or erases the
 * one under the cursor. save_slots_refresh turns the settings document into summaries in
 * s_save_slot_menu, and both the rows and the accept decision work from those, so a change to the
 * document shows only after another refresh. save_slots_update is the frame step: input first,
 * then the layout, unless the input closed the menu. Erasing goes through the popup, whose answer
 * comes back in save_slot_erase_confirmed. save_slots_init comes first, as it creates the ui
 * context the drawing needs.
 */
#include "menus/save_slots.h"

#include <stdio.h>
#include <string.h>

#include "data/json.h"
#include "draw/color.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "fx/fx_bursts.h"
#include "hud/action_glyphs.h"
#include "hud/hud.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/main_menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menu_sound.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "save/goals.h"
#include "save/settings.h"
#include "save/story.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/game_state.h"
#include "state/time_format.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "vehicle/vehicle.h"

// Starts zeroed, so the menu is closed and `ui` is null until save_slots_init creates the context.
save_slot_menu_t s_save_slot_menu;

namespace {

constexpr f32 PANEL_W = 306;
// Used both to count the title's lines and as the width of its box; the two must agree, or the
// panel's height no longer fits the wrapped title.
constexpr f32 TITLE_WRAP = 286;
constexpr i32 TITLE_LINE = 18;
// A slot's row: its height and the step to the next, and where its three text
// lines are placed (their glyphs start just below); the height of the rows and
// where the hints go under them.
constexpr f32 ROW_H = 46;
constexpr f32 ROW_STEP = 48;
constexpr f32 ROW_LINES[3] = {1, 15, 28};
// Three steps less the 2-unit gap after the last row: 48 * 3 - 2 = 142, which is where the third
// row ends (2 * 48 + 46).
constexpr f32 ROWS_H = ROW_STEP * 3 - 2;
constexpr f32 HINTS_TOP = ROWS_H - 6;  // the hints' glyphs start well below their box's top
constexpr f32 BELOW_TITLE = HINTS_TOP + 36;
constexpr u32 DARK_PURPLE = MENU_PURPLE;

// ---- the summaries -----------------------------------------------------------------

struct slot_values_t {
  // Numbers as the document gives them. They may be negative or past the end of the story, so
  // summarise checks them before using them as positions.
  i32 difficulty, progress, progress_max, continues, checkpoint, time;
  u8 finished;
  i32 year, month, day;
};

// The limits passed are symmetric, so a negative number in the document is within range here.
i32 number(json_ref_t slot, const char* key, i32 fallback) {
  return settings_read_int(json_ref_at_key(slot, key), fallback, -SETTINGS_INT_MAX, SETTINGS_INT_MAX);
}

// A slot entry that is not an object reads as every default.
slot_values_t read_slot(i32 i) {
  const json_ref_t slot = settings_slot(i);
  slot_values_t v = {};
  v.difficulty = number(slot, "game_difficulty", 1);
  v.progress = number(slot, "game_progress", 0);
  v.progress_max = number(slot, "game_progress_max", 0);
  v.continues = number(slot, "remaining_continues", 0);
  v.checkpoint = number(slot, "game_checkpoint", 0);
  v.time = number(slot, "game_time", 0);
  v.finished = slot.node >= 0 ? json_ref_as_bool(json_ref_at_key(slot, "game_finished"), 0) : 0;
  // Without a slot the invalid reference itself stands in for the date, so the three reads below
  // fall back to 2024-01-01.
  const json_ref_t date = slot.node >= 0 ? json_ref_at_key(slot, "date") : slot;
  v.year = number(date, "year", 2024);
  v.month = number(date, "month", 1);
  v.day = number(date, "day", 1);
  return v;
}

// "slots" made an array of at least four entries when it is missing.
void ensure_slots() {
  json_ref_t root = settings_root();
  if (!s_settings_doc || root.node < 0) return;
  json_ref_t slots = json_ref_at_key(root, "slots");
  if (slots.node < 0) slots = json_ref_add_array(root, "slots");
  const json_node_t* node = json_doc_node(s_settings_doc, slots.node);
  if (!node || node->kind != JSON_ARRAY) return;
  for (i32 n = json_ref_size(slots); n < (i32)SETTINGS_SLOT_COUNT; ++n) {
    // Running out of room ends the loop: the size would not grow, and each further try would only
    // fail and log again.
    if (json_doc_array_add_object(s_settings_doc, slots.node) < 0) {
      settings_log_no_room("slots");
      return;
    }
  }
}

const sprite_t* slot_picture(const char* name) {
  // No name gives a null image, which slot_row draws as the black strip.
  if (!name || !*name) return nullptr;
  // Holds the 11-character prefix and up to 84 characters of name; snprintf cuts a longer one, and
  // the lookup then runs on the cut name.
  char sprite[96];
  snprintf(sprite, sizeof sprite, "save_slots/%s", name);
  return sprite_find_by_name(sprite);
}

// Fills one row's summary and also decides what accept will do with the slot, through `empty`,
// `exhausted` and `in_training`. The position must be worked out as the matching start function
// does it, or the row names a level other than the one that starts.
void summarise(save_slot_summary_t* s, const slot_values_t& v) {
  // Continuing resumes at the last checkpoint at or before the furthest point reached.
  const i32 furthest = v.progress_max > v.checkpoint ? v.progress_max : v.checkpoint;
  // Quick load starts at the saved progress itself. Otherwise, with a furthest point of 7 and
  // checkpoints at 5 and 9, the position is 5.
  const i32 position = s_level_quick_load ? v.progress : level_last_checkpoint(furthest);
  // A slot at the story's start holds a game once it has play time: the
  // combat training, while the question of it stands, else the first level.
  if (position == 0 && v.time <= 0) {
    // The texts keep their former contents on this path; slot_row does not read them while `empty`
    // is set.
    s->empty = 1;
    s->exhausted = 0;
    s->in_training = 0;
    s->image = sprite_find_by_name("save_slots/level_none");
    return;
  }
  s->empty = 0;
  s->in_training = position == 0 && s_game.show_tutorial_prompt;
  const u32 entries = level_story_count(&s_level_table);
  // A position outside the level table gives no record, so the title becomes "[ERROR]" and the
  // picture the black strip instead of a read past the table.
  const level_record_t* record = s->in_training ? level_record_find(&s_level_table, "BRAWLER_LEVEL_TUTORIAL")
                                 : position >= 0 && (u32)position < entries
                                     ? level_story_record(&s_level_table, (u32)position)
                                     : nullptr;
  const char* key = record ? level_record_text(&s_level_table, record, LEVEL_TEXT_TITLE_KEY) : nullptr;
  s->title = record && key ? locale_get(key) : "[ERROR]";
  const char* difficulty = difficulty_display_name(v.difficulty);
  s->difficulty_name = difficulty ? difficulty : "";

  // The finished flag is the only way to 100%, because the position alone stays below it (see
  // save_slots_progress_percent).
  snprintf(s->progress, sizeof s->progress, "%d%%",
           v.finished ? 100 : save_slots_progress_percent(position, (i32)s_game.story_length));
  snprintf(s->date, sizeof s->date, "%d-%02d-%02d", v.year, v.month, v.day);
  time_format_frames(v.time, s->time, sizeof s->time);
  // Only 1 and negative counts take the singular word, so 0 reads with the plural.
  snprintf(s->continues, sizeof s->continues, "%d %s", v.continues,
           locale_get(v.continues == 1 || v.continues < 0 ? "str_continue" : "str_continues"));
  s->exhausted = v.continues < 1;
  // Easy has no continue count to show; nor a finished game; on the hardest
  // difficulty the count shows only while the game last loaded has none left.
  if (v.difficulty == 0 || v.finished || (v.difficulty == 3 && s_game.continues > 0)) {
    s->continues[0] = 0;
    // Cleared together with the text: a slot whose count is hidden must not be refused by accept
    // for having none left.
    s->exhausted = 0;
  }
  const bool in_story = position < (i32)s_game.story_length && record;
  // A position at or past the story's length has no picture even when the table holds a record for
  // it.
  s->image = in_story ? slot_picture(level_record_text(&s_level_table, record, LEVEL_TEXT_SAVE_PICTURE)) : nullptr;
}

// ---- acting --------------------------------------------------------------------------

void open_prompt(const char* key) {
  // Opens on "no" and takes an answer from any local device. The callback is not told which slot
  // is meant: it erases the one under the menu's cursor, which holds because the menu takes no
  // input while the popup is open.
  popup_params_t prompt = {save_slot_erase_confirmed, locale_get(key), nullptr, 5, -1, POPUP_KIND_SAVE_SLOTS, 0, 0, 0};
  popup_open(&prompt);
  menu_sound_play("sfx_ui_popup");
}

void join_first_player(i32 device) {
  // Only a player who lands in slot 0 gets input switched on here; any other result of the join
  // changes nothing.
  if (player_join(device) == 0) s_players[0].input_active = 1;
}

// The new game and the continue hand over to the backdrop scene, whose camera
// flight ends in the vehicle mode's first level.
void start_new_game(i32 slot, i32 device) {
  menu_sound_play("sfx_ui_start");
  join_first_player(device);
  mobj_spawn_enter_command();
  // Erase before load, so that the game state is filled from the blank slot and not from leftovers
  // such as old settings in it.
  save_slot_erase(slot);
  save_slot_load(slot);
  ss_level_select_reset();
  glyph_tracker_reset_to_pad();
}

void continue_game(i32 slot, i32 device) {
  menu_sound_play("sfx_ui_start");
  glyph_tracker_reset_to_pad();
  save_slot_load(slot);
  // Must follow the load, since it works on the values just loaded. It repeats the calculation in
  // summarise, so the game resumes at the level the row showed, and progress is moved back to that
  // checkpoint too.
  const i32 furthest = s_game.checkpoint > s_game.progress_max ? s_game.checkpoint : s_game.progress_max;
  s_game.checkpoint = level_last_checkpoint(furthest);
  s_game.progress = s_game.checkpoint;
  ss_level_select_reset();
  join_first_player(device);
  mobj_spawn_enter_command();
}

// A slot left during the combat training goes back into it, without the
// question that led there.
void resume_training(i32 slot, i32 device) {
  menu_sound_play("sfx_ui_start");
  glyph_tracker_reset_to_pad();
  save_slot_load(slot);
  ss_level_select_reset();
  join_first_player(device);
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    // Every slot that has a device is marked as joined, not just the one that accepted, and this
    // is done before the training is answered for.
    if (s_players[i].device != PLAYER_DEVICE_NONE && !s_players[i].joined) player_set_joined(i, 1);
  }
  combat_training_answer(1);
}

void quick_load(i32 slot, i32 device) {
  menu_sound_play("sfx_ui_start");
  glyph_tracker_reset_to_pad();
  music_stop();
  save_slot_load(slot);
  ss_level_select_reset();
  const i32 joined = player_join(device);
  // The join's result is used as an index only after the range check, as it need not be a valid
  // player slot.
  if (joined >= 0 && joined < (i32)PLAYER_COUNT) player_set_joined(joined, 1);
  story_set_resume_target();
  // The loaded game's resume mode picks the level field to start from; with any other mode no mode
  // change is requested here.
  if (s_game.resume_mode == GAME_MODE_BRAWLER) {
    game_set_mode(GAME_MODE_BRAWLER, s_game.brawler_level, TRANSITION_SQUARES, 30);
  } else if (s_game.resume_mode == GAME_MODE_VEHICLE) {
    game_set_mode(GAME_MODE_VEHICLE, s_game.vehicle_level, TRANSITION_SQUARES, 30);
    trovak_init(0);
  }
  s_burst_pool.clear();
}

// Chooses by the row's summary, in order: exhausted, empty, in training, used. Quick load skips
// the exhausted and training cases, so it enters a slot with no continues left directly, but an
// empty slot starts a new game either way.
void accept(i32 device) {
  save_slot_menu_t* m = &s_save_slot_menu;
  const save_slot_summary_t& slot = m->slots[m->cursor];
  if (slot.exhausted && !s_level_quick_load) {
    open_prompt("str_prompt_continues_exhausted");
    // Leaves before save_slot and `open` are touched: the menu stays up behind the prompt, and a
    // "no" returns to it unchanged.
    return;
  }
  // Set ahead of the start functions, so the game state names the chosen slot while they run.
  s_game.save_slot = m->cursor;
  if (slot.empty) {
    start_new_game(m->cursor, device);
  } else if (slot.in_training && !s_level_quick_load) {
    resume_training(m->cursor, device);
  } else if (!s_level_quick_load) {
    continue_game(m->cursor, device);
  } else {
    quick_load(m->cursor, device);
  }
  m->open = 0;  // the main menu stays hidden in its save-slot state
}

// The joining device: the last pad in list order that accepted, else the
// keyboard for Delete or an accepting key, else none.
i32 joining_device(const menu_edges_t& e) {
  if (e.device >= 0) return e.device;
  // Enter and Space do not count while Alt is held, so a key combination with Alt does not make
  // the keyboard join.
  const bool key = !menu_alt_held() && (menu_key_pressed(INPUT_KEY_ENTER) || menu_key_pressed(INPUT_KEY_SPACE));
  return key || menu_key_pressed(INPUT_KEY_DELETE) ? MENU_DEVICE_KEYBOARD : MENU_DEVICE_NONE;
}

void input_step() {
  save_slot_menu_t* m = &s_save_slot_menu;
  // `frames` is still 0 on the first update after a reset, so a press that opened the menu is not
  // taken as an answer to it in the same frame.
  if (!menu_input_allowed() || m->frames < 1) return;
  menu_edges_t e;
  menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_OR_SPACE);
  // The first edge present acts; the others wait for a later frame.
  if (e.down) {
    // The cursor stops at both ends rather than wrapping, and the sound plays only when it moved.
    if (m->cursor < SAVE_SLOTS_SHOWN - 1) {
      ++m->cursor;
      menu_sound_play("sfx_ui_cursor");
    }
  } else if (e.up) {
    if (m->cursor > 0) {
      --m->cursor;
      menu_sound_play("sfx_ui_cursor");
    }
  } else if (e.back) {
    main_menu_save_slots_left();
    m->open = 0;
  } else if (e.erase) {
    // Opens for an empty slot as well; nothing is erased until the answer is yes.
    open_prompt("str_prompt_erase_save_slot");
  } else if (e.accept) {
    accept(joining_device(e));
  }
}

// ---- drawing ------------------------------------------------------------------------

f32 drop_offset(i32 s) {
  // How far above its resting place the panel is on frame `s`: 270 at 0, nothing from 25 on. The
  // cubic overshoots: on frame 15, x = -0.4 and f is about 1.087, so the result is about -23 and
  // the panel sits below its place before settling back.
  if (s >= SAVE_SLOTS_DROP_FRAMES) return 0;
  const f32 x = (f32)s / (f32)SAVE_SLOTS_DROP_FRAMES - 1;
  const f32 f = x * x * (2.5707965f * x + 1.5707964f) + 1;
  return (1 - f) * 270;
}

// The wrap's return value plus one is the line count. Without a renderer or font the title counts
// as one line, so the layout still gets a usable height.
i32 title_lines(const char* title) {
  const render2d_t* r = s_draw.renderer;
  const font_t* font = r ? r->fonts[MENU_FONT_TITLE] : nullptr;
  if (!font || !title) return 1;
  char wrapped[1024];
  return s_font_wrap_text(font, wrapped, sizeof wrapped, title, (i32)TITLE_WRAP) + 1;
}

ui_text_data_t* row_text(ui_ctx_t* ui, i32 font, const char* text, bool right, f32 bottom, u32 colour) {
  // Goes through "%s" because the texts are data: a progress such as "25%" must not be read as a
  // format.
  ui_text_data_t* t = menu_text(ui, font, "%s", text);
  // The box begins at the strip's top and the text is aligned to its end, so the height `bottom`
  // alone sets how far down the line appears. Right-hand texts are anchored to the right edge, and
  // both sides are inset by 2.
  menu_place(ui, {236, bottom}, {right ? 1.0f : 0.0f, 0}, {right ? 1.0f : 0.0f, 0}, {right ? -2.0f : 2.0f, 0});
  menu_layer(ui, 0, true);
  menu_text_align(t, right ? UI_ALIGN_END : UI_ALIGN_START, UI_ALIGN_END);
  menu_text_shadow(t, 1, DARK_PURPLE, 1);
  ui_current(ui)->color = colour;
  return t;
}

// Builds the frame, the number box and the picture strip of one row. The placing, layer and name
// calls act on the element pushed last, so they must stay directly after it, and each
// children_begin needs its end.
void slot_row(ui_ctx_t* ui, i32 i) {
  const save_slot_menu_t* m = &s_save_slot_menu;
  const save_slot_summary_t& s = m->slots[i];
  const bool current = i == m->cursor;
  // Steps through 0, 5, ... 250 and back to 0, so the current row's frame runs through its colours
  // once in 51 frames.
  const u32 hue = (u32)((s_game.frame * 5) % 255);
  ui_rect(ui, current ? (0xFF000000u | color_hsv_to_rgb(0xFFFF00u | hue)) : MENU_BLACK);
  menu_place(ui, {280, ROW_H}, {0.5f, 0}, {0.5f, 0}, {0, ROW_STEP * (f32)i});
  menu_layer(ui, 8, true);
  menu_name(ui, current ? "slot_current" : "slot");
  ui_children_begin(ui);

  ui_rect(ui, MENU_VIOLET);
  menu_place(ui, {36, ROW_H - 4}, {0, 0.5f}, {0, 0.5f}, {2, 0});
  menu_layer(ui, 6, true);
  ui_children_begin(ui);
  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%d", i + 1);
  menu_place(ui, {36, 36}, {0, 0}, {0, 0}, {0, current ? -2.0f : 0.0f});
  menu_layer(ui, 0, true);
  menu_text_shadow(t, 2, DARK_PURPLE, 1);
  ui_current(ui)->color = current ? MENU_WHITE : DARK_PURPLE;
  ui_children_end(ui);

  if (s.image) {
    ui_quad_textured(ui, s.image, {(f32)s.image->source_width, (f32)s.image->source_height}, {0, 0},
                     current ? 0xFFC0C0C0u : 0xFF808080u);
  } else {
    ui_rect(ui, MENU_BLACK);
  }
  menu_place(ui, {240, ROW_H - 4}, {0, 0.5f}, {0, 0.5f}, {38, 0});
  menu_layer(ui, 6, true);
  ui_children_begin(ui);
  const u32 colour = current ? MENU_WHITE : MENU_GREY;
  if (s.empty) {
    row_text(ui, 5, locale_get("str_empty"), false, ROW_LINES[0], colour);
  } else {
    row_text(ui, 5, s.title, false, ROW_LINES[0], colour);
    row_text(ui, 2, s.date, false, ROW_LINES[1], colour);
    row_text(ui, 2, s.time, false, ROW_LINES[2], colour);
    row_text(ui, 5, s.progress, true, ROW_LINES[0], colour);
    row_text(ui, 2, s.continues, true, ROW_LINES[1], colour);
    row_text(ui, 2, s.difficulty_name, true, ROW_LINES[2], colour);
  }
  ui_children_end(ui);
  ui_children_end(ui);
}

void layout(ui_ctx_t* ui) {
  const save_slot_menu_t* m = &s_save_slot_menu;
  const char* title = locale_get("str_choose_save_slot");
  // The title's height moves everything below it: hints and rows are placed from t_height, so a
  // translation that wraps makes the panel taller instead of running into the first row.
  const f32 t_height = (f32)(TITLE_LINE * title_lines(title) + 30);
  const f32 h = t_height + BELOW_TITLE;

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  // The drop-in moves the panel alone; everything else is a child of it and follows.
  menu_panel(ui, {PANEL_W, h}, {0, -drop_offset(m->frames)});
  ui_children_begin(ui);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {280, 23}, {0.5f, 0}, {0.5f, 0}, {0, t_height + HINTS_TOP});
  ui_children_begin(ui);
  // The three hints share one box and are kept apart only by their alignment: start, centre and
  // end.
  const u32 aligns[3] = {UI_ALIGN_START, UI_ALIGN_CENTRE, UI_ALIGN_END};
  const char* const hints[3] = {"{menu_accept} %s", "{menu_delete} %s", "{menu_cancel} %s"};
  const char* const words[3] = {"str_gp_select", "str_erase", "str_back"};
  for (i32 i = 0; i < 3; ++i) {
    ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, hints[i], locale_get(words[i]));
    menu_text_align(t, aligns[i], UI_ALIGN_START);
    menu_text_shadow(t, 1, MENU_BLACK, 1);
    menu_layer(ui, -2, false);
  }
  ui_children_end(ui);

  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%s", title);
  menu_place(ui, {TITLE_WRAP, t_height}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(t, 2, MENU_BLACK, 1);
  // The fields are written directly here, so a null text has to be ruled out first.
  if (t) {
    t->wrap = 1;
    t->line_height = TITLE_LINE;
  }
  menu_name(ui, "title");

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {PANEL_W - 6, ROWS_H}, {0.5f, 0}, {0.5f, 0}, {0, t_height});
  ui_children_begin(ui);
  for (i32 i = 0; i < SAVE_SLOTS_SHOWN; ++i) slot_row(ui, i);
  ui_children_end(ui);

  ui_children_end(ui);  // panel fill
  ui_children_end(ui);  // screen
}

}  // namespace

// Counts the levels completed before `position`. Of 20 levels, position 6 gives 5 * 100 / 20 = 25;
// positions 0 and 1 both give 0. As `reached` stops at 19, the highest result is 95, not 100. The
// 64-bit product keeps large numbers from overflowing, and a story without levels gives 0 instead
// of a division by zero.
i32 save_slots_progress_percent(i32 position, i32 story_levels) {
  if (story_levels <= 0) return 0;
  i32 reached = position - 1 > 0 ? position - 1 : 0;
  if (reached > story_levels - 1) reached = story_levels - 1;
  const i32 p = (i32)(100LL * reached / story_levels);
  return p < 0 ? 0 : p > 100 ? 100 : p;
}

void save_slots_init() {
  save_slot_menu_t* m = &s_save_slot_menu;
  // Every row is made a drawable empty slot first, because the refresh below leaves the rows as
  // they are when there is no document.
  for (save_slot_summary_t& s : m->slots) {
    s = save_slot_summary_t{};
    s.title = locale_get("str_empty");
    s.difficulty_name = "";
    s.empty = 1;
  }
  save_slots_refresh(1);
  m->cursor = 0;
  m->open = 0;
  // Created once; a repeated init keeps the existing context.
  if (!m->ui) m->ui = menu_ui_create(MENU_QUEUE, MENU_BASE_LAYER);
}

void save_slots_refresh(i32 reset) {
  save_slot_menu_t* m = &s_save_slot_menu;
  // A reset restarts the drop-in and the one-frame input pause, even without a document. After an
  // erase the caller passes 0, so the panel stays in place.
  if (reset) m->frames = 0;
  if (!s_settings_doc || settings_root().node < 0) return;
  ensure_slots();
  for (i32 i = 0; i < SAVE_SLOTS_SHOWN; ++i) summarise(&m->slots[i], read_slot(i));
}

void save_slot_erase_confirmed(u8 yes) {
  if (!yes) return;
  save_slot_erase(s_save_slot_menu.cursor);
  save_slots_refresh(0);
  menu_sound_play("sfx_ui_save_erase");
}

bool save_slots_is_open() { return s_save_slot_menu.open != 0; }

// Sets only the flag. The cursor, frame count and summaries stay as they were, so a fresh opening
// also needs save_slots_refresh(1).
void save_slots_open() { s_save_slot_menu.open = 1; }

void save_slots_update() {
  save_slot_menu_t* m = &s_save_slot_menu;
  if (!m->open) return;
  input_step();
  // Accept and back close the menu during the input step; without this second test it would be
  // drawn for one more frame.
  if (!m->open) return;
  if (ui_ctx_t* ui = m->ui) {
    ui_begin(ui);
    layout(ui);
    ui_end(ui);
    ui_draw(ui);
  }
  // Counted after input and drawing, so both see 0 on the first frame.
  ++m->frames;
}
