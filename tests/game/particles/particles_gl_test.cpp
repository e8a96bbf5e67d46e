// The packed demo effect on OpenGL (llvmpipe): with the effects' generator
// seeded, 60 ticks of the effect in the world give the same picture pixel for
// pixel, the sparks and mist show round the emitter, and a reset clears them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "fx/fx_random.h"
#include "harness.h"
#include "particles/particles.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// 60 ticks of a quiet brawler frame from the same generator seed and frame
// counter, with the demo effect in the menu queue (drawn over the whole
// picture; the world queue joins the picture with the stages) or without it.
harness_picture_t after_60_ticks(bool demo) {
  particles_reset();
  fx_rand_seed(7);
  s_game.frame = 1000;
  if (demo) {
    particle_options_t o;
    particle_options_set_defaults(&o);
    o.x = 240;
    o.y = 120;
    o.render_queue = 5;
    spawn_particle_effect("demo", &o);
  }
  harness_ticks(60);
  return harness_draw_picture();
}

// Game pixels inside [x0, x1) x [y0, y1) where the two pictures differ.
u32 differing(const harness_picture_t& a, const harness_picture_t& b, i32 x0, i32 y0, i32 x1, i32 y1) {
  u32 n = 0;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) n += a.at_game((f32)x, (f32)y) != b.at_game((f32)x, (f32)y);
  }
  return n;
}

TEST(ParticlesGl, TheDemoEffectAfterSixtyTicks) {
  ASSERT_TRUE(harness_start(HARNESS_OPENGL));
  ASSERT_TRUE(harness_finish_startup());
  s_crt_setting = 0;
  crt_apply_preset(0);
  s_game.mode = GAME_MODE_BRAWLER;
  harness_ticks(2);

  harness_picture_t without = after_60_ticks(false);
  harness_picture_t first = after_60_ticks(true);
  harness_picture_t second = after_60_ticks(true);
  harness_picture_dump(first, "particles_demo_60");
  ASSERT_GT(first.width, 0);
  ASSERT_EQ(first.pixels.size(), second.pixels.size());
  EXPECT_EQ(differing(first, second, 0, 0, 480, 270), 0u) << "the seeded effect repeats pixel for pixel";

  // Sparks rise from the emitter and fall back to their floor at 200, the mist
  // hangs round it; the sides and what lies below the floor stay untouched.
  EXPECT_GT(differing(first, without, 190, 60, 290, 180), 300u);
  EXPECT_EQ(differing(first, without, 0, 0, 60, 270) + differing(first, without, 420, 0, 480, 270) +
                differing(first, without, 0, 215, 480, 270),
            0u);

  particles_reset();
  harness_picture_t cleared = after_60_ticks(false);
  EXPECT_EQ(differing(cleared, without, 0, 0, 480, 270), 0u) << "a reset ends every effect";
}

}  // namespace
