// Level 7 entered for the rollercoaster's pictures: slot 0 alone joined as
// the blue rider, the stage set up by the game's own mode switch.
#pragma once

#include "coaster/coaster.h"
#include "harness.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

inline void coaster_enter_for_picture() {
  players_reset();
  s_players[0].joined = 1;
  s_players[0].colour = 1;
  s_players[0].health = 100.0f;
  ++s_player_count;
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, 0, 0);
  harness_ticks(2);
}
