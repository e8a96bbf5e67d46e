// Whether the game counts as paused on this machine, whether an overlay over
// the pause menu takes its input, and the reset that closes every overlay.
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/options_menu.h"
#include "menus/pause_menu.h"
#include "menus/save_slots.h"
#include "online/netplay.h"
#include "players/players.h"
#include "state/game_state.h"

// Offline the game state's flag; online a local slot's request in the pause
// menu's own record. The request stays out of the saved state: a pause on one
// machine must not make its checksums differ from the others'.
bool game_is_paused() {
  if (s_game.paused) return true;
  if (!s_netplay) return false;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if ((s_pause_menu.online_requests >> slot & 1) && netplay_slot_is_local(s_netplay, slot)) return true;
  }
  return false;
}

bool menu_overlays_open() { return s_options_menu.open || s_move_list.is_open || s_online_player_list.open; }

// Every menu overlay closed at once (mode entries and the popup openers).
void online_notice_close() {
  online_player_list_close();
  online_shutdown_notice_close();
  options_menu_reset();
  s_move_list.is_open = 0;
  s_move_list.open_ticks = s_move_list.hold_ticks = 0;
  s_save_slot_menu.open = 0;
}
