#include "fx/fx_random.h"

namespace {
u32 s_fx_rand_state = 1;
}

void fx_rand_seed(u32 seed) { s_fx_rand_state = seed; }

// A linear congruential step; the high bits of the state are the better ones.
i32 fx_rand() {
  s_fx_rand_state = s_fx_rand_state * 214013u + 2531011u;
  return (i32)(s_fx_rand_state >> 16 & 0x7FFF);
}
