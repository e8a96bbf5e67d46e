// The pause menu over a paused stage: who paused, its items (resume, options,
// move list, online players, leave or quit), the cursor over the enabled
// items, the wait before it reads input, and its drawing through its own
// element tree into render queue 5. Opening and closing are decided by the
// pause step; the menu's update runs every game frame among the overlays.
// The state is local to this machine: it is not part of the saved state and
// a rollback never touches it. Main thread only.
#pragma once

#include "core/types.h"

struct menu_edges_t;
struct menu_held_t;
struct ui_ctx_t;

enum : u32 {
  PAUSE_ITEM_RESUME = 0,
  PAUSE_ITEM_OPTIONS = 1,
  PAUSE_ITEM_MOVE_LIST = 2,
  PAUSE_ITEM_ONLINE = 3,
  PAUSE_ITEM_LEAVE_OR_QUIT = 4,
  PAUSE_ITEM_COUNT = 5,
  PAUSE_SETTLE_TICKS = 11,  // input is read from this many updates after opening on
};

struct pause_item_t {
  const char* text;
  u8 enabled;
};

struct pause_menu_state_t {
  i32 owner;       // the player slot that paused; -1 anyone
  u8 open;         // the pause menu is open
  u8 online_requests;  // online: bit s while local slot s has its menu up; never part of the saved state
  u32 close_tick;  // the application tick of the last close
  u32 app_ticks;   // application ticks counted by the pause step, never rolled back
  pause_item_t items[PAUSE_ITEM_COUNT];
  const char* title_text;
  const char* time_text;
  const char* select_text;
  const char* goals_title;
  const char* difficulty_text;
  const char* goal_texts[3];  // no lives lost, S rank, secrets found
  i32 cursor;        // index into items of the highlighted item
  i32 cursor_slot;   // its place among the enabled items
  i32 open_ticks;    // updates since opening (the slide-in)
  i32 settle_ticks;  // updates since the menu last took the input
  u8 online;         // an online session existed at opening
  u8 close_requested;  // online: resume chosen; the next pause step hides the menu
  u8 has_goals;      // the stage being played has goals: the goals panel and the clock
  ui_ctx_t* ui;      // made once at start-up, rebuilt each frame while open
  i32 header_material;  // this frame's clone of "rect_mask" for the header band; -1 none
};

extern pause_menu_state_t s_pause_menu;

// Pauses for `owner`: the game's pause flag set, the menu open with the
// cursor on resume, the loops muted, the music muffled.
void pause_menu_open(i32 owner);

// What an overlay opened from the menu (options, move list, online players)
// reads for `player`, the menu's owner, in this frame: the input the menu
// itself reads. Online, while this machine's pause request for the slot is
// set, the session sends no input for it, so its flags stay clear: the
// owner's own device here is read instead, in the first frame a tick
// advances. Otherwise the slot's pressed and held flags.
void pause_menu_owner_input(i32 player, menu_edges_t* e, menu_held_t* held);

// True when the menu's leave-or-quit item leaves (a second player's menu)
// rather than quits to the main menu.
bool pause_owner_is_other();

// The goals flag of the level record of the level being played.
bool current_level_has_goals();
