// The UI world's libraries for sounds, videos and image sizes, as the global
// tables `sound`, `video` and `image`.
//
// Handles reach scripts as userdata of their own types ("sound_t",
// "voice_t", "video_t", "sprite_t"), and every function checks that its first
// argument is the userdata it expects before using it, so that a script can
// never hand one kind of handle (or a made-up value) to another kind's code.
// Failures keep the handles' own null values: a sound that did not load holds
// 65535, a voice 0, a video null; every function accepts them.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "audio/audio.h"
#include "ui_script/ui_script_lua.h"
#include "video/video.h"

namespace {

u16 check_sound(lua_State* L, int index) { return *(u16*)luaL_checkudata(L, index, UI_SOUND_TYPE); }
u32 check_voice(lua_State* L, int index) { return *(u32*)luaL_checkudata(L, index, UI_VOICE_TYPE); }

void push_sound(lua_State* L, u16 id) {
  *(u16*)lua_newuserdata(L, sizeof id) = id;
  luaL_setmetatable(L, UI_SOUND_TYPE);
}

void push_voice(lua_State* L, u32 voice) {
  *(u32*)lua_newuserdata(L, sizeof voice) = voice;
  luaL_setmetatable(L, UI_VOICE_TYPE);
}

mixer::engine* engine() { return s_audio ? s_audio->engine : nullptr; }

// Times scripts pass on to the mixer and the video players, which turn them
// into sample and timestamp counts: a value that is not finite, or so large
// that those counts would overflow, is an argument error.
constexpr lua_Number MAX_SECONDS = 1e9;

f32 check_seconds(lua_State* L, int index) {
  const lua_Number seconds = luaL_checknumber(L, index);
  luaL_argcheck(L, isfinite(seconds) && fabs(seconds) <= MAX_SECONDS, index, "time out of range");
  return (f32)seconds;
}

// ---- sound ----------------------------------------------------------------------------------

int sound_create_sample(lua_State* L) {
  const int type = lua_type(L, 1);
  const bool has_path = type == LUA_TSTRING || type == LUA_TNUMBER;
  push_sound(L, has_path && s_audio ? audio_load_sound(lua_tostring(L, 1)) : (u16)AUDIO_NONE);
  return 1;
}

// The sample's id is forgotten with its sound, so that it cannot unload a
// later sound that reuses the id.
int sound_destroy_sample(lua_State* L) {
  u16* id = (u16*)luaL_checkudata(L, 1, UI_SOUND_TYPE);
  if (s_audio && *id != AUDIO_NONE) audio_unload_sound(*id);
  *id = AUDIO_NONE;
  return 0;
}

// A gain far above any real use that keeps the mix finite: an infinite or NaN
// volume would turn every mixed sample into NaN.
constexpr lua_Number MAX_VOLUME = 1000;

int sound_play_sample(lua_State* L) {
  const u16 id = check_sound(L, 1);
  const lua_Number volume = luaL_optnumber(L, 2, 1);
  luaL_argcheck(L, isfinite(volume) && fabs(volume) <= MAX_VOLUME, 2, "volume out of range");
  const u8 loop = lua_type(L, 3) == LUA_TBOOLEAN && lua_toboolean(L, 3);
  push_voice(L, s_audio ? audio_play(id, (f32)volume, 0, 1, loop) : 0);
  return 1;
}

int sound_get_duration(lua_State* L) {
  const u16 id = check_sound(L, 1);
  f32 length = 0;
  if (s_audio && id < AUDIO_MAX_SOUNDS) {
    std::lock_guard<std::mutex> hold(s_audio->sound_lock);
    if (handle_pool_is_live(&s_audio->sound_pool, id)) length = s_audio->sounds[id].length;
  }
  lua_pushnumber(L, length);
  return 1;
}

int sound_pause(lua_State* L) {
  const u32 voice = check_voice(L, 1);
  const bool paused = lua_type(L, 2) == LUA_TBOOLEAN ? lua_toboolean(L, 2) : true;
  if (engine()) engine()->set_pause(voice, paused);
  return 0;
}

int sound_stop(lua_State* L) {
  const u32 voice = check_voice(L, 1);
  if (engine()) engine()->stop(voice);
  return 0;
}

int sound_seek(lua_State* L) {
  const u32 voice = check_voice(L, 1);
  const f32 seconds = check_seconds(L, 2);
  if (engine()) engine()->seek(voice, (double)seconds);
  return 0;
}

int sound_tell(lua_State* L) {
  const u32 voice = check_voice(L, 1);
  lua_pushnumber(L, s_audio ? audio_voice_time(voice) : 0);
  return 1;
}

// True while the voice exists (playing or paused); false once it has ended,
// and for voice-group handles.
int sound_is_done(lua_State* L) {
  const u32 voice = check_voice(L, 1);
  const bool group = (voice & 0xFFFFF000u) == 0xFFFFF000u;
  lua_pushboolean(L, !group && engine() && engine()->is_valid_voice_handle(voice));
  return 1;
}

const luaL_Reg SOUND_FUNCTIONS[] = {
    {"create_sample", sound_create_sample},
    {"destroy_sample", sound_destroy_sample},
    {"play_sample", sound_play_sample},
    {"get_duration", sound_get_duration},
    {"pause", sound_pause},
    {"stop", sound_stop},
    {"seek", sound_seek},
    {"tell", sound_tell},
    {"is_done", sound_is_done},
    {nullptr, nullptr},
};

// ---- video ----------------------------------------------------------------------------------

constexpr u32 VIDEO_PATH_CAPACITY = 260;
const char* const VIDEO_EXTENSIONS[] = {".webm"};

// The registry's table of the videos scripts made and have not destroyed yet
// (userdata -> true), which the world destroys with it.
const char* const OWNED_VIDEOS = "ui_owned_videos";

void set_owned(lua_State* L, int index, bool owned) {
  index = lua_absindex(L, index);
  lua_getfield(L, LUA_REGISTRYINDEX, OWNED_VIDEOS);
  lua_pushvalue(L, index);
  if (owned) {
    lua_pushboolean(L, 1);
  } else {
    lua_pushnil(L);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// video.create{filename = "video/intro", autostart = true, loop = false, volume = 1}
int video_create_fn(lua_State* L) {
  const int last = lua_gettop(L);
  luaL_argcheck(L, last >= 1 && lua_type(L, last) == LUA_TTABLE, last > 0 ? last : 1, "video description expected");
  const int type = lua_getfield(L, last, "filename");
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    return luaL_argerror(L, last, lua_pushfstring(L, "string expected for filename, got %s", lua_typename(L, type)));
  }
  const char* filename = lua_tostring(L, -1);
  lua_getfield(L, last, "autostart");
  const bool autostart = lua_type(L, -1) == LUA_TBOOLEAN ? lua_toboolean(L, -1) : true;
  lua_getfield(L, last, "loop");
  const bool loop = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
  lua_getfield(L, last, "volume");
  f32 volume = lua_type(L, -1) == LUA_TNUMBER ? (f32)lua_tonumber(L, -1) : 1;
  volume = volume > 1 ? 1 : volume > 0 ? volume : 0;
  video_t* video = nullptr;
  for (const char* extension : VIDEO_EXTENSIONS) {
    char path[VIDEO_PATH_CAPACITY];
    // A name too long for the buffer is refused rather than cut to another path.
    if ((size_t)snprintf(path, sizeof path, "%s%s", filename, extension) >= sizeof path) continue;
    const video_desc_t desc = {path, (u8)loop, (u8)autostart, volume};
    video = video_create(&desc);
    if (video) break;
  }
  ui_lua_push_video(L, video, 1);
  if (video) set_owned(L, -1, true);
  return 1;
}

// Only videos made by video.create are destroyed here; the userdata and the
// elements showing the video forget it, so later calls see the null video
// and a frame built before the destroy draws nothing in its place.
int video_destroy_fn(lua_State* L) {
  auto* handle = (ui_lua_video_t*)luaL_checkudata(L, 1, UI_VIDEO_TYPE);
  if (!handle->owned || !handle->video) return 0;
  ui_lua_forget_video(L, handle->video);
  handle->video->ops.destroy(handle->video);
  handle->video = nullptr;
  set_owned(L, 1, false);
  return 0;
}

int video_update_fn(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 1);
  const f32 dt = check_seconds(L, 2);
  if (video) video->ops.update(video, dt);
  return 0;
}

int video_seek_fn(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 1);
  const f32 seconds = check_seconds(L, 2);
  if (video) video->ops.seek(video, seconds);
  return 0;
}

int video_is_done_fn(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 1);
  lua_pushboolean(L, !video || video->done);
  return 1;
}

int video_get_paused_fn(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 1);
  lua_pushboolean(L, video && video->paused);
  return 1;
}

int video_set_paused_fn(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 1);
  const lua_Integer paused = luaL_checkinteger(L, 2);
  if (video) video->ops.set_paused(video, paused >= 1 ? 1 : 0);
  return 0;
}

int video_get_time_fn(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 1);
  lua_pushnumber(L, video ? video->time : 0);
  return 1;
}

int video_get_duration_fn(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 1);
  lua_pushnumber(L, video ? video->duration : 0);
  return 1;
}

const luaL_Reg VIDEO_FUNCTIONS[] = {
    {"create", video_create_fn},
    {"destroy", video_destroy_fn},
    {"update", video_update_fn},
    {"seek", video_seek_fn},
    {"is_done", video_is_done_fn},
    {"get_paused", video_get_paused_fn},
    {"set_paused", video_set_paused_fn},
    {"get_time", video_get_time_fn},
    {"get_duration", video_get_duration_fn},
    {nullptr, nullptr},
};

// ---- image ----------------------------------------------------------------------------------

// The source size of a sprite; nil (no image) gives 1, 1.
int image_size(lua_State* L) {
  f32 w = 1, h = 1;
  if (!lua_isnil(L, 1)) {
    const auto* s = (const ui_lua_sprite_t*)luaL_checkudata(L, 1, UI_SPRITE_TYPE);
    w = (f32)s->sprite.source_width, h = (f32)s->sprite.source_height;
  }
  lua_pushnumber(L, w);
  lua_pushnumber(L, h);
  return 2;
}

const luaL_Reg IMAGE_FUNCTIONS[] = {
    {"size", image_size},
    {nullptr, nullptr},
};

const luaL_Reg NO_METHODS[] = {{nullptr, nullptr}};

void set_library(lua_State* L, const char* name, const luaL_Reg* functions) {
  lua_newtable(L);
  luaL_setfuncs(L, functions, 0);
  lua_setglobal(L, name);
}

}  // namespace

void ui_lua_push_sprite(lua_State* L, const sprite_t* sprite) {
  auto* s = (ui_lua_sprite_t*)lua_newuserdata(L, sizeof(ui_lua_sprite_t));
  s->sprite = *sprite;
  luaL_setmetatable(L, UI_SPRITE_TYPE);
}

void ui_lua_push_video(lua_State* L, video_t* video, u8 owned) {
  auto* v = (ui_lua_video_t*)lua_newuserdata(L, sizeof(ui_lua_video_t));
  v->video = video;
  v->owned = owned;
  luaL_setmetatable(L, UI_VIDEO_TYPE);
}

sprite_t* ui_lua_test_sprite(lua_State* L, int index) {
  auto* s = (ui_lua_sprite_t*)luaL_testudata(L, index, UI_SPRITE_TYPE);
  return s ? &s->sprite : nullptr;
}

video_t* ui_lua_check_video(lua_State* L, int index) {
  return ((ui_lua_video_t*)luaL_checkudata(L, index, UI_VIDEO_TYPE))->video;
}

void ui_lua_register_media(lua_State* L) {
  for (const char* type : {UI_SPRITE_TYPE, UI_VIDEO_TYPE, UI_SOUND_TYPE, UI_VOICE_TYPE}) {
    ui_lua_register_type(L, type, NO_METHODS);
  }
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, OWNED_VIDEOS);
  set_library(L, "sound", SOUND_FUNCTIONS);
  set_library(L, "video", VIDEO_FUNCTIONS);
  set_library(L, "image", IMAGE_FUNCTIONS);
}

void ui_lua_release_media(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, OWNED_VIDEOS);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    lua_pop(L, 1);
    auto* handle = (ui_lua_video_t*)lua_touserdata(L, -1);
    if (handle && handle->video) handle->video->ops.destroy(handle->video);
    if (handle) handle->video = nullptr;
  }
  lua_pop(L, 1);
}
