// Running a stage's level script and reading its configuration back.
#include "vehicle/level_script.h"

#include <math.h>

#include "core/log.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "render2d/material.h"
#include "script/script.h"
#include "vehicle/level_interface.h"
#include "vehicle/mobj_types.h"
#include "vehicle/vehicle_state.h"

namespace {

// The loader's refusals reach the log on the channel its messages belong to.
const log_channel_t s_log_level_script = {"DEFAULT", LOG_LEVEL_ERROR, LOG_PREFIX_FORMAT, log_sink_stderr};

// The script being run, for the lines that name it; null between runs.
const char* s_running_path;

const char* const LEVEL_BACKGROUND = "backgrounds/desert_03";
// Registry key under which the configuration table outlives the call of level.config, so that
// read_back_config can fetch it again.
const char* const CONFIG_NAME = "level_config";
const f32 FALLBACK_DRAW_DISTANCE = 4000.0f;

// The text belongs to the Lua value at the top of the stack, so it has to be used before that
// value is popped. An error raised with a table or nil has no text and gets the fixed wording.
const char* error_text(lua_State* L) {
  const char* text = lua_tostring(L, -1);
  return text ? text : "(error object is not a string)";
}

// The six fields of the configuration table at the top of the stack.
void fill_config(lua_State* L) {
  // Each push leaves its value above the table, so the table sits at -2 for lua_setfield, which
  // pops the value again.
  ss_lua_push_vec3(L, s_trovak[0].x, s_trovak[0].y, s_trovak[0].z);
  lua_setfield(L, -2, "trovak");
  lua_pushnumber(L, ss_draw_distance);
  lua_setfield(L, -2, "draw_distance");
  ss_lua_push_rgba(L, ss_shadow_color);
  lua_setfield(L, -2, "level_shadow");
  ss_lua_push_rgba(L, ss_level_color);
  lua_setfield(L, -2, "level_color");
  lua_pushstring(L, LEVEL_BACKGROUND);
  lua_setfield(L, -2, "level_bkg");
  const mcam_t& cam = s_mcam[ss_active_cam_index];
  ss_lua_push_vec3(L, cam.x, cam.y, cam.z);
  lua_setfield(L, -2, "camera");
}

// The entry point level.<name> pushed, or false (stack cleared) when it is no function.
bool push_entry_point(lua_State* L, const char* name) {
  // Clearing first gives a known stack: on success `level` at 1 and the function at 2. On false
  // the value looked up is still there, so both callers clear the stack.
  lua_settop(L, 0);
  if (lua_getglobal(L, "level") != LUA_TTABLE) return false;
  return lua_getfield(L, -1, name) == LUA_TFUNCTION;
}

// Reads the configuration table back into the mode's settings. Runs as a
// protected call: a field of the wrong type raises a Lua error.
int read_back_config(lua_State* L) {
  // The table lands at t and its fields at t + 1 to t + 6 in the order fetched, so changing that
  // order means changing the indexes below.
  luaL_getmetatable(L, CONFIG_NAME);
  const i32 t = lua_gettop(L);
  lua_getfield(L, t, "trovak");
  lua_getfield(L, t, "draw_distance");
  lua_getfield(L, t, "level_shadow");
  lua_getfield(L, t, "level_color");
  lua_getfield(L, t, "level_bkg");
  lua_getfield(L, t, "camera");
  const f32 zero[3] = {0, 0, 0};
  f32 trovak[3], camera[3];
  // The reads that can raise an error all come before the first write to a setting, so a wrong
  // type leaves the settings as they were. A missing vector or colour table raises too, since nil
  // cannot be indexed; a missing x, y or z inside one gives 0.
  ss_lua_read_vec3(L, t + 1, zero, trovak);
  const lua_Number distance = luaL_optnumber(L, t + 2, 0);
  const u32 shadow = ss_lua_read_rgba(L, t + 3, 0xFFFFFFFFu);
  const u32 colour = ss_lua_read_rgba(L, t + 4, 0xFFFFFFFFu);
  const char* background = nullptr;
  // Tested by type, so another kind of value means no background, not an error. The pointer stays
  // valid because the string remains on the stack until the function returns.
  if (lua_type(L, t + 5) == LUA_TSTRING || lua_type(L, t + 5) == LUA_TNUMBER) background = lua_tostring(L, t + 5);
  ss_lua_read_vec3(L, t + 6, zero, camera);

  s_trovak[0].x = trovak[0], s_trovak[0].y = trovak[1], s_trovak[0].z = trovak[2];
  // The draw distance divides the depth of every scenery sprite: a value
  // that is missing, not finite or not above 0 keeps the one before.
  const f32 d = (f32)distance;
  // Checked after narrowing to f32: 1e-60 is above 0 as a double but becomes 0 here and is
  // refused.
  if (lua_isnil(L, t + 2) || !isfinite(d) || !(d > 0)) {
    if (!(ss_draw_distance > 0) || !isfinite(ss_draw_distance)) ss_draw_distance = FALLBACK_DRAW_DISTANCE;
    LOG_ERROR(s_log_level_script, "level_config() : draw_distance must be a number above 0; %g kept",
              (double)ss_draw_distance);
  } else {
    ss_draw_distance = d;
  }
  ss_shadow_color = shadow;
  ss_level_color = colour;
  const u32 sprite = background ? sprite_bank_find(ss_sprite_bank, background) : SPRITE_INDEX_NONE;
  ss_background_sprite = sprite == SPRITE_INDEX_NONE ? -1 : (i32)sprite;
  mcam_t& cam = s_mcam[ss_active_cam_index];
  cam.x = camera[0], cam.y = camera[1], cam.z = camera[2];
  return 0;
}

// The level colour tints the overlay material.
void tint_overlay() {
  render2d_t* r = s_draw.renderer;
  material_t* overlay = r ? material_find(r, "color_overlay") : nullptr;
  if (!overlay) return;
  // Red is the lowest byte: 0xFF0080FF gives 1.0, about 0.5 and 0. The alpha byte is not used.
  material_set_vec3(overlay, "u_solid_color", (f32)(ss_level_color & 255) / 255.0f,
                    (f32)(ss_level_color >> 8 & 255) / 255.0f, (f32)(ss_level_color >> 16 & 255) / 255.0f);
}

// luaL_newmetatable hands back a table already stored under the name, so the name is set to nil to
// let a later level_config start with a new one. The stack is emptied too, so an error message
// must be logged before this call.
void forget_config(lua_State* L) {
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, CONFIG_NAME);
  lua_settop(L, 0);
}

// The state a script runs in: libraries, `level`, the interface, `mobj_type`.
void prepare_state(lua_State* L) {
  script_fixed_random(L, LEVEL_SCRIPT_RANDOM_SEED);
  script_fixed_sort(L);
  script_bounded_library(L);
  lua_newtable(L);
  lua_setglobal(L, "level");
  level_interface_register(L);
  lua_createtable(L, 0, MOBJ_TYPE_COUNT);
  // The number a script gets for a name is its position in MOBJ_TYPE_NAMES, so reordering that
  // table changes it.
  for (i32 type = 0; type < MOBJ_TYPE_COUNT; ++type) {
    lua_pushinteger(L, type);
    lua_setfield(L, -2, MOBJ_TYPE_NAMES[type]);
  }
  lua_setglobal(L, "mobj_type");
}

}  // namespace

// ---- table helpers -------------------------------------------------------------

void ss_lua_push_vec3(lua_State* L, f32 x, f32 y, f32 z) {
  lua_createtable(L, 0, 3);
  lua_pushnumber(L, x);
  lua_setfield(L, -2, "x");
  lua_pushnumber(L, y);
  lua_setfield(L, -2, "y");
  lua_pushnumber(L, z);
  lua_setfield(L, -2, "z");
}

void ss_lua_push_rgba(lua_State* L, u32 colour) {
  static const char* const KEYS[4] = {"r", "g", "b", "a"};
  lua_createtable(L, 0, 4);
  for (i32 k = 0; k < 4; ++k) {
    // Channel k is byte k: 0x80FF4020 gives r 32, g 64, b 255, a 128.
    lua_pushinteger(L, colour >> (8 * k) & 255);
    lua_setfield(L, -2, KEYS[k]);
  }
}

void ss_lua_read_vec3(lua_State* L, i32 index, const f32 defaults[3], f32 out[3]) {
  // A relative index such as -1 would point elsewhere once the fields are pushed, so it is made
  // absolute first.
  index = lua_absindex(L, index);
  lua_getfield(L, index, "x");
  lua_getfield(L, index, "y");
  lua_getfield(L, index, "z");
  for (i32 k = 0; k < 3; ++k) out[k] = (f32)luaL_optnumber(L, -3 + k, defaults[k]);
  lua_pop(L, 3);
}

u32 ss_lua_read_rgba(lua_State* L, i32 index, u32 fallback) {
  static const char* const KEYS[4] = {"r", "g", "b", "a"};
  index = lua_absindex(L, index);
  for (i32 k = 0; k < 4; ++k) lua_getfield(L, index, KEYS[k]);
  u32 colour = 0;
  for (i32 k = 0; k < 4; ++k) {
    // Higher bits are dropped: 300 becomes 44 and -1 becomes 255. A number with a fraction, such
    // as 0.5, raises an error.
    const u32 byte = lua_isnil(L, -4 + k) ? fallback >> (8 * k) & 255 : (u32)luaL_checkinteger(L, -4 + k) & 255;
    colour |= byte << (8 * k);
  }
  lua_pop(L, 4);
  return colour;
}

void ss_lua_read_vec3_array(lua_State* L, i32 index, f32 out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!lua_istable(L, index)) return;
  index = lua_absindex(L, index);
  for (i32 k = 0; k < 3; ++k) {
    // Lua arrays start at 1, hence k + 1, and the raw read ignores metamethods.
    lua_rawgeti(L, index, k + 1);
    out[k] = (f32)luaL_optnumber(L, -1, 0);
    lua_pop(L, 1);
  }
}

// ---- the loader ----------------------------------------------------------------

void level_script_held(const char* function, const char* key, i64 value, i64 held) {
  LOG_ERROR(s_log_level_script, "super_scaler_load_lua_level() : filename [%s] %s: key '%s' is %lld, held to %lld",
            s_running_path ? s_running_path : "?", function, key, (long long)value, (long long)held);
}

i32 level_config(lua_State* L) {
  if (!push_entry_point(L, "config")) {
    LOG_ERROR(s_log_level_script, "level_config() : no function level.config() found!");
    lua_settop(L, 0);
    return -1;
  }
  // Makes the table and stores it in the registry in one step. The call below uses up the copy on
  // the stack; the registry keeps the table, with the script's changes, for read_back_config.
  luaL_newmetatable(L, CONFIG_NAME);
  fill_config(L);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    LOG_ERROR(s_log_level_script, "level_config() : error [%s]", error_text(L));
    forget_config(L);
    return -1;
  }
  lua_settop(L, 0);
  lua_pushcfunction(L, read_back_config);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    LOG_ERROR(s_log_level_script, "level_config() : error [%s]", error_text(L));
    forget_config(L);
    return -1;
  }
  tint_overlay();
  forget_config(L);
  return 0;
}

i32 level_load(lua_State* L) {
  if (!push_entry_point(L, "load")) {
    LOG_ERROR(s_log_level_script, "level_load() : no function level.load() found!");
    lua_settop(L, 0);
    return -1;
  }
  // level.load gets a table of its own, filled after config's values took effect; what the script
  // writes into it is not read back.
  lua_newtable(L);
  fill_config(L);
  const bool ok = lua_pcall(L, 1, 0, 0) == LUA_OK;
  if (!ok) LOG_ERROR(s_log_level_script, "level_load() : error [%s]", error_text(L));
  lua_settop(L, 0);
  return ok ? 0 : -1;
}

// Builds a limited state, loads and runs the chunk, then calls level_config and, if that returns
// 0, level_load. Once the state exists, every return closes it.
void super_scaler_load_lua_level(const char* path) {
  if (!path) return;
  script_limits_t limits = {LEVEL_SCRIPT_MEMORY_LIMIT, LEVEL_SCRIPT_INSTRUCTION_LIMIT, LEVEL_SCRIPT_SECONDS,
                            0, 0, 0};
  lua_State* L = script_state_create_limited(&limits);
  if (!L) {
    LOG_ERROR(s_log_level_script, "super_scaler_load_lua_level() : filename [%s] error [no Lua state]", path);
    return;
  }
  prepare_state(L);
  // The height before loading tells two failures apart: an unchanged stack means no message was
  // pushed.
  const i32 top = lua_gettop(L);
  if (!script_load_chunk_named(L, path, "Level")) {
    if (lua_gettop(L) == top) {
      LOG_ERROR(s_log_level_script, "super_scaler_load_lua_level() : filename [%s] cannot be read", path);
    } else {
      LOG_ERROR(s_log_level_script, "super_scaler_load_lua_level() : filename [%s] error [%s]", path, error_text(L));
    }
    lua_close(L);
    return;
  }
  // Set while the script runs, for the lines level_script_held logs. The pointer is borrowed, not
  // copied, so it is reset before returning.
  s_running_path = path;
  // The main chunk has to run first, because it defines the entry points.
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    LOG_ERROR(s_log_level_script, "super_scaler_load_lua_level() : filename [%s] error [%s]", path, error_text(L));
  } else if (level_config(L) == 0) {
    level_load(L);
  }
  s_running_path = nullptr;
  lua_close(L);
}
