// Stand-ins for the player slots' work that the slots' own module will do:
// none of them changes anything a player could see yet.
#include "players/players.h"

player_t s_players[PLAYER_COUNT];

void players_reset() {
  for (player_t& p : s_players) p = player_t{-1, 0, 0, 0, 0, 0, 0, 0};
}

void players_reset_stage_stats() {}

void player_input_update(i32 slot) { s_players[slot].edges = 0; }
