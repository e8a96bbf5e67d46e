// The UI element tree: an immediate-mode tree of elements rebuilt every frame.
//
// A screen keeps one context, made once with ui_create. Each frame it calls
// ui_begin, pushes elements in tree order (nesting them between
// ui_children_begin and ui_children_end), writes the layout fields of the
// current element straight into ctx->elements[ctx->current], and calls
// ui_end, which resolves every element's size, layer, render queue and 2D
// transform into ctx->transforms at the element's index. Then it draws:
//
//     ui_begin(ui);
//     ui_push(ui, "panel", UI_KIND_GROUP);
//     ui_element_t* e = ui_current(ui);
//     e->size = {0.5f, 1};  e->align = {0.5f, 0};  e->anchor = {0.5f, 0};
//     ui_children_begin(ui);
//       ui_rect(ui, 0x80000000);           // element kinds: ui_kinds.h
//     ui_children_end(ui);
//     ui_end(ui);
//     ui_draw(ui);                         // every element's draw callback
//
// The records of the last completed frame stay valid until the next ui_begin,
// so hit tests (ui_find_element_at_point), navigation (ui_navigate) and the
// inspector read them after ui_end. By default an element is exactly as large
// as its parent, takes its layer as an offset from its parent's, inherits its
// render queue and is not navigable; a larger layer is drawn earlier (behind).
//
// Limits: `capacity` elements per frame (root included) and 31 nesting levels
// below the root. A push past either is refused with a logged error (the
// first of each frame): the refused element is written to a spare record
// that nothing resolves or draws, so callers may keep writing its fields.
// Main thread only; nothing is allocated after ui_create and nothing frees a
// context.
#pragma once

#include "core/types.h"
#include "math/vec2.h"

struct render2d_t;
struct render_list_t;
struct ui_ctx_t;
struct ui_transform_t;

enum : u32 {
  UI_KIND_GROUP = 0,
  UI_KIND_CANVAS = 1,
  UI_KIND_TEXT = 2,
  UI_KIND_SPRITE = 3,
  UI_KIND_VIDEO = 4,
  UI_KIND_VIDEO3 = 5,
  UI_KIND_QUAD = 6,
  UI_KIND_SPRITE3D = 7,
  UI_KIND_BOX = 8,
  UI_KIND_THREESLICE = 9,
  UI_KIND_NINESLICE = 10,
};

enum : u32 {
  UI_FLAG_RELATIVE_WIDTH = 1,
  UI_FLAG_RELATIVE_HEIGHT = 2,
  UI_FLAG_LAYER_OFFSET = 16,
  UI_FLAG_OWN_RENDER_QUEUE = 32,
  UI_FLAG_NAVIGABLE = 64,
  UI_FLAGS_DEFAULT = 31,  // bits 2 and 3 are set too; nothing reads them
};

enum : u32 {
  UI_NAME_CAPACITY = 32,       // 31 characters and the zero
  UI_MAX_DEPTH = 31,           // nesting levels below the root
  UI_MATRIX_STACK = 32,        // world matrices by depth, the root's in slot 0
  UI_DEFAULT_CAPACITY = 1024,  // elements
  UI_DEFAULT_DATA_BYTES = 0x20000,
  UI_FIRST_CANVAS_VIEW = 14,   // graphics view of the first canvas of a frame; later ones count down
};

enum : i32 { UI_NAV_UP = 0, UI_NAV_DOWN = 1, UI_NAV_LEFT = 2, UI_NAV_RIGHT = 3 };

typedef void (*ui_draw_fn)(ui_ctx_t* ctx, const ui_transform_t* transform);

struct ui_ctx_desc_t {
  render2d_t* renderer;
  render_list_t* render_queue;  // default render list of every element
  vec2 size;                    // the root element's size
  u32 base_layer;               // added to every element's layer
  u32 capacity;                 // elements; 0 means 1024
  u32 data_bytes;               // kind-data area; 0 means 131072
};

struct ui_element_t {
  char name[UI_NAME_CAPACITY];
  u32 hash;  // of the name; 0 without one (such elements are never hit)
  u32 kind;  // UI_KIND_*
  u32 flags; // UI_FLAG_*
  void* data;  // kind data in the context's data area
  ui_draw_fn draw;
  render_list_t* render_queue;
  vec2 size;    // pixels, or fractions of the parent's size with the relative flags
  vec2 align;   // attachment point in the parent, fractions of its size
  vec2 anchor;  // point of the element placed there, fractions of its own size
  vec2 origin;  // pivot of rotation and scale, fractions of its size
  i32 layer;    // absolute, or an offset from the parent's with UI_FLAG_LAYER_OFFSET
  vec2 position;
  vec2 scale;
  f32 rotation;  // radians
  u32 color;     // RGBA, red in the lowest byte
  i32 parent, first_child, next_sibling;
  u32 depth;  // root 0
};

struct ui_transform_t {
  u32 hash, kind, depth;
  u32 layer;         // base layer + the resolved layer
  vec2 size;         // resolved pixels
  vec2 position;     // where the element's corner (0, 0) lands
  vec2 world_scale;  // lengths of the world matrix's two axes
  f32 rotation;      // radians: minus the accumulated rotation of an unmirrored element
  u32 color;
  render_list_t* render_queue;
  void* data;
  ui_draw_fn draw;
};

struct ui_ctx_t {
  render2d_t* renderer;
  render_list_t* render_queue;
  vec2 size;
  u8 in_frame;  // 1 between ui_begin and ui_end
  ui_element_t* elements;      // capacity records, then the spare record of refused pushes
  ui_transform_t* transforms;  // capacity records
  u8* data;                    // the kind-data area
  u32 capacity;
  u32 count;  // elements pushed this frame, the root included
  u32 data_capacity;
  u32 data_used;
  i32 parent;   // element whose children are being pushed, -1 none
  i32 current;  // last element pushed at the open level, -1 none
  u32 depth;    // the open level
  u32 base_layer;
  u32 next_canvas_view;
  u32 refused;         // pushes and kind data refused this frame
  u32 refused_levels;  // levels open inside a refused element
};

// A context in one block from the runtime heap; null when that fails.
ui_ctx_t* ui_create(const ui_ctx_desc_t* desc);

// Starts a frame: the root element (named "root", the context's size) is
// open for children.
void ui_begin(ui_ctx_t* ctx);

// Appends an element (name may be null; at most 31 characters are kept) at
// the open level with every field at its default, and makes it current.
void ui_push(ui_ctx_t* ctx, const char* name, u32 kind);

static inline ui_element_t* ui_current(ui_ctx_t* ctx) { return &ctx->elements[ctx->current]; }

// Opens the current element as parent of the elements pushed next. Inside a
// refused element, levels are only counted, so that the ends still match.
static inline void ui_children_begin(ui_ctx_t* ctx) {
  ctx->depth += 1;
  if (ctx->refused_levels || ctx->current == (i32)ctx->capacity) {
    ctx->refused_levels += 1;
    return;
  }
  ctx->parent = ctx->current;
  ctx->current = -1;
}

// Closes the open level: its parent becomes current again.
static inline void ui_children_end(ui_ctx_t* ctx) {
  ctx->depth -= 1;
  if (ctx->refused_levels) {
    ctx->refused_levels -= 1;
    return;
  }
  ctx->current = ctx->parent;
  ctx->parent = ctx->elements[ctx->current].parent;
}

// Closes the root level and resolves every element's transform.
void ui_end(ui_ctx_t* ctx);

// Calls the draw callback of every element 1 to count - 1 that has one.
void ui_draw(ui_ctx_t* ctx);

// The element under the point (x in the low 32 bits, y in the high, both
// i32), among named elements only: the lowest layer wins, then the later
// element. -1 when none.
i32 ui_find_element_at_point(ui_ctx_t* ctx, u64 point);

// The nearest navigable element from `from` in direction UI_NAV_* whose
// centre lies strictly inside the lane (lane width 0 or less: the from
// element's width or height) and nearer than `max_distance` (0 or less: no
// limit). -1 when none, or when `from` is out of range or not navigable.
i32 ui_navigate(ui_ctx_t* ctx, i32 from, i32 direction, f32 lane_width, f32 max_distance);

// "group", "text", "sprite", ... for kinds 0 and 2 to 10; "[unknown]" otherwise.
const char* ui_kind_name(u32 kind);

// Takes `size` bytes (rounded up to 8) of the frame's kind-data area, or null
// (logged, counted in `refused`) when it is full.
void* ui_data_alloc(ui_ctx_t* ctx, u32 size);
