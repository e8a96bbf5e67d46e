// The found notice, a panel that slides in from the left below the frames
// when the players find a memory, an arcade part or a lost person, and the
// speed run's stage-time overlay at the top right.
#include <stdio.h>

#include "actors/actor.h"
#include "anim/anim.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "level/level_ids.h"
#include "opt/locale/locale.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "save/collectables.h"
#include "save/goals.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/time_format.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

namespace {

const char* const k_persons[HUD_NOTICE_PERSONS] = {"Mr. Dovrel", "Tamsk", "Ms. Hennow", "Pelva"};
const char* const k_arcade_part_icons[HUD_NOTICE_ARCADE_PARTS] = {"arcade_part_1", "arcade_part_2", "arcade_part_3"};
const i32 k_notice_items[3] = {HUD_NOTICE_MEMORIES, HUD_NOTICE_ARCADE_PARTS, HUD_NOTICE_PERSONS};
const f32 NOTICE_Y = 65.0f;

f32 source_width(const sprite_t* sprite) { return sprite ? (f32)sprite->source_width : 0.0f; }

// A key's text, or the text itself when it is no key.
const char* localized(const char* text) {
  const char* t = text ? locale_get(text) : nullptr;
  return t ? t : text ? text : "";
}

// A right- and bottom-aligned text with its black shadow `offset` pixels
// right and down, just behind it.
void shadowed(u32 font, vec2 at, const char* text, u32 colour, f32 offset) {
  hud_text_t style = {font, at, {1, 1}, {0.5f, 0.5f}, 2, 2, 0, 0};
  hud_text(style, text, colour, 490);
  style.at = {at.x + offset, at.y + offset};
  hud_text(style, text, 0xFF000000u, 491);
}

// The title and name of the notice's find, drawn right-aligned in the panel;
// the panel's shown position follows the longer of the two.
void hud_found_notice_draw_text() {
  hud_found_notice_t& n = s_hud.notice;
  const char* title = nullptr;
  const char* name = nullptr;
  if (n.kind == 0) {
    title = locale_get("str_memory_found");
    name = collectable_display_name(n.index);
  } else if (n.kind == 1) {
    title = locale_get("str_arcade_part_found");
    name = arcade_part_display_name(n.index);
  } else {
    title = locale_get("str_person_found");
    name = k_persons[n.index];
  }
  title = localized(title);
  name = localized(name);
  const f32 sw = source_width(n.slider);
  shadowed(HUD_FONT_NOTICE_TITLE, {n.pos.x + sw - 12.0f, n.pos.y + 20.0f}, title, 0xFF00C8FFu, 2.0f);
  shadowed(HUD_FONT_HINTS, {n.pos.x + sw - 91.0f, n.pos.y + 42.0f}, name, 0xFFFFFFFFu, 1.0f);
  const f32 title_x = (f32)(font_measure_text_by_index(HUD_FONT_NOTICE_TITLE, title) - 190 - 80);
  const f32 name_x = (f32)(font_measure_text_by_index(HUD_FONT_HINTS, name) - 190);
  n.target.x = title_x > name_x ? title_x : name_x;
}

void notice_icon() {
  const hud_found_notice_t& n = s_hud.notice;
  if (n.kind > 1 || n.icon_anim < 0) return;
  const i64 length = anim_get_length(n.icon_anim);
  if (length <= 0) return;
  const sprite_t* icon = anim_get_sprite(n.icon_anim, (i64)s_game.frame % length);
  if (!icon) return;
  i32 ox, oy;
  actor_anim_origin(n.icon_anim, &ox, &oy);
  const f32 x = n.pos.x + source_width(n.slider) - 51.0f, y = n.pos.y + 57.0f;
  draw_sprite(HUD_QUEUE, icon, HUD_MATERIAL, 490, x, y, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFFu);
  draw_sprite(HUD_QUEUE, icon, HUD_MATERIAL, 491, x + 1.0f, y + 1.0f, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0,
              0xFF000000u);
}

// Whether the overlay shows: a speed run of brawler or vehicle play from the
// story position of the first vehicle level on.
bool overlay_shows() {
  if (!s_hud_speed_run.active || !s_hud.overlay_ui) return false;
  if (s_game.mode != GAME_MODE_BRAWLER && s_game.mode != GAME_MODE_VEHICLE) return false;
  const i32 from = level_story_position(&s_level_table, "SUPER_SCALER_LEVEL_SELVAINE");
  return from < 0 || s_game.progress >= from;
}

// A left- and top-aligned text with its shadow one pixel down.
void overlay_text(ui_ctx_t* ui, i32 font, u32 colour, vec2 align, vec2 offset, const char* text) {
  ui_text(ui, font, "%s", text);
  ui_element_t* e = ui_current(ui);
  e->color = colour;
  e->align = e->anchor = align;
  e->position = offset;
  if (auto* d = (ui_text_data_t*)e->data) {
    // The font pages are white with their coverage in alpha: drawn with alpha blending.
    const i32 alpha = ui_material_find(ui, "sprite_alpha");
    if (alpha >= 0) d->material = alpha;
    d->halign = d->valign = UI_ALIGN_START;
    d->shadow_offset = {0.0f, 1.0f};
  }
}

// The row of stage `stage`: its number, its best time and how far the run's
// split of a finished stage fell behind it.
void overlay_stage_row(ui_ctx_t* ui, i32 stage, i32 reached) {
  char text[64];
  const char* best = localized("Best");
  snprintf(text, sizeof text, "%s: %d", localized("Stage"), stage);
  overlay_text(ui, 3, 0xFFFFFFFFu, {0, 0}, {0, 0}, text);
  const i32 b = speedrun_get_best_time(stage);
  if (b < 1) return;
  char time[24];
  time_format_frames(b, time, sizeof time);
  snprintf(text, sizeof text, "%s: %s", best, time);
  overlay_text(ui, 2, 0xFFFFEA00u, {0, 0}, {0, 12}, text);
  if (stage >= reached || stage >= (i32)HUD_SPEED_RUN_STAGES) return;
  const i32 split = (i32)s_hud_speed_run.splits[stage];
  if (split <= b) return;
  const f32 w = (f32)font_measure_text_by_index(2, text);
  char behind[32];
  time_format_frames(split - b, time, sizeof time);
  snprintf(behind, sizeof behind, "-%s", time);
  overlay_text(ui, 2, 0xFF0000FFu, {0, 0}, {w + 5.0f, 12}, behind);
}

}  // namespace

void hud_found_notice_reset(bool init) {
  hud_found_notice_t& n = s_hud.notice;
  if (init) n.slider = sprite_find_by_name("hud/slider_box");
  const f32 w = source_width(n.slider);
  n.active = 0;
  n.pos = n.start = n.target = vec2{-w, NOTICE_Y};
  n.icon_anim = 0;
  n.state = HUD_NOTICE_IDLE;
  n.ticks = 0;
  n.kind = 0;
  n.index = 0;
}

void hud_found_notice_show(i32 kind, i32 index) {
  // A find outside the tables has no texts to show (and no saved state could hold it).
  if (kind < 0 || kind > 2 || index < 0 || index >= k_notice_items[kind]) return;
  hud_found_notice_t& n = s_hud.notice;
  n.active = 1;
  n.state = HUD_NOTICE_SLIDING_IN;
  n.ticks = 0;
  n.kind = (u32)kind;
  n.index = index;
  n.pos.x = -source_width(n.slider);
  if (kind == 0) {
    n.icon_anim = anim_find(collectable_id_name(index));
    n.slider = sprite_find_by_name("hud/slider_box");
  } else if (kind == 1) {
    n.icon_anim = anim_find(k_arcade_part_icons[index]);
    n.slider = sprite_find_by_name("hud/slider_box");
  } else {
    n.slider = sprite_find_by_name("hud/slider");
  }
  sound_play_by_name("ui_secret_found", nullptr);
}

void hud_found_notice_update() {
  hud_found_notice_t& n = s_hud.notice;
  if (!n.active) return;
  const f32 c1 = 1.5707964f, c3 = 2.5707965f, t = (f32)n.ticks / 30.0f;
  if (n.state == HUD_NOTICE_SLIDING_IN) {
    const f32 u = t - 1.0f, e = 1.0f + c3 * u * u * u + c1 * u * u;
    n.pos.x = (1.0f - e) * n.start.x + e * n.target.x;
    if (n.ticks > 29) n.state = HUD_NOTICE_HOLDING, n.ticks = 0;
  } else if (n.state == HUD_NOTICE_HOLDING) {
    if (n.ticks > 89) n.state = HUD_NOTICE_SLIDING_OUT, n.ticks = 0;
  } else if (n.state == HUD_NOTICE_SLIDING_OUT) {
    const f32 e = c3 * t * t * t - c1 * t * t;
    n.pos.x = (1.0f - e) * n.target.x + e * n.start.x;
    if (n.ticks > 89) n.state = HUD_NOTICE_IDLE, n.ticks = 0, n.active = 0;
  }
  n.pos.y = n.target.y = NOTICE_Y;
  if (n.slider) {
    draw_sprite_simple(HUD_QUEUE, n.slider, HUD_MATERIAL, 500, n.pos.x, n.pos.y, 0.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu);
  }
  hud_found_notice_draw_text();
  notice_icon();
  ++n.ticks;
}

void hud_stage_time_overlay_init() {
  if (s_hud.overlay_ui || !s_draw.renderer) return;
  ui_ctx_desc_t desc = {};
  desc.renderer = s_draw.renderer;
  desc.render_queue = render_queue_get(HUD_OVERLAY_QUEUE);
  desc.size = {480.0f, 270.0f};
  s_hud.overlay_ui = ui_create(&desc);
}

void hud_stage_time_overlay() {
  if (!overlay_shows()) return;
  ui_ctx_t* ui = s_hud.overlay_ui;
  const i32 reached = level_stage_number(s_game.progress_max);
  const i32 rows = reached + 1 < 8 ? (reached + 1 < 1 ? 1 : reached + 1) : 8;
  const f32 row_height = 250.0f / 8.0f;
  ui_begin(ui);
  ui_push(ui, "stage_times", UI_KIND_GROUP);
  ui_children_begin(ui);
  ui_rect(ui, 0x60000000u);
  ui_element_t* panel = ui_current(ui);
  panel->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT | UI_FLAG_LAYER_OFFSET);
  panel->size = {85.0f, 250.0f - (f32)(8 - rows) * row_height};
  panel->align = panel->anchor = {1.0f, 0.0f};
  panel->position = {0.0f, 10.0f};
  panel->layer = 10;
  if (auto* d = (ui_quad_data_t*)panel->data) {
    d->border_color = 0x60FFFFFFu;
    d->border_thickness = 1.0f;
  }
  ui_children_begin(ui);
  for (i32 i = 0; i < rows; ++i) {
    // A row is a plain group: a transparent rectangle would add white under
    // the UI's premultiplied blending.
    ui_push(ui, nullptr, UI_KIND_GROUP);
    ui_element_t* row = ui_current(ui);
    row->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT | UI_FLAG_LAYER_OFFSET);
    row->size = {85.0f, row_height};
    row->align = row->anchor = {1.0f, 0.0f};
    row->position = {5.0f, (f32)i * row_height};
    row->layer = 0;
    ui_children_begin(ui);
    if (i == 0) {
      char time[24], text[64];
      const char* difficulty = difficulty_display_name(s_game.difficulty);
      overlay_text(ui, 3, 0xFFFFFFFFu, {1, 0}, {0, 0}, difficulty ? difficulty : "");
      time_format_frames(s_game_time > 0x7FFFFFFFu ? 0x7FFFFFFF : (i32)s_game_time, time, sizeof time);
      overlay_text(ui, 10, 0xFF00C8FFu, {1, 0}, {0, 11}, time);
      const i32 best = speedrun_get_best_total();
      if (best >= 1) {
        time_format_frames(best, time, sizeof time);
        snprintf(text, sizeof text, "%s: %s", localized("Best"), time);
        overlay_text(ui, 2, 0xFF508CFFu, {0, 0}, {0, 21}, text);
      }
    } else {
      overlay_stage_row(ui, reached - i + 1, reached);
    }
    ui_children_end(ui);
  }
  ui_children_end(ui);
  ui_children_end(ui);
  ui_end(ui);
  ui_draw(ui);
}
