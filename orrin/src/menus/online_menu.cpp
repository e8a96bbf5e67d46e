// The online menu of mode 7: quick match and invite start a session; then
// a status screen follows the session's lobby state, lets the player leave
// the lobby or open the invitation overlay as an invite host, and shows the
// error a session ended with.
#include <stdio.h>
#include <string.h>

#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "input/input.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menu_sound.h"
#include "menus/menus.h"
#include "net/net_protocol.h"
#include "online/netplay_session.h"
#include "opt/locale/locale.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

online_menu_state_t s_online_menu;

namespace {

// Indices into items. The four action rows must stay ahead of ROW_FRAME_DELAY, since the loops
// over single-value rows stop there.
enum : i32 { ROW_QUICK_MATCH, ROW_INVITE, ROW_DEBUG_ROLLNET, ROW_SYNC_TEST, ROW_FRAME_DELAY, ROW_PREDICTION };

const char* const k_numbers[9] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};

i32 held_to(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

void label(online_menu_item_t* item, const char* text) { snprintf(item->label, sizeof item->label, "%s", text); }

// Turns the two settings into list indices: a delay of -1 becomes 0 and a delay of 2 becomes 3,
// while prediction maps directly. Clamping keeps each index inside its 10 or 9 values and leaves
// the setting itself unchanged.
void rows_from_settings(online_menu_state_t* m) {
  m->items[ROW_FRAME_DELAY].value = held_to(s_net_frame_delay + 1, 0, 9);
  m->items[ROW_PREDICTION].value = held_to(s_net_max_prediction, 0, 8);
}

void set_phase(online_menu_state_t* m, i32 phase) {
  m->phase = phase;
  m->phase_frames = 0;
}

// Starts a session for the device that last accepted and moves to the status screen. The sync-test
// flag is set first, so that it is in place when the session starts.
void start(online_menu_state_t* m, u32 kind) {
  if (kind == NETPLAY_KIND_SYNC_TEST) s_netplay_sync_test = 1;
  netplay_session_start(m->accept_device, kind);
  set_phase(m, 1);
}

bool in_lobby_state(u32 state) { return s_netplay && s_netplay->lobby_state == state; }

// Shared by the invite hint and the invite press. The null test comes first because it guards the
// reads after it.
bool invite_host_in_lobby() {
  return s_netplay && s_netplay->kind == NETPLAY_KIND_INVITE && s_netplay->lobby_state == NETPLAY_LOBBY_WAITING &&
         netplay_is_host();
}

// Steps over hidden rows. selected indexes items while row counts visible ones: with rows 2 and 3
// hidden and 4 shown, a step down from index 1 gives selected 4 but row 2. With no visible row
// that way, nothing changes and no sound plays.
void move(online_menu_state_t* m, i32 step) {
  i32 i = m->selected + step;
  while (i >= 0 && i < ONLINE_MENU_ROWS && !m->items[i].visible) i += step;
  if (i < 0 || i >= ONLINE_MENU_ROWS) return;
  m->selected = i;
  m->row += step;
  menu_sound_play("sfx_ui_cursor");
}

// Moves a list row's value without wrapping and writes it straight to the setting. Action rows
// have a count of 1, so the count test turns them away.
void change(online_menu_state_t* m, i32 step) {
  online_menu_item_t& item = m->items[m->selected];
  const i32 next = item.value + step;
  if (item.count < 3 || next < 0 || next >= item.count) return;
  item.value = next;
  menu_sound_play("sfx_ui_toggle");
  // The reverse of rows_from_settings: index 0 stores -1, index 3 stores 2.
  if (m->selected == ROW_FRAME_DELAY) s_net_frame_delay = next - 1;
  if (m->selected == ROW_PREDICTION) s_net_max_prediction = next;
}

void input_step(online_menu_state_t* m) {
  // open_frames rises at the end of an update, so the first six updates after entry (0 to 5)
  // ignore all presses.
  if (m->open_frames <= 5) return;
  menu_edges_t e = {};
  menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_ONLY);
  const bool super = menu_key_pressed(INPUT_KEY_A + 25) || menu_any_pad_pressed(INPUT_BUTTON_Y);
  // Recorded before the accept branch below, because start passes it to the session. A pending
  // join uses it too.
  if (e.accept) m->accept_device = e.device;
  if (e.down && m->phase == 0 && m->row < m->visible_count - 1) move(m, 1);
  if (e.up && m->phase == 0 && m->selected > 0) move(m, -1);
  if (e.right) change(m, 1);
  if (e.left) change(m, -1);
  if (e.back) {
    if (m->phase == 0 || m->phase == 3) {
      game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_FADE, 30);
    } else if (m->phase == 1 && in_lobby_state(NETPLAY_LOBBY_WAITING)) {
      // in_lobby_state has just confirmed that the session exists. Leaving is requested by writing
      // its lobby state; phase 2 then takes no further back press.
      s_netplay->lobby_state = NETPLAY_LOBBY_SHUTDOWN;
      s_netplay->state_time = 0.0f;
      set_phase(m, 2);
    }
  }
  if (e.accept && m->phase == 0) {
    switch (m->selected) {
      case ROW_QUICK_MATCH: start(m, NETPLAY_KIND_QUICK_MATCH); break;
      case ROW_INVITE: start(m, NETPLAY_KIND_INVITE); break;
      case ROW_DEBUG_ROLLNET: start(m, NETPLAY_KIND_DEBUG_ROLLBACK); break;
      case ROW_SYNC_TEST: start(m, NETPLAY_KIND_SYNC_TEST); break;
      default: break;
    }
  }
  // Asks for more than the hint does: the net layer must also be ready, in a lobby and its owner.
  if (super && m->phase == 1 && invite_host_in_lobby() && s_net && s_net->net_state == NET_STATE_READY &&
      s_net->lobby_state == NET_LOBBY_IN && net_is_lobby_owner()) {
    net_add_command(s_net, (i32)NET_CMD_INVITE_OVERLAY, NET_COMMAND_HEADER_SIZE);
  }
}

// The console picture of the scene behind the menu: render target 2 inset by 8 pixels.
void scene_image(ui_ctx_t* ui) {
  // Static, so the pointer given to ui_sprite is still valid when ui_draw runs, after this
  // function has returned.
  static sprite_t scene;
  render_target_sprite(2, &scene, 16, 16);
  ui_sprite(ui, &scene);
  ui_element_t* e = ui_current(ui);
  e->size = {464, 254};
  e->align = e->anchor = {0, 0};
  e->position = {8, 8};
  e->color = 0xFFFF5000u;
  menu_layer(ui, 40, true);
  if (auto* d = (ui_sprite_data_t*)e->data) d->material = ui_material_find(ui, "static_console");
}

void title(ui_ctx_t* ui, f32 width, const char* key) {
  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%s", locale_get(key));
  menu_place(ui, {width, 30}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(t, 2, MENU_BLACK, 1);
}

// `format` carries the glyph escapes and one %s for `word`. Hints share one position, so two in
// the same strip need opposite alignments.
void hint(ui_ctx_t* ui, const char* format, const char* word, u32 halign, f32 width) {
  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, format, word);
  menu_place(ui, {width, 23}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, -2, false);
  menu_text_align(t, halign, UI_ALIGN_START);
  menu_text_shadow(t, 1, MENU_BLACK, 1);
}

// Measures first, then builds the elements. Hidden rows are measured too, so the width does not
// depend on which rows show.
void draw_items(ui_ctx_t* ui, online_menu_state_t* m) {
  const sprite_t* arrow = sprite_find_by_name("arrow_0");
  const f32 a = arrow ? (f32)arrow->width : 0.0f;
  f32 widest_label = 0, widest_value = 0;
  for (const online_menu_item_t& item : m->items) {
    const f32 l = menu_text_width(MENU_FONT_HINT, item.label);
    widest_label = l > widest_label ? l : widest_label;
    for (i32 v = 0; v < item.count && v < ONLINE_MENU_VALUES; ++v) {
      if (!item.values[v]) continue;
      // A value 30 wide with an 8-wide arrow counts as 50.
      const f32 w = menu_text_width(MENU_FONT_HINT, item.values[v]) + 2 * a + 4;
      widest_value = w > widest_value ? w : widest_value;
    }
  }
  const f32 w = widest_label > widest_value ? widest_label : widest_value;

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  scene_image(ui);
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {150, 214}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_layer(ui, 10, true);
  ui_children_begin(ui);
  title(ui, 150, "str_play_online");

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {2 * w, 20.0f * (f32)m->visible_count}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  ui_children_begin(ui);
  // Counts the rows drawn, so hidden ones leave no gap: the third visible row stands at y 40
  // whatever its index.
  i32 shown = 0;
  for (i32 i = 0; i < ONLINE_MENU_ROWS; ++i) {
    const online_menu_item_t& item = m->items[i];
    if (!item.visible) continue;
    const bool selected = i == m->selected;
    ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "%s", item.label);
    menu_place(ui, {2 * w, 20}, {0.5f, 0}, {0.5f, 0}, {0, 20.0f * (f32)shown++});
    menu_layer(ui, 0, true);
    menu_text_shadow(t, 2, MENU_BLACK, 1);
    ui_current(ui)->color = selected ? MENU_ORANGE : MENU_GREY;
  }
  ui_children_end(ui);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {250, 23}, {0.5f, 0}, {0.5f, 0}, {0, 191});
  ui_children_begin(ui);
  // The same limit as in change, so the left/right hint appears on rows whose value can be
  // stepped.
  const bool list_row = m->items[m->selected].count >= 3;
  hint(ui, list_row ? "{menu_left}{menu_right} %s" : "{menu_accept} %s", locale_get("str_gp_select"), UI_ALIGN_START,
       250);
  hint(ui, "{menu_cancel} %s", locale_get("str_back"), UI_ALIGN_END, 250);
  ui_children_end(ui);

  ui_children_end(ui);  // panel
  ui_children_end(ui);  // screen
}

// The screen for phases 1 to 3. The text key is chosen anew each frame, so the text follows the
// session's lobby state; a null key gives an empty text.
void draw_status(ui_ctx_t* ui, online_menu_state_t* m) {
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  scene_image(ui);
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {464, 214}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_layer(ui, 10, true);
  ui_children_begin(ui);
  title(ui, 464, m->phase == 3 ? "str_error_network_title" : "str_play_online");

  const char* key = online_menu_status_key(m->phase, m->error);
  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "%s", key ? locale_get(key) : "");
  menu_place(ui, {232, 107}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_layer(ui, 0, true);
  (void)t;

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {250, 23}, {0.5f, 0}, {0.5f, 0}, {0, 191});
  ui_children_begin(ui);
  if (m->phase == 1 && invite_host_in_lobby()) {
    hint(ui, "{game_super} %s", locale_get("str_online_invite"), UI_ALIGN_START, 250);
  }
  // Matches the cases in which input_step acts on back in these phases, so phase 2 shows no hint.
  if ((m->phase == 1 && in_lobby_state(NETPLAY_LOBBY_WAITING)) || m->phase == 3) {
    hint(ui, "{menu_cancel} %s", locale_get("str_back"), UI_ALIGN_END, 250);
  }
  ui_children_end(ui);

  ui_children_end(ui);  // panel
  ui_children_end(ui);  // screen
}

}  // namespace

// Only phase 1 reads the session, so the texts of phases 2 and 3 work without one. Phase 0 and
// error codes not listed give null.
const char* online_menu_status_key(i32 phase, i32 error) {
  if (phase == 2) return "str_online_shutting_down";
  if (phase == 3) {
    switch (error) {
      case 2: return "str_error_network_msg";
      case 3: return "str_error_online_multiplayer_not_allowed_msg";
      case 4: return "str_error_online_host_quit";
      case 5: return "str_error_network_psn_age_restriction";
      case 6: return "str_error_network_psn_need_update";
      case 7: return "str_notsignedin";
      default: return nullptr;
    }
  }
  if (phase != 1 || !s_netplay) return nullptr;
  switch (s_netplay->lobby_state) {
    case NETPLAY_LOBBY_START:
    case NETPLAY_LOBBY_JOIN_INVITE: return "str_online_starting_up";
    case NETPLAY_LOBBY_SEARCH:
    case NETPLAY_LOBBY_CREATE:
    case NETPLAY_LOBBY_JOIN_NEXT:
    case NETPLAY_LOBBY_CREATED:
    case NETPLAY_LOBBY_JOINED:
    case NETPLAY_LOBBY_WAIT_OWNER:
      return s_netplay->kind == NETPLAY_KIND_INVITE ? "str_online_starting_up" : "str_online_searching_for_players";
    case NETPLAY_LOBBY_WAITING:
    case NETPLAY_LOBBY_SETUP:
    case NETPLAY_LOBBY_STARTING: return "str_online_waiting_for_players";
    case NETPLAY_LOBBY_LEAVING:
    case NETPLAY_LOBBY_SHUTDOWN: return "str_online_shutting_down";
    default: return nullptr;
  }
}

// The frame-delay count of 10 is set here and not by the text refresh, so this must run before the
// menu is used.
void online_menu_init() {
  online_menu_state_t* m = &s_online_menu;
  m->active = 0;
  m->open_frames = m->phase_frames = 0;
  m->selected = m->row = 0;
  online_menu_refresh_texts();
  for (i32 i = 0; i < ROW_FRAME_DELAY; ++i) m->items[i].count = 1, m->items[i].value = 0;
  m->items[ROW_FRAME_DELAY].count = 10;
  m->items[ROW_PREDICTION].count = 9;
  rows_from_settings(m);
}

// Labels are copied into the rows but values are kept as pointers, so a language change has to
// renew both. The two list rows keep their chosen value.
void online_menu_refresh_texts() {
  online_menu_state_t* m = &s_online_menu;
  label(&m->items[ROW_QUICK_MATCH], locale_get("str_quick_match"));
  label(&m->items[ROW_INVITE], locale_get("str_online_invite"));
  label(&m->items[ROW_DEBUG_ROLLNET], locale_get("DEBUG ROLLNET"));
  label(&m->items[ROW_SYNC_TEST], "DEBUG SYNC TEST");
  label(&m->items[ROW_FRAME_DELAY], locale_get("str_frame_delay"));
  label(&m->items[ROW_PREDICTION], locale_get("str_max_prediction_frames"));
  for (i32 i = 0; i < ROW_FRAME_DELAY; ++i) {
    online_menu_item_t& item = m->items[i];
    item.count = 1, item.value = 0;
    memset(item.values, 0, sizeof item.values);
  }
  m->items[ROW_FRAME_DELAY].values[0] = locale_get("str_delay_auto");
  for (i32 v = 0; v < 9; ++v) {
    // Shifted by one behind the automatic entry: index 1 holds "0" and index 9 holds "8".
    m->items[ROW_FRAME_DELAY].values[v + 1] = k_numbers[v];
    m->items[ROW_PREDICTION].values[v] = k_numbers[v];
  }
  m->items[ROW_PREDICTION].count = 9;
}

// A nonzero `arg` opens straight on the error screen; 4, for example, gives the host-quit text.
// Row 0 must be visible because the cursor starts there, and the list indices are taken again from
// the current settings.
void online_menu_enter(i32 arg) {
  online_menu_state_t* m = &s_online_menu;
  m->active = 1;
  m->player = -1;
  m->phase = arg != 0 ? 3 : 0;
  m->error = arg;
  m->open_frames = m->phase_frames = 0;
  m->selected = m->row = 0;
  m->items[ROW_QUICK_MATCH].visible = m->items[ROW_INVITE].visible = 1;
  m->items[ROW_DEBUG_ROLLNET].visible = m->items[ROW_SYNC_TEST].visible = 0;
  rows_from_settings(m);
  online_menu_document_create();
}

// Created once and reused by later entries, since online_menu_close keeps it.
void online_menu_document_create() {
  if (!s_online_menu.ui) s_online_menu.ui = menu_ui_create(MENU_QUEUE, MENU_BASE_LAYER);
}

void online_menu_close() { s_online_menu.active = 0; }

// Leaves active alone, so a closed menu stays hidden, and a later online_menu_enter replaces the
// code with its own argument.
void online_menu_show_error(i32 code) {
  online_menu_state_t* m = &s_online_menu;
  m->error = code;
  set_phase(m, 3);
}

// Order matters: visible rows are counted before the input tests against them, and drawing comes
// last so that it shows the phase the input has just chosen.
void online_menu_update() {
  online_menu_state_t* m = &s_online_menu;
  if (!m->active) return;
  m->visible_count = 0;
  for (const online_menu_item_t& item : m->items) m->visible_count += item.visible ? 1 : 0;
  // Handled before the input, so the phase is already 1 and an accept press in the same frame
  // cannot start a second session.
  if (m->phase == 0 && online_join_request_pending(net_pending_online_join())) {
    netplay_session_start(m->accept_device, NETPLAY_KIND_JOIN_INVITE);
    set_phase(m, 1);
  }
  input_step(m);
  if (ui_ctx_t* ui = m->ui) {
    ui_begin(ui);
    if (m->phase == 0) {
      draw_items(ui, m);
    } else {
      draw_status(ui, m);
    }
    ui_end(ui);
    ui_draw(ui);
    selection_box_shader_params(ui);
  }
  ++m->open_frames;
  ++m->phase_frames;
}
