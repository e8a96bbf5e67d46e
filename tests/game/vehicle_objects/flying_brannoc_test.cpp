// The flying brannoc in the sandbox: the fight from its trigger line through
// its three attack groups and the defeat to the tally and one next-level
// request, the fly-by until it leaves past its mark, what a hit costs the
// fight and its white flash, the set-up's choices, the ground-smash picks, the boss holding its
// place for the player type without vehicles, the state it streams, and
// damaged records.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <set>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/vehicle_sounds.h"

namespace {

enum : i32 {
  BRANNOC = 244,
  GOUGE = 33,
  ROCK = 35,
  FLAME = 56,
  HIT_RING = 59,
  SCRIMMAGE = 84,
  WAVE_MANAGER = 170,
  TALLY = 174,
  FIRE_SHOT = 192,
  WARNING = 246,
  ROCK_TOWER = 353,
};

// Past the track position where the fight arms the scenery loopback.
const f32 FIGHT_CAMERA = -62500;

class FlyingBrannoc : public SandboxTest {
 protected:
  void TearDown() override {
    s_player_count = 0;
    ss_player_type = 1;
  }
  // The boss placed 1000 ahead of the camera, which the vehicles pass at once.
  static i32 place(i32 health, i32 vehicles = 1, f32 leave_mark = 0) {
    sandbox_scene_t scene;
    scene.camera_y = FIGHT_CAMERA;
    scene.vehicles = vehicles;
    scene.draw_distance = 8000;  // the boss hovering 2800 ahead of the leader lies within the shots' reach
    EXPECT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)vehicles;  // the slots drop-in joining would have handed out
    ss_xlimit_min = -1500, ss_xlimit_max = 1500;  // the desert road's
    return sandbox_add({.type = BRANNOC, .health = health, .y = FIGHT_CAMERA - 1000, .vy = leave_mark});
  }
  static i32 mode(i32 b) { return s_mobj[b].misc2; }
  // Runs until the boss is in `wanted` (at most `limit` ticks); whether it is.
  static bool run_to_mode(i32 b, i32 wanted, u32 limit) {
    for (u32 k = 0; k < limit && !(s_mobj[b].state == 22 || s_mobj[b].state == 2 ? mode(b) == wanted : false); ++k) {
      sandbox_run(1);
    }
    return mode(b) == wanted && (s_mobj[b].state == 22 || s_mobj[b].state == 2);
  }
  // A player shot (or a lock-on missile at the boss) resting in the hit box of the fight or the fly-by.
  static void shoot(i32 b, i32 power, bool missile = false) {
    const mobj_t& m = s_mobj[b];
    const bool fight = m.state == 22;
    const f32 y = fight ? m.y - 80 : m.y, z = fight ? m.z - 400 : m.z - 360;
    if (missile) {
      sandbox_shot(23, m.x, y, z, b);
    } else {
      bullet_fire(BULLET_SHOT, 0, m.x, y, z, 0, 0, 0, (f32)power, 0);
    }
  }
};

TEST_F(FlyingBrannoc, TheFightRunsItsThreeAttackGroupsThenFallsToTheTallyAndOneNextLevelRequest) {
  const i32 b = place(1);
  std::vector<i32> modes;
  std::set<i32> seen;
  bool loop_heard = false;
  u32 k = 0;
  for (; k < 12000 && mode(b) != 41; ++k) {
    if (s_mobj[b].state == 22 && (modes.empty() || modes.back() != mode(b))) modes.push_back(mode(b));
    seen.insert(mode(b));
    const i32 ch = (i32)s_mobj[b].vx;
    if (mode(b) == 10 && ch >= 20 && ch <= 28 && ss_loop_voices[ch] != 0) loop_heard = true;
    // Once every group has run, the players shoot it down.
    const bool all = seen.count(4) && seen.count(7) && seen.count(10) && (mode(b) < 8 || mode(b) > 10);
    if (all && s_mobj[b].state == 22 && mode(b) < 40) shoot(b, 0);
    sandbox_run(1);
  }
  ASSERT_EQ(mode(b), 41) << "after " << k << " ticks " << testing::PrintToString(modes);
  EXPECT_EQ(std::vector<i32>(modes.begin(), modes.begin() + 2), (std::vector<i32>{0, 1}));
  // The groups in their order: slashes, then three smashes, then the drag, each back through mode 3.
  auto first = [&](i32 m) { return std::find(modes.begin(), modes.end(), m) - modes.begin(); };
  EXPECT_LT(first(4), first(6));
  EXPECT_LT(first(6), first(10));
  EXPECT_EQ(std::count(modes.begin(), modes.begin() + first(10), 7), 3) << "three smashes in the second group";
  for (i32 m : {2, 3, 5, 8, 9}) EXPECT_TRUE(seen.count(m)) << m;
  EXPECT_TRUE(loop_heard) << "the drag's loop plays";
  const sandbox_record_t& r = sandbox_record();
  EXPECT_EQ(sandbox_count(r.spawns, WARNING), 1);
  EXPECT_GT(sandbox_count(r.spawns, FIRE_SHOT), 3) << "the slashes' fans";
  EXPECT_EQ(sandbox_count(r.spawns, WAVE_MANAGER), 3) << "one wave runner a smash";
  EXPECT_GE(sandbox_count(r.spawns, FLAME), 360) << "the drag's flames, every second frame";
  EXPECT_GT(sandbox_count(r.spawns, GOUGE), 100);
  EXPECT_GT(sandbox_count(r.spawns, SCRIMMAGE), 0) << "the loopback's scenery";
  EXPECT_GT(sandbox_count(r.spawns, ROCK_TOWER), 0);
  EXPECT_GT(sandbox_count(r.spawns, HIT_RING), 0);
  EXPECT_EQ(sandbox_count(r.spawns, TALLY), 1);
  EXPECT_EQ(ss_loopback_forward_range, 16000);
  for (const char* strip : {"bosses/brannoc/Brannoc_Flying_A/brannoc_flying_A_0001",
                            "bosses/brannoc/transition_AtoB/ab_0001", "bosses/brannoc/Brannoc_Flying_B/fb_0001",
                            "bosses/brannoc/SwordSlash/slash_0001", "bosses/brannoc/transition_back_2a/tb_0001",
                            "bosses/brannoc/GroundSmash_2/bn_groundsmash_0001", "bosses/brannoc/launch/launch_0001",
                            "bosses/brannoc/drag_r/dr_0001", "bosses/brannoc/drag_l/drag_l_0001"}) {
    EXPECT_FALSE(sandbox_sprite_draws(strip).empty()) << strip;
  }
  EXPECT_EQ(std::count(r.cutscenes.begin(), r.cutscenes.end(), "cs_ep1_trovak_1"), 1);
  EXPECT_EQ(std::count(r.cutscenes.begin(), r.cutscenes.end(), "cs_ep1_trovak_0"), 0) << "the fly-by's scene";
  const f32 z = s_mobj[b].z, held = s_trovak[0].y;
  sandbox_run(5);
  EXPECT_NEAR(s_trovak[0].y, s_mcam[1].y + 20, 40) << "the vehicles stand by camera 1 through the defeat";
  EXPECT_NE(s_trovak[0].y, held);
  for (u32 j = 0; j < 900 && r.levels_started == 0; ++j) {
    if (results_active()) {
      ASSERT_TRUE(sandbox_close_results(600));
    }
    sandbox_run(1);
  }
  EXPECT_LT(s_mobj[b].z, z) << "it rises and flies off";
  EXPECT_EQ(s_mobj[b].type, BRANNOC) << "the fight never clears itself";
  EXPECT_EQ(r.results_opened, 1);
  EXPECT_EQ(r.levels_started, 1);
}

TEST_F(FlyingBrannoc, TheFlyBySlashesAndLeavesOnceTheFrontVehiclePassesItsMark) {
  const i32 b = place(0, 1, FIGHT_CAMERA - 6000);
  std::set<i32> seen;
  i32 invulnerable_hits = 0;
  u32 k = 0;
  for (; k < 6000 && s_mobj[b].type == BRANNOC && s_mobj[b].state > 0; ++k) {
    seen.insert(mode(b));
    if (s_mobj[b].state == 2 && k % 20 == 0) {
      const i32 before = s_mobj[b].health;
      shoot(b, 0);
      sandbox_run(1);
      invulnerable_hits += s_mobj[b].fmisc2 > 0 && s_mobj[b].health == before;
      continue;
    }
    sandbox_run(1);
  }
  EXPECT_FALSE(s_mobj[b].type == BRANNOC && s_mobj[b].state > 0) << "gone after " << k << " ticks";
  EXPECT_LT(s_trovak[0].y, FIGHT_CAMERA - 6000) << "only once the front vehicle passed its mark";
  for (i32 m : {0, 1, 2, 3}) EXPECT_TRUE(seen.count(m)) << m;
  EXPECT_GT(invulnerable_hits, 0) << "hits flash it but cost nothing";
  EXPECT_FALSE(sandbox_sprite_draws("bosses/brannoc/firesword_2/brannoc_fire_fx_flying_01").empty())
      << "the fire over its slash";
  const sandbox_record_t& r = sandbox_record();
  EXPECT_EQ(std::count(r.cutscenes.begin(), r.cutscenes.end(), "cs_ep1_trovak_0"), 1);
  EXPECT_GT(sandbox_count(r.spawns, FIRE_SHOT), 0) << "one shot a slash";
  EXPECT_EQ(sandbox_count(r.spawns, WARNING), 0);
  EXPECT_EQ(sandbox_count(r.spawns, TALLY), 0);
  EXPECT_EQ(r.results_opened, 0);
}

TEST_F(FlyingBrannoc, AHitCostsTheFightByPlayersPowerAndWeapon) {
  const struct {
    const char* name;
    i32 vehicles, power;
    bool missile;
    i32 loss;
  } rows[] = {
      {"a plain shot, one player", 1, 0, false, 72},
      {"a missile, one player", 1, 0, true, 144},
      {"power 1 removes half", 1, 1, false, 36},
      {"a plain shot, six players", 6, 0, false, 18},
      {"a missile, six players", 6, 0, true, 36},
      {"three players: 72 / 2.125 = 33.88", 3, 0, false, 34},
      {"five players, a missile: 2 x 21.33", 5, 0, true, 43},
  };
  for (const auto& row : rows) {
    const i32 b = place(1, row.vehicles);
    ASSERT_TRUE(run_to_mode(b, 1, 600)) << row.name;
    EXPECT_EQ(s_mobj[b].health, 13800 + 600 * 1) << "full health by difficulty";
    const i32 before = s_mobj[b].health;
    shoot(b, row.power, row.missile);
    sandbox_run(1);
    EXPECT_EQ(before - s_mobj[b].health, row.loss) << row.name;
    EXPECT_EQ(s_mobj[b].fmisc2, 2) << row.name << ": the flash, one frame down";
    // The next frame draws the boss flashing: its picture (the 2400-unit
    // square at its point, not the flat shadow) filled white.
    sandbox_run(1);
    const mobj_t& m = s_mobj[b];
    const mcam_projection_t at = sandbox_project(m.x, m.y, m.z);
    i32 pictures = 0;
    for (const sandbox_draw_t& d : sandbox_record().draws) {
      if (d.tick != sandbox_tick() - 1 || d.kind != SANDBOX_DRAW_SPRITE || hypotf(d.x - at.sx, d.y - at.sy) > 1) continue;
      if (d.scale_y < 2) continue;
      EXPECT_EQ(d.material, 12) << row.name;
      ++pictures;
    }
    EXPECT_EQ(pictures, 1) << row.name;
  }
}

TEST_F(FlyingBrannoc, TheSetUpPicksTheVariantOrRemovesABossTheCameraLeftFarBehind) {
  const struct {
    const char* name;
    i32 health;
    f32 ahead;  // of the camera
    i32 state;  // after one tick; 0 removed
    u32 colours;
  } rows[] = {
      {"health 1: the fight", 1, 1000, 23, 0x01000000u},
      {"any other health: the fly-by", 7, 1000, 3, 0x0000FF00u},
      {"health 0: the fly-by", 0, 1000, 3, 0x0000FF00u},
      {"behind the camera: it waits", 1, -1000, 1, 0},
      {"more than 25000 behind: removed unseen", 1, -25001, 0, 0},
  };
  for (const auto& row : rows) {
    sandbox_scene_t scene;
    scene.camera_y = FIGHT_CAMERA;
    ASSERT_TRUE(sandbox_enter(scene));
    const i32 b = sandbox_add({.type = BRANNOC, .health = row.health, .y = FIGHT_CAMERA - row.ahead});
    sandbox_run(1);
    EXPECT_EQ(s_mobj[b].state, row.state) << row.name;
    if (row.state > 1) {
      EXPECT_EQ(s_mobj[b].color & 0xFF00FF00u, row.colours) << row.name << ": the variant's colour bytes";
      EXPECT_EQ(s_mobj[b].health, 14400) << row.name;
    }
    if (row.state <= 1) continue;
    // It enters 800 behind the front vehicle once that passes it; the fight with its warning.
    for (i32 k = 0; k < 200 && s_mobj[b].state == row.state; ++k) sandbox_run(1);
    EXPECT_EQ(s_mobj[b].state, row.state - 1) << row.name;
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, WARNING), row.state == 23 ? 1 : 0) << row.name;
  }
}

// The pick of the next ground smash, with the random number it will draw.
TEST_F(FlyingBrannoc, ASmashPickNearThePreviousOneMovesOn500AlongTheTrack) {
  const i32 b = place(1);
  ASSERT_TRUE(run_to_mode(b, 0, 200));
  ss_xlimit_min = -1000;
  ss_xlimit_max = 1000;
  const u32 kept = s_game.rng_state;
  const f32 r = game_randf();
  s_game.rng_state = kept;
  const f32 first = -1000 + 2000 * r;
  // 500 on, away from the previous pick, round onto the 2000-wide track.
  auto wrap = [](f32 x) { return x > 1000 ? x - 2000 : x < -1000 ? x + 2000 : x; };
  const struct {
    const char* name;
    f32 previous;
    f32 pick;
  } rows[] = {
      {"far from the previous pick: kept", first + 900 > 1000 ? first - 900 : first + 900, first},
      {"within 500 above it: moved down", first + 200, wrap(first - 500)},
      {"within 500 below it: moved up", first - 100, wrap(first + 500)},
  };
  for (const auto& row : rows) {
    s_mobj[b].misc2 = 5;
    s_mobj[b].fmisc3 = row.previous;
    s_game.rng_state = kept;
    sandbox_walk(1);
    EXPECT_NEAR(s_mobj[b].fmisc3, row.pick, 1e-2f) << row.name;
    EXPECT_EQ(mode(b), 6) << row.name;
    EXPECT_GE(s_mobj[b].fmisc3, ss_xlimit_min) << row.name << ": on the track";
    EXPECT_LE(s_mobj[b].fmisc3, ss_xlimit_max) << row.name;
    const f32 apart = fabsf(s_mobj[b].fmisc3 - row.previous);
    EXPECT_GE(fminf(apart, 2000 - apart), 500 - 1e-2f) << row.name << ": never within 500, round the track";
  }
}

TEST_F(FlyingBrannoc, WithoutVehiclesTheBossHoldsItsPlaceAlongTheTrack) {
  for (const i32 type : {1, 6}) {
    const i32 b = place(1);
    ASSERT_TRUE(run_to_mode(b, 0, 200));
    ss_player_type = type;
    const f32 y = s_mobj[b].y;
    sandbox_walk(30);
    if (type == 6) {
      EXPECT_EQ(s_mobj[b].y, y);
    } else {
      EXPECT_NE(s_mobj[b].y, y);
    }
  }
}

TEST_F(FlyingBrannoc, TheFightReplaysWithLoadsInEveryGroupAndSavesLoadsAndSavesTheSameBytes) {
  const i32 b = place(1);
  replay_check(300, sandbox_play);  // the wait, the entry, the hover
  ASSERT_TRUE(run_to_mode(b, 4, 2000));
  replay_check(120, sandbox_play);  // a slash with its fan
  ASSERT_TRUE(run_to_mode(b, 6, 3000));
  replay_check(150, sandbox_play);  // a smash with its wave runner
  ASSERT_TRUE(run_to_mode(b, 10, 4000));
  sandbox_run(100);
  replay_check(150, sandbox_play);  // mid-drag with its loop
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(FlyingBrannoc, DamagedRecordsRunWithoutAFaultAndARefusedBossSlotChangesNothing) {
  const i32 b = place(1);
  ASSERT_TRUE(run_to_mode(b, 1, 600));
  const struct {
    const char* name;
    i32 mode, step, count, group, return_mode;
    f32 channel, pick;
  } rows[] = {
      {"a mode no frame writes", 77, 0, 0, 0, 0, -1, 0},
      {"counters at their ends", 4, 2147483647, 2147483647, -2147483647 - 1, 99, 1e30f, NAN},
      {"a slash returning to a mode no frame writes", 4, 0, 29, 5, -3, 25, 0},
      {"a drag with its channel past the table", 10, 5, 0, 0, 0, 4000, NAN},
      {"a smash at the end of its count", 6, 2147483647, 0, 0, 0, -50, 0},
  };
  for (const auto& row : rows) {
    mobj_t& m = s_mobj[b];
    m.misc2 = row.mode, m.misc7 = row.step, m.misc6 = row.count, m.misc3 = row.group, m.misc1 = row.return_mode;
    m.vx = row.channel, m.fmisc3 = row.pick;
    m.health = -2147483647 - 1;  // a hit must not wrap it
    sandbox_run(10);  // under the sanitizers: no overflow, no read outside a table
    EXPECT_EQ(m.type, BRANNOC) << row.name;
    m.health = 10000;
  }
  // Track limits that are no number, and a fan as wide as a damaged state can make it.
  ss_xlimit_min = NAN;
  sandbox_run(5);
  ss_xlimit_min = -1e30f, ss_xlimit_max = 1e30f;
  s_mobj[b].misc2 = 4, s_mobj[b].misc6 = 19, s_mobj[b].misc7 = 1;
  sandbox_run(2);
  EXPECT_LE(sandbox_count(sandbox_record().spawns, FIRE_SHOT), 64);
  ss_xlimit_min = -1000, ss_xlimit_max = 1000;
  // A stream whose boss slot lies past the pool is refused whole.
  const std::vector<u8> good = harness_state_bytes();
  ss_boss_slot = 3000;
  const std::vector<u8> bad = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(good));
  EXPECT_FALSE(harness_state_load(bad));
  EXPECT_EQ(harness_state_bytes(), good);
}


}  // namespace
