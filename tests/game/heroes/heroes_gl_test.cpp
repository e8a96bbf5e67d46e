// A hero mid-combo on the fixture stage with its combo counter, drawn by the
// game on OpenGL and compared by pixels. The camera stands at its reset
// values, so world x and screen row depth - height are game pixels.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "draw/draw_calls.h"
#include "hero_fixture.h"
#include "hud/hud.h"
#include "shell/crt.h"

namespace {


TEST(HeroesGl, AHeroMidComboWithItsCounter) {
  ASSERT_TRUE(harness_start_pictures());
  actor_pools_clear();
  players_reset();
  fixture_stage();
  join_slot(0, PLAYER_DEVICE_COMPUTER, HERO_RED);
  s_game.mode = 17;  // the brawler world step runs on the fixture stage
  s_game.scene_target = 1;
  s_game.prev_scene_target = 1;
  s_hud_view.shown = 1;
  harness_ticks(1);  // a game frame has run: the next one makes a world step

  hero_t* h = hero_spawn(0, 200.0f, 0.0f, 180.0f, 0, 0);
  ASSERT_NE(h, nullptr);
  hero_set_state(h, HERO_STATE_COMBO_2, true);
  h->actor.next_tick = 5;  // the blow: the striking frame
  h->combo = 7;
  h->combo_timer = 200;

  harness_ticks(1);
  ASSERT_EQ(h->state, HERO_STATE_COMBO_2);
  draw_rect_outline(2, 1, 60050, 0, 0, 480, 270, 1, 0xFF808080);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "heroes_mid_combo_counter");
  ASSERT_EQ(p.width, 960);

  // The red shirt, and the fist stretched out to the right.
  u32 shirt = p.at_game(200, 146);
  EXPECT_GT(channel(shirt, 0), 200u) << std::hex << shirt;
  EXPECT_LT(channel(shirt, 1), 60u) << std::hex << shirt;
  EXPECT_GT(channel(p.at_game(212, 141), 0), 200u) << "the fist";

  // The counter at (hud x + 31, hud y + 28) of the frame the HUD drew: the
  // digit 7 at x - 16, the label at x.
  const f32 x = (f32)s_players[0].hud_x + 31.0f, dx = x - 16.0f, y = (f32)s_players[0].hud_y + 28.0f;
  EXPECT_EQ(p.at_game(dx + 6, y + 2) & 0xFFFFFF, 0xFFFFFFu) << "the top bar of the 7";
  EXPECT_EQ(p.at_game(dx + 9, y + 11) & 0xFFFFFF, 0xFFFFFFu) << "its lower right bar";
  EXPECT_EQ(p.at_game(dx + 3, y + 11) & 0xFFFFFF, 0x808080u) << "a 7 has no lower left bar";
  EXPECT_EQ(p.at_game(x + 4, y + 8) & 0xFFFFFF, 0xFFFFFFu) << "the label";
  EXPECT_EQ(p.at_game(x + 4, y + 14) & 0xFFFFFF, 0x808080u) << "below the label";
}

}  // namespace
