// The pause menu's open and close: the pause state (who paused, whether the
// menu is open, the online hide request and when it last closed) and what
// opening and closing do to the game (the pause flag and the looping sounds).
// The menu's own screen and items are drawn elsewhere. The state is local to
// this machine: it is not part of the saved state and a rollback never
// touches it. Main thread only.
#pragma once

#include "core/types.h"

struct pause_menu_state_t {
  i32 owner;       // the player slot that paused; -1 anyone
  u8 open;         // the pause menu is open
  u8 hide_request; // online: hide the menu at the next pause step
  u32 close_tick;  // the application tick of the last close
  u32 app_ticks;   // application ticks counted by the pause step, never rolled back
};

extern pause_menu_state_t s_pause_menu;

// Pauses for `owner`: the game's pause flag set, the menu open, the loops muted.
void pause_menu_open(i32 owner);
