// The button-mash prompt of team attacks: every player hammers the face
// buttons to fill a sector of a ring; after the mashing time (or once all
// have finished) the result callback hears how many made it.
//
//     hud_mash_start(20, vec2{240, 200}, on_mash);   // on_mash(completed, final)
//     hud_mash_press(slot);                          // the game frame, per face-button press
//     hud_mash_update(3);                            // the HUD, every tick it runs
//
// States: intro (41 ticks), gathering ((players + 1) x 10 ticks), mashing
// (the count x 15, 10 or 7 ticks by difficulty, or until every player has
// finished), result (60 ticks, then the final callback), outro (20 ticks).
// Drop-in joining is forbidden while a prompt runs.
#pragma once

#include "core/types.h"
#include "math/vec2.h"
#include "state/state_stream.h"

struct sprite_t;

typedef void (*mash_callback_t)(i32 completed, u8 final);

enum : u32 {
  MASH_INTRO = 0,
  MASH_GATHERING = 1,
  MASH_MASHING = 2,
  MASH_RESULT = 3,
  MASH_OUTRO = 4,
  MASH_SLOTS = 6,
};

struct mash_prompt_t {
  vec2 mash_center;  // the target point, HUD-queue coordinates
  sprite_t* mash_bar_sprite;    // "hud/mash/mash_bar": kept in saved states, not drawn
  sprite_t* mash_frame_sprite;  // "hud/mash/mash_frame"
  u64 mash_loop_voice;          // the lightning loop; 0 none
  f32 mash_shake;               // pixels
  u32 mash_state;               // MASH_*
  u32 mash_ticks;               // in the state
  u32 mash_duration;            // of the mashing state
  i32 mash_presses[MASH_SLOTS];
  i32 mash_done_order[MASH_SLOTS];  // 0, or 1, 2, ... in the order the slots finished
  i32 mash_flash[MASH_SLOTS];       // ticks of the press flash
  i32 mash_count;                   // presses each player must make; 0 no prompt
  i32 reserved;                     // 0
  mash_callback_t mash_callback;
};

extern mash_prompt_t s_mash;

// Starts a prompt of `count` presses at `center`; a count below 1 ends a running one.
void hud_mash_start(i32 count, vec2 center, mash_callback_t callback);
void hud_mash_set_target(vec2 center);
void hud_mash_update(u32 queue);
// The slots that have made all their presses.
i32 hud_mash_completed();
// Whether the team attack succeeds: on easy one finished player is enough, otherwise all.
bool hud_mash_succeeded();

// The record in the state stream; a read refuses a state above 4, an array
// count other than 6 and presses outside 0 to the count. The loop's voice
// travels as a kept voice (rollback_kept_voice_sync): online its virtual
// voice, offline 0; a loaded record gets its voice from
// mash_prompt_carry_voice.
void mash_prompt_serialize(state_stream_t* s, mash_prompt_t* m);
// A load of `loaded` over the running prompt: where the loaded prompt has the
// lightning loop (a completed slot, before the outro) it takes the virtual
// voice the state holds, or keeps the one that plays now or starts it, and it
// stops it otherwise.
void mash_prompt_carry_voice(mash_prompt_t* loaded);
