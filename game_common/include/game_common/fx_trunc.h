// One saturating float-to-integer conversion for the whole game.
//
//     i32 depth = fx_trunc(projected_depth);   // never undefined, whatever the float holds
//
// A float cast to an integer outside the integer's range is undefined, and the
// values truncated here may come from a saved state or a peer (positions,
// times, projected depths), so every such conversion goes through this one
// helper: toward zero, held to the i32 range, a value that is no number gives 0.
#pragma once

#include "core/types.h"

static inline i32 fx_trunc(f32 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483648.0f) return (i32)0x80000000u;
  return (i32)v;
}
