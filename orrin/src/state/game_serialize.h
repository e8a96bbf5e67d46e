// The whole game state as one stream: the game-state block, the six player
// slots and their count, the HUD, camera, cutscene, effects, results, popup,
// end screens and options menu, then, while a brawler stage runs (or a
// transition away from one that keeps its picture), the brawler world, and
// while a vehicle stage runs, the vehicle state.
//
//     u8 buffer[STATE_STREAM_LIMIT];
//     i32 length = game_state_write(buffer, sizeof buffer);   // -1: it did not fit
//     if (!game_state_load(buffer, length)) ...               // refused: nothing changed
//
// The order of the walk is binding between a state and its loader, and
// between the two machines of an online session; it is a format of one build.
#pragma once

#include "state/state_stream.h"

struct game_state_t;

enum : u32 {
  STATE_STREAM_LIMIT = 2u << 20,  // bytes a whole state must fit
  GAME_BLOCK_BYTES = 773,
  PLAYER_SLOT_BYTES = 260,
  INPUT_BLOCK_BYTES = 92,
};

// One walk over the whole state in the stream's direction. A reading stream
// writes as it goes: game_state_load checks first.
void game_state_serialize(state_stream_t* s);

// The parts of the walk. The block and the slot are read into copies that
// only a committing stream stores back.
void game_block_serialize(state_stream_t* s, game_state_t* block);
void player_slot_serialize(state_stream_t* s, i32 slot);
void brawler_world_serialize(state_stream_t* s);

// Whether the walk holds the brawler world, and the vehicle state (the
// vehicle mode and the screens with a vehicle level behind them), for the
// mode and transition fields of `s_game` (on reading, those just read).
bool state_holds_brawler_world(u32 mode, u8 transition_active, u32 transition_style, u32 transition_from_mode);
bool state_holds_vehicle(u32 mode, u8 transition_active, u32 transition_style, u32 transition_from_mode);

// Where each block of the walk starts in a state, for a report of where two
// states differ: the walk of `buffer` (read without committing) fills up to
// `capacity` sections in order, the last one "end" where a whole walk ends;
// the number filled. Past a value the walk refuses, the sections start where it stopped.
struct state_section_t {
  const char* name;
  i32 start;  // byte offset in the state
};
i32 game_state_sections(const void* buffer, i32 length, state_section_t* out, i32 capacity);

// Writes the whole state into `buffer`; its length, or -1 (and logged) when
// it does not fit `capacity`.
i32 game_state_write(void* buffer, i32 capacity);

// Loads a whole state of exactly `length` bytes: a check pass over the whole
// stream, then the read. False, with the live state as it was, when the check
// refuses a value, the stream is short, or it does not end at `length`.
bool game_state_load(const void* buffer, i32 length);
