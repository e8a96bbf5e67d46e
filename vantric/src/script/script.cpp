#include "script/script.h"

#include <stdlib.h>
#include <string.h>

#include "core/allocator.h"
#include "core/log.h"
#include "fs/fs.h"
#include "platform/platform.h"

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

// The C runtime's heap, as luaL_newstate uses it, refusing growth past the limit.
void* limited_alloc(void* ud, void* block, size_t old_size, size_t new_size) {
  script_limits_t* limits = (script_limits_t*)ud;
  const u64 held = block ? (u64)old_size : 0;
  if (new_size == 0) {
    free(block);
    limits->memory_used -= held;
    return nullptr;
  }
  if (new_size > held && limits->memory_used - held + new_size > limits->memory_limit) return nullptr;
  void* grown = realloc(block, new_size);
  if (!grown) return nullptr;
  limits->memory_used = limits->memory_used - held + new_size;
  return grown;
}

lua_State* open_libraries(lua_State* L) {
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

// Raises `why` at the line the script is running (a hook runs at level 0).
void stop_run(lua_State* L, const char* why) {
  luaL_where(L, 0);
  lua_pushstring(L, why);
  lua_concat(L, 2);
  lua_error(L);
}

// Runs every SCRIPT_HOOK_STEP instructions of a limited state.
void on_hook_step(lua_State* L, lua_Debug*) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  script_limits_t* limits = (script_limits_t*)ud;
  limits->instructions_run += SCRIPT_HOOK_STEP;
  if (limits->instructions_run >= limits->instruction_limit) stop_run(L, "instruction limit reached");
  if (platform_clock() > limits->deadline) stop_run(L, "time limit reached");
}

// string.rep(s, n [, sep]), where Lua's own copies nothing n - 1 times when
// both strings are empty: with n = 2^50 that is days in one call.
int bounded_rep(lua_State* L) {
  size_t length = 0, separator = 0;
  luaL_checklstring(L, 1, &length);
  luaL_checkinteger(L, 2);
  luaL_optlstring(L, 3, "", &separator);
  if (length + separator == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// The state's own generator (SplitMix64), kept as the functions' upvalue.
struct fixed_random_t {
  u64 state;
};

u64 fixed_random_next(fixed_random_t* r) {
  u64 z = (r->state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// math.random as Lua 5.3 gives it: a float in [0, 1), or an integer in [1, m] or [m, n].
int fixed_random(lua_State* L) {
  fixed_random_t* r = (fixed_random_t*)lua_touserdata(L, lua_upvalueindex(1));
  const u64 bits = fixed_random_next(r);
  lua_Integer low, up;
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, (lua_Number)(bits >> 11) * (1.0 / 9007199254740992.0));
      return 1;
    case 1:
      low = 1;
      up = luaL_checkinteger(L, 1);
      break;
    case 2:
      low = luaL_checkinteger(L, 1);
      up = luaL_checkinteger(L, 2);
      break;
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  luaL_argcheck(L, low <= up, lua_gettop(L), "interval is empty");
  luaL_argcheck(L, low >= 0 || up <= LUA_MAXINTEGER + low, lua_gettop(L), "interval too large");
  const u64 span = (u64)up - (u64)low + 1;
  lua_pushinteger(L, (lua_Integer)((u64)low + bits % span));
  return 1;
}

// math.randomseed(x): the generator restarts from the bits of x.
int fixed_randomseed(lua_State* L) {
  fixed_random_t* r = (fixed_random_t*)lua_touserdata(L, lua_upvalueindex(1));
  const lua_Number seed = luaL_checknumber(L, 1);
  memcpy(&r->state, &seed, sizeof r->state);
  return 0;
}

// Whether the value at `a` sorts before the one at `b`: the order function at
// index 2 when one was given, Lua's `<` otherwise.
bool sort_less(lua_State* L, int a, int b) {
  a = lua_absindex(L, a);
  b = lua_absindex(L, b);
  if (lua_isnil(L, 2)) return lua_compare(L, a, b, LUA_OPLT);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, a);
  lua_pushvalue(L, b);
  lua_call(L, 2, 1);
  const bool less = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return less;
}

// Merges the sorted runs [lo, mid) and [mid, hi) of table `src` into `dst`,
// taking from the right run only when its element is strictly smaller.
void sort_merge(lua_State* L, int src, int dst, lua_Integer lo, lua_Integer mid, lua_Integer hi) {
  lua_Integer i = lo, j = mid;
  for (lua_Integer k = lo; k < hi; ++k) {
    bool take_right = i >= mid;
    if (i < mid && j < hi) {
      lua_geti(L, src, j);
      lua_geti(L, src, i);
      take_right = sort_less(L, -2, -1);
      lua_pop(L, 2);
    }
    lua_geti(L, src, take_right ? j++ : i++);
    lua_seti(L, dst, k);
  }
}

// table.sort(list [, comp]) as a stable bottom-up merge sort. Lua's own sort
// takes its pivot from the clock when a long list partitions badly, so equal
// elements could come out in another order on another machine or run.
int fixed_sort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  const lua_Integer n = luaL_len(L, 1);
  luaL_argcheck(L, n < INT32_MAX, 1, "array too big");
  if (n < 2) return 0;
  lua_createtable(L, (int)n, 0);  // index 3: the other buffer
  int src = 1, dst = 3;
  for (lua_Integer width = 1; width < n; width *= 2) {
    for (lua_Integer lo = 1; lo <= n; lo += 2 * width) {
      const lua_Integer mid = lo + width <= n ? lo + width : n + 1;
      const lua_Integer hi = lo + 2 * width <= n ? lo + 2 * width : n + 1;
      sort_merge(L, src, dst, lo, mid, hi);
    }
    const int swap = src;
    src = dst;
    dst = swap;
  }
  if (src != 1) {
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_geti(L, src, k);
      lua_seti(L, 1, k);
    }
  }
  return 0;
}

}  // namespace

bool script_load_chunk_named(lua_State* L, const char* path, const char* chunk_name) {
  if (!L || !path || !chunk_name) return false;
  u64 size = 0;
  char* bytes = (char*)fs_read_file(path, nullptr, &size);
  if (!bytes) return false;
  const int status = luaL_loadbufferx(L, bytes, (size_t)size, chunk_name, "t");
  allocator_free(nullptr, bytes);
  return status == LUA_OK;
}

bool script_load_chunk(lua_State* L, const char* path) { return script_load_chunk_named(L, path, path); }

lua_State* script_state_create_limited(script_limits_t* limits) {
  limits->memory_used = 0;
  limits->instructions_run = 0;
  limits->deadline = platform_clock() + limits->seconds;
  lua_State* L = open_libraries(lua_newstate(limited_alloc, limits));
  if (L) lua_sethook(L, on_hook_step, LUA_MASKCOUNT, SCRIPT_HOOK_STEP);
  return L;
}

void script_bounded_library(lua_State* L) {
  static const struct {
    const char* library;
    const char* name;
  } UNBOUNDED[] = {{LUA_STRLIBNAME, "find"}, {LUA_STRLIBNAME, "match"}, {LUA_STRLIBNAME, "gmatch"},
                   {LUA_STRLIBNAME, "gsub"}, {LUA_TABLIBNAME, "move"}};
  for (const auto& f : UNBOUNDED) {
    lua_getglobal(L, f.library);
    lua_pushnil(L);
    lua_setfield(L, -2, f.name);
    lua_pop(L, 1);
  }
  lua_getglobal(L, LUA_STRLIBNAME);
  lua_getfield(L, -1, "rep");
  lua_pushcclosure(L, bounded_rep, 1);
  lua_setfield(L, -2, "rep");
  lua_pop(L, 1);
}

void script_fixed_sort(lua_State* L) {
  lua_getglobal(L, LUA_TABLIBNAME);
  lua_pushcfunction(L, fixed_sort);
  lua_setfield(L, -2, "sort");
  lua_pop(L, 1);
}

void script_fixed_random(lua_State* L, u32 seed) {
  lua_getglobal(L, LUA_MATHLIBNAME);
  fixed_random_t* r = (fixed_random_t*)lua_newuserdata(L, sizeof(fixed_random_t));
  r->state = seed;
  lua_pushvalue(L, -1);
  lua_pushcclosure(L, fixed_random, 1);
  lua_setfield(L, -3, "random");
  lua_pushcclosure(L, fixed_randomseed, 1);
  lua_setfield(L, -2, "randomseed");
  lua_pop(L, 1);
}

int script_open_engine_lib(lua_State* L) {
  luaL_newlib(L, ENGINE_LIB);
  return 1;
}

lua_State* script_state_create() { return open_libraries(luaL_newstate()); }
