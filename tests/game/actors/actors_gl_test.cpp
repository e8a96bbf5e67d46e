// Actors drawn by the game on OpenGL: two heroes striking with the hit-box
// drawing on, and a hero with its flash, outline and shadow passes. The world
// queue is shown through the brawler's scene target; the camera stands at its
// reset values, so world x and screen row depth - height are game pixels.
#include <gtest/gtest.h>

#include "actor_fixture.h"
#include "brawler_pictures.h"
#include "draw/draw_calls.h"
#include "state/game_state.h"

namespace {

class ActorsGl : public BrawlerPictures {
 protected:
  void TearDown() override {
    s_debug_draw_hitboxes = 0;
    BrawlerPictures::TearDown();
  }
};

TEST_F(ActorsGl, TwoHeroesStrikingWithTheirBoxesOutlined) {
  place_striking_hero(HERO_RED, 200, 180);
  hero_t* blue_hero = place_striking_hero(HERO_BLUE, 300, 180);
  blue_hero->actor.facing = 1;
  s_debug_draw_hitboxes = 1;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "actors_two_heroes_boxes");
  ASSERT_EQ(p.width, 960);

  // The red hero's shirt and its fist stretched out to the right.
  u32 shirt = p.at_game(200, 146);
  EXPECT_GT(red(shirt), 200u) << std::hex << shirt;
  EXPECT_LT(green(shirt), 60u) << std::hex << shirt;
  EXPECT_GT(red(p.at_game(212, 141)), 200u);
  // The blue hero faces left: its fist reaches out the other way.
  EXPECT_GT(blue(p.at_game(300, 146)), 150u);
  EXPECT_GT(red(p.at_game(288, 141)), 200u) << "skin";
  EXPECT_EQ(p.at_game(312, 141) & 0xFFFFFF, 0x808080u) << "nothing on the far side";

  // The hit box's top edge in violet over the floor (x 204-218 from row 138).
  u32 hit = p.at_game(211, 138.5f);
  EXPECT_GT(blue(hit), red(hit) + 40) << std::hex << hit;
  EXPECT_LT(green(hit), 100u) << std::hex << hit;
  u32 mirrored_hit = p.at_game(290, 138.5f);  // 300 - 16 - 2 = 282 to 296
  EXPECT_GT(blue(mirrored_hit), red(mirrored_hit) + 40) << std::hex << mirrored_hit;
  // The body box's top edge in faint green (x 194-206 from row 128).
  u32 body = p.at_game(199, 128.5f);
  EXPECT_GT(green(body), red(body) + 20) << std::hex << body;
  EXPECT_GT(green(body), blue(body) + 20) << std::hex << body;

  s_debug_draw_hitboxes = 0;
  harness_picture_t plain = step_and_draw();
  EXPECT_EQ(plain.at_game(211, 138.5f) & 0xFFFFFF, 0x808080u) << "no outline with the drawing off";
}

TEST_F(ActorsGl, FlashOutlineAndShadowPasses) {
  hero_t* h = place_hero(HERO_GREEN, 240, 200);
  harness_picture_t plain = step_and_draw();
  harness_picture_dump(plain, "actors_hero_plain");
  u32 shirt = plain.at_game(240, 166);  // rows 156-176: 200 - 60 + 16 to 36
  EXPECT_GT(green(shirt), red(shirt) + 80) << std::hex << shirt;

  // The shadow: the sprite squeezed to a quarter at the feet, black at half
  // opacity; the shirt's squeezed rows fall between the legs (rows 189-194),
  // where the figure itself leaves the floor bare.
  u32 shadow = plain.at_game(240, 191);
  EXPECT_LT(red(shadow), 90u) << std::hex << shadow;
  EXPECT_GT(red(shadow), 40u) << std::hex << shadow;
  EXPECT_EQ(plain.at_game(240, 210) & 0xFFFFFF, 0x808080u);

  // Flash and outline draw with the solid-colour material (12): the outline
  // copies the figure's shape in its colour one pixel to each side, over the
  // shadow between the legs, and leaves the floor beyond alone.
  h->actor.flash_colour = 0x80FFFFFF;
  h->actor.outline_colour = 0xFF00FFFF;  // opaque yellow
  harness_picture_t lit = step_and_draw();
  harness_picture_dump(lit, "actors_hero_flash_outline");
  EXPECT_EQ(lit.at_game(234, 174) & 0xFFFFFF, 0x00FFFFu) << "the yellow copy one pixel left";
  EXPECT_EQ(lit.at_game(233, 174) & 0xFFFFFF, 0x808080u) << "one pixel wide";
  EXPECT_EQ(lit.at_game(240, 191) & 0xFFFFFF, 0x00FFFFu) << "over the shadow between the legs";
  EXPECT_EQ(lit.at_game(240, 210) & 0xFFFFFF, 0x808080u);
}

}  // namespace
