// The UI world and its script documents: records, creation, the callbacks
// that call a document's handlers, the owner's loop, and the Lua functions of
// the types "ui_world_t" and "ui_document_t".
//
// Lua side: the registry field "g_world" holds the world's userdata, whose
// user value is {documents = {name = document userdata}}; a document's
// userdata has the user value {ui = context userdata, table = handlers,
// filename = script path}. Callbacks work at the base of the current Lua call
// frame: they empty its stack before and after, so they may run at top level
// or from inside a Lua function of this module (which then returns nothing).
#include <math.h>
#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/str.h"
#include "input/input.h"
#include "opt/locale/locale.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "script/script.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "ui_script/ui_script.h"
#include "ui_script/ui_script_lua.h"

namespace {

// Ties UI documents to Lua: a world owns a Lua state, an image and a video cache and a fixed-size
// list of documents, and a scripted document takes its handlers from the table its script
// returned. Creating one allocates it, registers its userdata, runs the script and stores that
// table. The owner's loop then calls the update, draw and mouse callbacks, which find the handler
// with push_handler and run it with call_handler; a handler that fails hides its document. Lua
// userdata hold bare pointers, so the Lua state is closed before the documents are freed.
const log_channel_t s_log_ui_script = {"ui_script", LOG_LEVEL_ERROR, LOG_PREFIX_FORMAT, log_sink_stderr};

const char* const WORLD_FIELD = "g_world";

// Document names are cut to 15 characters wherever one is stored or looked up.
void cut_name(char out[UI_DOCUMENT_NAME_CAPACITY], const char* name) { str_copy(out, name, UI_DOCUMENT_NAME_CAPACITY); }

ui_world_t* check_world(lua_State* L, int index) { return *(ui_world_t**)luaL_checkudata(L, index, UI_WORLD_TYPE); }

ui_document_t* check_document(lua_State* L, int index) {
  return *(ui_document_t**)luaL_checkudata(L, index, UI_DOCUMENT_TYPE);
}

// Pushes the world's table of documents.
void push_documents(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, WORLD_FIELD);
  lua_getuservalue(L, -1);
  lua_getfield(L, -1, "documents");
  // The stack is now world, user value, documents: the table replaces the world and the pop drops
  // the user value, so exactly one value is added.
  lua_replace(L, -3);
  lua_pop(L, 1);
}

// Keeps the value at `index` alive in the registry while callbacks that empty
// this frame's stack run (they may run Lua code, and so the collector).
int anchor(lua_State* L, int index) {
  lua_pushvalue(L, index);
  // luaL_ref pops the copy, so the frame looks as before. Each reference needs its own release, or
  // the value stays in the registry for the life of the Lua state.
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void release(lua_State* L, int ref) { luaL_unref(L, LUA_REGISTRYINDEX, ref); }

// A script error of the document: logged with Lua's message, and the
// document is no longer shown.
void report_error(ui_document_t* document, const char* what) {
  lua_State* L = document->world->lua;
  // Null for an error object that is neither a string nor a number. Lua owns the text, so the
  // stack may be cleared only after it is logged.
  const char* message = lua_tostring(L, -1);
  LOG_ERROR(s_log_ui_script, "document '%s' %s: %s", document->name, what,
            message ? message : "(error object is not a string)");
  // Set directly, not through ui_document_hide: no visibility event is sent, so a failing event
  // handler is not entered again by its own error.
  document->visible = 0;
}

// ---- callbacks ------------------------------------------------------------------------------

// Empties the frame and pushes [world, document, user value, handlers,
// handler]; true when the handler (handlers[field], or handlers.event[event]
// when `event` is given) is a function.
bool push_handler(ui_document_t* document, const char* field, const char* event) {
  lua_State* L = document->world->lua;
  // The indexes below count from the base, so the frame must start empty. A false return can leave
  // some values behind, which the callers clear.
  lua_settop(L, 0);
  ui_document_push(document);
  if (lua_type(L, 2) != LUA_TUSERDATA) return false;
  lua_getuservalue(L, 2);
  // While the document's script is still running there is no "table" field yet, so a document
  // shown by its own script gets no event call.
  if (lua_type(L, 3) != LUA_TTABLE || lua_getfield(L, 3, "table") != LUA_TTABLE) return false;
  if (event) {
    if (lua_getfield(L, 4, "event") != LUA_TTABLE) return false;
    lua_getfield(L, -1, event);
    // Drops the event table so that the handler lands at index 5 in both branches.
    lua_remove(L, -2);
  } else {
    lua_getfield(L, 4, field);
  }
  return lua_type(L, -1) == LUA_TFUNCTION;
}

// Calls the handler pushed by push_handler with the world, the document and
// the `extra` values pushed after it.
void call_handler(ui_document_t* document, int extra, const char* what) {
  lua_State* L = document->world->lua;
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  // With one extra value the top of the stack reads handler, extra, world, document; rotating the
  // upper three by two gives handler, world, document, extra.
  lua_rotate(L, -2 - extra, 2);  // world and document go right after the handler
  if (lua_pcall(L, 2 + extra, 0, 0) != LUA_OK) report_error(document, what);
  lua_settop(L, 0);
}

void draw_callback(ui_document_t* document, const char* field) {
  lua_State* L = document->world->lua;
  if (!push_handler(document, field, nullptr)) {
    lua_settop(L, 0);
    return;
  }
  // Index 3 is the document's user value, so the handler gets the context as its third argument.
  lua_getfield(L, 3, "ui");
  call_handler(document, 1, field);
}

// ---- Lua functions of "ui_world_t" ------------------------------------------------------

int world_find_document(lua_State* L) {
  check_world(L, 1);
  char name[UI_DOCUMENT_NAME_CAPACITY];
  cut_name(name, luaL_checkstring(L, 2));
  push_documents(L);
  // The key is the cut name, as ui_document_register stores it: "inventory_window" (16 characters)
  // is looked up as "inventory_windo". An unknown name gives nil.
  lua_getfield(L, -1, name);
  return 1;
}

// Element and kind-data sizes a script may ask of a document's context.
constexpr lua_Integer MAX_DOCUMENT_ELEMENTS = 65535;
// 16 << 20 is 16777216 bytes. Both limits fit in a u32, so the casts into the descriptor lose
// nothing once the range checks have passed.
constexpr lua_Integer MAX_DOCUMENT_DATA_BYTES = 16 << 20;

int world_create_document(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  const char* name = luaL_checkstring(L, 2);
  luaL_checkstring(L, 3);
  const lua_Integer capacity = luaL_optinteger(L, 4, 0);
  const lua_Integer data_bytes = luaL_optinteger(L, 5, 0);
  luaL_argcheck(L, capacity >= 0 && capacity <= MAX_DOCUMENT_ELEMENTS, 4, "element capacity out of range");
  luaL_argcheck(L, data_bytes >= 0 && data_bytes <= MAX_DOCUMENT_DATA_BYTES, 5, "data bytes out of range");
  // Pads missing arguments with nil and drops surplus ones, so index 3 stays the path and later
  // pushes start at index 6.
  lua_settop(L, 5);
  // Tested before the document is allocated, because the list never grows and the store below has
  // no check of its own.
  if (world->document_count >= world->document_capacity) {
    return luaL_error(L, "no room for document '%s' (%d documents)", name, (int)world->document_capacity);
  }
  ui_document_desc_t desc = {};
  desc.world = world;
  desc.renderer = world->renderer;
  desc.render_queue = world->render_queue;
  desc.size = world->size;
  desc.name = name;
  desc.capacity = (u32)capacity;
  desc.data_bytes = (u32)data_bytes;
  ui_document_t* document = ui_document_create(&desc);
  if (!document) return luaL_error(L, "document '%s' cannot be created", name);
  // Listed before the script runs: a script that creates documents itself then takes the next
  // slot, and a document whose script fails still belongs to the world and is freed with it.
  world->documents[world->document_count++] = document;
  document->update = ui_script_update;
  document->draw = ui_script_draw;
  document->post_draw = ui_script_post_draw;
  document->event = ui_script_event;
  document->mouse_event = ui_script_mouse_event;

  const char* filename = lua_tostring(L, 3);
  ui_document_push(document);
  // Seven values here: five arguments, world and document. An unreadable chunk leaves seven, a
  // refused one adds its message for eight, and one that ran or raised an error has its two
  // arguments replaced by one value, leaving six. An unchanged height therefore means there is no
  // message to pass on.
  const int top = lua_gettop(L);
  const i32 status = ui_script_run(world, filename, 2);
  // A document whose script fails is not shown, even when the script showed it.
  if (lua_gettop(L) == top) {
    document->visible = 0;
    return luaL_error(L, "script '%s' cannot be read", filename);
  }
  if (status != 0 || lua_type(L, -1) != LUA_TTABLE) {
    document->visible = 0;
    if (status != 0) return lua_error(L);  // Lua's message of the failed load or run
    return luaL_argerror(L, 4, lua_pushfstring(L, "table expected, got %s", luaL_typename(L, -1)));
  }
  ui_document_push(document);
  lua_getuservalue(L, -1);
  // The stack ends in script table, world, document, user value, so -4 is the table the script
  // returned.
  lua_pushvalue(L, -4);
  lua_setfield(L, -2, "table");
  lua_pushvalue(L, 3);
  lua_setfield(L, -2, "filename");
  lua_pop(L, 1);
  return 1;
}

int world_load_script(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  const char* filename = luaL_checkstring(L, 2);
  lua_settop(L, 2);
  // The status is dropped: an error raised by the chunk is not raised again but handed to the
  // caller as the returned value.
  ui_script_run(world, filename, 0);
  return 1;
}

int world_trigger_event(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  const char* name = luaL_checkstring(L, 2);
  const char* argument = luaL_checkstring(L, 3);
  // The C pointers above point into Lua strings held by this frame; once a handler empties it,
  // these references keep the text valid.
  const int name_ref = anchor(L, 2), argument_ref = anchor(L, 3);
  ui_world_notify(world, name, argument);
  release(L, name_ref);
  release(L, argument_ref);
  return 0;
}

int world_find_sprite(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  sprite_t* sprite = ui_lua_find_sprite(world->renderer, luaL_checkstring(L, 2));
  // Returns no value at all, whereas find_image and find_video return an explicit nil.
  if (!sprite) return 0;
  ui_lua_push_sprite(L, sprite);
  return 1;
}

int world_find_image(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  const char* name = luaL_checkstring(L, 2);
  const int ref = anchor(L, 2);  // the cache's events may run handlers that empty this frame
  sprite_t* sprite = nullptr;
  ui_image_find(&world->image_cache, name, &sprite);
  release(L, ref);
  if (sprite) {
    ui_lua_push_sprite(L, sprite);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int world_find_video(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  const char* name = luaL_checkstring(L, 2);
  const int ref = anchor(L, 2);
  video_t* video = nullptr;
  ui_video_find(&world->video_cache, name, &video);
  release(L, ref);
  if (video) {
    ui_lua_push_video(L, video, 0);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// Takes `index` out of a list linked through `next`, wherever it stands.
template <typename E>
void unlink(E* entries, u32* head, u32 index) {
  // `link` points at the field that leads to the current entry, first the head and then some
  // entry's next, so the first entry needs no special case. In the list 4, 7, 2, taking out 7
  // stores 2 in entry 4's next. An index that is not in the list changes nothing.
  for (u32* link = head; *link != UI_ENTRY_NONE; link = &entries[*link].next) {
    if (*link == index) {
      *link = entries[index].next;
      return;
    }
  }
}

int world_unload_image(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  const char* name = luaL_checkstring(L, 2);
  ui_image_cache_t* cache = &world->image_cache;
  if (!cache->entries) return 0;
  const u32 index = ui_key_find(cache->keys, cache->values, cache->key_capacity, hash_name(name));
  // An unknown name is ignored, and an index outside the entry array is never used.
  if (index == UI_ENTRY_NONE || index >= cache->capacity) return 0;
  ui_image_entry_t* e = &cache->entries[index];
  // An entry has one next field for both lists, so it must leave the queue before that field is
  // overwritten below; otherwise the queue would run on into the unload list.
  if (e->state == UI_ENTRY_QUEUED) unlink(cache->entries, &cache->queued_head, index);
  if (e->state == UI_ENTRY_QUEUED || e->state == UI_ENTRY_LOADED) {
    e->state = UI_ENTRY_UNLOAD;
    e->next = cache->unload_head;
    cache->unload_head = index;
  } else if (e->state == UI_ENTRY_LOADING) {
    // An entry being loaded is only marked and joins no list here. Other states are left alone, so
    // unloading the same name twice does not link the entry twice.
    e->state = UI_ENTRY_CANCELLED;
  }
  return 0;
}

// An entry to be unloaded goes to the head of the unload list, for the cache's owner.
int world_unload_video(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  const char* name = luaL_checkstring(L, 2);
  // Follows the state rules of world_unload_image: a queued entry leaves its queue first, a
  // loading one is only cancelled.
  ui_video_cache_t* cache = &world->video_cache;
  if (!cache->entries) return 0;
  const u32 index = ui_key_find(cache->keys, cache->values, cache->key_capacity, hash_name(name));
  if (index == UI_ENTRY_NONE || index >= cache->capacity) return 0;
  ui_video_entry_t* e = &cache->entries[index];
  if (e->state == UI_ENTRY_QUEUED) unlink(cache->entries, &cache->queued_head, index);
  if (e->state == UI_ENTRY_QUEUED || e->state == UI_ENTRY_LOADED) {
    e->state = UI_ENTRY_UNLOAD;
    e->next = cache->unload_head;
    cache->unload_head = index;
  } else if (e->state == UI_ENTRY_LOADING) {
    e->state = UI_ENTRY_CANCELLED;
  }
  return 0;
}

int world_find_effect_id(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  // The id is an index into the renderer's materials, or -1 when no name hash matches.
  lua_pushinteger(L, ui_lua_find_material(world->renderer, luaL_checkstring(L, 2)));
  return 1;
}

int world_find_font_id(lua_State* L) {
  ui_world_t* world = check_world(L, 1);
  lua_pushinteger(L, ui_lua_find_font(world->renderer, luaL_checkstring(L, 2)));
  return 1;
}

int world_log(lua_State* L) {
  check_world(L, 1);
  luaL_checkstring(L, 2);
  return 0;
}

int world_localize(lua_State* L) {
  check_world(L, 1);
  const char* text = locale_get(luaL_checkstring(L, 2));
  if (text) {
    lua_pushstring(L, text);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

const luaL_Reg WORLD_FUNCTIONS[] = {
    {"find_document", world_find_document},
    {"create_document", world_create_document},
    {"load_script", world_load_script},
    {"trigger_event", world_trigger_event},
    {"find_sprite", world_find_sprite},
    {"find_image", world_find_image},
    {"unload_image", world_unload_image},
    {"find_video", world_find_video},
    {"unload_video", world_unload_video},
    {"find_effect_id", world_find_effect_id},
    {"find_font_id", world_find_font_id},
    {"log", world_log},
    {"localize", world_localize},
    {nullptr, nullptr},
};

// ---- Lua functions of "ui_document_t" ---------------------------------------------------

int document_show(lua_State* L) {
  ui_document_show(check_document(L, 1));
  return 0;
}

int document_hide(lua_State* L) {
  ui_document_hide(check_document(L, 1));
  return 0;
}

int document_set_visibility(lua_State* L) {
  ui_document_t* document = check_document(L, 1);
  // A missing argument is an error here; lua_toboolean alone would count it as false and hide the
  // document.
  luaL_checktype(L, 2, LUA_TBOOLEAN);
  if (lua_toboolean(L, 2)) {
    ui_document_show(document);
  } else {
    ui_document_hide(document);
  }
  return 0;
}

int document_is_visible(lua_State* L) {
  lua_pushboolean(L, check_document(L, 1)->visible != 0);
  return 1;
}

int document_set_layer(lua_State* L) {
  ui_document_t* document = check_document(L, 1);
  document->ui->base_layer = (u32)luaL_checkinteger(L, 2);
  return 0;
}

int document_get_layer(lua_State* L) {
  lua_pushinteger(L, (lua_Integer)check_document(L, 1)->ui->base_layer);
  return 1;
}

int document_trigger_event(lua_State* L) {
  ui_document_t* document = check_document(L, 1);
  const char* name = luaL_checkstring(L, 2);
  const char* argument = luaL_checkstring(L, 3);
  // ui_document_create leaves the callbacks null, so a document made without world_create_document
  // may have none.
  if (!document->event) return 0;
  const int name_ref = anchor(L, 2), argument_ref = anchor(L, 3);
  document->event(document->world, document, name, argument);
  release(L, name_ref);
  release(L, argument_ref);
  return 0;
}

// The field of the document's user value.
int document_field(lua_State* L, const char* field) {
  check_document(L, 1);
  lua_getuservalue(L, 1);
  // Gives nil for a field not set yet, such as "table" while the document's script is still
  // running.
  lua_getfield(L, -1, field);
  return 1;
}

int document_ui(lua_State* L) { return document_field(L, "ui"); }
int document_table(lua_State* L) { return document_field(L, "table"); }

// The mouse in UI pixels: client pixels scaled by the UI size over the client size.
int document_mouse_pos(lua_State* L) {
  ui_document_t* document = check_document(L, 1);
  const u64 client = platform_client_size();
  // Width is in the low 32 bits, height in the high 32. With a 1280 by 720 client and a UI of 1920
  // by 1080, mouse x 640 becomes 960.
  const f32 cw = (f32)(u32)client, ch = (f32)(u32)(client >> 32);
  i32 x = 0, y = 0;
  // Without input, or with a client area of zero size, the position stays 0, 0 and nothing is
  // divided by zero.
  if (s_input && cw > 0 && ch > 0) {
    const vec2 size = document->ui->size;
    x = (i32)((f32)s_input->mouse.x * (size.x / cw));
    y = (i32)((f32)s_input->mouse.y * (size.y / ch));
  }
  lua_pushinteger(L, x);
  lua_pushinteger(L, y);
  return 2;
}

const luaL_Reg DOCUMENT_FUNCTIONS[] = {
    {"show", document_show},
    {"hide", document_hide},
    {"set_visibility", document_set_visibility},
    {"is_visible", document_is_visible},
    {"set_layer", document_set_layer},
    {"get_layer", document_get_layer},
    {"trigger_event", document_trigger_event},
    {"ui", document_ui},
    {"mouse_pos", document_mouse_pos},
    {"table", document_table},
    {nullptr, nullptr},
};

}  // namespace

// ---- shared with the other sources --------------------------------------------------------

void ui_lua_register_type(lua_State* L, const char* type, const luaL_Reg* functions) {
  // The metatable's __index makes value:name() calls work, and its registered name is what
  // luaL_checkudata compares. No __gc is set here, so collecting such a userdata frees nothing in
  // C.
  luaL_newmetatable(L, type);
  lua_newtable(L);
  luaL_setfuncs(L, functions, 0);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

// The userdata holds the bare pointer, so the object must outlive its use from Lua. The type has
// to be registered first, or the later type checks reject the value.
void ui_lua_push_pointer(lua_State* L, const char* type, void* pointer) {
  *(void**)lua_newuserdata(L, sizeof pointer) = pointer;
  luaL_setmetatable(L, type);
}

sprite_t* ui_lua_find_sprite(render2d_t* renderer, const char* name) {
  if (!renderer || !name || !name[0]) return nullptr;
  return sprite_find_by_hash(renderer, hash_name(name));
}

i32 ui_lua_find_material(render2d_t* renderer, const char* name) {
  if (!renderer || !name) return -1;
  const u32 id = hash_name(name);
  for (u32 i = 0; i < renderer->materials.count; ++i) {
    // The position in the array is itself the id, and the first match wins.
    if (renderer->materials.name_hashes[i] == id) return (i32)i;
  }
  return -1;
}

i32 ui_lua_find_font(render2d_t* renderer, const char* name) {
  if (!renderer || !name) return -1;
  const u32 id = hash_name(name);
  // There is no count as with the materials: all the slots are compared.
  for (u32 i = 0; i < RENDER_FONT_SLOTS; ++i) {
    if (renderer->font_hashes[i] == id) return (i32)i;
  }
  return -1;
}

// Every element below a context's count holds kind data of this frame (ui_begin
// resets both), so the elements that draw after ui_end are all visited.
void ui_lua_forget_video(lua_State* L, video_t* video) {
  lua_getfield(L, LUA_REGISTRYINDEX, WORLD_FIELD);
  // Null while the registry field is not set, so a call before the world's userdata exists does
  // nothing. The pointer stays usable after the pop because the registry still holds the userdata.
  auto* held = (ui_world_t**)luaL_testudata(L, -1, UI_WORLD_TYPE);
  lua_pop(L, 1);
  if (!held || !video) return;
  const ui_world_t* world = *held;
  for (u32 d = 0; d < world->document_count; ++d) {
    const ui_ctx_t* ctx = world->documents[d]->ui;
    for (u32 i = 0; i < ctx->count; ++i) {
      auto* data = (ui_video_data_t*)ctx->elements[i].data;
      // The kind is tested before the data is read as video data, since the pointer has that type
      // only for this kind.
      if (ctx->elements[i].kind == UI_KIND_VIDEO3 && data && data->video == video) data->video = nullptr;
    }
  }
}

// ---- documents ------------------------------------------------------------------------------

ui_document_t* ui_document_create(const ui_document_desc_t* desc) {
  if (!desc || !desc->name || !desc->world || !desc->world->lua) return nullptr;
  auto* document = (ui_document_t*)allocator_alloc(nullptr, (i32)sizeof(ui_document_t), 16);
  if (!document) return nullptr;
  // Zeroing leaves the hook and callbacks unset, so ui_document_destroy can take a half-built
  // document without calling on_destroy.
  memset(document, 0, sizeof *document);
  document->world = desc->world;
  ui_ctx_desc_t ctx_desc = {desc->renderer, desc->render_queue, desc->size, desc->base_layer, desc->capacity,
                            desc->data_bytes};
  document->ui = ui_create(&ctx_desc);
  if (!document->ui) {
    ui_document_destroy(document);
    return nullptr;
  }
  cut_name(document->name, desc->name);
  if (desc->user_size) {
    document->user_data = allocator_alloc(nullptr, (i32)desc->user_size, 16);
    // Failing to get the user block does not fail the creation: user_data stays null and user_size
    // 0, which is how a caller can tell.
    if (document->user_data) {
      memset(document->user_data, 0, desc->user_size);
      document->user_size = desc->user_size;
    }
  }
  // Comes after the failure returns above, so Lua is not given a pointer to a document that is
  // freed again at once.
  ui_document_register(document);
  return document;
}

// The entry in the documents table keeps the userdata from being collected. The key is the cut
// name, so a later document with the same one takes over the entry.
void ui_document_register(ui_document_t* document) {
  lua_State* L = document->world->lua;
  push_documents(L);
  ui_lua_push_pointer(L, UI_DOCUMENT_TYPE, document);
  // Room for ui, table and filename; world_create_document adds the last two once the script has
  // run.
  lua_createtable(L, 0, 3);
  ui_lua_push_pointer(L, UI_CTX_TYPE, document->ui);
  lua_setfield(L, -2, "ui");
  lua_setuservalue(L, -2);
  lua_setfield(L, -2, document->name);
  lua_pop(L, 1);
}

// Pushes two values, the world's userdata and the document's, in the order scripts and handlers
// take them. The document is looked up by name, so an unregistered one gives nil in second place.
void ui_document_push(ui_document_t* document) {
  lua_State* L = document->world->lua;
  lua_getfield(L, LUA_REGISTRYINDEX, WORLD_FIELD);
  push_documents(L);
  lua_getfield(L, -1, document->name);
  lua_remove(L, -2);
}

void ui_document_destroy(ui_document_t* document) {
  if (!document) return;
  // The hook runs first, while the user data and the context still exist.
  if (document->on_destroy) document->on_destroy(document->world, document);
  allocator_free(nullptr, document->user_data);
  allocator_free(nullptr, document->ui);
  allocator_free(nullptr, document);
}

void ui_document_show(ui_document_t* document) {
  // Set before the event, so the handler sees the new state and, if it fails, the hiding done by
  // report_error stands.
  document->visible = 1;
  if (document->event) document->event(document->world, document, "visibility", "visible");
}

void ui_document_hide(ui_document_t* document) {
  document->visible = 0;
  if (document->event) document->event(document->world, document, "visibility", "hidden");
}

// ---- scripts and callbacks ------------------------------------------------------------------

i32 ui_script_run(ui_world_t* world, const char* path, i32 argument_count) {
  // Nothing is pushed on this return. The caller has already pushed the arguments; a chunk that
  // runs replaces them with exactly one result, nil if it returns none, or with the error object.
  if (!world || !path || !world->lua) return -1;
  lua_State* L = world->lua;
  if (!script_load_chunk(L, path)) return -1;  // Lua's message is on the stack when it refused the chunk
  // The chunk was loaded on top of its arguments, but lua_pcall wants it beneath them: with two it
  // moves to -3, giving chunk, world, document.
  lua_insert(L, -1 - argument_count);
  return lua_pcall(L, argument_count, 1, 0) == LUA_OK ? 0 : -1;
}

void ui_script_update(ui_world_t*, ui_document_t* document, f32 dt) {
  lua_State* L = document->world->lua;
  // A document without an update function is skipped silently and stays visible.
  if (!push_handler(document, "update", nullptr)) {
    lua_settop(L, 0);
    return;
  }
  lua_pushnumber(L, dt);
  call_handler(document, 1, "update");
}

void ui_script_draw(ui_world_t*, ui_document_t* document) { draw_callback(document, "draw"); }

void ui_script_post_draw(ui_world_t*, ui_document_t* document) { draw_callback(document, "post_draw"); }

void ui_script_event(ui_world_t*, ui_document_t* document, const char* name, const char* argument) {
  lua_State* L = document->world->lua;
  // The event name picks the function: "visibility" calls handlers.event.visibility with world,
  // document and argument.
  if (!name || !push_handler(document, nullptr, name)) {
    lua_settop(L, 0);
    return;
  }
  if (argument) {
    lua_pushstring(L, argument);
  } else {
    lua_pushnil(L);
  }
  call_handler(document, 1, name);
}

void ui_script_mouse_event(ui_world_t*, ui_document_t* document, const char* type, const ui_mouse_event_t* event) {
  lua_State* L = document->world->lua;
  if (!event || !push_handler(document, "mouse_event", nullptr)) {
    lua_settop(L, 0);
    return;
  }
  if (type) {
    lua_pushstring(L, type);
  } else {
    lua_pushnil(L);
  }
  // Ten fields: the tag, seven integers and two booleans.
  lua_createtable(L, 0, 10);
  if (event->tag) {
    lua_pushstring(L, event->tag);
  } else {
    lua_pushnil(L);
  }
  // Setting nil stores nothing, so a script finds no tag when the pointer hit no element.
  lua_setfield(L, -2, "tag");
  const struct {
    const char* key;
    lua_Integer value;
  } INTEGERS[] = {{"key", event->key},         {"button", event->button},     {"buttons", event->buttons},
                  {"page_x", event->page_x},   {"page_y", event->page_y},     {"offset_x", event->offset_x},
                  {"offset_y", event->offset_y}};
  for (const auto& field : INTEGERS) {
    lua_pushinteger(L, field.value);
    lua_setfield(L, -2, field.key);
  }
  lua_pushboolean(L, event->ctrl_key != 0);
  lua_setfield(L, -2, "ctrl_key");
  lua_pushboolean(L, event->shift_key != 0);
  lua_setfield(L, -2, "shift_key");
  call_handler(document, 2, "mouse_event");
}

// ---- the world ----------------------------------------------------------------------------

ui_world_t* ui_world_create(const ui_world_desc_t* desc) {
  auto* world = (ui_world_t*)allocator_alloc(nullptr, (i32)sizeof(ui_world_t), 16);
  if (!world) return nullptr;
  // Zeroed so that ui_world_destroy can take a partly built world: a null Lua state, an empty list
  // and null cache entries are skipped there.
  memset(world, 0, sizeof *world);
  world->renderer = desc->renderer;
  world->render_queue = desc->render_queue;
  world->size = desc->size;
  world->document_capacity = desc->document_capacity ? desc->document_capacity : UI_WORLD_DEFAULT_DOCUMENTS;
  world->documents = (ui_document_t**)allocator_alloc(nullptr, (i32)(sizeof(ui_document_t*) * world->document_capacity), 16);
  const bool caches =
      ui_image_cache_init(&world->image_cache, world, desc->image_capacity ? desc->image_capacity : UI_WORLD_DEFAULT_IMAGES,
                          desc->image_memory_budget ? desc->image_memory_budget : UI_WORLD_DEFAULT_IMAGE_BUDGET) &&
      ui_video_cache_init(&world->video_cache, world, desc->video_capacity ? desc->video_capacity : UI_WORLD_DEFAULT_VIDEOS);
  // Each step depends on the ones before, so the Lua state is created only when the caches and the
  // list exist, and the one check below covers every failure.
  world->lua = caches && world->documents ? script_state_create() : nullptr;
  if (!world->lua) {
    ui_world_destroy(world);
    return nullptr;
  }
  lua_State* L = world->lua;
  ui_lua_register_type(L, UI_WORLD_TYPE, WORLD_FUNCTIONS);
  ui_lua_register_type(L, UI_DOCUMENT_TYPE, DOCUMENT_FUNCTIONS);
  ui_lua_register_ctx(L);
  ui_lua_register_media(L);
  ui_lua_push_pointer(L, UI_WORLD_TYPE, world);
  // Builds {documents = {}} as the world's user value, then stores the world in the registry.
  // push_documents and ui_document_push rely on both, so this must be done before any document is
  // made.
  lua_createtable(L, 0, 1);
  lua_newtable(L);
  lua_setfield(L, -2, "documents");
  lua_setuservalue(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, WORLD_FIELD);
  return world;
}

void ui_world_destroy(ui_world_t* world) {
  if (!world) return;
  if (world->lua) {
    // Has to come before lua_close, which ends the state it works on.
    ui_lua_release_media(world->lua);
    lua_close(world->lua);
    world->lua = nullptr;  // documents' on_destroy hooks run after this
  }
  // Documents go before the caches and the world, so an on_destroy hook still finds the world in
  // place.
  for (u32 i = 0; i < world->document_count; ++i) ui_document_destroy(world->documents[i]);
  if (world->image_cache.entries) ui_image_cache_free(&world->image_cache);
  if (world->video_cache.entries) ui_video_cache_free(&world->video_cache);
  allocator_free(nullptr, world->documents);
  allocator_free(nullptr, world);
}

ui_document_t* ui_world_load_document(ui_world_t* world, const char* name, const char* filename) {
  if (!world || !name || !filename) return nullptr;
  lua_State* L = world->lua;
  const int top = lua_gettop(L);
  // Runs the function scripts use, but through lua_pcall, so its Lua errors arrive here as a
  // status. With three arguments passed, capacity and data bytes take their default of 0.
  lua_pushcfunction(L, world_create_document);
  lua_getfield(L, LUA_REGISTRYINDEX, WORLD_FIELD);
  lua_pushstring(L, name);
  lua_pushstring(L, filename);
  ui_document_t* document = nullptr;
  if (lua_pcall(L, 3, 1, 0) == LUA_OK) {
    // Needs no type check: on success world_create_document returns the document's userdata.
    document = *(ui_document_t**)lua_touserdata(L, -1);
  } else {
    const char* message = lua_tostring(L, -1);
    LOG_ERROR(s_log_ui_script, "document '%s' from '%s': %s", name, filename,
              message ? message : "(error object is not a string)");
  }
  // Restores the caller's stack height. The message points to a string held there, so it is logged
  // before this.
  lua_settop(L, top);
  return document;
}

void ui_world_update(ui_world_t* world, f32 dt) {
  // The count is read again each round, so a document created by a handler is still updated in
  // this pass.
  for (u32 i = 0; i < world->document_count; ++i) {
    ui_document_t* document = world->documents[i];
    if (document->visible && document->update) document->update(world, document, dt);
  }
}

void ui_world_draw(ui_world_t* world) {
  for (u32 i = 0; i < world->document_count; ++i) {
    ui_document_t* document = world->documents[i];
    if (!document->visible) continue;
    ui_begin(document->ui);
    if (document->draw) document->draw(world, document);
    // Runs even when the draw handler failed, to close the ui_begin above.
    ui_end(document->ui);
    if (!document->visible) continue;  // its draw handler failed
    ui_draw(document->ui);
    if (document->post_draw) document->post_draw(world, document);
  }
}

void ui_world_mouse_event(ui_world_t* world, const char* type, const ui_mouse_event_t* event) {
  for (u32 i = 0; i < world->document_count; ++i) {
    ui_document_t* document = world->documents[i];
    // Every visible document with a callback gets the event; nothing a handler does consumes it
    // for the others.
    if (document->visible && document->mouse_event) document->mouse_event(world, document, type, event);
  }
}

namespace {

// x minus the whole pixels of an element's corner. Corners follow what
// scripts set, so a corner beyond the i32 range (or NaN) saturates instead of
// overflowing the conversion.
i32 offset_from(i32 x, f32 corner) {
  // For x 120 and corner 100.7 this is 120 - 100 = 20. trunc rounds toward zero, so a corner of
  // -3.5 counts as -3. An f64 holds every i32 exactly.
  const f64 d = (f64)x - trunc((f64)corner);
  // NaN is tested first because it fails both comparisons and would reach the cast; it gives 0.
  return !(d == d) ? 0 : d <= (f64)INT32_MIN ? INT32_MIN : d >= (f64)INT32_MAX ? INT32_MAX : (i32)d;
}

void pointer_event(ui_world_t* world, const char* type, i32 x, i32 y, u32 button, u32 buttons) {
  // x goes in the low half, y in the high half. The step through u32 keeps a negative x from
  // spreading its sign over y: -1 sets the low 32 bits only.
  const u64 point = (u64)(u32)x | (u64)(u32)y << 32;
  for (u32 i = 0; i < world->document_count; ++i) {
    ui_document_t* document = world->documents[i];
    if (!document->visible || !document->mouse_event) continue;
    ui_mouse_event_t event = {};
    event.button = button;
    event.buttons = buttons;
    // Offsets start as the page position and stay so, with a null tag, when no element is hit.
    event.page_x = event.offset_x = x;
    event.page_y = event.offset_y = y;
    // Tested per document, so one pointer event can carry different tags and offsets to different
    // documents.
    const i32 hit = ui_find_element_at_point(document->ui, point);
    if (hit >= 0) {
      event.tag = document->ui->elements[hit].name;
      event.offset_x = offset_from(x, document->ui->transforms[hit].position.x);
      event.offset_y = offset_from(y, document->ui->transforms[hit].position.y);
    }
    document->mouse_event(world, document, type, &event);
  }
}

}  // namespace

void ui_world_pointer(ui_world_t* world, const char* type, i32 x, i32 y, u32 buttons) {
  pointer_event(world, type, x, y, 0, buttons);
}

void ui_world_input(ui_world_t* world) {
  const u64 client = platform_client_size();
  const f32 cw = (f32)(u32)client, ch = (f32)(u32)(client >> 32);
  // With no input, or a client area of zero size, nothing is sent and the divisions below stay
  // defined.
  if (!s_input || !(cw > 0) || !(ch > 0)) return;
  const input_mouse_t& now = s_input->mouse;
  const input_mouse_t& before = s_input->previous_mouse;
  const i32 x = (i32)((f32)now.x * (world->size.x / cw)), y = (i32)((f32)now.y * (world->size.y / ch));
  // Compared in client pixels, before scaling. The move goes out ahead of the button changes, so
  // handlers learn the new position before a press.
  if (now.x != before.x || now.y != before.y) pointer_event(world, "mousemove", x, y, 0, now.buttons);
  for (u32 button = 0; button < 3; ++button) {
    const u32 bit = 1u << button;
    // The exclusive or keeps the bits that changed. Going from 1 to 3 gives 2, so only button 1
    // reports, as "mousedown" with buttons 3; going back to 1 reports its "mouseup".
    if ((now.buttons ^ before.buttons) & bit) {
      pointer_event(world, now.buttons & bit ? "mousedown" : "mouseup", x, y, button, now.buttons);
    }
  }
}
