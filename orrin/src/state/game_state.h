// The game state block: the one record that holds the game's cross-cutting
// state (mode and screen transition, story position, found masks, time scale,
// frame counter and the game's random numbers), and the option globals that
// start-up resets beside it.
//
//     game_defaults();                 // once, from game_init
//     if (game_rand_upto(3) == 0) ...  // every random decision of the simulation
//
// The record holds no pointers and no resources: it is streamed whole into
// every saved state, so it is zero-filled before its fields are set, and the
// simulation draws random numbers only through the functions below (one hash
// step of `rng_state` per draw, the same on every machine). Main thread only.
#pragma once

#include "core/types.h"

// Per story-list position: what the level holds.
struct level_contents_t {
  u32 collectables;
  u32 lost_npcs;
  u32 arcade_parts;
};

enum : u32 {
  GAME_LEVEL_CONTENTS_CAPACITY = 50,  // story-list positions with a contents record
  GAME_RNG_SEED = 0x0BADC0DE,
  GAME_RNG_STEP_SEED = 0xDEADBEEF,
  GAME_RNG_MASK = 0x7FFF,  // callers take the low 15 bits
};

struct game_state_t {
  // Mode pictures and the screen transition.
  u32 scene_target;       // render target the current mode draws into: 1 brawler, 2 vehicle, 3 menus
  u32 prev_scene_target;  // render target holding the picture of the mode being left
  i32 transition_frame;
  i32 transition_frames;
  u32 transition_style;  // 0-8
  u32 transition_from_mode;
  u32 transition_to_mode;
  i32 transition_to_arg;
  u8 transition_active;      // a new mode request is ignored meanwhile
  u8 transition_was_paused;  // `paused` when the transition began

  // Super attacks.
  u64 super_hero;  // entity handle: kind in the low 32 bits, pool handle in the high
  u8 super_freeze;
  u8 super_starting;
  u8 super_active;

  // Time scale: world steps per frame and their fractional carry.
  f32 slowmo_accum;
  f32 time_scale;
  i32 world_steps;

  // Found masks and what each story level holds.
  u32 found_collectables;
  u32 found_lost_npcs;
  u32 found_arcade_parts;
  level_contents_t level_contents[GAME_LEVEL_CONTENTS_CAPACITY];

  f32 spare_scale;  // 1.0; read by nothing
  f32 dt;           // 1/60
  f32 gravity;      // taken from airborne actors per world step
  u32 rng_state;
  u32 stage_time;    // frames since the current level started
  u32 story_length;  // story entries not marked extra
  i32 host_language;

  // Story position and difficulty.
  i32 save_slot;  // 0-3; -1 none
  i32 checkpoint;
  i32 progress;
  i32 progress_max;
  i32 difficulty;  // 0 easy, 1 normal, 2 hard, 3 nightmare
  i32 brawler_level;
  i32 vehicle_level;
  i32 resume_mode;  // 17 brawler or 18 vehicle
  i32 num_unlocked_vigilors;

  u32 mode;
  i32 mode_arg;
  u32 spare_word;
  u32 frame;  // incremented once per game frame
  i32 slowmo_frames;
  i32 continues;

  u8 level_completed;
  u8 show_tutorial_prompt;
  u8 vigilor_unlock_pending;
  u8 game_finished;
  u8 paused;
  u8 cutscene_freeze;
  u8 join_allowed;
  u8 player_input_active;
  u8 cutscene_active;
  u8 spare_flag;
  u8 rewind_allowed;
  u8 headache_unlocked;
};

extern game_state_t s_game;

// The local machine's own unlocks, kept while an online session lends `s_game` the host's.
struct local_unlocks_t {
  u8 headache_unlocked;
  i32 heroes_unlocked;
  u32 arcade_parts;
};

enum : u32 { GAME_FRAME_TIME_SAMPLES = 120 };

// Option globals reset by game_defaults; not streamed.
extern i32 s_crt_setting;     // 0 off, 1-4 the CRT looks
extern i32 s_window_scale;    // windowed client size in multiples of 480 x 270
extern i32 s_language;        // -1 follows the platform's language
extern u8 s_level_quick_load;
extern i32 s_save_countdown;  // frames until the deferred settings save; 0 none
extern i32 s_button_glyph_style;  // 0 Xbox, 1 PlayStation, 2 Switch button pictures
extern i32 s_net_frame_delay;
extern i32 s_net_max_prediction;
extern local_unlocks_t s_local_unlocks;
extern f32 s_frame_time_history[GAME_FRAME_TIME_SAMPLES];

// Settings globals that only the settings document sets.
extern i32 s_music_setting;   // 0-10
extern i32 s_rumble_setting;  // 0 off
extern u8 s_fullscreen;

// The control-glyph set in use: 0 Switch, 2 PlayStation, 3 Xbox pictures.
extern i32 s_glyph_set;

// Frames of play of the current story, saved with the save slot.
extern u32 s_game_time;

// Zeroes `s_game`, resets the option globals, counts the story length from
// the level table and sets the non-zero defaults (mode 3, seed 0x0BADC0DE, ...).
void game_defaults();

// One step of *state (MurmurHash3 of its four bytes with seed 0xDEADBEEF);
// returns the low 15 bits of the new state.
u32 rng_next(u32* state);

// One step of `rng_state` each.
i32 game_rand();                        // 0-32767
i32 game_rand_upto(i32 n);              // 0-n; n >= 0
i32 game_rand_range(i32 lo, i32 hi);    // lo-hi; hi >= lo
f32 game_randf();                       // 0.0-1.0, both ends included
f32 game_randf_range(f32 lo, f32 hi);   // lo + fraction x (hi - lo)

// The time scale's frame step: turns `time_scale` into `world_steps` for this
// frame, carrying the fraction, and counts slow motion down.
void game_time_scale_step();
