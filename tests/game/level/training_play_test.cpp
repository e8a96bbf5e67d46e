// The combat training played through with the keyboard as a player plays it:
// the scripted player holds the keys of its buttons, the hero and the
// props count the moves, and all eight lessons pass before the story goes on
// (or, entered from the bonus menu, the main menu comes back). Mid-sweep and
// in lesson 5 the whole state streams back byte for byte, and the same keys
// give the same hash twice, also with a save and load in the middle. And the
// road to it: a new game from the save-slot menu asks about the training.
#include <vector>

#include "achievement/achievement.h"
#include "cutscene/cutscene.h"
#include "input/input.h"
#include "menus/menus.h"
#include "level_fixture.h"
#include "save/settings.h"
#include "shell/app.h"
#include "state/game_serialize.h"
#include "scripted_keys.h"
#include "scripted_player.h"

namespace {

class TrainingPlay : public LevelFile {
 public:
  // The training stage entered through the mode switch from mode `from`, slot 0 on the keyboard.
  static void enter(u32 from) {
    game_set_mode(from, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD, 0);
    s_game.player_input_active = 1;
    s_game.show_tutorial_prompt = 1;
    s_game.rng_state = GAME_RNG_SEED;
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }

  static const prop_t* driver() { return prop_find_training_driver(); }
  static i32 step() { return driver() ? driver()->behavior_data.training.step : -1; }
  static bool finished() { return driver() && driver()->behavior_state == 2; }
  static bool on_training() {
    return s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == LEVEL_BRAWLER_TUTORIAL;
  }

  // The keyboard's player, slot 0, from its start.
  void new_player() { scripted_player_init(&player, 0, -1, 17); }

  // One tick with the keys of the scripted player's buttons held.
  void play_tick() {
    scripted_player_think(&player);
    for (const scripted_key_t& k : k_scripted_keys) harness_key(k.key, (player.held & k.button) != 0);
    harness_ticks(1, true);  // drawn, as the program draws each tick
  }

  // Plays until `done` holds, at most `limit` ticks; the ticks taken, or -1.
  template <typename F>
  i32 play_until(F done, i32 limit) {
    for (i32 t = 1; t <= limit; ++t) {
      play_tick();
      if (done()) return t;
    }
    return -1;
  }

  // Every lesson played through to the driver's end; false at the first that does not pass.
  bool play_lessons() {
    for (i32 lesson = 0; lesson < 8; ++lesson) {
      if (play_until([&] { return step() != lesson || finished(); }, 3000) < 0) {
        ADD_FAILURE() << "lesson " << lesson << " never passed";
        return false;
      }
    }
    return true;
  }

  scripted_player_t player = {};
};

TEST_F(TrainingPlay, EveryLessonPassesWithTheKeyboardAndTheStoryGoesOn) {
  enter(GAME_MODE_MAIN_MENU);
  new_player();
  s_players[1].device = 0;  // a pad that has not joined holds the intro
  harness_ticks(200);
  EXPECT_EQ(driver()->behavior_state, 0u);
  EXPECT_FALSE(s_cutscene.active);
  s_players[1].device = PLAYER_DEVICE_NONE;

  ASSERT_NE(s_app.achievement_service, nullptr);
  const u32 queued = s_app.achievement_service->commands.used;
  ASSERT_TRUE(play_lessons());
  EXPECT_GT(s_app.achievement_service->commands.used, queued) << "the finishing achievement, queued on the last tick";
  EXPECT_EQ(player.training.dodges, 3u) << "each timed dodge through the zone parried it";
  EXPECT_GE(s_players[0].stats_stage.hits_dodged, 3u);
  EXPECT_STREQ(s_cutscene.name, "cs_training_4");

  ASSERT_GT(play_until([] { return !on_training(); }, 2000), 0);
  EXPECT_EQ(s_game.show_tutorial_prompt, 0);
  EXPECT_NE(s_game.mode, (u32)GAME_MODE_MAIN_MENU) << "the story goes on";
  EXPECT_EQ(s_game.progress, 1) << "with the level after story index 0";
}

TEST_F(TrainingPlay, FromTheBonusMenuItEndsInTheMainMenu) {
  enter(GAME_MODE_BONUS);
  new_player();
  ASSERT_TRUE(play_lessons());
  ASSERT_GT(play_until([] { return !on_training(); }, 2000), 0);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_MAIN_MENU);
}

TEST_F(TrainingPlay, MidSweepAndLessonFiveStreamBackAndTheSameKeysGiveOneHash) {
  enter(GAME_MODE_MAIN_MENU);
  const std::vector<u8> start = harness_state_bytes();

  // Plays the training through from the start; with `reload`, the state
  // written in lesson 5 is loaded back there and the play goes on from it.
  // The hash once the closing cutscene has played.
  auto run = [&](bool reload) {
    EXPECT_TRUE(harness_state_load(start));
    new_player();
    const i32 swept = play_until([] { return step() == 2 && driver()->behavior_data.training.sweep_x > 150.0f; }, 3000);
    EXPECT_GT(swept, 0);
    const std::vector<u8> mid_sweep = harness_state_bytes();
    EXPECT_TRUE(harness_state_load(mid_sweep));
    EXPECT_EQ(harness_state_bytes(), mid_sweep) << "mid-sweep: save, load, save";

    const i32 fifth = play_until([] { return step() == 5 && driver()->behavior_data.training.show_timer >= 30; }, 6000);
    EXPECT_GT(fifth, 0);
    const std::vector<u8> lesson_5 = harness_state_bytes();
    const scripted_player_t player_at_5 = player;
    EXPECT_TRUE(harness_state_load(lesson_5));
    EXPECT_EQ(harness_state_bytes(), lesson_5) << "lesson 5: save, load, save";
    if (reload) {
      play_until([] { return false; }, 40);
      EXPECT_TRUE(harness_state_load(lesson_5));
      player = player_at_5;  // and the player where it stood then
    }
    for (i32 lesson = 5; lesson < 8; ++lesson) {
      EXPECT_GT(play_until([&] { return step() != lesson || finished(); }, 3000), 0) << lesson;
    }
    EXPECT_GT(play_until([] { return !s_cutscene.active; }, 2000), 0);
    return harness_state_hash();
  };
  const u32 first = run(false);
  EXPECT_EQ(run(false), first) << "the same keys from the same state";
  EXPECT_EQ(run(true), first) << "with a save and load in lesson 5";
}

TEST_F(TrainingPlay, ANewGameFromTheSaveSlotMenuAsksAboutTheTrainingAndYesStartsIt) {
  players_reset();
  // The first slot empty and the question not yet answered, whatever an earlier test saved.
  save_slot_erase(0);
  s_game.show_tutorial_prompt = 1;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  auto press = [](u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    harness_ticks(1);
  };
  // Enter on the story item, then on the first (empty) slot.
  for (i32 t = 0; t < 300 && !save_slots_is_open(); t += 20) press(INPUT_KEY_ENTER), harness_ticks(18);
  ASSERT_TRUE(save_slots_is_open());
  harness_ticks(20);
  // Enter on the slot, then through the headquarters' flight, the hero pick and the difficulty.
  for (i32 t = 0; t < 3000 && s_game.mode != GAME_MODE_COMBAT_TRAINING_PROMPT; t += 20) press(INPUT_KEY_ENTER), harness_ticks(18);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT && !s_game.transition_active; }))
      << "the training's question";
  EXPECT_EQ(s_players[0].joined, 1);
  EXPECT_TRUE(popup_is_active());
  harness_ticks(20);
  press(INPUT_KEY_ENTER);  // yes, the cursor's first place
  ASSERT_TRUE(harness_ticks_until([] { return on_training() && !s_game.transition_active; }));
  harness_ticks(2);
  EXPECT_NE(driver(), nullptr);
  EXPECT_NE(s_hero_pool.lookup(s_players[0].hero), nullptr) << "slot 0 plays the training";
}

}  // namespace
