// The subway train of a train level: seven car segments that scroll past the
// view as the train runs, stop at a station with the doors open while enemies
// board, and pull away again. Not a prop: the level load sets it up, the
// background drawing steps it once a tick, level events order the stops.
//
//     subway_train_init();        // a level whose file sets "train_level"
//     subway_train_update();      // once a tick from the background drawing
//     subway_train_brake(0);      // "subway(stop)"; 1 for "subway(end)"
#pragma once
#include "core/types.h"

struct sprite_t;

enum : u32 {
  SUBWAY_STOPPED = 0,  // doors open
  SUBWAY_ACCELERATING = 2,
  SUBWAY_RUNNING = 3,
  SUBWAY_ARRIVING = 4,  // running on until the door car comes round
  SUBWAY_BRAKING = 5,
  SUBWAY_HANDED_OVER = 6,  // the follow-waypoints cutscene owns the scene
};

enum : i32 { SUBWAY_SEGMENTS = 7 };

struct subway_segment_t {
  sprite_t* sprite;
  sprite_t* door_sprite;  // the doors drawn in front of a door car; null for the others
  f32 x;                  // world x of the segment's left edge
  u8 has_door;
};

struct subway_t {
  subway_segment_t segments[SUBWAY_SEGMENTS];  // left to right at the start
  u32 state;
  u32 ticks;  // since the last change of `state`
  i32 segment_kind[SUBWAY_SEGMENTS];
  u32 depart_ticks;  // after a stop: when the waves resume; the doors' opening and closing time
  u64 loop_sound;    // the running loop's voice (not streamed)
  f32 train_width;   // the seven segments' source widths together
  f32 speed;         // pixels a tick the cars move left
  f32 top_speed;
  f32 door_offset;  // while braking: the door car's distance from the view's left edge
  u8 follow_waypoints;  // the next stop hands over to the follow-waypoints cutscene
};

extern subway_t s_subway;

struct prop_t;

// Behaviour 12: a door of the train, whose animation (closed to open) follows
// the train's door time: it opens over `depart_ticks` after a stop and closes
// backwards over as many ticks after a departure; otherwise it holds its tick.
void subway_door_update(prop_t* p);

// The tick of an `length`-tick door animation `ticks` into a door time of
// `duration` ticks, opening (or closing); a door time under 1 tick shows the
// end at once, an animation under 1 tick its tick 0.
u32 subway_door_tick(u32 ticks, u32 duration, u32 length, bool opening);
