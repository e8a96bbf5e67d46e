// Waypoints: points in world space that paths run through, bent into
// quadratic curves by a control point, grouped into sets of consecutive
// records (vehicle_state.h holds the tables).
#pragma once

#include "core/types.h"

// Every waypoint and set free.
void waypoints_reset();

void waypoint_define(i32 index, i32 state, i32 type, f32 speed, const f32 pos[3], const f32 bez[3]);
// The lowest free waypoint or set, -1 when all are used.
i32 waypoint_find_free();
i32 waypoint_set_find_free();
void waypoint_set_define(i32 index, i32 wp_start, i32 wp_end);

// The point at parameter t on segment `segment` of set `set` (from waypoint
// wp_start + segment to the next); (0, 0, 0) for a set or waypoint out of range.
void waypoint_eval(i32 set, i32 segment, f32 t, f32 out[3]);
