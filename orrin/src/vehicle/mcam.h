// The vehicle mode's cameras and its one world-to-screen projection.
//
//     mcam_projection_t p = mcam_project(mcam_active_index(), x, y, z, r);
//     if (mcam_scale_drawable(p.scale)) ...draw at (p.sx, p.sy), depth mcam_depth_key(p.depth + 40)...
//
// The track runs toward decreasing y; a point is ahead of a camera when its y
// is smaller. The projection is a perspective of focal length 135 onto the
// 480 x 270 screen, rolled (more with distance by the camera's twist), bent
// sideways and up by the road bends, lifted by the ground wave, and fogged by
// its callers. It is game state (hit tests compare projected quads), so its
// precision is fixed: the distance, the radius's square root, the angle and
// its cosine and sine in double, the rest in single precision, and each screen
// coordinate rounded to single precision once. A point at the camera's own
// track position is taken as 1e-6 ahead, so every result stays finite there
// and its huge scale makes every sprite helper refuse the draw.
#pragma once

#include "core/types.h"

// One projected point.
struct mcam_projection_t {
  f32 sx, sy;   // screen position in virtual-screen pixels
  f32 angle;    // on-screen rotation in degrees: the roll at that depth plus the point's own
  i32 depth;    // depth key, 0..65535: 16384 minus the whole part of (draw distance minus distance ahead)
  f32 dist;     // distance along the track from the camera, never negative
  f32 scale;    // pixels per world unit at that distance
};

enum : i32 {
  MCAM_DEPTH_BASE = 16384,
};

// Camera 1 while its x is not 0 (a NaN counts as not 0), else camera 0.
i32 mcam_active_index();

// Projects world point (x, y, z) with its own rotation r (radians) through
// camera record `camera` (0..11). Reads the camera and the mode state only.
mcam_projection_t mcam_project(i32 camera, f32 x, f32 y, f32 z, f32 r);

// Bounds on the screen y that mcam_project gives four points at one track
// position y (the corners of a box's face): every such sy lies within
// [*lo, *hi], with room for rounding. False, and nothing written, where no
// finite bound holds.
bool mcam_screen_y_range(i32 camera, const f32 xs[4], f32 y, const f32 zs[4], f32* lo, f32* hi);

// What a point's screen x shares with every point at the same track
// position y and height z, apart from the camera's x: the screen fit moves
// only that x, pass after pass, and needs only to know on which side of a
// line each screen x lies.
struct mcam_row_t {
  f32 s, py, bend_x, roll;
  double cos_roll, sin_roll;
};
mcam_row_t mcam_row(i32 camera, f32 y, f32 z);

// Bounds on mcam_project(camera, x, y, z, 0).sx for the row of y and z at
// the camera's x now: the screen x lies within [*lo, *hi], which at
// ordinary sizes is little wider than the screen x's own rounding to single
// precision. False, and nothing written, where no finite bound holds.
bool mcam_row_sx_bounds(i32 camera, const mcam_row_t& row, f32 x, double* lo, double* hi);

// A depth key as the render queues take it: truncated toward zero, held to 0..65535.
u16 mcam_depth_key(f32 v);

// Whether a scale may be drawn: its magnitude below 500000, which a NaN is not.
static inline bool mcam_scale_drawable(f32 scale) { return scale < 500000.0f && scale > -500000.0f; }
