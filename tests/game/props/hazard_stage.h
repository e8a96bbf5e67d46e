// A brawler stage of the real game for the hazard and device props: slot 0 on
// the keyboard, the fighting stage entered with a fixed seed, its start-up
// warp played, so that the level's own checkpoint is taken and the time
// device records snapshots.
#pragma once

#include "harness.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

inline void enter_hazard_stage(u32 seed = 12345, i32 difficulty = 1) {
  players_reset();
  player_t* p = &s_players[0];
  p->joined = 1;
  p->device = PLAYER_DEVICE_KEYBOARD;
  p->colour = 0;
  p->health = 100.0f;
  p->lives = 2;
  s_player_count = 1;
  s_game.player_input_active = 1;
  s_game.difficulty = difficulty;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving a stage empties it
    harness_ticks(1);
  }
  s_game.rng_state = seed;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
}
