// A red hero's super attack on OpenGL in its attack phase: the coin and its
// ring over the hero at the chest. The camera stands at its reset values, so
// world x and screen row depth - height are game pixels.
#include <gtest/gtest.h>

#include "draw/draw_calls.h"
#include "hero_fixture.h"
#include "heroes/super_attack.h"

namespace {

u32 channel(u32 c, u32 i) { return c >> (8 * i) & 0xFF; }

TEST(SuperAttackGl, ARedSupersAttackPhase) {
  ASSERT_TRUE(harness_start_pictures());
  actor_pools_clear();
  players_reset();
  fixture_stage();
  join_slot(0, PLAYER_DEVICE_COMPUTER, HERO_RED);
  s_game.mode = 17;
  s_game.scene_target = 1;
  s_game.prev_scene_target = 1;
  harness_ticks(1);

  hero_t* h = hero_spawn(0, 240.0f, 0.0f, 200.0f, 0, 0);
  ASSERT_NE(h, nullptr);
  s_players[0].super = 200.0f;
  hero_set_state(h, HERO_STATE_TAUNT, true);
  ASSERT_TRUE(harness_ticks_until([] { return s_super.phase == SUPER_PHASE_ATTACK && s_super.attack_frame >= 22; }));
  draw_rect_outline(2, 1, 60050, 0, 0, 480, 270, 1, 0xFF808080);  // a grey floor over the black backdrop
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "super_red_attack");
  ASSERT_EQ(p.width, 960);

  // The coin's red rim about the chest, 27 px out, and the grey stage far from it.
  u32 rim = p.at_game(240 + 27, 124);
  EXPECT_GT(channel(rim, 0), 180u) << std::hex << rim;
  EXPECT_LT(channel(rim, 1), 110u) << std::hex << rim;
  EXPECT_EQ(p.at_game(40, 240) & 0xFFFFFF, 0x808080u & 0xFFFFFF) << "the world's tint is not in this picture";
}

}  // namespace
