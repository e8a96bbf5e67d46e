// The projectiles in the running vehicle mode: each player type's weapons
// replaying to one hash, saved states with every kind of projectile in
// flight loading back to the same bytes, and hostile saved states refused.
// The test drives the lock search, the crosshair and the weapons between
// ticks, beside the machine's own pass, and a fixture object
// step tests the level's lock targets' boxes against the pool.
#include <math.h>

#include <vector>

#include "projectile_fixture.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"

namespace {

class ProjectilesInPlay : public Projectiles {
 protected:
  void SetUp() override {
    Projectiles::SetUp();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  static void enter(i32 level) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;          // the opening fly-over ends
    ss_video_pending = 0;   // and no intro video holds the frame
    s_trovak[0].y = s_mcam[0].y - 300;  // where the vehicles' own update will drive it
  }
};

bool lock_target_type(i32 type) { return type == 72 || type == 265 || type == 185; }

// The objects' side of the hit test for the level's lock targets: a box over
// each, a hit taking one health (the targets stay, so that every weapon finds one).
void fixture_objects_step() {
  for (i32 k = 0; k < mobj_scan_limit(); ++k) {
    mobj_t& m = s_mobj[k];
    if (m.state <= 0 || !lock_target_type(m.type)) continue;
    ss_current_mobj = k;
    const ss_point3_t a = mobj_aim_offset(m.type, k);
    for (i32 asked : {0, 23}) {
      if (!mobj_hit_by_bullets(asked, m.x, m.y, m.z + a.z, 40, 40, -a.z, 0)) continue;
      ASSERT_TRUE(isfinite(ss_hit_x) && isfinite(ss_hit_y) && isfinite(ss_hit_z));
      m.health -= 1;
      break;
    }
  }
}

// The battle machine's tick: weapon 0, then double shots, then missiles: free
// ones with the crosshair high above every target, then locked ones with it
// on the barrel; firing as the cooldown allows.
void trovak_tick(u32 t) {
  trovak_t& v = s_trovak[0];
  if (t == 0 || t == 333 || t == 666) {
    v.weapon = (i32)(t / 333);
    ss_trovak_ammo[0] = 20;
  }
  const i32 barrel = mobj_find_type(265);
  if (t >= 666 && t < 760) {
    ss_crosshair_pos[0].y = 16;
  } else if (t >= 760 && barrel >= 0) {
    const mobj_t& m = s_mobj[barrel];
    ss_crosshair_pos[0].y = mcam_project(0, m.x, m.y, m.z - 140, 0).sy;
  } else {
    ss_crosshair_pos[0].y = 60 + (f32)(t % 80);
  }
  trovak_draw_crosshair();
  trovak_find_lock_target(0);
  s_players[0].released[PLAYER_ACTION_X] = t % 25 == 0;
  if (v.next_fire > 0) {
    v.next_fire -= 1;
  } else {
    trovak_fire(0, 2);
  }
  fixture_objects_step();
}

TEST_F(ProjectilesInPlay, TheBattleMachinesThreeWeaponsReplayOnThePlayground) {
  enter(20);
  ASSERT_EQ(ss_player_type, 1);
  ASSERT_EQ(s_trovak[0].active, 1);
  ss_y_stop = s_trovak[0].y;  // a stop line holds the machine where the targets stay ahead
  i32 fired[BULLET_TYPE_COUNT] = {};
  auto run = [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      trovak_tick(t);
      for (const bullet_t& b : s_bullets) fired[b.type >= 0 && b.type < BULLET_TYPE_COUNT ? b.type : 0] += b.state == 1;
      harness_ticks(1);
    }
  };
  replay_check(1000, run);
  EXPECT_GT(fired[BULLET_BEAM], 50);
  EXPECT_GT(fired[BULLET_LOCK_MISSILE], 0);
  EXPECT_GT(fired[BULLET_FREE_MISSILE], 0);
  EXPECT_GT(fired[BULLET_EXPLOSION_LARGE], 0) << "missiles struck";
}

// The motorbikes' shots in pairs, plain and powered, from vehicle 0.
void bike_tick(u32 t) {
  trovak_t& v = s_trovak[0];
  v.weapon = (t / 50) % 2;
  if (t % 6 == 0) {
    for (f32 side : {-10.0f, 10.0f}) bullet_fire(BULLET_SHOT, 0, v.x + side, v.y - 18, v.z - 90, 3, -25, 0, 0, 0);
  }
  if (t % 45 == 0) bullet_fire(BULLET_EXPLOSION_LARGE, 0, v.x, v.y - 200, -20, 0, -4, 2, 0.5f, -1);
}

TEST_F(ProjectilesInPlay, TheMotorbikesPairsOfShotsReplayOnTheCity) {
  enter(4);
  ASSERT_EQ(ss_player_type, 5);
  auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      bike_tick(t);
      harness_ticks(1);
    }
  };
  replay_check(300, run);
}

TEST_F(ProjectilesInPlay, TheHeroesShotsReplayInTheForest) {
  enter(0);
  ASSERT_EQ(ss_player_type, 0);
  auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      s_trovak[0].weapon = 0;
      if (t % 20 == 0) trovak_fire(0, 0);
      if (t % 33 == 0) bullet_fire(BULLET_SMOKE_SPARKS, 0, 30, s_mcam[0].y - 700, -30, 0, 0, 0, 0.3f, -1);
      harness_ticks(1);
    }
  };
  replay_check(300, run);
}

void expect_save_load_save(const char* when) {
  const std::vector<u8> first = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(first)) << when;
  EXPECT_EQ(harness_state_bytes(), first) << when;
}

TEST_F(ProjectilesInPlay, EveryKindInFlightSavesLoadsAndSavesTheSameBytes) {
  enter(20);
  // The barrel: a lock target that does not test shots itself, so the beam's pick stays pending.
  const i32 target = mobj_find_type(265);
  ASSERT_GE(target, 0);
  const mobj_t& m = s_mobj[target];
  ss_crosshair_pos[0] = ss_point2_t{mcam_project(0, m.x, m.y, m.z - 40, 0).sx, mcam_project(0, m.x, m.y, m.z - 40, 0).sy};
  const i32 beam = bullet_fire(BULLET_BEAM, 0, 0, 0, 0, 0, -25, 0, 0, 0);
  s_players[0].held[PLAYER_ACTION_X] = 1;
  bullet_fire(BULLET_LOCK_MISSILE, (f32)target, -35, -308, -90, 0, 0, 0, 0, 0);
  bullet_fire(BULLET_FREE_MISSILE, 0, -35, -308, -90, 0, 0, 0, 0, 0);
  bullet_fire(BULLET_HOMING_MISSILE, (f32)target, 100, -400, -60, 0, -6, 0, 0, 3);
  bullet_fire(BULLET_EXPLOSION_LARGE, 0, 20, -900, -20, 0, 0, 40, 1, -1);
  bullet_fire(BULLET_COLUMN_TINTED, 0, -50, -1200, 0, 0, 0, 4, 1, -2);
  bullet_fire(BULLET_FIRE_ORANGE, 0, 60, -800, -30, 0, 0, 0, 0.4f, -1);
  expect_save_load_save("fired");
  for (i32 n = 0; n < 8; ++n) {
    harness_ticks(1);
    ss_current_mobj = target + 1;
    mobj_hit_by_bullets(0, m.x, m.y + 60, m.z - 40, 200, 20, 200, 0);
    ss_current_mobj = target;
    mobj_hit_by_bullets(0, m.x, m.y, m.z - 40, 40, 20, 40, 1);
    expect_save_load_save("in flight");
  }
  EXPECT_GE(s_bullets[beam].beam_slot, 0) << "a pending pick";
}

// The stream of the current state with record `slot` changed by `edit`.
std::vector<u8> edited_state(const std::function<void()>& edit) {
  const std::vector<u8> good = harness_state_bytes();
  edit();
  std::vector<u8> bad = harness_state_bytes();
  EXPECT_TRUE(harness_state_load(good));
  return bad;
}

TEST_F(ProjectilesInPlay, HostileSavedStatesAreRefusedAndChangeNothing) {
  enter(20);
  const i32 slot = bullet_fire(BULLET_SHOT, 0, 0, -500, -40, 0, -20, 0, 0, 0);
  harness_ticks(2);
  const std::vector<u8> good = harness_state_bytes();
  const std::function<void()> edits[] = {
      [] { s_bullets[3] = bullet_t{2, 29, 5, 0, -500, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0}; },
      [] { s_bullets[3] = bullet_t{2, BULLET_SHOT, 5, 0, -500, 0, 0, 0, 0, 0, 0, 6, -1, -1, 0}; },
      [] { s_bullets[3] = bullet_t{2, BULLET_FREE_MISSILE, 5, 0, -500, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0}; },
      [] { ss_bullet_cursor = 5000; },
      [] { ss_lock_target[0] = 3000; },
  };
  for (const auto& edit : edits) {
    const std::vector<u8> bad = edited_state(edit);
    ASSERT_EQ(harness_state_bytes(), good);
    EXPECT_FALSE(harness_state_load(bad));
    EXPECT_EQ(harness_state_bytes(), good);
  }
  EXPECT_EQ(s_bullets[slot].state, 2);
}

TEST_F(ProjectilesInPlay, MissileTargetsOutsideThePoolReadAsNone) {
  enter(20);
  ss_trovak_ammo[0] = 0;
  const i32 a = bullet_fire(BULLET_LOCK_MISSILE, 3000, -35, -308, -90, 0, 0, 0, 0, 0);
  const i32 b = bullet_fire(BULLET_HOMING_MISSILE, NAN, 0, -400, -60, 0, -6, 0, 0, 1);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes)) << "the reader takes both";
  harness_ticks(1);
  EXPECT_NE(s_bullets[a].type, BULLET_LOCK_MISSILE) << "a waiting missile without a target goes back into the supply";
  EXPECT_EQ(ss_trovak_ammo[0], 1.0f);
  for (i32 n = 0; n < 60 && s_bullets[b].state > 0; ++n) {
    harness_ticks(1);
    EXPECT_EQ(s_bullets[b].param, 0.0f) << "it never homes";
  }
}

}  // namespace
