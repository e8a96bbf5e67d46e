// What every flyer that rides a waypoint follower shares: its controller,
// named by slot in data7 (misc5), is used only while that slot holds a live
// follower; a flyer without one acts as if its controller still waited.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  FLYER_CONTROLLER_WAITING = 255,  // the controller waits to start
  FLYER_CONTROLLER_GONE = 254,     // a flyer sent it up and away
};

// The controller of `m`; null when its slot is outside the pool or holds anything but a live follower.
mobj_t* flyer_controller(const mobj_t& m);
// Clears the controller of `m`, only while its slot still holds a follower.
void flyer_clear_controller(const mobj_t& m);
// The first frame's reading of the script: controller slot from r (r becomes
// 0), follow divisor from vx into data5, pull distance from vy into tr, the
// stop flag or lap count from vz into data2; the push velocities start at 0.
void flyer_setup(mobj_t& m);
// Draws the controller along with the leading vehicle by the pull distance.
void flyer_pull(const mobj_t& m, mobj_t* c);
// Holds the controller two waypoints before its set's end when the stop flag is 1.
void flyer_stop_flag(const mobj_t& m, mobj_t* c);
// Eases towards the controller's point by the follow divisor plus the push
// velocity, which is then damped by `damping`; false (nothing moved) while the
// controller waits or the divisor is 0 or less.
bool flyer_follow(mobj_t& m, mobj_t* c, f32 damping);
// The controller's segment index, 0 without one.
i32 flyer_segment(const mobj_t* c);
