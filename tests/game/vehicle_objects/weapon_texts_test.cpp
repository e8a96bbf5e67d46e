// Weapon texts in the sandbox: a text spawned by a taken pickup, the double
// shot's text giving way to the missiles' and the missiles' text turning into
// the double shot's, the shield's text ending with its grace, a text hidden
// under a freeze that keeps timing, a damaged player index, the boss
// dispenser's drops, and texts gliding saved and replayed.
#include <gtest/gtest.h>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { RING = 66, WEAPON_TEXT = 235, BOSS_WEAPONS = 236 };

class WeaponTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  static i32 take(i32 kind) {
    const trovak_t& t = s_trovak[0];
    sandbox_add({.type = RING, .health = kind, .x = t.x, .y = t.y, .z = t.z - 80});
    sandbox_run(1);
    for (i32 i = MOBJ_CAPACITY - 1; i >= 0; --i) {
      if (s_mobj[i].type == WEAPON_TEXT && s_mobj[i].state > 0) return i;
    }
    return -1;
  }
};

TEST_F(WeaponTexts, ADoubleShotTakenWhileMissilesShowLeavesOneTextThatFollowsTheWeapon) {
  const i32 missiles = take(1);
  ASSERT_GE(missiles, 0);
  sandbox_run(1);
  EXPECT_EQ(s_mobj[missiles].health, 1);
  EXPECT_EQ(s_mobj[missiles].misc5, 58) << "blinking in place";
  take(2);
  sandbox_run(1);
  // The missiles text turns into the double shot's as the weapon changes; of
  // it and the new double-shot text one is left, whichever slot runs first.
  ASSERT_EQ(sandbox_live(WEAPON_TEXT), 1);
  for (const mobj_t& m : s_mobj) {
    if (m.type == WEAPON_TEXT && m.state > 0) {
      EXPECT_EQ(m.health, 2);
    }
  }
  s_trovak[0].weapon = 0;
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(WEAPON_TEXT), 0) << "the power-up is gone";
}

TEST_F(WeaponTexts, AShieldTextLastsAsLongAsTheGrace) {
  const i32 text = take(3);
  ASSERT_GE(text, 0);
  sandbox_run(1);
  EXPECT_EQ(s_mobj[text].health, 3);
  s_trovak[0].inv = 1;
  sandbox_run(2);
  EXPECT_EQ(sandbox_live(WEAPON_TEXT), 0);
}

TEST_F(WeaponTexts, UnderAFreezeTheTextIsHiddenButKeepsItsTimers) {
  const i32 text = take(1);
  ASSERT_GE(text, 0);
  // The freeze stops the vehicle frame, so the loop runs by hand as the start of a level does.
  s_game.cutscene_freeze = 1;
  for (i32 n = 0; n < 60; ++n) mobj_update_all(0);
  s_game.cutscene_freeze = 0;
  EXPECT_EQ(s_mobj[text].misc5, 0) << "the blink ran out";
  sandbox_run(40);
  EXPECT_EQ(s_mobj[text].fmisc2, 1.0f) << "the glide took 34 frames";
}

TEST_F(WeaponTexts, ATextWithADamagedPlayerOrARespawningVehicleIsRemoved) {
  const struct {
    const char* what;
    f32 r;
    i32 respawn;
  } rows[] = {{"player 7", 7, 0}, {"player -1", -1, 0}, {"no number", __builtin_nanf(""), 0}, {"respawning", 0, 5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_trovak[0].weapon = 2;
    ss_trovak_ammo[0] = 10;
    s_trovak[0].respawn = row.respawn;
    sandbox_add({.type = WEAPON_TEXT, .health = 1, .x = 100, .y = 100, .r = row.r});
    sandbox_run(1);
    EXPECT_EQ(sandbox_live(WEAPON_TEXT), 0);
  }
}

TEST_F(WeaponTexts, TheBossDispenserDropsCoinsAndWeaponsButNoShield) {
  const i32 d = sandbox_add({.type = BOSS_WEAPONS, .x = 0, .y = s_mcam[0].y + 10, .vx = 300, .vy = 100});
  i32 drops = 0;
  for (i32 n = 0; n < 40; ++n) {
    s_mobj[d].y = s_mcam[0].y + 10;  // passed again
    sandbox_run(1);
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      mobj_t& m = s_mobj[i];
      if (m.type != RING || m.state <= 0) continue;
      EXPECT_GE(m.health, 0);
      EXPECT_LE(m.health, 2);
      EXPECT_GE(m.x, -300);
      EXPECT_LE(m.x, 300);
      drops += 1;
      mobj_clear(i);
    }
  }
  EXPECT_EQ(drops, 39) << "one a frame after its first";
}

TEST_F(WeaponTexts, GlidingTextsSaveAndReplay) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  for (i32 v = 0; v < 2; ++v) {
    sandbox_at(3 + 20 * (u32)v, [v] {
      const trovak_t& t = s_trovak[v];
      sandbox_add({.type = RING, .health = 1 + v, .x = t.x, .y = t.y, .z = -80});
    });
  }
  sandbox_at(150, [] { s_trovak[1].weapon = 0; });
  replay_check(600, sandbox_play);
  ASSERT_TRUE(sandbox_enter(scene));
  take(1);
  sandbox_run(70);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
