// Vertex batches and the built-in command executors.
//
// A batch (render_batch_t, render2d.h) collects one frame's vertices, 16-bit
// indices and constants in three frame-arena blobs. Executors append a
// command's vertices and indices and grow the pending draw record;
// render2d_flush turns the pending draw into a draw record of the front end.
// Indices address at most 65,536 vertices, so the frame's vertices are cut
// into segments, each drawn with its first vertex as base vertex.
//
//     auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect,
//                                                    render_cmd_size<render_rect_cmd_t>(), key);
//     if (c) *c = {x0, y0, x1, y1, z, colour};
//
// A command that does not fit the frame's vertex or index buffer is dropped
// and counted; the frame's first such refusal is logged.
#pragma once

#include "core/types.h"
#include "render2d/draw_values.h"
#include "render2d/render_list.h"

// The 24-byte 2D vertex; colour is RGBA with red in the lowest byte.
struct vertex2d_t {
  f32 x, y, z;
  f32 u, v;
  u32 colour;
};
static_assert(sizeof(vertex2d_t) == 24, "vertex2d_t is 24 bytes");

enum : u32 {
  RENDER_SEGMENT_VERTICES = 65536,
  RENDER_FRAME_VERTICES = 262144,
  // Six indices for every four vertices of a quad, the most any command uses.
  RENDER_FRAME_INDICES = RENDER_FRAME_VERTICES / 2 * 3,
  RENDER_CMD_HEADER = 8,  // the executor pointer before every payload
};

// ---- payloads ---------------------------------------------------------------------------

struct render_rect_cmd_t {
  i32 x0, y0, x1, y1;
  f32 z;
  u32 colour;
};

struct render_line_cmd_t {
  f32 x0, y0, x1, y1;
  i32 thickness;
  f32 z;
  u32 colour;
};

// Two lines of one material and depth drawn one after the other, as two line
// commands pushed in a row would be: one key and one command in place of two.
struct render_line_pair_cmd_t {
  render_line_cmd_t lines[2];
};

// Followed by `count` vertices (the command is 8 + 4 + 24 n bytes, rounded up to 8).
struct render_quad_cmd_t {
  i32 count;  // at least 3
  vertex2d_t vertices[1];
};

// Corners top-left, top-right, bottom-left, bottom-right (a sprite quad's order).
struct render_quad_tex3_cmd_t {
  u16 texture0;  // informational: the key carries it
  u16 texture1;
  u16 texture2;  // GFX_NONE for none
  u16 reserved;  // GFX_NONE
  vertex2d_t vertices[4];
};

struct render_fullscreen_tex2_cmd_t {
  u16 texture1;
  i32 x0, y0, x1, y1;
  f32 z;
  u32 colour;
};

struct render_polygon_cmd_t {
  u16 texture0;
  u16 texture1;
  i32 count;  // 4 as built by the engine
  vertex2d_t vertices[4];
};

struct font_t;

enum : u8 { RENDER_ALIGN_START = 0, RENDER_ALIGN_CENTRE = 1, RENDER_ALIGN_END = 2 };

// A text command: this header, then `length` bytes of UTF-8 text and a zero
// at `text`; when wrap_width > 0, room for the wrapped copy
// (render_text_wrap_capacity bytes) follows the zero.
struct render_text_cmd_t {
  const font_t* font;
  f32 x, y;  // position
  f32 z;
  f32 box_width, box_height;  // for alignment
  f32 pivot_x, pivot_y;
  f32 scale_x, scale_y;
  f32 angle;  // radians
  u32 colour;
  u8 halign;  // RENDER_ALIGN_*: left, centre, right
  u8 valign;  // top, middle, bottom
  u16 length;
  i32 wrap_width;   // 0 or less: no wrapping
  i32 line_height;  // 0 or less: the font's
  u8 snap;          // floor every coordinate
  char text[1];
};

static inline u32 render_text_wrap_capacity(u32 length) { return length + 1 + length / 2; }

// Bytes of a text command of `length` bytes of text, executor included.
static inline u32 render_text_cmd_size(u32 length, bool wrapping) {
  u32 size = RENDER_CMD_HEADER + (u32)__builtin_offsetof(render_text_cmd_t, text) + length + 1 +
             (wrapping ? render_text_wrap_capacity(length) : 0);
  return (size + 7) & ~7u;
}

// Bytes of a command with payload P, executor included.
template <typename P>
constexpr u32 render_cmd_size() {
  return (u32)((RENDER_CMD_HEADER + sizeof(P) + 7) & ~(size_t)7);
}
static inline u32 render_quad_cmd_size(i32 count) {
  return (u32)((RENDER_CMD_HEADER + 4 + 24 * (u32)count + 7) & ~7u);
}

// ---- batching ---------------------------------------------------------------------------

// Appends the pending draw to the frame's draw list when it has indices.
void render2d_flush(render_batch_t* batch);

// What render2d_reserve does when the current segment cannot take the
// command: starts a new segment, or refuses.
bool render2d_reserve_next_segment(render_batch_t* batch, u32 vertices, u32 indices);

// render2d_reserve(batch, vertices, indices), the room executors ask for
// before they write, is inline in render2d.h, after the batch record.

// Writes 4 vertices (top-left, top-right, bottom-left, bottom-right) and their
// two triangles.
void render2d_emit_quad(render_batch_t* batch, const vertex2d_t corners[4]);

// ---- executors --------------------------------------------------------------------------

void render2d_exec_rect(render_batch_t* batch, const void* payload);
void render2d_exec_line(render_batch_t* batch, const void* payload);
void render2d_exec_line_pair(render_batch_t* batch, const void* payload);
void render2d_exec_quad(render_batch_t* batch, const void* payload);
void render2d_exec_quad_tex3(render_batch_t* batch, const void* payload);
void render2d_exec_fullscreen_tex2(render_batch_t* batch, const void* payload);
void render2d_exec_polygon(render_batch_t* batch, const void* payload);
// Lays the text out glyph by glyph (one quad each, a one-texel border around
// every glyph), aligns each line in the box, then turns and places the whole
// text like a sprite. CR is ignored, LF breaks the line.
void render2d_exec_text(render_batch_t* batch, const void* payload);

// One filled rectangle command, or four 2-unit lines (top, bottom, left,
// right) for an outline; rect is {x, y, w, h}.
void render2d_push_rect_outline(render_list_t* list, u32 material, u32 depth, const i32 rect[4], i32 filled, f32 z,
                                u32 colour);
