// Loops across a load, where states hold whether a loop plays and never its
// voice: at the elevator's ride, the sea witch's grip on a hero and the
// results' count-up, each reached by scripted players, a state taken while
// the loop plays is loaded after the game played on until it stopped. The
// load starts the loop again, and saving at once gives the bytes loaded.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <vector>

#include "bosses/boss_murla.h"
#include "coaster/coaster.h"
#include "fx/fx_warp_portal.h"
#include "harness.h"
#include "level/level_ids.h"
#include "props/elevator.h"
#include "scripted_player.h"
#include "sound/sound.h"
#include "state/stage_flow.h"

namespace {

struct place_t {
  const char* what;
  const char* level;
  i32 players;
  u32 budget;                // ticks to reach the loop, and again to see it stop
  std::function<u64()> voice;  // the loop's voice, 0 while it is silent
};

void PrintTo(const place_t& p, std::ostream* out) { *out << p.what; }

class LoopLoad : public ::testing::TestWithParam<place_t> {
 protected:
  void TearDown() override { scripted_stage_leave(&s); }
  // Scripted ticks until `done` holds; false when the budget runs out first.
  bool play_until(u32 budget, const std::function<bool()>& done) {
    for (u32 t = 0; t < budget; ++t) {
      if (done()) return true;
      // Past the stage's end (the results) the players hold nothing and the game runs on.
      if (scripted_stage_tick(&s) != SCRIPTED_RUNNING) harness_ticks(1);
      ++played;
    }
    return done();
  }
  scripted_stage_t s;
  u32 played = 0;  // ticks since the stage was entered
};

TEST_P(LoopLoad, ALoadStartsTheLoopItsStatePlaysAndSavesTheSameBytes) {
  const place_t& place = GetParam();
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(scripted_stage_enter(&s, level_id_from_name(place.level), place.players, 17));
  ASSERT_TRUE(play_until(place.budget, [&] { return place.voice() != 0; })) << scripted_stage_describe(&s);
  const std::vector<u8> playing = harness_state_bytes();
  ASSERT_TRUE(sound_is_playing(place.voice()));
  const u32 reached = played;

  ASSERT_TRUE(play_until(place.budget, [&] { return place.voice() == 0; })) << scripted_stage_describe(&s);
  ASSERT_TRUE(harness_state_load(playing));
  EXPECT_TRUE(sound_is_playing(place.voice())) << "the loaded state's loop plays";
  EXPECT_EQ(harness_state_bytes(), playing);
  printf("%s: the loop played from tick %u to tick %u\n", place.what, reached, played);

  // And a state whose loop is silent stops the one that plays.
  ASSERT_TRUE(play_until(place.budget, [&] { return place.voice() == 0; }));
  const std::vector<u8> silent = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(playing));
  const u64 voice = place.voice();
  ASSERT_TRUE(harness_state_load(silent));
  EXPECT_EQ(place.voice(), 0u);
  EXPECT_FALSE(sound_is_playing(voice));
  EXPECT_EQ(harness_state_bytes(), silent);
}

const place_t k_places[] = {
    {"the elevator's ride", "BRAWLER_LEVEL_ELEVATOR_ROOFTOP", 4, 8000, [] { return s_elevator.loop_sound; }},
    {"the sea witch's grip", "BRAWLER_LEVEL_MURLA", 4, 12000, [] { return s_murla_shock_voice; }},
    {"the results' count-up", "BRAWLER_LEVEL_CANYON", 4, 12000, [] { return s_results.count_sound; }},
};

std::string place_name(const ::testing::TestParamInfo<place_t>& info) {
  std::string name = info.param.level + 14;  // past "BRAWLER_LEVEL_"
  for (char& c : name) c = c == '_' ? 'x' : c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Places, LoopLoad, ::testing::ValuesIn(k_places), place_name);

// Loops that the state does not hold as a flag but that follow from it (the
// prompt's completed slots, the portal's phase, the coaster being active):
// a state of another stage and one taken while the loop plays are loaded in
// turn. The silent one stops the voice, the playing one starts it
// again, and saving at once gives the bytes loaded.
class DerivedLoopLoad : public LoopLoad {};

TEST_P(DerivedLoopLoad, ALoadStartsOrStopsTheLoopItsStateImplies) {
  const place_t& place = GetParam();
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  // A state of another stage, whose world holds no coaster and whose effects no portal.
  ASSERT_TRUE(scripted_stage_enter(&s, LEVEL_BRAWLER_CANYON, place.players, 17));
  ASSERT_EQ(place.voice(), 0u);
  const std::vector<u8> silent = harness_state_bytes();
  scripted_stage_leave(&s);
  ASSERT_TRUE(scripted_stage_enter(&s, level_id_from_name(place.level), place.players, 17));
  ASSERT_TRUE(play_until(place.budget, [&] { return place.voice() != 0; })) << scripted_stage_describe(&s);
  ASSERT_TRUE(sound_is_playing(place.voice()));
  const std::vector<u8> playing = harness_state_bytes();
  printf("%s: the loop plays from tick %u\n", place.what, played);

  const u64 voice = place.voice();
  ASSERT_TRUE(harness_state_load(silent));
  EXPECT_EQ(place.voice(), 0u);
  EXPECT_FALSE(sound_is_playing(voice)) << "the silent state stops the loop";
  EXPECT_EQ(harness_state_bytes(), silent);
  ASSERT_TRUE(harness_state_load(playing));
  EXPECT_TRUE(sound_is_playing(place.voice())) << "the loaded state's loop plays";
  EXPECT_EQ(harness_state_bytes(), playing);
}

const place_t k_derived_places[] = {
    {"the coaster's ride", "BRAWLER_LEVEL_ROLLERCOASTER", 4, 2000, [] { return s_coaster.ride_voice; }},
    {"the coaster's squeak", "BRAWLER_LEVEL_ROLLERCOASTER", 4, 2000, [] { return s_coaster.squeak_voice; }},
    {"the warp portal", "BRAWLER_LEVEL_QUESSA_FINAL", 4, 40000, [] { return s_warp_block.warp_voice; }},
};

std::string derived_name(const ::testing::TestParamInfo<place_t>& info) {
  std::string name = info.param.what + 4;  // past "the "
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? c : 'x';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Places, DerivedLoopLoad, ::testing::ValuesIn(k_derived_places), derived_name);

}  // namespace
