// Whether the game counts as paused on this machine.
#include "menus/menus.h"
#include "state/game_state.h"

bool game_is_paused() { return s_game.paused != 0; }
