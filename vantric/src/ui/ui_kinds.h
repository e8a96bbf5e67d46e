// UI element kinds: what an element of the tree (ui.h) shows, and how.
//
// Each kind has a constructor that pushes an unnamed element, makes it
// current and fills its kind data (taken from the context's kind-data area
// for this frame); a draw callback that ui_draw calls with the element's
// transform and that records one or two render commands into the element's
// render queue; and an executor that turns a command into vertices of the
// current 2D batch when the queue is drawn.
//
//     ui_rect(ui, 0xC0000000);                       // a quad over the whole element
//     ui_sprite(ui, sprite_find_by_name("cursor"));  // sized to the sprite
//     ui_text(ui, 3, "%d points", score);
//     ui_current(ui)->size.x = ui_text_width(ui);
//
// Commands use the sort key of the render lists with depth = the element's
// resolved layer, the kind data's material (by default "sprite_premultiply",
// or -1 when the renderer has none, which selects material 4095) and the
// kind's texture. A constructor whose element was refused (ui.h) or whose
// kind data does not fit the area leaves the element without data, and such
// an element draws nothing. Kinds 4 ("video"), 7 ("sprite3d") and 8 ("box")
// have names only: nothing makes or draws them. Main thread only.
#pragma once

#include <stdarg.h>

#include "core/types.h"
#include "math/vec2.h"
#include "render2d/batch.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "ui/ui.h"

struct font_t;
struct render_batch_t;
struct render_list_t;
struct view_desc_t;
struct video_t;

enum : u32 {
  UI_CANVAS_COMMANDS = 512,
  UI_CANVAS_DATA_BYTES = 524288,
  UI_SPRITE_CROP = 1,  // ui_sprite_data_t::flags: show only the crop window
};

enum : i32 { UI_BORDER_INSIDE = -1, UI_BORDER_CENTRED = 0, UI_BORDER_OUTSIDE = 1 };
enum : u32 { UI_ALIGN_START = 1, UI_ALIGN_CENTRE = 2, UI_ALIGN_END = 3 };

// ---- kind data --------------------------------------------------------------------------

struct ui_quad_data_t {
  u16 texture;   // slot 0; 0 (the white texture) when untextured
  u16 texture2;  // slot 1; GFX_NONE for none
  i32 material;
  vertex2d_t corners[4];  // x, y as fractions of the element's size; z unread
  u32 border_color;       // no border while its opacity byte is 0
  f32 border_thickness;
  i32 border_offset;  // UI_BORDER_*; other values give a frame of no width
};

struct ui_sprite_data_t {
  sprite_t sprite;
  u8 flip_x;
  i32 material;
  vec2 shadow_offset;  // (0, 0): no shadow
  u32 shadow_layer_offset;
  u16 sampler;  // GFX_NONE: the texture's default sampler
  i32 crop[4];  // x, y, w, h within the sprite's atlas rectangle
  u32 flags;    // UI_SPRITE_CROP
};

// Followed by the text and its zero.
struct ui_text_data_t {
  u32 shadow_color;
  i32 material;
  vec2 shadow_offset;  // (0, 0): no shadow
  u32 shadow_layer_offset;
  const font_t* font;
  u32 length;
  u32 halign;  // UI_ALIGN_*; other values act as UI_ALIGN_START
  u32 valign;
  u8 snap;
  u8 wrap;
  i32 line_height;  // 0: the font's
  char text[1];
};

struct ui_three_slice_data_t {
  u16 texture;
  i32 material;
  f32 sprite_height;
  f32 u[4];  // the sprite's left edge, the left cut, the right cut, the right edge
  f32 v[2];  // top and bottom edge
  f32 left_cap, right_cap;
};

struct ui_nine_slice_data_t {
  u16 texture;
  i32 material;
  vec2 sprite_size;
  f32 u[4];  // left edge, left cut, right cut, right edge
  f32 v[4];  // top edge, top cut, bottom cut, bottom edge
  f32 left_cap, right_cap, top_cap, bottom_cap;
};

struct ui_canvas_data_t {
  render_list_t* list;  // what the canvas's children record into
  u16* framebuffer;
  view_desc_t* view;
  vec2 size;
  u32 material;
};

struct ui_video_data_t {
  video_t* video;  // null: nothing drawn
  vec2 uv[4];      // corner fractions of the element's size and texture coordinates
};

// ---- constructors -----------------------------------------------------------------------

void ui_rect(ui_ctx_t* ctx, u32 color);
void ui_quad(ui_ctx_t* ctx, const vertex2d_t corners[4]);
// A window of the sprite's atlas image, tiled: `size` in source pixels from
// `offset` in atlas pixels. Sets the texture's default sampler to point
// filtering with wrapping (for every later user of the texture).
void ui_quad_textured(ui_ctx_t* ctx, const sprite_t* sprite, vec2 size, vec2 offset, u32 color);
void ui_sprite(ui_ctx_t* ctx, const sprite_t* sprite);
// Text in the renderer's font of `font_slot`, formatted printf-style.
void ui_text(ui_ctx_t* ctx, i32 font_slot, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ui_text_v(ui_ctx_t* ctx, i32 font_slot, const char* format, va_list args);
// The current text element's measured width (or the font's line height),
// made its absolute size and returned; 0 for an element without text data.
f32 ui_text_width(ui_ctx_t* ctx);
f32 ui_text_height(ui_ctx_t* ctx);
// Cuts are pixel positions in the sprite's atlas rectangle from its left (top) edge.
void ui_three_slice(ui_ctx_t* ctx, const sprite_t* sprite, i32 left_cut, i32 right_cut);
void ui_nine_slice(ui_ctx_t* ctx, const sprite_t* sprite, i32 left_cut, i32 right_cut, i32 top_cut, i32 bottom_cut);
// A video element (kind 5) over the whole element showing `video` (null:
// nothing), with the corner and texture pairs (0, 0), (1, 0), (0, 1), (1, 1).
void ui_video(ui_ctx_t* ctx, video_t* video);
// An element drawing an offscreen pass of `size` pixels that its children
// record into (with the pass's list as their own render queue).
void ui_canvas(ui_ctx_t* ctx, vec2 size);

// The material index of `name` among the renderer's materials, or -1.
i32 ui_material_find(const ui_ctx_t* ctx, const char* name);

// ---- draw callbacks ---------------------------------------------------------------------

void ui_canvas_draw(ui_ctx_t* ctx, const ui_transform_t* t);
void ui_text_draw(ui_ctx_t* ctx, const ui_transform_t* t);
void ui_sprite_draw(ui_ctx_t* ctx, const ui_transform_t* t);
void ui_quad_draw(ui_ctx_t* ctx, const ui_transform_t* t);
void ui_three_slice_draw(ui_ctx_t* ctx, const ui_transform_t* t);
void ui_nine_slice_draw(ui_ctx_t* ctx, const ui_transform_t* t);
void ui_video_draw(ui_ctx_t* ctx, const ui_transform_t* t);

// ---- render commands --------------------------------------------------------------------

// Where an element lands: the transform's placement and colour.
struct ui_placement_t {
  vec2 position;
  vec2 world_scale;
  f32 rotation;
  vec2 size;
  u32 color;
};

struct ui_quad_cmd_t {
  ui_placement_t at;
  u16 texture, texture2;
  vertex2d_t corners[4];
  u32 border_color;
  f32 border_thickness;
  i32 border_offset;
};

struct ui_three_slice_cmd_t {
  ui_placement_t at;
  ui_three_slice_data_t slice;
};

struct ui_nine_slice_cmd_t {
  ui_placement_t at;
  ui_nine_slice_data_t slice;
};

struct ui_canvas_cmd_t {
  ui_placement_t at;
};

struct ui_sprite_cmd_t {
  u16 sampler;  // bound to slot 0; GFX_NONE: the texture's default
  sprite_cmd_t sprite;
};

// A text to draw: its box is placed like an element.
struct ui_text_style_t {
  const font_t* font;
  vec2 position;
  f32 z;
  vec2 box;
  vec2 pivot;  // offset in the box
  vec2 scale;
  f32 rotation;
  u32 color;
  u8 halign, valign;  // 0 start, 1 centre, 2 end
  const char* text;
  i32 wrap_width;   // 0: no wrapping
  i32 line_height;  // 0: the font's
  u8 snap;
};

// Appends a text command (payload render_text_cmd_t, with room for the
// wrapped copy when wrapping) keyed by the font's first page.
void ui_text_push(render_list_t* list, u16 material, u16 depth, const ui_text_style_t* style);

void ui_canvas_exec(render_batch_t* batch, const void* payload);
void ui_text_exec(render_batch_t* batch, const void* payload);
void ui_sprite_exec(render_batch_t* batch, const void* payload);
void ui_quad_exec(render_batch_t* batch, const void* payload);
void ui_three_slice_exec(render_batch_t* batch, const void* payload);
void ui_nine_slice_exec(render_batch_t* batch, const void* payload);

// ---- shared by the kinds' sources -------------------------------------------------------

// The material every constructor but the canvas's and the video's starts with:
// "sprite_premultiply" (ui_material_find).
i32 ui_default_material(const ui_ctx_t* ctx);

// The kind data of the current element, taken from the area on first use;
// null when the element was refused or the area is full.
void* ui_kind_data(ui_ctx_t* ctx, u32 size);

// The element's matrix (position, no pivot, world scale, rotation) applied to (x, y).
vec2 ui_place(const f32 m[9], f32 x, f32 y);
void ui_placement_matrix(f32 m[9], const ui_placement_t* at);
ui_placement_t ui_placement(const ui_transform_t* t);

// Channel by channel a x b / 255.
u32 ui_color_mul(u32 a, u32 b);

// Writes `n` vertices and `index_count` indices (relative to the first
// vertex) into the batch, after making room for them; false when the frame's
// buffers are full.
bool ui_batch_emit(render_batch_t* batch, const vertex2d_t* vertices, u32 n, const u16* indices, u32 index_count);
// Where the next vertex of the batch goes (after render2d_reserve), and the
// commit of `quads` quads written there in the order top-left, top-right,
// bottom-left, bottom-right.
vertex2d_t* ui_batch_vertices(render_batch_t* batch);
void ui_batch_commit_quads(render_batch_t* batch, u32 quads);
