// Stand-ins for the mode switch and its transitions: a request switches the
// mode at once, with no transition a player could see and no entry or exit work.
#include "shell/game_mode.h"
#include "state/game_state.h"

void game_set_mode(u32 mode, i32 arg, u32 style, i32 frames) {
  (void)style, (void)frames;
  if (s_game.transition_active) return;
  s_game.mode = mode;
  s_game.mode_arg = arg;
}

void transition_update() {}
