// The credits and licence scroller: two plain text files that scroll upward
// over the screen. One record serves the credits roll of mode 22 and the
// options menu's two items.
//
//     credits_roll_start(on_done);   // mode 22's entry, or the menu's item
//     credits_update(dt);            // each frame while it runs
#pragma once

#include "core/types.h"
#include "state/state_stream.h"

enum : i32 {
  CREDITS_MAX_LINES = 4096,        // text lines stored per file; further lines are dropped
  CREDITS_MAX_LINE_BREAKS = 8096,  // a file with this many line breaks is rejected whole
  CREDITS_FONT = 4,                // "fonts/rank-9p-16.fnt"
  CREDITS_FONT_SLOTS = 32,
};

typedef void (*credits_done_fn)();

struct credits_line_t {
  u32 font;
  f32 y;  // offset from the first line's top
  const char* text;
};

struct credits_scroller_t {
  u8 active;
  credits_done_fn on_finish;
  char* credits_text;  // owned; null when the file is missing or rejected
  char* licenses_text;
  i32 reserved;
  i32 frames;      // updates since the start
  i32 hint_timer;  // frames the speed-up hint stays visible
  f32 top;         // screen y of the first line's offset 0
  i32 first_line;  // the first line not yet scrolled off
  i32 credits_count, licenses_count;  // as streamed; the update also keeps to the lines loaded here
  i32 credits_loaded, licenses_loaded;
  credits_line_t credits_lines[CREDITS_MAX_LINES];
  credits_line_t licenses_lines[CREDITS_MAX_LINES];
  i32 font;
  i32 trailing;
};

extern credits_scroller_t* s_credits;

// Splits `text` (NUL-terminated, `size` bytes before the NUL) in place into
// at most CREDITS_MAX_LINES text lines of font `font`, `line_height` apart;
// lines starting with "@" are directives that take no space. Returns the
// count, or -1 for a file of CREDITS_MAX_LINE_BREAKS line breaks or more.
i32 credits_parse(char* text, u64 size, u32 font, i32 line_height, credits_line_t* lines);

// Allocates the record and loads both files (once, at start-up).
void credits_init();
void credits_load(credits_scroller_t* c);
void licenses_load(credits_scroller_t* c);

// Starts a scroll from the bottom edge; `on_done` runs when it finishes.
void credits_roll_start(credits_done_fn on_done);

// One frame of the credits (mode 22, its transition, the options menu) and of the licences.
void credits_update(f32 dt);
void credits_scroll_update(f32 dt);

// The fields a rollback restores.
void credits_serialize(state_stream_t* s);
