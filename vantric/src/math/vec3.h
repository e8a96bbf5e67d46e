// The 3D point of the math routines and the game: three f32, passed by pointer.
#pragma once

#include "core/types.h"

struct vec3 {
  f32 x;
  f32 y;
  f32 z;
};
