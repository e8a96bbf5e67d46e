// A lesson of the combat training on OpenGL: the dodge lesson half way
// through a sweep, with the red danger zone over the room, the lesson's move
// and button hint written along the bottom, and the hero's row of three check
// boxes over its panel, the first one ticked.
#include <gtest/gtest.h>

#include "../heroes/hero_fixture.h"
#include "actors/entity.h"
#include "cutscene/cutscene.h"
#include "harness.h"
#include "heroes/hero.h"
#include "hud/hud_state.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const prop_t* driver() { return prop_find_training_driver(); }

// Ticks until `done` holds, ending any cutscene on the way; false past `limit` ticks.
template <typename F>
bool ticks_until(F done, i32 limit) {
  for (i32 t = 0; t < limit; ++t) {
    if (done()) return true;
    harness_ticks(1);
  }
  return done();
}

// The zone's translucent red over the room's wall and floor.
bool reddish(u32 c) { return red(c) > green(c) + 70 && red(c) > blue(c) + 50; }
bool cyan(u32 c) { return red(c) < 40 && green(c) > 150 && blue(c) > 200; }
bool whitish(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }

TEST(TrainingGl, TheDodgeLessonMidSweep) {
  ASSERT_TRUE(harness_start_pictures());
  players_reset();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, 0);
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_NE(driver(), nullptr);

  // Through the first two lessons to the dodge lesson's cutscene, whose end starts the sweep.
  for (i32 lesson = 0; lesson < 2; ++lesson) {
    ASSERT_TRUE(ticks_until([] { return driver()->behavior_state == 1 && !s_cutscene.active; }, 2000));
    s_hero_pool.walk([](hero_t* h) { h->tutorial_checks = 3; });
    ASSERT_TRUE(ticks_until([&] { return driver()->behavior_data.training.step == lesson + 1; }, 200));
  }
  ASSERT_TRUE(ticks_until([] { return !s_cutscene.active; }, 2000));
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  ASSERT_NE(h, nullptr);
  h->actor.pos = vec3{400.0f, 0.0f, 180.0f};  // out of the zone's way until the picture
  h->tutorial_checks = 1;
  ASSERT_TRUE(ticks_until([] { return driver()->behavior_data.training.sweep_x >= 200.0f; }, 200));
  h->actor.pos = vec3{400.0f, 0.0f, 180.0f};
  const harness_picture_t pic = harness_draw_picture();
  harness_picture_dump(pic, "training_dodge_lesson");
  ASSERT_EQ(pic.width, 960);

  // The zone: the quad between the sweep line at s and the far edge at s x 980 / 480 - 250, 60 to 270 high.
  const f32 s = driver()->behavior_data.training.sweep_x - 2.0f;  // the sweep drawn on the last tick
  const i32 line = (i32)s;
  EXPECT_GT(harness_picture_count(pic, line - 40, 120, line - 5, 150, reddish), 35 * 30 / 2) << "inside the zone";
  EXPECT_EQ(harness_picture_count(pic, line + 10, 100, line + 60, 150, reddish), 0) << "ahead of the sweep line";
  // The move and its hint along the bottom, centred on x 240.
  const i32 left = harness_picture_count(pic, 180, 245, 240, 270, whitish);
  const i32 right = harness_picture_count(pic, 240, 245, 300, 270, whitish);
  EXPECT_GT(left + right, 40) << "the prompt's letters";
  EXPECT_GT(left, 10);
  EXPECT_GT(right, 10);
  EXPECT_EQ(harness_picture_count(pic, 0, 245, 150, 270, whitish), 0) << "nothing else written there";
  // The check boxes: three white frames in a row over the panel, the first ticked.
  const i32 w = 480 / s_hud.hud_frame_count, y = (i32)(s_hud.y + 39.0f);
  const i32 x = w / 2 - 15;
  for (i32 k = 0; k < 3; ++k) {
    const i32 bx = x + 15 * k;
    EXPECT_GE(harness_picture_count(pic, bx - 6, y - 6, bx + 6, y + 6, whitish), 40) << "box " << k;
    EXPECT_EQ(harness_picture_count(pic, bx - 6, y - 6, bx + 6, y + 6, cyan) > 4, k == 0) << "box " << k;
  }
}

}  // namespace
