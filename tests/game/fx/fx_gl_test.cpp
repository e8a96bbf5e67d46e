// World effects drawn by the game on OpenGL: hit flashes beside a bolt in the
// second half of its fade, a warp-in beam at the moment it lands, and a frame
// of sparks, debris, a decal, tweened shapes, a missile and a shield. The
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

// One frame of this world effects side by side: sparks, a chunk in
// the air over its shadow, a decal half faded, a polygon ring, a shock ring
// cut by its circle mask, a missile over its shadow and a shield bubble.
TEST_F(FxGl, SparksChunkDecalRingMaskedShockMissileAndShield) {
  fx_particle_desc_t spark = {};
  spark.pos = {40, 60, 200}, spark.vel = {6, 0, 0}, spark.damping = 1.0f, spark.life = 30, spark.thickness = 2;
  spark.palette = 1;
  fx_particle_spawn(2, 20000, &spark);
  vec3 chunk = {120, 30, 200}, still = {0, 0, 0};
  fx_debris_spawn(&chunk, &still, "particle_glass_01", 0, 0, 0.0f, 1);
  vec3 decal = {240, 0, 240};
  fx_depth_sprite_spawn(2, &decal, "impact_ground", 60, 120, 0);
  fx_tween_t ring = {};
  ring.start_x = ring.end_x = 360, ring.start_z = ring.end_z = 80;
  ring.start_color = ring.end_color = 0xFF0000FF;
  ring.start_radius = ring.end_radius = 20, ring.start_width = ring.end_width = 4;
  ring.render_queue = 2, ring.depth = 20000, ring.material = 1, ring.duration = 100, ring.sides = 8;
  fx_tween_spawn(&ring);
  fx_shock_ring_t shock = {};
  shock.start_color = shock.end_color = 0xFF00FF00;
  shock.start_x = shock.end_x = 300, shock.start_z = shock.end_z = 200;
  shock.mask_center[0] = 300, shock.mask_center[1] = 200, shock.mask_radius = 30;
  shock.start_base_width = shock.end_base_width = 10, shock.start_tip_width = shock.end_tip_width = 10;
  shock.start_length = shock.end_length = 60;
  shock.render_queue = 2, shock.depth = 20000, shock.material = FX_MATERIAL_CIRCLE_MASK, shock.duration = 100;
  fx_shock_ring_spawn(&shock);
  fx_missile_t missile;
  fx_missile_desc_defaults(&missile);
  missile.x = 60, missile.y = 60, missile.z = 120;
  missile.target_x = 60, missile.target_y = 0, missile.target_z = 120;
  fx_missile_spawn(&missile);
  fx_shield_t shield = {};
  shield.x = 400, shield.z = 230, shield.height = 50, shield.bottom_radius = 40, shield.top_radius = 20;
  shield.panel_color = 0xC00000FF, shield.flicker_color = 0x00FF0000, shield.line_color = 0xFFFFFFFF;
  shield.segments = 6, shield.rings = 3, shield.visible = 1;
  fx_shield_spawn(&shield);

  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "fx_shapes_and_missiles");
  ASSERT_EQ(p.width, 960);
  auto grey = [](u32 c) { return rgb(c) == 0x808080u; };
  auto coloured = [](u32 c) { return rgb(c) != 0x808080u; };

  EXPECT_GE(harness_picture_count(p, 40, 138, 48, 143, coloured), 6) << "the spark's streak";
  EXPECT_EQ(harness_picture_count(p, 30, 130, 38, 150, coloured), 0) << "nothing behind where it started";
  EXPECT_GT(red(p.at_game(120.5f, 170.5f)), 180u) << "the chunk in the air";
  u32 shadow = p.at_game(120.5f, 200.5f);
  EXPECT_LT(red(shadow), 0x60u) << "its shadow on the floor: " << std::hex << shadow;
  EXPECT_GT(red(shadow), 0x30u) << std::hex << shadow;
  u32 faded = p.at_game(240.5f, 240.5f);
  EXPECT_GT(red(faded), 0xA0u) << "the decal at half opacity: " << std::hex << faded;
  EXPECT_LT(red(faded), 0xD8u) << std::hex << faded;
  EXPECT_GT(harness_picture_count(p, 376, 76, 384, 84, [](u32 c) { return red(c) > 200 && green(c) < 60; }), 10)
      << "the ring's right side";
  EXPECT_TRUE(grey(p.at_game(360.5f, 80.5f))) << "its middle";
  EXPECT_GT(green(p.at_game(310.5f, 200.5f)), 200u) << "the streak inside its mask";
  EXPECT_TRUE(grey(p.at_game(350.5f, 200.5f))) << "and cut off outside";
  EXPECT_GT(red(p.at_game(60.5f, 60.5f)), 200u) << "the missile";
  EXPECT_LT(red(p.at_game(60.5f, 120.5f)), 0x70u) << "its shadow below, at its target";
  EXPECT_GT(harness_picture_count(p, 370, 170, 430, 235, [](u32 c) { return blue(c) < 0x70 && red(c) > 0x90; }), 100)
      << "the shield's red panels";
  EXPECT_GT(harness_picture_count(p, 370, 170, 430, 235, [](u32 c) { return blue(c) > 0x90 && red(c) < 0x90; }), 20)
      << "and its flickering blue ones";
}

}  // namespace
