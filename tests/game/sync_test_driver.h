// The rollback library's sync test over the whole game in the harness: the
// game's whole-state write and load are the session's save and load
// callbacks, the state hash its checksum, and one input entry carries every
// slot's input frame. Scripted players in every slot choose the inputs of the
// first run of a frame; a re-run plays the recorded entry. Each check loads
// the state saved `check_distance` frames earlier, re-runs those frames and
// compares; a mismatch is kept with the first byte that differs, named by the
// block of the walk it lies in and its offset there.
//
//     sync_run_t run;
//     ASSERT_TRUE(sync_run_enter(&run, level, 6, 17));  // from the main menu into the stage
//     sync_run_start(&run, 8);
//     sync_run_frames(&run, 3000);
//     EXPECT_TRUE(run.mismatches.empty()) << run.mismatches[0];
//     sync_run_leave(&run);
//
// A saved state begins with a header of the driver's own, as the online
// session's begins with its own: its frame count and the input entry of the frame it follows, so
// that a load gives every pad its previous frame (the input of the tick
// before) and a pressed button is seen as on the first run. The library
// writes its frame logs under "synclogs" in the working directory: a test
// runs it in a folder of its own.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "players/players.h"
#include "scripted_player.h"
#include "scripted_vehicle.h"

// One slot's input frame: the pad's buttons and its left stick.
struct sync_slot_input_t {
  u16 buttons;  // 1 << INPUT_BUTTON_* of bits 0-15
  i8 stick_x;   // -127 to 127
  i8 stick_y;
};

struct sync_input_entry_t {
  sync_slot_input_t slots[PLAYER_COUNT];
};

struct sync_run_t {
  i32 level = -1;
  i32 players = 0;
  i32 check_distance = 0;
  scripted_player_t slots[PLAYER_COUNT] = {};
  scripted_vehicle_t drivers[PLAYER_COUNT] = {};  // the inputs while the vehicle mode runs
  i32 pads[PLAYER_COUNT] = {-1, -1, -1, -1, -1, -1};
  sync_input_entry_t chosen = {};   // the entry the scripted players chose for the frame being built
  sync_input_entry_t applied = {};  // the entry of the last frame run, first or again
  i32 saved_frame = 0;              // the frame count of the last save
  i32 loaded_frame = 0;             // and of the last load
  u32 frames = 0;                   // frames run for the first time
  u32 checked = 0;                  // frames run again and compared
  std::vector<std::string> mismatches;
};

// Enters brawler level `level` from the main menu with `players` (1 to 6)
// pad players joined in slots 0 up, with the game's random numbers where a
// fresh game starts them; false when the level does not start.
bool sync_run_enter(sync_run_t* run, i32 level, i32 players, u64 seed);
// As sync_run_enter, into level `level` of game mode `mode` (the brawler or
// the vehicle mode), where scripted drivers play a vehicle level.
bool sync_run_enter_mode(sync_run_t* run, u32 mode, i32 level, i32 players, u64 seed);

// Starts the session (one player whose input is the whole entry) on the running game.
void sync_run_start(sync_run_t* run, i32 check_distance);

// Runs `n` frames for the first time, with the checks the session makes between them.
void sync_run_frames(sync_run_t* run, u32 n);

// Stops the session, unplugs the pads and lets go of their buttons.
void sync_run_leave(sync_run_t* run);

