// The records of a UI world and its script documents, as far as the engine's
// C side reads them: a world owns the renderer and render list its screens
// draw into, the image and video caches, and an array of documents; each
// document couples a UI context with a script and is driven through the
// callbacks stored in it. Running the scripts is not part of these records.
#pragma once

#include "core/types.h"
#include "math/vec2.h"
#include "ui/ui_cache.h"

struct lua_State;
struct render2d_t;
struct render_list_t;
struct ui_ctx_t;
struct ui_document_t;
struct ui_world_t;

struct ui_mouse_event_t {
  const char* tag;
  u32 key;
  u32 button;
  u32 buttons;
  i32 page_x, page_y;
  i32 offset_x, offset_y;
  u8 ctrl_key, shift_key;
};

enum : u32 { UI_DOCUMENT_NAME_CAPACITY = 16 };  // 15 characters and the zero

struct ui_document_t {
  ui_world_t* world;
  ui_ctx_t* ui;
  void (*update)(ui_world_t* world, ui_document_t* document, f32 dt);
  void (*draw)(ui_world_t* world, ui_document_t* document);
  void (*post_draw)(ui_world_t* world, ui_document_t* document);
  void (*event)(ui_world_t* world, ui_document_t* document, const char* name, const char* argument);
  void (*mouse_event)(ui_world_t* world, ui_document_t* document, const char* type, const ui_mouse_event_t* event);
  void (*on_destroy)(ui_world_t* world, ui_document_t* document);
  char name[UI_DOCUMENT_NAME_CAPACITY];
  void* user_data;
  u32 user_size;
  u8 visible;
};

struct ui_world_t {
  render2d_t* renderer;
  render_list_t* render_queue;  // every document's default render queue
  vec2 size;                    // of the UI area
  u32 document_capacity;
  u32 document_count;
  ui_document_t** documents;  // in creation order
  ui_image_cache_t image_cache;
  ui_video_cache_t video_cache;
  lua_State* lua;
};

// Calls the event callback of every document of the world that has one, in
// array order, with (world, document, event, argument).
void ui_world_notify(ui_world_t* world, const char* event, const char* argument);
