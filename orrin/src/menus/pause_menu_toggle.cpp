/*
 * Opening and closing switch the game's pause flag, the menu's owner and the loop mute together;
 * closing when nothing is open or paused does nothing.
 */
#include "menus/pause_menu_toggle.h"

#include "menus/menus.h"
#include "sound/sound.h"
#include "state/game_state.h"

pause_menu_state_t s_pause_menu = {-1, 0, 0, 0, 0};

void pause_menu_open(i32 owner) {
  s_game.paused = 1;
  s_pause_menu.owner = owner;
  s_pause_menu.open = 1;
  sound_loops_mute(1);
}

void pause_menu_close() {
  if (!s_pause_menu.open && !s_game.paused) return;
  s_game.paused = 0;
  s_pause_menu.open = 0;
  s_pause_menu.owner = -1;
  s_pause_menu.close_tick = s_pause_menu.app_ticks;
  sound_loops_mute(0);
}
