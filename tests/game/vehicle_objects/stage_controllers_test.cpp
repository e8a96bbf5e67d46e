// Stage controllers in the sandbox: the warning banner showing at once,
// held afresh under a cutscene and playing through to its end; the road's
// random bends out and back, stopped while the stage closes; the player
// type, loopback, fog and cutscene timer controllers; a placed model
// playing once, waiting for the front vehicle or ended by a level change;
// the intro city's frames; the building collapsing under the flying
// brannoc; damaged records; and a scene of them replayed.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  BIKE_INTRO = 111,
  TICK_CUTSCENE = 118,
  TALLY = 174,
  LOOPBACK = 198,
  FOG = 206,
  NODE = 207,
  SHOOTER = 212,
  ROAD_BENDS = 213,
  PLAYER_TYPE = 221,
  FLYING_BRANNOC = 244,
  BUILDING = 245,
  WARNING = 246,
  LATCH = 119,
};

class StageControllers : public SandboxTest {};

TEST_F(StageControllers, TheWarningShowsAtOnceStartsAfreshUnderACutsceneAndEndsByItself) {
  // Health is the delay in frames, left at 0 here.
  const i32 w = sandbox_add({.type = WARNING});
  sandbox_walk(1);
  EXPECT_EQ(s_mobj[w].state, 2) << "a delay of 0 shows on the first frame";
  EXPECT_EQ(s_mobj[w].misc6, 1) << "the alarm sounds on the next";
  s_game.cutscene_freeze = 1;
  sandbox_walk(30);
  s_game.cutscene_freeze = 0;
  // 280 * 0.9 = 252 is the value after a single step of the slide. Had the slide run on through
  // the 30 frozen frames, vy would be far smaller.
  EXPECT_FLOAT_EQ(s_mobj[w].vy, 280 * 0.9f) << "set up afresh every frame: still at the start of its slide-in";
  EXPECT_EQ(s_mobj[w].misc6, 1) << "the alarm silent";
  i32 frames = 0;
  // The bound of 400 ends the loop if the banner never does, and the check below then fails.
  for (; frames < 400 && live(w, WARNING); ++frames) sandbox_walk(1);
  EXPECT_FALSE(live(w, WARNING));
  EXPECT_GT(frames, 180) << "it shows about 180 frames before the bars fly apart";
  EXPECT_LT(frames, 260);
}

TEST_F(StageControllers, TheRoadBendsOutAndBackAndStopsWhileTheStageCloses) {
  // Starts from a straight road, so that the widest bend and the frame numbers below belong to
  // this controller alone.
  s_mcam[0].hbend = 0;
  const i32 bends = sandbox_add({.type = ROAD_BENDS});
  f32 widest = 0;
  i32 frame = 0, bent_at = -1, straight_at = -1;
  // The slowest course allowed below is 800 + 740 + 800 + 1 = 2341 frames, so 3200 leaves room to
  // see the road straight again.
  for (; frame < 3200 && straight_at < 0; ++frame) {
    sandbox_walk(1);
    const f32 h = s_mcam[0].hbend;
    ASSERT_LE(fabsf(h), 200.0f);
    widest = fmaxf(widest, fabsf(h));
    if (bent_at < 0 && fabsf(h) >= 200) bent_at = frame;
    if (bent_at >= 0 && h == 0) straight_at = frame;
  }
  EXPECT_EQ(widest, 200);
  // 200 / 0.25 = 800 steps. Frame 0 only chooses, so steps fall on frames 1 to 800.
  EXPECT_EQ(bent_at, 800) << "the first frame chooses, then 800 frames of 0.25 build it";
  ASSERT_GT(straight_at, 0);
  // The full bend is held for at least 240 frames, then takes the same 800 steps back to 0.
  EXPECT_GE(straight_at - bent_at, 240 + 800);
  EXPECT_LE(straight_at - bent_at, 740 + 800 + 1);
  EXPECT_GE(s_mobj[bends].misc7, 480) << "then a wait of 480 to 979 frames";

  // A bend in progress stops where it is once the stage's tally is out.
  s_mobj[bends].misc7 = 1;
  // With the wait cut to 1, three frames are enough for it to run out and a new bend to begin, so
  // the road is moving when the tally arrives.
  sandbox_walk(3);
  sandbox_add({.type = TALLY, .health = 100000});
  // The tally gets one frame to take effect before the bend is read as the value to hold.
  sandbox_walk(1);
  const f32 held = s_mcam[0].hbend;
  sandbox_walk(60);
  EXPECT_EQ(s_mcam[0].hbend, held);
  // Without this the check above would also pass on a road that had never begun to bend.
  EXPECT_NE(held, 0);
}

TEST_F(StageControllers, TheModeValueControllers) {
  const i32 type = sandbox_add({.type = PLAYER_TYPE, .health = 5});
  const i32 bad_type = sandbox_add({.type = PLAYER_TYPE, .health = 9});
  // The range drops its fraction, 5000.7 to 5000, and the start is vy less the range: 2000 - 5000
  // = -3000.
  const i32 loopback = sandbox_add({.type = LOOPBACK, .y = 5000.7f, .vy = 2000});
  const i32 fog = sandbox_add({.type = FOG, .r = 0.25f});
  sandbox_walk(1);
  EXPECT_EQ(ss_player_type, 5) << "type 9 is none: the last good value stays";
  EXPECT_TRUE(live(type, PLAYER_TYPE));
  EXPECT_TRUE(live(bad_type, PLAYER_TYPE));
  EXPECT_EQ(ss_loopback_forward_range, 5000);
  EXPECT_EQ(ss_loopback_init, -3000);
  EXPECT_FALSE(live(loopback, LOOPBACK));
  EXPECT_EQ(ss_fog_scale, 0.25f);
  // The scale is spoiled before every frame, so 0.25 afterwards shows the controller wrote it
  // again. It writes on five frames in all, the fifth being the one it ends on.
  for (i32 k = 2; k <= 5; ++k) {
    ss_fog_scale = 1;
    sandbox_walk(1);
    EXPECT_EQ(ss_fog_scale, 0.25f) << "frame " << k;
    EXPECT_EQ(live(fog, FOG), k < 5);
  }
  // With the controller gone nobody writes the scale, so the 1 stays.
  ss_fog_scale = 1;
  sandbox_walk(1);
  EXPECT_EQ(ss_fog_scale, 1);
}

TEST_F(StageControllers, TheCutsceneTimerWaitsItsDelay) {
  // Health is the delay, and the record ends on the frame after it: a delay of 3 ends on frame 4.
  const i32 quiet = sandbox_add({.type = TICK_CUTSCENE, .health = 3, .x = 1});
  const i32 timer = sandbox_add({.type = TICK_CUTSCENE, .health = 5});
  sandbox_run(3);
  EXPECT_TRUE(live(quiet, TICK_CUTSCENE)) << "three frames of delay";
  sandbox_run(1);
  EXPECT_FALSE(live(quiet, TICK_CUTSCENE)) << "gone after its delay";
  EXPECT_TRUE(sandbox_record().cutscenes.empty()) << "x 1 only waits";
  // 3 + 1 + 2 = 6 frames, one more than the timer's delay of 5.
  sandbox_run(2);
  EXPECT_FALSE(live(timer, TICK_CUTSCENE));
  ASSERT_EQ(sandbox_record().cutscenes.size(), 1u);
  EXPECT_EQ(sandbox_record().cutscenes[0], "cs_ep2_bikes_0");
}

TEST_F(StageControllers, APlacedModelPlaysOnceWaitsForTheFrontVehicleAndEndsWithTheLevel) {
  const i32 model = gltf_model_load("bunker", "backgrounds");
  ASSERT_GE(model, 0);
  const i32 once = sandbox_add({.type = NODE, .health = model, .x = 0, .y = -500, .tx = 1, .ty = 1, .tz = 1});
  // misc2 is the play mode, fmisc2 the speed, and misc7 to misc8 the range of model frames; fmisc3
  // is the current one. They are set by hand before the first sandbox frame reads them.
  s_mobj[once].misc2 = 2, s_mobj[once].fmisc2 = 0.5f, s_mobj[once].misc7 = 0, s_mobj[once].misc8 = 10;
  // r is the y the front vehicle must pass, and misc5 below is the model frame to wait on.
  const i32 waiting = sandbox_add({.type = NODE, .health = model, .y = -6000, .r = -5000});
  s_mobj[waiting].misc2 = 1, s_mobj[waiting].misc5 = 3, s_mobj[waiting].fmisc2 = 1;
  const i32 single = sandbox_add({.type = NODE, .health = model, .y = -500});
  sandbox_walk(20);
  EXPECT_EQ(s_mobj[once].fmisc3, 10) << "speed 0.5 over a range of 10 reaches 10 in 20 frames";
  sandbox_walk(5);
  EXPECT_EQ(s_mobj[once].fmisc3, 10) << "and holds there";
  EXPECT_EQ(s_mobj[waiting].fmisc3, 3) << "on its first frame until the front vehicle passes -5000";
  EXPECT_FALSE(live(single, NODE)) << "mode 0 shows one frame";
  // Every slot is moved, so the front vehicle is past -5000 whichever it is.
  for (i32 v = 0; v < TROVAK_SLOTS; ++v) s_trovak[v].y = -5100;
  sandbox_walk(2);
  // Two frames at speed 1 from frame 3.
  EXPECT_EQ(s_mobj[waiting].fmisc3, 5);

  // The latch stands for a level change under way; no level has to be started.
  sandbox_add({.type = LATCH});
  sandbox_walk(2);
  EXPECT_FALSE(live(once, NODE)) << "a level change ends the nodes";
  EXPECT_FALSE(live(waiting, NODE));
}

TEST_F(StageControllers, TheIntroCityPlaysOnInFrontOfTheCamera) {
  const i32 city = sandbox_add({.type = BIKE_INTRO});
  sandbox_walk(10);
  ASSERT_TRUE(live(city, BIKE_INTRO));
  EXPECT_NE(gltf_model_get(gltf_model_load("bikes_intro_city", "backgrounds")), nullptr) << "the city model is loaded";
  EXPECT_EQ(s_mobj[city].misc2, 0) << "the city without the green hero's colours";
  // It starts at 1 and gains 1 a frame: 1 + 10 = 11.
  EXPECT_EQ(s_mobj[city].fmisc3, 11);
  // 11 + 379 = 390, the point at which it goes back to 1.
  sandbox_walk(379);
  EXPECT_EQ(s_mobj[city].fmisc3, 1) << "it wraps within frames 1 to 390";
}

TEST_F(StageControllers, ABuildingCollapsesOnceTheFlyingBrannocComesOverIt) {
  const f32 y = s_mcam[0].y - 2000;
  const i32 building = sandbox_add({.type = BUILDING, .x = 300, .y = y});
  // Run first without a brannoc, to show that the building does not collapse by itself.
  sandbox_walk(5);
  ASSERT_TRUE(live(building, BUILDING));
  const i32 model = gltf_model_load("building_explode_1", "Tesk/Industrial/Debri");
  ASSERT_NE(gltf_model_get(model), nullptr);
  EXPECT_EQ(s_mobj[building].misc5, 0) << "nothing near it yet";
  // Placed 700 beyond the building and 50 to its side, so it has to fly before it is over it.
  const i32 brannoc = sandbox_add({.type = FLYING_BRANNOC, .x = 350, .y = y - 700});
  i32 dust = 0;
  for (i32 k = 0; k < 100; ++k) {
    sandbox_walk(1);
    // Only dust of age 0 is added, so a puff that lives for many frames is not counted on each of
    // them.
    for (const bullet_t& b : s_bullets) dust += b.state != 0 && b.type == BULLET_DUST && b.age == 0;
  }
  // It may have moved to a lower free slot.
  const mobj_t* b = nullptr;
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == BUILDING) b = &m;
  }
  ASSERT_NE(b, nullptr) << "a building never ends";
  // The building keeps the slot of the brannoc that set it off in its health.
  EXPECT_EQ(b->health, brannoc);
  EXPECT_EQ((u32)b->misc5, gltf_model_get(model)->nframes - 2) << "collapsed to its last frames";
  // z grows downward, so a positive z is below the ground.
  EXPECT_GT(b->z, 50) << "and sunk";
  EXPECT_GT(dust, 0);
}

TEST_F(StageControllers, DamagedRecordsRunWithoutAFault) {
  const f32 nan = NAN, huge = 1e30f;
  for (i32 type : {BIKE_INTRO, TICK_CUTSCENE, LOOPBACK, FOG, NODE, SHOOTER, ROAD_BENDS, PLAYER_TYPE, BUILDING,
                   WARNING}) {
    // For a NODE health is a model number, and for the timers a delay, so these two values test
    // both a lookup and a count far out of range.
    const i32 a = sandbox_add({.type = type, .health = 1 << 30, .x = nan, .y = nan, .z = huge, .vx = huge, .vy = nan,
                               .vz = -huge, .r = nan, .tx = huge, .ty = nan});
    const i32 b = sandbox_add({.type = type, .health = -(1 << 30), .x = huge, .y = -huge, .vy = huge, .r = -1e9f});
    for (i32 slot : {a, b}) {
      mobj_t& m = s_mobj[slot];
      // The largest and smallest i32, so modes, counters and frame numbers start at the ends of
      // their range.
      m.misc2 = m.misc5 = m.misc6 = m.misc7 = m.misc8 = slot == a ? 0x7FFFFFFF : (i32)0x80000000;
      m.fmisc2 = m.fmisc3 = slot == a ? nan : -huge;
    }
  }
  sandbox_run(120);
  SUCCEED();
}

TEST_F(StageControllers, AControllerSceneReplaysAndSavesToTheSameBytes) {
  const f32 y = s_mcam[0].y;
  sandbox_add({.type = ROAD_BENDS});
  // A delay of 40 has the banner appear during the scene rather than on its first frame.
  sandbox_add({.type = WARNING, .health = 40});
  sandbox_add({.type = SHOOTER, .health = 1, .x = 200, .y = y - 900});
  sandbox_add({.type = BIKE_INTRO});
  sandbox_add({.type = BUILDING, .x = 300, .y = y - 2000});
  sandbox_at(200, [] { sandbox_add({.type = FOG, .r = 0.5f}); });
  // The lambda reads the camera at frame 300, while the building above was placed from the camera
  // at the start.
  sandbox_at(300, [] { sandbox_add({.type = FLYING_BRANNOC, .x = 320, .y = s_mcam[0].y - 2700}); });
  replay_check(600, sandbox_play);
  // Taken after the 600 frames, so the save holds controllers in the middle of their work; loading
  // it and saving again must lose nothing.
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
