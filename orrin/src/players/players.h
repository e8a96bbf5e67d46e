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
};

extern player_t s_players[PLAYER_COUNT];

// Empties the six slots (no device, not joined).
void players_reset();

// Clears every slot's statistics of the current stage.
void players_reset_stage_stats();

// Computes slot `slot`'s input frame from its device or the online session.
void player_input_update(i32 slot);

// ---- what the actor core reads and writes of a slot ---------------------------------

// The slot's hero colour 0-5, input device (-1 none) and pad index for
// sounds; whether the slot is out of the game.
i32 player_get_colour(i32 slot);
i32 player_get_device(i32 slot);
i32 player_get_pad_index(i32 slot);
bool player_is_out(i32 slot);

// Whether the slot holds left or right this tick.
bool player_holds_left_or_right(i32 slot);

// Clears the buffered move; clears the buffered move, the combo ring and the double tap.
void player_clear_buffered_move(i32 slot);
void player_clear_move_buffers(i32 slot);

// Clears the held and pressed flags and the pause, accept and back presses.
void player_clear_presses(i32 slot);

// A pickup's gains: health (clamped 0-100, counted as a pickup), super meter
// (clamped 0-200) and points (added to the score and both statistics blocks).
void player_pickup_health(i32 slot, f32 amount);
void player_add_super(i32 slot, f32 amount);
void player_add_points(i32 slot, u32 points);
