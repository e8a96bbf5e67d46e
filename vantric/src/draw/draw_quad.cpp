// The quad, crop, line, rectangle, text and render-target draw calls, and the
// line-gradient executor.
#include <math.h>
#include <string.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "gfx/gfx.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "text/font.h"

namespace {

// Records quads, lines, text and render targets as commands on a queue's list, using two vertex
// orders that must not be mixed. The corner and vertex calls meet in push_quad, whose four
// vertices run around the quad; the crops and full-screen quads meet in push_quad_tex3, whose
// vertices zigzag from the top pair to the bottom pair. The other calls fill a command type of
// their own or hand over to a render2d helper. A call gives up quietly when its list, or the font
// or target it needs, is missing. render2d_exec_line_gradient sits at the other end: it reads a
// recorded payload and emits geometry into the batch.
u16 texture_of(const sprite_t* s) { return s ? s->texture : 0; }

// One four-vertex fan command; with a sprite, u and v are mapped into its
// atlas rectangle; a colour other than null replaces every vertex's.
void push_quad(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vertex2d_t vertices[4],
               const u32* colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !vertices) return;
  // The texture travels only in the sort key here; nothing below writes it into the command, so
  // the key must carry it even where sorting by texture does not matter.
  auto* c = (render_quad_cmd_t*)render_list_push(list, render2d_exec_quad, render_quad_cmd_size(4),
                                                 render_key_make(depth, material, texture_of(sprite), 0));
  if (!c) return;
  c->count = 4;
  // Edited in a local copy because the caller's vertices are const and may be reused for another
  // call.
  vertex2d_t out[4];
  memcpy(out, vertices, sizeof out);
  for (vertex2d_t& v : out) {
    if (sprite) {
      // With x 64, width 32 and atlas width 256, u 0.5 becomes (64 + 16) / 256 = 0.3125. The input
      // is not clamped, so a u outside 0-1 reaches into neighbouring parts of the atlas.
      v.u = ((f32)sprite->x + v.u * (f32)sprite->width) / (f32)sprite->atlas_width;
      v.v = ((f32)sprite->y + v.v * (f32)sprite->height) / (f32)sprite->atlas_height;
    }
    if (colour) v.colour = *colour;
  }
  // Copies exactly the four vertices the push asked room for; the size argument, count and this
  // array have to change together.
  memcpy((u8*)c + __builtin_offsetof(render_quad_cmd_t, vertices), out, sizeof out);
}

// One quad with two free texture slots: corners top-left, top-right,
// bottom-left, bottom-right of (x0, y0)-(x1, y1), u and v from (u0, v0) to (u1, v1).
void push_quad_tex3(render_list_t* list, u16 material, u16 depth, u16 texture, f32 x0, f32 y0, f32 x1, f32 y1, f32 u0,
                    f32 v0, f32 u1, f32 v1, u32 colour) {
  auto* c = (render_quad_tex3_cmd_t*)render_list_push(list, render2d_exec_quad_tex3,
                                                      render_cmd_size<render_quad_tex3_cmd_t>(),
                                                      render_key_make(depth, material, texture, 0));
  if (!c) return;
  c->texture0 = texture;
  // Slots without a texture hold GFX_NONE rather than 0, since 0 is what texture_of hands out as a
  // texture value.
  c->texture1 = c->texture2 = c->reserved = GFX_NONE;
  // Zigzag order: the last two are bottom-left then bottom-right. Listing them around the quad, as
  // push_quad's callers do, would make the two triangles cross.
  c->vertices[0] = {x0, y0, 0, u0, v0, colour};
  c->vertices[1] = {x1, y0, 0, u1, v0, colour};
  c->vertices[2] = {x0, y1, 0, u0, v1, colour};
  c->vertices[3] = {x1, y1, 0, u1, v1, colour};
}

}  // namespace

// ---- quads ------------------------------------------------------------------------------

void draw_sprite_corners(u32 queue, i32 bank, i32 index, u16 material, u16 depth, const vertex2d_t vertices[4],
                         i32 count, u32 colour) {
  if (count != 4) return;
  push_quad(queue, sprite_lookup(bank, index), material, depth, vertices, &colour);
}

void draw_quad_corners(u32 queue, u16 material, u16 depth, const vertex2d_t vertices[4], i32 count, u32 colour) {
  // Index -1 is out of range, so the lookup gives null and push_quad leaves u and v alone.
  draw_sprite_corners(queue, 0, -1, material, depth, vertices, count, colour);
}

void draw_sprite_corners_ptr(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vertex2d_t vertices[4],
                             u32 colour) {
  push_quad(queue, sprite, material, depth, vertices, &colour);
}

void draw_sprite_vertices(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vertex2d_t vertices[4]) {
  push_quad(queue, sprite, material, depth, vertices, nullptr);
}

void draw_quad_vertices(u32 queue, u16 material, u16 depth, const vertex2d_t vertices[4]) {
  push_quad(queue, nullptr, material, depth, vertices, nullptr);
}

// ---- crops and full-screen quads ---------------------------------------------------------

void draw_sprite_crop(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, vec2 a, vec2 b,
                      f32 scale_x, f32 scale_y, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !sprite) return;
  // The scaled size is cut to whole pixels before the fractions apply: source width 33 at scale
  // 1.5 is 49.5, so 49, and a.x 0.5 then starts at x + 24.5, which is not rounded again.
  const f32 w = (f32)(i32)((f32)sprite->source_width * scale_x), h = (f32)(i32)((f32)sprite->source_height * scale_y);
  const f32 aw = (f32)sprite->atlas_width, ah = (f32)sprite->atlas_height;
  push_quad_tex3(list, material, depth, sprite->texture, x + w * a.x, y + h * a.y, x + w * b.x, y + h * b.y,
                 ((f32)sprite->x + (f32)sprite->width * a.x) / aw, ((f32)sprite->y + (f32)sprite->height * a.y) / ah,
                 ((f32)sprite->x + (f32)sprite->width * b.x) / aw, ((f32)sprite->y + (f32)sprite->height * b.y) / ah,
                 colour);
}

void draw_sprite_crop_ex(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 mirror_offset,
                         vec2 a, vec2 b, f32 scale_x, f32 scale_y, u8 flip_x, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !sprite) return;
  // The casts cut only the scaled source size; the stored share is applied afterwards. Source
  // width 100, stored width 80 and scale 1.5 give 150 x 80 / 100 = 120.
  const f32 w = (f32)(i32)((f32)sprite->source_width * scale_x) * (f32)sprite->width / (f32)sprite->source_width;
  const f32 h = (f32)(i32)((f32)sprite->source_height * scale_y) * (f32)sprite->height / (f32)sprite->source_height;
  const f32 aw = (f32)sprite->atlas_width, ah = (f32)sprite->atlas_height;
  f32 x0 = x + w * a.x, x1 = x + w * b.x;
  f32 u0 = ((f32)sprite->x + (f32)sprite->width * a.x) / aw, u1 = ((f32)sprite->x + (f32)sprite->width * b.x) / aw;
  if (flip_x) {
    // The rectangle is reflected about the mirror line and shows its texture the other way round.
    const f32 m = x + mirror_offset - (f32)sprite->origin_x;
    // The new left edge comes from the old right one, which keeps x0 below x1: edges 10 and 30
    // about m = 25 become 20 and 40. Both are worked out before either is overwritten, and only
    // the swap of u0 and u1 mirrors the picture itself.
    const f32 left = 2 * m - x1, right = 2 * m - x0;
    x0 = left, x1 = right;
    const f32 swap = u0;
    u0 = u1, u1 = swap;
  }
  push_quad_tex3(list, material, depth, sprite->texture, x0, y + h * a.y, x1, y + h * b.y, u0,
                 ((f32)sprite->y + (f32)sprite->height * a.y) / ah, u1,
                 ((f32)sprite->y + (f32)sprite->height * b.y) / ah, colour);
}

void draw_texture_rect_480(u32 queue, const sprite_t* sprite, f32 scroll_x, f32 scroll_y, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !sprite) return;
  const f32 sw = (f32)sprite->source_width, sh = (f32)sprite->source_height;
  // floorf keeps the steps even below zero, where a cast would turn both -0.5 and 0.5 into 0. On a
  // 960-wide source, scroll 100.7 gives u0 = 100 / 960 and u1 half a texture further. The sprite's
  // atlas position is not added, so u and v count from the texture's own corner.
  const f32 u0 = floorf(scroll_x) / sw, v0 = floorf(scroll_y) / sh;
  push_quad_tex3(list, 0, 590, sprite->texture, 0, 0, 480, 270, u0, v0, u0 + 480 / sw, v0 + 270 / sh, colour);
}

void draw_render_target_rect(f32 x, f32 y, f32 width, f32 height, u32 colour) {
  render_list_t* list = render_queue_get(0);
  const u16 framebuffer = render_target_framebuffer(1);
  if (!list || framebuffer == GFX_NONE) return;
  push_quad_tex3(list, 0, 10, gfx_framebuffer_texture(framebuffer), x, y, x + width, y + height, 0, 0, 1, 1, colour);
}

// ---- lines and rectangles ----------------------------------------------------------------

void draw_line(u32 queue, u16 material, u16 depth, f32 x0, f32 y0, f32 x1, f32 y1, f32 thickness, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list) return;
  auto* c = (render_line_cmd_t*)render_list_push(list, render2d_exec_line, render_cmd_size<render_line_cmd_t>(),
                                                 render_key_make(depth, material, 0, 0));
  // Thickness loses its fraction: 2.9 is stored as 2.
  if (c) *c = {x0, y0, x1, y1, (i32)thickness, 0.0f, colour};
}

void draw_line_vec2(u32 queue, u16 depth, vec2 a, vec2 b, f32 thickness, u32 colour) {
  draw_line(queue, 1, depth, a.x, a.y, b.x, b.y, thickness, colour);
}

void draw_rect_outline(u32 queue, u16 material, u16 depth, f32 x, f32 y, f32 width, f32 height, u8 filled,
                       u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list) return;
  // Each value is truncated on its own, so x 10.9 with width 20.9 becomes 10 and 20, and the right
  // edge lands on 30, not 31.
  const i32 rect[4] = {(i32)x, (i32)y, (i32)width, (i32)height};
  render2d_push_rect_outline(list, material, depth, rect, filled, 0.0f, colour);
}

void draw_rect_outline_centered(u32 queue, u16 material, u16 depth, f32 x, f32 y, f32 width, f32 height, u8 filled,
                                u32 colour) {
  draw_rect_outline(queue, material, depth, x - width / 2, y - height / 2, width, height, filled, colour);
}

// Runs when the list is executed, not when the command is recorded; the payload must be a
// line_gradient_cmd_t, as the cast checks nothing.
void render2d_exec_line_gradient(render_batch_t* batch, const void* payload) {
  const line_gradient_cmd_t* c = (const line_gradient_cmd_t*)payload;
  const f32 dx = c->b.x - c->a.x, dy = c->b.y - c->a.y;
  // Without this a line whose ends coincide would divide by a zero length below.
  if (fabsf(dx) <= 1e-7f && fabsf(dy) <= 1e-7f) return;
  // Normalises and applies half the thickness in one factor. For a direction of (30, 40) and
  // thickness 10 it is 5 / 50 = 0.1, giving the perpendicular (-4, 3), which is 5 long.
  const f32 scale = (f32)c->thickness * 0.5f / sqrtf(dx * dx + dy * dy);
  const f32 px = -dy * scale, py = dx * scale;
  // Both corners at a, then both at b, so the colour blends along the line and stays even across
  // it.
  const vertex2d_t corners[4] = {{c->a.x + px, c->a.y + py, c->z, 0, 0, c->colour_a},
                                 {c->a.x - px, c->a.y - py, c->z, 1, 0, c->colour_a},
                                 {c->b.x + px, c->b.y + py, c->z, 0, 1, c->colour_b},
                                 {c->b.x - px, c->b.y - py, c->z, 1, 1, c->colour_b}};
  render2d_emit_quad(batch, corners);
}

// ---- text and render targets -------------------------------------------------------------

void draw_text_params_init(draw_text_params_t* p) {
  *p = {};
  // These are the fields whose neutral value is not zero; everything else relies on the clearing
  // above.
  p->box = {1, 1};
  p->scale = {1, 1};
  p->colour = 0xFFFFFFFF;
  p->text = "";
  p->length = -1;
}

void draw_text(u32 queue, u16 material, u16 depth, const draw_text_params_t* p) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !p || p->font >= RENDER_FONT_SLOTS) return;
  const font_t* font = font_get(s_draw.renderer, p->font);
  if (!font) return;
  const char* text = p->text ? p->text : "";
  // The length is settled before the push because it sizes the command. A length of 5 with "Press
  // start" records "Press"; the caller must have that many readable bytes, as the text is not
  // searched for an earlier zero.
  const u16 length = (u16)(p->length < 0 ? strlen(text) : (size_t)p->length);
  const bool wrapping = p->wrap_width > 0;
  auto* c = (render_text_cmd_t*)render_list_push(list, render2d_exec_text, render_text_cmd_size(length, wrapping),
                                                 render_key_make(depth, material, font->pages[0].texture, 0));
  if (!c) return;
  // Unlike the text, the font is kept by pointer, so it has to stay loaded until the command has
  // been executed.
  c->font = font;
  c->x = p->position.x, c->y = p->position.y;
  c->z = p->z;
  c->box_width = p->box.x, c->box_height = p->box.y;
  c->pivot_x = p->pivot.x, c->pivot_y = p->pivot.y;
  c->scale_x = p->scale.x, c->scale_y = p->scale.y;
  c->angle = p->angle;
  c->colour = p->colour;
  c->halign = p->halign;
  c->valign = p->valign;
  c->length = length;
  c->wrap_width = p->wrap_width;
  c->line_height = p->line_height;
  c->snap = p->snap;
  char* out = (char*)c + __builtin_offsetof(render_text_cmd_t, text);
  memcpy(out, text, length);
  // A given length may stop in the middle of the string, so the copy brings no terminator of its
  // own.
  out[length] = 0;
}

void draw_render_target(u32 queue, u16 material, u16 depth, u32 target, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  const u16 framebuffer = render_target_framebuffer(target);
  if (!list || framebuffer == GFX_NONE) return;
  const u64 size = gfx_framebuffer_size(framebuffer);
  auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(depth, material, gfx_framebuffer_texture(framebuffer),
                                                                 0));
  // The size comes packed, width in the low 32 bits and height in the high ones.
  if (c) *c = {0, 0, (i32)(u32)size, (i32)(u32)(size >> 32), 0.0f, colour};
}
