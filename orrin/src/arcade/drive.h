// The driving game of the hub's first cabinet: a top-down road of small tiles
// scrolling down the 480 x 270 view, which the player steers, speeds up and
// bombs, with other cars, a bonus truck, barriers, night stages and a clock.
//
//     arcade_drive_init();                    // at the cabinet's start: the title
//     arcade_drive_frame(3, 1.0f / 60, slot); // once per tick of the arcade mode
//
// The whole game is file-level and fixed in size: nothing in the game state
// block, no saved state, no allocation. Its random numbers come from the
// arcade generator (arcade_rand), never from the game's own; blinking follows
// the platform clock. Everything is drawn into render queue 3 with material 1.
#pragma once

#include "core/types.h"

struct player_t;

enum : i32 {
  DRIVE_PHASE_RESET = 0,
  DRIVE_PHASE_TITLE = 1,
  DRIVE_PHASE_DRIVING = 2,
  DRIVE_PHASE_CRASHED = 3,
  DRIVE_PHASE_GAME_OVER = 5,
};

enum : u32 {
  DRIVE_SPRITE_BANK = 6,
  DRIVE_WAVE_BANK = 10,
  DRIVE_QUEUE = 3,
  DRIVE_MATERIAL = 1,  // sprite_alpha
  DRIVE_ROAD_TILES = 4096,
  DRIVE_ROAD_RING_LAST = 4090,  // a pair may start here; slots above 4091 are never laid
  DRIVE_SCENERY = 300,
  DRIVE_DECOS = 50,
  DRIVE_CARS = 10,
  DRIVE_CRATERS = 20,
  DRIVE_DEBRIS = 200,
  DRIVE_TEXT_BYTES = 1024,
  DRIVE_BANNER_TEXTS = 5,
};

struct drive_state_t {
  i32 phase;
  i32 next_phase;
  i32 phase_ticks;
  u8 wipe_active;
  i32 wipe_step;
  u8 started;
  i32 title_blink;
  i32 time_left;
  f32 score;
  i32 score_shown;
  i32 high_score;
  i32 stage;
  i32 stage_distance;
  i32 speed;
  i32 distance;
  f32 road_centre_x;
  f32 road_centre_target;
  f32 road_width;
  f32 road_width_target;
  i32 width_change_at;
  i32 width_change_count;
  i32 centre_step_count;
  i32 road_row_dist;
  i32 scenery_row_dist;
  i32 scenery_set;
  i32 scenery_set_rows;
  i32 road_index;
  i32 scenery_index;
  i32 deco_index;
  i32 car_index;
  i32 crater_next;
  i32 debris_next;
  i32 cars_on_road;
  i32 car_meter;
  i32 bombs_in_flight;
  i32 night_level;
  i32 night_ticks;
  i32 banner_ticks;
  i32 banner_text;
  i32 engine_sound;
  u32 engine_voice;
  f32 engine_pitch;
  u32 horn_voice;
  i32 sprite_bomb;
  i32 sprite_reticle;
  i32 sprite_headlight;
  i32 sprite_crater;
  i32 sprite_time_tag;
  i32 sprite_distance_tag;
  i32 sprite_score_tag;
  i32 sprite_car_meter;
  i32 sprite_car_pip;
};

struct drive_player_t {
  f32 x, target_x, target_y, y;
  f32 angle;
  f32 scale_x, scale_y;
  i32 sprite;
  i32 age_ticks;
  u8 in_control;
  u8 visible;
};

struct drive_bomb_t {
  f32 x, y;
  f32 scale;
  f32 vy;
  f32 reticle_y, reticle_x;
  u8 in_flight;
};

struct drive_road_tile_t {
  i32 x, y;
  i32 sprite;
  i32 set;
  i32 centre_x;
  i32 fly_dx;
  i32 spin;
  u8 flip_x, solid, barrier, flying, surface;
  i32 depth;
};

struct drive_scenery_t {
  i32 x, y;
  i32 sprite;
  i32 set;
  u8 flip_x;
  i32 road_centre_x;
  i32 road_width;
};

struct drive_deco_t {
  f32 x, y;
  u8 active;
  i32 set;
  i32 sprite;
};

struct drive_car_t {
  i32 x;
  i32 drift;
  i32 y;
  i32 variant;  // offset from "enemyCar_001": 0-4 a car, 5 the truck
  i32 speed;
  i32 boom_ticks;
  u8 active, entered, exploding, is_truck;
};

struct drive_crater_t {
  f32 x, y;
  u8 active;
};

struct drive_debris_t {
  f32 x, y;
  i32 age;
  i32 sprite;
  i32 rotation;  // steps of 45 degrees
  i32 opacity;
  i32 fade;
  f32 vx, vy;
  u8 active;
};

extern drive_state_t s_drive;
extern drive_player_t s_drive_player;
extern drive_bomb_t s_drive_bomb;
extern drive_road_tile_t s_drive_road_tiles[DRIVE_ROAD_TILES];
extern drive_scenery_t s_drive_scenery[DRIVE_SCENERY];
extern drive_deco_t s_drive_decos[DRIVE_DECOS];
extern drive_car_t s_drive_cars[DRIVE_CARS];
extern drive_crater_t s_drive_craters[DRIVE_CRATERS];
extern drive_debris_t s_drive_debris[DRIVE_DEBRIS];
extern const char* const drive_banner_texts[DRIVE_BANNER_TEXTS];

// The reset: a fresh course at the title; the random generator seeded from the calendar time.
void arcade_drive_init();

// One tick: updates the game and records everything it shows. The queue and
// the tick length are not used (queue 3, one tick per call); of the slot only
// the action flags are read, and a null slot holds nothing down.
void arcade_drive_frame(u32 queue, f32 dt, const player_t* slot);

// Row spawners, the tile pass and the course step.
void arcade_drive_spawn_scenery();
void arcade_drive_spawn_road();
void arcade_drive_update_road_tiles();
void arcade_drive_update_course();

// Stops the engine loop (leaving the cabinet).
void arcade_drive_stop_engine();

// Told of every wave of bank 10 the game starts, in order (null: nobody), so
// that a replay can be checked by what it played.
typedef void (*drive_sound_observer_fn)(i32 wave, f32 volume, f32 speed, u8 loop);
void drive_set_sound_observer(drive_sound_observer_fn observer);

// ---- steps of the frame, shared between the game's files ----------------------------

struct drive_input_t {
  u8 right_held, left_held, up_held, jump_held, jump_pressed, attack_pressed;
};

void drive_hud_block();
void drive_clock_driving();
void drive_clock_crashed();
void drive_scenery_loops();
void drive_crater_step();
void drive_debris_step();
void drive_bomb_step();
void drive_car_pass();
void drive_player_step(const drive_input_t* input);
void drive_end_of_tick();
void drive_crash_sequence();
void drive_engine_start();

// Drawing and sounds of the game: bank 6 sprites, queue 3, material 1.
i32 drive_sprite_find(const char* name);
void drive_sprite(i32 index, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y, u32 colour);
void drive_rect(i32 x0, i32 y0, i32 x1, i32 y1, u16 depth, u32 colour);
void drive_line(f32 x0, f32 y0, f32 x1, f32 y1, u32 thickness, u16 depth, u32 colour);
// Plays the named wave of bank 10; silent (0) for a missing bank or name.
u32 drive_sound(const char* name, f32 volume, f32 speed);
// Plays wave `index` of bank 10 when it is one of the bank's waves.
u32 drive_sound_at(i32 index, f32 volume, f32 speed, u8 loop);

// The tick's shared text record and its buffer (reset at the start of every tick).
struct draw_text_params_t;
draw_text_params_t* drive_text_params();
char* drive_text_buffer();
void drive_text(u16 depth);
void drive_text_reset();
