// The save-slot menu over the main menu: the first three slots of the save
// document, each summed up (the level reached with its picture, date, play
// time, progress, continues left, difficulty) or empty. A new game starts in
// an empty slot, a used one continues (or, with quick load, starts straight in
// its level), and any slot can be erased after a yes/no prompt. Summaries are
// read from the validated document at each opening, after an erase and after
// a language change. The state is local to this machine. Main thread only.
#pragma once

#include "core/types.h"

struct sprite_t;
struct ui_ctx_t;

enum : i32 {
  SAVE_SLOTS_SHOWN = 3,        // the fourth slot is the speed run's
  SAVE_SLOTS_TEXT_BYTES = 128,
  SAVE_SLOTS_DROP_FRAMES = 25,  // the panel's drop-in
};

struct save_slot_summary_t {
  const char* title;            // localized title of the level reached
  const char* difficulty_name;  // "" for a difficulty outside 0-3
  char progress[SAVE_SLOTS_TEXT_BYTES];
  char date[SAVE_SLOTS_TEXT_BYTES];
  char time[SAVE_SLOTS_TEXT_BYTES];
  char continues[SAVE_SLOTS_TEXT_BYTES];  // empty when hidden
  const sprite_t* image;                  // null: the black strip
  u8 empty;
  u8 exhausted;    // no continues left: accept offers to erase
  u8 in_training;  // played, but only the combat training: accept resumes it
};

struct save_slot_menu_t {
  u8 open;
  i32 cursor;  // 0-2
  i32 frames;  // since opening
  save_slot_summary_t slots[SAVE_SLOTS_SHOWN];
  ui_ctx_t* ui;
};

extern save_slot_menu_t s_save_slot_menu;

// The story progress of a slot at story position `position` among
// `story_levels` story levels, 0 to 100.
i32 save_slots_progress_percent(i32 position, i32 story_levels);

// The erase and exhausted prompts' answer: yes erases the slot under the
// cursor and reads the summaries again.
void save_slot_erase_confirmed(u8 yes);
