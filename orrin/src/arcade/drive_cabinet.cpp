// The cabinets' side of their games: the arcade mode's frame runs the game of
// the cabinet with the slot record of the player at it, and leaving the
// cabinet stops the game's looping sound.
#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "arcade/karate_game.h"
#include "arcade/space_game.h"
#include "players/players.h"

void arcade_game_frame(u32 game, u32 queue, f32 dt, void* context) {
  const player_t* player = (const player_t*)context;
  switch (game) {
    case ARCADE_GAME_DRIVE: arcade_drive_frame(queue, dt, player); break;
    case ARCADE_GAME_KARATE: arcade_karate_frame((i32)queue, dt, player); break;
    case ARCADE_GAME_SPACE: arcade_space_frame((i32)queue, dt, player); break;
    default: break;
  }
}

void arcade_loop_sound_stop() {
  if (s_arcade_state.game == ARCADE_GAME_DRIVE) arcade_drive_stop_engine();
  if (s_arcade_state.game == ARCADE_GAME_SPACE) space_thrust_stop();
}
