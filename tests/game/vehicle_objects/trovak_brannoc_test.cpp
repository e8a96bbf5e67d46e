// The trovak-brannoc (both kinds) and the wattlor-clukka in the sandbox: each
// fight from its trigger line through its phases to its next-level request,
// the hits' cost and cooldown, the runners' cost to the clukka, the crater's
// one quad across a load and replay, the state they stream, and damaged records.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <set>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  BRANNOC = 42,
  BRANNOC_OLD = 43,
  CLUKKA = 44,
  WAVE_MANAGER = 170,
  WAVE = 169,
  GOUGE = 33,
  PIT = 55,
  FIREWHEEL = 76,
  RUNNER = 171,
  RUNNER_SHOT = 172,
  NUGGET = 173,
};

const f32 FIGHT_CAMERA = -40000;

class TrovakBrannoc : public SandboxTest {
 protected:
  void TearDown() override { s_player_count = 0; }
  // A fight scene: the boss placed 1000 ahead of the camera, which the
  // vehicles drive past within about 90 frames.
  static void fight(i32 type, i32 vehicles = 1) {
    sandbox_scene_t scene;
    scene.camera_y = FIGHT_CAMERA;
    scene.vehicles = vehicles;
    scene.draw_distance = 4000;
    EXPECT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)vehicles;
    s_type = type;
    sandbox_add({.type = type, .x = 800, .y = FIGHT_CAMERA - 1000});
  }
  static inline i32 s_type = 0;
  // The boss's record: records move down into lower free slots as the loop
  // runs, so it is found again by its type (a zeroed record when gone).
  static mobj_t& the_boss() {
    static mobj_t gone;
    const i32 slot = find(s_type);
    gone = mobj_t{};
    return slot >= 0 ? s_mobj[slot] : gone;
  }
  static bool run_to(i32 state, u32 limit) {
    for (u32 k = 0; k < limit && the_boss().state != state; ++k) {
      keep_players_in();
      sandbox_run(1);
    }
    return the_boss().state == state;
  }
  // The players stay in the fight: the boss's attacks and the craters' pits
  // may cost them their lives, which would restart the level.
  static void keep_players_in() {
    for (i32 p = 0; p < (i32)s_player_count; ++p) {
      if (s_trovak[p].active) s_trovak[p].inv = 10;
      player_set_lives(p, 2);
      ss_boss_fight = 1;  // a vehicle down in a crater respawns instead of restarting the level
    }
  }
  // Runs until the boss hangs where shots are tested (within half the draw distance of the active camera).
  static bool in_reach(u32 limit = 1500) {
    for (u32 k = 0; k < limit; ++k) {
      const f32 cy = s_mcam[mcam_active_index()].y;
      if (the_boss().vr < cy - 200 && the_boss().vr > cy - ss_draw_distance / 2 + 600) return true;
      sandbox_run(1);
    }
    return false;
  }
  // A plain player shot of power `power` resting in the boss's hit box.
  static void shoot(i32 power = 0) {
    const mobj_t& m = the_boss();
    bullet_fire(BULLET_SHOT, 0, m.x, m.vr, m.z - 70, 0, 0, 0, (f32)power, 0);
  }
  // Runs until the boss asks for the next level (ss_restart_request with the
  // index set), closing results and shooting it from `shoot_from_tick` on.
  struct run_t {
    std::vector<i32> states;
    std::set<i32> legs;  // the fireball legs seen in state 6
    bool requested = false;
    i32 index = -1;
  };
  static run_t run_fight(i32 type, u32 limit, u32 shoot_from_tick) {
    run_t out;
    for (u32 k = 0; k < limit; ++k) {
      const mobj_t& m = the_boss();
      if (m.state <= 0) break;
      if (out.states.empty() || out.states.back() != m.state) out.states.push_back(m.state);
      if (m.state == 6) out.legs.insert(m.misc8);
      if (k >= shoot_from_tick && m.state >= 5 && m.state <= 7 && !results_active()) shoot();
      if (results_active()) {
        EXPECT_TRUE(sandbox_close_results(600));
      }
      keep_players_in();
      const i32 index = ss_level_index;
      sandbox_run(1);
      // The level control takes the request in the tick that makes it: the
      // level after the set index starts and clears the boss.
      if (ss_level_index != index && find(type) < 0) {
        out.requested = true;
        out.index = ss_level_index - 1;
        break;
      }
    }
    return out;
  }
};

TEST_F(TrovakBrannoc, EachKindRunsFromItsTriggerThroughSlamsSweepsAndTheArmToTheNextLevelRequest) {
  for (const i32 type : {BRANNOC, BRANNOC_OLD}) {
    fight(type);
    const run_t r = run_fight(type, 9000, 3600);
    ASSERT_TRUE(r.requested) << type << " " << testing::PrintToString(r.states);
    EXPECT_EQ(r.index, 28) << type;
    const std::vector<i32> start = type == BRANNOC ? std::vector<i32>{1, 2, 3, 4, 5, 6, 7, 5, 6, 7}
                                                   : std::vector<i32>{1, 255, 2, 3, 4, 5, 6, 7, 5, 6, 7};
    ASSERT_GE(r.states.size(), start.size()) << type;
    EXPECT_EQ(std::vector<i32>(r.states.begin(), r.states.begin() + (long)start.size()), start) << type;
    EXPECT_EQ(r.states[r.states.size() - 2], 8) << type;
    EXPECT_EQ(r.states.back(), 9) << type;
    EXPECT_EQ(r.legs, (std::set<i32>{0, 1, 2})) << type << ": an outward and return series, then a double throw";
    const sandbox_record_t& rec = sandbox_record();
    EXPECT_EQ(std::count(rec.cutscenes.begin(), rec.cutscenes.end(), "cs_ss_01_0"), 1) << type;
    EXPECT_EQ(std::count(rec.cutscenes.begin(), rec.cutscenes.end(), "cs_ss_01_1"), 1) << type;
    EXPECT_EQ(rec.results_opened, 1) << type << ": the stage completes once";
    EXPECT_GE(sandbox_count(rec.spawns, WAVE_MANAGER), 4) << type << ": a wave runner for each slam";
    EXPECT_GT(sandbox_count(rec.spawns, WAVE), 20) << type;
    EXPECT_GT(sandbox_count(rec.spawns, GOUGE), 20) << type << ": fireball impacts and the arm's ground contact";
  }
}

TEST_F(TrovakBrannoc, TheOlderKindStartsHalfFullAndTheNewerOneFull) {
  for (const auto& row : {std::pair<i32, i32>{BRANNOC, 100}, {BRANNOC_OLD, 50}}) {
    fight(row.first);
    ASSERT_TRUE(run_to(2, 200));
    EXPECT_EQ(the_boss().health, row.second);
  }
}

TEST_F(TrovakBrannoc, AHitCostsTwoOrThreeAndTheCooldownSkipsTheFramesAfterIt) {
  const struct {
    const char* name;
    i32 power, vehicles, loss;
  } rows[] = {
      {"a plain shot", 0, 1, 2},
      {"a power-1 shot costs one more", 1, 1, 3},
      {"the same with six players", 0, 6, 2},
  };
  for (const auto& row : rows) {
    fight(BRANNOC, row.vehicles);
    ASSERT_TRUE(run_to(7, 2400)) << row.name;  // the arm: close to the vehicles, its height changing slowly
    ASSERT_TRUE(in_reach()) << row.name;
    const i32 before = the_boss().health;
    for (i32 k = 0; k < 3; ++k) shoot(row.power);  // a burst in one frame
    sandbox_run(1);
    EXPECT_EQ(before - the_boss().health, row.loss) << row.name;
    EXPECT_EQ(the_boss().misc2, 4) << row.name << ": the cooldown";
    const i32 after = the_boss().health;
    u32 frames = 0;
    while (the_boss().health == after && frames < 10) {
      shoot(row.power);
      sandbox_run(1);
      ++frames;
    }
    EXPECT_EQ(frames, 4u) << row.name << ": three frames without a hit test, the fourth hits";
  }
}

TEST_F(TrovakBrannoc, FiftyPlainHitsBringItDownAndOnlyTheHitBelowZeroExplodes) {
  const struct {
    const char* name;
    i32 health;
    bool explodes;
  } rows[] = {
      {"from 2 to exactly 0: ten points and sparks, no explosion", 2, false},
      {"from 1 to -1: the explosion and 500 points", 1, true},
  };
  for (const auto& row : rows) {
    fight(BRANNOC);
    ASSERT_TRUE(run_to(7, 2400)) << row.name;  // the arm: close to the vehicles, its height changing slowly
    ASSERT_TRUE(in_reach()) << row.name;
    the_boss().health = row.health;
    const u32 score = player_get_level_score(0);
    shoot();
    sandbox_run(1);
    EXPECT_EQ(player_get_level_score(0) - score, row.explodes ? 500u : 10u) << row.name;
    EXPECT_EQ(the_boss().misc2, row.explodes ? 0 : 4) << row.name << ": sparks and cooldown only for a plain hit";
    sandbox_run(1);
    EXPECT_EQ(the_boss().state, 8) << row.name << ": the stage completes on the next check";
    EXPECT_TRUE(results_active()) << row.name;
  }
  // 50 hits from full health.
  fight(BRANNOC);
  ASSERT_TRUE(run_to(7, 2400));
  ASSERT_TRUE(in_reach());
  i32 hits = 0;
  for (u32 k = 0; k < 600 && the_boss().state != 8; ++k) {
    const i32 before = the_boss().health;
    shoot();
    sandbox_run(1);
    if (the_boss().health < before) ++hits;
  }
  EXPECT_EQ(hits, 50);
}

TEST_F(TrovakBrannoc, TheClukkaSlamsCratersSendsThreeRunnersPecksAndAsksForIndex17WithoutResults) {
  fight(CLUKKA);
  const run_t r = run_fight(CLUKKA, 9000, 3000);
  ASSERT_TRUE(r.requested) << testing::PrintToString(r.states);
  EXPECT_EQ(r.index, 17);
  const std::vector<i32> start = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_GE(r.states.size(), start.size());
  EXPECT_EQ(std::vector<i32>(r.states.begin(), r.states.begin() + 7), start);
  EXPECT_EQ(r.states.back(), 8);
  const sandbox_record_t& rec = sandbox_record();
  EXPECT_EQ(rec.results_opened, 0);
  EXPECT_EQ(std::count(rec.cutscenes.begin(), rec.cutscenes.end(), "cs_ss_01_1"), 1);
  EXPECT_GE(sandbox_count(rec.spawns, RUNNER), 3);
  EXPECT_GT(sandbox_count(rec.spawns, RUNNER_SHOT), 0);
  const i32 slams = sandbox_count(rec.spawns, FIREWHEEL);
  EXPECT_GE(slams, 2);
  EXPECT_EQ(sandbox_count(rec.spawns, PIT), slams);
  EXPECT_EQ(sandbox_count(rec.spawns, NUGGET), 50 * slams);
}

// Beaten while the pit of a fresh crater still lies ahead, the clukka closes
// it at once: its defeat holds the machines at its camera, which may stand
// over a crater, and a machine that fell in there would lose a life on a win.
// Another pit on the track stays.
TEST_F(TrovakBrannoc, TheBeatenClukkaClosesItsCratersPitsAndNoOther) {
  fight(CLUKKA);
  sandbox_add({.type = PIT, .x = 0, .y = FIGHT_CAMERA - 30000, .vx = 1600, .vz = 200});
  ASSERT_TRUE(run_to(5, 3000));
  for (u32 k = 0; k < 2000 && sandbox_count(sandbox_record().spawns, PIT) < 1; ++k) {
    keep_players_in();
    sandbox_run(1);
  }
  ASSERT_EQ(sandbox_count(sandbox_record().spawns, PIT), 1) << "a slam's crater";
  const auto pits = [] {
    i32 n = 0;
    for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == PIT ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(in_reach());
  ASSERT_GE(pits(), 2) << "the placed pit and a crater's ahead of the camera";
  the_boss().health = 1;  // the last hit is the one that matters here
  for (u32 k = 0; k < 60 && the_boss().state != 8; ++k) {
    shoot();
    sandbox_run(1);
  }
  ASSERT_EQ(the_boss().state, 8);
  EXPECT_EQ(pits(), 1) << "the crater's pit closed, the placed one kept";
}

// A runner shot in consecutive frames costs the clukka 1 a frame.
TEST_F(TrovakBrannoc, ARunnerHitEveryFrameCostsTheClukkaOneAFrame) {
  fight(CLUKKA);
  ASSERT_TRUE(run_to(6, 3000));
  i32 runner = -1;
  for (u32 k = 0; k < 400 && runner < 0; ++k) {
    sandbox_run(1);
    runner = find(RUNNER);
  }
  ASSERT_GE(runner, 0);
  sandbox_run(10);
  const i32 before = the_boss().health;
  for (i32 k = 0; k < 5; ++k) {
    const mobj_t& w = s_mobj[find(RUNNER)];
    bullet_fire(BULLET_SHOT, 0, w.x + w.tx, w.y, w.z, 0, 0, 0, 0, 0);
    sandbox_run(1);
  }
  EXPECT_EQ(before - the_boss().health, 5);
}

// The crater's dark quad is scenery, outside the saved state: a load taken
// before the slam and a replay of it leave one quad, not two. The ground
// texture within 260 of the slam goes; the rest of the ground stays.
TEST_F(TrovakBrannoc, ACraterRemovesTheGroundUnderItAndLeavesOneQuadAcrossALoadAndReplay) {
  fight(CLUKKA);
  ASSERT_TRUE(run_to(5, 600));
  const i32 ground = ss_sprite_cached(ss_sprite_bank, "backgrounds/desert_texture_01");
  ASSERT_GE(ground, 0);
  const f32 first = FIGHT_CAMERA - 1000, step = 50;
  for (i32 k = 0; k < 160; ++k) {
    ss_draw_scaled_sprite(ss_sprite_bank, ground + k % 8, 0, 0, 800, first - step * (f32)k, 0, 400, 50, 800, 50,
                          0xFFFFFFFFu, 13, 0, 0, 0);
  }
  ss_rewind_refresh_scenery();  // all of it in the active list, as the level start leaves scenery near the camera
  sandbox_run(1);               // stored in a frame the load below does not replay
  auto stored = [](auto keep) {
    i32 n = 0;
    for (i32 i = 0; i <= ss_msprite_last && i < MSPRITE_CAPACITY; ++i) {
      if (s_msprite_active[i].state == 1 && s_msprite_active[i].lifecycle == 0 && keep(s_msprite_active[i])) ++n;
    }
    for (const msprite_t& s : s_msprite_inactive) {
      if (s.state == 1 && keep(s)) ++n;
    }
    return n;
  };
  auto quad = [](const msprite_t& s) { return s.w == 5000 && s.h == 8000; };
  const std::vector<u8> before = harness_state_bytes();
  const u32 from = sandbox_tick();
  u32 to = from;
  for (; to < from + 800 && sandbox_count(sandbox_record().spawns, FIREWHEEL) == 0; ++to) sandbox_run(1);
  ASSERT_EQ(sandbox_count(sandbox_record().spawns, FIREWHEEL), 1);
  const f32 y = s_mobj[find(FIREWHEEL)].y;  // the boss's place along the track at the slam
  ASSERT_LT(y, first);
  ASSERT_GT(y, first - step * 160);
  auto under = [&](const msprite_t& s) { return s.sprite >= ground && s.sprite < ground + 8 && s.y > y - 260 && s.y < y + 260; };
  auto elsewhere = [&](const msprite_t& s) { return s.sprite >= ground && s.sprite < ground + 8 && !under(s); };
  const i32 kept = stored(elsewhere);
  sandbox_run(2);
  EXPECT_EQ(stored(under), 0) << "the ground under the crater is gone";
  EXPECT_EQ(stored(elsewhere), kept);
  EXPECT_GT(kept, 140);
  ASSERT_EQ(stored(quad), 1);
  ASSERT_TRUE(harness_state_load(before));
  sandbox_play(from, to + 2);
  EXPECT_EQ(stored(quad), 1) << "one quad after the load and replay";
  EXPECT_EQ(stored(elsewhere), kept);
}

TEST_F(TrovakBrannoc, EachFightReplaysWithLoadsInItsPhasesAndSavesLoadsAndSavesTheSameBytes) {
  for (const i32 type : {BRANNOC, BRANNOC_OLD, CLUKKA}) {
    fight(type);
    replay_check(600, sandbox_play);  // the trigger, fly-in, cutscene and the first slams
    ASSERT_TRUE(run_to(6, 2000)) << type;
    sandbox_run(60);
    replay_check(300, sandbox_play);  // the sweeps or the runners
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes) << type;
  }
}

TEST_F(TrovakBrannoc, DamagedSlotsAndValuesRunWithoutAFault) {
  for (const i32 type : {BRANNOC, BRANNOC_OLD, CLUKKA}) {
    fight(type);
    ASSERT_TRUE(run_to(5, 600)) << type;
    const i32 foreign = sandbox_add({.type = GOUGE, .y = FIGHT_CAMERA - 9000});
    const i32 runner = sandbox_add({.type = RUNNER, .y = FIGHT_CAMERA - 2000});
    ss_boss_wave_slot = foreign;
    ss_boss_slot = foreign;
    sandbox_run(2);
    ss_boss_wave_slot = 2999;
    ss_boss_slot = 2999;
    the_boss().misc2 = 2147483647;           // the cooldown
    the_boss().misc4 = -2147483647 - 1;      // the countdown
    the_boss().misc6 = 2147483647;           // series started
    the_boss().fmisc2 = NAN;                 // the target
    boss_timer = -2147483647 - 1;
    boss_attack_census = 2147483647;
    boss_angle = NAN;
    s_mobj[runner].misc8 = 2147483647;
    the_boss().health = 100;
    s_mobj[runner].x = NAN;
    sandbox_run(30);  // under the sanitizers: no overflow, no read outside a table, no endless draw
    EXPECT_GE(find(type), 0) << type;
  }
}

}  // namespace
