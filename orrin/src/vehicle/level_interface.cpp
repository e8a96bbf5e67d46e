// The level interface functions. They run inside Lua's protected calls, so
// an error leaves through longjmp: nothing here holds an object that needs a
// destructor while a key is read.
#include "vehicle/level_interface.h"

#include <float.h>
#include <math.h>

#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "players/players.h"
#include "render2d/material.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/level_script.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

// 50, 51, 81, 184, 207 and 208 are fixed by the function that spawns them. 79 is just the default
// of colossar_3D_lightning_add, which takes another type from the script.
enum : i32 {
  MOBJ_TYPE_OBSTACLE_BLOCK = 50,
  MOBJ_TYPE_OBSTACLE_BLOCK_CLEAR = 51,
  MOBJ_TYPE_TROVAK_LIGHTNING = 79,
  MOBJ_TYPE_TROVAK_LIGHTNING_STORM = 81,
  MOBJ_TYPE_TROVAK_SKIMMER = 184,
  MOBJ_TYPE_GLTF_NODE = 207,
  MOBJ_TYPE_ANIM_NODE = 208,
};

// ---- reading a spawner's table ------------------------------------------------

// The function whose table is read; its keys sit at stack index 1.
struct keys_t {
  lua_State* L;
  // Kept as a bare pointer for the error texts, so it has to outlive the reads; the callers pass
  // string literals.
  const char* function;
};

// Cutting the stack to one entry puts the table at index 1 whatever else the script passed, and
// turns a call without arguments into a nil that the type check refuses. The readers push above it
// and pop what they pushed, so index 1 holds until the answer is pushed.
keys_t keys_begin(lua_State* L, const char* function) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  return {L, function};
}

// luaL_error is declared to return int but never comes back; the builtin tells the compiler so,
// which [[noreturn]] needs. A value still on the stack at this point needs no pop, since the
// raised error unwinds the stack.
[[noreturn]] void key_error(const keys_t& k, const char* key, const char* what) {
  luaL_error(k.L, "%s: key '%s' %s", k.function, key, what);
  __builtin_unreachable();
}

// The key's value pushed; its Lua type.
int key_push(const keys_t& k, const char* key) { return lua_getfield(k.L, 1, key); }

// Expects the value on top of the stack and pops it on success. Lua's conversion decides what
// counts as an integer: 3, 3.0 and the string "3" pass, while 3.5, a boolean or a table raises.
i32 key_integer_at_top(const keys_t& k, const char* key) {
  int exact = 0;
  const lua_Integer v = lua_tointegerx(k.L, -1, &exact);
  if (!exact) key_error(k, key, "must be an integer");
  // lua_Integer is normally 64 bits wide, so the range is tested before the cast: 3000000000
  // raises here instead of wrapping to a negative number.
  if (v < INT32_MIN || v > INT32_MAX) key_error(k, key, "is outside 32 bits");
  lua_pop(k.L, 1);
  return (i32)v;
}

// Lua gives nil for an absent key, so a key set to nil counts as missing too. Any other value
// stays on the stack for key_integer_at_top to check and pop.
i32 key_required(const keys_t& k, const char* key) {
  if (key_push(k, key) == LUA_TNIL) key_error(k, key, "is required");
  return key_integer_at_top(k, key);
}

// The fallback stands in for an absent key alone; a value that is present but of the wrong kind
// still raises.
i32 key_integer(const keys_t& k, const char* key, i32 fallback) {
  if (key_push(k, key) == LUA_TNIL) {
    lua_pop(k.L, 1);
    return fallback;
  }
  return key_integer_at_top(k, key);
}

// An integer that must lie in lo..hi.
i32 key_in_range(const keys_t& k, const char* key, i32 v, i32 lo, i32 hi) {
  // Both ends are allowed. luaL_error does not return, so a value that reaches the return below is
  // inside the range and may index a table of that size.
  if (v < lo || v > hi) {
    luaL_error(k.L, "%s: key '%s' is %d, outside %d..%d", k.function, key, v, lo, hi);
  }
  return v;
}

f32 checked_float(const keys_t& k, const char* key, lua_Number v) {
  // The comparison is negated so that NaN, which compares false with everything, is caught along
  // with the infinities. It runs on the double, before narrowing: 1e39 is finite there but above
  // FLT_MAX (about 3.4e38), and so raises.
  if (!(fabs(v) <= (lua_Number)FLT_MAX)) key_error(k, key, "is not finite as a float");
  return (f32)v;
}

// Takes numbers and strings that Lua can convert, such as "2.5". The value is popped before the
// float check, which works on the copy in v.
f32 key_number(const keys_t& k, const char* key, f32 fallback) {
  if (key_push(k, key) == LUA_TNIL) {
    lua_pop(k.L, 1);
    return fallback;
  }
  int is_number = 0;
  const lua_Number v = lua_tonumberx(k.L, -1, &is_number);
  if (!is_number) key_error(k, key, "must be a number");
  lua_pop(k.L, 1);
  return checked_float(k, key, v);
}

// For whole-number settings that scripts may give with a fraction: 13.5 is accepted here and goes
// through fx_trunc, where key_integer would raise.
i32 key_truncated(const keys_t& k, const char* key, f32 fallback) { return fx_trunc(key_number(k, key, fallback)); }

// An object's health as play makes one (the shipped levels give at most a
// few thousand, and the objects use it as hit points, a count of frames, a
// kind or a slot): the arithmetic the objects do on it (a bonus added, a
// frame's count taken off, a multiple) then stays far inside 32 bits. A value
// beyond is held at the nearer end, with a line.
const i32 HEALTH_LIMIT = 1000000;

// A missing health reads as 0. The 32-bit check comes first, so 3000000000 raises an error, while
// 2500000 passes it and is held at 1000000, and -2500000 at -1000000.
i32 key_health(const keys_t& k) {
  const i32 v = key_integer(k, "health", 0);
  if (v >= -HEALTH_LIMIT && v <= HEALTH_LIMIT) return v;
  const i32 held = v < 0 ? -HEALTH_LIMIT : HEALTH_LIMIT;
  level_script_held(k.function, "health", v, held);
  return held;
}

// A colour table; a string reads as an empty one (opaque white).
u32 key_colour(const keys_t& k, const char* key) {
  const int type = key_push(k, key);
  // nil fails this test as well, so a colour has no fallback: leaving the key out raises the
  // error.
  if (type != LUA_TTABLE && type != LUA_TSTRING) key_error(k, key, "must be a colour table");
  const u32 colour = ss_lua_read_rgba(k.L, -1, 0xFFFFFFFFu);
  lua_pop(k.L, 1);
  return colour;
}

// True for the boolean true alone. An absent key, 1 or "true" reads as false without an error, so
// this reader never raises for a wrong kind.
bool key_flag(const keys_t& k, const char* key) {
  const bool on = key_push(k, key) == LUA_TBOOLEAN && lua_toboolean(k.L, -1);
  lua_pop(k.L, 1);
  return on;
}

void key_vec3_array(const keys_t& k, const char* key, f32 out[3]) {
  key_push(k, key);
  ss_lua_read_vec3_array(k.L, -1, out);
  // Run for its error alone; the result is dropped. The components are already floats here, so
  // this catches an infinity or NaN in what was read.
  for (i32 i = 0; i < 3; ++i) checked_float(k, key, out[i]);
  lua_pop(k.L, 1);
}

int push_slot(lua_State* L, i32 slot) {
  lua_pushinteger(L, slot);
  // The 1 is the number of results Lua takes from the top of the stack, which lets callers return
  // this call directly.
  return 1;
}

int push_made(lua_State* L, i32 slot) {
  // Slot 0 is a real object, hence >= 0. The script learns whether the spawn worked but not which
  // slot it took.
  lua_pushboolean(L, slot >= 0);
  return 1;
}

// A strict string argument: numbers are not taken for strings here.
const char* string_argument(lua_State* L, int arg) {
  if (lua_type(L, arg) != LUA_TSTRING) luaL_argerror(L, arg, "string expected");
  // Lua owns the characters. The argument stays on the stack during the call, which keeps the
  // pointer valid that long; code that keeps the name beyond the call needs its own copy.
  return lua_tostring(L, arg);
}

// ---- queries -----------------------------------------------------------------

int game_over_check(lua_State* L) {
  // An integer, not a boolean: Lua counts 0 as true, so a script has to compare the answer with 1.
  lua_pushinteger(L, s_game.mode == GAME_MODE_GAME_OVER ? 1 : 0);
  return 1;
}

int get_game_state(lua_State* L) {
  // Scripts see the enum's raw number, so renumbering the game modes changes what their
  // comparisons mean.
  lua_pushinteger(L, (lua_Integer)s_game.mode);
  return 1;
}

int get_difficulty(lua_State* L) {
  lua_pushinteger(L, s_game.difficulty);
  return 1;
}

int get_num_players(lua_State* L) {
  lua_pushinteger(L, (lua_Integer)players_get_count());
  return 1;
}

// The answer goes out unchecked; create_waypoint tests the range when a script hands it back as
// "id".
int get_next_waypoint(lua_State* L) { return push_slot(L, waypoint_find_free()); }

int get_next_waypoint_set(lua_State* L) { return push_slot(L, waypoint_set_find_free()); }

int colossar_get_seed(lua_State* L) {
  // Not a stored seed: each call takes another draw from game_rand().
  lua_pushinteger(L, game_rand());
  return 1;
}

// ---- waypoints, sets and map nodes -------------------------------------------

int create_waypoint(lua_State* L) {
  const keys_t k = keys_begin(L, "create_waypoint");
  // All keys are read before waypoint_define runs, so a bad one raises with the waypoint still as
  // it was. Whether the id is already in use is not checked here.
  const i32 id = key_in_range(k, "id", key_required(k, "id"), 0, WAYPOINT_CAPACITY - 1);
  const i32 state = key_integer(k, "state", 0);
  const i32 type = key_integer(k, "type", 0);
  const f32 speed = key_number(k, "speed", 1.0f);
  f32 pos[3], bez[3];
  key_vec3_array(k, "pos", pos);
  key_vec3_array(k, "bez", bez);
  waypoint_define(id, state, type, speed, pos, bez);
  return push_slot(L, id);
}

int create_map_node(lua_State* L) {
  const keys_t k = keys_begin(L, "create_map_node");
  const i32 node = key_in_range(k, "node", key_required(k, "node"), 0, MAP_NODE_COUNT - 1);
  const i32 x = key_integer(k, "x", 0);
  const i32 y = key_integer(k, "y", 0);
  static const char* const LINKS[4] = {"right", "left", "up", "down"};
  i32 links[4];
  // Links are required, and the low end INT32_MIN lets every negative number through: -1 and 49
  // pass, 50 raises. They are collected in a local array first, so a bad "down" cannot leave the
  // node half written.
  for (i32 i = 0; i < 4; ++i) links[i] = key_in_range(k, LINKS[i], key_required(k, LINKS[i]), INT32_MIN, MAP_NODE_COUNT - 1);
  map_node_t& n = s_map_nodes[node];
  n.x = (f32)x;
  n.y = (f32)y;
  // The indices follow the order of LINKS; reordering the names means reordering these too.
  n.right = links[0], n.left = links[1], n.up = links[2], n.down = links[3];
  return push_slot(L, node);
}

int create_waypoint_set(lua_State* L) {
  const keys_t k = keys_begin(L, "create_waypoint_set");
  const i32 id = key_in_range(k, "id", key_required(k, "id"), 0, WAYPOINT_SET_CAPACITY - 1);
  // An absent word reads as 0, which names waypoint 0; a script that wants -1 has to write it.
  const i32 start = key_in_range(k, "wp_start", key_integer(k, "wp_start", 0), -1, WAYPOINT_CAPACITY - 1);
  const i32 end = key_in_range(k, "wp_end", key_integer(k, "wp_end", 0), -1, WAYPOINT_CAPACITY - 1);
  waypoint_set_define(id, start, end);
  return push_slot(L, id);
}

// ---- spawners ------------------------------------------------------------------

i32 key_type(const keys_t& k, i32 value) { return key_in_range(k, "type", value, 0, MOBJ_TYPE_COUNT - 1); }

// Makes no mobj, unlike the spawners below: the sprite goes straight to ss_draw_scaled_sprite, and
// the script gets that call's answer as a boolean.
int colossar_3D_msprite_add(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_msprite_add");
  const u32 color = key_colour(k, "color");
  const i32 sprite = key_integer(k, "sprite", -1);
  const i32 lifecycle = key_integer(k, "lifecycle", 0);
  const f32 r = key_number(k, "r", 0);
  const f32 x = key_number(k, "x", 0), y = key_number(k, "y", 0), z = key_number(k, "z", 0);
  const f32 rx = key_number(k, "rx", 0), ry = key_number(k, "ry", 0);
  const f32 w = key_number(k, "w", 0), h = key_number(k, "h", 0);
  const bool hflip = key_flag(k, "hflip"), vflip = key_flag(k, "vflip");
  const i32 effect = key_truncated(k, "effect", 13);
  const i32 depthmod = key_integer(k, "depthmod", 0);
  lua_pushboolean(L, ss_draw_scaled_sprite(ss_sprite_bank, sprite, lifecycle, r, x, y, z, rx, ry, w, h, color,
                                           effect, hflip, vflip, (f32)depthmod));
  return 1;
}

int colossar_3D_mobj_add(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_mobj_add");
  const i32 type = key_type(k, key_required(k, "type"));
  const i32 health = key_health(k);
  // The order of the names fixes both the index in v and the order of the errors. The first seven,
  // x to r, go through mobj_spawn; the last five, from vr on, are written to the slot afterwards.
  static const char* const NAMES[12] = {"x", "y", "z", "vx", "vy", "vz", "r", "vr", "tr", "tx", "ty", "tz"};
  f32 v[12];
  for (i32 i = 0; i < 12; ++i) v[i] = key_number(k, NAMES[i], 0);
  const i32 slot = mobj_spawn(type, health, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  // A failed spawn gives a negative slot, which must not index s_mobj. It is still returned, so
  // the script sees it.
  if (slot >= 0) {
    mobj_t& o = s_mobj[slot];
    o.vr = v[7], o.tr = v[8], o.tx = v[9], o.ty = v[10], o.tz = v[11];
  }
  return push_slot(L, slot);
}

// Shared body of the two block spawners. The script must give an integer "type", but its value is
// dropped: type = 7 passed to colossar_3D_block_add still makes a 50.
int block_add(lua_State* L, const char* function, i32 type) {
  const keys_t k = keys_begin(L, function);
  key_required(k, "type");
  const i32 health = key_health(k);
  static const char* const NAMES[13] = {"x",  "y",  "z",      "vx",     "vy",     "vz",    "tx",
                                        "ty", "tz", "mspeed", "xrange", "yrange", "zrange"};
  f32 v[13];
  for (i32 i = 0; i < 13; ++i) v[i] = key_number(k, NAMES[i], 0);
  const i32 slot = mobj_spawn(type, health, v[0], v[1], v[2], v[3], v[4], v[5], 0);
  if (slot >= 0) {
    mobj_t& o = s_mobj[slot];
    o.tx = v[6], o.ty = v[7], o.tz = v[8];
    // The block's own settings sit in general fields: mspeed in tr, xrange in fmisc2, yrange in r
    // and zrange in fmisc3. The 0 passed to mobj_spawn as r is therefore replaced by yrange.
    o.tr = v[9];
    o.fmisc2 = v[10];
    o.r = v[11];
    o.fmisc3 = v[12];
  }
  return push_slot(L, slot);
}

int colossar_3D_block_add(lua_State* L) { return block_add(L, "colossar_3D_block_add", MOBJ_TYPE_OBSTACLE_BLOCK); }

int colossar_3D_block_clear_add(lua_State* L) {
  return block_add(L, "colossar_3D_block_clear_add", MOBJ_TYPE_OBSTACLE_BLOCK_CLEAR);
}

int colossar_3D_skimmer_add(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_skimmer_add");
  // Checked for presence and kind, then dropped; the spawn below uses the fixed skimmer type.
  key_required(k, "type");
  const i32 health = key_health(k);
  static const char* const NAMES[10] = {"x", "y", "z", "vx", "vy", "vz", "tx", "ty", "tz", "r"};
  f32 v[10];
  for (i32 i = 0; i < 10; ++i) v[i] = key_number(k, NAMES[i], 0);
  const i32 slot = mobj_spawn(MOBJ_TYPE_TROVAK_SKIMMER, health, v[0], v[1], v[2], v[3], v[4], v[5], v[9]);
  if (slot >= 0) s_mobj[slot].tx = v[6], s_mobj[slot].ty = v[7], s_mobj[slot].tz = v[8];
  return push_made(L, slot);
}

int colossar_3D_worm_add(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_worm_add");
  // Here the script's type is the one spawned, so it is also held to the type table's range.
  const i32 type = key_type(k, key_required(k, "type"));
  const i32 health = key_health(k);
  static const char* const NAMES[9] = {"x", "y", "z", "vx", "vy", "vz", "tx", "ty", "tz"};
  f32 v[9];
  for (i32 i = 0; i < 9; ++i) v[i] = key_number(k, NAMES[i], 0);
  const i32 slot = mobj_spawn(type, health, v[0], v[1], v[2], v[3], v[4], v[5], 0);
  if (slot >= 0) s_mobj[slot].tx = v[6], s_mobj[slot].ty = v[7], s_mobj[slot].tz = v[8];
  return push_made(L, slot);
}

int colossar_3D_lightning_add(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_lightning_add");
  const i32 type = key_type(k, key_integer(k, "type", MOBJ_TYPE_TROVAK_LIGHTNING));
  const i32 health = key_health(k);
  static const char* const NAMES[6] = {"x", "y", "z", "tx", "ty", "tz"};
  f32 v[6];
  for (i32 i = 0; i < 6; ++i) v[i] = key_number(k, NAMES[i], 0);
  const i32 tpc = key_integer(k, "tpc", 4);
  const f32 jagginess = key_number(k, "jagginess", 4.0f);
  const f32 accuracy = key_number(k, "accuracy", 0.3f);
  const f32 segment = key_number(k, "segment_length", 20.0f);
  // The second triple is the target point, not a velocity. The bolt's settings go in as arguments,
  // so no fields are written after the spawn and the slot needs no test before push_made.
  const i32 slot = mobj_spawn_targeted(type, health, segment, v[0], v[1], v[2], v[3], v[4], v[5], jagginess, accuracy, tpc);
  return push_made(L, slot);
}

int colossar_3D_lightning_storm_add(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_lightning_storm_add");
  // Read for its check alone: a value that is not an integer raises, and an integer is ignored.
  key_integer(k, "type", MOBJ_TYPE_TROVAK_LIGHTNING_STORM);
  const i32 health = key_health(k);
  static const char* const NAMES[6] = {"x", "y", "z", "vx", "vy", "vz"};
  f32 v[6];
  for (i32 i = 0; i < 6; ++i) v[i] = key_number(k, NAMES[i], 0);
  const i32 tpc = key_integer(k, "tpc", 4);
  const f32 jagginess = key_number(k, "jagginess", 4.0f);
  const f32 accuracy = key_number(k, "accuracy", 0.3f);
  const f32 segment = key_number(k, "segment_length", 20.0f);
  const i32 duration = key_integer(k, "bolt_duration", 600);
  const i32 interval = key_integer(k, "bolt_interval", 1200);
  // The segment length travels in the argument that the other spawners use for r; the remaining
  // bolt settings are written to the slot below.
  const i32 slot = mobj_spawn(MOBJ_TYPE_TROVAK_LIGHTNING_STORM, health, v[0], v[1], v[2], v[3], v[4], v[5], segment);
  if (slot >= 0) {
    mobj_t& o = s_mobj[slot];
    o.misc5 = tpc;
    o.fmisc2 = jagginess;
    o.fmisc3 = accuracy;
    o.misc7 = duration;
    o.misc8 = interval;
  }
  return push_made(L, slot);
}

int colossar_3D_grell_sled_group_add(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_grell_sled_group_add");
  const i32 type = key_type(k, key_integer(k, "type", MOBJ_TYPE_GRELL_SLED_WAVE));
  const i32 health = key_health(k);
  static const char* const NAMES[6] = {"x", "y", "z", "vx", "vy", "vz"};
  f32 v[6];
  for (i32 i = 0; i < 6; ++i) v[i] = key_number(k, NAMES[i], 0);
  const f32 r = key_number(k, "r", 4.0f);
  const i32 idle = key_integer(k, "idle_path", -1);
  const i32 attack = key_integer(k, "attack_path", -1);
  const f32 speed = key_number(k, "speed", 4.0f);
  // Read as a number and truncated, then stored back as a float in tr, so the object sees a whole
  // distance.
  const i32 trigger = key_truncated(k, "trigger_distance", 1000);
  const f32 scale = key_number(k, "scale", 1.0f);
  const i32 slot = mobj_spawn(type, health, v[0], v[1], v[2], v[3], v[4], v[5], r);
  if (slot >= 0) {
    mobj_t& o = s_mobj[slot];
    o.misc7 = idle;
    o.misc8 = attack;
    o.fmisc3 = speed;
    o.tr = (f32)trigger;
    // vz holds the scale for this object. The script's "vz" reaches mobj_spawn but is replaced
    // here: vz = 5 with no scale given ends as 1.
    o.vz = scale;
  }
  return push_made(L, slot);
}

int colossar_3D_msprite_anim(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_3D_msprite_anim");
  const i32 mode = key_integer(k, "mode", 0);
  const i32 index = key_integer(k, "index", 0);
  const i32 frames = key_integer(k, "frames", 0);
  const i32 blend = key_truncated(k, "blend_mode", 13);
  static const char* const NAMES[8] = {"x", "y", "z", "rx", "ry", "w", "h", "r"};
  f32 v[8];
  for (i32 i = 0; i < 8; ++i) v[i] = key_number(k, NAMES[i], 0);
  const u32 color = key_colour(k, "color");
  const i32 playback = key_integer(k, "playback", 0);
  const f32 speed = key_number(k, "speed", 0);
  const f32 rspeed = key_number(k, "rspeed", 0);
  // Integers here, unlike the boolean flags of colossar_3D_msprite_add: hflip = true raises an
  // error, hflip = 1 is taken.
  const i32 hflip = key_integer(k, "hflip", 0);
  const i32 vflip = key_integer(k, "vflip", 0);
  const f32 yrange = key_number(k, "yrange", 0);
  // The spawn arguments carry other things for this type: index in place of health, and so without
  // the health limit, rx and ry as vx and vy, speed as vz, playback as r. Speed and playback are
  // also stored in fmisc2 and misc7 below.
  const i32 slot = mobj_spawn(MOBJ_TYPE_ANIM_NODE, index, v[0], v[1], v[2], v[3], v[4], speed, (f32)playback);
  if (slot >= 0) {
    mobj_t& o = s_mobj[slot];
    o.misc2 = mode;
    o.misc5 = frames;
    o.misc6 = blend;
    // v[5] to v[7] are w, h and r, so the size and the rotation lie in the target fields.
    o.tx = v[5], o.ty = v[6], o.tz = v[7];
    o.color = color;
    o.misc7 = playback;
    o.fmisc2 = speed;
    o.tr = rspeed;
    o.misc8 = hflip;
    o.misc4 = vflip;
    o.fmisc1 = yrange;
  }
  return push_made(L, slot);
}

// ---- names and models ----------------------------------------------------------

int colossar_find_sprite(lua_State* L) {
  lua_settop(L, 1);
  const u32 index = sprite_bank_find(ss_sprite_bank, string_argument(L, 1));
  // The bank's "none" value becomes -1, the same number colossar_3D_msprite_add uses when no
  // sprite is given.
  return push_slot(L, index == SPRITE_INDEX_NONE ? -1 : (i32)index);
}

int colossar_find_effect(lua_State* L) {
  const char* name = string_argument(L, 1);
  // Without a renderer there is nothing to search, and the script gets -1, just as for an unknown
  // name.
  const material_t* m = s_draw.renderer ? material_find(s_draw.renderer, name) : nullptr;
  return push_slot(L, m ? (i32)m->index : -1);
}

int colossar_load_gltf(lua_State* L) {
  const char* name = string_argument(L, 1);
  const char* label = string_argument(L, 2);
  return push_slot(L, gltf_model_load(name, label));
}

int colossar_place_gltf(lua_State* L) {
  const keys_t k = keys_begin(L, "colossar_place_gltf");
  const i32 mode = key_integer(k, "mode", 0);
  const i32 index = key_integer(k, "index", 0);
  const i32 frame = key_integer(k, "frame", 0);
  const i32 blend = key_truncated(k, "blend_mode", 13);
  static const char* const NAMES[8] = {"x", "y", "z", "tx", "ty", "tz", "sx", "sy"};
  f32 v[8];
  for (i32 i = 0; i < 8; ++i) v[i] = key_number(k, NAMES[i], 0);
  const u32 color = key_colour(k, "color");
  const i32 start = key_integer(k, "start_frame", 0);
  const i32 end = key_integer(k, "end_frame", 0);
  const f32 speed = key_number(k, "speed", 0);
  const f32 ytrigger = key_number(k, "ytrigger", 0);
  // As with the animated sprite, the model index takes the place of health; sx and sy go in as vx
  // and vy, and ytrigger as r.
  const i32 slot = mobj_spawn(MOBJ_TYPE_GLTF_NODE, index, v[0], v[1], v[2], v[6], v[7], 0, ytrigger);
  if (slot >= 0) {
    mobj_t& o = s_mobj[slot];
    o.misc2 = mode;
    o.misc5 = frame;
    o.misc6 = blend;
    o.tx = v[3], o.ty = v[4], o.tz = v[5];
    o.color = color;
    o.misc7 = start;
    o.misc8 = end;
    o.fmisc2 = speed;
  }
  push_made(L, slot);
  const gltf_model_t* model = gltf_model_get(index);
  // The answer was pushed above and depends on the spawn alone: with an absent or unusable model
  // the script still gets true, and just the node properties are left unparsed.
  if (slot >= 0 && model && model->usable) gltf_node_properties_parse(slot, index);
  return 1;
}

// The names are what level scripts call, so renaming one breaks the scripts that use it. The list
// has no closing null entry, because registration walks the array by its size; luaL_setfuncs would
// need one.
const luaL_Reg INTERFACE[] = {
    {"game_over_check", game_over_check},
    {"get_game_state", get_game_state},
    {"get_difficulty", get_difficulty},
    {"get_num_players", get_num_players},
    {"get_next_waypoint", get_next_waypoint},
    {"create_waypoint", create_waypoint},
    {"create_map_node", create_map_node},
    {"get_next_waypoint_set", get_next_waypoint_set},
    {"create_waypoint_set", create_waypoint_set},
    {"colossar_3D_msprite_add", colossar_3D_msprite_add},
    {"colossar_3D_mobj_add", colossar_3D_mobj_add},
    {"colossar_3D_block_add", colossar_3D_block_add},
    {"colossar_3D_block_clear_add", colossar_3D_block_clear_add},
    {"colossar_3D_skimmer_add", colossar_3D_skimmer_add},
    {"colossar_3D_worm_add", colossar_3D_worm_add},
    {"colossar_3D_lightning_add", colossar_3D_lightning_add},
    {"colossar_3D_lightning_storm_add", colossar_3D_lightning_storm_add},
    {"colossar_3D_grell_sled_group_add", colossar_3D_grell_sled_group_add},
    {"colossar_find_sprite", colossar_find_sprite},
    {"colossar_find_effect", colossar_find_effect},
    {"colossar_load_gltf", colossar_load_gltf},
    {"colossar_place_gltf", colossar_place_gltf},
    {"colossar_3D_msprite_anim", colossar_3D_msprite_anim},
    {"colossar_get_seed", colossar_get_seed},
};

}  // namespace

// Has to run before a script calls one of these names. lua_setglobal pops the function just
// pushed, so the stack ends as it began, and a global that already has the name is replaced.
void level_interface_register(lua_State* L) {
  for (const luaL_Reg& f : INTERFACE) {
    lua_pushcfunction(L, f.func);
    lua_setglobal(L, f.name);
  }
}
