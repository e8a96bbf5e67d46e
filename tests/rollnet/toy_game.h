// A toy deterministic game for the rollback library's tests: a few integers
// per player, advanced each frame from the players' inputs through hash_bytes
// and checksummed with hash_bytes (seed 0).
//
// It saves the way the game does: into 16 buffers reused by frame number
// (frame mod 16), so that a library that needed a state older than 15 frames
// would get a newer one. The first frame the toy runs after a load checks that
// the state it was given is the frame the library is at (`bad_loads`).
//
// With `reads_hidden_global` the toy also mixes in a counter that lives
// outside its state, from the frame that starts at frame count 12: a game the
// sync test must catch.
//
//     toy_game_t toy;
//     toy_init(&toy, 2, 28);
//     RollnetCallbacks cb = toy_sync_callbacks(&toy, &sync);   // the library's, for Sync alone
//     rollnet_callbacks_t game = toy_game_callbacks(&toy);     // the game's, through the glue
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "rollnet/rollnet.h"
#include "rollnet/sync.h"

enum { TOY_MAX_PLAYERS = 4, TOY_VALUES = 3, TOY_SAVE_SLOTS = 16, TOY_HIDDEN_FROM_FRAME = 12 };

struct toy_state_t {
  i32 frame;
  i32 values[TOY_MAX_PLAYERS][TOY_VALUES];
};

struct toy_game_t {
  toy_state_t state;
  i32 players;
  i32 input_size;
  bool reads_hidden_global;

  toy_state_t saves[TOY_SAVE_SLOTS];

  // What the library asked of the game.
  i32 saves_made;
  i32 loads;
  i32 advances;
  i32 rollback_advances;  // advances with in rollback set (the glue's)
  i32 frees;
  i32 bad_loads;  // a load that gave another frame than the library's
  bool check_next_frame;
  const Sync* sync;  // whose frame count the check compares with
  std::vector<void*> freed;
  std::vector<rollnet_event_t> events;
  std::vector<std::string> state_logs;  // log_game_state's file names
  i32 sync_errors;
};

// The counter the hidden-global toy reads; no saved state holds it.
extern i32 g_toy_hidden;

void toy_init(toy_game_t* toy, i32 players, i32 input_size);
// Runs one frame from `inputs` (input_size bytes per player, side by side).
void toy_advance(toy_game_t* toy, const u8* inputs, i32 length);
i32 toy_checksum(const toy_state_t* state);

// The input of player slot `slot` for the frame the toy is about to run.
void toy_local_input(const toy_game_t* toy, i32 slot, u8* out, i32 size);

// The library's callbacks, for a Sync driven by the test itself: the advance
// runs one frame through `sync` (SynchronizeInputs, the toy, IncrementFrame).
RollnetCallbacks toy_sync_callbacks(toy_game_t* toy, Sync* sync);

// The game's callbacks, for sessions through the glue.
rollnet_callbacks_t toy_game_callbacks(toy_game_t* toy);

// The game's tick through the glue: local inputs, SyncInput, the frame,
// IncrementFrame, DoPoll(1), the inbox emptied. Returns the step's result.
RollnetResult toy_tick(toy_game_t* toy);
