// The freight elevator: the ride of the elevator level (behaviour 10, the
// platform) and the rise into the rooftop level (behaviour 11). One block of
// module state for the whole program; each visit starts over on the first
// update of its elevator prop.
//
//     case PROP_BEHAVIOUR_ELEVATOR_PLATFORM: elevator_platform_update(p); break;
//     elevator_start();                        // the level event "elevator(start)"
#pragma once

#include "core/types.h"

struct prop_t;
struct sprite_t;

enum : i32 {
  ELEVATOR_AT_REST = 0,
  ELEVATOR_BOARDING = 1,
  ELEVATOR_ACCELERATING = 2,
  ELEVATOR_CRUISING = 3,
  ELEVATOR_STOP_REQUESTED = 4,
  ELEVATOR_BRAKING = 5,
  ELEVATOR_WALLS = 5,
  ELEVATOR_FGS = 2,
  ELEVATOR_BG_LAYERS = 3,
  ELEVATOR_ABOARD_DISTANCE = 110,  // a hero this far from the camera's x or nearer is aboard
  ELEVATOR_MEGA_GRELL = 8,         // the enemy type heavy enough to drag the platform down
};

struct elevator_layer_t {
  sprite_t* sprite;
  f32 offset;  // vertical offset on screen
};

struct elevator_t {
  sprite_t* walls[ELEVATOR_WALLS];
  sprite_t* fgs[ELEVATOR_FGS];
  sprite_t* bg;
  i32 state;
  u64 loop_sound;
  u64 squeak_sound;
  elevator_layer_t wall_layers[2];
  elevator_layer_t fg_layers[2];
  elevator_layer_t bg_layers[ELEVATOR_BG_LAYERS];
  i32 wall_size[2];  // wall 1's width and height; the height is the shaft period
  i32 bg_size[2];
  f32 distance;  // pixels since the last stop
  f32 speed;     // pixels a tick, positive up
  f32 top_speed;
  i32 fg_counter;  // foreground wraps modulo 5
  u32 gear_anims[2];  // left and right; 0xFFFFFFFF for a missing one
  u8 fifth_wall_used;
  u8 heavy_load;
};

extern elevator_t s_elevator;

void elevator_reset();
void elevator_platform_update(prop_t* p);
void elevator_rooftop_update(prop_t* p);
void elevator_start();
void elevator_stop();
void elevator_check_heavy_load();
void elevator_draw_shaft();
bool elevator_all_aboard();
