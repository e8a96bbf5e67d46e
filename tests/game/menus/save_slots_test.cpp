// The save-slot menu: the summaries it reads from save documents (a table of
// slots), the order and timing of its input, the prompts it opens, erasing,
// and quick load straight into the slot's stage.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "audio/audio.h"
#include "data/json.h"
#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "hud/hud.h"
#include "menus/main_menu.h"
#include "menus/pause_menu.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "menus/popup.h"
#include "menus/save_slots.h"
#include "mixer/mixer.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

bool accept_any(const json_doc_t*) { return true; }

// The save document `slots` (the JSON text of the "slots" member, or empty for none) in place of the game's.
void use_document(const std::string& slots) {
  const std::string text = slots.empty() ? std::string("{\"music_setting\": 10}")
                                         : "{\"music_setting\": 10, \"slots\": " + slots + "}";
  const settings_validate_fn saved = s_settings_validate;
  s_settings_validate = accept_any;
  ASSERT_TRUE(settings_take(text.data(), (u32)text.size()));
  s_settings_validate = saved;
}

std::string with(const std::string& slot0) { return "[" + slot0 + ", {}, {}, {}]"; }

class SaveSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    s_level_quick_load = 0;
    s_game.continues = 0;
    s_save_slot_menu.cursor = 0;  // the menu keeps its cursor from an earlier test's opening
  }
  void TearDown() override { s_level_quick_load = 0; }

  // The main menu with the save slots just opened over it, as its story item opens them.
  static void open_over_main_menu() {
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    s_main_menu.state = MAIN_MENU_SAVE_SLOTS;
    save_slots_refresh(1);
    save_slots_open();
  }
  static void press(std::initializer_list<u32> keys) {
    for (u32 k : keys) harness_key(k, true);
    harness_ticks(1);
    for (u32 k : keys) harness_key(k, false);
    harness_ticks(1);
  }
  static u32 voices_started_by(u32 key) {
    const u32 before = s_audio->engine->get_voice_count();
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    return s_audio->engine->get_voice_count() - before;
  }
};

struct summary_case_t {
  const char* name;
  const char* slot;  // slot 0's JSON
  u8 quick_load;
  i32 game_continues;
  u8 empty;
  const char* title_key;  // null: not compared
  const char* progress;
  const char* continues;  // "" hidden
  u8 exhausted;
};

// The story list: 0 the first vehicle level, 1 and 2 its two scenes, 3
// Haldrum, 4 the canyon, 5 the bar, 6 the rooftops, 7 the bar again, 8 the
// elevator, 9 its rooftop, 10 the subway, 11 to 32 the general, the vehicle
// stages, scenes and boss stages of the later episodes with the bar between
// them (at 15, 25, 27 and 31), 28 the rollercoaster among them, 33 the palace
// (checkpoints 0, 4, 5, 7, 12, 13, 15, 18, 22, 25, 27, 30, 31, 33), then the
// dojo, an extra: thirty-four story levels.
const summary_case_t k_summaries[] = {
    {"never played", "{}", 0, 0, 1, nullptr, nullptr, nullptr, 0},
    {"not an object", "7", 0, 0, 1, nullptr, nullptr, nullptr, 0},
    {"Haldrum by quick load", R"({"game_progress": 3, "remaining_continues": 2})", 1, 0, 0, "str_level_haldrum_intro",
     "5%", "2 Continues", 0},
    {"continue from the last checkpoint", R"({"game_progress": 6, "game_progress_max": 6, "game_checkpoint": 4,
      "remaining_continues": 1})", 0, 0, 0, "str_level_velmo_bar", "11%", "1 Continue", 0},
    {"minus one is singular and exhausted", R"({"game_progress_max": 33, "remaining_continues": -1})", 0, 0, 0,
     "str_level_quessa_final", "94%", "-1 Continue", 1},
    {"the elevator by quick load", R"({"game_progress": 8, "remaining_continues": 1})", 1, 0, 0, "str_level_elevator",
     "20%", "1 Continue", 0},
    {"the subway by quick load", R"({"game_progress": 10, "remaining_continues": 1})", 1, 0, 0, "str_level_subway",
     "26%", "1 Continue", 0},
    {"the rollercoaster by quick load", R"({"game_progress": 28, "remaining_continues": 1})", 1, 0, 0,
     "str_level_rollercoaster", "79%", "1 Continue", 0},
    {"finished", R"({"game_progress_max": 6, "game_finished": true})", 0, 0, 0, nullptr, "100%", "", 0},
    {"easy is never exhausted", R"({"game_progress_max": 5, "game_difficulty": 0})", 0, 0, 0, nullptr, "11%", "", 0},
    {"nightmare while the last game has continues", R"({"game_progress_max": 5, "game_difficulty": 3})", 0, 2, 0,
     nullptr, "11%", "", 0},
    {"nightmare without", R"({"game_progress_max": 5, "game_difficulty": 3})", 0, 0, 0, nullptr, "11%",
     "0 Continues", 1},
    {"past the story list", R"({"game_progress": 40})", 1, 0, 0, nullptr, "97%", "0 Continues", 1},
};

TEST_F(SaveSlots, SummariesOfTheSlots) {
  ASSERT_EQ(s_game.story_length, 34u);
  for (const summary_case_t& c : k_summaries) {
    SCOPED_TRACE(c.name);
    use_document(with(c.slot));
    s_level_quick_load = c.quick_load;
    s_game.continues = c.game_continues;
    save_slots_refresh(0);
    const save_slot_summary_t& s = s_save_slot_menu.slots[0];
    EXPECT_EQ(s.empty, c.empty);
    EXPECT_EQ(s.exhausted, c.exhausted);
    if (c.empty) continue;
    if (c.title_key) { EXPECT_STREQ(s.title, locale_get(c.title_key)); }
    EXPECT_STREQ(s.progress, c.progress);
    EXPECT_STREQ(s.continues, c.continues);
  }
  const save_slot_summary_t& past = s_save_slot_menu.slots[0];
  EXPECT_STREQ(past.title, "[ERROR]");
  EXPECT_EQ(past.image, nullptr);
}

TEST_F(SaveSlots, DatesTimesPicturesAndDifficultyNames) {
  use_document("[" R"({"game_progress_max": 4, "game_time": 5432, "game_difficulty": 2,
                       "date": {"year": 2026, "month": 3, "day": 9}})"
               ", " R"({"game_progress_max": 5, "game_difficulty": 9})" ", {}, {}]");
  save_slots_refresh(0);
  const save_slot_summary_t* s = s_save_slot_menu.slots;
  EXPECT_STREQ(s[0].date, "2026-03-09");
  EXPECT_STREQ(s[0].time, "1:30.5");
  EXPECT_STREQ(s[0].difficulty_name, locale_get("str_difficulty_hard"));
  ASSERT_NE(s[0].image, nullptr) << "the canyon's picture";
  EXPECT_STREQ(s[1].date, "2024-01-01") << "the default date";
  EXPECT_STREQ(s[1].difficulty_name, "") << "no name outside 0-3";
  EXPECT_NE(s[2].image, nullptr) << "the empty slot's picture";
}

TEST_F(SaveSlots, AMissingSlotsArrayIsMadeWithFourAndNoStoryLevelsReadZero) {
  use_document("");
  save_slots_refresh(0);
  EXPECT_EQ(json_ref_size(json_ref_at_key(settings_root(), "slots")), 4);
  EXPECT_TRUE(s_save_slot_menu.slots[0].empty);
  EXPECT_EQ(save_slots_progress_percent(3, 0), 0);
  EXPECT_EQ(save_slots_progress_percent(7, 7), 85);
  EXPECT_EQ(save_slots_progress_percent(-5, 7), 0);
}

TEST_F(SaveSlots, InputWaitsAFrameTakesOneEdgeAndBackRestartsThePortraits) {
  use_document(with("{}"));
  open_over_main_menu();
  // A press in the frame of opening is ignored.
  harness_key(INPUT_KEY_DOWN, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_DOWN, false);
  harness_ticks(1);
  EXPECT_EQ(s_save_slot_menu.cursor, 0);
  press({INPUT_KEY_DOWN, INPUT_KEY_ESCAPE});
  EXPECT_EQ(s_save_slot_menu.cursor, 1) << "down acts first; back waits";
  EXPECT_TRUE(save_slots_is_open());
  press({INPUT_KEY_DOWN});
  press({INPUT_KEY_DOWN});
  EXPECT_EQ(s_save_slot_menu.cursor, 2) << "no wrap";
  s_main_menu.frames = 99;
  EXPECT_EQ(voices_started_by(INPUT_KEY_ESCAPE), 0u) << "back plays no sound";
  EXPECT_FALSE(save_slots_is_open());
  EXPECT_EQ(s_main_menu.state, MAIN_MENU_ENTERING) << "the portraits slide in again";
  EXPECT_LE(s_main_menu.frames, 1);
}

TEST_F(SaveSlots, AnExhaustedSlotPromptsAndYesErasesIt) {
  use_document(with(R"({"game_progress_max": 5, "remaining_continues": 0})"));
  open_over_main_menu();
  harness_ticks(1);
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(popup_is_active());
  EXPECT_EQ(s_popup.kind, (u32)POPUP_KIND_SAVE_SLOTS);
  EXPECT_STREQ(s_popup.text, locale_get("str_prompt_continues_exhausted"));
  EXPECT_EQ(s_popup.cursor, 0) << "on no";
  EXPECT_TRUE(save_slots_is_open());
  popup_close();
  save_slot_erase_confirmed(1);
  EXPECT_TRUE(s_save_slot_menu.slots[0].empty);
  EXPECT_EQ(settings_read_int(json_ref_at_key(settings_slot(0), "game_progress_max"), -1, -1, 99), 0);

  // Delete prompts to erase, on an empty slot too.
  press({INPUT_KEY_DELETE});
  ASSERT_TRUE(popup_is_active());
  EXPECT_STREQ(s_popup.text, locale_get("str_prompt_erase_save_slot"));
  popup_close();
}

TEST_F(SaveSlots, QuickLoadStartsTheSlotsStage) {
  use_document(with(R"({"game_progress": 4, "game_progress_max": 4, "game_checkpoint": 4, "remaining_continues": 0})"));
  s_level_quick_load = 1;
  open_over_main_menu();
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_FALSE(popup_is_active()) << "quick load never prompts";
  EXPECT_FALSE(save_slots_is_open());
  EXPECT_EQ(s_game.save_slot, 0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_BRAWLER);
  EXPECT_EQ(s_game.transition_to_arg, LEVEL_BRAWLER_CANYON);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_SQUARES);
  EXPECT_EQ(s_game.transition_frames, 30);
  EXPECT_EQ(s_players[0].joined, 1);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER; }));
}

TEST_F(SaveSlots, TheQuickLoadRouteFromTheMainMenu) {
  use_document("[" R"({"game_progress": 4, "game_progress_max": 4, "game_checkpoint": 4, "remaining_continues": 3})"
               ", {}, {}, {}]");
  s_level_quick_load = 1;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  ASSERT_TRUE(harness_ticks_until([] { return s_main_menu.state == MAIN_MENU_IDLE; }));
  ASSERT_EQ(s_main_menu.cursor, MAIN_MENU_STORY);
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(harness_ticks_until([] { return save_slots_is_open(); }));
  harness_ticks(2);
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_SQUARES);
  EXPECT_EQ(s_game.transition_frames, 30);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER; }));
  EXPECT_EQ(s_game.mode_arg, LEVEL_BRAWLER_CANYON) << "the slot's level";
}

TEST_F(SaveSlots, ANewGameTakesTheSlotAndClosesTheMenu) {
  use_document(with("{}"));
  open_over_main_menu();
  harness_ticks(1);
  press({INPUT_KEY_DOWN});
  press({INPUT_KEY_ENTER});
  EXPECT_EQ(s_game.save_slot, 1);
  EXPECT_FALSE(save_slots_is_open());
  EXPECT_EQ(s_main_menu.state, MAIN_MENU_SAVE_SLOTS) << "the main menu stays hidden";
  EXPECT_EQ(s_players[0].device, PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(s_players[0].input_active, 1);
}

// A player starts a speed run, quits it from the pause menu and starts a new
// story game: the run is over, so the story's slot is written again.
TEST_F(SaveSlots, AfterASpeedRunANewStoryGameWritesItsSlot) {
  use_document(with("{}"));
  game_set_mode(GAME_MODE_SPEED_RUN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(6);  // the first updates ignore input
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(s_hud_speed_run.active) << "the run has begun";
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active; }));

  harness_ticks(30);
  press({INPUT_KEY_ESCAPE});
  ASSERT_TRUE(s_pause_menu.open);
  ASSERT_TRUE(harness_ticks_until([] { return s_pause_menu.settle_ticks >= (i32)PAUSE_SETTLE_TICKS; }));
  for (i32 i = 0; i < 3 && s_pause_menu.cursor != (i32)PAUSE_ITEM_LEAVE_OR_QUIT; ++i) press({INPUT_KEY_DOWN});
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU && !s_game.transition_active; }));
  EXPECT_FALSE(s_hud_speed_run.active) << "the main menu ends the run";

  ASSERT_TRUE(harness_ticks_until([] { return s_main_menu.state == MAIN_MENU_IDLE; }));
  ASSERT_EQ(s_main_menu.cursor, MAIN_MENU_STORY);
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(harness_ticks_until([] { return save_slots_is_open(); }));
  harness_ticks(2);
  press({INPUT_KEY_DOWN});
  press({INPUT_KEY_ENTER});
  ASSERT_EQ(s_game.save_slot, 1);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.transition_active != 0; })) << "the new game starts";
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(settings_slot(1), "remaining_continues"), -1), s_game.continues)
      << "the new game's slot is written";
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(settings_slot(1), "game_difficulty"), -1), s_game.difficulty);
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
}

// A new game in slot 0 through the keys: the combat training taken, played a
// while and left through the pause menu's quit. The slot then reads the
// training with its play time, and choosing it goes back into the training
// without asking the question again.
TEST_F(SaveSlots, ASlotLeftInTheCombatTrainingReadsItAndResumesIt) {
  use_document(with("{}"));
  const u8 prompt_before = s_game.show_tutorial_prompt;
  s_game.show_tutorial_prompt = 1;  // a first game: the question stands
  open_over_main_menu();
  harness_ticks(1);
  // Enter on the slot, then through the headquarters' flight, the hero pick and the difficulty.
  for (i32 t = 0; t < 3000 && s_game.mode != GAME_MODE_COMBAT_TRAINING_PROMPT; t += 20) {
    press({INPUT_KEY_ENTER});
    harness_ticks(19);
  }
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT; }));
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active && popup_is_active(); }));
  harness_ticks(30);
  press({INPUT_KEY_ENTER});  // yes
  ASSERT_TRUE(harness_ticks_until(
      [] { return s_game.mode == GAME_MODE_BRAWLER && s_game.mode_arg == LEVEL_BRAWLER_TUTORIAL; }));
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  harness_key(INPUT_KEY_RIGHT, true);
  harness_ticks(300);
  harness_key(INPUT_KEY_RIGHT, false);
  harness_ticks(300);

  press({INPUT_KEY_ESCAPE});
  ASSERT_TRUE(s_pause_menu.open);
  harness_ticks(PAUSE_SETTLE_TICKS + 1);
  for (i32 i = 0; i < 6 && s_pause_menu.cursor != PAUSE_ITEM_LEAVE_OR_QUIT; ++i) press({INPUT_KEY_DOWN});
  ASSERT_EQ(s_pause_menu.cursor, PAUSE_ITEM_LEAVE_OR_QUIT);
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU && !s_game.transition_active; }));

  open_over_main_menu();
  const save_slot_summary_t& slot = s_save_slot_menu.slots[0];
  EXPECT_FALSE(slot.empty);
  EXPECT_TRUE(slot.in_training);
  EXPECT_STREQ(slot.title, locale_get("str_level_tutorial"));
  EXPECT_STRNE(slot.time, "0:00.0") << "the training's play time";
  EXPECT_STREQ(slot.progress, "0%");

  harness_ticks(1);
  press({INPUT_KEY_ENTER});
  static bool asked;
  asked = false;
  ASSERT_TRUE(harness_ticks_until([] {
    asked = asked || s_game.mode == GAME_MODE_COMBAT_TRAINING_PROMPT;
    return s_game.mode == GAME_MODE_BRAWLER;
  }));
  EXPECT_EQ(s_game.mode_arg, LEVEL_BRAWLER_TUTORIAL) << "back into the training";
  EXPECT_FALSE(asked) << "without the question";
  EXPECT_EQ(s_game.save_slot, 0);

  // Back to the menus, as the other tests start there, once the saves this
  // run asked for are written.
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active && s_save_countdown == 0; }));
  harness_ticks(10);
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  s_game.save_slot = -1;
  s_game.show_tutorial_prompt = prompt_before;
}

// A slot saved at the second hub, continued after a game earlier in the run
// had drawn the map's paths as far as that hub's exit leads them (onto the
// elevator): through the keys, the slot continues on the heroes' stage, the
// hero is picked, and the map draws its paths again with the cursor following
// them onto the elevator, the stage after the hub; Enter plays it.
TEST_F(SaveSlots, AContinueFromAHubsSaveLeadsOntoTheStageAfterTheHub) {
  use_document(with(R"({"game_progress": 7, "game_progress_max": 7, "game_checkpoint": 7, "remaining_continues": 3})"));
  ss_map_revealed = 3;  // as the second hub's exit left the map
  open_over_main_menu();
  harness_ticks(1);
  press({INPUT_KEY_ENTER});
  ASSERT_EQ(s_game.checkpoint, 7);
  // Enter through the headquarters' flight and the hero pick, until the map takes its choice.
  static auto choosing = [] {
    const i32 select = mobj_find_type(MOBJ_TYPE_CHARACTER_SELECT);
    return s_game.mode == GAME_MODE_VEHICLE && select >= 0 && s_mobj[select].fmisc2 == 2;
  };
  for (i32 t = 0; t < 3000 && !choosing(); t += 40) {
    press({INPUT_KEY_ENTER});
    harness_ticks(38);
  }
  ASSERT_TRUE(choosing());
  harness_ticks(500);  // every path there is to draw is drawn
  const i32 map = mobj_find_type(MOBJ_TYPE_LEVEL_SELECT);
  ASSERT_GE(map, 0);
  EXPECT_EQ(ss_map_revealed, 3);
  EXPECT_EQ(s_mobj[map].misc2, 3) << "the elevator, the fourth stage";
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_EQ(s_game.mode_arg, LEVEL_BRAWLER_ELEVATOR);
  EXPECT_EQ(s_game.progress, 8);

  ASSERT_TRUE(harness_ticks_until([] { return s_save_countdown == 0; }));
  harness_ticks(10);
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  s_game.save_slot = -1;
}

}  // namespace
