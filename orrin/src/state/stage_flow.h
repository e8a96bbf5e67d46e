// Stage results, pause requests and the continue screen, as the game frame runs them.
#pragma once

#include "core/types.h"

struct ui_ctx_t;

void results_update();
void pause_update();
void continue_screen_update();

// The results screen's tables, built once at the end of start-up loading.
void tally_build();
void tally_goal_texts_build();
// The goals panel's UI document (rows "goal_no_death", "goal_s_rank" and
// "goal_secrets" as last drawn); null until the panel is first shown.
ui_ctx_t* results_goals_document();

// Closes the results screen: from its opening, tally or rank state it fades out.
void results_close();

// Refreshes the stage goals of the level being entered.
void stage_goals_refresh();


// Unlocks the achievement of every stage goal when all are reached.
void goals_achievement_check();

// ---- stage results ------------------------------------------------------------------
//
//     level_complete_request_t request;
//     level_complete_request_init(&request);
//     request.on_done = next_step;  // a registered callback, or null
//     level_complete(&request);     // the results screen opens; results_update runs it
//
// The results record is part of the whole game state: it holds no pointers but
// the rank sprite (streamed by name) and the callback (streamed by registry index).

typedef void (*results_done_fn)();

struct level_complete_request_t {
  results_done_fn on_done;  // runs when the screen has faded out
  u32 time_reversals;
  u8 show_time_reversals;  // the third line counts time reversals instead of the longest streak
  u8 stage_clear;          // the title reads "stage clear"; "stage failed" when clear
};

enum : u32 {
  RESULTS_OFF = 0,
  RESULTS_OPENING = 1,
  RESULTS_TALLY = 2,
  RESULTS_RANK = 3,
  RESULTS_CLOSING = 4,
  RESULTS_GUARD_FRAMES = 600,  // a new request waits this long after a mode switch or a close
  RESULTS_GOALS = 3,
};

struct sprite_t;

struct results_state_t {
  u32 state;         // RESULTS_*
  u32 anim_frames;   // since the screen opened
  u32 state_frames;  // in the current state; counts to 600 while off
  u32 fade;          // backdrop opacity, 0-128 of 255
  u64 count_sound;   // the multiplayer count loop while it plays
  level_complete_request_t request;
  u8 waves_were_enabled;
  u8 goal_before[RESULTS_GOALS];  // no death, S rank, secrets, as the level started
  i32 reveal[RESULTS_GOALS];      // frames until a new goal's box ticks; 0 none
  f32 checkbox_pos[RESULTS_GOALS][2];
  sprite_t* rank_sprite;
};

extern results_state_t s_results;

void level_complete_request_init(level_complete_request_t* request);
void level_complete(const level_complete_request_t* request);
bool results_active();

// The rank sprite's name for stage time `time` against the S-rank time `srank`.
const char* results_rank_name(u32 time, u32 srank);

// The completion achievements of the level at the current story position.
void level_achievements_award();

// A mode switch forgets the results screen and its pending callback.
void results_reset();

// ---- pause requests and the continue screen ---------------------------------------

// The continue popup's answer: yes resumes at the last checkpoint, no leaves
// for the main menu.
void continue_answer(u8 yes);

// The second line the continue popup was last opened with ("" when none).
const char* continue_prompt_extra();

// The results screen of a finished stage, as the level event "tally_screen"
// asks for it: a fresh request with no callback, no time reversals and the
// "stage clear" title.
void results_tally_screen();
