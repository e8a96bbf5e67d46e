// The scene is laid out on the game's 480 x 270 screen in queue 5, the menu
// screens' queue: the backdrop at the largest depth, then sprites, shapes and
// text. Every tick records it anew (the renderer empties the queues each tick).
#include "menus/demo_scene.h"

#include <math.h>

#include "anim/anim.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "render/draw_routines.h"
#include "opt/locale/locale.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "text/rich_text.h"

namespace {

enum : u32 { QUEUE_BACKDROP = 5, QUEUE_SPRITES = 5, QUEUE_SHAPES = 5, QUEUE_TEXT = 5 };
enum : u16 { MATERIAL_NONE = 0, MATERIAL_ALPHA = 1 };
const u32 WHITE = 0xFFFFFFFF;

void record_backdrop(u32 tick) {
  // The checker of the wrapping bank, scrolled diagonally and dimmed.
  draw_texture_rect_480(QUEUE_BACKDROP, sprite_find_by_name("wrap_checker"), (f32)(tick / 2), (f32)(tick / 4),
                        0xFF604040);
}

void record_sprites(u32 tick) {
  const sprite_t* square = sprite_find_by_name("global_square");
  const sprite_t* disc = sprite_find_by_name("global_disc");
  const f32 angle = (f32)(tick % 360);
  // A row of squares: turned, scaled, and mirrored each way.
  draw_sprite_centered(QUEUE_SPRITES, square, MATERIAL_ALPHA, 10, 60, 60, angle, 2, 2, 0, 0, WHITE);
  draw_sprite_centered(QUEUE_SPRITES, square, MATERIAL_ALPHA, 10, 110, 60, -angle, 1.5f, 3, 1, 0, 0xFF80FFFF);
  draw_sprite_centered(QUEUE_SPRITES, square, MATERIAL_ALPHA, 10, 160, 60, 0, 2, 2, 1, 1, 0xFFFF80FF);
  // A disc circling them.
  const f32 t = (f32)tick / 60.0f;
  draw_sprite_centered(QUEUE_SPRITES, disc, MATERIAL_ALPHA, 5, 110 + 70 * cosf(t), 60 + 30 * sinf(t), 0, 1, 1, 0, 0,
                       0xFF40C0FF);

  // The walking figure of the placeholder animation, crossing the screen with
  // the animation's own pivot, and a wavy copy of its first frame.
  i32 walk = anim_find("hero_walk");
  if (walk >= 0) {
    const i64 length = anim_get_length(walk);
    const anim_t* a = &anims_library()->anims[walk];
    const sprite_t* frame = length > 0 ? anim_get_sprite(walk, (i64)tick % length) : nullptr;
    const f32 x = (f32)((tick * 2) % 560) - 40;
    draw_sprite(QUEUE_SPRITES, frame, MATERIAL_ALPHA, 20, x, 240, (f32)a->origin_x, (f32)a->origin_y, 0, 2, 2, 0, 0,
                WHITE);
  }
  draw_sprite_wave(QUEUE_SPRITES, sprite_find_by_name("hero_walk_0"), MATERIAL_ALPHA, 20, 420, 150, 16, 16, 2, 2, 1,
                   4, 2, 0, WHITE);
}

void record_shapes(u32 tick) {
  const f32 t = (f32)tick;
  draw_polygon_ring(QUEUE_SHAPES, MATERIAL_ALPHA, 10, 300, 70, 32, 6, 8, 0xFF20A0FF, 0xFF20A0FF, 6, 6);
  draw_polygon_filled(QUEUE_SHAPES, MATERIAL_ALPHA, 10, 380, 70, 24, 5, 0xFF3040E0);
  draw_arc(QUEUE_SHAPES, 10, 440, 70, 14, t * 3, 270, 24, 10, 1, 0xFF00FFFF, 0xFF0000FF);
  draw_line(QUEUE_SHAPES, MATERIAL_ALPHA, 10, 20, 130, 460, 130, 2, 0xFFFFFFFF);
  draw_rect_outline(QUEUE_SHAPES, MATERIAL_ALPHA, 10, 16, 16, 448, 238, 0, 0xFF808080);
  line_gradient_cmd_t gradient = {{20, 140}, {460, 140}, 4, 0, 0xFF0000FF, 0xFFFF0000};
  if (render_list_t* list = render_queue_get(QUEUE_SHAPES)) {
    auto* c = (line_gradient_cmd_t*)render_list_push(list, render2d_exec_line_gradient,
                                                     render_cmd_size<line_gradient_cmd_t>(),
                                                     render_key_make(10, MATERIAL_ALPHA, 0, 0));
    if (c) *c = gradient;
  }
}

void record_text(u32 tick) {
  draw_text_params_t title;
  draw_text_params_init(&title);
  title.font = 0;
  title.text = "TVLK Quessas Torvel";
  title.position = {240, 100};
  title.box = {0, 0};
  title.halign = 1;
  title.snap = 1;
  draw_text(QUEUE_TEXT, MATERIAL_ALPHA, 10, &title);

  // A rich text line in the current language, typing itself out.
  render2d_t* r = s_draw.renderer;
  text_style_t style;
  text_style_init(&style);
  style.text = locale_get("str_hint_jump");
  style.font = font_get(r, 15);
  style.position = {240, 170};
  style.size = {300, 40};
  style.pivot = {0.5f, 0};
  style.align_x = 1;
  style.max_glyphs = (tick / 3) % 90;
  style.snap = 1;
  render_list_t* list = render_queue_get(QUEUE_TEXT);
  if (style.font && list) text_draw_push(list, MATERIAL_ALPHA, 10, &style);
}

}  // namespace

void demo_scene_record(u32 tick) {
  record_backdrop(tick);
  record_sprites(tick);
  record_shapes(tick);
  record_text(tick);
}
