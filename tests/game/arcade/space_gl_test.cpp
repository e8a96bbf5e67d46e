// The space cabinet's screens on OpenGL: the title, play with a cell, a
// virus, the radar and the score, lives and hull display, the warp's "VIRUS
// REMAINING" card, the level end's tally and the game over. The game's clock
// stands still while it records a tick; queue 3 is shown on its own in the
// arcade mode, the menus' queue emptied.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/platform.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "space_fixture.h"
#include "state/game_state.h"

namespace {

u32 pack(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16; }

f64 fixed_clock() { return 0.375; }

class SpaceGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_OPENGL));
    ASSERT_TRUE(harness_finish_startup());
    space_program_start();
    ASSERT_TRUE(harness_ticks_until([] { return s_window_scale == 2; }));
    s_crt_setting = 0;
    crt_apply_preset(0);
    s_game.mode = GAME_MODE_ARCADE;
    s_game.transition_active = 0;
    s_game.scene_target = SCENE_TARGET_BRAWLER;  // queue 3's view draws into the hub's picture
    s_game.prev_scene_target = SCENE_TARGET_BRAWLER;
    harness_ticks(2);
    space_enter(8);
  }

  static harness_picture_t step_and_draw(const space_input_t& in = {}) {
    harness_ticks(1);
    render_list_clear(render_queue_get(5));  // the menus' stand-in demonstration scene
    platform_set_time_source(fixed_clock, nullptr);
    space_step(in);
    platform_set_time_source(nullptr, nullptr);
    return harness_draw_picture();
  }

  // Play with a cell just left of the ship and a virus above it.
  static void play_with_a_cell_in_view() {
    ASSERT_TRUE(space_start_game());
    for (i32 r = 0; r < 7; ++r) s_space.walls[r].x = 120, s_space.walls[r].y = 200;
    space_virus_t& v = s_space.viruses[0];
    v.alive = 1, v.stuck = 0, v.attached = 0, v.homing = 1, v.type = 1, v.x = 350, v.y = 80, v.vx = v.vy = 0;
  }
};

TEST_F(SpaceGl, Title) {
  s_space.high_score = 4200;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "space_title");
  ASSERT_EQ(p.width, 960);
  EXPECT_EQ(rgb(p.at_game(20, 100)), pack(100, 3, 79)) << "the title's backdrop";
  EXPECT_EQ(rgb(p.at_game(152, 120)), pack(60, 230, 255)) << "the title picture's frame, centred on (250, 120)";
  EXPECT_EQ(rgb(p.at_game(180, 120)), 0xFFFFFFu) << "its letters";
  EXPECT_GT(harness_picture_count(p, 190, 20, 290, 36, [](u32 c) { return rgb(c) == pack(0, 255, 70); }), 40) << "HI SCORE";
  EXPECT_GT(harness_picture_count(p, 20, 255, 460, 263, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 40) << "the rights notice";
}

TEST_F(SpaceGl, PlayWithCellsVirusesRadarAndHud) {
  play_with_a_cell_in_view();
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "space_play");
  EXPECT_EQ(rgb(p.at_game(240, 135)), 0xFFFFFFu) << "the ship at the centre";
  EXPECT_EQ(rgb(p.at_game(120, 200)), pack(236, 3, 252)) << "the nucleus";
  EXPECT_GT(harness_picture_count(p, 80, 160, 160, 240, [](u32 c) { return rgb(c) == pack(191, 10, 158); }), 40) << "its walls";
  EXPECT_EQ(rgb(p.at_game(350, 80)), pack(60, 230, 255)) << "the virus";
  EXPECT_EQ(rgb(p.at_game(240, 255)), pack(0, 200, 50)) << "a whole hull";
  EXPECT_EQ(rgb(p.at_game(28, 40)), pack(255, 220, 60)) << "the first life mark";
  EXPECT_EQ(rgb(p.at_game(64, 40)), pack(255, 220, 60)) << "the third";
  EXPECT_GT(harness_picture_count(p, 20, 18, 40, 26, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 4) << "the score, 0";
  // The radar's frame: its outline lies under the frame's translucent fill.
  const u32 edge = p.at_game(240, 10.5f);
  EXPECT_GT((edge >> 8) & 255, 60u) << std::hex << edge;
  EXPECT_LT(edge & 255, 40u) << std::hex << edge;
}

TEST_F(SpaceGl, VirusRemainingCard) {
  play_with_a_cell_in_view();
  s_space.warp_active = 1, s_space.warp_step = 200;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "space_virus_remaining");
  EXPECT_GT(harness_picture_count(p, 170, 73, 330, 81, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 60) << "VIRUS REMAINING: n";
  EXPECT_GT(harness_picture_count(p, 170, 75, 330, 83, [](u32 c) { return rgb(c) == 0u; }), 30) << "its shadow";
}

TEST_F(SpaceGl, LevelEndTally) {
  play_with_a_cell_in_view();
  s_space.state = SPACE_LEVEL_END, s_space.tick = 150, s_space.tally_done = 4;
  s_space.tally_counts[0] = 7, s_space.tally_counts[1] = 5, s_space.tally_counts[2] = 0, s_space.tally_counts[3] = 7;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "space_tally");
  // Cell i's picture stands at x 146 + 50 i; bar k of it spans 5 + 4 k to 8 + 4 k.
  EXPECT_EQ(rgb(p.at_game(146 + 6, 196)), pack(0, 247, 37)) << "the first cell's first bar";
  EXPECT_EQ(rgb(p.at_game(196 + 22, 196)), pack(0, 247, 37)) << "the second cell's fifth bar";
  EXPECT_EQ(rgb(p.at_game(196 + 26, 196)), pack(20, 20, 60)) << "and no sixth";
  EXPECT_EQ(rgb(p.at_game(246 + 6, 196)), pack(20, 20, 60)) << "a dead cell";
  EXPECT_GT(harness_picture_count(p, 215, 220, 240, 228, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 6) << "500 in white";
}

TEST_F(SpaceGl, GameOver) {
  play_with_a_cell_in_view();
  s_space.state = SPACE_GAME_OVER, s_space.tick = 100, s_space.score = 700, s_space.high_score = 300;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "space_game_over");
  EXPECT_EQ(rgb(p.at_game(100, 60)), 0u) << "the black cover";
  EXPECT_GT(harness_picture_count(p, 200, 135, 280, 143, [](u32 c) { return rgb(c) == 0xFFFFFFu; }), 40) << "GAME OVER";
  EXPECT_GT(harness_picture_count(p, 180, 159, 300, 185, [](u32 c) { return rgb(c) != 0 && rgb(c) != 0xFFFFFFu; }), 40)
      << "the new best in the cycling colour";
  EXPECT_EQ(s_space.high_score, 700);
}

}  // namespace
