// The HUD's state block: what the player frames show of each slot, and the
// frame row's own position and size. Whether the HUD shows at all is
// `s_hud_view.shown`, which mode entry sets. One instance in static storage,
// part of the whole game state and streamed field by field.
#pragma once

#include "core/types.h"
#include "players/players.h"
#include "state/state_stream.h"

enum : i32 {
  HUD_FRAMES_FEW = 5,      // frames while five heroes are unlocked
  HUD_FRAMES_MANY = 6,     // frames once the sixth hero is unlocked
  HUD_STREAM_BYTES = 170,  // the HUD's section of the whole-state stream
};

struct hud_state_t {
  i32 go_ticks;                          // ticks the go arrow still shows
  u32 go_anim_tick;                      // tick of the go animation
  f32 shown_health[PLAYER_COUNT];        // displayed health, eased towards the slot's
  f32 shown_super[PLAYER_COUNT];         // displayed super meter, eased towards the slot's
  i32 slot_mark[PLAYER_COUNT];           // -1 after every reset; nothing reads it
  i32 activation_frame[PLAYER_COUNT];    // 0-7, the portrait frame's activation
  i32 select_ticks[PLAYER_COUNT];        // ticks a joining slot spent in the colour selection
  i32 lives_flash[PLAYER_COUNT];         // remaining ticks of the lives-left flash
  f32 y;                                 // frame row offset: 7 shown, -30 hidden
  i32 hud_frame_count;                   // 5 or 6
  i32 slide_state;                       // the hub slide: 0-3
  i32 slide_ticks;
  u32 shown_ticks;                       // ticks the HUD has been visible; it first acts on the second
  u8 hub_mode;                           // a hub stage: the row slides away while nobody is choosing
};

extern hud_state_t s_hud;

// The next colour from `colour` in direction `step` (+1 or -1), wrapping over
// the unlocked heroes, that no joined slot other than `slot` plays; `step` 0
// keeps `colour` unless a joined slot plays it. Gives up after six steps.
i32 hud_free_colour(i32 slot, i32 colour, i32 step);

// The HUD's section of the whole-state stream; a read refuses a frame count
// other than 5 or 6, a slide state outside 0-3 or an activation frame outside 0-7.
void hud_globals_serialize(state_stream_t* s);

// The health segments slot `slot`'s frame shows: one per ten displayed
// health, at least one while the slot's health is above 0.
i32 hud_health_segments(i32 slot);

// The hub slide's states.
enum : i32 {
  HUD_SLIDE_SHOWN = 0,
  HUD_SLIDE_OUT = 1,  // waits 120 ticks, then moves up over 20
  HUD_SLIDE_HIDDEN = 2,
  HUD_SLIDE_IN = 3,   // moves down over 20 ticks
};

// Clears the HUD fields of one slot: its mark to -1, its counters and meters to 0.
void hud_slot_clear(i32 slot);
