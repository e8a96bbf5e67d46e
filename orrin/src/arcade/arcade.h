// The arcade cabinets' games as the game frame runs them.
#pragma once

#include "core/types.h"

enum : u32 { ARCADE_GAME_DRIVE = 0, ARCADE_GAME_KARATE = 1, ARCADE_GAME_SPACE = 2 };

struct arcade_state_t {
  u8 active;       // an arcade game is active
  u8 quit_prompt;  // its quit prompt is open
  u8 running;      // a game is running
  u32 game;        // ARCADE_GAME_*
  void* context;   // the playing slot's player_t record
  void* hero;      // the starting hero's hero_t record, left standing in the hub
  i32 slot = -1;   // the playing player slot, -1 none: only its pause press toggles the prompt
  i32 quit_frames;     // prompt updates since it opened: input counts from the second
  i32 quit_selection;  // 0 "KEEP PLAYING", 1 "QUIT"
  u8 quit_closed;      // the prompt's update closed it this tick
};

extern arcade_state_t s_arcade_state;

struct hero_t;

// Takes the hero's player from the hub into game `game` (ARCADE_GAME_*): the
// hero stops answering its player, the actors come to rest, the HUD hides,
// drop-in joins stop, the music stops, the game is set up afresh and the
// arcade mode is asked for with a one-second pixelate. A game outside the three
// sets nothing up; a hero whose slot is outside the player slots starts nothing.
void arcade_start(u32 game, hero_t* hero);

// Entering the arcade mode: the game runs, and the playing slot's inputs are
// read again (its hero stays frozen with the rest of the hub).
void arcade_enter();

// The quit prompt ("KEEP PLAYING", "QUIT"): set up closed at start-up, and its
// frame. The playing slot's pause press toggles it (opening on "KEEP PLAYING"),
// unless the prompt's own update closed it in the same tick.
void arcade_rage_quit_init();
void arcade_rage_quit_update();
void arcade_quit_prompt_toggle();

// One frame of the running game into render queue `queue`.
void arcade_game_frame(u32 game, u32 queue, f32 dt, void* context);

// Ends the arcade game (context and running flag cleared); marks the slot that
// played the cabinet as back in play; stops the cabinet's looping sound.
void arcade_end();
void arcade_player_back_in_play();
void arcade_loop_sound_stop();

// ---- the arcade games' random numbers -------------------------------------------------
// One generator for the three cabinet games, outside the game state and never
// the game's own: srand/rand semantics, 0 to 32767. Each game's set-up seeds
// it from the calendar time (seconds); tests replace that time source.
enum : i32 { ARCADE_RAND_MAX = 32767 };
void arcade_srand(u32 seed);
i32 arcade_rand();
typedef i64 (*arcade_time_fn)();
void arcade_set_time_source(arcade_time_fn source);  // null: the calendar time
void arcade_seed_from_time();

// The cabinets' high-score store: the stored best of game ARCADE_GAME_*, and
// a score that replaces it when higher.
i32 arcade_get_high_score(u32 game);
void arcade_submit_score(u32 game, i32 score);
