// Whether the game counts as paused on this machine, and whether an overlay
// over the pause menu takes its input.
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/options_menu.h"
#include "state/game_state.h"

bool game_is_paused() { return s_game.paused != 0; }

// The online player list joins these when it is built.
bool menu_overlays_open() { return s_options_menu.open || s_move_list.is_open; }
