// What the two first-person fights share: the boss record they read, the
// one-frame requests they clear and fold, the agreement of the players'
// votes, and the cockpit HUD (distance bars, pulse colours, the frame and
// the dodge-hint overlays). The blocks themselves are fp_team_update (every
// player votes) and fp_pilot_update (one pilot), declared with the frame's
// other phases.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  FP_COMMAND_NONE = 0,
  FP_COMMAND_ATTACK = 1,
  FP_COMMAND_LEFT = 2,
  FP_COMMAND_RIGHT = 3,
  FP_NO_THREAT = 10000,  // a lane of ss_lane_threat with nothing coming
  FP_HUD_QUEUE = 4,
  FP_HUD_MATERIAL = 1,
};

// The boss record at ss_boss_slot; null while the slot names no record, so
// every test on the boss counts as not met.
const mobj_t* fp_boss();
// The boss is in one of its attack states (8 or 9).
bool fp_boss_attacking(const mobj_t* boss);

// The eight one-frame requests and counts back to 0.
void fp_requests_clear();

// The votes of command records 0..n-1 as the HUD and the sounds read them.
struct fp_votes_t {
  i32 n;
  i32 agree;  // 1 + the consecutive pairs voting alike (not none); 0 for a lone player
  i32 agree_all;  // agree before the lone-player rule
  i32 idle;   // none or attack
  i32 left_n, right_n;
};
// Counts the votes and clears ss_fp_last_command when they do not all agree
// while the boss is not attacking.
fp_votes_t fp_votes_count(i32 n);

// The frame's HUD colours: the base colour (orange while warned), and the
// pulse pair running from it to white (c1) and back (c2) with the arrows' slide.
struct fp_colours_t {
  u32 base, c1, c2;
  f32 off;
};

// The two rows of boss-distance bars growing inward as the boss nears, in
// `flash` at height 16 once it is close, and the frame's colours.
fp_colours_t fp_distance_bars(bool warn, u32 flash);

// The cockpit HUD from "HUD/kx_hud" on. `team` draws the rows only the
// type-4 fight shows (the close frame, the split wash and flash, the lone
// hints) and the dodge counts of this frame decide its crossing hint;
// `frame_shown` draws "HUD/kx_hud" itself.
void fp_hud_draw(const fp_votes_t& v, const fp_colours_t& c, bool team, bool frame_shown);

// The end of either block: the punch count becomes one fist's request
// (alternating, the right first) when all n players punch with both fists at
// rest and no hits owed, and the dodge, up and down counts become 1 when all
// n agree (up also when forced).
void fp_requests_fold(i32 n);

// Plays a lock or warning sound into the mode's shot voice.
void fp_play_shot_sound(const char* name);

// RGBA, red in the low byte.
inline u32 fp_rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
