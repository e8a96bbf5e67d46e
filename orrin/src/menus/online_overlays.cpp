// Two overlays of an online game, both opened from the pause menu: the
// shutdown notice, shown from a quit until the session has ended, and the
// list of the persona names that hold player slots 0 and 1.
#include <stdio.h>
#include <string.h>

#include "draw/draw.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "online/netplay_session.h"
#include "opt/locale/locale.h"
#include "render2d/render2d.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

online_notice_state_t s_online_notice;
online_player_list_t s_online_player_list;

namespace {

// The same base layer that options_menu_open gives the options menu when it opens over a pause.
enum : u32 { OVERLAY_BASE_LAYER = 100 };

// Null while there is no renderer. The notice then skips the wrapping and keeps its height for one
// line.
const font_t* hint_font() {
  const render2d_t* r = s_draw.renderer;
  return r ? r->fonts[MENU_FONT_HINT] : nullptr;
}

// The persona name of the machine whose local player plays slot `slot`; empty when none is found.
void name_of_slot(i32 slot, char* out, u32 size) {
  // Cleared before any test, so each way out without a match leaves an empty string and not the
  // text of an earlier opening.
  out[0] = 0;
  if (!s_netplay || !s_net) return;
  for (const netplay_peer_t& peer : s_netplay->peers) {
    // One bit per slot: for slot 1, colour_bits of 2 gives 2 >> 1 & 1 = 1 and the peer is searched
    // further.
    if (!(peer.colour_bits >> slot & 1)) continue;
    for (const netplay_local_map_t& e : peer.local_map) {
      // The used flag is tested apart from the colour, because an unused entry whose colour bits
      // are 0 would otherwise pass for slot 0.
      if (!(e.colour & NETPLAY_MAP_USED) || (e.colour & NETPLAY_MAP_COLOUR) != slot) continue;
      for (i32 i = 0; i < s_net->member_count && i < NET_MEMBER_CAPACITY; ++i) {
        // The peer record supplies only an identity here; the name is in the session's member
        // list, so the two are joined by identity and not by position.
        if (!net_id_equal(&s_net->members[i].id, &peer.identity)) continue;
        snprintf(out, size, "%s", s_net->members[i].name);
        return;
      }
    }
  }
}

// The text goes through "%s" so that a percent sign in a persona name is not read as a format. The
// calls after menu_text act on the element it has just made, so nothing may be pushed between
// them.
ui_text_data_t* line(ui_ctx_t* ui, const char* text, vec2 size, vec2 offset, u32 halign) {
  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "%s", text);
  menu_place(ui, size, {0, 0}, {0, 0}, offset);
  menu_layer(ui, -2, false);
  menu_text_align(t, halign, UI_ALIGN_START);
  menu_text_shadow(t, 1, MENU_BLACK, 1);
  return t;
}

// Leaves two child lists open, the screen's and the panel's. What the caller adds next lands in
// the panel, and screen_end must follow before ui_end to close both.
void screen_begin(ui_ctx_t* ui, vec2 panel) {
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  menu_dimming(ui);
  menu_panel(ui, panel, {0, 0});
  ui_children_begin(ui);
}

void screen_end(ui_ctx_t* ui) {
  ui_children_end(ui);  // panel fill
  ui_children_end(ui);  // screen
}

}  // namespace

// Can be called again at no cost: the context is made once and kept, and each opening comes
// through here too.
void online_notice_init() {
  if (!s_online_notice.ui) s_online_notice.ui = menu_ui_create(MENU_QUEUE, OVERLAY_BASE_LAYER);
}

void online_player_list_init() {
  if (!s_online_player_list.ui) s_online_player_list.ui = menu_ui_create(MENU_QUEUE, OVERLAY_BASE_LAYER);
}

void online_shutdown_notice_open() {
  online_notice_init();
  s_online_notice.open = 1;
  s_online_notice.frames = 0;
}

void online_shutdown_notice_close() { s_online_notice.open = 0; }

void online_shutdown_notice_update() {
  online_notice_state_t* n = &s_online_notice;
  if (!n->open || !n->ui) return;
  const char* text = locale_get("str_online_shutting_down");
  const f32 t = menu_text_width(MENU_FONT_HINT, text);
  i32 lines = 1;
  if (const font_t* font = hint_font()) {
    // The wrapped copy serves only to count lines. A result of 1 is taken as two lines, which
    // makes the panel 20 * 2 + 46 = 86 high.
    char wrapped[512];
    lines = s_font_wrap_text(font, wrapped, sizeof wrapped, text, 400) + 1;
  }
  const vec2 panel = {t + 46, 20.0f * (f32)lines + 46};
  ui_ctx_t* ui = n->ui;
  ui_begin(ui);
  screen_begin(ui, panel);
  ui_text_data_t* d = menu_text(ui, MENU_FONT_HINT, "%s", text);
  menu_place(ui, {panel.x, 30}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(d, 2, MENU_BLACK, 1);
  screen_end(ui);
  ui_end(ui);
  ui_draw(ui);
  ++n->frames;
}

// The names are looked up once, here, and stay as they are until the next opening. A slot without
// a name still takes its row, so count ends at 2 and row i is slot i.
void online_player_list_open(i32 player) {
  online_player_list_t* l = &s_online_player_list;
  online_player_list_init();
  l->player = player;
  l->open = 1;
  l->open_frames = 0;
  l->count = 0;
  for (i32 slot = 0; slot < 2; ++slot) {
    name_of_slot(slot, l->names[l->count], sizeof l->names[0]);
    ++l->count;
  }
}

void online_player_list_close() { s_online_player_list.open = 0; }

void online_player_list_update() {
  online_player_list_t* l = &s_online_player_list;
  if (!l->open || !l->ui) return;
  // open_frames rises at the end of each drawn update, so the first six updates after opening
  // ignore input and the seventh is the first that can close the list.
  if (l->open_frames > 5) {
    menu_edges_t e = {};
    // A negative player listens to every device; otherwise only the input of the player who owns
    // the pause counts.
    if (l->player < 0) {
      menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_ONLY);
    } else {
      menu_held_t held;
      pause_menu_owner_input(l->player, &e, &held);
    }
    // Returns before ui_begin, so the list is already gone in the update that closes it.
    if (e.back) {
      online_player_list_close();
      return;
    }
  }
  // The lower bound of the row width: with short names and two rows the panel is 246 by 99.
  f32 w = 200;
  for (i32 i = 0; i < l->count; ++i) {
    const f32 n = menu_text_width(MENU_FONT_HINT, l->names[i]);
    w = n > w ? n : w;
  }
  const vec2 panel = {w + 46, 20.0f * (f32)l->count + 59};
  ui_ctx_t* ui = l->ui;
  ui_begin(ui);
  screen_begin(ui, panel);
  ui_text_data_t* title = menu_text(ui, MENU_FONT_TITLE, "%s", locale_get("str_online"));
  menu_place(ui, {panel.x, 30}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(title, 2, MENU_BLACK, 1);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {w, 20.0f * (f32)l->count}, {0.5f, 0}, {0.5f, 0}, {0, 30});
  ui_children_begin(ui);
  for (i32 i = 0; i < l->count; ++i) {
    ui_push(ui, nullptr, UI_KIND_GROUP);
    menu_place(ui, {w - 20, 20}, {0.5f, 0}, {0.5f, 0}, {0, 20.0f * (f32)i});
    ui_children_begin(ui);
    // Name and number share one box, the name aligned to its start and the number to its end.
    line(ui, l->names[i], {w - 20, 20}, {0, 0}, UI_ALIGN_START);
    char number[16];
    snprintf(number, sizeof number, "P%d", i + 1);
    line(ui, number, {w - 20, 20}, {0, 0}, UI_ALIGN_END);
    ui_children_end(ui);
  }
  ui_children_end(ui);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {w, 23}, {0.5f, 0}, {0.5f, 0}, {0, panel.y - 26});
  ui_children_begin(ui);
  char back[300];
  snprintf(back, sizeof back, "{menu_cancel} %s", locale_get("str_back"));
  line(ui, back, {w, 23}, {0, 0}, UI_ALIGN_END);
  ui_children_end(ui);
  screen_end(ui);
  ui_end(ui);
  ui_draw(ui);
  selection_box_shader_params(ui);
  ++l->open_frames;
}
