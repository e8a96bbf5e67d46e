// The karate cabinet: charge a power bar and take four timed presses to break
// a material, over ten levels from a carton of eggs to an anvil.
//
//     arcade_karate_reset_level(true);                 // the cabinet's start
//     arcade_karate_frame(3, dt, &s_players[slot]);    // once per tick: updates and draws
//
// The game lives in file-level storage, outside the game state: no rollback,
// never the game's random numbers. It draws only into render queue 3 of the
// 480 x 270 view, from sprite bank 7, plays wave bank slot 11 and counts time
// in calls. Its random numbers come from the arcade generator, which the
// cabinet's start seeds; its blinking and swaying follow the platform clock.
#pragma once

#include "core/types.h"

struct player_t;

enum : i32 {
  KARATE_LEVELS = 10,
  KARATE_PIECE_CAPACITY = 200,
  KARATE_OVERLOAD = 321,  // the bar's length: a power of this or more overloads
  KARATE_SPRITE_BANK = 7,
  KARATE_WAVE_BANK = 11,
  KARATE_FONT_SMALL = 15,  // 8 x 8 pixels
  KARATE_FONT_LARGE = 16,  // 16 x 16 pixels
};

// The game's states; 2 to 5 and 10 are not used.
enum : i32 {
  KARATE_TITLE = 0,
  KARATE_CHOP = 1,
  KARATE_WEAK = 6,
  KARATE_BROKEN = 7,
  KARATE_WORN_OUT = 8,
  KARATE_GAME_OVER = 9,
  KARATE_COMPLETE = 11,
};

// One flying piece of a broken material; idle while y is 300 or more.
struct karate_piece_t {
  f32 x, y;  // centre, view pixels
  f32 angle;  // degrees
  f32 vx, vy;  // pixels per tick, y down
  f32 floor_y;  // where it lands
  f32 scale;  // horizontal drawing scale
  u8 landed;
  u8 weightless;  // no gravity, never lands
  u8 pulsing;  // the scale swings while it flies
  u8 can_land;
  i32 frame;  // added to mat_sprite: 2 to 5 once placed
};

struct arcade_karate_t {
  i32 state;  // KARATE_*
  i32 tick;  // ticks in the state: the first tick of a state reads 1
  i32 level;  // 1 to 10
  i32 stage;  // 1 to 4 the power sets, 5 the chop decided
  i32 power;  // the bar's fill, a pixel a unit
  u8 chop_ok;  // every set so far beat its threshold
  u8 chop_locked;  // decided: no charging, no presses
  u8 broken;  // the table shows the broken sprite
  i32 score;
  i32 score_shown;  // counts up towards score by 100 a step
  i32 high_score;
  i32 count_interval;  // ticks per count-up step, never 0
  f32 blip_pitch;  // added to 1 as the count-up sound's speed
  i32 man_sprite;  // bank 7 index of the man's frame, -1 when missing
  f32 man_bob;  // amplitude of the slow vertical sway
  f32 man_shake;  // amplitude of the fast horizontal sway
  f32 man_drop;  // the sinking man's offset after a weak chop
  i32 last_gain;  // points of the last set
  f32 set_power;  // the power of the last set: its marker's place
  i32 set_flash;  // opacity of the marker and the gain readout
  u32 bar_colour;
  i32 mat_sprite;  // bank 7 index of the intact material; broken and pieces follow
  u8 intro_active;  // the level intro runs; the chop takes no presses
  i32 intro_tick;
  f32 wedge_pos;  // drives the intro's moving parts
  f32 shake;  // the table's vertical shake
  karate_piece_t pieces[KARATE_PIECE_CAPACITY];
};

extern arcade_karate_t s_karate;

// The level table, indexed by level - 1.
extern const char* const karate_level_titles[KARATE_LEVELS];
extern const char* const karate_level_sprites[KARATE_LEVELS];
extern const i32 karate_level_pieces[KARATE_LEVELS];
extern const i32 karate_level_power[KARATE_LEVELS];  // base power: a stage's threshold is this + 20 x stage
extern const i32 karate_level_intro_dx[KARATE_LEVELS];
extern const i32 karate_level_lift[KARATE_LEVELS];

// The row of `level`, held to 1 to 10, as an index.
i32 karate_level_slot(i32 level);
// The threshold a set must pass in `stage` of the current level.
i32 karate_threshold(i32 stage);

// One tick: clear the view, run the state, the scene, the level intro, tick + 1.
// Only the player's A press is read (null: no press); queue and dt are not.
void arcade_karate_frame(i32 queue, f32 dt, const player_t* player);

// Every piece back to rest and the level's values back to its start, the level
// one higher (never past 10); with full, a new game at level 1 with no score.
// The state is left alone.
void arcade_karate_reset_level(bool full);

// Bursts the current level's material into its pieces from (250, 219).
void karate_place_pieces();

// ---- within the game: the state branches, the scene and the drawing helpers ----

void karate_title_step(bool press);
void karate_chop_step(bool press);
void karate_outcome_step();
void karate_scene_step();
void karate_intro_step();

i32 karate_sprite(const char* name);  // -1 when missing
// base + offset of bank 7 with its pivot at (0, 0) or its centre; nothing for a missing base.
void karate_draw(i32 base, i32 offset, u16 depth, f32 x, f32 y, u32 colour);
void karate_draw_centered(i32 base, i32 offset, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y,
                          u32 colour);
void karate_rect(f32 x0, f32 y0, f32 x1, f32 y1, u16 depth, u16 material, u32 colour);
void karate_play(const char* name, f32 volume, f32 speed);
// halign 1 centres each line on x, 2 ends it at x + 1.
void karate_text(i32 font, f32 x, f32 y, u8 halign, u16 depth, u32 colour, const char* text);
// math_oscillate_now with phase 0.
f32 karate_osc(f32 min, f32 max, f32 period);
