// The effects' generator: the classic 31-bit linear congruential step, bits 16-30 out.
#include "fx/fx_random.h"

static u32 s_fx_rand_state = 1;

void fx_rand_seed(u32 seed) { s_fx_rand_state = seed; }

i32 fx_rand() {
  s_fx_rand_state = s_fx_rand_state * 1103515245u + 12345u;
  return (i32)((s_fx_rand_state >> 16) & FX_RAND_MAX);
}
