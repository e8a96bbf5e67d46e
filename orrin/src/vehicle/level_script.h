// The level script loader: a vehicle stage described by a Lua 5.3 script
// ("levels/<name>.lua") runs once at the stage's start, in a fresh state
// that is closed again before the call returns; everything it makes lives in
// the mode's own pools and settings.
//
//     super_scaler_load_lua_level("levels/playground.lua");
//
// The state opens math, string, table and the engine's "vantric" library
// (math.random on a fixed-seed generator of the state's own; no pattern
// functions and no table.move, whose work in one call has no bound), holds the
// global table `level`, the 24 level interface functions and `mobj_type`
// (type name to number). The script's main chunk (named "Level", text only)
// defines level.config(t) and level.load(t): config may change the stage's
// start settings in the table t, which are read back afterwards; load spawns
// the stage. A script is outside data, bounded as a whole: the state refuses
// allocations past 64 MiB and raises an error after 100 million instructions
// or 5 seconds of the run (the instruction limit is the same on every machine
// and comes first for a script that is only slow; the clock stops the work of
// long library calls, a loop of concatenations). An error of any kind
// (syntax, a failing chunk or entry point, a missing entry point, a read-back
// of the wrong type, a limit) logs one error line on "DEFAULT" and ends the
// script there, keeping what it made, and the stage goes on without the rest.
#pragma once

#include <lua.hpp>

#include "core/types.h"

enum : u32 {
  LEVEL_SCRIPT_MEMORY_LIMIT = 64u << 20,
  LEVEL_SCRIPT_INSTRUCTION_LIMIT = 100000000u,
  LEVEL_SCRIPT_SECONDS = 5,
  LEVEL_SCRIPT_RANDOM_SEED = 0x5EED1u,
};

// Runs the script at `path`; a null path returns at once, a missing, empty
// or unreadable file logs one line.
void super_scaler_load_lua_level(const char* path);

// The two entry points' calls, after the main chunk ran: 0 when the entry
// point ran, -1 after its error line.
i32 level_config(lua_State* L);
i32 level_load(lua_State* L);

// A value an interface function holds to the range play makes: one error
// line on "DEFAULT" naming the running script, the function and the key.
void level_script_held(const char* function, const char* key, i64 value, i64 held);

// Table helpers of the loader and the interface functions.
void ss_lua_push_vec3(lua_State* L, f32 x, f32 y, f32 z);
void ss_lua_push_rgba(lua_State* L, u32 colour);
// Fields x, y, z of the table at `index` (a missing one: its default); a
// value that cannot be indexed or a field that is no number raises a Lua error.
void ss_lua_read_vec3(lua_State* L, i32 index, const f32 defaults[3], f32 out[3]);
// Fields r, g, b, a (a nil one: the default colour's byte; otherwise the low
// 8 bits of an integer); red in the lowest byte.
u32 ss_lua_read_rgba(lua_State* L, i32 index, u32 fallback);
// The array {x, y, z} at `index` (a missing number 0); not a table: (0, 0, 0).
void ss_lua_read_vec3_array(lua_State* L, i32 index, f32 out[3]);
