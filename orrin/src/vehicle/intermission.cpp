// The intermission at the end of a vehicle frame: the camera's fly-over of
// the level's opening model or a villain's portrait with its plate, framed by
// purple panels that swing open and closed and by the level's title. While it
// runs the game's cutscene flag holds the players; it ends by itself or on a
// button once its hold frames are over.
#include <math.h>
#include <string.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "level/level_ids.h"
#include "opt/locale/locale.h"
#include "render2d/draw_values.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "state/game_state.h"
#include "text/rich_text.h"
#include "vehicle/frame_phases.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

namespace {

// Steps a small state machine on ss_freeze: 1 flies the camera over the model, 2 to 4 show a
// portrait, and higher values show just the panels and the title. A slide of exactly 100 starts a
// run. From there the timer falls evenly and drifts the portraits sideways, while the slide is
// eased and sets the panels, their colour and the title. ss_intermission_update advances these
// counters before drawing what depends on them, so the order of its steps matters. The panel
// drawing keeps no state and takes its opening amounts from the caller.
enum : i32 {
  QUEUE = 4,
  TITLE_QUEUE = 6,
  MATERIAL = 1,
  TEXT_MATERIAL = 2,
  DIP_MATERIAL = 39,
  TITLE_FONT = 14,
  TITLE_BYTES = 100,
  MODEL_FRAME_HOLD = 110,
  MODEL_FRAMES = 389,
  FREEZE_FLY_OVER = 1,
  FREEZE_LAST_PORTRAIT = 4,
};

const u32 PURPLE = color_rgba(140, 20, 252, 255);
const u32 EDGE_TINT = color_rgba(197, 197, 253, 128);
const u32 HALF_WHITE = color_rgba(255, 255, 255, 128);
const u32 HALF_BLACK = color_rgba(0, 0, 0, 128);
const f32 PANEL_X = 206.872f;
const f32 PANEL_SCALE = 11.101f;

struct portrait_t {
  const char* name;
  f32 dx, dy;
};
// Indexed by ss_freeze - 2, so the order follows the values 2, 3 and 4. A further entry needs
// FREEZE_LAST_PORTRAIT raised, which also moves the low plate to the new last one.
const portrait_t k_portraits[3] = {
    {"inter/blinkor_01", -70, 0},
    {"inter/brannoc_01", -110, 12},
    {"inter/serrakar_01", -130, 0},
};

bool fly_over_cancelled(i32 level) { return level == 28 || level == 18 || level == 19; }

void fly_over() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    // Closes 1/32 of the gap to -14 per frame, so 18 becomes 17; values already at or below -14
    // are left alone.
    if (t.active && t.vy > -14) t.vy += (-14 - t.vy) * 0.03125f;
  }
  mcam_t& c = s_mcam[mcam_active_index()];
  // The camera is posed before the model check, so the pose holds even when there is no model to
  // draw.
  c.r = 0;
  c.offset_r = 0;
  c.pitch = -118;
  // The model is drawn only while its index names a cached model.
  if (s_gltf_model_count <= 0 || ss_intermission_model < 0 || ss_intermission_model >= s_gltf_model_count) return;
  const gltf_vec3_t at = {c.x - 59.304f, c.y - 288.23f, c.z + 6.955f};
  const f32 size[2] = {100, 100};
  gltf_model_draw_culled(1, ss_intermission_model, (u32)ss_intermission_model_frame, 1, at, gltf_vec3_t{100, 20, 100},
                         size, 0xFFFFFFFFu);
  // The stored frame is whole, so the cast drops the fraction: 110 + 1.35 gives 111. Above 389 it
  // wraps, 390 becoming 1. The i64 keeps the sum in range for a stored frame near the i32 limit.
  i64 next = (i64)((f64)ss_intermission_model_frame + 1.35);
  if (next < 0) next += MODEL_FRAMES;
  if (next > MODEL_FRAMES) next -= MODEL_FRAMES;
  ss_intermission_model_frame = (i32)next;
}

void portrait_draw(const portrait_t& p, f32 t, f32 slide, bool low_plate) {
  const u32 index = sprite_bank_find(ss_sprite_bank, p.name);
  if (index == SPRITE_INDEX_NONE) return;  // without it the plate after it is unknown too
  const i32 sprite = (i32)index;
  // The slide moves the plate by only about 5 units over a whole run (100 / 19); the base height
  // depends on the portrait.
  const f32 plate_y = slide / 190 * 10 - (low_plate ? 175 : 215);
  ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, sprite + 1, MATERIAL, 42, t / 90 * 120 - 170, plate_y, 0, 0, 0, 1,
                           1, 0, 0, 0xFFFFFFFFu);
  // Here t counts 0.8 units each, against 1.33 for the plate, so the two drift at different rates.
  const f32 x = p.dx + 200 + t / 150 * 120, y = p.dy + 20 + slide / 250 * 10;
  ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, sprite, MATERIAL, 39, x, y, 0, 0, 0, 1, 1, 0, 0, 0xFFFFFFFFu);
  ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, sprite, MATERIAL, 40, x + 10, y + 10, 0, 0, 0, 1, 1, 0, 0,
                           HALF_BLACK);
}

// The three lines along a panel's inner edge, from a to b.
void edge_lines(ss_point2_t a, ss_point2_t b) {
  draw_line(QUEUE, MATERIAL, 8, a.x, a.y, b.x, b.y, 3, 0xFFFFFFFFu);
  draw_line(QUEUE, MATERIAL, 9, a.x, a.y - 1, b.x, b.y - 1, 3, EDGE_TINT);
  draw_line(QUEUE, MATERIAL, 9, a.x, a.y + 1, b.x, b.y + 1, 3, HALF_WHITE);
}

// Points (x0, y) and (x1, y) of the "blank" sprite (taken as 128 x 128) as
// panel A at (PANEL_X, ay) turned by `angle` degrees puts them on screen.
void panel_edge(f32 ay, f32 angle, f32 y, ss_point2_t* a, ss_point2_t* b) {
  f32 m[9];
  // Must place the sprite just as blank_panel does, or the edge lines would leave the panel they
  // border. The pivot (64, 64) is the sprite's centre, and the angle is negated and turned into
  // radians.
  transform2d_compute(m, vec2{PANEL_X, ay}, vec2{64, 64}, vec2{PANEL_SCALE, PANEL_SCALE}, -(angle * 0.0174533f));
  ss_mat3_transform_point(a, m, ss_point2_t{0, y});
  ss_mat3_transform_point(b, m, ss_point2_t{128, y});
}

void blank_panel(i32 blank, f32 y, f32 angle, u32 colour, u16 depth) {
  ss_draw_screen_sprite(QUEUE, ss_sprite_bank, blank, MATERIAL, depth, PANEL_X, y, angle, PANEL_SCALE, PANEL_SCALE, 0,
                        0, colour);
}


// The title text of the story position, at most TITLE_BYTES - 1 bytes cut
// before a UTF-8 sequence that would not fit whole; false without one.
bool title_text(char out[TITLE_BYTES]) {
  const char* key = level_display_key(s_game.progress);
  const char* text = key ? locale_get(key) : nullptr;
  if (!text) return false;
  size_t n = strlen(text);
  if (n > TITLE_BYTES - 1) {
    // If a three-byte character fills bytes 98 to 100, text[99] is a continuation byte, so n steps
    // back to 98 and the whole character is dropped.
    n = TITLE_BYTES - 1;
    while (n > 0 && ((u8)text[n] & 0xC0) == 0x80) --n;  // text[n] would start the cut-off part
  }
  memcpy(out, text, n);
  out[n] = 0;
  return true;
}

// The uniforms are set on a clone, leaving the shared material alone. Without a renderer or a
// clone the plain text material is returned, so the title can still be drawn.
u16 dip_material(render2d_t* r) {
  const i32 m = r ? material_clone(r, DIP_MATERIAL) : -1;
  if (m < 0) return TEXT_MATERIAL;
  material_t* mat = material_get(r, (u32)m);
  // The two points make a slightly sloping line across the 480-wide screen, at y 55 in the middle.
  material_set_vec2(mat, "u_point_left", 0, 59);
  material_set_vec2(mat, "u_point_right", 480, 51);
  material_set_vec3(mat, "u_dip_color", 0.960784f, 0.513726f, 0.278431f);
  return (u16)m;
}

void title_draw(f32 tx) {
  char text[TITLE_BYTES];
  render2d_t* r = s_draw.renderer;
  render_list_t* list = render_queue_get(TITLE_QUEUE);
  if (!r || !list || !title_text(text)) return;
  text_style_t style;
  text_style_init(&style);
  style.text = text;
  style.font = font_get(r, TITLE_FONT);
  style.position = vec2{tx + 12, 39};
  style.pivot = vec2{0.5f, 0.5f};
  style.scale = vec2{1, 1};
  style.rotation = 0;
  style.color = color_rgba(255, 200, 0, 255);
  style.snap = 1;
  text_draw_push(list, dip_material(r), 490, &style);

  // One copy for each neighbouring pixel makes the outline, at depth 491 where the fill has 490.
  static const i32 k_outline[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  style.color = color_rgba(51, 17, 83, 255);
  for (const auto& o : k_outline) {
    style.position = vec2{tx + 12 + (f32)o[0], 39 + (f32)o[1]};
    text_draw_push(list, TEXT_MATERIAL, 491, &style);
  }
  // x is set again because the last outline copy left it one pixel to the right; this copy sits 4
  // below the fill.
  style.position = vec2{tx + 12, 43};
  style.color = color_rgba(0, 0, 0, 255);
  text_draw_push(list, TEXT_MATERIAL, 491, &style);
}

f32 clamp01(f32 v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

void ss_letterbox_panels_draw(f32 u, f32 u2, f32 s, u32 front, u32 back) {
  const i32 blank = (i32)sprite_bank_find(ss_sprite_bank, "blank");
  // At u = 0 the panel is closed: its half height is 64 * 11.101 = 710.5, so the inner edge lies
  // at about -580.4 + 710.5 = 130, just above the screen's middle. At u = 1 it has swung up to
  // about 19 at the panel's centre.
  const f32 top_y = ss_lerp(-580.437f, -688.353f, u), top_angle = ss_lerp(-180, -174.45f, u);
  // The back panel opens by its own amount u2, and s sways its open position and angle; at s = 0.5
  // the open y is 6 further out than the front panel's.
  const f32 top_b_y = ss_lerp(-580.437f, -688.353f - (4 * s + 4), u2), top_b_angle = ss_lerp(-180, -172.45f - s, u2);
  ss_point2_t a, b;
  panel_edge(top_y, top_angle, 0, &a, &b);
  // The lines are drawn only while both ends lie in the panel's own half of the screen.
  if (a.y < 135 && b.y < 135) edge_lines(a, b);
  blank_panel(blank, top_y, top_angle, front, 11);
  blank_panel(blank, top_y + 10, top_angle, HALF_BLACK, 12);
  blank_panel(blank, top_b_y, top_b_angle, back, 10);

  // Mirrors the top: closed, the inner edge is at about 843.7 - 710.5 = 133. That edge is the
  // sprite's y = 128 side, since the panel is turned by about 180 degrees.
  const f32 bottom_y = ss_lerp(843.686f, 948.414f, u), bottom_angle = ss_lerp(-180, -183.965f, u);
  const f32 bottom_b_y = ss_lerp(843.686f, 948.414f + 4 * s + 4, u2);
  const f32 bottom_b_angle = ss_lerp(-180, s - 185.965f, u2);
  panel_edge(bottom_y, bottom_angle, 128, &a, &b);
  if (a.y > 135 && b.y > 135) edge_lines(a, b);
  blank_panel(blank, bottom_y, bottom_angle, front, 11);
  blank_panel(blank, bottom_b_y, bottom_b_angle, back, 10);
}

void ss_intermission_update() {
  if (ss_freeze == FREEZE_FLY_OVER && fly_over_cancelled(ss_level_index)) {
    ss_freeze = 0;
    ss_freeze_timer = 0;
  }
  // Stands before the idle return so that the frame is parked at 110 whenever no fly-over runs,
  // and the next one starts there.
  if (ss_freeze != FREEZE_FLY_OVER) ss_intermission_model_frame = MODEL_FRAME_HOLD;
  if (ss_freeze <= 0) return;
  // Tests for the exact starting value; the steps below move the slide off 100 in the same call,
  // so the timer is set once per run.
  if (ss_intermission_slide == 100) ss_intermission_timer = 100;
  s_game.cutscene_active = 1;

  if (ss_freeze == FREEZE_FLY_OVER) fly_over();
  ss_intermission_timer = (f32)((f64)ss_intermission_timer - 0.5);
  ss_intermission_slide = (f32)((f64)ss_intermission_slide - 0.5);
  const f32 t = 0.5f * ss_intermission_timer + 30;
  if (ss_freeze != FREEZE_FLY_OVER && ss_freeze <= FREEZE_LAST_PORTRAIT) {
    portrait_draw(k_portraits[ss_freeze - 2], t, ss_intermission_slide, ss_freeze == FREEZE_LAST_PORTRAIT);
  }

  // e runs from 0 at slide 100 to 2 at slide 0.
  const f32 e = 2 - ss_intermission_slide / 50;
  // Gives back most of the 0.5 step near the middle, so the slide lingers there: at 50, e is 1 and
  // 0.45 returns, while near 100 or 0 almost nothing does.
  ss_intermission_slide = (f32)((f64)ss_intermission_slide + 0.45 * (f64)(1 - fabsf(e - 1)));
  // Stays 0 down to slide 50 and reaches 1 at 25, where the back panels have the front's purple.
  const f32 k = clamp01(2 * (e - 1));
  const u32 back = color_rgba((u32)fx_trunc(ss_lerp(70, 140, k)), (u32)fx_trunc(ss_lerp(10, 20, k)),
                              (u32)fx_trunc(ss_lerp(126, 252, k)), 255);
  const ss_point3_t zero = {0, 0, 0}, bend = {0, 0, 2.5f};
  ss_point3_t curve;
  // The curve starts and ends at 0, so the panels are closed at e = 0 and again at e = 4/3, a
  // slide of about 33. The cap holds them fully open in between.
  const f32 u = fminf(1, ss_bezier2(&curve, &zero, &bend, &zero, 0.75f * e)->z);
  const f32 s = (f32)(0.5 * cos((f64)s_game.frame / 50));
  ss_letterbox_panels_draw(u, u + 0.5f, s, PURPLE, back);

  const ss_point3_t from = {0, 0, -900}, over = {0, 0, 430}, to = {0, 0, 330};
  // The title comes in from far left and settles at tx = 10 once e reaches 0.5, at slide 75.
  f32 tx = ss_bezier2(&curve, &from, &over, &to, fminf(1, 2 * e))->z - 320;
  if (ss_intermission_slide < 60) {
    // The cube makes the exit start gently and then rush: at slide 57, d is 2.6 and the shift
    // about 18; at 30, d is 26 and the shift 17576.
    const f32 d = (f32)((f64)((1 - ss_intermission_slide / 60) * 80) * 0.65);
    tx -= d * d * d;
    ss_intermission_slide = (f32)((f64)ss_intermission_slide - 0.2);
  }
  title_draw(tx);
  draw_rect_outline(QUEUE, MATERIAL, 40, 0, 40, 480, 32, 1, HALF_BLACK);

  // Buttons are ignored until the hold frames run out, though the slide keeps moving meanwhile.
  if (ss_freeze_timer > 0) {
    --ss_freeze_timer;
  } else if (ss_intermission_slide < 0.01f || ss_any_player_pressed()) {
    // The fly-over overwrote camera values, so camera 0 is taken back whole from slot 7, which
    // must hold the wanted view by then.
    if (ss_freeze == FREEZE_FLY_OVER) s_mcam[0] = s_mcam[7];
    ss_freeze = 0;
    s_game.cutscene_active = 0;
  }
}
