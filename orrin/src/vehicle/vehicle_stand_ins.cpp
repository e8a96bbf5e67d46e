// Stand-ins for the vehicle mode: no vehicle level runs yet, so nothing a
// player could see happens here, but for the menus' enter command, which
// still carries a new or continued story on into the game (below).
#include "vehicle/vehicle.h"

#include "menus/save_slots.h"
#include "players/players.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

i32 super_scaler_current_level() { return -1; }
void super_scaler_start_level(i32 level) { (void)level; }
void trovak_enable_from_players() {}

// Stand-in: a slot that drops in during vehicle play gets no vehicle yet.
void trovak_init(i32 slot) { (void)slot; }

// Stand-in: the vehicle mode plays no voices yet.
void vehicle_voices_stop() {}

// No vehicle mode plays looping sounds yet.
void super_scaler_loop_sounds_stop() {}

// Stand-ins: no backdrop scene flies the camera on into the game yet, so the
// enter command carries the story on at the next main-menu tick instead: the
// slots holding a device join play as the scene's hero choice would have
// them, and a new game (the chosen slot was empty) starts the story, a
// continued one its checkpoint. The vehicle mode's own tick has nothing else to run, and there
// is no level-select map to reset.
namespace {
u8 s_enter_pending, s_enter_new_game;
}

void mobj_spawn_enter_command() {
  const save_slot_menu_t& m = s_save_slot_menu;
  s_enter_pending = 1;
  s_enter_new_game = m.cursor >= 0 && m.cursor < (i32)SAVE_SLOTS_SHOWN && m.slots[m.cursor].empty;
}

void super_scaler_tick() {
  if (!s_enter_pending) return;
  if (s_game.mode != GAME_MODE_MAIN_MENU) {
    s_enter_pending = 0;  // left the menu some other way
    return;
  }
  if (s_game.transition_active) return;
  s_enter_pending = 0;
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    if (s_players[i].device != PLAYER_DEVICE_NONE && !s_players[i].joined) player_set_joined(i, 1);
  }
  if (s_enter_new_game) {
    story_new_game();
  } else {
    story_start_level(s_game.progress, -1);
  }
}

void ss_level_select_reset() {}
