// The final boss's repair on OpenGL: halfway through the rewind the crystal
// streams pour into the revived devices and the shards of both devices fly
// back; the picture shows the pale green rings and streams at the crystals,
// the grey shards over the floor, and the boss's violet body in the middle.
#include <gtest/gtest.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "bosses/boss_quessa.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

TEST(QuessaGl, TheRepairPoursTheCrystalsIntoTheDevicesWhileTheShardsFlyBack) {
  ASSERT_TRUE(harness_start_pictures());
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  actor_pools_clear();
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  prop_t* devices[2];
  for (u32 i = 0; i < 2; i++) {
    devices[i] = (prop_t*)entity_from_handle(prop_spawn(2, 1, "crate_00", vec3{i ? 60.0f : 420.0f, 0, 200}, 0));
    devices[i]->behavior = 20;
  }
  enemy_spawn_t s = {};
  s.position = vec3{240.0f, 0.0f, 141.0f};
  s.type = BOSS_QUESSA;
  s.encounter = -1;
  s.spawn_state = ENEMY_FLY;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  e->controls.device = PLAYER_DEVICE_NONE;
  harness_ticks(1);
  for (prop_t* p : devices) {
    p->health = 0.0f;
    p->actor.alive = 0;
  }
  harness_ticks(185);
  ASSERT_EQ(s_quessa_devices[0].finished, 1);
  boss_phases_done(e) = 1;
  e->phase = QUESSA_REPAIR;
  enemy_set_state(e, ENEMY_SUMMON);
  e->state_frames = 200;
  harness_ticks(40);
  ASSERT_EQ(e->state, (u32)ENEMY_SUMMON);
  ASSERT_LT(e->state_frames, 330u);
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "quessa_repair");
  ASSERT_EQ(p.width, 960);
  auto greenish = [](u32 c) { return green(c) > 180 && red(c) < 170 && blue(c) < 200; };
  EXPECT_GT(harness_picture_count(p, 330, 0, 479, 120, greenish), 20) << "crystal A's rings and stream";
  EXPECT_GT(harness_picture_count(p, 0, 0, 150, 120, greenish), 20) << "crystal B's rings and stream";
  auto shard = [](u32 c) { return red(c) > 160 && red(c) < 200 && blue(c) > 175 && blue(c) < 215 && green(c) > 160; };
  EXPECT_GT(harness_picture_count(p, 0, 150, 480, 270, shard), 100) << "the shards flying back over the floor";
  auto violet = [](u32 c) { return red(c) > 130 && red(c) < 170 && green(c) > 70 && green(c) < 110 && blue(c) > 190; };
  EXPECT_GT(harness_picture_count(p, 200, 60, 280, 150, violet), 100) << "her body over the middle";
}

}  // namespace
