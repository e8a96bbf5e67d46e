// The glue between Lua 5.3 and the engine: chunks loaded from the engine's
// file system, and the engine's own small library "vantric" (dofile,
// loadfile, log) through which scripts reach files.
//
//     lua_State* L = script_state_create();   // math, string, table, vantric
//     if (script_load_chunk(L, "levels/coaster.lua") && lua_pcall(L, 0, 1, 0) == LUA_OK) ...
//     lua_close(L);
//
// Chunks are loaded as text only: Lua does not verify precompiled bytecode,
// so a binary chunk is refused like a syntax error. Paths go through the file
// system's mounts and nothing else; no library that touches host files, the
// process or the debug interface is opened. Nothing here logs, except a Lua
// panic (an error outside any protected call), which is fatal.
#pragma once

#include <lua.hpp>

#include "core/types.h"

// Loads the file at `path` as one text chunk named by the path itself. True
// with the compiled function on the stack; false with Lua's message on the
// stack when Lua refuses the chunk, and false with nothing pushed for a null
// state or path and a file that is missing, empty or cannot be read whole.
bool script_load_chunk(lua_State* L, const char* path);

// The open function of the library "vantric" (for luaL_requiref): checks the
// Lua version and returns the library table.
int script_open_engine_lib(lua_State* L);

// A new Lua state with the math, string and table libraries and "vantric" as
// globals; null when Lua cannot allocate one.
lua_State* script_state_create();

// The bounds of one run of a script as a whole: what its state may hold at
// once, how many virtual-machine instructions it may run and for how long.
// The caller fills the three limits and keeps the record alive until
// lua_close has returned; the state keeps the rest.
struct script_limits_t {
  u64 memory_limit;       // bytes the state may hold at once
  u64 instruction_limit;  // instructions over the whole run: the same instruction on every machine
  f64 seconds;            // wall time from the state's creation
  u64 memory_used;
  u64 instructions_run;
  f64 deadline;  // on the platform clock
};

enum : i32 { SCRIPT_HOOK_STEP = 100 };  // instructions between two checks of the limits

// As script_state_create, bounded by `limits`: an allocation that would take
// the state past the memory limit is refused (Lua raises its memory error),
// and every SCRIPT_HOOK_STEP instructions a hook raises "instruction limit
// reached" or "time limit reached" once the run is past either. Work inside
// one library call runs no instructions, so such a state should also be
// given script_bounded_library.
lua_State* script_state_create_limited(script_limits_t* limits);

// As script_load_chunk, the chunk named `chunk_name` instead of its path.
bool script_load_chunk_named(lua_State* L, const char* path, const char* chunk_name);

// Removes the library functions whose work in one call grows far beyond the
// memory it takes, out of reach of the hook: string.find, match, gmatch and
// gsub (a backtracking pattern, or a plain search of a long needle, runs for
// hours over a few kilobytes) and table.move (a range of 2^40 empty entries);
// string.rep of an empty string and separator gives "" at once. Call after
// the string and table libraries are open.
void script_bounded_library(lua_State* L);

// Replaces math.random and math.randomseed (which share the C library's
// process-wide generator) by a generator of the state's own, seeded with
// `seed`: the same numbers in every run and on every machine, whatever else
// in the process draws random numbers. Call after the math library is open.
void script_fixed_random(lua_State* L, u32 seed);

// Replaces table.sort, which picks its pivot from the clock on long lists
// that partition badly, by a stable merge sort: equal elements keep their
// order, the same in every run and on every machine. Call after the table
// library is open.
void script_fixed_sort(lua_State* L);
