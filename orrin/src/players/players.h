// The six player slots, as far as the game shell reads them: the slot's input
// device, whether it joined, and the edges of this frame's input.
#pragma once

#include "core/types.h"

enum : u32 {
  PLAYER_COUNT = 6,
  PLAYER_DEVICE_ONLINE_FIRST = 32,  // devices from 32 up are players driven by the online session
  PLAYER_FACE_BUTTON_EDGES = 0xF,   // edge bits 0-3: the four face buttons went down this frame
};

struct player_t {
  i32 device;  // -1 none
  u8 joined;
  u32 edges;   // buttons that went down this frame
  i32 lives;   // 0-2
  i32 health;  // 0-100
  i32 super;   // super meter, 0-200
  u32 hero;    // pool handle of the slot's hero; 0 none
  u8 out;      // the slot's hero is out of the fight
};

extern player_t s_players[PLAYER_COUNT];

// Empties the six slots (no device, not joined).
void players_reset();

// Clears every slot's statistics of the current stage.
void players_reset_stage_stats();

// Computes slot `slot`'s input frame from its device or the online session.
void player_input_update(i32 slot);
