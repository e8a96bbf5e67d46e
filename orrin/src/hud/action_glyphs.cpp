// The action glyphs: which device the players used last, and every font's
// aliases from action and generic pad names to that device's glyphs.
#include "hud/action_glyphs.h"

#include <string.h>

#include "core/hash.h"
#include "draw/draw.h"
#include "input/input.h"
#include "menus/menus.h"
#include "render2d/render2d.h"
#include "state/game_state.h"
#include "text/font.h"

namespace {

// The generic pad names and, in the same order, the three pad sets' glyphs.
const char* const k_pad_names[GLYPH_PAD_NAMES] = {
    "gp_button_face_down", "gp_button_face_right", "gp_button_face_left", "gp_button_face_up",
    "gp_button_l1",        "gp_button_r1",         "gp_button_l2",        "gp_button_r2",
    "gp_button_select",    "gp_button_start",      "gp_button_l3",        "gp_button_r3",
    "gp_dpad_up",          "gp_dpad_down",         "gp_dpad_left",        "gp_dpad_right",
    "gp_left_analog_up",   "gp_left_analog_down",  "gp_left_analog_left", "gp_left_analog_right",
    "gp_right_analog_up",  "gp_right_analog_down", "gp_right_analog_left", "gp_right_analog_right",
    "gp_button_accept",    "gp_button_cancel",
};
// Row order has to match k_pad_names, since one index picks the generic name and its glyph. The
// last two entries repeat the A and B glyphs, because accept and cancel are looked up separately
// from the face buttons.
const char* const k_xbox[GLYPH_PAD_NAMES] = {
    "xboxone_button_a",         "xboxone_button_b",          "xboxone_button_x",          "xboxone_button_y",
    "xboxone_button_lb",        "xboxone_button_rb",         "xboxone_button_lt",         "xboxone_button_rt",
    "xboxone_button_view",      "xboxone_button_menu",       "xboxone_button_l3",         "xboxone_button_r3",
    "xboxone_dpad_up",          "xboxone_dpad_down",         "xboxone_dpad_left",         "xboxone_dpad_right",
    "xboxone_left_analog_up",   "xboxone_left_analog_down",  "xboxone_left_analog_left",  "xboxone_left_analog_right",
    "xboxone_right_analog_up",  "xboxone_right_analog_down", "xboxone_right_analog_left", "xboxone_right_analog_right",
    "xboxone_button_a",         "xboxone_button_b",
};
const char* const k_playstation[GLYPH_PAD_NAMES] = {
    "ps5_button_cross",       "ps5_button_circle",       "ps5_button_square",       "ps5_button_triangle",
    "ps5_button_l1",          "ps5_button_r1",           "ps5_button_l2",           "ps5_button_r2",
    "ps5_button_touch_pad",   "ps5_button_options",      "ps5_button_l3",           "ps5_button_r3",
    "ps5_dpad_up",            "ps5_dpad_down",           "ps5_dpad_left",           "ps5_dpad_right",
    "ps5_left_analog_up",     "ps5_left_analog_down",    "ps5_left_analog_left",    "ps5_left_analog_right",
    "ps5_right_analog_up",    "ps5_right_analog_down",   "ps5_right_analog_left",   "ps5_right_analog_right",
    "ps5_button_cross",       "ps5_button_circle",
};
// Here accept and cancel do not follow the face positions of the other two sets: index 0 (face
// down) is the B glyph while index 24 (accept) is the A glyph. With this set "menu_accept" draws A
// and "game_jump", which uses FACE_DOWN, draws B.
const char* const k_switch[GLYPH_PAD_NAMES] = {
    "switch_button_b",          "switch_button_a",           "switch_button_y",          "switch_button_x",
    "switch_button_l",          "switch_button_r",           "switch_button_zl",         "switch_button_zr",
    "switch_button_minus",      "switch_button_plus",        "switch_button_l3",         "switch_button_r3",
    "switch_dpad_up",           "switch_dpad_down",          "switch_dpad_left",         "switch_dpad_right",
    "switch_left_analog_up",    "switch_left_analog_down",   "switch_left_analog_left",  "switch_left_analog_right",
    "switch_right_analog_up",   "switch_right_analog_down",  "switch_right_analog_left", "switch_right_analog_right",
    "switch_button_a",          "switch_button_b",
};
// Indexed by GLYPH_SET_*, so the order must stay Xbox, PlayStation, Switch.
const char* const* const k_pad_sets[3] = {k_xbox, k_playstation, k_switch};

// Indices into the pad sets.
enum : u8 {
  // The values are positions in k_pad_names and in each set, running from FACE_DOWN = 0 to CANCEL
  // = 25. A name inserted in the tables needs its enumerator at the same place, or every later
  // action shows the wrong button.
  FACE_DOWN = 0, FACE_RIGHT, FACE_LEFT, FACE_UP, L1, R1, L2, R2, SELECT, START, L3, R3,
  DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT, LS_UP, LS_DOWN, LS_LEFT, LS_RIGHT,
  RS_UP, RS_DOWN, RS_LEFT, RS_RIGHT, ACCEPT, CANCEL,
};

struct action_t {
  const char* name;
  const char* key;  // the keyboard glyph
  u8 pad;           // index into the pad set
};
// Several actions may share a key or a button, as only the action names are used as alias names.
// The array size is fixed by GLYPH_ACTIONS: a missing row would still compile and leave null names
// for glyph_ids to hash.
const action_t k_actions[GLYPH_ACTIONS] = {
    {"menu_up", "kb_up", DPAD_UP},
    {"menu_down", "kb_down", DPAD_DOWN},
    {"menu_left", "kb_left", DPAD_LEFT},
    {"menu_right", "kb_right", DPAD_RIGHT},
    {"menu_accept", "kb_enter", ACCEPT},
    {"menu_cancel", "kb_escape", CANCEL},
    {"menu_secondary", "kb_rightshift", FACE_LEFT},
    {"menu_tertiary", "kb_backslash", FACE_UP},
    {"menu_quaternary", "kb_backspace", SELECT},
    {"menu_tab_left", "kb_openbrace", L1},
    {"menu_tab_right", "kb_closebrace", R1},
    {"menu_save", "kb_space", R2},
    {"menu_delete", "kb_delete", FACE_UP},
    {"menu_scroll_up", "kb_pageup", RS_UP},
    {"menu_scroll_down", "kb_pagedown", RS_DOWN},
    {"gallery_pan_up", "kb_w", RS_UP},
    {"gallery_pan_down", "kb_s", RS_DOWN},
    {"gallery_pan_left", "kb_a", RS_LEFT},
    {"gallery_pan_right", "kb_d", RS_RIGHT},
    {"gallery_zoom_in", "kb_equals", R2},
    {"gallery_zoom_out", "kb_minus", L2},
    {"gallery_toggle_caption", "kb_leftshift", FACE_LEFT},
    {"video_play", "kb_space", ACCEPT},
    {"video_pause", "kb_space", ACCEPT},
    {"video_skip_back_slow", "kb_left", L1},
    {"video_skip_back_fast", "kb_j", L2},
    {"video_skip_forward_slow", "kb_right", R1},
    {"video_skip_forward_fast", "kb_l", R2},
    {"video_subtitles", "kb_leftshift", FACE_UP},
    {"replay_play", "kb_leftshift", FACE_LEFT},
    {"replay_pause", "kb_space", ACCEPT},
    {"replay_skip_back_slow", "kb_left", L2},
    {"replay_skip_back_fast", "kb_j", L2},
    {"replay_skip_forward_slow", "kb_right", R2},
    {"replay_skip_forward_fast", "kb_l", R2},
    {"game_rewind", "kb_q", L1},
    {"game_menu", "kb_escape", R1},
    {"game_up", "kb_up", DPAD_UP},
    {"game_right", "kb_right", DPAD_RIGHT},
    {"game_down", "kb_down", DPAD_DOWN},
    {"game_left", "kb_left", DPAD_LEFT},
    {"game_attack", "kb_c", FACE_LEFT},
    {"game_dodge", "kb_x", FACE_RIGHT},
    {"game_super", "kb_z", FACE_UP},
    {"game_jump", "kb_space", FACE_DOWN},
};

// Stays within 0 to 2, because action_glyphs_set_pad_set refuses other values;
// action_glyphs_register indexes with it unchecked.
i32 s_pad_set = GLYPH_SET_XBOX;

// The name identifiers of the tables above, hashed once.
struct glyph_ids_t {
  u32 actions[GLYPH_ACTIONS], keys[GLYPH_ACTIONS];
  u32 pad_names[GLYPH_PAD_NAMES];
  u32 sets[3][GLYPH_PAD_NAMES];
};
const glyph_ids_t& glyph_ids() {
  // Built on the first call and constant afterwards. The struct starts uninitialised, so the loops
  // below must fill every element.
  static const glyph_ids_t ids = [] {
    glyph_ids_t t;
    for (i32 a = 0; a < GLYPH_ACTIONS; ++a) {
      t.actions[a] = hash_name(k_actions[a].name);
      t.keys[a] = hash_name(k_actions[a].key);
    }
    for (i32 i = 0; i < GLYPH_PAD_NAMES; ++i) {
      t.pad_names[i] = hash_name(k_pad_names[i]);
      for (i32 set = 0; set < 3; ++set) t.sets[set][i] = hash_name(k_pad_sets[set][i]);
    }
    return t;
  }();
  return ids;
}

// Looks at the held state of the keys, so a key kept down counts on each update and not just on
// the one where it was pressed.
bool any_key_down() {
  for (u8 key : s_input->keys) {
    if (key) return true;
  }
  return false;
}

bool any_pad_active() {
  // Capped so that the loop never asks for a pad beyond INPUT_PAD_COUNT. A count of zero or less
  // skips the loop and reports no activity.
  const i32 pads = s_input->allocated_count < INPUT_PAD_COUNT ? s_input->allocated_count : INPUT_PAD_COUNT;
  for (i32 i = 0; i < pads; ++i) {
    if (input_pad_has_activity((u32)i)) return true;
  }
  return false;
}

}  // namespace

glyph_state_t s_glyph_state;
void* s_glyph_tracker = &s_glyph_state;

void glyph_tracker_init() {
  // Filled by position, so the order of the fields in glyph_state_t matters: keyboard, refresh and
  // follow start at 1, the four activity flags at 0.
  s_glyph_state = glyph_state_t{1, 1, 0, 0, 0, 0, 1};
  s_pad_set = GLYPH_SET_XBOX;
}

// A null tracker means s_glyph_state. The registration started from here reads the keyboard flag
// from s_glyph_state, whichever tracker was passed.
void input_device_changed(void* tracker) {
  glyph_state_t* g = tracker ? (glyph_state_t*)tracker : &s_glyph_state;
  // Without an input snapshot nothing is touched, so a requested refresh stays pending for a later
  // update.
  if (!s_input) return;
  // Saved before the two current flags are overwritten below.
  g->any_key_down_before = g->any_key_down;
  g->any_pad_active_before = g->any_pad_active;
  g->any_key_down = any_key_down();
  g->any_pad_active = any_pad_active();
  bool changed = false;
  // At most one switch happens per update. With no pad connected any_pad_active is 0, so the
  // keyboard choice forced by the second branch holds until a pad reports activity.
  if (g->keyboard && g->any_pad_active) {
    g->keyboard = 0;
    changed = true;
  } else if (!g->keyboard && (s_input->allocated_count <= 0 || g->any_key_down)) {
    g->keyboard = 1;
    changed = true;
  }
  // While not following, the keyboard flag still tracks the device, but the fonts keep their
  // aliases until something else sets refresh.
  if (changed && g->follow) g->refresh = 1;
  if (g->refresh) {
    action_glyphs_register();
    g->refresh = 0;
  }
}

void action_glyphs_register() {
  render2d_t* r = s_draw.renderer;
  if (!r) return;
  const glyph_ids_t& ids = glyph_ids();
  // Needed in keyboard mode too, as the generic pad names always point at the pad set.
  const u32* pads = ids.sets[s_pad_set];
  u32 targets[GLYPH_ACTIONS];
  // Resolved once, since the targets are the same for every font. For "menu_accept" the keyboard
  // gives kb_enter; with the PlayStation set, index 24 gives ps5_button_cross.
  for (i32 a = 0; a < GLYPH_ACTIONS; ++a) targets[a] = s_glyph_state.keyboard ? ids.keys[a] : pads[k_actions[a].pad];
  for (u32 slot = 0; slot < RENDER_FONT_SLOTS; ++slot) {
    font_t* font = font_get(r, slot);
    if (!font) continue;
    // Clearing first keeps the previous device's aliases from staying beside the new ones.
    font_clear_glyph_aliases(font);
    for (i32 a = 0; a < GLYPH_ACTIONS; ++a) font_add_glyph_alias_id(font, ids.actions[a], targets[a]);
    for (i32 i = 0; i < GLYPH_PAD_NAMES; ++i) font_add_glyph_alias_id(font, ids.pad_names[i], pads[i]);
  }
}

void action_glyphs_set_pad_set(i32 set) {
  if (set < GLYPH_SET_XBOX || set > GLYPH_SET_SWITCH) return;
  // Translates GLYPH_SET_* to the settings' own numbering: Xbox 0 becomes 3, PlayStation 1 becomes
  // 2, Switch 2 becomes 0. The two numberings must not be mixed, as s_pad_set is the array index.
  static const i32 k_glyph_sets[3] = {3, 2, 0};  // the settings' numbers of the three sets
  s_pad_set = set;
  s_glyph_set = k_glyph_sets[set];
  // Set whichever device is in use, because the generic pad names change with the set even while
  // the actions show keys.
  s_glyph_state.refresh = 1;
}

// Only sets the flag; the call itself neither registers aliases nor requests a registration.
void glyph_refresh_hold() { s_glyph_state.follow = 1; }

void glyph_tracker_reset_to_pad() {
  // Later device changes then no longer register by themselves, while the refresh requested below
  // is still carried out, as input_device_changed checks it without regard to follow.
  s_glyph_state.follow = 0;
  s_glyph_state.keyboard = 0;
  s_glyph_state.refresh = 1;
}
