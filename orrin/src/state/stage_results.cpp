// Stage results: the level's completion (progress, goals, rank) and the
// results screen that tallies it, frame by frame, until a player leaves it.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/actor.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "hud/hud.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "math/math_routines.h"
#include "menus/menu_draw.h"
#include "online/rollback_sound.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "props/training.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "save/collectables.h"
#include "save/goals.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "state/state_sections.h"
#include "state/time_format.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

// Takes a finished level from its completion call to the end of the results screen. level_complete
// saves the progress, records times and goals, and puts s_results into its opening state; from
// then on results_update runs once a frame and draws what the state and frame counters call for.
// The states run from opening through tally and rank to closing, then back to off, where a short
// guard count must pass before another completion is accepted. s_game.progress is not changed
// here, so each lookup by position still means the level just won. The goals that were held
// beforehand must have been noted by stage_goals_refresh, because a tick is animated only for a
// goal that is new.
results_state_t s_results;

namespace {

const u32 QUEUE = 3;
// The values fall from the backdrop at the back to the stamp in front, and the gaps leave room for
// the goals panel's own background at DEPTH_SPRITES + 5.
const u16 DEPTH_BACKDROP = 820, DEPTH_SPRITES = 810, DEPTH_TEXT = 800, DEPTH_STAMP = 790;
const u32 FONT_TITLE = 14, FONT_LABEL = 10, FONT_VALUE = 13;
const f32 GOALS_PANEL_W = 200.0f;     // the goals panel's width, wider when a line needs it
const f32 GOALS_PANEL_MARGIN = 8.0f;  // its lines' room at the right, and its own from the screen's edge
// Colours are packed with alpha in the top byte, then blue, green and red, so 0xFF00C8FF is amber:
// red FF, green C8, blue 00.
const u32 WHITE = 0xFFFFFFFF, GOAL_DONE = 0xFF00C8FF, GOAL_OPEN = 0xFFC0C0C0;
// All in frames. SCORE_COUNT_START must match the frame at which tally_late_rows first draws the
// multiplayer rows, since score_rows subtracts it from an unsigned counter.
const u32 OPEN_FRAMES = 60, ACCEPT_FROM = 61, SCORE_COUNT_START = 140;
// Frames between two goal ticks. results_serialize derives its upper limit for a reveal count from
// this as well.
const i32 REVEAL_STEP = 60;
u32 bit_count(u32 v) { return (u32)__builtin_popcount(v); }
i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

const u32 ALL_COLLECTABLES = 20, ALL_ARCADE_PARTS = 3, ALL_LOST_NPCS = 4;

// These index the goal keys, goal_before, reveal and the panel's row names alike. GOAL_SECRETS has
// to stay last: goals_panel uses its value, 2, as the number of rows for a stage without secrets.
enum { GOAL_NO_DEATH = 0, GOAL_S_RANK = 1, GOAL_SECRETS = 2 };

// Ordered from best to worst; results_rank_name picks by index.
const char* const k_rank_names[] = {"hud/tally/rank_s", "hud/tally/rank_a", "hud/tally/rank_b", "hud/tally/rank_c",
                                    "hud/tally/rank_d"};
const char* const k_one_up_names[PLAYER_COLOUR_COUNT] = {
    "items/1-ups/red_01",  "items/1-ups/blue_01",   "items/1-ups/black_01",
    "items/1-ups/pink_01", "items/1-ups/yellow_01", "items/1-ups/green_01"};
const char* const k_goal_keys[RESULTS_GOALS] = {"str_no_lives_lost", "str_s-rank_achieved", "str_secrets_found"};

// What start-up looks up once: pictures and the goal texts.
struct tally_assets_t {
  const sprite_t* one_ups[PLAYER_COLOUR_COUNT];
  const sprite_t* banner;
  const sprite_t* box_ticked;
  const sprite_t* box_empty;
  const char* goal_texts[RESULTS_GOALS];
  ui_ctx_t* goals_ui;  // the goals panel's document, made once
};
tally_assets_t s_tally;

// A negative result stands for a name that the story does not hold, which at_position relies on.
i32 story_position(const char* name) { return level_story_position(&s_level_table, name); }

// The test for at >= 0 keeps an unknown level name from matching a negative progress.
bool at_position(const char* name) {
  i32 at = story_position(name);
  return at >= 0 && at == s_game.progress;
}

// The two vehicle levels that have no goals.
bool level_without_goals() {
  return at_position("SUPER_SCALER_LEVEL_BRANNOC") || at_position("SUPER_SCALER_LEVEL_BLINKOR");
}

i32 current_stage() { return level_stage_number(s_game.progress); }

// A best time of 0 means none is recorded yet, and without the first test it would pass as the
// fastest time possible.
bool stage_srank_reached(i32 stage) {
  i32 best = stage_get_best_time(s_game.save_slot, stage);
  return best != 0 && (u32)best <= stage_srank_time(stage);
}

// A stage with no secrets counts as not complete, so it neither ticks a goal nor starts a reveal.
bool stage_secrets_complete(i32 stage) {
  i32 total = stage_secrets_total(stage);
  return total > 0 && stage_secrets_found(stage) == total;
}

// Falls back to the key itself, so callers can format the result without a null check.
const char* text_of(const char* key) {
  const char* text = locale_get(key);
  return text ? text : key;
}

// A line placed by the middle of its line box, whatever its font: the text
// executor lays a line out from the font's base below the position, so the
// position is raised by that and by half a line.
void text_at(u32 font, f32 x, f32 y, u8 halign, u32 colour, const char* text) {
  // Nothing is drawn while there is no renderer, the font number is outside the slots or the slot
  // has no font; the number is checked before the lookup.
  const font_t* f = s_draw.renderer && font < RENDER_FONT_SLOTS ? font_get(s_draw.renderer, font) : nullptr;
  if (!f) return;
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = font;
  t.position = {x, y - (f32)f->base - (f32)f->line_height * 0.5f};
  t.halign = halign;
  t.valign = RENDER_ALIGN_START;
  t.colour = colour;
  t.text = text;
  draw_text(QUEUE, MATERIAL_SPRITE_ALPHA, DEPTH_TEXT, &t);
}

void sprite_centred(const sprite_t* s, f32 x, f32 y, f32 scale, u16 depth = DEPTH_SPRITES) {
  if (s) draw_sprite_centered(QUEUE, s, MATERIAL_SPRITE_ALPHA, depth, x, y, 0.0f, scale, scale, 0, 0, WHITE);
}

// Black, with the fade value as its alpha; at the limit of 128 the scene behind shows through at
// about half strength.
void backdrop(f32 x, f32 y, f32 w, f32 h) {
  draw_rect_outline(QUEUE, MATERIAL_SPRITE_ALPHA, DEPTH_BACKDROP, x, y, w, h, 1, s_results.fade << 24);
}

bool several_players() { return players_get_count() > 1; }

// False while time is slowed. The screen's counters stand still then, so each one-frame event
// tested with == also asks this, or it would fire again on every frame the counter stays put.
bool scale_normal() { return s_game.time_scale >= 1.0f; }

// The handle doubles as the flag for a running loop, so it is cleared here along with the sound.
void count_sound_stop() {
  if (s_results.count_sound) sound_stop(s_results.count_sound);
  s_results.count_sound = 0;
}

void play(const char* name) { sound_play_by_name(name, nullptr); }

// ---- the stat lines -------------------------------------------------------------

struct stat_totals_t {
  u32 hits;
  u32 best_streak;
  i32 streak_slot;  // the slot with the longest streak; the lowest on a tie; -1 when all are 0
  u32 top_score;    // of the slots still in
};

// Hits and streaks are taken from every slot, joined or not, while the top score leaves out
// players who are out. The strict comparison is what gives a tied streak to the lowest slot.
stat_totals_t stat_totals() {
  stat_totals_t t = {0, 0, -1, 0};
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const player_t& p = s_players[slot];
    t.hits += p.stats_stage.hits_landed;
    if (p.stats_stage.best_streak > t.best_streak) {
      t.best_streak = p.stats_stage.best_streak;
      t.streak_slot = slot;
    }
    if (p.joined && !p.out && p.stats_stage.score > t.top_score) t.top_score = p.stats_stage.score;
  }
  return t;
}

i32 first_joined_slot() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].joined) return slot;
  }
  return -1;
}

// One line appears every 20 frames from frame 80, each with its impact.
bool line_shows(u32 line) {
  u32 from = 80 + 20 * line;
  if (s_results.anim_frames == from && scale_normal()) play("ui_result_line_impact");
  return s_results.anim_frames >= from;
}

// Collects the labels and values first, then draws those whose frame has come. The third line is
// either time reversals or the longest streak, and the score line is added only for a single
// player, as several players get score_rows instead.
void stat_lines(const stat_totals_t& totals) {
  const level_complete_request_t& r = s_results.request;
  char value[32];
  const char* labels[4];
  i32 values[4];
  u32 count = 0;
  labels[count] = "str_time";
  // -1 marks the line whose value is the stage time and is formatted as a time rather than a
  // number.
  values[count++] = -1;
  labels[count] = "str_total_hits";
  values[count++] = (i32)totals.hits;
  labels[count] = r.show_time_reversals ? "str_time_reversals" : "str_longest_hit_streak";
  values[count++] = r.show_time_reversals ? (i32)r.time_reversals : (i32)totals.best_streak;
  if (!several_players()) {
    i32 slot = first_joined_slot();
    labels[count] = "str_score_lc";
    values[count++] = slot >= 0 ? (i32)s_players[slot].stats_stage.score : 0;
  }
  for (u32 k = 0; k < count; ++k) {
    // Lines appear in order, so the first hidden one ends the loop.
    if (!line_shows(k)) break;
    f32 y = 75.0f + 19.0f * (f32)k;
    char label[64];
    snprintf(label, sizeof label, "%s:", text_of(labels[k]));
    text_at(FONT_LABEL, 110.0f, y, RENDER_ALIGN_START, WHITE, label);
    if (values[k] < 0) {
      // The time is capped before the cast so that a huge frame count cannot turn negative.
      time_format_frames(s_game.stage_time > 0x7FFFFFFFu ? 0x7FFFFFFF : (i32)s_game.stage_time, value, sizeof value);
    } else {
      snprintf(value, sizeof value, "%d", values[k]);
    }
    text_at(FONT_VALUE, 370.0f, y, RENDER_ALIGN_END, WHITE, value);
  }
}

// The multiplayer score rows counting up; true once every row is done.
const f32 k_outline_steps[4][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};

// A fully saturated colour of hue `h` (0-767, wrapping): red, green, blue and back.
u32 hue_colour(u32 h) {
  // The 768 hues form three ramps of 256: 0 gives pure red, 256 pure green and 512 pure blue.
  h %= 768;
  u32 up = h % 256, down = 255 - up;
  u32 r = h < 256 ? down : h < 512 ? 0 : up;
  u32 g = h < 256 ? up : h < 512 ? down : 0;
  u32 b = h < 256 ? 0 : h < 512 ? up : down;
  return 0xFF000000 | b << 16 | g << 8 | r;
}

// Every row counts up at the same speed, so lower scores finish earlier. The caller must wait for
// SCORE_COUNT_START before calling this.
bool score_rows(const stat_totals_t& totals) {
  text_at(FONT_LABEL, 80.0f, 160.0f, RENDER_ALIGN_START, WHITE, text_of("str_score"));
  // The top score takes about 240 frames: 12000 gives a step of 50. A top score of 100 rounds to 0
  // and is raised to 1, so it finishes after 100 frames.
  u32 step = (u32)(totals.top_score / 240.0f + 0.5f);
  if (step < 1) step = 1;
  u64 elapsed = s_results.anim_frames - SCORE_COUNT_START;
  bool counting = false;
  for (i32 slot = 0, row = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const player_t& p = s_players[slot];
    if (!p.joined) continue;
    u32 score = p.stats_stage.score;
    // The product is formed in 64 bits and compared before it is narrowed, so the shown number
    // stops exactly at the score.
    u32 shown = elapsed * step < score ? (u32)(elapsed * step) : score;
    if (shown < score) counting = true;
    f32 y = 186.0f + 26.0f * (f32)row++;
    sprite_centred(s_tally.one_ups[p.colour % PLAYER_COLOUR_COUNT], 95.0f, y, 1.0f);
    char text[16];
    snprintf(text, sizeof text, "%u", shown);
    // At this point counting covers this row and the ones above it. Tied top scores are each
    // outlined, and a top score of 0 gets no outline.
    if (!counting && score == totals.top_score && totals.top_score > 0) {
      // The winners' rows get a one-pixel outline whose hue cycles with the frame counter.
      u32 outline = hue_colour(s_game.frame * 4);
      for (const f32* d : k_outline_steps) text_at(FONT_VALUE, 200.0f + d[0], y + d[1], RENDER_ALIGN_END, outline, text);
    }
    text_at(FONT_VALUE, 200.0f, y, RENDER_ALIGN_END, WHITE, text);
  }
  return !counting;
}

// Called every frame with the result of score_rows. The handle makes the loop start once and the
// winner sound play once, when the count ends; if all scores are 0 the count is done at once and
// neither is heard.
void score_count_step(bool done) {
  if (!done && !s_results.count_sound) {
    s_results.count_sound = sound_play_by_name("ui_multiplayer_count_loop", nullptr);
  } else if (done && s_results.count_sound) {
    count_sound_stop();
    play("ui_multiplayer_winner");
  }
}

// ---- the goals panel -------------------------------------------------------------

bool goal_achieved(u32 goal) {
  i32 stage = current_stage();
  switch (goal) {
    case GOAL_NO_DEATH: return stage_get_no_death(s_game.save_slot, stage);
    case GOAL_S_RANK: return stage_srank_reached(stage);
    default: return stage_secrets_complete(stage);
  }
}

// One line of the panel, placed by the middle of its left end at (x, y) of its parent.
ui_text_data_t* panel_line(ui_ctx_t* ui, f32 width, u32 font, f32 x, f32 y, u32 colour, const char* text) {
  ui_text_data_t* t = menu_text(ui, (i32)font, "%s", text);
  menu_place(ui, {width - x, 16.0f}, {0, 0}, {0, 0.5f}, {x, y});
  menu_text_align(t, UI_ALIGN_START, UI_ALIGN_CENTRE);
  ui_current(ui)->color = colour;
  return t;
}

// The goals panel as its own document: a dark panel with the title, the
// difficulty and a row per goal ("goal_no_death", "goal_s_rank",
// "goal_secrets") whose checkbox ticks once its reveal has run out.
void goals_panel() {
  // Created on the first draw that has a renderer and reused from then on; results_goals_document
  // returns null until that has happened.
  if (!s_tally.goals_ui && s_draw.renderer) s_tally.goals_ui = menu_ui_create(QUEUE, DEPTH_TEXT);
  ui_ctx_t* ui = s_tally.goals_ui;
  if (!ui) return;
  i32 stage = current_stage();
  i32 secrets = stage_secrets_total(stage);
  const u32 goals = secrets > 0 ? (u32)RESULTS_GOALS : (u32)GOAL_SECRETS;
  char difficulty_line[128], goal_lines[RESULTS_GOALS][128];
  const char* difficulty = difficulty_display_name(s_game.difficulty);
  snprintf(difficulty_line, sizeof difficulty_line, "%s: %s", text_of("str_difficulty"), difficulty ? difficulty : "");
  for (u32 goal = 0; goal < goals; ++goal) {
    char* line = goal_lines[goal];
    const char* text = s_tally.goal_texts[goal] ? s_tally.goal_texts[goal] : k_goal_keys[goal];
    if (goal == GOAL_S_RANK) {
      u32 t = stage_srank_time(stage);
      // Minutes, seconds and tenths at 60 frames a second: 9045 frames give 2, then 1845 / 60 =
      // 30, then 45 / 6 = 7, shown as 2:30.7.
      snprintf(line, sizeof goal_lines[goal], "%s (%u:%02u.%u)", text, t / 3600, t % 3600 / 60, t % 60 / 6);
    } else if (goal == GOAL_SECRETS) {
      snprintf(line, sizeof goal_lines[goal], "%s (%d/%d)", text, stage_secrets_found(stage), secrets);
    } else {
      snprintf(line, sizeof goal_lines[goal], "%s", text);
    }
  }
  // The panel as wide as its longest line needs, and moved left as far as
  // the screen needs to hold it.
  const font_t* font = font_get(s_draw.renderer, FONT_LABEL);
  // The room a line needs is its left offset, its measured width and the margin: a goal text 230
  // wide at 26 needs 264, which widens the panel from 200.
  auto needs = [&](f32 x, const char* text) {
    return x + (f32)(font ? font_measure_text(font, text) : 0) + GOALS_PANEL_MARGIN;
  };
  f32 width = GOALS_PANEL_W;
  width = fmaxf(width, needs(8.0f, text_of("str_s_goals")));
  width = fmaxf(width, needs(8.0f, difficulty_line));
  for (u32 goal = 0; goal < goals; ++goal) width = fmaxf(width, needs(26.0f, goal_lines[goal]));
  width = fminf(width, 480.0f - 2 * GOALS_PANEL_MARGIN);
  f32 x = several_players() ? 300.0f : 205.0f, y = 150.0f;
  // A panel 290 wide would run over the edge from 205, so it moves to 480 - 8 - 290 = 182. At the
  // width limit of 464 it starts at 8, which leaves the margin on both sides.
  x = fminf(x, 480.0f - GOALS_PANEL_MARGIN - width);
  ui_begin(ui);
  ui_push(ui, "goals", UI_KIND_GROUP);
  menu_place(ui, {width, 96.0f}, {0, 0}, {0, 0}, {x, y});
  ui_children_begin(ui);
  ui_rect(ui, 0xC0000000);
  // The layer is given relative to the document's DEPTH_TEXT: +15 lands at 815, between the
  // backdrop and the sprites.
  menu_layer(ui, DEPTH_SPRITES + 5 - DEPTH_TEXT, true);
  panel_line(ui, width, FONT_LABEL, 8.0f, 10.0f, WHITE, text_of("str_s_goals"));
  panel_line(ui, width, FONT_LABEL, 8.0f, 28.0f, WHITE, difficulty_line);

  static const char* const k_row_names[RESULTS_GOALS] = {"goal_no_death", "goal_s_rank", "goal_secrets"};
  f32 row_y = 44.0f;
  for (u32 goal = 0; goal < goals; ++goal) {
    const char* line = goal_lines[goal];
    i32& reveal = s_results.reveal[goal];
    if (reveal > 0 && --reveal == 0) {
      // This uses the position stored on the previous frame. A reveal starts at REVEAL_STEP or
      // more, so one has been stored by the time it runs out.
      tutorial_checkbox_effect(vec2{s_results.checkbox_pos[goal][0], s_results.checkbox_pos[goal][1]});
      play("sfx_ui_tutorial_check");
    }
    // Until the reveal ends, a goal that is already saved as achieved is still drawn as open.
    bool ticked = reveal == 0 && goal_achieved(goal);
    // Screen position of the box centre; it must agree with the offset of 14 and 6 at which the
    // box is placed inside its row.
    s_results.checkbox_pos[goal][0] = x + 14.0f;
    s_results.checkbox_pos[goal][1] = y + row_y + 6.0f;

    ui_push(ui, k_row_names[goal], UI_KIND_GROUP);
    menu_place(ui, {width, 17.0f}, {0, 0}, {0, 0}, {0, row_y});
    ui_children_begin(ui);
    if (const sprite_t* box = ticked ? s_tally.box_ticked : s_tally.box_empty) {
      ui_sprite(ui, box);
      menu_place(ui, {(f32)box->source_width, (f32)box->source_height}, {0, 0}, {0.5f, 0.5f}, {14.0f, 6.0f});
      menu_layer(ui, DEPTH_SPRITES - DEPTH_TEXT, true);
      if (auto* d = (ui_sprite_data_t*)ui_current(ui)->data) d->material = MATERIAL_SPRITE_ALPHA;
    }
    panel_line(ui, width, FONT_LABEL, 26.0f, 6.0f, ticked ? GOAL_DONE : GOAL_OPEN, line);
    ui_children_end(ui);
    row_y += 17.0f;
  }
  ui_children_end(ui);
  ui_end(ui);
  ui_draw(ui);
}

// ---- the screen's states -----------------------------------------------------------

void banner_and_title() {
  // Slides from 100 above the screen's top to 18 below it over 60 frames, which is also when the
  // opening state ends.
  f32 y = math_ease_clamped((f32)s_results.anim_frames, 0.0f, 60.0f, -100.0f, 18.0f, 10);
  if (s_tally.banner) {
    f32 half = (f32)s_tally.banner->source_height * 0.5f;
    sprite_centred(s_tally.banner, 240.0f, y + half, 1.0f);
  }
  const char* key = s_results.request.stage_clear ? "str_stage_clear" : "str_stage_failed";
  text_at(FONT_TITLE, 240.0f, y + 27.0f, RENDER_ALIGN_CENTRE, WHITE, text_of(key));
}

void tally_late_rows(const stat_totals_t& totals) {
  bool several = several_players();
  // With several players the three stat lines start at 80, 100 and 120, so 140 is the next beat; a
  // single player's fourth line takes 140 and moves this to 160.
  u32 from = several ? 140 : 160;
  if (s_results.anim_frames < from) return;
  bool goals = !level_without_goals();
  if (s_results.anim_frames == from && scale_normal() && goals) play("ui_result_line_impact");
  if (several) {
    if (!s_results.request.show_time_reversals) {
      i32 slot = totals.streak_slot;
      u32 colour = slot >= 0 ? s_players[slot].colour : 0;
      // The icon goes beside the third stat line, hence 19 * 2, and is drawn only when that line
      // shows the streak.
      sprite_centred(s_tally.one_ups[colour % PLAYER_COLOUR_COUNT], 395.0f, 75.0f + 19.0f * 2 + 6.0f, 1.0f);
    }
    score_count_step(score_rows(totals));
  }
  if (goals) goals_panel();
}

void rank_stamp() {
  // Counts from the change to the rank state, so the stamp shrinks from five times its size to
  // normal in ten frames, and the shake, rumble and sound fall on the frame it lands.
  u32 f = s_results.state_frames;
  f32 scale = math_remap_clamped((f32)f, 0.0f, 10.0f, 5.0f, 1.0f);
  sprite_centred(s_results.rank_sprite, 240.0f, 135.0f, scale, DEPTH_STAMP);
  if (f == 10 && scale_normal()) {
    camera_shake_set(15.0f, 15.0f);
    rumble_impact(vec2{15.0f, 15.0f});
    s_camera.view_pos.x += 15.0f;
    s_camera.view_pos.y += 15.0f;
    play("ui_rank_stamp_impact");
  }
}

// Any joined player can move the screen on. Both the tally and the rank must have stood for
// ACCEPT_FROM frames, and the return after a change keeps presses by two players in one frame from
// skipping a state.
void accept_step() {
  if (s_results.state_frames < ACCEPT_FROM || s_game.paused) return;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const player_t& p = s_players[slot];
    if (!p.joined || !p.accept_pressed) continue;
    if (s_results.state == RESULTS_TALLY) {
      // anim_frames is left alone, so stat lines and scores that are still due go on appearing
      // behind the stamp.
      s_results.state = RESULTS_RANK;
      s_results.state_frames = 0;
      return;
    }
    if (s_results.state == RESULTS_RANK && s_results.state_frames >= 2) {
      play("sfx_ui_select");
      count_sound_stop();
      s_results.state = RESULTS_CLOSING;
      s_results.state_frames = 0;
      return;
    }
  }
}

// One frame of the three visible states. The counters advance at the end, so everything drawn in a
// frame sees the same values and frame 0 is drawn too.
void showing_update() {
  if (scale_normal()) s_results.fade = s_results.fade + 2 < 128 ? s_results.fade + 2 : 128;
  backdrop(-500.0f, -500.0f, 980.0f, 770.0f);
  banner_and_title();
  // This change happens once per screen, which makes it the place for the clear music and the
  // level's achievements.
  if (s_results.state == RESULTS_OPENING && s_results.anim_frames >= OPEN_FRAMES) {
    s_results.state = RESULTS_TALLY;
    s_results.state_frames = 0;
    music_play("stg_stage_clear");
    level_achievements_award();
    play("ui_result_line_impact");
  }
  stat_totals_t totals = stat_totals();
  stat_lines(totals);
  tally_late_rows(totals);
  if (s_results.state == RESULTS_RANK) rank_stamp();
  accept_step();
  if (scale_normal()) {
    ++s_results.anim_frames;
    ++s_results.state_frames;
  }
}

// The fade falls by 2 a frame, from 128 to 0 in 64 frames, and the game is handed back on the
// frame it reaches 0.
void closing_update() {
  s_results.fade = s_results.fade > 2 ? s_results.fade - 2 : 0;
  backdrop(0.0f, 0.0f, 480.0f, 270.0f);
  if (s_results.fade > 0) return;
  s_results.state = RESULTS_OFF;
  s_results.state_frames = 0;
  players_restore_health();
  // The tally reads these stats every frame, so they can be cleared only once it is no longer
  // drawn.
  players_reset_stage_stats();
  if (s_game.mode == GAME_MODE_BRAWLER) waves_set_enabled(s_results.waves_were_enabled != 0);
  s_hud_view.shown = 1;
  s_game.level_completed = 0;
  // Called last, when the screen is already off and the players, waves and HUD are restored. A new
  // completion requested from inside it is still turned away by the guard count.
  if (s_results.request.on_done) s_results.request.on_done();
}

// The next checkpoint after the current position becomes the checkpoint.
void checkpoint_advance() {
  if (at_position("SUPER_SCALER_LEVEL_TROVAK_BRANNOC") || at_position("SUPER_SCALER_LEVEL_DESERT_ARCH")) return;
  u32 count = level_story_count(&s_level_table);
  // With progress 4 and checkpoints at 3 and 7, the search starts at 5 and stops at 7. If no later
  // checkpoint exists, nothing is changed or written here.
  for (i32 at = s_game.progress + 1; at >= 0 && (u32)at < s_game.story_length && (u32)at < count; ++at) {
    const level_record_t* record = level_story_record(&s_level_table, (u32)at);
    if (!record || !record->is_checkpoint) continue;
    s_game.checkpoint = clamp_i(at, 0, (i32)count - 1);
    // The furthest progress is only ever raised, so replaying an early level does not lower it.
    if (s_game.progress_max < s_game.checkpoint) s_game.progress_max = s_game.checkpoint;
    save_slot_write(s_game.save_slot, -1, false);
    return;
  }
}

void speed_run_book(i32 stage) {
  if (!s_hud_speed_run.active) return;
  speedrun_record_stage(stage);
  // The split is the running game time at the end of the stage, not the stage's own length.
  if (stage >= 0 && stage < (i32)HUD_SPEED_RUN_STAGES) s_hud_speed_run.splits[stage] = s_game_time;
  if (at_position("BRAWLER_LEVEL_QUESSA_FINAL")) {
    speedrun_record_total(s_game_time > (u32)INT32_MAX ? INT32_MAX : (i32)s_game_time);
    speedrun_record_run(s_game.difficulty, player_get_color(0));
  }
}

// Saves this run's time and no-death result first, then reads the goals back from the slot, so the
// comparison with goal_before includes this run. A no-death mark from an earlier run is kept even
// if someone died now.
void goals_book(i32 stage) {
  i32 best = stage_get_best_time(s_game.save_slot, stage);
  if (best == 0 || (u32)best >= s_game.stage_time) {
    stage_set_best_time(s_game.save_slot, stage, s_game.stage_time > (u32)INT32_MAX ? INT32_MAX : (i32)s_game.stage_time);
  }
  bool died = false;
  for (const player_t& p : s_players) died |= p.joined && p.stats_stage.deaths > 0;
  if (!died) stage_set_no_death(s_game.save_slot, stage);

  bool now[RESULTS_GOALS] = {stage_get_no_death(s_game.save_slot, stage), stage_srank_reached(stage),
                             stage_secrets_complete(stage)};
  // c counts the new goals so far, so that their ticks come one after another. All three new give
  // 60, 120 and 180; no-death and secrets alone give 60 and 120; secrets alone gives 60.
  i32 c = 0;
  if (now[GOAL_NO_DEATH] && !s_results.goal_before[GOAL_NO_DEATH]) {
    s_results.reveal[GOAL_NO_DEATH] = REVEAL_STEP;
    c = 1;
  }
  if (now[GOAL_S_RANK] && !s_results.goal_before[GOAL_S_RANK]) s_results.reveal[GOAL_S_RANK] = REVEAL_STEP * ++c;
  if (now[GOAL_SECRETS] && !s_results.goal_before[GOAL_SECRETS]) s_results.reveal[GOAL_SECRETS] = REVEAL_STEP * (c + 1);
  goals_achievement_check();
}

}  // namespace

// With t as the time and r as the S-rank limit, each lower rank allows 1800 more frames. For r =
// 7200, 7200 is still an S, 7201 to 9000 an A, up to 10800 a B, up to 12600 a C, and anything
// slower a D.
const char* results_rank_name(u32 t, u32 r) {
  if (t <= r) return k_rank_names[0];
  if (t <= r + 1800) return k_rank_names[1];
  if (t <= r + 3600) return k_rank_names[2];
  if (t <= r + 5400) return k_rank_names[3];
  return k_rank_names[4];
}

void level_complete_request_init(level_complete_request_t* request) {
  *request = level_complete_request_t{};
  request->stage_clear = 1;
}

void level_complete(const level_complete_request_t* request) {
  results_state_t& r = s_results;
  // While the screen is off, state_frames counts the frames since it closed, was reset or was
  // built, and a completion arriving too early is dropped without saving anything.
  if (r.state == RESULTS_OFF && r.state_frames < RESULTS_GUARD_FRAMES) return;
  checkpoint_advance();
  i32 last = (i32)s_game.story_length - 1;
  i32 next = s_game.progress + 1 > 0 ? s_game.progress + 1 : 0;
  // Writes the following level, but not beyond the last one in the story: with 20 levels, winning
  // position 19 writes 19 again.
  save_slot_write(s_game.save_slot, next < last ? next : last, true);
  i32 stage = current_stage();
  speed_run_book(stage);

  actors_reset_to_idle();
  if (s_game.mode == GAME_MODE_BRAWLER) {
    // Noted before the waves are switched off; closing_update puts this value back.
    r.waves_were_enabled = waves_enabled() ? 1 : 0;
    waves_set_enabled(false);
  }
  s_hud_view.shown = 0;
  players_reset_lives();

  r.state = RESULTS_OPENING;
  r.state_frames = 0;
  s_game.level_completed = 1;
  music_stop();
  // The request is copied, so the caller's may be a local variable.
  r.request = *request;
  r.fade = 0;
  r.anim_frames = 0;
  r.count_sound = 0;
  // Must come before goals_book, which fills in the reveals of the new goals.
  memset(r.reveal, 0, sizeof r.reveal);

  if (!level_without_goals()) goals_book(stage);
  // Chosen once from the final stage time and kept for the stamp.
  r.rank_sprite = sprite_find_by_name(results_rank_name(s_game.stage_time, stage_srank_time(stage)));
}

void results_update() {
  switch (s_results.state) {
    case RESULTS_OFF:
      // Counts up to the guard limit and stops there, so the counter cannot wrap however long a
      // level lasts.
      if (s_results.state_frames < RESULTS_GUARD_FRAMES) ++s_results.state_frames;
      break;
    case RESULTS_OPENING:
    case RESULTS_TALLY:
    case RESULTS_RANK: showing_update(); break;
    default: closing_update(); break;
  }
}

// Stays true while the screen fades out, until closing_update turns it off.
bool results_active() { return s_results.state != RESULTS_OFF; }

// Ends the screen without a player's press. Off and closing are left alone, since closing again
// would restart its frame count; the test relies on the order of the state values.
void results_close() {
  if (s_results.state < RESULTS_OPENING || s_results.state > RESULTS_RANK) return;
  count_sound_stop();
  s_results.state = RESULTS_CLOSING;
  s_results.state_frames = 0;
}

// Drops the screen at once, with no fade. The callback is cleared without being called, and the
// guard count starts over.
void results_reset() {
  count_sound_stop();
  s_results.state = RESULTS_OFF;
  s_results.anim_frames = 0;
  s_results.state_frames = 0;
  s_results.fade = 0;
  s_results.request.on_done = nullptr;
  s_results.waves_were_enabled = 0;
}

// Has to run before level_complete saves the new results; run afterwards, it would make the new
// goals look old and their ticks would not be animated.
void stage_goals_refresh() {
  i32 stage = current_stage();
  s_results.goal_before[GOAL_NO_DEATH] = stage_get_no_death(s_game.save_slot, stage) ? 1 : 0;
  s_results.goal_before[GOAL_S_RANK] = stage_srank_reached(stage) ? 1 : 0;
  s_results.goal_before[GOAL_SECRETS] = stage_secrets_complete(stage) ? 1 : 0;
}

// Clears the whole results record as well as looking up the pictures, so it must not run while a
// screen is open.
void tally_build() {
  s_results = results_state_t{};
  for (u32 c = 0; c < PLAYER_COLOUR_COUNT; ++c) s_tally.one_ups[c] = sprite_find_by_name(k_one_up_names[c]);
  s_tally.banner = sprite_find_by_name("hud/tally/episode_clear");
  s_tally.box_ticked = sprite_find_by_name("hud/goal_checkbox_01");
  s_tally.box_empty = sprite_find_by_name("hud/tutorial_checkbox_00");
  tally_goal_texts_build();
}

ui_ctx_t* results_goals_document() { return s_tally.goals_ui; }

// Keeps the looked-up texts for goals_panel, which falls back to the key where one is null. The
// panel shows a changed locale only after this has run again.
void tally_goal_texts_build() {
  for (u32 g = 0; g < RESULTS_GOALS; ++g) s_tally.goal_texts[g] = locale_get(k_goal_keys[g]);
}

// Matches on the story position, so it must run while progress still points at the won level. The
// two difficulty awards are separate: a clear at 3 does not also give the one for 2.
void level_achievements_award() {
  static const char* const k_levels[][2] = {
      {"SUPER_SCALER_LEVEL_BRANNOC", "level_brannoc_clear"},
      {"SUPER_SCALER_LEVEL_CITY_EASY", "level_city_easy_clear"},
      {"SUPER_SCALER_LEVEL_BLINKOR", "level_blinkor_clear"},
      {"SUPER_SCALER_LEVEL_CITY", "level_city_clear"},
  };
  for (const auto& row : k_levels) {
    if (at_position(row[0])) achievement_add_command(row[1]);
  }
  if (!at_position("BRAWLER_LEVEL_QUESSA_FINAL")) return;
  achievement_add_command("final_level_clear");
  if (s_game.difficulty == 2) {
    achievement_add_command("final_level_hard");
    s_game.headache_unlocked = 1;
    settings_store();
  } else if (s_game.difficulty == 3) {
    achievement_add_command("final_level_nightmare");
  }
}

void goals_achievement_check() {
  // Each found item is one bit, so the number of set bits is the number found. All three
  // collections must be full before the stages are looked at.
  if (bit_count(s_game.found_collectables) < ALL_COLLECTABLES || bit_count(s_game.found_arcade_parts) < ALL_ARCADE_PARTS ||
      bit_count(s_game.found_lost_npcs) < ALL_LOST_NPCS) {
    return;
  }
  u32 count = level_story_count(&s_level_table);
  for (u32 at = 0; at < s_game.story_length && at < count; ++at) {
    const level_record_t* record = level_story_record(&s_level_table, at);
    if (!record || !record->has_goals) continue;
    i32 stage = level_stage_number((i32)at);
    i32 best = stage_get_best_time(s_game.save_slot, stage);
    // One stage with goals that lacks its no-death mark, or whose best time is over the S-rank
    // limit, ends the check.
    if (!stage_get_no_death(s_game.save_slot, stage) || (u32)best > stage_srank_time(stage)) return;
  }
  achievement_add_command("all_goals");
}

// The record in the whole-state stream; the sprites looked up at start-up are
// not streamed. A load starts the count-up loop that the state plays and stops
// one that it does not.
void results_serialize(state_stream_t* s) {
  // Works on a copy, so a stream that fails a check or overflows leaves the running screen as it
  // was.
  results_state_t r = s_results;
  state_sync(s, &r.state, 4);
  state_sync(s, &r.anim_frames, 4);
  state_sync(s, &r.state_frames, 4);
  state_sync(s, &r.fade, 4);
  // Whether the count-up loop plays, then its voice as a kept voice: the
  // mixer's handles differ from run to run, an online virtual voice is the same everywhere.
  u64 count_playing = r.count_sound != 0;
  state_sync(s, &count_playing, 8);
  rollback_kept_voice_sync(s, &r.count_sound);
  // The callback goes through its own serializer rather than as raw bytes, as a function's address
  // can differ between runs.
  state_callback_t done = (state_callback_t)s_results.request.on_done;
  callback_ptr_serialize(s, &done, CALLBACK_KIND_PLAIN);
  state_sync(s, &r.request.time_reversals, 4);
  state_sync(s, &r.request.show_time_reversals, 1);
  state_sync(s, &r.request.stage_clear, 1);
  state_sync(s, &r.waves_were_enabled, 1);
  state_sync(s, r.goal_before, RESULTS_GOALS);
  state_sync(s, r.reveal, (i32)sizeof r.reveal);
  state_sync(s, r.checkbox_pos, (i32)sizeof r.checkbox_pos);
  state_sync_asset_ref(s, &r.rank_sprite);
  // Limits a loaded record to what this code can produce: the fade peaks at 128, and a reveal is
  // at most one step per goal.
  if (!state_check(s, r.state <= RESULTS_CLOSING && r.fade <= 128 && count_playing <= 1)) return;
  for (i32 v : r.reveal) {
    if (!state_check(s, v >= 0 && v <= REVEAL_STEP * (i32)RESULTS_GOALS)) return;
  }
  if (state_committing(s) && !s->overflow) {
    r.request.on_done = (results_done_fn)done;
    // Takes both the voice playing now, from s_results, and the one from the stream, so it must
    // run before r replaces the record.
    r.count_sound = sound_kept_loop_after_load(s_results.count_sound, rollback_kept_voice(r.count_sound),
                                               count_playing != 0, sound_find("ui_multiplayer_count_loop"), nullptr);
    s_results = r;
  }
}

// Opens the screen as for a won level with no callback, through the same path, so it also saves
// progress and is subject to the guard count.
void results_tally_screen() {
  level_complete_request_t request;
  level_complete_request_init(&request);
  request.stage_clear = 1;
  level_complete(&request);
}
