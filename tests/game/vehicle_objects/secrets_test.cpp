// Secrets and coin purses in the sandbox: a collectable driven into pays its
// toucher and is recorded, a found one still pays as a ghost, a secret bursts
// on its fifth shot and a dropped one on its sixth, a kind outside the
// catalogue records nothing, a purse homes on a moving vehicle, the parachute
// lands, and the secrets scene replays.
#include <gtest/gtest.h>

#include <math.h>

#include "draw/draw_lookup.h"
#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "render2d/sprite_file.h"
#include "replay_check.h"
#include "save/collectables.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

// The height of the drop's canopy picture, by which its item hangs below it.
f32 canopy_height() {
  const u32 index = sprite_bank_find(ss_sprite_bank, "Tesk/Murla/parachute");
  const sprite_t* art = index == SPRITE_INDEX_NONE ? nullptr : sprite_lookup(ss_sprite_bank, index);
  return art ? (f32)art->source_height : 0;
}

enum : i32 {
  EYE_HIT_RING = 59,
  COIN_PURSE = 105,
  SECRET = 145,
  SECRET_DROP = 373,
  DORAN_NOTES = 372,
};

class Secrets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_game.found_collectables = 0;
  }
  void TearDown() override { s_game.found_collectables = 0; }
};

TEST_F(Secrets, DrivingIntoASecretRecordsItAndPaysTheToucher) {
  const struct {
    const char* what;
    i32 kind, index;
    bool found_before;
  } rows[] = {
      {"kind 0 is the eighth collectable", 0, 7, false},
      {"kind 1 the tenth", 1, 9, false},
      {"kind 2 the nineteenth, found before: a ghost that still pays", 2, 18, true},
      {"an unknown kind records nothing", 5, -1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    sandbox_scene_t scene;
    scene.vehicles = 2;
    ASSERT_TRUE(sandbox_enter(scene));
    s_game.found_collectables = row.found_before ? 1u << row.index : 0;
    ss_hit_owner = 0;  // the latest registered shot hit was player 0's
    const u32 score0 = player_get_level_score(0), score1 = player_get_level_score(1);
    const trovak_t& t = s_trovak[1];
    sandbox_add({.type = SECRET, .health = row.kind, .x = t.x, .y = t.y, .z = t.z - 120});
    sandbox_run(1);
    EXPECT_EQ(sandbox_live(SECRET), 0);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, EYE_HIT_RING), 1);
    EXPECT_EQ(player_get_level_score(1), score1 + 125) << "the toucher scores";
    EXPECT_EQ(player_get_level_score(0), score0);
    EXPECT_EQ(s_game.found_collectables, row.index >= 0 ? 1u << row.index : 0u);
  }
}

TEST_F(Secrets, ShotsBurstASecretOnItsFifthHitAndADropOnItsSixth) {
  const struct {
    i32 type, hits;
  } rows[] = {{SECRET, 5}, {SECRET_DROP, 6}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const f32 y = s_mcam[0].y - 1200;
    const i32 s = sandbox_add({.type = row.type, .health = 0, .x = 3000, .y = y, .z = row.type == SECRET ? 0.0f : -100.0f});
    if (row.type == SECRET_DROP) sandbox_run(1);  // set up and opening: its item hangs below the canopy
    const u32 score = player_get_level_score(0);
    for (i32 h = 1; h <= row.hits; ++h) {
      const mobj_t& m = s_mobj[s];
      ASSERT_EQ(m.type, row.type) << h;
      // Aim into its box; the drop's item hangs below its canopy by the canopy's height.
      const f32 hang = row.type == SECRET_DROP ? canopy_height() : 0;
      const f32 x = m.x - hang * sinf(m.vr), z = m.z - 90 + hang * cosf(m.vr);
      sandbox_shot(0, x, m.y, z);
      sandbox_run(1);
      if (h < row.hits) {
        EXPECT_EQ(player_get_level_score(0), score + 5u * (u32)h) << h;
        EXPECT_GT(s_mobj[s].misc8, 0) << "flashing";
      }
    }
    EXPECT_NE(s_mobj[s].type == row.type && s_mobj[s].state > 0, true) << "burst";
    EXPECT_EQ(player_get_level_score(0), score + 5u * (u32)(row.hits - 1) + 125);
    EXPECT_TRUE(secret_is_collected(row.type == SECRET ? 7 : 18));
  }
}

TEST_F(Secrets, ADropOpensSinksAndLandsWithoutItsCanopy) {
  const i32 s = sandbox_add({.type = SECRET_DROP, .x = 3000, .y = s_mcam[0].y - 1500, .z = -400, .vz = 1});
  sandbox_run(1);
  EXPECT_EQ(s_mobj[s].vz, 0);
  sandbox_run(40);
  EXPECT_EQ(s_mobj[s].state, 3);
  EXPECT_NEAR(s_mobj[s].vz, 1 * 1.01f * 1.02f, 1e-5f) << "it starts sinking at 1, sped up in the same frame";
  for (u32 n = 0; n < 600 && s_mobj[s].state == 3; ++n) sandbox_run(1);
  EXPECT_EQ(s_mobj[s].state, 4);
  EXPECT_EQ(s_mobj[s].z, -100);
}

TEST_F(Secrets, APurseHomesOnItsMovingVehicleAndPaysOnArrival) {
  const u32 score = player_get_level_score(0);
  player_set_super(0, 0);
  const i32 p = sandbox_add({.type = COIN_PURSE, .health = 0, .x = 800, .y = s_mcam[0].y - 900, .z = -200});
  u32 frames = 0;
  for (; frames < 60 && s_mobj[p].type == COIN_PURSE && s_mobj[p].state > 0; ++frames) {
    s_trovak[0].y -= 7;  // the vehicle drives on
    sandbox_run(1);
    if (s_mobj[p].type == COIN_PURSE && s_mobj[p].state > 0) {
      // Read during the frame, before the vehicle's own motion of that frame.
      EXPECT_NEAR(s_mobj[p].vy, s_trovak[0].y + 300 * sinf(s_mobj[p].r) - 600, 20) << "the arc follows the vehicle";
    }
  }
  EXPECT_GE(frames, 25u);
  EXPECT_LE(frames, 51u);
  EXPECT_EQ(player_get_level_score(0), score + 50);
  EXPECT_EQ(player_get_super(0), 20);
}

TEST_F(Secrets, NotesDriftAndFadeForTheirLife) {
  const i32 n = sandbox_add({.type = DORAN_NOTES, .x = 0, .y = s_mcam[0].y - 800, .z = -200});
  sandbox_run(480);
  EXPECT_EQ(s_mobj[n].type, DORAN_NOTES);
  EXPECT_EQ(s_mobj[n].health, 480);
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(DORAN_NOTES), 0);
}

TEST_F(Secrets, TheSecretsSceneReplays) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = SECRET, .health = 1, .x = s_trovak[1].x, .y = s_mcam[0].y - 2000, .z = -120});
  sandbox_add({.type = SECRET_DROP, .x = 400, .y = s_mcam[0].y - 2500, .z = -500, .vx = 3, .vz = 1});
  sandbox_add({.type = COIN_PURSE, .health = 1, .x = 0, .y = s_mcam[0].y - 1000, .z = -200});
  sandbox_add({.type = DORAN_NOTES, .x = 0, .y = s_mcam[0].y - 800, .z = -200});
  for (u32 t = 10; t < 600; t += 37) {
    sandbox_at(t, [] { sandbox_shot(0, 400, s_mcam[0].y - 2400, -300); });
  }
  replay_check(600, sandbox_play);
  EXPECT_GT(sandbox_record().random_draws, 0u);
}

}  // namespace
