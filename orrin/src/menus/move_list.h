// The move list: an overlay over the pause menu listing the controls of the
// heroes, of the battle machines and motorbikes and of the combined robot,
// one row per move (its name, its input in action-glyph escapes, and for a
// few moves a condition), in one panel that scrolls a row at a time. The
// pause menu opens it; cancel closes it. Local to this machine, never rolled
// back. Main thread only.
#pragma once

#include "core/types.h"

struct ui_ctx_t;

enum : i32 {
  MOVE_LIST_HERO_ROWS = 15,
  MOVE_LIST_MACHINE_ROWS = 5,
  MOVE_LIST_ROBOT_ROWS = 8,
  MOVE_LIST_ROWS = MOVE_LIST_HERO_ROWS + MOVE_LIST_MACHINE_ROWS + MOVE_LIST_ROBOT_ROWS,
  MOVE_LIST_LAST_SCROLL = MOVE_LIST_ROWS - 1,  // 27: the last six lines show
  MOVE_LIST_LINE = 21,
};

struct move_list_row_t {
  const char* name;
  const char* input;
  const char* condition;  // null: none
};

struct move_list_t {
  ui_ctx_t* ui;
  const char* section_titles[3];
  move_list_row_t rows[MOVE_LIST_ROWS];  // the heroes', the machines', then the robot's
  f32 scroll_offset;  // drawn offset, eased towards -21 x scroll
  i32 scroll;         // the first row shown, 0-27
  i32 open_ticks;
  i32 hold_ticks;  // the held direction's repeat counter
  i32 owner;       // the slot whose input drives the list; -1 any device
  u8 is_open;
};

extern move_list_t s_move_list;

// Opens the list at its top for `owner` (-1: any device).
void move_list_open(i32 owner);
