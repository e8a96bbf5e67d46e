// The 2D point and vector of the draw, math and collision routines: two f32,
// passed by value.
#pragma once

#include "core/types.h"

struct vec2 {
  f32 x;
  f32 y;
};
