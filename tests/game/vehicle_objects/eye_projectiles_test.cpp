// The cockpit bosses' projectiles and their smoke. On the blinkor level's
// real fight the boss's shots (25) strike the colossar in its lane unless the
// pilot dodges into another with the arrow keys, and burst while the power
// sword is out or the lunge is practised; the dodge practice ends on the third
// shot that flies past. In the sandbox the ring eyes (24) spread 120 apart, an
// eye in a lane the camera is not in passes, a hit shoves the colossar back,
// the lanes' warnings are lowered, the fireball and missile looks of levels 29
// and 31, the smoke puff's life, damaged records, and scenes that replay and
// save to the same bytes.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"

namespace {

enum : i32 {
  BOSS = 22,
  INTRO = 335,  // the colossar's transformation
  EYE = 24,
  SHOT = 25,
  FAST_EYE = 26,
  SMOKE = 27,
  FIREBALL_TRAIL = 193,
  BLINKOR_LEVEL = 19,
  BRANNOC_LEVEL = 29,
  SERRAKAR_LEVEL = 31,
  BULLET_EXPLOSION = 2,
  BULLET_EXPLOSION_LARGE = 5,
  BULLET_FIRE_ORANGE = 21,
};

const f32 C = 1000;  // the cockpit fights' centre line

i32 live_count(i32 type) {
  i32 n = 0;
  for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == type;
  return n;
}
i32 bullets_of(i32 type) {
  i32 n = 0;
  for (const bullet_t& b : s_bullets) n += b.state > 0 && b.type == type;
  return n;
}

// The draws of the eleven smoke frames in one tick.
std::vector<sandbox_draw_t> smoke_draws(i64 tick) {
  std::vector<sandbox_draw_t> out;
  for (i32 k = 1; k <= 11; ++k) {
    const std::string name = k == 1 ? "bosses/vfx/smoke_01" : "bosses/vfx/smoke_01_f" + std::to_string(k);
    for (const sandbox_draw_t& d : sandbox_sprite_draws(name.c_str(), tick)) out.push_back(d);
  }
  return out;
}

// ---- the boss's shots in the blinkor level's fight -------------------------------------------

class CockpitShots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
    player_t& p = s_players[0];
    p.joined = 1;
    p.device = PLAYER_DEVICE_KEYBOARD;
    p.input_active = 1;
    p.lives = 2;
    p.health = 100;
    p.colour = 0;
    enter();
  }
  void TearDown() override {
    harness_key(INPUT_KEY_LEFT, false);
    harness_reset_game();
    vehicle_state_init();
    players_reset();
  }
  // The level's transformation plays until the boss, run in, stands idle
  // within reach with the pilot in the first-person view, just after a frame
  // on which an idle boss may choose to leap: a shot thrown then is not
  // overrun by the boss's own run toward the colossar.
  void enter() {
    game_set_mode(GAME_MODE_VEHICLE, BLINKOR_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), BLINKOR_LEVEL);
    ss_freeze = 0;
    ss_video_pending = 0;
    for (i32 i = 0; i < MOBJ_CAPACITY && boss_slot < 0; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == BOSS) boss_slot = i;
    }
    ASSERT_GE(boss_slot, 0);
    // The transformation skipped with Tab once its hold is over; its start portrait closed as the level's was.
    for (i32 t = 0; t < 200 && mobj_type_count(INTRO) > 0; ++t) {
      harness_key(INPUT_KEY_TAB, t >= 118);
      harness_ticks(1);
    }
    harness_key(INPUT_KEY_TAB, false);
    ss_freeze = 0;
    s_game.cutscene_active = 0;
    for (i32 t = 0; t < 2000; ++t) {
      if (boss().state == 4 && boss().misc2 == -1 && ss_player_type == SS_PLAYER_FIRST_PERSON_V2 &&
          s_trovak[0].y - boss().y < 420 && s_game.frame % 30 == 21) {
        return;
      }
      harness_ticks(1);
    }
    FAIL() << "the fight never stood ready";
  }
  const mobj_t& boss() const { return s_mobj[boss_slot]; }
  // A shot thrown as the boss throws them: in front of it, 540 above, into lane 0..2.
  i32 throw_shot(i32 lane) const {
    return mobj_spawn(SHOT, 0, C - 600 + 600 * (f32)lane, boss().y + 10, boss().z - 540, 0, 0, 0, 0);
  }
  i32 boss_slot = -1;
};

// Whether the pilot dodges left as the shot comes, and which lane it flies in.
struct lane_case_t {
  i32 lane;
  bool dodge_left;
  bool hits;
};

TEST_F(CockpitShots, AShotInTheColossarsLaneStrikesAndADodgeIntoAnotherLetsItPass) {
  const lane_case_t cases[] = {{1, false, true}, {1, true, false}, {0, true, true}, {2, false, false}};
  const std::vector<u8> start = harness_state_bytes();
  for (const lane_case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "lane " << c.lane << (c.dodge_left ? " dodging left" : ""));
    ASSERT_TRUE(harness_state_load(start));
    s_mobj[boss_slot].misc7 = 300;  // a counter an earlier boss state left behind
    const i32 s = throw_shot(c.lane);
    ASSERT_GE(s, 0);
    bool hit = false, passed = false, smoked = false;
    for (i32 t = 0; t < 200 && live_count(SHOT) > 0; ++t) {
      const f32 before_y = s_trovak[0].y;
      const bool was_charging = s_mobj[s].state == 4;
      if (was_charging) harness_key(INPUT_KEY_LEFT, c.dodge_left);  // the pilot reacts to the charge
      harness_ticks(1);
      smoked |= live_count(SMOKE) > 0;
      if (s_mobj[s].state > 0 && s_mobj[s].type == SHOT) continue;
      if (boss().state == 17) {
        hit = true;
        EXPECT_TRUE(was_charging);
        EXPECT_EQ(boss().misc2, 8) << "the damage sequence with push-back";
        EXPECT_LE(boss().misc7, 1) << "its frames counted from its start";
        EXPECT_EQ(kx_fight_state(), KX_FIGHT_NORMAL);
        EXPECT_EQ(ss_player_type, SS_PLAYER_COCKPIT);
        EXPECT_GT(s_trovak[0].y, before_y + 20) << "one shove of 35 back along the track";
      } else {
        passed = true;
        EXPECT_GT(s_mobj[s].y, s_mcam[0].y + 40) << "cleared 40 behind camera 0";
      }
    }
    harness_key(INPUT_KEY_LEFT, false);
    EXPECT_EQ(hit, c.hits);
    EXPECT_EQ(passed, !c.hits);
    EXPECT_TRUE(smoked) << "the eye look leaves smoke as it charges";
  }
}

TEST_F(CockpitShots, TheThirdShotPastInTheDodgePracticeEndsItAndTheRestBurst) {
  kx_tutorial_step() = 2;
  kx_tutorial_count = 0;
  std::vector<i32> counts;
  for (i32 t = 0; t < 400 && kx_tutorial_step() == 2; ++t) {
    if (t % 25 == 0) throw_shot(1);
    bool charging = false;
    for (const mobj_t& m : s_mobj) charging |= m.state == 4 && m.type == SHOT;
    harness_key(INPUT_KEY_LEFT, charging);  // the pilot steps out of the middle lane as a shot charges
    const i32 before = kx_tutorial_count;
    harness_ticks(1);
    if (kx_tutorial_count != before) counts.push_back(kx_tutorial_count);
  }
  ASSERT_EQ(kx_tutorial_step(), 3);
  EXPECT_EQ(counts, (std::vector<i32>{1, 2, 0}));
  EXPECT_EQ(boss().state, 4) << "the boss idles";
  ASSERT_GT(live_count(SHOT), 0) << "shots still in the air";
  harness_ticks(1);
  EXPECT_EQ(live_count(SHOT), 0);
  harness_key(INPUT_KEY_LEFT, false);
}

TEST_F(CockpitShots, AFightWithShotsInTheAirReplaysAndSavesToTheSameBytes) {
  for (i32 lane = 0; lane < 3; ++lane) throw_shot(lane);
  replay_check(120, [this](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      if (t % 40 == 20) throw_shot((i32)(t / 40) % 3);
      harness_key(INPUT_KEY_LEFT, t % 60 < 20);
      harness_ticks(1);
    }
  });
  harness_key(INPUT_KEY_LEFT, false);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// ---- the sandbox: ring eyes, fast eyes, the looks of the other stages, smoke ------------------

class EyeProjectiles : public SandboxTest {
 protected:
  // A cockpit fight's scene: the colossar (vehicle 0) and the cameras on the
  // centre line, the boss's published position 1000 ahead of the colossar.
  void enter(i32 level, i32 player_type = SS_PLAYER_FIRST_PERSON) {
    sandbox_scene_t scene;
    scene.level = level;
    scene.player_type = player_type;
    scene.draw_distance = 6000;
    ASSERT_TRUE(sandbox_enter(scene));
    ss_video_pending = 0;  // the intro video a stage's duel asked for on its first frame
    boss_sweep_t = C;
    ss_boss_x = C;
    for (mcam_t& c : s_mcam) c.x = C;
    s_trovak[0].x = C;
    boss_y = s_trovak[0].y - 1000;
    ss_boss_slot = -1;  // no boss record: its guards are not met
    publish_boss();
  }
  void publish_boss() const {
    ss_boss_track = C;
    ss_boss_y = boss_y + 120;
  }
  // An eye thrown as the villain general throws them: at rest, 450 above its line.
  static i32 throw_eye(i32 type, f32 x, f32 y) { return sandbox_add({.type = type, .x = x, .y = y, .z = -450}); }
  f32 boss_y = 0;
};

TEST_F(EyeProjectiles, TheSwordAndTheLungePracticeBurstEveryShotOnItsFirstFrame) {
  struct burst_case_t {
    i32 sword_phase, fight_state, tutorial_step;
  };
  const burst_case_t cases[] = {{1, 0, 0}, {0, KX_FIGHT_SWORD, 0}, {0, 0, 3}};
  for (const burst_case_t& c : cases) {
    enter(BLINKOR_LEVEL, SS_PLAYER_FIRST_PERSON_V2);
    for (i32 lane = 0; lane < 3; ++lane) {
      sandbox_add({.type = SHOT, .x = C - 600 + 600 * (f32)lane, .y = boss_y + 10, .z = -540});
    }
    kx_sword_phase() = c.sword_phase;
    kx_fight_state() = c.fight_state;
    kx_tutorial_step() = c.tutorial_step;
    sandbox_walk(1);
    EXPECT_EQ(live_count(SHOT), 0);
    EXPECT_EQ(bullets_of(BULLET_EXPLOSION_LARGE), 3);
  }
}

TEST_F(EyeProjectiles, FiveEyesOfOneThrowSettleOnTheRing120Apart) {
  enter(BLINKOR_LEVEL);
  std::vector<i32> eyes;
  for (i32 k = 0; k < 2; ++k) eyes.push_back(throw_eye(EYE, C, boss_y + 130));
  sandbox_run(6);  // two eyes already on their way
  for (i32 k = 0; k < 5; ++k) eyes.push_back(throw_eye(EYE, C, boss_y + 130));
  sandbox_run(1);  // the new eyes take their places
  kx_eye_count = 0;
  sandbox_run(1);
  EXPECT_EQ(kx_eye_count, 7) << "every gathering eye counts itself";
  for (i32 t = 0; t < 200; ++t) {
    if (std::all_of(eyes.begin(), eyes.end(), [](i32 e) { return s_mobj[e].state >= 3; })) break;
    sandbox_run(1);
  }
  for (size_t a = 0; a < eyes.size(); ++a) {
    const mobj_t& e = s_mobj[eyes[a]];
    ASSERT_EQ(e.type, EYE);
    EXPECT_GE(e.state, 3);
    const f32 d = sqrtf(e.tx * e.tx + e.tz * e.tz);
    EXPECT_GE(d, 209.9f);
    EXPECT_LE(d, 250.1f);
    for (size_t b = 0; b < a; ++b) {
      const mobj_t& o = s_mobj[eyes[b]];
      EXPECT_GE(hypotf(e.tx - o.tx, e.tz - o.tz), 120.0f) << "eyes " << a << " and " << b;
    }
  }
}

TEST_F(EyeProjectiles, ACrowdedRingStopsLookingAfter64TriesAndTheLastPlaceStands) {
  enter(BLINKOR_LEVEL);
  for (i32 k = 0; k < 40; ++k) throw_eye(EYE, C, boss_y + 130);  // more than the ring holds
  const u32 before = s_game.rng_state;
  sandbox_walk(1);
  const u32 draws = sandbox_random_steps(before, s_game.rng_state);
  EXPECT_LE(draws, 40u * (64 * 2 + 1));
  EXPECT_GT(draws, 40u * 2 * 2) << "the late eyes had to try again";
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == EYE) {
      EXPECT_EQ(m.state, 2);
    }
  }
}

struct pass_case_t {
  i32 type;
  f32 lane_x;
  bool hits;
};

TEST_F(EyeProjectiles, AnEyeInTheCamerasLaneShovesTheColossarBackAndOneInAnotherPasses) {
  // The colossar stands in the middle lane or the left one; the eyes fly in the middle lane.
  const pass_case_t cases[] = {{EYE, C, true}, {EYE, C - 600, false}, {FAST_EYE, C, true}, {FAST_EYE, C - 600, false}};
  for (const pass_case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", the colossar at " << c.lane_x);
    enter(BLINKOR_LEVEL);
    ss_boss_x = s_trovak[0].x = c.lane_x;
    for (mcam_t& cam : s_mcam) cam.x = c.lane_x;
    const i32 e = throw_eye(c.type, C, boss_y + 130);
    std::vector<f32> shoves;
    bool passed = false;
    for (i32 t = 0; t < 400; ++t) {
      const f32 y = s_trovak[0].y;
      sandbox_run(1);
      publish_boss();
      if (s_mobj[e].state == 5 || (shoves.size() && !(s_mobj[e].state > 0))) shoves.push_back(s_trovak[0].y - y);
      if (!(s_mobj[e].state > 0 && s_mobj[e].type == c.type)) {
        passed = shoves.empty();
        if (passed) {
          EXPECT_GT(s_mobj[e].y, s_mcam[0].y + 40);
        }
        break;
      }
    }
    EXPECT_EQ(passed, !c.hits);
    if (!c.hits) continue;
    ASSERT_FALSE(shoves.empty());
    EXPECT_NEAR(shoves[0], 35.0f, 0.01f);
    f32 total = 0;
    for (f32 s : shoves) total += s;
    EXPECT_NEAR(total, 233.0f, 1.0f);
    EXPECT_GT(shoves.size(), 30u);
  }
}

TEST_F(EyeProjectiles, TheLanesWarningsHoldTheNearestEyeAhead) {
  struct lane_warning_t {
    f32 x;
    i32 lane;  // -1 none
  };
  const lane_warning_t cases[] = {{C, 1}, {C + 199, 1}, {C - 400, 0}, {C + 400, 2}, {C + 200.5f, -1}, {C - 200.5f, -1}};
  for (const lane_warning_t& c : cases) {
    SCOPED_TRACE(c.x);
    enter(BLINKOR_LEVEL);
    const f32 y = s_trovak[0].y - 900;
    const i32 e = throw_eye(EYE, c.x, y);
    throw_eye(EYE, c.x, y - 300);  // farther: the nearer one holds the gap
    ss_lane_threat_clear();
    sandbox_walk(1);
    for (i32 lane = 0; lane < 3; ++lane) {
      const i32 want = lane == c.lane ? (i32)(s_trovak[0].y - s_mobj[e].y) : 10000;
      EXPECT_EQ(ss_lane_threat[lane], want) << "lane " << lane;
    }
  }
  // The fast eye warns only once it waits or charges.
  enter(BLINKOR_LEVEL);
  const i32 f = throw_eye(FAST_EYE, C, s_trovak[0].y - 900);
  ss_lane_threat_clear();
  sandbox_walk(2);
  EXPECT_EQ(ss_lane_threat[1], 10000);
  for (i32 t = 0; t < 80 && s_mobj[f].state < 3; ++t) sandbox_walk(1);
  ss_lane_threat_clear();
  sandbox_walk(1);
  EXPECT_LT(ss_lane_threat[1], 10000);
}

// The lanes' threats are refilled each frame: once the eye has gone its lane warns no more.
TEST_F(EyeProjectiles, ALanesWarningEndsWithItsEye) {
  enter(BLINKOR_LEVEL, SS_PLAYER_FIRST_PERSON_V2);  // the stage's own cockpit, whose lanes the objects fill
  throw_eye(EYE, C, s_trovak[0].y - 900);
  sandbox_walk(1);
  EXPECT_LT(ss_lane_threat[1], 10000);
  for (i32 t = 0; t < 2000 && live_count(EYE) > 0; ++t) sandbox_walk(1);
  ASSERT_EQ(live_count(EYE), 0);
  sandbox_walk(1);
  for (i32 lane = 0; lane < 3; ++lane) EXPECT_EQ(ss_lane_threat[lane], 10000) << "lane " << lane;
}

TEST_F(EyeProjectiles, AShotBeyondTheBossGoesAtOnceButForTheMissileStage) {
  for (const i32 level : {BLINKOR_LEVEL, BRANNOC_LEVEL, SERRAKAR_LEVEL}) {
    SCOPED_TRACE(level);
    enter(level, SS_PLAYER_FIRST_PERSON_V2);
    const i32 boss = sandbox_add({.type = 20, .x = C, .y = boss_y});  // an inert record at the boss's place
    ss_boss_slot = boss;
    const i32 s = sandbox_add({.type = SHOT, .x = C, .y = boss_y - 5, .z = -540});
    sandbox_walk(1);
    EXPECT_EQ(s_mobj[s].state > 0 && s_mobj[s].type == SHOT, level == SERRAKAR_LEVEL);
  }
}

TEST_F(EyeProjectiles, TheFireballStageThrowsFireballsThatTrailEveryThirdFrameWithoutSmoke) {
  enter(BRANNOC_LEVEL, SS_PLAYER_FIRST_PERSON_V2);
  sandbox_add({.type = SHOT, .x = C - 600, .y = boss_y + 10, .z = -540});
  i32 trails = 0, frames_with_trail = 0;
  for (i32 t = 0; t < 60; ++t) {
    sandbox_run(1);
    const i32 spawned = sandbox_count(sandbox_record().spawns, FIREBALL_TRAIL);
    if (spawned > trails) {
      frames_with_trail += 1;
      EXPECT_EQ(spawned - trails, 5);
    }
    trails = spawned;
  }
  EXPECT_EQ(frames_with_trail, 20);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, SMOKE), 0);
  size_t fireballs = 0;
  for (const char* name : {"bosses/brannoc/brannoc_fireball_01", "bosses/brannoc/brannoc_fireball_01_f2",
                           "bosses/brannoc/brannoc_fireball_01_f3", "bosses/brannoc/brannoc_fireball_01_f4",
                           "bosses/brannoc/brannoc_fireball_01_f5", "bosses/brannoc/brannoc_fireball_01_f6"}) {
    const size_t n = sandbox_sprite_draws(name, -1, 0, 0, -1, ss_sprite_bank).size();
    EXPECT_GT(n, 0u) << name;
    fireballs += n;
  }
  EXPECT_EQ(fireballs, 60u) << "one a frame, the six frames in turn";
}

TEST_F(EyeProjectiles, TheMissileRisesFromTheLauncherAndComesDownOntoItsLane) {
  enter(SERRAKAR_LEVEL, SS_PLAYER_FIRST_PERSON_V2);
  const i32 boss = sandbox_add({.type = 20, .x = C, .y = boss_y, .z = -100});  // an inert record
  ss_boss_slot = boss;
  const i32 s = sandbox_add({.type = SHOT, .x = C + 600, .y = boss_y + 10, .z = -540});
  std::vector<f32> heights;
  f32 launcher_x = 0;
  for (i32 t = 0; t < 200 && s_mobj[s].state > 0 && s_mobj[s].type == SHOT; ++t) {
    for (bullet_t& b : s_bullets) b.state = 0;  // this frame's exhaust alone
    sandbox_walk(1);
    f32 x = 0, z = 0;
    i32 n = 0;
    for (const bullet_t& b : s_bullets) {
      if (b.state > 0 && b.type == BULLET_FIRE_ORANGE) x += b.x, z += b.z, n += 1;
    }
    if (n == 0) continue;
    if (heights.empty()) launcher_x = x / (f32)n;
    heights.push_back(z / (f32)n);
  }
  ASSERT_GT(heights.size(), 5u);
  EXPECT_NEAR(fabsf(launcher_x - C), 225.0f, 20.0f) << "225 to the left or right of the boss";
  EXPECT_NEAR(heights.front(), -100 - 720, 40.0f);
  const f32 top = *std::min_element(heights.begin(), heights.end());
  EXPECT_LT(top, -100 - 900.0f) << "it rises toward the point 2800 above the boss";
  EXPECT_GT(heights.back(), top + 400) << "and comes down as it nears the camera";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, SMOKE), 0);
}

TEST_F(EyeProjectiles, ASmokePuffGlowsRedDarkensAndLives31Frames) {
  enter(BLINKOR_LEVEL, SS_PLAYER_FIRST_PERSON_V2);
  kx_fight_phase = 1;
  const i32 p = sandbox_add({.type = SMOKE, .x = C, .y = s_trovak[0].y - 600, .z = -300});
  std::vector<u32> colours;
  i32 frames = 0;
  while (frames < 100 && s_mobj[p].state > 0 && s_mobj[p].type == SMOKE) {
    sandbox_run(1);
    frames += 1;
    for (const sandbox_draw_t& d : smoke_draws(sandbox_tick() - 1)) colours.push_back(d.colour);
  }
  EXPECT_EQ(frames, 31);
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.front(), 0xFF1E1EAFu) << "(175, 30, 30) on its first frame";
  EXPECT_EQ(colours.back(), 0xFF000037u) << "(55, 0, 0) on its last";
  // Behind the camera it goes at once.
  const i32 q = sandbox_add({.type = SMOKE, .x = C, .y = s_mcam[0].y + 41});
  sandbox_walk(1);
  EXPECT_FALSE(s_mobj[q].state > 0 && s_mobj[q].type == SMOKE);
}

TEST_F(EyeProjectiles, DamagedRecordsRunWithoutAFault) {
  enter(SERRAKAR_LEVEL, SS_PLAYER_FIRST_PERSON_V2);
  ss_boss_slot = 99999;  // names no record
  kx_eye_count = 2147483647;
  kx_tutorial_step() = 2;
  kx_tutorial_count = 2147483647;
  const f32 nan = nanf("");
  const i32 a = sandbox_add({.type = SHOT, .x = nan, .y = s_mcam[0].y - 500, .z = 1e30f});
  const i32 b = sandbox_add({.type = EYE, .x = C, .y = s_mcam[0].y - 500});
  const i32 c = sandbox_add({.type = SMOKE, .x = C, .y = s_mcam[0].y - 500});
  const i32 d = sandbox_add({.type = FAST_EYE, .x = C, .y = s_mcam[0].y - 500});
  sandbox_walk(1);
  s_mobj[a].misc5 = -2147483647 - 1;
  s_mobj[a].state = 3;
  s_mobj[b].misc5 = 2147483647;
  s_mobj[b].state = 3;
  s_mobj[c].misc5 = -2147483647 - 1;
  s_mobj[d].state = 77;  // no such state
  s_mobj[d].r = nan;
  sandbox_walk(1);
  EXPECT_FALSE(s_mobj[c].state > 0 && s_mobj[c].type == SMOKE);
  const i32 f = sandbox_add({.type = FAST_EYE, .x = C, .y = s_mcam[0].y - 500});
  sandbox_walk(1);
  s_mobj[f].misc5 = 2147483647;  // a gathering count at its end
  sandbox_walk(200);
}

TEST_F(EyeProjectiles, ASceneOfEyesShotsAndSmokeReplaysAndSavesToTheSameBytes) {
  enter(BLINKOR_LEVEL);
  const u32 t0 = sandbox_tick();
  const f32 y = boss_y + 130;
  for (i32 k = 0; k < 5; ++k) throw_eye(EYE, C, y);
  throw_eye(FAST_EYE, C - 600, y);
  throw_eye(FAST_EYE, C + 600, y);
  sandbox_add({.type = SHOT, .x = C, .y = y, .z = -540});
  for (u32 t = 30; t < 200; t += 30) sandbox_at(t0 + t, [y] { throw_eye(FAST_EYE, C, y); });
  replay_check(200, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  EXPECT_GT(sandbox_count(sandbox_record().spawns, SMOKE), 0);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
