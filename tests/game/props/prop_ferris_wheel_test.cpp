// The ferris wheel: its first update, the riders' wind-up 15 ticks before
// each throw once a level event lets them throw, bombs aimed within 200
// pixels of the camera, the frozen world, and the wheel's block of the saved
// state (save, load, save; refused values).
#include <math.h>

#include <vector>

#include "anim/anim.h"
#include "hazard_stage.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "prop_fixture.h"
#include "props/prop_hazards.h"
#include "state/game_serialize.h"
#include "state/state_sections.h"

namespace {

// Puts the wheel kept in the global s_ferris_wheel through its work in two settings. The
// FerrisWheel tests step props_update by hand, with the camera reset and both the super-move flags
// and the wheel record zeroed, so the first update has to initialise it. A level event's text then
// turns throwing on, and thrown bombs are found by walking the prop pool. The FerrisWheelState
// test runs whole game ticks in the hazard stage instead, restores the wheel from a full saved
// state, and then runs ferris_wheel_serialize alone on good and spoilt bytes.
class FerrisWheel : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_game.super_active = s_game.super_freeze = 0;
    s_ferris_wheel = ferris_wheel_t{};
  }
  void TearDown() override {
    // The first test ends with super_freeze at 1, which would hold the props of a later test.
    s_game.super_active = s_game.super_freeze = 0;
    PropWorld::TearDown();
  }
  static std::vector<prop_t*> bombs() {
    std::vector<prop_t*> out;
    s_prop_pool.walk([&](prop_t* p) {
      if (p->behavior == PROP_BEHAVIOUR_BOMB) out.push_back(p);
    });
    return out;
  }
};

TEST_F(FerrisWheel, TheFirstUpdateLooksEverythingUpAndTheWheelTurns) {
  spawn_prop("ferris_wheel", 900.0f, 0.0f, 100.0f);
  // Taken after the spawn and before the update, so the replay below starts at the number the
  // update draws first.
  const u32 rng = s_game.rng_state;
  props_update();
  const ferris_wheel_t& w = s_ferris_wheel;
  EXPECT_EQ(w.initialised, 1);
  EXPECT_EQ(w.front_anim, anim_find("prop_ferriswheel_front"));
  EXPECT_GE(w.poles_anim, 0);
  EXPECT_EQ(w.riders[1].anim, anim_find("pogg_idle"));
  EXPECT_EQ(w.riders[1].actor_words[RIDER_WORD_THROW], (u32)anim_find("pogg_throw"));
  u32 state = rng;
  EXPECT_EQ(w.throw_timer[0], (rng_next(&state) & GAME_RNG_MASK) % 60);
  EXPECT_EQ(w.throw_timer[1], (rng_next(&state) & GAME_RNG_MASK) % 60);
  EXPECT_EQ(w.angle, 0.25f);
  EXPECT_EQ(w.throwing_enabled, 0);
  // The starting timers are at most 59, so 200 updates outlast both.
  for (int i = 0; i < 200; ++i) props_update();
  EXPECT_TRUE(bombs().empty()) << "nobody throws until a level event says so";

  s_game.super_freeze = 1;
  const f32 angle = w.angle;
  props_update();
  EXPECT_EQ(w.angle, angle) << "a super move holds the wheel";
}

TEST_F(FerrisWheel, RidersWindUpFifteenTicksBeforeEachThrowAndAimAtTheCamera) {
  spawn_prop("ferris_wheel", 900.0f, 0.0f, 100.0f);  // far right of the view: the aim is clamped
  // The first update fills both timers from random numbers, so it has to come before the test sets
  // its own.
  props_update();
  level_event_run_text("pogg_and_wobbet(1)");
  EXPECT_EQ(s_ferris_wheel.throwing_enabled, 1);
  EXPECT_EQ(s_ferris_wheel.throw_delay, 120u);
  s_ferris_wheel.throw_timer[0] = 40;
  // Longer than the 400-tick loop, so the bombs counted below come from rider 0.
  s_ferris_wheel.throw_timer[1] = 500;

  u32 wind_up_tick = 0, throw_tick = 0, thrown = 0;
  for (u32 t = 1; t <= 400; ++t) {
    // Mode and bomb count are read before the update, so a change is pinned to the tick that made
    // it. Ticks count from 1, which leaves 0 to mean "not seen yet".
    const u32 mode = s_ferris_wheel.riders[0].play_mode;
    const size_t before = bombs().size();
    props_update();
    if (mode != RIDER_THROWING && s_ferris_wheel.riders[0].play_mode == RIDER_THROWING && !wind_up_tick) wind_up_tick = t;
    if (bombs().size() > before && !throw_tick) throw_tick = t;
    thrown += bombs().size() > before ? 1 : 0;
  }
  ASSERT_GT(throw_tick, 0u);
  EXPECT_EQ(throw_tick - wind_up_tick, 15u);
  // A second throw follows at most 120 + 59 = 179 ticks after the first, so from a timer of 40 it
  // falls near tick 219 at the latest.
  EXPECT_GE(thrown, 2u) << "again after the delay of 120 and up to 59";
  for (prop_t* b : bombs()) {
    EXPECT_LE(fabsf(b->behavior_data.bomb.bomb_x - s_camera.pos.x), 200.0f);
    EXPECT_GE(b->behavior_data.bomb.target_z, 210.0f);
    EXPECT_LE(b->behavior_data.bomb.target_z, 260.0f);
    EXPECT_NE(b->linked_prop, 0u) << "each with its marker";
  }
  level_event_run_text("pogg_and_wobbet(0)");
  EXPECT_EQ(s_ferris_wheel.throwing_enabled, 0);
}

class FerrisWheelState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

TEST_F(FerrisWheelState, TheWheelSavesLoadsAndSavesTheSameBytesAndARestoreBringsItBack) {
  enter_hazard_stage();
  prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "ferris_wheel", vec3{300.0f, 0.0f, 100.0f}, 0);
  ferris_wheel_throwing_set(1);
  harness_ticks(200);
  ASSERT_EQ(s_ferris_wheel.initialised, 1);
  const std::vector<u8> saved = harness_state_bytes();
  const ferris_wheel_t before = s_ferris_wheel;
  // Moves the live wheel away from the saved one, so the load has something to undo.
  harness_ticks(30);
  EXPECT_NE(s_ferris_wheel.angle, before.angle);
  ASSERT_TRUE(harness_state_load(saved));
  EXPECT_EQ(s_ferris_wheel.angle, before.angle);
  EXPECT_EQ(s_ferris_wheel.throw_timer[0], before.throw_timer[0]);
  EXPECT_EQ(s_ferris_wheel.riders[1].time, before.riders[1].time);
  // Saving again compares the whole state, including fields not checked one by one above.
  EXPECT_EQ(harness_state_bytes(), saved);

  // The block alone: 20 + 8 + 2 bytes and two players; a bad flag or mode is refused untouched.
  std::vector<u8> block(4096);
  state_stream_t w = state_stream_writer(block.data(), (i32)block.size());
  ferris_wheel_serialize(&w);
  ASSERT_FALSE(w.overflow);
  EXPECT_EQ(w.position, 30 + 2 * 288);
  struct bad_t {
    i32 offset;
    u8 value;
  };
  // Offsets follow the layout above: 28 and 29 are the two bytes after 20 + 8, and 30 + 276 = 306
  // lies inside the first rider's 288 bytes.
  const bad_t bad[] = {{28, 2}, {29, 7}, {30 + 276, 1}};  // initialised, throwing, rider 0's mode
  for (const bad_t& b : bad) {
    // A fresh copy for each row, cut to the bytes written, so one spoilt byte is the sole reason
    // to refuse it.
    std::vector<u8> copy(block.begin(), block.begin() + w.position);
    copy[(size_t)b.offset] = b.value;
    state_stream_t r = state_stream_reader(copy.data(), (i32)copy.size());
    const ferris_wheel_t live = s_ferris_wheel;
    ferris_wheel_serialize(&r);
    // The reader reports a refused value through the same flag as a stream that is too short.
    EXPECT_TRUE(r.overflow) << b.offset;
    EXPECT_EQ(memcmp(&live, &s_ferris_wheel, sizeof live), 0) << b.offset;
  }
}

}  // namespace
