// The six player slots: one per person playing, holding the input device,
// this tick's input word and the action flags made from it, the hero colour,
// health, super meter, lives, score and statistics, and the pool handle of
// the hero the slot controls.
//
//     player_input_update(&s_players[0]);            // each tick, from the game frame
//     if (s_players[0].pressed[PLAYER_ACTION_A]) jump();
//     player_add_super(0, 25.0f);                    // held to 0..200
//
// The records are part of the whole game state: zero-filled, no pointers.
// Slot numbers are 0 to 5; the colour, lives, health, streak and colour
// operations clamp them, the others expect a valid slot, and the device
// operations answer -1 for a negative slot. Main thread only.
#pragma once

#include "core/types.h"

enum : u32 {
  PLAYER_COUNT = 6,
  PLAYER_DEVICE_ONLINE_FIRST = 32,  // devices 32-37 are online players 0-5 of the session
  PLAYER_DEVICE_ONLINE_LAST = 37,
  PLAYER_HELD_COUNT = 10,
  PLAYER_PRESSED_COUNT = 14,
  PLAYER_RELEASED_COUNT = 8,
  PLAYER_STATS_WORDS = 14,
  PLAYER_COMBO_RING = 3,
  PLAYER_COLOUR_COUNT = 6,
  PLAYER_ALL_COLOURS = 63,   // the played-colours mask once every colour was played
  PLAYER_LIVES_MAX = 2,
  PLAYER_LIVES_FLASH_TICKS = 180,
};

enum : i32 {
  PLAYER_DEVICE_NONE = -1,
  PLAYER_DEVICE_KEYBOARD = -2,
  PLAYER_DEVICE_COMPUTER = -3,  // a computer-driven hero's slot: no input at all
  PLAYER_PAD_PORTS = 8,         // devices 0-7: pad ports of the input system
};

// Indices into held, pressed and released (the first eight are shared).
enum : u32 {
  PLAYER_ACTION_RIGHT = 0,
  PLAYER_ACTION_DOWN = 1,
  PLAYER_ACTION_LEFT = 2,
  PLAYER_ACTION_UP = 3,
  PLAYER_ACTION_X = 4,  // attack
  PLAYER_ACTION_B = 5,  // dodge
  PLAYER_ACTION_A = 6,  // jump
  PLAYER_ACTION_Y = 7,  // special
  PLAYER_HELD_LEFT_TRIGGER = 8,
  PLAYER_HELD_RIGHT_TRIGGER = 9,
  PLAYER_PRESSED_LEFT_SHOULDER = 8,
  PLAYER_PRESSED_RIGHT_SHOULDER = 9,
  PLAYER_PRESSED_LEFT_TRIGGER = 10,
  PLAYER_PRESSED_RIGHT_TRIGGER = 11,
  PLAYER_PRESSED_LEFT_STICK = 12,
  PLAYER_PRESSED_RIGHT_STICK = 13,
};

// The 32-bit input word, also the online session's wire form of a player's
// input. Bits 16, 17, 20-23 and 26-31 are always 0.
enum : u32 {
  INPUT_WORD_A = 1u << 0,
  INPUT_WORD_B = 1u << 1,
  INPUT_WORD_X = 1u << 2,
  INPUT_WORD_Y = 1u << 3,
  INPUT_WORD_LEFT_SHOULDER = 1u << 4,
  INPUT_WORD_RIGHT_SHOULDER = 1u << 5,
  INPUT_WORD_LEFT_TRIGGER = 1u << 6,
  INPUT_WORD_RIGHT_TRIGGER = 1u << 7,
  INPUT_WORD_BACK = 1u << 8,
  INPUT_WORD_START = 1u << 9,
  INPUT_WORD_LEFT_STICK = 1u << 10,
  INPUT_WORD_RIGHT_STICK = 1u << 11,
  INPUT_WORD_UP = 1u << 12,
  INPUT_WORD_DOWN = 1u << 13,
  INPUT_WORD_LEFT = 1u << 14,
  INPUT_WORD_RIGHT = 1u << 15,
  INPUT_WORD_HARD_LEFT = 1u << 18,
  INPUT_WORD_HARD_RIGHT = 1u << 19,
  INPUT_WORD_ENTER = 1u << 24,
  INPUT_WORD_ESCAPE = 1u << 25,
  INPUT_WORD_PAD_BUTTONS = 0xFFFF,  // the pad's own buttons, copied as they are
  INPUT_WORD_USED = 0x30CFFFF,
};

// Codes pushed into a combo ring, and the double-tap results.
enum : u32 {
  INPUT_COMBO_RIGHT = 5,
  INPUT_COMBO_LEFT = 7,
  INPUT_COMBO_WINDOW = 20,  // frames within which a second press is a double tap
  PLAYER_DOUBLE_TAP_LEFT = 1,
  PLAYER_DOUBLE_TAP_RIGHT = 2,
};

// The last three input codes with the frame counter at which each was pushed.
struct input_combo_ring_t {
  u32 index;  // next write, 0-2
  u32 codes[PLAYER_COMBO_RING];
  u32 frames[PLAYER_COMBO_RING];
};

// One statistics block (of the stage, or of the current level).
struct player_stats_t {
  u32 best_streak;
  u32 streak;  // the current hit streak; only the level block's is used
  u32 hits_taken;
  u32 hits_landed;
  u32 hits_dodged;
  u32 supers_used;
  u32 props_broken;
  u32 pickups;
  u32 reserved;
  u32 jumps;
  u32 throws;
  u32 defeats;
  u32 deaths;
  u32 score;
};
static_assert(sizeof(player_stats_t) == PLAYER_STATS_WORDS * 4, "a statistics block is 14 words");

struct player_t {
  u32 input_prev;  // input word of the previous tick
  u32 input;       // input word of this tick
  i32 up_frames;   // ticks up has been held; 0 on the tick it is pressed or released
  u8 held[PLAYER_HELD_COUNT];
  u8 pressed[PLAYER_PRESSED_COUNT];
  u8 released[PLAYER_RELEASED_COUNT];
  u8 pressed_left_any;  // left, counting the stick pushed hard left
  u8 pressed_right_any;
  u8 held_left_any;
  u8 held_right_any;
  u8 pause_pressed;
  u8 accept_pressed;
  u8 back_pressed;
  u8 input_active;  // set when the slot's hero is spawned
  i32 device;       // PLAYER_DEVICE_*, a pad port 0-7, or an online player 32-37
  u32 buffered_move;
  input_combo_ring_t combo_ring;
  u32 double_tap;  // this tick: PLAYER_DOUBLE_TAP_* or 0
  player_stats_t stats_stage;
  player_stats_t stats_level;
  u32 best_streak_total;
  u32 hits_taken_total;
  u32 hits_landed_total;
  u32 deaths_total;
  u32 score_total;
  f32 health;  // 0-100
  f32 super;   // 0-200
  u32 reserved_word;
  i32 hud_x, hud_y;
  u32 colour;  // 0 red, 1 blue, 2 black, 3 pink, 4 yellow, 5 green
  u32 hero;    // pool handle in the hero pool; 0 or stale without a hero
  i32 lives;   // 0-2
  u8 reserved_flag;
  u8 paused;  // stays 0: a pause request is kept on its own machine, outside the saved state
  u8 joined;
  u8 out;  // no lives left
};
static_assert(sizeof(player_t) == 260, "a slot record has no padding: it is streamed whole");

extern player_t s_players[PLAYER_COUNT];
extern u32 s_player_count;  // slots handed out by drop-in joining

// ---- the input frame ----------------------------------------------------------------

// The position in the input system's connected-pad list of the pad at port
// `port` (its activity list maps ports to pads); -1 when the port has none.
i32 input_pad_index_of_port(i32 port);

// The word of entry `index` of the input system's connected-pad list; 0 for an
// index outside 0-7 or an entry without a pad.
u32 input_word_from_pad(i32 index);

// The word of the keyboard's current key state; 0 while an Alt key and Enter are down.
u32 input_word_from_keyboard();

// One tick of the slot's input: its word from the device (or the online
// session), then held, pressed and released, up_frames and the double tap.
// Nothing changes while the slot's input is inactive or it has no device.
void player_input_update(player_t* player);

// Clears held, pressed, the buffered move, the double tap and the three
// control flags (not released, the any-direction flags or the combo ring).
void player_input_reset(player_t* player);

// Writes `code` with the frame counter into the ring; two equal codes less
// than 20 frames apart set *result (right twice 2, left twice 1).
void input_combo_push(input_combo_ring_t* ring, u32* result, u32 code);

// ---- the slot operations ------------------------------------------------------------

player_t* player_get(i32 slot);
void players_reset();
// Empties one slot as players_reset empties them all (a slot outside 0-5 is ignored).
void player_slot_clear(i32 slot);
u32 players_get_count();
i32 players_count_active();  // joined and not out
void players_set_join_allowed(u8 allowed);
void player_set_joined(i32 slot, u8 joined);
i32 player_get_assigned_device(i32 slot);
void player_update_light_color(i32 slot, i32 colour);
void player_set_color(i32 slot, i32 colour);
i32 player_get_color(i32 slot);
void player_set_lives(i32 slot, i32 lives);
i32 player_get_lives(i32 slot);
u32 player_get_hit_streak(i32 slot);
void player_set_health(i32 slot, f32 health);
f32 player_get_health(i32 slot);
void player_take_damage(i32 slot, f32 damage);
void player_rumble_constant(i32 slot, f32 strength);
void player_set_super(i32 slot, f32 super);
f32 player_get_super(i32 slot);
void player_add_super(i32 slot, f32 amount);
void player_add_score(i32 slot, u32 points);
// The points as they stand, without the combo multiplier (a pickup's).
void player_add_points(i32 slot, u32 points);
u32 player_get_level_score(i32 slot);
void player_count_hit_taken(i32 slot);
void player_count_hit_landed(i32 slot);
void player_count_super_used(i32 slot);
void players_reset_level_stats();
void players_reset_stage_stats();
i32 player_get_pad_index(i32 slot);  // -2 keyboard, -1 none or unplugged
i32 player_get_device(i32 slot);
bool players_color_in_use(i32 colour);
void players_reset_lives();
void players_restore_health();

// The score multiplier of a hero's combo count: 1 for 0-24 up to 5 from 99.
u32 player_score_multiplier(i32 combo);

// Hands up to `count` slots without a device to computer-driven heroes: health
// 100, device -3, each the next colour of 0 to `unlocked` - 1 that no joined
// slot plays. Writes the slots taken into `slots` and returns how many.
i32 players_take_computer_slots(i32 count, i32 unlocked, i32 slots[PLAYER_COUNT]);

// ---- what the actor core reads and writes of a slot ---------------------------------

// Whether the slot is out of the game (no lives left).
bool player_is_out(i32 slot);

// Whether the slot holds left or right this tick.
bool player_holds_left_or_right(i32 slot);

// Clears the buffered move; clears the buffered move, the combo ring and the double tap.
void player_clear_buffered_move(i32 slot);
void player_clear_move_buffers(i32 slot);

// Clears the held and pressed flags and the pause, accept and back presses.
void player_clear_presses(i32 slot);

// A pickup's health: clamped 0-100, counted as a pickup in both statistics blocks.
void player_pickup_health(i32 slot, f32 amount);
