// The button-mash prompt drawn by the game on OpenGL while two players mash:
// the screen darkened but for the circle round the target, the two sectors
// (the red player's half full, the blue one's complete with its order
// number), the countdown, the aim mark and the blinking attack prompt.
#include <gtest/gtest.h>

#include <math.h>

#include "brawler_pictures.h"
#include "fx/fx.h"
#include "fx/fx_random.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "hud/mash_prompt.h"
#include "players/players.h"

namespace {

class MashPromptGl : public BrawlerPictures {
 protected:
  void SetUp() override {
    BrawlerPictures::SetUp();
    fx_pools_reset();
    players_reset();
    hud_reset();
    s_hud_view.shown = 0;  // the prompt runs and draws with the HUD row hidden
    s_game.paused = s_game.cutscene_freeze = s_game.transition_active = 0;
  }
  void TearDown() override {
    hud_mash_start(0, vec2{}, nullptr);
    BrawlerPictures::TearDown();
    fx_pools_reset();
  }
};

TEST_F(MashPromptGl, TwoPlayersMashing) {
  for (i32 slot = 0; slot < 2; ++slot) {
    s_players[slot].joined = 1;
    s_players[slot].colour = (u32)slot;  // red, blue
  }
  s_game.difficulty = 0;
  s_game.rng_state = GAME_RNG_SEED;
  fx_rand_seed(1);
  const vec2 centre = {240, 120};
  hud_mash_start(20, centre, nullptr);
  while (s_mash.mash_state != MASH_MASHING) harness_ticks(1);
  harness_ticks(40);  // the landing jolts have died away
  for (i32 k = 0; k < 10; ++k) hud_mash_press(0);
  for (i32 k = 0; k < 20; ++k) hud_mash_press(1);
  harness_ticks(9);  // the press flashes are over
  s_game.frame = 0;  // the prompt's pulse at its rest size
  ASSERT_EQ(s_mash.mash_ticks, 50u);
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "mash_prompt_mashing");
  ASSERT_EQ(p.width, 960);

  auto at = [&p, centre](f32 degrees, f32 r) {
    const f32 a = degrees * 3.14159265f / 180.0f;
    return p.at_game(centre.x + cosf(a) * r + 0.5f, centre.y + sinf(a) * r + 0.5f);
  };
  auto dim = [](u32 c, u32 lo, u32 hi) {
    for (u32 i = 0; i < 3; ++i) {
      if (channel(c, i) < lo || channel(c, i) > hi) return false;
    }
    return true;
  };
  // The grey floor darkened to half but for the spotlight of radius 60.
  EXPECT_TRUE(dim(p.at_game(20.5f, 20.5f), 60, 68)) << std::hex << p.at_game(20.5f, 20.5f);
  EXPECT_EQ(rgb(at(30, 18)), 0x808080u) << "the spotlight is clear";
  // The gap between the sectors at the top (the bolts cross the one at the bottom).
  EXPECT_TRUE(dim(at(270, 75), 60, 68)) << std::hex << at(270, 75);
  // The red player's sector on the right, half full: the red progress, then the dark bed.
  const u32 progress = at(0, 65), bed = at(0, 80);
  EXPECT_TRUE(red(progress) > green(progress) + 60) << std::hex << progress;
  EXPECT_TRUE(dim(bed, 30, 56)) << std::hex << bed;
  // The blue player's sector on the left, complete.
  const u32 full = at(200, 72);
  EXPECT_TRUE(blue(full) > red(full) + 60) << std::hex << full;
  // Its order number 1, outlined in black, 110 pixels out in the sector's middle.
  auto count = [&p](i32 x0, i32 y0, i32 x1, i32 y1, auto keep) { return harness_picture_count(p, x0, y0, x1, y1, keep); };
  EXPECT_GT(count(122, 108, 138, 132, [](u32 c) { return blue(c) > 200 && green(c) > 150; }), 10) << "the number";
  EXPECT_GT(count(122, 108, 138, 132, [](u32 c) { return red(c) < 40 && green(c) < 40 && blue(c) < 40; }), 5)
      << "its outline";
  // The attack prompt 105 below the target, with its button.
  EXPECT_GT(count(140, 212, 340, 238, [](u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }), 100);
}

}  // namespace
