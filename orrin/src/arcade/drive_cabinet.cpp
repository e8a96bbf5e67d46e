// The cabinet's side of the driving game: the arcade mode's frame runs it with
// the slot record of the player at the cabinet, and leaving the cabinet stops
// its engine loop.
#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "players/players.h"

void arcade_game_frame(u32 game, u32 queue, f32 dt, void* context) {
  if (game == ARCADE_GAME_DRIVE) arcade_drive_frame(queue, dt, (const player_t*)context);
}

void arcade_loop_sound_stop() {
  if (s_arcade_state.game == ARCADE_GAME_DRIVE) arcade_drive_stop_engine();
}
