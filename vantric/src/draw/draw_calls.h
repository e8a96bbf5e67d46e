// The draw calls: how game code draws sprites, quads, lines, text and shapes.
//
// Each call resolves a render queue number (draw.h) to its render list,
// builds one or a few render commands and appends them with a sort key
// (larger depth first, then material, texture and push order). Nothing is
// drawn until the frame hook sorts the queues and the game composes the frame.
//
//     draw_sprite(2, sprite, 1, 100, x, y, 8, 8, 90, 1, 1, 0, 0, 0xFFFFFFFF);  // turned 90 degrees clockwise
//     draw_text_params_t t;
//     draw_text_params_init(&t);
//     t.font = 3, t.text = "Press start", t.position = {240, 200}, t.halign = 1, t.box = {0, 0};
//     draw_text(0, 1, 50, &t);
//
// Common arguments: positions in pixels of the queue's view (y down); pivots
// in pixels of the sprite's untrimmed source image; angles in degrees,
// clockwise on screen (the shapes' angles too); a flip mirrors the sprite
// about its pivot; colours RGBA with red in the lowest byte. Every sprite
// command has z 0. A call whose queue resolves to no list, whose sprite is
// missing (null, a bank not loaded, an index out of range) or whose font slot
// is empty records nothing; the quad calls draw untextured instead. Strings
// are copied into the command. Capacities are the caller's budget: a full
// list refuses the command (logged by the list).
#pragma once

#include "core/types.h"
#include "math/vec2.h"
#include "render2d/batch.h"

struct sprite_t;

// ---- sprites ----------------------------------------------------------------------------

void draw_sprite(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x, f32 pivot_y,
                 f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour);
// Pivot (0, 0), never flipped vertically.
void draw_sprite_simple(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                        f32 scale_x, f32 scale_y, u8 flip_x, u32 colour);
// Pivot at the centre of the source image.
void draw_sprite_centered(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                          f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour);
// Pivot at (floor(source width x fx), floor(source height x fy)).
void draw_sprite_pivot_norm(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 fx, f32 fy,
                            f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour);
void draw_bank_sprite(u32 queue, i32 bank, i32 index, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x, f32 pivot_y,
                      f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour);
void draw_bank_sprite_centered(u32 queue, i32 bank, i32 index, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                               f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour);
// Queue 3, material 1, pivot (0, 0).
void draw_bank_sprite_rq3(i32 bank, i32 index, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y,
                          u8 flip_x, u8 flip_y, u32 colour);
// Queue 6: stretched to |width| x |height| with the source image's top-left at (x, y).
void draw_sprite_sized_rq6(const sprite_t* sprite, f32 x, f32 y, f32 width, f32 height, u32 colour);

// ---- quads ------------------------------------------------------------------------------
// Four vertices in order around the quad (drawn as the fan 0-1-2, 0-2-3).

// Nothing unless count is 4. Each vertex's u, v (0-1) is mapped into the
// sprite's atlas rectangle and every vertex takes `colour`; without a sprite
// the quad is untextured and u, v stay as given.
void draw_sprite_corners(u32 queue, i32 bank, i32 index, u16 material, u16 depth, const vertex2d_t vertices[4],
                         i32 count, u32 colour);
void draw_quad_corners(u32 queue, u16 material, u16 depth, const vertex2d_t vertices[4], i32 count, u32 colour);
void draw_sprite_corners_ptr(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vertex2d_t vertices[4],
                             u32 colour);
// As draw_sprite_corners_ptr, each vertex keeping its own colour.
void draw_sprite_vertices(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vertex2d_t vertices[4]);
// The vertices as they stand, untextured.
void draw_quad_vertices(u32 queue, u16 material, u16 depth, const vertex2d_t vertices[4]);

// ---- crops and full-screen quads ---------------------------------------------------------

// The part of the sprite between the fractions a and b ((0, 0)-(1, 1) is all
// of it), its source size scaled, placed with the source's top-left at (x, y).
void draw_sprite_crop(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, vec2 a, vec2 b,
                      f32 scale_x, f32 scale_y, u32 colour);
// As draw_sprite_crop, the extents measured on the stored rectangle; flip x
// mirrors it about x + mirror offset - origin x.
void draw_sprite_crop_ex(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 mirror_offset,
                         vec2 a, vec2 b, f32 scale_x, f32 scale_y, u8 flip_x, u32 colour);
// A 480 x 270 window on the sprite's texture, scrolled by whole pixels; material 0, depth 590.
void draw_texture_rect_480(u32 queue, const sprite_t* sprite, f32 scroll_x, f32 scroll_y, u32 colour);
// Render target 1 stretched over the rectangle; queue 0, material 0, depth 10.
void draw_render_target_rect(f32 x, f32 y, f32 width, f32 height, u32 colour);

// ---- lines and rectangles ----------------------------------------------------------------

void draw_line(u32 queue, u16 material, u16 depth, f32 x0, f32 y0, f32 x1, f32 y1, f32 thickness, u32 colour);
void draw_line_vec2(u32 queue, u16 depth, vec2 a, vec2 b, f32 thickness, u32 colour);  // material 1
// Filled 0: four 2-pixel lines; otherwise one filled rectangle.
void draw_rect_outline(u32 queue, u16 material, u16 depth, f32 x, f32 y, f32 width, f32 height, u8 filled,
                       u32 colour);
void draw_rect_outline_centered(u32 queue, u16 material, u16 depth, f32 x, f32 y, f32 width, f32 height, u8 filled,
                                u32 colour);  // (x, y) is the centre

// A thick line with a colour at each end (40 bytes with its executor), for
// commands the game builds itself.
struct line_gradient_cmd_t {
  vec2 a, b;
  i32 thickness;
  f32 z;
  u32 colour_a, colour_b;
};
void render2d_exec_line_gradient(render_batch_t* batch, const void* payload);

// ---- text and render targets -------------------------------------------------------------

struct draw_text_params_t {
  u32 font;  // slot in the renderer's font table
  vec2 position;
  f32 z;
  vec2 box;  // the area the alignments use
  vec2 pivot;
  vec2 scale;
  f32 angle;  // radians, unlike the sprite calls
  u32 colour;
  u8 halign;  // RENDER_ALIGN_*: left, centre, right
  u8 valign;  // top, middle, bottom
  const char* text;  // UTF-8; null is the empty string
  i32 length;        // bytes; negative: up to the terminating zero
  i32 wrap_width;    // > 0: wrapped at this width
  i32 line_height;   // 0 or less: the font's
  u8 snap;           // floor every glyph corner to whole pixels
};

// Font 0, box (1, 1), scale (1, 1), white, empty text, length -1, the rest 0.
void draw_text_params_init(draw_text_params_t* params);
void draw_text(u32 queue, u16 material, u16 depth, const draw_text_params_t* params);

// The whole of render target `target` as one rectangle from (0, 0).
void draw_render_target(u32 queue, u16 material, u16 depth, u32 target, u32 colour);

// ---- shapes -----------------------------------------------------------------------------

// A ring of max(sides, 3) segments about the centre, width wide around
// `radius`, its top edge horizontal; soft edges of the given widths (0: none)
// fade out from the ring through the sprite "gradient_1x256".
void draw_polygon_ring(u32 queue, u16 material, u16 depth, f32 cx, f32 cy, f32 radius, i32 sides, f32 width,
                       u32 fill_colour, u32 edge_colour, f32 outer_edge_width, f32 inner_edge_width);
// A regular polygon of max(sides, 3) sides, filled.
void draw_polygon_filled(u32 queue, u16 material, u16 depth, f32 cx, f32 cy, f32 radius, i32 sides, u32 colour);
// A ring sector from `start` over `sweep` degrees in max(segments, 1) pieces,
// shaded from the inner to the outer colour (filled) or outlined in the inner
// colour, with end caps unless it closes a full turn.
void draw_arc(u32 queue, u16 depth, f32 cx, f32 cy, f32 inner_radius, f32 start, f32 sweep, i32 segments,
              f32 thickness, u8 filled, u32 inner_colour, u32 outer_colour);
// A thick line, dashed when dash length > 0, with a border that fades out.
// It always records into queue 2 with material 3 (bodies depth 0, border
// depth 1), whatever its first three arguments say.
void draw_capsule(u32 queue, u16 material, u16 depth, f32 x0, f32 y0, f32 x1, f32 y1, f32 width, u32 colour,
                  f32 dash_length, f32 border_width, u32 border_colour);
