// What the menus' picture tests count: the game pixels of a rectangle whose
// colour lies within `tolerance` of `rgb_want` on each channel (red in the
// lowest byte, as harness pictures hold it).
#pragma once

#include "harness.h"

inline bool near_colour(u32 c, u32 rgb_want, u32 tolerance) {
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)channel(rgb_want, i);
    if (d > (i32)tolerance || d < -(i32)tolerance) return false;
  }
  return true;
}

inline i32 count_near(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, u32 rgb_want, u32 tolerance = 8) {
  return harness_picture_count(p, x0, y0, x1, y1, [&](u32 c) { return near_colour(c, rgb_want, tolerance); });
}
