// Whether the game counts as paused on this machine, and whether an overlay
// over the pause menu takes its input.
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/options_menu.h"
#include "online/netplay.h"
#include "players/players.h"
#include "state/game_state.h"

// Offline the game state's flag; online also a local slot's pause-request byte,
// which the other machines see with the inputs.
bool game_is_paused() {
  if (s_game.paused) return true;
  if (!s_netplay) return false;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (s_players[slot].paused && netplay_slot_is_local(s_netplay, slot)) return true;
  }
  return false;
}

// The online player list joins these when it is built.
bool menu_overlays_open() { return s_options_menu.open || s_move_list.is_open; }
