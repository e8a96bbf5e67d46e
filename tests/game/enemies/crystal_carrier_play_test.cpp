// A patroller carrying the time device's crystal, played through the real
// game on the fixture stage: it walks in from beyond the view's edge and
// throws the crystal as soon as the crystal is inside the view.
#include <math.h>

#include "../heroes/hero_fixture.h"
#include "enemy_fixture.h"
#include "input/input.h"
#include "props/props.h"
#include "shell/game_mode.h"

namespace {

const u32 TIME_DEVICE_CRYSTAL_CARRY = 3;

TEST(CrystalCarrier, ThrowsTheCrystalOnceItIsInsideTheView) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(enter_fixture_stage(PLAYER_DEVICE_KEYBOARD));
  const hero_t* h = s_hero_pool.lookup(s_players[0].hero);

  const f32 edge = floorf(camera_x()) + camera_half_play_width();
  enemy_spawn_t s = {};
  s.position = vec3{edge + 40.0f, 0.0f, h->actor.pos.z};
  s.type = 0;
  s.encounter = -1;
  s.carrying = TIME_DEVICE_CRYSTAL_CARRY;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  ASSERT_NE(e, nullptr);
  const actor_t* crystal = entity_from_handle(e->carried);
  ASSERT_NE(crystal, nullptr);
  ASSERT_EQ(((const prop_t*)crystal)->behavior, PROP_BEHAVIOUR_TIME_CRYSTAL);

  f32 crystal_x = 0.0f;
  for (i32 t = 0; t < 600 && e->state != ENEMY_THROW; ++t) {
    crystal_x = crystal->pos.x;
    harness_ticks(1);
  }
  ASSERT_EQ(e->state, ENEMY_THROW);
  EXPECT_LT(crystal_x, edge);
  EXPECT_GT(crystal_x, edge - 20.0f) << "thrown as it came into view, not from a place near the hero";

  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving the stage empties it
  harness_ticks(1);
}

}  // namespace
