// The elevator level's shaft on OpenGL mid-ride: the wall tiles at their
// offsets (told apart by their rivets), the girder of the foreground over
// everything, the platform's deck and rail, and the walls scrolled down by
// the ride's speed ten ticks later.
#include <gtest/gtest.h>

#include "../heroes/hero_fixture.h"
#include "actors/entity.h"
#include "harness.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "props/elevator.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

::testing::AssertionResult near(u32 c, u32 r, u32 g, u32 b) {
  const u32 want[3] = {r, g, b};
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)want[i];
    if (d < -3 || d > 3) return ::testing::AssertionFailure() << std::hex << "colour " << (c & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

// The placeholder art's colours.
const u32 SHAFT[3] = {70, 74, 82}, SEAM[3] = {50, 52, 60}, RIVET[3] = {140, 140, 150}, GIRDER[3] = {150, 100, 40},
          DECK[3] = {110, 110, 118}, RAIL[3] = {200, 180, 60};

::testing::AssertionResult is(const harness_picture_t& p, f32 x, f32 y, const u32 (&c)[3]) {
  return near(p.at_game(x + 0.5f, y + 0.5f), c[0], c[1], c[2]);
}

// Which of the five wall tiles `s` is; -1 for none.
i32 wall_index(const sprite_t* s) {
  for (i32 i = 0; i < ELEVATOR_WALLS; ++i) {
    if (s && s == s_elevator.walls[i]) return i;
  }
  return -1;
}

// Whether the foreground covers row y: a girder 12 rows tall 100 rows down
// its tile, and on the rarer tile a brace rising from it.
bool foreground_covers(f32 y) {
  for (const elevator_layer_t& l : s_elevator.fg_layers) {
    const f32 from = l.sprite == s_elevator.fgs[1] ? l.offset : l.offset + 99.0f;
    if (y >= from && y < l.offset + 113.0f) return true;
  }
  return false;
}

// The wall layers as drawn: each tile's seam along its top, and tile k's
// k + 1 rivets (8 px tall, 24 apart) down both edges, where they fall on
// screen and nothing covers them.
void expect_walls(const harness_picture_t& p) {
  for (const elevator_layer_t& l : s_elevator.wall_layers) {
    const i32 tile = wall_index(l.sprite);
    ASSERT_GE(tile, 0);
    const f32 top = l.offset;
    if (top >= 0.0f && top + 4.0f <= 270.0f && !foreground_covers(top + 2.0f)) {
      EXPECT_TRUE(is(p, 50, top + 2.0f, SEAM)) << top;
    }
    for (i32 n = 0; n < 6; ++n) {
      const f32 y = top + 24.0f + 24.0f * (f32)n;
      if (y < 40.0f || y >= 270.0f || foreground_covers(y)) continue;  // under the HUD, off the screen or covered
      const u32(&want)[3] = n <= tile ? RIVET : SHAFT;
      EXPECT_TRUE(is(p, 14, y, want)) << "tile " << tile + 1 << ", rivet " << n;
      EXPECT_TRUE(is(p, 466, y, want)) << "tile " << tile + 1 << ", rivet " << n;
    }
  }
}

TEST(ElevatorGl, TheShaftMidRide) {
  ASSERT_TRUE(harness_start_pictures());
  players_reset();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, 0);
  s_game.player_input_active = 1;
  s_game.rng_state = 4242;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_ELEVATOR, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  s_hero_pool.walk([](hero_t* h) { h->actor.pos.x = s_camera.pos.x; });  // aboard: the ride starts
  harness_ticks(150);
  ASSERT_EQ(s_elevator.state, ELEVATOR_CRUISING);
  const f32 seam = s_elevator.wall_layers[0].offset;
  ASSERT_GE(seam, 60.0f) << "the first tile's seam in view";
  ASSERT_LT(seam, 240.0f);

  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "elevator_shaft_mid_ride");
  ASSERT_EQ(p.width, 960);
  expect_walls(p);
  EXPECT_TRUE(is(p, 50, seam - 20.0f, SHAFT)) << "the shaft wall";
  for (const elevator_layer_t& l : s_elevator.fg_layers) {
    const f32 girder = l.offset + 106.0f;  // the girder's middle row
    if (girder >= 0.0f && girder < 270.0f) {
      EXPECT_TRUE(is(p, 400, girder, GIRDER)) << girder;
    }
  }
  EXPECT_TRUE(is(p, 350, 162, RAIL)) << "the platform's rail";
  EXPECT_TRUE(is(p, 350, 240, DECK)) << "the platform's deck";
  EXPECT_TRUE(is(p, 440, seam + 2.0f, SEAM)) << "beside the platform the seam runs on";

  harness_ticks(10);
  p = harness_draw_picture();
  EXPECT_EQ(s_elevator.wall_layers[0].offset, seam + 20.0f) << "2 px a tick";
  expect_walls(p);
  EXPECT_TRUE(is(p, 50, seam + 22.0f, SEAM)) << "the seam moved down with the ride";
  EXPECT_TRUE(is(p, 50, seam + 2.0f, SHAFT)) << "where the seam was";
}

}  // namespace
