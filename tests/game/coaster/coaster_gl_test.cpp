// The rollercoaster's balloon grells drawn on OpenGL: in a loop's view,
// turned a quarter, a grell's bunch hangs toward the view's own up, which
// lies to the right of the screen.
#include <gtest/gtest.h>

#include "coaster/coaster.h"
#include "draw/draw.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "level/camera.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

bool balloon_red(u32 c) { return red(c) > 200 && green(c) < 100 && blue(c) < 100; }

TEST(CoasterGl, BalloonsHangTowardTheTurnedViewsUp) {
  ASSERT_TRUE(harness_start_pictures());
  players_reset();
  s_players[0].joined = 1;
  s_players[0].colour = 1;
  s_players[0].health = 100.0f;
  ++s_player_count;
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, 0, 0);
  harness_ticks(2);
  ASSERT_TRUE(s_coaster_active);

  ASSERT_TRUE(coaster_grell_spawn(240.0f, 150.0f, 240.0f, 150.0f));
  s_coaster.grells.walk([](enemy_t* g) { g->boss_float = 0.0f; });  // held at its centre
  for (u32 q = 0; q < 8; ++q) {
    if (render_list_t* list = render_queue_get(q)) render_list_clear(list);
  }
  s_camera.rotation = 1.5707964f;  // a quarter turn
  coaster_grells_update();
  coaster_balloons_update();
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "coaster_balloons_turned");
  ASSERT_EQ(p.width, 960);
  // The red balloon's middle lies 32 px up and 9.5 left of the knot: turned, 32 right and 9.5 up.
  EXPECT_GT(harness_picture_count(p, 269, 137, 275, 143, balloon_red), 20) << "the turned bunch";
  EXPECT_EQ(harness_picture_count(p, 227, 115, 233, 121, balloon_red), 0) << "not where an unturned one hangs";
}

}  // namespace
