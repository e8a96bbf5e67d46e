// The one modal popup: a question, an optional second line and the choices
// "no" and "yes", answered with accept (what the cursor shows) or back (no).
// The continue prompt first shows, for a moment, how many continues remain
// and counts one down. While it is open the screens below take no input and
// players cannot drop in.
//
//     popup_params_t p = {continue_answer, locale_get("str_prompt_continue")};
//     p.queue = 3, p.player = 0, p.kind = POPUP_KIND_CONTINUE, p.cursor = 1;
//     popup_open(&p);
//     popup_update();   // every game frame, among the overlays
//
// The popup is part of the whole-game state: its callback goes into the
// stream as its index in the callback registry, its texts as copies, so both
// machines of an online session run the same popup. Main thread only.
#pragma once

#include "core/types.h"
#include "menus/menus.h"

struct ui_ctx_t;
struct state_stream_t;

enum : u32 {
  POPUP_KIND_NONE = 0,
  POPUP_KIND_CONTINUE = 1,
  POPUP_KIND_COMBAT_TRAINING = 2,
  POPUP_KIND_SAVE_SLOTS = 3,
  POPUP_KIND_SPEED_RUN = 4,
  POPUP_TEXT_CAPACITY = 256,  // the question's copy
  POPUP_EXTRA_CAPACITY = 128,
  POPUP_QUEUE_LIMIT = 16,     // render queues 0-15
  POPUP_INPUT_DELAY = 5,      // frames ignored after opening (answers from the sixth on)
  POPUP_COUNT_DROP = 60,      // the continue count drops by one on this frame
  POPUP_COUNT_END = 150,      // the question shows once more frames than this have passed
};

// A request: the callback, the texts (already localized; copied) and the settings.
struct popup_params_t {
  popup_result_fn result;
  const char* text;
  const char* extra_text;  // null or empty: none
  u32 queue;               // render queue of the continue-count display
  i32 player;              // -1: any local device answers; 0-5: only that player slot
  u32 kind;                // POPUP_KIND_*: non-zero
  u8 cursor;               // 0 no, 1 yes
  u8 bolts;                // the drifting bolts behind the popup
  u8 count_first;          // the continue count before the question
};

struct popup_t {
  popup_result_fn result;
  char text[POPUP_TEXT_CAPACITY];
  char extra_text[POPUP_EXTRA_CAPACITY];
  u32 queue;
  i32 player;
  u32 kind;  // non-zero exactly while open
  i32 frames;  // since opening
  u8 cursor;
  u8 bolts;
  u8 count_first;
  u8 open;
  u8 saved_join_allowed;  // the drop-in flag before opening
  const char* no_text;
  const char* yes_text;
  ui_ctx_t* ui;
};

extern popup_t s_popup;

void popup_open(const popup_params_t* params);

// Copies `text` into `out` (`capacity` bytes), cut so that the copy ends on
// a whole UTF-8 character.
void popup_copy_text(char* out, u32 capacity, const char* text);
