// Level 20 started by the game from "levels/playground.lua": what the script
// made, a replay of 600 ticks with the camera flown by the test, the same
// bytes through a save and a load, and saved states holding what the level
// interface refuses.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "core/hash.h"
#include "harness.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// Starts level 20 from its script, then checks the objects, waypoints and model it made and how
// its state saves, loads and replays. The fixture enters the level afresh for each test and
// requires a log without errors. The refusal test edits saved bytes directly, so the running level
// stays intact.
i32 count_type(i32 type) {
  i32 n = 0;
  // State has to be checked too, because a cleared record still has a type, namely 0.
  for (const mobj_t& o : s_mobj) n += o.state != 0 && o.type == type;
  return n;
}

class VehiclePlayground : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // Capture begins after startup, so only messages from the level's own start are searched.
    testing::internal::CaptureStderr();
    game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  }
};

TEST_F(VehiclePlayground, TheScriptBuildsTheStageAndItReplays) {
  ASSERT_EQ(ss_level_index, 20);
  EXPECT_EQ(count_type(72), 3) << "the rock and two lock targets";
  EXPECT_EQ(count_type(207), 1) << "the bunker";
  EXPECT_EQ(count_type(52), 1) << "its collision box, turned into an invisible model-node block";
  EXPECT_EQ(s_waypoint_sets[0].wp_start, 0);
  EXPECT_EQ(s_waypoint_sets[0].wp_end, 1);
  EXPECT_EQ(ss_draw_distance, 4000);
  // A placed model's record keeps its model cache index in health.
  const gltf_model_t* bunker = gltf_model_get(s_mobj[mobj_find_type(207)].health);
  ASSERT_NE(bunker, nullptr);
  EXPECT_EQ(bunker->name_hash, hash_bytes(0, "bunker", 6));
  EXPECT_TRUE(bunker->usable);

  const auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      // The camera moves inside the replayed function, 6 forward a tick or 3600 over the run, so
      // the replay repeats its flight.
      s_mcam[0].y -= 6;
      harness_ticks(1);
    }
  };
  replay_check(600, run);
  const std::vector<u8> first = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(first));
  EXPECT_EQ(harness_state_bytes(), first);
}

TEST_F(VehiclePlayground, SavedStatesWithWhatTheInterfaceRefusesAreRefused) {
  // The mark finds a field's offset in the saved bytes without knowing the layout. It must not
  // occur earlier in the stream, since the first match is overwritten.
  const u32 mark = 0x6B1D0E55u;
  struct field_t {
    const char* what;
    i32* field;
    i32 bad;
  } fields[] = {{"a map-node link of 50", &s_map_nodes[2].right, 50},
                {"a set word of 2000", &s_waypoint_sets[0].wp_end, 2000}};
  for (const field_t& f : fields) {
    const i32 kept = *f.field;
    memcpy(f.field, &mark, 4);
    std::vector<u8> bad = harness_state_bytes();
    *f.field = kept;
    const std::vector<u8> before = harness_state_bytes();
    size_t at = 0;
    while (at + 4 <= bad.size() && memcmp(bad.data() + at, &mark, 4) != 0) ++at;
    // If the mark is not found, the search stops with at + 4 past the end and this fails before
    // anything is overwritten.
    ASSERT_LT(at + 4, bad.size()) << f.what;
    memcpy(bad.data() + at, &f.bad, 4);
    EXPECT_FALSE(harness_state_load(bad)) << f.what;
    EXPECT_EQ(harness_state_bytes(), before) << f.what;
  }
}

}  // namespace
