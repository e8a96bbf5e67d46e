// The subway level played through the real game: the fight in the running
// train, the stop that brings the station's car to the view's left edge as the
// doors open, the boarders who walk in through the doors while the train
// waits, the departure, the last stop and the cutscene that walks the hero
// out to the results. The whole state saves, loads and saves the same while
// the train brakes and while it waits for its boarders, and the run replays
// to one hash. A save slot at the subway's story position loads straight into
// it with quick load set, through the main menu as a player goes.

#include <string>
#include <vector>

#include "cutscene/cutscene.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/save_slots.h"
#include "props/props.h"
#include "props/subway.h"
#include "replay_check.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "state/stage_flow.h"
#include "subway_stage.h"

namespace {

typedef std::vector<u8> bytes_t;

bool the_same_after_a_reload() {
  const bytes_t first = harness_state_bytes();
  if (!harness_state_load(first)) return false;
  return harness_state_bytes() == first;
}

std::vector<prop_t*> doors() {
  std::vector<prop_t*> out;
  s_prop_pool.walk([&](prop_t* p) {
    if (p->behavior == PROP_BEHAVIOUR_SUBWAY_DOOR) out.push_back(p);
  });
  return out;
}

// Live enemies still on the platform.
i32 outside() {
  i32 n = 0;
  s_enemy_pool.walk([&](enemy_t* e) { n += e->actor.alive && !actor_inside_walkable(&e->actor); });
  return n;
}

class SubwayStage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    subway_enter();
  }
  // Fights on until the train is in `state`; false when it does not come within `limit` ticks.
  bool fight_until(u32 state, u32 limit) {
    for (u32 i = 0; i < limit && s_subway.state != state; ++i) {
      last_speed_ = s_subway.speed;
      subway_fight_tick(t_++);
    }
    return s_subway.state == state;
  }
  u32 t_ = 0;
  f32 last_speed_ = 0.0f;
};

TEST_F(SubwayStage, TheTrainStopsTakesItsBoardersLeavesAndHandsTheLastStopToTheCutscene) {
  ASSERT_EQ(s_level.train_level, 1);
  ASSERT_EQ(doors().size(), 2u);
  ASSERT_TRUE(fight_until(SUBWAY_RUNNING, 900));
  EXPECT_EQ(s_subway.speed, 15.0f);
  EXPECT_EQ(outside(), 2) << "the boarders wait on a platform out of sight";

  // The fight in the car ends and "subway(stop)" comes: the train runs on until the door car comes round.
  ASSERT_TRUE(fight_until(SUBWAY_ARRIVING, 900));
  EXPECT_FALSE(waves_enabled());
  ASSERT_TRUE(fight_until(SUBWAY_BRAKING, 400));
  EXPECT_TRUE(the_same_after_a_reload()) << "braking";
  EXPECT_GT(s_subway.door_offset, 0.0f);
  for (prop_t* d : doors()) EXPECT_EQ(d->actor.tick, 0u) << "closed while the train moves";
  s_enemy_pool.walk([](enemy_t* e) {
    if (e->actor.outside_walkable) { EXPECT_EQ(e->actor.draw_offset.x, s_subway.door_offset) << "drawn with the station"; }
  });

  // The doors open with the tick after the one whose braking took the speed below 0.1.
  ASSERT_TRUE(fight_until(SUBWAY_STOPPED, 1000));
  EXPECT_LT(last_speed_, 0.1f);
  EXPECT_EQ(s_subway.speed, 0.0f);
  const f32 rest = s_subway.segments[0].x - (s_camera.pos.x - 240.0f);
  EXPECT_GE(rest, 0.0f) << "the door car rests at the view's left edge";
  EXPECT_LT(rest, 3.2f);
  for (prop_t* d : doors()) EXPECT_EQ(d->actor.tick, 0u) << "the doors start to open";
  for (u32 i = 0; i < 59; ++i) subway_fight_tick(t_++);
  EXPECT_EQ(s_subway.state, SUBWAY_STOPPED);
  EXPECT_FALSE(waves_enabled()) << "the waves wait 60 ticks after the stop";
  for (prop_t* d : doors()) EXPECT_EQ(d->actor.tick, 5u) << "open";

  // Sixty ticks after the stop the boarders come into play and walk in through the doors while the train waits.
  subway_fight_tick(t_++);
  EXPECT_TRUE(waves_enabled());
  EXPECT_EQ(s_subway.state, SUBWAY_STOPPED);
  ASSERT_EQ(outside(), 2);
  for (u32 i = 0; i < 10; ++i) subway_fight_tick(t_++);
  EXPECT_TRUE(the_same_after_a_reload()) << "boarding";
  u32 walking = 0;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (!e->actor.outside_walkable) return;
    ++walking;
    EXPECT_EQ(e->action_count, 1u) << "sent to the nearest door";
    EXPECT_EQ(e->actor.depth_override, 60005) << "seen through the doorways";
    EXPECT_EQ(e->actor.draw_offset.x, 0.0f);
  });
  EXPECT_EQ(walking, 2u);
  // The train leaves on the tick after the last boarder has climbed in.
  i32 before = outside();
  u32 waited = 0;
  while (s_subway.state == SUBWAY_STOPPED && t_ < 3000) {
    before = outside();
    waited += before > 0;
    subway_fight_tick(t_++);
  }
  EXPECT_EQ(before, 0);
  EXPECT_GT(waited, 30u) << "the doors stayed open while the boarders walked to them";
  EXPECT_EQ(s_subway.state, SUBWAY_ACCELERATING);
  EXPECT_EQ(outside(), 0);
  EXPECT_TRUE(waves_enabled());

  // The boarders beaten, "subway(end)": the next stop hands the scene to the cutscene 60 ticks after it.
  ASSERT_TRUE(fight_until(SUBWAY_ARRIVING, 2000));
  EXPECT_EQ(s_subway.follow_waypoints, 1);
  ASSERT_TRUE(fight_until(SUBWAY_STOPPED, 1000));
  const u32 stopped = t_;
  ASSERT_TRUE(fight_until(SUBWAY_HANDED_OVER, 200));
  EXPECT_EQ(t_ - stopped, 60u);
  EXPECT_TRUE(s_cutscene.active);
  EXPECT_STREQ(s_cutscene.name, "cs_follow_waypoints");
  EXPECT_EQ(s_cutscene.follow_waypoints, 1);

  // The hero walks out through the door to the last waypoint, drawn at the
  // station's doors once off the car's floor, and the results open.
  u32 off_floor = 0, at_doors = 0;
  for (u32 i = 0; i < 600 && !results_active(); ++i) {
    harness_ticks(1);
    const hero_t* w = subway_hero();
    if (!w || !s_cutscene.active || actor_inside_walkable(&w->actor)) continue;
    ++off_floor;
    at_doors += w->actor.depth_override == 60005;
  }
  EXPECT_GT(off_floor, 0u);
  EXPECT_EQ(at_doors, off_floor);
  ASSERT_TRUE(results_active());
  hero_t* h = subway_hero();
  ASSERT_NE(h, nullptr);
  EXPECT_NEAR(h->actor.pos.x, 120.0f, 5.0f);
  EXPECT_NEAR(h->actor.pos.z, 120.0f, 5.0f);
  EXPECT_FALSE(s_cutscene.active);
}

TEST_F(SubwayStage, TheStopAndTheBoardingReplayToOneHash) {
  ASSERT_TRUE(fight_until(SUBWAY_RUNNING, 900));
  const u32 from = t_;
  replay_check(700, [from](u32 a, u32 b) {
    for (u32 t = a; t < b; ++t) subway_fight_tick(from + t);
  });
  EXPECT_EQ(s_subway.state, SUBWAY_ACCELERATING) << "the replay ran through the stop and the departure";
}

bool accept_any(const json_doc_t*) { return true; }

void press_enter() {
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, false);
  harness_ticks(1);
}

TEST(SubwaySaveSlot, QuickLoadTakesASlotAtTheSubwaysStoryPositionStraightIntoIt) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  const i32 position = level_story_position(&s_level_table, "BRAWLER_LEVEL_SUBWAY");
  ASSERT_GE(position, 0);
  const std::string at = std::to_string(position);
  const std::string text = R"({"music_setting": 10, "slots": [{"game_progress": )" + at + R"(, "game_progress_max": )" +
                           at + R"(, "game_checkpoint": 5, "remaining_continues": 3}, {}, {}, {}]})";
  const settings_validate_fn saved = s_settings_validate;
  s_settings_validate = accept_any;
  ASSERT_TRUE(settings_take(text.data(), (u32)text.size()));
  s_settings_validate = saved;
  s_level_quick_load = 1;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  ASSERT_TRUE(harness_ticks_until([] { return s_main_menu.state == MAIN_MENU_IDLE; }));
  ASSERT_EQ(s_main_menu.cursor, MAIN_MENU_STORY);
  press_enter();
  ASSERT_TRUE(harness_ticks_until([] { return save_slots_is_open(); }));
  harness_ticks(2);
  press_enter();
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_EQ(s_game.mode_arg, 15);
  EXPECT_EQ(s_game.progress, position);
  EXPECT_EQ(s_level.train_level, 1);
  EXPECT_EQ(doors().size(), 2u);
  harness_ticks(60);
  EXPECT_EQ(s_subway.state, SUBWAY_ACCELERATING) << "the train pulls away";
  EXPECT_GT(s_subway.speed, 1.0f);
  s_level_quick_load = 0;
}

}  // namespace
