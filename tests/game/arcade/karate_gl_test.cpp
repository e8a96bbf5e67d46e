// The karate cabinet's screens on OpenGL: the title, a chop with the fill in
// the target zone, the level intro's text over its cover, a broken material
// with its pieces flying and the completion screen. The game's clock stands
// still while it records a tick, so the blinking and swaying are the same on
// every run; queue 3 is shown on its own in the arcade mode, the menus'
// queue emptied.
#include <gtest/gtest.h>

#include "harness.h"
#include "karate_fixture.h"
#include "platform/platform.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

u32 pack(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16; }

// 0.375 s: the blinking texts are shown, the fast sways stand at their middle.
f64 fixed_clock() { return 0.375; }

class KarateGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    s_game.mode = GAME_MODE_ARCADE;
    s_game.transition_active = 0;
    s_game.scene_target = SCENE_TARGET_BRAWLER;  // queue 3's view draws into the hub's picture
    s_game.prev_scene_target = SCENE_TARGET_BRAWLER;
    harness_ticks(2);
    karate_enter(42);
  }

  // One tick of the game on the still clock, and the picture it draws.
  static harness_picture_t step_and_draw(bool press = false) {
    harness_ticks(1);
    // The menus' stand-in demonstration scene records into queue 5 on every tick.
    render_list_clear(render_queue_get(5));
    platform_set_time_source(fixed_clock, nullptr);
    karate_step(press);
    platform_set_time_source(nullptr, nullptr);
    return harness_draw_picture();
  }
};

TEST_F(KarateGl, Title) {
  s_karate.tick = 250;
  s_karate.high_score = 12300;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "karate_title");
  ASSERT_EQ(p.width, 960);
  EXPECT_EQ(rgb(p.at_game(143, 135)), 0xFFFFFFu) << "the colour logo's frame";
  EXPECT_EQ(rgb(p.at_game(255, 140)), 0xFF0000u) << "the white logo's letters, tinted blue";
  EXPECT_EQ(rgb(p.at_game(240, 100)), 0u) << "black around it";
  EXPECT_GT(harness_picture_count(p, 150, 210, 330, 220, [](u32 c) { return rgb(c) == 0x0000FFu; }), 40) << "PRESS START! in red";
  EXPECT_GT(harness_picture_count(p, 180, 20, 300, 36, [](u32 c) { return rgb(c) == 0x00FF00u; }), 40) << "HI SCORE in green";
  EXPECT_GT(harness_picture_count(p, 100, 255, 380, 263, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 40) << "the copyright line";
}

TEST_F(KarateGl, ChopWithTheFillInTheTargetZone) {
  s_karate.state = KARATE_CHOP, s_karate.tick = 5, s_karate.power = 100, s_karate.bar_colour = 0xFF00FFFF;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "karate_chop");
  const u32 wall = pack(150, 110, 70);
  EXPECT_EQ(rgb(p.at_game(320, 100)), wall) << "the dojo";
  EXPECT_EQ(rgb(p.at_game(197, 30)), pack(255, 255, 70)) << "the yellow fill added over the wall";
  EXPECT_EQ(rgb(p.at_game(220, 30)), 0xFFFFFFu) << "fill and zone together";
  EXPECT_EQ(rgb(p.at_game(320, 30)), pack(150, 110, 255)) << "the zone alone, past the fill at 239";
  EXPECT_EQ(rgb(p.at_game(320, 16)), pack(40, 40, 255)) << "the zone is taller than the fill, over the frame";
  EXPECT_EQ(rgb(p.at_game(150, 46)), pack(40, 40, 40)) << "the bar's frame below the zone";
  EXPECT_EQ(rgb(p.at_game(240, 235)), pack(250, 245, 220)) << "the eggs";
  EXPECT_EQ(rgb(p.at_game(240, 252)), pack(73, 49, 24)) << "their shadow, 5 pixels down, darkens the table";
  EXPECT_EQ(rgb(p.at_game(150, 255)), pack(120, 80, 40)) << "the table";
}

TEST_F(KarateGl, IntroTextOverItsCover) {
  step_and_draw(true);  // the start press
  for (i32 i = 0; i < 98; ++i) karate_step();
  harness_picture_t p = step_and_draw();
  ASSERT_EQ(s_karate.intro_tick, 100);
  harness_picture_dump(p, "karate_intro");
  EXPECT_EQ(rgb(p.at_game(400, 60)), pack(239, 144, 9)) << "the orange half of the cover";
  EXPECT_EQ(rgb(p.at_game(400, 180)), 0u) << "its black half";
  EXPECT_EQ(rgb(p.at_game(100, 180)), 0xFFFFFFu) << "the wedge in front";
  const i32 text = harness_picture_count(p, 260, 200, 452, 232, [](u32 c) { return rgb(c) == 0xFFFFFFu; });
  EXPECT_GT(text, 100) << "the level's name, ending at x 451";
  EXPECT_EQ(harness_picture_count(p, 452, 200, 480, 232, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 0);
}

TEST_F(KarateGl, BrokenMaterialWithPiecesFlying) {
  s_karate.state = KARATE_CHOP, s_karate.tick = 5, s_karate.stage = 4, s_karate.power = 200;
  karate_step(true);
  ASSERT_EQ(s_karate.state, KARATE_BROKEN);
  for (i32 i = 0; i < 8; ++i) karate_step();
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "karate_broken");
  const u32 yolk = pack(255, 220, 80);
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, [yolk](u32 c) { return rgb(c) == yolk; }), 300) << "the pieces in the air";
  EXPECT_EQ(rgb(p.at_game(205, 245)), pack(250, 245, 220)) << "the broken sprite's left half";
  EXPECT_EQ(rgb(p.at_game(205, 225)), pack(110, 70, 40)) << "the floor above its broken edge";
}

TEST_F(KarateGl, CompletionScreen) {
  s_karate.state = KARATE_COMPLETE, s_karate.tick = 5, s_karate.level = 10;
  s_karate.score = s_karate.score_shown = 60000;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "karate_complete");
  EXPECT_EQ(rgb(p.at_game(240, 60)), 0u) << "the black cover";
  EXPECT_GT(harness_picture_count(p, 100, 100, 380, 140, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 300) << "the text";
  EXPECT_GT(harness_picture_count(p, 180, 190, 300, 216, [](u32 c) { return rgb(c) != 0 && rgb(c) != 0xFFFFFFu; }), 40)
      << "the new best score in the rainbow colour";
}

}  // namespace
