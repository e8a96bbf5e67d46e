// Waypoint tables and the evaluation of a path's segment.
#include "vehicle/waypoints.h"

#include "shell/game_log.h"
#include "state/game_state.h"
#include "vehicle/vehicle_state.h"

// A state of -1 marks a free waypoint and a wp_start of -1 a free set. The two search functions
// look for exactly these marks, so a merely zeroed table would read as full.
void waypoints_reset() {
  for (waypoint_t& w : s_waypoints) w = waypoint_t{-1, 0, 0, {0, 0, 0}, {0, 0, 0}};
  for (waypoint_set_t& set : s_waypoint_sets) set = waypoint_set_t{-1, -1};
  s_waypoint_top = 0;
}

void waypoint_define(i32 index, i32 state, i32 type, f32 speed, const f32 pos[3], const f32 bez[3]) {
  if (index < 0 || index >= WAYPOINT_CAPACITY) return;
  waypoint_t& w = s_waypoints[index];
  // One past the highest index defined since the reset: defining 4 and then 2 leaves 5.
  if (index >= s_waypoint_top) s_waypoint_top = index + 1;
  w.state = state;
  w.type = type;
  w.speed = speed;
  for (i32 i = 0; i < 3; ++i) {
    w.pos[i] = pos[i];
    w.bez[i] = bez[i];
  }
}

// Finding reserves nothing; the same index comes back until it is defined with a state other than
// -1.
i32 waypoint_find_free() {
  for (i32 i = 0; i < WAYPOINT_CAPACITY; ++i) {
    if (s_waypoints[i].state == -1) return i;
  }
  return -1;
}

i32 waypoint_set_find_free() {
  for (i32 i = 0; i < WAYPOINT_SET_CAPACITY; ++i) {
    if (s_waypoint_sets[i].wp_start == -1) return i;
  }
  return -1;
}

void waypoint_set_define(i32 index, i32 wp_start, i32 wp_end) {
  if (index < 0 || index >= WAYPOINT_SET_CAPACITY) return;
  s_waypoint_sets[index] = waypoint_set_t{wp_start, wp_end};
}

void waypoint_eval(i32 set, i32 segment, f32 t, f32 out[3]) {
  out[0] = out[1] = out[2] = 0;
  const i32 k = set >= 0 && set < WAYPOINT_SET_CAPACITY ? s_waypoint_sets[set].wp_start + segment : -1;
  // The segment also reads waypoint k + 1, so the last record can end a segment but not start one.
  if (k < 0 || k + 1 >= WAYPOINT_CAPACITY) {
    static u32 s_logged_frame = 0xFFFFFFFFu;
    // One warning per frame, shared by all sets.
    if (s_logged_frame != s_game.frame) {
      s_logged_frame = s_game.frame;
      LOG_WARN(g_log_game, "waypoint_eval: set %d segment %d out of range", set, segment);
    }
    return;
  }
  const f32* p0 = s_waypoints[k].pos;
  const f32* q = s_waypoints[k].bez;
  const f32* p1 = s_waypoints[k + 1].pos;
  // An all-zero control point means a straight segment, so a curve cannot bend towards the world
  // origin.
  if (q[0] == 0 && q[1] == 0 && q[2] == 0) {
    for (i32 i = 0; i < 3; ++i) out[i] = p0[i] + (p1[i] - p0[i]) * t;
    return;
  }
  const f32 u = 1 - t;
  // Quadratic Bezier: t = 0 gives p0 and t = 1 gives p1. With 0, 10 and 0 on one axis, t = 0.5
  // gives 5.
  for (i32 i = 0; i < 3; ++i) out[i] = u * u * p0[i] + 2 * u * t * q[i] + t * t * p1[i];
}
