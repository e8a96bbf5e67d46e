// The methods of "ui_ctx_t": scripts build a document's element tree with
// them, one element kind per constructor, setters of the current element,
// child scopes, and queries of the last resolved frame.
//
// Value conventions shared by the methods and the property tables:
// numbers are Lua numbers or numeric strings; a fraction is a number or a
// string read as "%f%%" (hundredths); places are numbers, fractions or the
// words left/center/right (top/center/bottom); a colour table has at least
// one of r, g, b, a holding a Lua integer; materials, sprites and fonts are
// given by index (or userdata) or by name.
//
// A setter needs a current element, and a kind setter one of its kind:
// otherwise it raises a Lua error and writes nothing. children_end (and
// canvas_children_end) refuse to close the root's level.
#include <math.h>
#include <string.h>

#include <initializer_list>

#include "core/hash.h"
#include "core/str.h"
#include "render2d/render2d.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "ui_script/ui_script_lua.h"
#include "video/video.h"

namespace {

constexpr f32 DEGREES_TO_RADIANS = 0.017453292f;
constexpr f32 MAX_CANVAS_SIZE = 4096;  // pixels a script's canvas may ask for on either axis

// The userdata holds a pointer to the context, hence the extra dereference. A value of another
// type raises a Lua error, so this does not return for it.
ui_ctx_t* check_ctx(lua_State* L, int index) { return *(ui_ctx_t**)luaL_checkudata(L, index, UI_CTX_TYPE); }

// ---- values -------------------------------------------------------------------------------

struct word_t {
  const char* word;
  f32 value;
};
// Places are fractions of an extent. read_place takes exactly three words, so both tables keep
// that length.
const word_t HORIZONTAL_WORDS[] = {{"left", 0}, {"center", 0.5f}, {"right", 1}};
const word_t VERTICAL_WORDS[] = {{"top", 0}, {"center", 0.5f}, {"bottom", 1}};

// Tests the actual type and converts nothing; a missing argument has neither type and gives false.
bool is_number_or_string(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TNUMBER || type == LUA_TSTRING;
}

// A number (numeric strings included), or a string read as hundredths ("50%"
// is 0.5) with `fallback` when nothing reads. False for other types.
bool read_fraction(lua_State* L, int index, f32 fallback, f32* out) {
  int is_number = 0;
  // Numeric strings count as plain numbers here, so "50" is 50, while "50%" is not numeric and
  // goes on to the scan below, giving 0.5.
  const lua_Number n = lua_tonumberx(L, index, &is_number);
  if (is_number) {
    *out = (f32)n;
    return true;
  }
  if (lua_type(L, index) != LUA_TSTRING) return false;
  f32 value = 0;
  *out = str_scanf(lua_tostring(L, index), "%f%%", &value) == 1 ? value / 100 : fallback;
  return true;
}

// A fraction, or one of the three words.
bool read_place(lua_State* L, int index, const word_t (&words)[3], f32 fallback, f32* out) {
  // The words must be tried before the fraction, which would turn "right" into the fallback. The
  // match is exact, including case.
  if (lua_type(L, index) == LUA_TSTRING) {
    const char* text = lua_tostring(L, index);
    for (const word_t& w : words) {
      if (strcmp(text, w.word) == 0) {
        *out = w.value;
        return true;
      }
    }
  }
  return read_fraction(L, index, fallback, out);
}

// The fallback covers strings that do not read as a number. A missing argument or another type
// raises instead, and luaL_argerror does not return.
f32 check_fraction(lua_State* L, int index, f32 fallback) {
  f32 value = fallback;
  if (!read_fraction(L, index, fallback, &value)) luaL_argerror(L, index, "");
  return value;
}

f32 check_place(lua_State* L, int index, const word_t (&words)[3], f32 fallback) {
  f32 value = fallback;
  if (!read_place(L, index, words, fallback, &value)) luaL_argerror(L, index, "");
  return value;
}

// One integer channel is enough, which is how the constructors tell a colour from a property
// table: {r = 255} is a colour, {w = 10} is not. A float such as 255.0 does not count here.
bool is_color_table(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return false;
  for (const char* key : {"r", "g", "b", "a"}) {
    lua_getfield(L, index, key);
    const bool integer = lua_isinteger(L, -1);
    lua_pop(L, 1);
    if (integer) return true;
  }
  return false;
}

// The colour of a colour table: absent channels are 0, opacity 255.
u32 to_color(lua_State* L, int index) {
  // A negative index would point elsewhere once lua_getfield has pushed a value.
  index = lua_absindex(L, index);
  static const char* const KEYS[4] = {"r", "g", "b", "a"};
  static const lua_Integer DEFAULTS[4] = {0, 0, 0, 255};
  u32 color = 0;
  for (int i = 0; i < 4; ++i) {
    lua_Integer value = DEFAULTS[i];
    if (lua_getfield(L, index, KEYS[i]) != LUA_TNIL) {
      int is_integer = 0;
      // Looser than the test in is_color_table: a float with a whole value such as 128.0 converts,
      // while 0.5 raises the error below.
      value = lua_tointegerx(L, -1, &is_integer);
      if (!is_integer) luaL_error(L, "number has no integer representation");
    }
    lua_pop(L, 1);
    // Red goes to the lowest byte and opacity to the highest, so {r = 255} gives 0xFF0000FF. Only
    // the low 8 bits of a channel count: 256 becomes 0.
    color |= (u32)(value & 255) << (8 * i);
  }
  return color;
}

// The name given by a string, or by a float as its text (read from a copy,
// so that the argument itself stays a number).
template <typename F>
i32 find_by_name(lua_State* L, int index, F find) {
  lua_pushvalue(L, index);
  // The string belongs to the copy on the stack, so the search has to finish before the pop.
  // lua_tostring changes a number in place, here only the copy.
  const i32 found = find(lua_tostring(L, -1));
  lua_pop(L, 1);
  return found;
}

// A material index: a Lua integer, or a name. False for other types.
bool read_material(lua_State* L, int index, render2d_t* renderer, i32* out) {
  // True only for Lua's integer subtype. The string "3" and the float 3.0 are therefore looked up
  // as the names "3" and "3.0".
  if (lua_isinteger(L, index)) {
    *out = (i32)lua_tointeger(L, index);
    return true;
  }
  if (!is_number_or_string(L, index)) return false;
  *out = find_by_name(L, index, [renderer](const char* name) { return ui_lua_find_material(renderer, name); });
  return true;
}

// The -1 is never returned: either read_material fills the value in or the argument error leaves
// the function.
i32 check_material(lua_State* L, int index, render2d_t* renderer) {
  i32 material = -1;
  if (!read_material(L, index, renderer, &material)) luaL_argerror(L, index, "");
  return material;
}

// A sprite by name or as a "sprite_t" userdata; null for anything else and
// for a name that finds nothing.
const sprite_t* read_sprite(lua_State* L, int index, render2d_t* renderer) {
  if (is_number_or_string(L, index)) {
    // A copy again, since lua_tostring would turn a number argument into a string in place.
    lua_pushvalue(L, index);
    const sprite_t* sprite = ui_lua_find_sprite(renderer, lua_tostring(L, -1));
    lua_pop(L, 1);
    return sprite;
  }
  return ui_lua_test_sprite(L, index);
}

// Takes the words of both axes, so one function serves halign and valign. Other strings and other
// types give the centre.
u32 text_alignment(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return UI_ALIGN_CENTRE;
  const char* word = lua_tostring(L, index);
  if (strcmp(word, "left") == 0 || strcmp(word, "top") == 0) return UI_ALIGN_START;
  if (strcmp(word, "right") == 0 || strcmp(word, "bottom") == 0) return UI_ALIGN_END;
  return UI_ALIGN_CENTRE;
}

// An integer counts by its sign: -5 is inside, 0 centred, 7 outside. Floats, unknown words and a
// missing argument are centred.
i32 border_placement(lua_State* L, int index) {
  if (lua_isinteger(L, index)) {
    const lua_Integer v = lua_tointeger(L, index);
    return v < 0 ? UI_BORDER_INSIDE : v > 0 ? UI_BORDER_OUTSIDE : UI_BORDER_CENTRED;
  }
  if (lua_type(L, index) != LUA_TSTRING) return UI_BORDER_CENTRED;
  const char* word = lua_tostring(L, index);
  if (strcmp(word, "inside") == 0) return UI_BORDER_INSIDE;
  if (strcmp(word, "outside") == 0) return UI_BORDER_OUTSIDE;
  return UI_BORDER_CENTRED;
}

// Integers are clamped to 0 to 3, so 9 gives 3. A word gives its index in WORDS, which therefore
// has to follow the order of the direction codes. Anything else is up.
i32 direction(lua_State* L, int index) {
  if (lua_isinteger(L, index)) {
    const lua_Integer v = lua_tointeger(L, index);
    return v < 0 ? 0 : v > 3 ? 3 : (i32)v;
  }
  if (lua_type(L, index) != LUA_TSTRING) return UI_NAV_UP;
  static const char* const WORDS[4] = {"up", "down", "left", "right"};
  const char* word = lua_tostring(L, index);
  for (i32 i = 0; i < 4; ++i) {
    if (strcmp(word, WORDS[i]) == 0) return i;
  }
  return UI_NAV_UP;
}

// Two entries {1, 2} of the table at `index`, each read by `read`; false when
// either does not qualify (nothing is left on the stack).
template <typename R>
bool read_pair(lua_State* L, int index, vec2* out, R read) {
  if (lua_type(L, index) != LUA_TTABLE) return false;
  lua_geti(L, index, 1);
  lua_geti(L, index, 2);
  // The entries sit at -2 and -1, so `read` must leave the stack as it found it. When the second
  // entry fails, x may already be written: use the result only when this returns true.
  const bool ok = read(-2, &out->x) && read(-1, &out->y);
  lua_pop(L, 2);
  return ok;
}

bool read_number_pair(lua_State* L, int index, vec2* out) {
  return read_pair(L, index, out, [L](int i, f32* v) {
    // Unlike the separate-argument form in check_number_pair, the table form refuses numeric
    // strings.
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    *v = (f32)lua_tonumber(L, i);
    return true;
  });
}

bool read_fraction_pair(lua_State* L, int index, f32 fallback, vec2* out) {
  return read_pair(L, index, out, [L, fallback](int i, f32* v) {
    // The type test turns away nil and tables; a string that does not read still qualifies and
    // takes the fallback.
    return is_number_or_string(L, i) && read_fraction(L, i, fallback, v);
  });
}

// The table form of anchor, align and origin: both entries horizontal places.
bool read_place_pair(lua_State* L, int index, f32 fallback, vec2* out) {
  return read_pair(L, index, out, [L, fallback](int i, f32* v) {
    return is_number_or_string(L, i) && read_place(L, i, HORIZONTAL_WORDS, fallback, v);
  });
}

// Accepts {x, y} as argument 2, or x and y as arguments 2 and 3. A table that did not qualify
// reaches luaL_checknumber, which raises an error for it.
vec2 check_number_pair(lua_State* L) {
  vec2 v;
  if (read_number_pair(L, 2, &v)) return v;
  return {(f32)luaL_checknumber(L, 2), (f32)luaL_checknumber(L, 3)};
}

// ---- the current element -----------------------------------------------------------------

// The element a setter writes: the last one pushed at the open level (or the
// spare record of a refused push). Raises when there is none.
ui_element_t* current(lua_State* L, ui_ctx_t* ctx) {
  // An index equal to capacity passes on purpose here: it is the spare record, so a script keeps
  // running when the tree is full and its setters write there.
  if (ctx->current < 0 || ctx->current > (i32)ctx->capacity) luaL_error(L, "no current element to set");
  return ui_current(ctx);
}

const char* kind_label(u32 kind) { return kind == UI_KIND_CANVAS ? "canvas" : ui_kind_name(kind); }

// The current element's kind data, which must be of `kind`: taken from the
// data area on first use; null when the element was refused or the area is full.
void* kind_data(lua_State* L, ui_ctx_t* ctx, u32 kind, u32 size) {
  const ui_element_t* e = current(L, ctx);
  // The error does not return, so a null result can only mean that there is no room for data. The
  // kind setters then change nothing and raise nothing.
  if (e->kind != kind) luaL_error(L, "the current element is a %s, not a %s", kind_label(e->kind), kind_label(kind));
  return ui_kind_data(ctx, size);
}

// ---- property tables ----------------------------------------------------------------------

// Runs `apply` with the table's field `key` on top of the stack.
template <typename F>
void with_field(lua_State* L, int table, const char* key, F apply) {
  // `table` must be a positive index, as pushing the field would shift a negative one. `apply`
  // gets the field's absolute index and must pop whatever it pushes, or the pop below removes the
  // wrong value.
  lua_getfield(L, table, key);
  apply(lua_gettop(L));
  lua_pop(L, 1);
}

// The type picks the unit: w = 50 and w = "50" are pixels and clear the relative flag, w = "50%"
// stores 0.5 and sets it. An unreadable string stores 1, the full extent. A missing key changes
// neither size nor flag.
void apply_size_key(lua_State* L, int table, const char* key, f32* size, u32* flags, u32 relative_flag) {
  with_field(L, table, key, [&](int v) {
    int is_number = 0;
    const lua_Number n = lua_tonumberx(L, v, &is_number);
    if (is_number) {
      *size = (f32)n;
      *flags &= ~relative_flag;
    } else if (lua_type(L, v) == LUA_TSTRING) {
      read_fraction(L, v, 1, size);
      *flags |= relative_flag;
    }
  });
}

// A missing or non-numeric value leaves the target as it was. The scale converts units, as for
// "rot", which scripts give in degrees.
void apply_number_key(lua_State* L, int table, const char* key, f32* out, f32 scale = 1) {
  with_field(L, table, key, [&](int v) {
    int is_number = 0;
    const lua_Number n = lua_tonumberx(L, v, &is_number);
    if (is_number) *out = (f32)n * scale;
  });
}

void apply_fraction_key(lua_State* L, int table, const char* key, f32* out) {
  // The result can be ignored, because read_fraction leaves `out` alone when the key is missing or
  // of another type.
  with_field(L, table, key, [&](int v) { read_fraction(L, v, 1, out); });
}

// Only the table form works here: anchor = {"right", 0.5} gives (1, 0.5), while anchor = "right"
// is ignored. The local copy keeps a half-read pair out of the element.
void apply_place_key(lua_State* L, int table, const char* key, vec2* out) {
  with_field(L, table, key, [&](int v) {
    vec2 place;
    if (read_place_pair(L, v, 0, &place)) *out = place;
  });
}

// Keys that are absent keep their present values, so several tables can be applied in turn and the
// later one wins where they overlap.
void apply_common_props(lua_State* L, ui_ctx_t* ctx, int table) {
  ui_element_t* e = current(L, ctx);
  apply_size_key(L, table, "w", &e->size.x, &e->flags, UI_FLAG_RELATIVE_WIDTH);
  apply_size_key(L, table, "h", &e->size.y, &e->flags, UI_FLAG_RELATIVE_HEIGHT);
  apply_number_key(L, table, "x", &e->position.x);
  apply_number_key(L, table, "y", &e->position.y);
  apply_fraction_key(L, table, "scale_x", &e->scale.x);
  apply_fraction_key(L, table, "scale_y", &e->scale.y);
  apply_number_key(L, table, "rot", &e->rotation, DEGREES_TO_RADIANS);
  apply_place_key(L, table, "anchor", &e->anchor);
  apply_place_key(L, table, "align", &e->align);
  apply_place_key(L, table, "origin", &e->origin);
  with_field(L, table, "layer", [&](int v) {
    if (!lua_isinteger(L, v)) return;
    e->layer = (i32)lua_tointeger(L, v);
    // A layer from a table is absolute, so an earlier set_layer_offset must not keep its flag.
    e->flags &= ~UI_FLAG_LAYER_OFFSET;
  });
  with_field(L, table, "color", [&](int v) {
    if (is_color_table(L, v)) e->color = to_color(L, v);
  });
}

// The material of the kind data at `material` from the key "effect".
void apply_effect_key(lua_State* L, ui_ctx_t* ctx, int table, i32* material) {
  with_field(L, table, "effect", [&](int v) {
    i32 found = 0;
    if (material && read_material(L, v, ctx->renderer, &found)) *material = found;
  });
}

// Tells which extra keys the property tables of a constructor may hold. Rectangles, gradients,
// groups and videos use PROPS_COMMON, so an "effect" key in their tables is not read.
enum props_kind_t { PROPS_COMMON, PROPS_SPRITE, PROPS_TEXT, PROPS_SLICE };

void apply_kind_props(lua_State* L, ui_ctx_t* ctx, int table, props_kind_t kind) {
  // The spare record is shut out here, unlike in current(). An element without kind data skips its
  // kind keys but still gets the common ones.
  void* data = ctx->current >= 0 && ctx->current < (i32)ctx->capacity ? ui_current(ctx)->data : nullptr;
  if (!data) return;
  // The cast relies on the constructor having just pushed an element of the matching kind.
  if (kind == PROPS_SPRITE) apply_effect_key(L, ctx, table, &((ui_sprite_data_t*)data)->material);
  if (kind == PROPS_SLICE) {
    // Three- and nine-slices keep their material at different offsets.
    i32* material = ui_current(ctx)->kind == UI_KIND_THREESLICE ? &((ui_three_slice_data_t*)data)->material
                                                                : &((ui_nine_slice_data_t*)data)->material;
    apply_effect_key(L, ctx, table, material);
  }
  if (kind != PROPS_TEXT) return;
  auto* text = (ui_text_data_t*)data;
  with_field(L, table, "text_align", [&](int v) {
    if (lua_type(L, v) != LUA_TTABLE) return;
    lua_geti(L, v, 1);
    lua_geti(L, v, 2);
    // Both entries have to qualify, or neither alignment changes.
    if (is_number_or_string(L, -2) && is_number_or_string(L, -1)) {
      text->halign = text_alignment(L, -2);
      text->valign = text_alignment(L, -1);
    }
    lua_pop(L, 2);
  });
  with_field(L, table, "fit_width", [&](int v) {
    // Only true has an effect; false does not undo an earlier fit. "wrap" below takes both values.
    if (lua_type(L, v) == LUA_TBOOLEAN && lua_toboolean(L, v)) ui_text_width(ctx);
  });
  with_field(L, table, "fit_height", [&](int v) {
    if (lua_type(L, v) == LUA_TBOOLEAN && lua_toboolean(L, v)) ui_text_height(ctx);
  });
  with_field(L, table, "wrap", [&](int v) {
    if (lua_type(L, v) == LUA_TBOOLEAN) text->wrap = (u8)lua_toboolean(L, v);
  });
}

// Applies every table argument from `first` on, up to the first that is not one.
void apply_props_from(lua_State* L, ui_ctx_t* ctx, int first, props_kind_t kind) {
  // Past the last argument lua_type gives LUA_TNONE, which ends the loop as any other non-table
  // does.
  for (int i = first; lua_type(L, i) == LUA_TTABLE; ++i) {
    // Kind keys go first so that explicit sizes win over fitted ones: {fit_width = true, w = 200}
    // ends at 200.
    apply_kind_props(L, ctx, i, kind);
    apply_common_props(L, ctx, i);
  }
}

// ---- constructors -------------------------------------------------------------------------

int ctx_group(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  ui_push(ctx, nullptr, UI_KIND_GROUP);
  apply_props_from(L, ctx, 2, PROPS_COMMON);
  return 0;
}

int ctx_rect(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // The colour is optional: without one the rectangle is white and argument 2 is already the first
  // property table.
  const bool colored = is_color_table(L, 2);
  const u32 color = colored ? to_color(L, 2) : 0xFFFFFFFF;
  ui_rect(ctx, color);
  apply_props_from(L, ctx, colored ? 3 : 2, PROPS_COMMON);
  return 0;
}

int ctx_rect_gradient(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  u32 colors[4] = {};
  int n = 0, index = 2;
  // Takes every leading colour table, even beyond the four that are kept, so that a fifth is not
  // read as a property table. Afterwards index is at the first property table.
  for (; is_color_table(L, index); ++index) {
    const u32 c = to_color(L, index);
    if (n < 4) colors[n++] = c;
  }
  u32 corner[4];  // top-left, top-right, bottom-left, bottom-right
  switch (n) {
    case 0: corner[0] = corner[1] = corner[2] = corner[3] = 0xFFFFFFFF; break;
    case 1: corner[0] = corner[1] = corner[2] = corner[3] = colors[0]; break;
    // Two colours run from top to bottom; three give the upper corners one each and share the last
    // along the bottom.
    case 2: corner[0] = corner[1] = colors[0], corner[2] = corner[3] = colors[1]; break;
    case 3: corner[0] = colors[0], corner[1] = colors[1], corner[2] = corner[3] = colors[2]; break;
    default: memcpy(corner, colors, sizeof corner); break;
  }
  vertex2d_t corners[4];
  for (int i = 0; i < 4; ++i) {
    // The low bit of i is x and the next one y, matching the order of `corner`: i = 2 is (0, 1),
    // the bottom-left.
    const f32 x = (f32)(i & 1), y = (f32)(i >> 1);
    corners[i] = {x, y, 1, x, y, corner[i]};
  }
  ui_quad(ctx, corners);
  apply_props_from(L, ctx, index, PROPS_COMMON);
  return 0;
}

int ctx_sprite(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const sprite_t* sprite = read_sprite(L, 2, ctx->renderer);
  // A sprite that is not found pushes no element and raises no error, so the element before it
  // stays current. The slice constructors raise an error instead.
  if (!sprite) return 0;
  ui_sprite(ctx, sprite);
  apply_props_from(L, ctx, 3, PROPS_SPRITE);
  return 0;
}

int ctx_text(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // Numbers are accepted too and shown as their text.
  const char* text = luaL_checkstring(L, 2);
  i32 font = -1;
  // An integer is a font slot; other numbers and strings are looked up as font names.
  if (lua_isinteger(L, 3)) {
    font = (i32)lua_tointeger(L, 3);
  } else if (is_number_or_string(L, 3)) {
    font = find_by_name(L, 3, [ctx](const char* name) { return ui_lua_find_font(ctx->renderer, name); });
  } else {
    return luaL_argerror(L, 3, "");
  }
  // The script's text goes through "%s" so that percent signs in it, as in "50%", are not read as
  // conversions.
  ui_text(ctx, font, "%s", text);
  apply_props_from(L, ctx, 4, PROPS_TEXT);
  return 0;
}

int ctx_three_slice(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const sprite_t* sprite = read_sprite(L, 2, ctx->renderer);
  const i32 left = (i32)luaL_checkinteger(L, 3), right = (i32)luaL_checkinteger(L, 4);
  // Everything is checked before the push, so a failed call leaves no half-made element in the
  // tree.
  if (!sprite) return luaL_error(L, "three_slice: no such sprite");
  ui_three_slice(ctx, sprite, left, right);
  apply_props_from(L, ctx, 5, PROPS_SLICE);
  return 0;
}

int ctx_nine_slice(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const sprite_t* sprite = read_sprite(L, 2, ctx->renderer);
  i32 cuts[4];
  // Arguments 3 to 6 are the cuts, so property tables start at 7.
  for (int i = 0; i < 4; ++i) cuts[i] = (i32)luaL_checkinteger(L, 3 + i);
  if (!sprite) return luaL_error(L, "nine_slice: no such sprite");
  ui_nine_slice(ctx, sprite, cuts[0], cuts[1], cuts[2], cuts[3]);
  apply_props_from(L, ctx, 7, PROPS_SLICE);
  return 0;
}

int ctx_video(lua_State* L) {
  video_t* video = ui_lua_check_video(L, 2);
  ui_ctx_t* ctx = check_ctx(L, 1);
  if (!video) return 0;
  ui_video(ctx, video);
  ui_element_t* e = ui_current(ctx);
  // The element starts at the video's own size in pixels. This comes before the property tables so
  // that their w and h can replace it.
  e->size = {(f32)video->width, (f32)video->height};
  e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
  apply_props_from(L, ctx, 3, PROPS_COMMON);
  return 0;
}

// Limits the extent to 0 to 4096: 5000 gives 4096 and -3 gives 0.
f32 canvas_extent(f32 v) { return v > 0 ? (v < MAX_CANVAS_SIZE ? v : MAX_CANVAS_SIZE) : 0; }  // NaN gives 0

// Takes only a size, as {w, h} or as two numbers; tables after it are not read as properties.
int ctx_canvas(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const vec2 size = check_number_pair(L);
  ui_canvas(ctx, {canvas_extent(size.x), canvas_extent(size.y)});
  return 0;
}

// ---- setters ------------------------------------------------------------------------------

int ctx_set(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // Raises the error for a missing element even when no table follows.
  current(L, ctx);
  for (int i = 2; lua_type(L, i) == LUA_TTABLE; ++i) apply_common_props(L, ctx, i);
  return 0;
}

int ctx_set_tag(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  size_t length = 0;
  const char* tag = luaL_checklstring(L, 2, &length);
  ui_element_t* e = current(L, ctx);
  str_copy(e->name, tag, UI_NAME_CAPACITY);
  // The hash covers the full length of the tag, while the name is limited to its capacity.
  // ctx_find_element compares hashes and must use the same seed and length.
  e->hash = hash_bytes(0, tag, (u32)length);
  return 0;
}

int ctx_set_nav(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // Lua's truth rule applies: everything but nil and false turns it on, including 0. Calling it
  // without an argument turns it off.
  const bool on = lua_toboolean(L, 2);
  ui_element_t* e = current(L, ctx);
  e->flags = on ? e->flags | UI_FLAG_NAVIGABLE : e->flags & ~UI_FLAG_NAVIGABLE;
  return 0;
}

int ctx_set_size(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // The arguments are read before the element is touched, an order the setters share, so a bad
  // argument leaves the element unchanged.
  const vec2 size = check_number_pair(L);
  ui_element_t* e = current(L, ctx);
  e->size = size;
  // The size is now in pixels; with the flags left on, it would be taken for fractions.
  e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
  return 0;
}

int ctx_set_size_percent(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  vec2 size;
  // set_size_percent("25%", 1) and set_size_percent({"25%", 1}) both give (0.25, 1). Plain numbers
  // are already fractions, so 25 means 25 times, not 25 percent.
  if (!read_fraction_pair(L, 2, 1, &size)) size = {check_fraction(L, 2, 1), check_fraction(L, 3, 1)};
  ui_element_t* e = current(L, ctx);
  e->size = size;
  e->flags |= UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT;
  return 0;
}

// Changes the value and the flag of one axis only, so a width in pixels can go with a relative
// height.
int set_extent(lua_State* L, int axis, bool relative) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const f32 value = relative ? check_fraction(L, 2, 1) : (f32)luaL_checknumber(L, 2);
  ui_element_t* e = current(L, ctx);
  const u32 flag = axis == 0 ? UI_FLAG_RELATIVE_WIDTH : UI_FLAG_RELATIVE_HEIGHT;
  (axis == 0 ? e->size.x : e->size.y) = value;
  e->flags = relative ? e->flags | flag : e->flags & ~flag;
  return 0;
}

int ctx_set_width(lua_State* L) { return set_extent(L, 0, false); }
int ctx_set_width_percent(lua_State* L) { return set_extent(L, 0, true); }
int ctx_set_height(lua_State* L) { return set_extent(L, 1, false); }
int ctx_set_height_percent(lua_State* L) { return set_extent(L, 1, true); }

// align, anchor and origin: a table of two horizontal places, or a
// horizontal and a vertical place.
vec2 check_places(lua_State* L, f32 table_fallback) {
  vec2 v;
  if (read_place_pair(L, 2, table_fallback, &v)) return v;
  // Only this form knows top and bottom, for its second argument. Its unreadable strings become 0,
  // whatever table_fallback is.
  return {check_place(L, 2, HORIZONTAL_WORDS, 0), check_place(L, 3, VERTICAL_WORDS, 0)};
}

// The pointer to member lets align, anchor and origin share one setter. The places are read first,
// so an argument error writes nothing.
int set_places(lua_State* L, vec2 ui_element_t::*field, f32 table_fallback) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const vec2 v = check_places(L, table_fallback);
  current(L, ctx)->*field = v;
  return 0;
}

int ctx_set_align(lua_State* L) { return set_places(L, &ui_element_t::align, 0); }
int ctx_set_anchor(lua_State* L) { return set_places(L, &ui_element_t::anchor, 0); }
// An unreadable string inside a table means the middle for the origin, but 0 for align and anchor.
int ctx_set_origin(lua_State* L) { return set_places(L, &ui_element_t::origin, 0.5f); }

int ctx_set_position(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const vec2 position = check_number_pair(L);
  current(L, ctx)->position = position;
  return 0;
}

int ctx_set_x(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const f32 x = (f32)luaL_checknumber(L, 2);
  current(L, ctx)->position.x = x;
  return 0;
}

int ctx_set_y(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const f32 y = (f32)luaL_checknumber(L, 2);
  current(L, ctx)->position.y = y;
  return 0;
}

int ctx_set_scale(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  vec2 scale;
  if (!read_fraction_pair(L, 2, 1, &scale)) {
    scale.x = check_fraction(L, 2, 1);
    // One value scales both axes: set_scale("50%") gives (0.5, 0.5). An explicit nil counts as
    // missing.
    scale.y = lua_isnoneornil(L, 3) ? scale.x : check_fraction(L, 3, 1);
  }
  current(L, ctx)->scale = scale;
  return 0;
}

int set_scale_axis(lua_State* L, int axis) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const f32 v = check_fraction(L, 2, 1);
  ui_element_t* e = current(L, ctx);
  (axis == 0 ? e->scale.x : e->scale.y) = v;
  return 0;
}

int ctx_set_scale_x(lua_State* L) { return set_scale_axis(L, 0); }
int ctx_set_scale_y(lua_State* L) { return set_scale_axis(L, 1); }

// The element stores radians; `unit` converts the argument, so 90 with the degree factor becomes
// about 1.5708.
int set_rotation(lua_State* L, f32 unit) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const f32 v = (f32)luaL_checknumber(L, 2) * unit;
  current(L, ctx)->rotation = v;
  return 0;
}

int ctx_set_rotation(lua_State* L) { return set_rotation(L, 1); }
int ctx_set_rotation_degrees(lua_State* L) { return set_rotation(L, DEGREES_TO_RADIANS); }

// Absolute layer and offset share one field, and the flag says which it holds. The last of the two
// setters called therefore decides.
int set_layer(lua_State* L, bool offset) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const i32 layer = (i32)luaL_checkinteger(L, 2);
  ui_element_t* e = current(L, ctx);
  e->layer = layer;
  e->flags = offset ? e->flags | UI_FLAG_LAYER_OFFSET : e->flags & ~UI_FLAG_LAYER_OFFSET;
  return 0;
}

int ctx_set_layer(lua_State* L) { return set_layer(L, false); }
int ctx_set_layer_offset(lua_State* L) { return set_layer(L, true); }

u32 check_color(lua_State* L, int index) {
  // Raises an error where ctx_rect would fall back to white, since a colour setter without a
  // colour has nothing to write.
  if (!is_color_table(L, index)) luaL_argerror(L, index, "");
  return to_color(L, index);
}

int ctx_set_color(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const u32 color = check_color(L, 2);
  current(L, ctx)->color = color;
  return 0;
}

int ctx_set_render_queue(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  ui_element_t* e = current(L, ctx);
  // The script passes no queue: the element is given the context's own. When the context has none
  // the flag is cleared, so that no null queue is marked as the element's own.
  e->render_queue = ctx->render_queue;
  e->flags = ctx->render_queue ? e->flags | UI_FLAG_OWN_RENDER_QUEUE : e->flags & ~UI_FLAG_OWN_RENDER_QUEUE;
  return 0;
}

// ---- kind setters -------------------------------------------------------------------------

template <typename D>
D* data_of(lua_State* L, ui_ctx_t* ctx, u32 kind) {
  return (D*)kind_data(L, ctx, kind, (u32)sizeof(D));
}

int ctx_text_set_effect(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // An index or a name. It is resolved first, so a bad argument is reported before a wrong element
  // kind.
  const i32 material = check_material(L, 2, ctx->renderer);
  if (auto* d = data_of<ui_text_data_t>(L, ctx, UI_KIND_TEXT)) d->material = material;
  return 0;
}

int ctx_text_set_align(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // text_alignment would read a missing argument as the centre, so these checks make both words
  // compulsory.
  luaL_argcheck(L, is_number_or_string(L, 2), 2, "");
  luaL_argcheck(L, is_number_or_string(L, 3), 3, "");
  const u32 h = text_alignment(L, 2), v = text_alignment(L, 3);
  if (auto* d = data_of<ui_text_data_t>(L, ctx, UI_KIND_TEXT)) d->halign = h, d->valign = v;
  return 0;
}

int ctx_text_set_wrap(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  luaL_checktype(L, 2, LUA_TBOOLEAN);
  const u8 wrap = (u8)lua_toboolean(L, 2);
  if (auto* d = data_of<ui_text_data_t>(L, ctx, UI_KIND_TEXT)) d->wrap = wrap;
  return 0;
}

int ctx_text_fit_width(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // Called for its checks alone: it raises an error for an element that is not text, where
  // ui_text_width would quietly return 0.
  data_of<ui_text_data_t>(L, ctx, UI_KIND_TEXT);
  lua_pushnumber(L, ui_text_width(ctx));
  return 1;
}

int ctx_text_fit_height(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // Raises the kind error, as in ctx_text_fit_width.
  data_of<ui_text_data_t>(L, ctx, UI_KIND_TEXT);
  lua_pushnumber(L, ui_text_height(ctx));
  return 1;
}

int ctx_sprite_set_effect(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const i32 material = check_material(L, 2, ctx->renderer);
  if (auto* d = data_of<ui_sprite_data_t>(L, ctx, UI_KIND_SPRITE)) d->material = material;
  return 0;
}

int ctx_sprite_set_crop(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  i32 crop[4];
  // Arguments 2 to 5, all read before the element's data is touched.
  for (int i = 0; i < 4; ++i) crop[i] = (i32)luaL_checkinteger(L, 2 + i);
  if (auto* d = data_of<ui_sprite_data_t>(L, ctx, UI_KIND_SPRITE)) {
    memcpy(d->crop, crop, sizeof crop);
    // Marks the four numbers as set, so it belongs with the copy above.
    d->flags |= UI_SPRITE_CROP;
  }
  return 0;
}

int ctx_sprite_set_hflip(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // Needs a real boolean, unlike set_nav, which goes by truth.
  luaL_checktype(L, 2, LUA_TBOOLEAN);
  const u8 flip = (u8)lua_toboolean(L, 2);
  if (auto* d = data_of<ui_sprite_data_t>(L, ctx, UI_KIND_SPRITE)) d->flip_x = flip;
  return 0;
}

int ctx_quad_set_effect(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const i32 material = check_material(L, 2, ctx->renderer);
  if (auto* d = data_of<ui_quad_data_t>(L, ctx, UI_KIND_QUAD)) d->material = material;
  return 0;
}

int ctx_rect_set_border(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const u32 color = check_color(L, 2);
  const f32 thickness = (f32)luaL_checknumber(L, 3);
  // The placement may be left out and is then centred, while colour and thickness are required.
  const i32 offset = border_placement(L, 4);
  if (auto* d = data_of<ui_quad_data_t>(L, ctx, UI_KIND_QUAD)) {
    d->border_color = color;
    d->border_thickness = thickness;
    d->border_offset = offset;
  }
  return 0;
}

int ctx_rect_set_border_color(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const u32 color = check_color(L, 2);
  if (auto* d = data_of<ui_quad_data_t>(L, ctx, UI_KIND_QUAD)) d->border_color = color;
  return 0;
}

int ctx_rect_set_border_thickness(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const f32 thickness = (f32)luaL_checknumber(L, 2);
  if (auto* d = data_of<ui_quad_data_t>(L, ctx, UI_KIND_QUAD)) d->border_thickness = thickness;
  return 0;
}

int ctx_rect_set_border_offset(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const i32 offset = border_placement(L, 2);
  if (auto* d = data_of<ui_quad_data_t>(L, ctx, UI_KIND_QUAD)) d->border_offset = offset;
  return 0;
}

int ctx_canvas_set_effect(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const i32 material = check_material(L, 2, ctx->renderer);
  if (auto* d = data_of<ui_canvas_data_t>(L, ctx, UI_KIND_CANVAS)) d->material = (u32)material;
  return 0;
}

// ---- scopes -------------------------------------------------------------------------------

int ctx_children_begin(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // Without a current element the new level would have no parent.
  if (ctx->current < 0) return luaL_error(L, "children_begin: no element to open");
  ui_children_begin(ctx);
  return 0;
}

// Closing the root's level (depth 1) would leave the tree without a parent.
int ctx_children_end(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  if (ctx->depth < 2) return luaL_error(L, "children_end without children_begin");
  ui_children_end(ctx);
  return 0;
}

// Opens two levels: the children of the canvas, and inside them those of a group that has the
// canvas's size and draws into its list. Scripts must close both with canvas_children_end.
int ctx_canvas_children_begin(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const ui_element_t* canvas = current(L, ctx);
  if (canvas->kind != UI_KIND_CANVAS) {
    return luaL_error(L, "the current element is a %s, not a canvas", kind_label(canvas->kind));
  }
  const auto* d = (const ui_canvas_data_t*)canvas->data;
  // Size and list are taken before the push below makes the group the current element.
  const vec2 size = d ? d->size : canvas->size;
  render_list_t* list = d ? d->list : nullptr;
  ui_children_begin(ctx);
  ui_push(ctx, nullptr, UI_KIND_GROUP);
  ui_element_t* group = ui_current(ctx);
  group->size = size;
  group->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
  // Without a list the group gets the context's queue, and its flag is cleared because that queue
  // is not its own.
  group->render_queue = list ? list : ctx->render_queue;
  group->flags = list ? group->flags | UI_FLAG_OWN_RENDER_QUEUE : group->flags & ~UI_FLAG_OWN_RENDER_QUEUE;
  ui_children_begin(ctx);
  return 0;
}

int ctx_canvas_children_end(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  // The root's level and the two opened by canvas_children_begin make 3, so a smaller depth cannot
  // hold a matching begin.
  if (ctx->depth < 3) return luaL_error(L, "canvas_children_end without canvas_children_begin");
  ui_children_end(ctx);
  ui_children_end(ctx);
  return 0;
}

// ---- queries ------------------------------------------------------------------------------

int ctx_find_element(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  size_t length = 0;
  const char* name = luaL_checklstring(L, 2, &length);
  // The same hash as in ctx_set_tag, so a tag is found even if its stored name was shortened.
  const u32 id = hash_bytes(0, name, (u32)length);
  i32 found = -1;
  // Stops at the first match, so of several elements with the same tag the one with the lowest
  // index is returned; -1 means none.
  for (u32 i = 0; i < ctx->count && found < 0; ++i) {
    if (ctx->elements[i].hash == id) found = (i32)i;
  }
  lua_pushinteger(L, found);
  return 1;
}

int ctx_find_element_at_point(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const i32 x = (i32)luaL_checkinteger(L, 2), y = (i32)luaL_checkinteger(L, 3);
  // Packs the point with x in the low half and y in the high half. The step through u32 keeps a
  // negative x from spreading its sign into y: (-1, 2) becomes 0x00000002FFFFFFFF.
  lua_pushinteger(L, ui_find_element_at_point(ctx, (u64)(u32)x | (u64)(u32)y << 32));
  return 1;
}

int ctx_navigate(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const i32 from = (i32)luaL_checkinteger(L, 2);
  luaL_argcheck(L, is_number_or_string(L, 3), 3, "");
  const i32 dir = direction(L, 3);
  // Both are optional and default to 0.
  const f32 lane = (f32)luaL_optnumber(L, 4, 0), distance = (f32)luaL_optnumber(L, 5, 0);
  lua_pushinteger(L, ui_navigate(ctx, from, dir, lane, distance));
  return 1;
}

// The transform record of the element at argument 2, or null when the index
// is out of range (the root's record is never written and reads as zeros).
const ui_transform_t* transform_at(lua_State* L, ui_ctx_t* ctx) {
  const lua_Integer i = luaL_checkinteger(L, 2);
  // Indices count from 0, as find_element returns them, and its -1 gives null here. The comparison
  // is made in Lua's integer width, before any narrowing could bring a huge index into range.
  return i >= 0 && i < (lua_Integer)ctx->count ? &ctx->transforms[i] : nullptr;
}

int ctx_get_tag(lua_State* L) {
  ui_ctx_t* ctx = check_ctx(L, 1);
  const lua_Integer i = luaL_checkinteger(L, 2);
  // An index out of range gives an empty string rather than an error, so the result of
  // find_element can be passed on unchecked.
  lua_pushstring(L, i >= 0 && i < (lua_Integer)ctx->count ? ctx->elements[i].name : "");
  return 1;
}

int push_pair(lua_State* L, const ui_transform_t* t, vec2 ui_transform_t::*field) {
  // A null transform reads as (0, 0), so the script gets two numbers either way.
  const vec2 v = t ? t->*field : vec2{0, 0};
  lua_pushnumber(L, v.x);
  lua_pushnumber(L, v.y);
  return 2;
}

int ctx_get_size(lua_State* L) { return push_pair(L, transform_at(L, check_ctx(L, 1)), &ui_transform_t::size); }
int ctx_get_position(lua_State* L) { return push_pair(L, transform_at(L, check_ctx(L, 1)), &ui_transform_t::position); }
int ctx_get_scale(lua_State* L) { return push_pair(L, transform_at(L, check_ctx(L, 1)), &ui_transform_t::world_scale); }

int ctx_get_rotation(lua_State* L) {
  const ui_transform_t* t = transform_at(L, check_ctx(L, 1));
  lua_pushnumber(L, t ? t->rotation : 0);
  return 1;
}

// Returns five numbers in this order: x, y, scale x, scale y, rotation.
int ctx_get_transform(lua_State* L) {
  const ui_transform_t* t = transform_at(L, check_ctx(L, 1));
  push_pair(L, t, &ui_transform_t::position);
  push_pair(L, t, &ui_transform_t::world_scale);
  lua_pushnumber(L, t ? t->rotation : 0);
  return 5;
}

// The names scripts call. text_set_color and sprite_set_color are the general set_color and so do
// not check the element's kind. The null pair at the end closes the list, as luaL_Reg arrays
// require.
const luaL_Reg CTX_METHODS[] = {
    {"group", ctx_group},
    {"rect", ctx_rect},
    {"rect_gradient", ctx_rect_gradient},
    {"sprite", ctx_sprite},
    {"text", ctx_text},
    {"three_slice", ctx_three_slice},
    {"nine_slice", ctx_nine_slice},
    {"video", ctx_video},
    {"canvas", ctx_canvas},
    {"set", ctx_set},
    {"set_tag", ctx_set_tag},
    {"set_nav", ctx_set_nav},
    {"set_size", ctx_set_size},
    {"set_size_percent", ctx_set_size_percent},
    {"set_width", ctx_set_width},
    {"set_width_percent", ctx_set_width_percent},
    {"set_height", ctx_set_height},
    {"set_height_percent", ctx_set_height_percent},
    {"set_align", ctx_set_align},
    {"set_anchor", ctx_set_anchor},
    {"set_origin", ctx_set_origin},
    {"set_position", ctx_set_position},
    {"set_x", ctx_set_x},
    {"set_y", ctx_set_y},
    {"set_scale", ctx_set_scale},
    {"set_scale_x", ctx_set_scale_x},
    {"set_scale_y", ctx_set_scale_y},
    {"set_rotation", ctx_set_rotation},
    {"set_rotation_degrees", ctx_set_rotation_degrees},
    {"set_layer", ctx_set_layer},
    {"set_layer_offset", ctx_set_layer_offset},
    {"set_color", ctx_set_color},
    {"text_set_color", ctx_set_color},
    {"sprite_set_color", ctx_set_color},
    {"set_render_queue", ctx_set_render_queue},
    {"text_set_effect", ctx_text_set_effect},
    {"text_set_align", ctx_text_set_align},
    {"text_set_wrap", ctx_text_set_wrap},
    {"text_fit_width", ctx_text_fit_width},
    {"text_fit_height", ctx_text_fit_height},
    {"sprite_set_effect", ctx_sprite_set_effect},
    {"sprite_set_crop", ctx_sprite_set_crop},
    {"sprite_set_hflip", ctx_sprite_set_hflip},
    {"quad_set_effect", ctx_quad_set_effect},
    {"rect_set_border", ctx_rect_set_border},
    {"rect_set_border_color", ctx_rect_set_border_color},
    {"rect_set_border_thickness", ctx_rect_set_border_thickness},
    {"rect_set_border_offset", ctx_rect_set_border_offset},
    {"canvas_set_effect", ctx_canvas_set_effect},
    {"children_begin", ctx_children_begin},
    {"children_end", ctx_children_end},
    {"canvas_children_begin", ctx_canvas_children_begin},
    {"canvas_children_end", ctx_canvas_children_end},
    {"find_element", ctx_find_element},
    {"find_element_at_point", ctx_find_element_at_point},
    {"navigate", ctx_navigate},
    {"get_tag", ctx_get_tag},
    {"get_size", ctx_get_size},
    {"get_position", ctx_get_position},
    {"get_scale", ctx_get_scale},
    {"get_rotation", ctx_get_rotation},
    {"get_transform", ctx_get_transform},
    {nullptr, nullptr},
};

}  // namespace

// Uses the same type name that check_ctx tests for, so the two must stay in step.
void ui_lua_register_ctx(lua_State* L) { ui_lua_register_type(L, UI_CTX_TYPE, CTX_METHODS); }
