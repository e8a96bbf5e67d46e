/*
 * Keeps the frame's elements in one flat array in push order and turns them into screen
 * transforms. ui_begin lays down the root, each accepted ui_push appends a record and links it to
 * its parent or previous sibling, and ui_end walks the array once, front to back. That pass relies
 * on a parent having a lower index than its children, so the parent's values are resolved first.
 * Drawing and hit tests then read the transforms; navigation also reads the element flags.
 */
#include "ui/ui.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "core/log.h"
#include "math/mat3.h"
#include "render2d/draw_values.h"

namespace {

// The element tree's refusals (the default channel passes only FATAL lines).
const log_channel_t s_log_ui = {"ui", LOG_LEVEL_ERROR, LOG_PREFIX_FORMAT, log_sink_stderr};

constexpr f32 HALF_PI = 1.57079632679489661923f;

// Rounds up to a multiple of 8: 13 becomes 20, and clearing the low three bits gives 16.
size_t align8(size_t n) { return (n + 7) & ~(size_t)7; }

// Parent and depth are copied from the context, so the context must describe the open level before
// this runs. The memset also supplies the zero after a cut name; the hash is taken from the whole
// name, not from the copy.
void element_defaults(ui_ctx_t* ctx, ui_element_t* e, const char* name, u32 kind) {
  memset(e, 0, sizeof *e);
  if (name) {
    strncpy(e->name, name, UI_NAME_CAPACITY - 1);
    e->hash = hash_name(name);
  }
  e->kind = kind;
  e->flags = UI_FLAGS_DEFAULT;
  e->render_queue = ctx->render_queue;
  e->size = {1, 1};
  e->origin = {0.5f, 0.5f};
  e->scale = {1, 1};
  e->color = 0xFFFFFFFF;
  e->parent = ctx->parent;
  e->first_child = e->next_sibling = -1;
  e->depth = ctx->depth;
}

// The first refusal of a frame is logged; the rest are only counted.
void refuse(ui_ctx_t* ctx, const char* what) {
  if (ctx->refused++ == 0) {
    LOG_ERROR(s_log_ui, "%s refused (capacity %u elements, %u data bytes, depth %u)", what, ctx->capacity,
              ctx->data_capacity, (u32)UI_MAX_DEPTH);
  }
}

}  // namespace

ui_ctx_t* ui_create(const ui_ctx_desc_t* desc) {
  const u32 capacity = desc->capacity ? desc->capacity : UI_DEFAULT_CAPACITY;
  const u32 data_bytes = desc->data_bytes ? desc->data_bytes : UI_DEFAULT_DATA_BYTES;
  const size_t header = align8(sizeof(ui_ctx_t));
  const size_t elements = align8(sizeof(ui_element_t) * (capacity + 1));  // + the spare record
  // Transforms have no spare record, so the index of a refused element must not be used here.
  const size_t transforms = align8(sizeof(ui_transform_t) * capacity);
  const size_t total = header + elements + transforms + data_bytes;
  // The allocator takes its size as an i32, which a larger total would not fit.
  if (total > 0x7FFFFFFF) return nullptr;
  // Zeroed by the allocator: the element records past those a screen uses
  // stay the untouched zero pages of the system.
  u8* block = (u8*)allocator_alloc_zeroed(nullptr, (i32)total, 16);
  if (!block) return nullptr;
  ui_ctx_t* ctx = (ui_ctx_t*)block;
  ctx->renderer = desc->renderer;
  ctx->render_queue = desc->render_queue;
  ctx->size = desc->size;
  ctx->elements = (ui_element_t*)(block + header);
  ctx->transforms = (ui_transform_t*)(block + header + elements);
  ctx->data = block + header + elements + transforms;
  ctx->capacity = capacity;
  ctx->data_capacity = data_bytes;
  ctx->parent = ctx->current = -1;
  ctx->base_layer = desc->base_layer;
  ctx->next_canvas_view = UI_FIRST_CANVAS_VIEW;
  return ctx;
}

void ui_begin(ui_ctx_t* ctx) {
  ctx->in_frame = 1;
  // Record 0 is the root, so the first push gets index 1.
  ctx->count = 1;
  ctx->data_used = 0;
  ctx->parent = ctx->current = -1;
  ctx->depth = 0;
  ctx->next_canvas_view = UI_FIRST_CANVAS_VIEW;
  ctx->refused = ctx->refused_levels = 0;
  ui_element_t* root = &ctx->elements[0];
  // Must come before depth and parent are set for the children: the root takes depth 0 and parent
  // -1 from the context.
  element_defaults(ctx, root, "root", UI_KIND_GROUP);
  // ui_end starts at element 1 and does not resolve the root, so its size has to be in pixels
  // already.
  root->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
  root->size = ctx->size;
  ctx->depth = 1;
  ctx->parent = 0;
}

void ui_push(ui_ctx_t* ctx, const char* name, u32 kind) {
  const i32 spare = (i32)ctx->capacity;
  // Depth 31 is still accepted and uses the last slot of ui_end's matrix stack; depth 32 would
  // index past it.
  if (ctx->count >= ctx->capacity || ctx->depth > UI_MAX_DEPTH) {
    refuse(ctx, ctx->count >= ctx->capacity ? "element past the capacity" : "element past the depth limit");
    element_defaults(ctx, &ctx->elements[spare], name, kind);
    ctx->current = spare;
    return;
  }
  const i32 index = (i32)ctx->count++;
  element_defaults(ctx, &ctx->elements[index], name, kind);
  // A current of -1 means the level was just opened, so this element is its parent's first child;
  // later ones are chained from the sibling before them.
  if (ctx->parent >= 0 && ctx->current == -1) ctx->elements[ctx->parent].first_child = index;
  if (ctx->current >= 0 && ctx->current != spare) ctx->elements[ctx->current].next_sibling = index;
  ctx->current = index;
}

void* ui_data_alloc(ui_ctx_t* ctx, u32 size) {
  const u32 rounded = (size + 7) & ~7u;
  // Compares with the bytes left instead of adding to data_used, which stays at or below the
  // capacity.
  if (rounded > ctx->data_capacity - ctx->data_used) {
    refuse(ctx, "kind data past the data area");
    return nullptr;
  }
  void* data = ctx->data + ctx->data_used;
  ctx->data_used += rounded;
  // The area is reused every frame, so it may still hold the previous frame's data.
  memset(data, 0, rounded);
  return data;
}

void ui_end(ui_ctx_t* ctx) {
  ui_children_end(ctx);
  if (ctx->count < 2) {
    ctx->in_frame = 0;
    return;
  }
  f32 stack[UI_MATRIX_STACK][9];
  mat3_identity(stack[0]);
  // Parents come first, so p already holds pixels, an absolute layer and its final render queue.
  for (u32 i = 1; i < ctx->count; ++i) {
    ui_element_t* e = &ctx->elements[i];
    const ui_element_t* p = &ctx->elements[e->parent];
    const f32 w = (e->flags & UI_FLAG_RELATIVE_WIDTH) ? e->size.x * p->size.x : e->size.x;
    const f32 h = (e->flags & UI_FLAG_RELATIVE_HEIGHT) ? e->size.y * p->size.y : e->size.y;
    e->size = {w, h};
    // Layers from scripts may sit near the i32 limits: the sum wraps, as the
    // layer's u32 form does, instead of overflowing.
    if (e->flags & UI_FLAG_LAYER_OFFSET) e->layer = (i32)((u32)e->layer + (u32)p->layer);
    // The fields now hold resolved values, so the flags that called them relative must go; the
    // navigable flag stays for ui_navigate.
    e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT | UI_FLAG_LAYER_OFFSET);
    if (!(e->flags & UI_FLAG_OWN_RENDER_QUEUE)) e->render_queue = p->render_queue;

    // T(t) x R(rotation) x S(scale) x T(-origin x size).
    const vec2 pivot = {e->origin.x * w, e->origin.y * h};
    f32 local[9] = {e->scale.x, 0, 0, 0, e->scale.y, 0, -e->scale.x * pivot.x, -e->scale.y * pivot.y, 1};
    mat3_rotate(e->rotation, local);
    // Adding the pivot back undoes the shift built into local. Parent width 200, w 100, align and
    // anchor 0.5, no rotation, scale 1: -50 + 100 - 50 + 0 + 50 = 50, which centres the element.
    local[6] += e->align.x * p->size.x - e->anchor.x * w + e->position.x + pivot.x;
    local[7] += e->align.y * p->size.y - e->anchor.y * h + e->position.y + pivot.y;
    // Pushes are depth-first, so the slot one level up still holds this element's parent matrix,
    // not that of another branch.
    f32* world = stack[e->depth];
    mat3_mul(world, stack[e->depth - 1], local);

    ui_transform_t* t = &ctx->transforms[i];
    t->hash = e->hash;
    t->kind = e->kind;
    t->depth = e->depth;
    t->layer = ctx->base_layer + (u32)e->layer;
    t->size = {w, h};
    t->position = {world[6], world[7]};
    t->world_scale = {sqrtf(world[0] * world[0] + world[1] * world[1]), sqrtf(world[3] * world[3] + world[4] * world[4])};
    // Measured from the second axis: unrotated it is (0, 1), atan2f gives half pi, and the result
    // is 0.
    t->rotation = -(atan2f(world[4], world[3]) - HALF_PI);
    t->color = e->color;
    t->render_queue = e->render_queue;
    t->data = e->data;
    t->draw = e->draw;
  }
  ctx->in_frame = 0;
}

void ui_draw(ui_ctx_t* ctx) {
  for (u32 i = 1; i < ctx->count; ++i) {
    const ui_transform_t* t = &ctx->transforms[i];
    if (t->draw) t->draw(ctx, t);
  }
}

// ---- hit test and navigation -------------------------------------------------------------

i32 ui_find_element_at_point(ui_ctx_t* ctx, u64 point) {
  if (ctx->count < 2) return -1;
  // The casts through i32 keep negative coordinates: 0xFFFFFFFF becomes -1.
  const f32 px = (f32)(i32)(u32)point, py = (f32)(i32)(u32)(point >> 32);
  u32 best_layer = 0xFFFFFFFF;
  i32 result = -1;
  for (u32 i = 1; i < ctx->count; ++i) {
    const ui_transform_t* t = &ctx->transforms[i];
    // An equal layer passes this test, which is how the later element wins a tie.
    if (t->hash == 0 || t->layer > best_layer) continue;
    f32 m[9];
    transform2d_compute(m, t->position, {0, 0}, t->world_scale, t->rotation);
    // The inverse takes the point into the element's own unscaled pixels, so it can be compared
    // with size directly. An element whose matrix cannot be inverted is skipped.
    if (!mat3_inverse_affine(m, m)) continue;
    const f32 x = m[0] * px + m[3] * py + m[6];
    const f32 y = m[1] * px + m[4] * py + m[7];
    if (x >= 0 && x <= t->size.x && y >= 0 && y <= t->size.y) {
      result = (i32)i;
      best_layer = t->layer;
    }
  }
  return result;
}

i32 ui_navigate(ui_ctx_t* ctx, i32 from, i32 direction, f32 lane_width, f32 max_distance) {
  static const vec2 DIRECTIONS[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  if (from < 0 || (u32)from >= ctx->count || direction < 0 || direction > 3) return -1;
  if (!(ctx->elements[from].flags & UI_FLAG_NAVIGABLE)) return -1;
  const vec2 dir = DIRECTIONS[direction];
  const ui_transform_t* f = &ctx->transforms[from];
  const vec2 start = {f->position.x + f->size.x / 2, f->position.y + f->size.y / 2};
  // Moving up or down the lane spans the width, left or right the height; a 100 pixel wide element
  // accepts centres less than 50 pixels to either side.
  const f32 half_lane = lane_width > 0 ? lane_width / 2 : (direction < 2 ? f->size.x : f->size.y) / 2;
  f32 limit = max_distance > 0 ? max_distance : FLT_MAX;
  i32 result = -1;
  for (u32 i = 1; i < ctx->count; ++i) {
    if (!(ctx->elements[i].flags & UI_FLAG_NAVIGABLE)) continue;
    const ui_transform_t* t = &ctx->transforms[i];
    const vec2 d = {t->position.x + t->size.x / 2 - start.x, t->position.y + t->size.y / 2 - start.y};
    // Splits the offset into distance along the direction and sideways drift. Going right with d =
    // (30, 5), along is 30 and across is -5.
    const f32 along = d.x * dir.x + d.y * dir.y;
    const f32 across = d.x * dir.y - d.y * dir.x;
    // The small minimum rules out the starting element itself, whose distance is 0. Each hit
    // lowers the limit, so the nearest remains, and at equal distance the earlier element is kept.
    if (along > 0.0001f && along < limit && -half_lane < across && across < half_lane) {
      result = (i32)i;
      limit = along;
    }
  }
  return result;
}

const char* ui_kind_name(u32 kind) {
  // Indexed by UI_KIND_*, so the order must follow that enum.
  static const char* const NAMES[] = {"group", "[unknown]", "text", "sprite", "video", "video3",
                                      "quad",  "sprite3d",  "box",  "threeslice", "nineslice"};
  return kind < sizeof NAMES / sizeof NAMES[0] ? NAMES[kind] : "[unknown]";
}
