// A stage of the real game holding every hazard and device prop at once: the
// ferris wheel with its henchmen throwing, a swingset, a robo pillar, a
// time-device crystal, a demolishable structure and a music box, with a
// scripted hero walking among them. Over 600 ticks the same script from the
// same state gives the same state, also across a save and load at tick 300.
#include <vector>

#include "hazard_stage.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "prop_fixture.h"
#include "props/prop_hazards.h"
#include "replay_check.h"

namespace {

const u32 PUNCH = INPUT_KEY_A + ('c' - 'a');

class HazardStage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

void set_out_props() {
  const f32 x = s_camera.pos.x;
  struct placed_t {
    const char* type;
    f32 dx, z;
  };
  const placed_t placed[] = {
      {"ferris_wheel", 0.0f, 60.0f},  {"swingset", -200.0f, 110.0f},  {"robo_pillar", 120.0f, 200.0f},
      {"time_device_crystal", 40.0f, 230.0f}, {"demolish_structure", 180.0f, 160.0f}, {"music_box", -60.0f, 250.0f},
  };
  for (const placed_t& p : placed) {
    EXPECT_NE(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, p.type, vec3{x + p.dx, 0.0f, p.z}, 0), 0u) << p.type;
  }
  ferris_wheel_throwing_set(1);
}

// `ticks` of a fixed script from tick `from`: walk right, punch the pillar's
// way, order the demolition at tick 200, walk back.
void play(u32 from, u32 to) {
  struct event_t {
    u32 tick, key;
    bool down;
  };
  const event_t events[] = {
      {20, INPUT_KEY_RIGHT, true}, {80, INPUT_KEY_RIGHT, false}, {90, PUNCH, true},   {92, PUNCH, false},
      {130, PUNCH, true},          {132, PUNCH, false},          {300, INPUT_KEY_LEFT, true}, {380, INPUT_KEY_LEFT, false},
      {420, INPUT_KEY_DOWN, true}, {450, INPUT_KEY_DOWN, false},
  };
  for (u32 t = from; t < to; ++t) {
    for (const event_t& e : events) {
      if (e.tick == t) harness_key(e.key, e.down);
    }
    if (t == 200) {
      s_prop_pool.walk([](prop_t* p) {
        if (p->behavior == 14) level_event_run(&p->actor, "demolish", nullptr);
      });
    }
    harness_ticks(1);
  }
  if (to == 600) {
    harness_key(INPUT_KEY_LEFT, false);
    harness_key(INPUT_KEY_RIGHT, false);
    harness_key(INPUT_KEY_DOWN, false);
  }
}

TEST_F(HazardStage, SixHundredTicksAmongTheHazardsReplayToOneStateAlsoAcrossASaveAndLoad) {
  enter_hazard_stage();
  harness_ticks(120);  // the warp-in
  set_out_props();
  harness_ticks(1);
  const std::vector<u8> placed = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(placed));
  EXPECT_EQ(harness_state_bytes(), placed) << "save, load, save gives the same bytes";

  u32 bombs_seen = 0;
  replay_check(600, [&](u32 from, u32 to) {
    play(from, to);
    s_prop_pool.walk([&](prop_t* p) { bombs_seen += p->behavior == PROP_BEHAVIOUR_BOMB; });
  });
  EXPECT_GT(bombs_seen, 0u) << "the henchmen threw";
  EXPECT_EQ(s_ferris_wheel.initialised, 1);
}

}  // namespace
