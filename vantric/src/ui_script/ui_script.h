// The UI world's scripts: Lua documents that build screens with the UI
// element tree (ui/ui.h), and the owner's side of driving them.
//
// A world owns one Lua state (script/script.h: math, string, table and the
// engine library), the renderer and render list its documents draw into, the
// image and video caches and a fixed array of documents. A document couples
// one UI context with one script: the script runs once when the document is
// created, receives (world, document) as its varargs and returns a table of
// handlers (update, draw, post_draw, mouse_event, and a table `event` of
// functions by event name). Scripts see the world, its documents and their
// contexts as userdata of the types "ui_world_t", "ui_document_t" and
// "ui_ctx_t"; sprites, videos, sounds and voices as userdata of the types
// "sprite_t", "video_t", "sound_t" and "voice_t", and use the libraries
// `sound`, `video` and `image` (ui_script_media.cpp).
//
//     ui_world_desc_t desc = {renderer, list, {480, 270}};
//     ui_world_t* world = ui_world_create(&desc);
//     ui_document_t* menu = ui_world_load_document(world, "menu", "ui/menu.lua");
//     if (menu) ui_document_show(menu);
//     each tick:  ui_world_update(world, 1.0f / 60);
//                 ui_world_draw(world);   // records into the render list
//                 ui_world_input(world);  // the mouse as pointer events
//
// Videos that scripts make and do not destroy are destroyed with the world.
// Script errors never stop the program: a document whose script fails to
// load, run or return its table, or whose handler raises an error, is logged
// with Lua's message and hidden. Main thread only; nothing is locked.
#pragma once

#include <lua.hpp>

#include "core/types.h"
#include "math/vec2.h"
#include "ui/ui_world.h"

struct render2d_t;
struct render_list_t;

enum : u32 {
  UI_WORLD_DEFAULT_DOCUMENTS = 32,
  UI_WORLD_DEFAULT_IMAGES = 64,
  UI_WORLD_DEFAULT_IMAGE_BUDGET = 8 << 20,
  UI_WORLD_DEFAULT_VIDEOS = 16,
};

// Zero fields take the defaults above.
struct ui_world_desc_t {
  render2d_t* renderer;
  render_list_t* render_queue;
  vec2 size;
  u32 document_capacity;
  u32 image_capacity;
  u32 image_memory_budget;
  u32 video_capacity;
};

struct ui_document_desc_t {
  ui_world_t* world;
  render2d_t* renderer;
  render_list_t* render_queue;
  vec2 size;
  const char* name;  // must not be null; stored with at most 15 characters
  u32 user_size;     // bytes of user data, 0 for none
  u32 base_layer;
  u32 capacity;    // elements, 0 for the UI context's default
  u32 data_bytes;  // kind-data bytes, 0 for the default
};

// ---- the world ----------------------------------------------------------------------------

// A world with its Lua state, metatables, libraries and caches; null when any
// part cannot be made.
ui_world_t* ui_world_create(const ui_world_desc_t* desc);
// Closes the Lua state, destroys every document and frees the world.
void ui_world_destroy(ui_world_t* world);

// Creates a document as a script's world:create_document does and runs its
// script. A script error is logged with its message and gives null (the
// document may then exist in the array, without handlers and hidden).
ui_document_t* ui_world_load_document(ui_world_t* world, const char* name, const char* filename);

// The update callback of every visible document, in creation order.
void ui_world_update(ui_world_t* world, f32 dt);
// Every visible document in creation order: ui_begin, the draw callback,
// ui_end, ui_draw (recording the elements), then the post_draw callback.
void ui_world_draw(ui_world_t* world);
// The mouse_event callback of every visible document with this event.
void ui_world_mouse_event(ui_world_t* world, const char* type, const ui_mouse_event_t* event);
// A pointer event at (x, y) in UI pixels, sent to every visible document
// with the tag of the document's element under the point (null for none) and
// the offset of the point from that element's corner.
void ui_world_pointer(ui_world_t* world, const char* type, i32 x, i32 y, u32 buttons);
// The input snapshot's mouse as pointer events at its place in UI pixels (the
// client area scaled to the world's size): "mousemove" when it moved, then
// "mousedown" or "mouseup" for each button that changed (button 0 left, 1
// middle, 2 right). Nothing without a window or an input snapshot.
void ui_world_input(ui_world_t* world);

// ---- documents ----------------------------------------------------------------------------

// A document with its UI context, registered with the world's Lua state;
// null for a null desc or name, or when the context cannot be made.
ui_document_t* ui_document_create(const ui_document_desc_t* desc);
// Gives the document a userdata (with its context's) under its name in the
// world's table of documents.
void ui_document_register(ui_document_t* document);
// Pushes the world's userdata, then the document's.
void ui_document_push(ui_document_t* document);
// on_destroy, the user data, the UI context and the record.
void ui_document_destroy(ui_document_t* document);

void ui_document_show(ui_document_t* document);
void ui_document_hide(ui_document_t* document);

// Runs the text chunk at `path` with the `argument_count` values on top of the
// stack as its arguments: 0 with its first result in their place, -1 with
// Lua's message in their place when the chunk failed; -1 with Lua's message
// on top of them when Lua refused the chunk, and with the stack untouched
// when the world has no state or the file cannot be read.
i32 ui_script_run(ui_world_t* world, const char* path, i32 argument_count);

// The callbacks every scripted document gets.
void ui_script_update(ui_world_t* world, ui_document_t* document, f32 dt);
void ui_script_draw(ui_world_t* world, ui_document_t* document);
void ui_script_post_draw(ui_world_t* world, ui_document_t* document);
void ui_script_event(ui_world_t* world, ui_document_t* document, const char* name, const char* argument);
void ui_script_mouse_event(ui_world_t* world, ui_document_t* document, const char* type,
                           const ui_mouse_event_t* event);
