// The time grell: its warps about the view and home, one random draw a tick,
// the tightening blinks, the burst with its snapshots taken after the world
// update and the slowing world, the rewind it starts, and its vanishing when
// beaten or once a rewind has run, also in a state read back from a stream.
#include <gtest/gtest.h>

#include <vector>

#include "level/level_ids.h"
#include "foot_soldier_fixture.h"
#include "math/math_routines.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/rewind.h"

namespace {

class TimeGrell : public FootSoldierWorld {
 protected:
  void TearDown() override { rewind_flags_clear(); }

  // A world step bracketed as the brawler world update brackets itself.
  static void world_step() {
    rewind_world_update_begin();
    step();
    rewind_world_update_end();
  }
  // A time grell at the start of its burst's countdown tick 240.
  static enemy_t* about_to_burst() {
    enemy_t* e = spawn(12, 300, 200);
    e->phase = 3;
    e->carry_timer = 240;
    e->cooldown[2] = 5;
    return e;
  }
};

TEST_F(TimeGrell, ItWarpsFiveTimesAboutTheViewThenHome) {
  enemy_t* e = spawn(12, 300, 200);
  EXPECT_EQ(e->home.x, 300.0f);
  EXPECT_EQ(e->boss_counter[2], 5);
  EXPECT_EQ(callback_index_of((state_callback_t)e->on_think), (u32)STATE_CALLBACK_TIME_GRELL_THINK);
  EXPECT_EQ(e->actor.state_anims[ENEMY_IDLE], (u32)anim_find("grell_patroller_green_idle"));
  EXPECT_GE(anim_find("grell_patroller_green_spawn_flip"), 0);
  std::vector<vec3> points = {e->actor.pos};
  for (u32 tick = 0; tick < 1000 && e->phase != 3; ++tick) {
    step();
    const vec3& p = e->actor.pos;
    if (p.x != points.back().x || p.z != points.back().z) points.push_back(p);
  }
  ASSERT_EQ(e->phase, 3);
  ASSERT_EQ(points.size(), 6u);  // five random points of the view, then home
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    EXPECT_GE(points[i].x, 48.0f);
    EXPECT_LE(points[i].x, 432.0f);
  }
  EXPECT_EQ(points.back().x, 300.0f);
  EXPECT_EQ(points.back().z, 200.0f);
  EXPECT_EQ(e->boss_counter[2], 0);
  EXPECT_EQ(e->actor.interlace, 0.0f);
}

TEST_F(TimeGrell, ItDrawsOneRandomNumberEveryTickAndShimmersInAndOut) {
  enemy_t* e = spawn(12, 300, 200);
  f32 first_interlace = -1.0f;
  u32 warps = 0;
  for (u32 tick = 0; tick < 120; ++tick) {
    const u32 before = s_game.rng_state;
    const vec3 at = e->actor.pos;
    step();
    // Count the draws the tick made by drawing again from where it started.
    const u32 after = s_game.rng_state;
    s_game.rng_state = before;
    u32 draws = 0;
    while (s_game.rng_state != after && draws < 8) game_randf(), ++draws;
    s_game.rng_state = after;
    const bool warped = at.x != e->actor.pos.x || at.z != e->actor.pos.z;
    warps += warped;
    EXPECT_EQ(draws, warped ? 3u : 1u) << "tick " << tick << " phase " << e->phase;  // a warp adds a point's two
    if (tick == 0) first_interlace = e->actor.interlace;
    if (warped) { EXPECT_GE(e->actor.interlace, 10.0f); }  // fully apart where it shows up
  }
  EXPECT_EQ(warps, 2u);
  EXPECT_GE(first_interlace, 10.0f);  // fully shifted apart as it appears
  EXPECT_LE(first_interlace, 30.0f);
}

TEST_F(TimeGrell, TheBlinksTightenFromThirtyToFiveTicks) {
  enemy_t* e = spawn(12, 300, 200);
  e->phase = 3;
  e->carry_timer = 0;
  e->cooldown[2] = 0;
  std::vector<i32> reloads;
  u32 flashes = 0;
  i32 last = e->cooldown[2];
  while (e->phase == 3) {
    u32 was = e->actor.flash_colour;
    step();
    if (e->cooldown[2] > last) reloads.push_back(e->cooldown[2] + 2);  // the AI and the update loop each took one
    if (colour_alpha(e->actor.flash_colour) == 0xFF && colour_alpha(was) != 0xFF) ++flashes;
    last = e->cooldown[2];
  }
  ASSERT_GE(reloads.size(), 10u);
  EXPECT_EQ(reloads.front(), 29);  // 30 - 2 x 25 / 240, truncated
  EXPECT_EQ(reloads.back(), 5);
  for (size_t i = 1; i < reloads.size(); ++i) EXPECT_LE(reloads[i], reloads[i - 1]);
  EXPECT_GE(flashes, reloads.size());
}

TEST_F(TimeGrell, TheBurstKnocksHeroesAndEnemiesAndHidesTheGrell) {
  s_game.stage_time = 600;
  hero_t* h = place_hero(HERO_RED, 200, 200);
  enemy_t* patroller = spawn(0, 150, 210);
  enemy_t* e = about_to_burst();
  s_snapshots_on = 1;
  world_step();
  EXPECT_EQ(e->phase, 4);
  EXPECT_EQ(colour_alpha(e->actor.colour), 0u);
  EXPECT_EQ(e->actor.shadow, 0);
  EXPECT_FALSE(s_snapshots_on);
  EXPECT_EQ(h->state, HERO_STATE_KNOCKDOWN);
  EXPECT_EQ(patroller->state, ENEMY_KNOCKDOWN);
}

TEST_F(TimeGrell, SnapshotsAreTakenAfterTheWorldUpdateAndTheWorldSlows) {
  enemy_t* e = about_to_burst();
  world_step();  // the burst tick is burst tick 0
  ASSERT_EQ(e->phase, 4);
  u32 entries = (u32)s_rewind_ring.count, ticks = s_snapshot_tick;
  EXPECT_EQ(ticks, 1u);
  EXPECT_EQ(entries, 1u);
  EXPECT_FLOAT_EQ(s_game.time_scale, 1.0f);
  std::vector<u32> pushes = {1};
  f32 last_scale = s_game.time_scale;
  for (i32 carry = 1; carry < 40; ++carry) {
    ASSERT_EQ(e->carry_timer, carry);
    rewind_world_update_begin();
    step();
    EXPECT_EQ((u32)s_rewind_ring.count, entries) << "no snapshot inside the update";
    rewind_world_update_end();
    const u32 n = s_snapshot_tick - ticks;
    EXPECT_EQ((u32)s_rewind_ring.count - entries, n);
    pushes.push_back(n);
    entries = (u32)s_rewind_ring.count;
    ticks = s_snapshot_tick;
    EXPECT_FLOAT_EQ(s_game.time_scale, math_remap_clamped((f32)carry, 0, 40, 1.0f, 0.02f));
    EXPECT_LT(s_game.time_scale, last_scale);
    last_scale = s_game.time_scale;
  }
  for (i32 carry = 0; carry < 40; ++carry) {
    const u32 most = 1 + (carry > 10) + (carry > 20) + (carry > 30);
    EXPECT_TRUE(pushes[carry] == 0 || pushes[carry] == most) << carry;
    if (carry > 30) { EXPECT_EQ(pushes[carry], 4u) << carry; }  // every tick after tick 30
  }
  EXPECT_EQ(pushes[1], 0u);  // five ticks apart at first
  EXPECT_EQ(pushes[3], 1u);

  // Tick 40: gone, the world at full speed, and the rewind starts after the update.
  const entity_handle_t handle = enemy_entity(e);
  rewind_world_update_begin();
  step();
  EXPECT_EQ(entity_from_handle(handle), nullptr);
  EXPECT_EQ(s_game.time_scale, 1.0f);
  EXPECT_FALSE(s_rewinding);
  rewind_world_update_end();
  EXPECT_TRUE(s_rewinding);
  EXPECT_TRUE(s_rewind_used);
}

TEST_F(TimeGrell, ABeatenGrellVanishesAtItsNextThinkWithoutABurst) {
  enemy_t* e = spawn(12, 300, 200);
  e->phase = 3;
  e->carry_timer = 100;
  s_snapshots_on = 1;
  const entity_handle_t handle = enemy_entity(e);
  e->health = 0.0f;
  step();
  EXPECT_EQ(entity_from_handle(handle), nullptr);
  EXPECT_TRUE(s_snapshots_on);
}

TEST_F(TimeGrell, DuringARewindItIsHiddenAndAfterOneItVanishes) {
  enemy_t* e = spawn(12, 300, 200);
  s_rewinding = 1;
  step();
  EXPECT_EQ(colour_alpha(e->actor.colour), 0u);
  EXPECT_EQ(e->actor.shadow, 0);
  s_rewinding = 0;
  s_rewind_used = 1;
  step();
  EXPECT_EQ(count_type(12), 0u);
}

// The whole burst on the tutorial stage: the stage winds back to its
// checkpoint, where the grell stands again, and its think removes it; a state
// saved before the rewind and read back afterwards loses its grell too.
TEST_F(TimeGrell, AfterTheRewindEveryTimeGrellIsGoneAlsoInALoadedState) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  spawn(12, 300, 200);
  ASSERT_GT(checkpoint_save(), 0u);
  harness_ticks(30);
  const std::vector<u8> with_grell = harness_state_bytes();

  u32 frames = 0;
  while (!s_rewinding && frames < 3000) harness_ticks(1), ++frames;
  ASSERT_TRUE(s_rewinding) << "no burst after " << frames << " frames";
  EXPECT_GT(frames, 500u);  // the warps, the four-second countdown and the slowed burst
  while (s_rewinding && frames < 6000) harness_ticks(1), ++frames;
  ASSERT_FALSE(s_rewinding);
  EXPECT_TRUE(s_rewind_used);
  harness_ticks(1);
  EXPECT_EQ(count_type(12), 0u);

  ASSERT_TRUE(game_state_load(with_grell.data(), (i32)with_grell.size()));
  ASSERT_EQ(count_type(12), 1u);
  harness_ticks(1);
  EXPECT_EQ(count_type(12), 0u);
}

}  // namespace
