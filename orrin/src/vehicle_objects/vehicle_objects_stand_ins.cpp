// Stand-ins for the vehicle objects whose behaviour is not built yet; they do
// nothing a player could see but for the enter command below, which carries a
// new or continued story on from the main menu.
#include "players/players.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"

// Stand-in for the enter command on the main menu: at its next tick with no
// transition running, the slots holding a device join play and a new game
// (misc1 set) starts the story, a continued one its checkpoint. Elsewhere the
// command cues the headquarters' flight as its own behaviour does.
bool mobj_enter_command_stand_in(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  if (s_game.mode != GAME_MODE_MAIN_MENU) return mobj_enter_command(slot, camera, difficulty, player_scale);
  if (s_game.transition_active) return true;
  const bool new_game = s_mobj[slot].misc1 != 0;
  mobj_clear(slot);
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    if (s_players[i].device != PLAYER_DEVICE_NONE && !s_players[i].joined) player_set_joined(i, 1);
  }
  if (new_game) {
    story_new_game();
  } else {
    story_start_level(s_game.progress, -1);
  }
  return true;
}
