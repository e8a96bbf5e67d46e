// What the sources of the UI world's Lua side share: the userdata type names,
// checks of the userdata arguments, and the registration of each part's
// functions. Bindings raise Lua errors (a long jump), so the functions that
// Lua calls hold nothing that needs a destructor.
#pragma once

#include <lua.hpp>

#include "core/types.h"
#include "render2d/sprite_file.h"

struct render2d_t;
struct ui_ctx_t;
struct video_t;

#define UI_WORLD_TYPE "ui_world_t"
#define UI_DOCUMENT_TYPE "ui_document_t"
#define UI_CTX_TYPE "ui_ctx_t"
#define UI_SPRITE_TYPE "sprite_t"
#define UI_VIDEO_TYPE "video_t"
#define UI_SOUND_TYPE "sound_t"
#define UI_VOICE_TYPE "voice_t"

// A sprite as scripts hold it: a copy of the record, so that it outlives
// neither its bank nor its cache entry.
struct ui_lua_sprite_t {
  sprite_t sprite;
};

// A video as scripts hold it; `owned` videos were made by video.create and
// are destroyed through it (which clears `video`).
struct ui_lua_video_t {
  video_t* video;
  u8 owned;
};

// Creates the metatable `type` (its __index the functions) in the registry.
void ui_lua_register_type(lua_State* L, const char* type, const luaL_Reg* functions);

// The methods of "ui_ctx_t"; the libraries sound, video and image.
void ui_lua_register_ctx(lua_State* L);
void ui_lua_register_media(lua_State* L);
// Destroys the videos scripts made and did not destroy (before the state closes).
void ui_lua_release_media(lua_State* L);
// Clears `video` from the video elements of every document of the world on
// `L`, before the video is destroyed.
void ui_lua_forget_video(lua_State* L, video_t* video);

// Pushes a new userdata of the type `type` holding `pointer`.
void ui_lua_push_pointer(lua_State* L, const char* type, void* pointer);
void ui_lua_push_sprite(lua_State* L, const sprite_t* sprite);
void ui_lua_push_video(lua_State* L, video_t* video, u8 owned);

// The sprite record of a "sprite_t" userdata at `index`, or null for any other value.
sprite_t* ui_lua_test_sprite(lua_State* L, int index);
// The video of a "video_t" userdata at `index` (raising the argument error for
// any other value); null for a failed or destroyed video.
video_t* ui_lua_check_video(lua_State* L, int index);

// The first sprite of the renderer's banks with the name, or null (also for
// an empty name or no renderer).
sprite_t* ui_lua_find_sprite(render2d_t* renderer, const char* name);
// The index of the first permanent material (or font slot) with the name, or -1.
i32 ui_lua_find_material(render2d_t* renderer, const char* name);
i32 ui_lua_find_font(render2d_t* renderer, const char* name);
