// World effects drawn by the game on OpenGL: hit flashes beside a bolt in the
// second half of its fade, and a warp-in beam at the moment it lands. The
// world queue is shown through the brawler's scene target with the camera at
// its reset values, so world x and screen row depth - height are game pixels.
#include <gtest/gtest.h>

#include "brawler_pictures.h"
#include "draw/draw_calls.h"
#include "fx_fixture.h"

namespace {

class FxGl : public BrawlerPictures {
 protected:
  void SetUp() override {
    BrawlerPictures::SetUp();
    fx_pools_reset();
    fx_rand_seed(1);
    s_game.rng_state = 0x0BADC0DE;
  }
  void TearDown() override {
    BrawlerPictures::TearDown();
    fx_pools_reset();
  }
};

TEST_F(FxGl, HitFlashesAndABoltFading) {
  vec3 white_hit = {100, 0, 150}, parry = {160, 20, 170};
  fx_sprite_spawn_kind(2, 1, &white_hit, 0, 27500, 0.0f);
  fx_sprite_spawn_kind(2, 10, &parry, 0, 27500, 0.0f);
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.start_x = 220, d.start_y = 100;
  d.segment_count = 10;
  d.jaggedness = 0.0f;  // straight, so its layers lie at known rows
  d.width = 4.0f;
  d.thin_range = 0.0f;
  d.delay = 0;
  d.glow_colour_1 = 0xFF0000FF;  // red
  d.glow_colour_2 = 0xFFFF0000;  // blue, drawn transparent
  fx_burst_spawn(2, 1, 20000, &d);
  harness_ticks(5);
  harness_picture_t p = step_and_draw();  // the sixth fade frame: glow 1 at half opacity
  harness_picture_dump(p, "fx_hits_and_bolt");
  ASSERT_EQ(p.width, 960);

  EXPECT_EQ(p.at_game(100.5f, 150.5f) & 0xFFFFFF, 0xFFFFFFu) << "the white flash's core";
  u32 parry_edge = p.at_game(166.5f, 150.5f);  // six pixels right of the parry's centre (160, 150)
  EXPECT_GT(blue(parry_edge), 200u) << std::hex << parry_edge;
  EXPECT_LT(red(parry_edge), 110u) << std::hex << parry_edge;
  EXPECT_EQ(p.at_game(100.5f, 168.5f) & 0xFFFFFF, 0x808080u) << "nothing below the flash";

  EXPECT_EQ(p.at_game(300.5f, 100.5f) & 0xFFFFFF, 0xFFFFFFu) << "the bolt's core";
  u32 glow = p.at_game(300.5f, 106.5f);  // between one and two widths out: glow 1
  EXPECT_GT(red(glow), 170u) << std::hex << glow;
  EXPECT_LT(red(glow), 220u) << "half opacity over grey: " << std::hex << glow;
  EXPECT_LT(green(glow), 90u) << std::hex << glow;
  EXPECT_EQ(p.at_game(300.5f, 110.5f) & 0xFFFFFF, 0x808080u) << "glow 2 is transparent";
}

TEST_F(FxGl, AWarpInBeamAtItsLanding) {
  hero_t* h = fx_place_hero(0, HERO_RED, 240, 200);
  fx_warp_in_desc_t d = {};
  d.entity = actor_entity(&h->actor);
  d.colour = HERO_RED;
  d.duration = 60;
  fx_warp_in_spawn(30000 - 200 + 1, &d);
  harness_ticks(15);
  harness_picture_t p = step_and_draw();  // time 15: the beam stands on the hero's spot
  harness_picture_dump(p, "fx_warp_in_landing");
  ASSERT_EQ(p.width, 960);

  EXPECT_EQ(p.at_game(240.5f, 190.5f) & 0xFFFFFF, 0xFFFFFFu) << "the beam's white core";
  u32 side = p.at_game(242.5f, 170.5f);
  EXPECT_GT(red(side), 200u) << std::hex << side;
  EXPECT_LT(green(side), 60u) << std::hex << side;
  EXPECT_EQ(p.at_game(240.5f, 203.5f) & 0xFFFFFF, 0x808080u) << "nothing below the landing point";
  EXPECT_EQ(p.at_game(240.5f, 130.5f) & 0xFFFFFF, 0x808080u) << "nor above the beam's top";
}

}  // namespace
