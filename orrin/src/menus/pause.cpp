// Whether the game counts as paused on this machine, and whether an overlay
// over the pause menu takes its input.
#include "menus/menus.h"
#include "menus/options_menu.h"
#include "state/game_state.h"

bool game_is_paused() { return s_game.paused != 0; }

// The move list and the online player list join this when they open.
bool menu_overlays_open() { return s_options_menu.open != 0; }
