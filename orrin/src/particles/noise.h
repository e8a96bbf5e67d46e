// The program's one noise field: three-dimensional OpenSimplex noise.
//
//     simplex_noise_init();                                   // once, at start-up
//     f64 n = simplex_noise3(s_simplex_noise, x / cell, y / cell, frame * speed);
//
// Particles drift, turn and pulse along it; two coordinates come from a
// position and the third from time, so the field flows as the game runs. The
// permutation is seeded by the first number of an unseeded rand() (as the GNU
// C library gives it, on every build), so every run of the program sees the
// same field. Only the 3D evaluation exists; the 2D and 4D
// tables are filled as the algorithm keeps them but nothing reads them.
#pragma once

#include "core/types.h"

struct simplex_noise_t {
  f64 stretch_2d, squish_2d, stretch_3d, squish_3d, stretch_4d, squish_4d;
  f64 norm_2d, norm_3d, norm_4d;
  i8 gradients_2d[8 * 2];
  i8 gradients_3d[24 * 3];
  i8 gradients_4d[64 * 4];
  i16 perm[256];                // a permutation of 0-255
  i16 perm_grad_index_3d[256];  // (perm[i] mod 24) x 3: a 3D gradient's offset
};

extern const simplex_noise_t* s_simplex_noise;

// Builds the field from the seed an unseeded rand() gives
// (math_first_unseeded_rand); later calls rebuild the same state.
void simplex_noise_init();

// Builds a field from `seed` (the permutation steps of the published algorithm).
void simplex_noise_build(simplex_noise_t* noise, u64 seed);

// The 3D value at the point, divided by 103: roughly within -1 to 1.
f64 simplex_noise3(const simplex_noise_t* noise, f64 x, f64 y, f64 z);
