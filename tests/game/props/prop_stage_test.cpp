// The props on a stage of the real game: a scripted hero walks up to a crate
// filled with food and coins and breaks it in three punches, the drops fly
// out and are picked up, a bird flies off and a waterfall's loop follows the
// hero. The same script replays to the same state, also across a save and
// load in the middle, whose bytes save back unchanged.
#include <math.h>

#include <vector>

#include "level/level_ids.h"
#include "core/hash.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/camera.h"
#include "players/players.h"
#include "prop_fixture.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/game_serialize.h"
#include "state/game_state.h"

namespace {

const u32 PUNCH = INPUT_KEY_A + ('c' - 'a');

struct stage_t {
  entity_handle_t crate, fall, bird;
};

// Enters the tutorial stage with slot 0 on the keyboard and sets out its props.
stage_t enter_stage() {
  players_reset();
  player_t* p = &s_players[0];
  p->joined = 1;
  p->device = PLAYER_DEVICE_KEYBOARD;
  p->colour = 0;
  p->health = 60.0f;
  p->lives = 2;
  s_player_count = 1;
  s_game.player_input_active = 1;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving a stage empties it
    harness_ticks(1);
  }
  s_game.rng_state = 12345;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  stage_t s;
  s.crate = prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "crate_00", vec3{182, 0, 240}, 0);
  prop_t* crate = prop_of(s.crate);
  crate->drop_food = 2;
  crate->drop_coins = 3;
  s.fall = prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "waterfall", vec3{420, 0, 240}, 0);
  s.bird = prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "bird", vec3{330, 0, 250}, 0);
  return s;
}

// 600 ticks of a fixed script: wait for the warp-in, punch the crate three
// times, walk over the drops and on towards the bird and the waterfall.
// `at_tick` runs before the tick of that number.
template <typename F>
void play_script(F&& at_tick) {
  struct event_t {
    u32 tick, key;
    bool down;
  };
  const event_t events[] = {
      {60, INPUT_KEY_RIGHT, true},  {90, PUNCH, true},
      {92, PUNCH, false},           {130, PUNCH, true},
      {132, PUNCH, false},          {170, PUNCH, true},
      {172, PUNCH, false},          {210, PUNCH, true},
      {212, PUNCH, false},          {250, PUNCH, true},
      {252, PUNCH, false},          {330, INPUT_KEY_RIGHT, false},
      {360, INPUT_KEY_RIGHT, true}, {480, INPUT_KEY_RIGHT, false},
  };
  size_t next = 0;
  for (u32 t = 0; t < 600; ++t) {
    at_tick(t);
    while (next < sizeof events / sizeof events[0] && events[next].tick == t) {
      harness_key(events[next].key, events[next].down);
      ++next;
    }
    harness_ticks(1);
  }
}

class PropStage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

TEST_F(PropStage, AHeroBreaksTheCrateInThreePunchesAndCollectsWhatFallsOut) {
  const stage_t s = enter_stage();
  hero_t* hero = nullptr;
  std::vector<f32> healths;
  u32 coins_seen = 0, food_seen = 0;
  // The stage file's own pickups stand beside the test's crate from the start.
  const i32 food_type = prop_type_find("pickup_health_1"), coin_type = prop_type_find("pickup_glintcoin");
  u32 placed_food = 0, placed_coins = 0;
  s_prop_pool.walk([&](prop_t* p) {
    placed_coins += p->type_index == coin_type;
    placed_food += p->type_index >= food_type && p->type_index <= food_type + 5 && p->deals_buffs && p->amount_health > 0;
  });
  f32 loudest = 0.0f;
  bool loop_started_silent = false, loop_stopped = false;
  play_script([&](u32) {
    if (!hero) hero = s_hero_pool.lookup(s_players[0].hero);
    if (prop_t* crate = prop_of(s.crate)) {
      if (healths.empty() || healths.back() != crate->health) healths.push_back(crate->health);
    }
    const i32 food = prop_type_find("pickup_health_1"), coin = prop_type_find("pickup_glintcoin");
    u32 coins = 0, foods = 0;
    s_prop_pool.walk([&](prop_t* p) {
      coins += p->type_index == coin;
      foods += p->type_index >= food && p->type_index <= food + 5 && p->deals_buffs && p->amount_health > 0;
    });
    coins_seen = coins > coins_seen ? coins : coins_seen;
    food_seen = foods > food_seen ? foods : food_seen;
    if (prop_t* fall = prop_of(s.fall)) {
      const prop_sound_emitter_t& e = fall->emitters[0];
      if (e.playing && !loop_started_silent) loop_started_silent = voice_get_volume(e.voice) < 0.001f;
      if (e.playing) loudest = fmaxf(loudest, voice_get_volume(e.voice));
      loop_stopped = loop_stopped || (loudest > 0.0f && !e.playing);
    }
  });
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(healths, (std::vector<f32>{3, 2, 1})) << "three hits, the last removes it in its tick";
  EXPECT_EQ(prop_of(s.crate), nullptr) << "broken and removed";
  EXPECT_EQ(s_players[0].stats_stage.props_broken, 1u);
  EXPECT_EQ(food_seen - placed_food, 2u);
  EXPECT_EQ(coins_seen - placed_coins, 3u);
  EXPECT_GT(s_players[0].health, 60.0f) << "the food was eaten";
  const u32 score = s_players[0].stats_stage.score;
  EXPECT_GE(score, 100u + 250u) << "the crate and a coin at least";
  EXPECT_EQ((score - 100u) % 250u, 0u) << "the crate and whole coins";
  EXPECT_EQ(prop_of(s.bird), nullptr) << "the bird flew off";
  EXPECT_TRUE(loop_started_silent);
  EXPECT_GT(loudest, 0.1f);
}

TEST_F(PropStage, TheScriptReplaysToTheSameStateAlsoAcrossASaveAndLoad) {
  enter_stage();
  const std::vector<u8> start = harness_state_bytes();
  play_script([](u32) {});
  const u32 first = harness_state_hash();

  ASSERT_TRUE(game_state_load(start.data(), (i32)start.size()));
  play_script([](u32) {});
  EXPECT_EQ(harness_state_hash(), first) << "the same inputs from the same state";

  ASSERT_TRUE(game_state_load(start.data(), (i32)start.size()));
  play_script([&](u32 t) {
    if (t != 300) return;
    const std::vector<u8> middle = harness_state_bytes();
    ASSERT_TRUE(game_state_load(middle.data(), (i32)middle.size()));
    EXPECT_EQ(harness_state_bytes(), middle) << "save, load, save gives the same bytes";
  });
  EXPECT_EQ(harness_state_hash(), first) << "across a save and load in the middle";
}

}  // namespace
