// The eye monster on a brawler stage: it only bobs, with a period of four
// seconds, until the grow event; growing it gains 0.05 of scale a tick and
// comes a pixel a tick toward the viewer, 0.03 of it alone while a scripted
// action runs.
#include <gtest/gtest.h>
#include <math.h>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_blinkor.h"
#include "bosses/boss_common.h"

namespace {

using EyeMonster = FootSoldierWorld;

TEST_F(EyeMonster, TheMonsterHoversAndFightsNotOfItsOwnAccord) {
  enemy_t* e = spawn(BOSS_BLINKOR, 240, 200, ENEMY_IDLE, 60.0f);
  EXPECT_EQ(e->on_think, boss_blinkor_on_think);
  EXPECT_EQ(e->on_defeat, nullptr);
  EXPECT_EQ(e->on_anim_frame, nullptr);
  EXPECT_EQ(boss_flinches(e), 0);
  EXPECT_EQ(e->flying, 1);
  EXPECT_EQ(e->actor.depth_override, 30000);
  EXPECT_GE(anim_find("blinkor_idle"), 0);
  EXPECT_EQ((i32)e->actor.state_anims[ENEMY_IDLE], anim_find("blinkor_idle"));
  EXPECT_EQ(callback_index_of((state_callback_t)boss_blinkor_on_think), 32u);
}

TEST_F(EyeMonster, WithoutTheGrowEventItOnlyBobsOnAFourSecondPeriod) {
  enemy_t* e = spawn(BOSS_BLINKOR, 240, 200, ENEMY_IDLE, 60.0f);
  s_game.frame = 0;
  steps(10);
  const f32 start = e->actor.pos.y;
  f32 low = start, high = start;
  for (u32 i = 0; i < 240; ++i) {
    step();
    low = fminf(low, e->actor.pos.y);
    high = fmaxf(high, e->actor.pos.y);
  }
  EXPECT_NEAR(e->actor.pos.y, start, 0.01f);
  EXPECT_NEAR(high - low, 19.1f, 0.3f);  // about 9.5 pixels each way
  EXPECT_EQ(e->actor.scale, 1.0f);
  EXPECT_EQ(e->state, (u32)ENEMY_IDLE);
}

TEST_F(EyeMonster, GrowingAddsFiveHundredthsOfScaleATickAndThreeDuringAnAction) {
  enemy_t* e = spawn(BOSS_BLINKOR, 240, 200, ENEMY_IDLE, 60.0f);
  steps(2);
  boss_growing(e) = 1;
  const f32 scale = e->actor.scale, depth = e->actor.pos.z;
  steps(10);
  EXPECT_NEAR(e->actor.scale, scale + 0.5f, 1e-4f);
  EXPECT_NEAR(e->actor.pos.z, depth + 10.0f, 1e-4f);
  EXPECT_EQ(e->actor.depth_override, 60020);

  // A scripted wait: the AI step runs the action and leaves the growth to the think.
  e->actions[0] = {};
  e->actions[0].kind = ENEMY_ACTION_WAIT;
  e->actions[0].wait_frames = 100;
  e->action_count = 1;
  e->action_index = 0;
  const f32 held = e->actor.scale;
  steps(10);
  EXPECT_NEAR(e->actor.scale, held + 0.3f, 1e-4f);
}

}  // namespace
