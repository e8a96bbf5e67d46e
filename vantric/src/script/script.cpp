#include "script/script.h"

#include "core/allocator.h"
#include "core/log.h"
#include "fs/fs.h"

namespace {

const log_channel_t s_log_script = {"script", LOG_LEVEL_ERROR, LOG_PREFIX_FORMAT, log_sink_stderr};

// vantric.dofile(path): the chunk's results; a chunk that does not load gives
// Lua's message, or nothing, and raises no error.
int engine_dofile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (!script_load_chunk(L, path)) return lua_gettop(L) - 1;
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// vantric.loadfile(path): the compiled chunk, or nothing.
int engine_loadfile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  return script_load_chunk(L, path) ? 1 : 0;
}

// vantric.log(message): the message is checked and goes nowhere.
int engine_log(lua_State* L) {
  luaL_checkstring(L, 1);
  return 0;
}

const luaL_Reg ENGINE_LIB[] = {
    {"dofile", engine_dofile},
    {"loadfile", engine_loadfile},
    {"log", engine_log},
    {nullptr, nullptr},
};

int on_panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  LOG_FATAL(s_log_script, "unprotected Lua error: %s", message ? message : "(not a string)");
}

}  // namespace

bool script_load_chunk(lua_State* L, const char* path) {
  if (!L || !path) return false;
  u64 size = 0;
  char* bytes = (char*)fs_read_file(path, nullptr, &size);
  if (!bytes) return false;
  const int status = luaL_loadbufferx(L, bytes, (size_t)size, path, "t");
  allocator_free(nullptr, bytes);
  return status == LUA_OK;
}

int script_open_engine_lib(lua_State* L) {
  luaL_newlib(L, ENGINE_LIB);
  return 1;
}

lua_State* script_state_create() {
  lua_State* L = luaL_newstate();
  if (!L) return nullptr;
  lua_atpanic(L, on_panic);
  static const luaL_Reg LIBRARIES[] = {
      {LUA_MATHLIBNAME, luaopen_math},
      {LUA_STRLIBNAME, luaopen_string},
      {LUA_TABLIBNAME, luaopen_table},
      {"vantric", script_open_engine_lib},
  };
  for (const luaL_Reg& lib : LIBRARIES) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  return L;
}
