// The settings document's rules, its save slots and its size: what validates,
// what a slot loads and writes, and the fullest document through its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fullest_document.h"
#include "harness.h"
#include "save_fixture.h"
#include "hud/hud.h"
#include "level/level_table.h"
#include "netplay_test_session.h"
#include "online/netplay.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "state/game_state.h"
#include "story_table.h"

namespace {

// The shipped story's last position: the furthest a slot may hold.
i32 last_position() { return (i32)level_story_count(&s_level_table) - 1; }

// The document as text, through the settings' own buffer size.
std::string document_text() {
  // Uses the same capacity as the settings, so a document too large for them fails here as well.
  std::vector<char> text(SETTINGS_TEXT_CAPACITY);
  i32 n = json_doc_write(s_settings_doc, text.data(), (i32)text.size());
  EXPECT_GT(n, 1);
  EXPECT_LT(n, (i32)text.size());
  // The count takes in the terminator, which is left out of the string; a failed write gives an
  // empty string.
  return std::string(text.data(), n > 0 ? (size_t)n - 1 : 0);
}

// Replaces the document with `text` as parsed into a cleared one.
void document_read(const std::string& text) {
  // References taken from the old document must be fetched again after this call. A failed parse
  // is reported but ends only this helper, not the test that called it.
  json_ref_t doc = settings_root();
  json_ref_clear(&doc);
  s_settings_doc = doc.doc;
  ASSERT_EQ(json_doc_parse(s_settings_doc, text.c_str(), (i32)text.size()), 0);
}

// The slot is looked up at each call, so it can be used again after document_read has replaced the
// contents.
class SaveDocument : public SaveTest {
 protected:
  json_ref_t slot(i32 i) { return settings_slot(i); }
};

// Each case makes one change to a valid document and checks the verdict. Limits come in pairs, the
// last accepted value and the first refused one, such as difficulty 3 and 4 or 100 and 101
// continues.
TEST_F(SaveDocument, TheRulesOfTheSettingsAndTheirSlots) {
  ASSERT_TRUE(settings_validate());
  const std::string defaults = document_text();
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and use settings_slot() rather
    // than the fixture's slot().
    void (*change)();
    bool valid;
  } cases[] = {
      {"three slots", [] { json_doc_free_node(s_settings_doc, settings_slot(3).node, false); }, false},
      {"difficulty 4", [] { settings_set_int(settings_slot(1), "game_difficulty", 4); }, false},
      {"difficulty 3", [] { settings_set_int(settings_slot(1), "game_difficulty", 3); }, true},
      {"101 continues", [] { settings_set_int(settings_slot(2), "remaining_continues", 101); }, false},
      {"100 continues", [] { settings_set_int(settings_slot(2), "remaining_continues", 100); }, true},
      {"a progress that is a text", [] { json_ref_set_string(settings_slot(0), "game_progress", "far"); }, false},
      {"a progress of 5.5", [] { json_ref_set_float(settings_slot(0), "game_progress", 5.5f); }, false},
      {"a finished flag of 1", [] { settings_set_int(settings_slot(0), "game_finished", 1); }, false},
      {"a progress past the story", [] { settings_set_int(settings_slot(0), "game_progress", last_position() + 1); },
       false},
      {"the last story position", [] { settings_set_int(settings_slot(0), "game_checkpoint", last_position()); }, true},
      {"a negative game time", [] { settings_set_int(settings_slot(3), "game_time", -1); }, false},
      {"seven heroes", [] { settings_set_int(settings_root(), "num_unlocked_vigilors", 7); }, false},
      {"six heroes", [] { settings_set_int(settings_root(), "num_unlocked_vigilors", 6); }, true},
      {"heroes as a text", [] { json_ref_set_string(settings_root(), "num_unlocked_vigilors", "5"); }, false},
      {"no language", [] { json_doc_free_node(s_settings_doc, json_ref_at_key(settings_root(), "language").node, false); },
       false},
      {"a slot missing its time",
       [] { json_doc_free_node(s_settings_doc, json_ref_at_key(settings_slot(2), "game_time").node, false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the defaults again; otherwise one invalid change would make all later
    // cases fail validation.
    document_read(defaults);
    c.change();
    EXPECT_EQ(settings_validate(), c.valid);
  }
  // A progress that is a text loads as position 0.
  document_read(defaults);
  json_ref_set_string(slot(0), "game_progress", "far");
  // Set to something other than 0, so that the 0 below can only come from the load.
  s_game.progress = 5;
  save_slot_load(0);
  EXPECT_EQ(s_game.progress, 0);
}

TEST_F(SaveDocument, TheDefaultsValidateWithAOneEntryStory) {
  // With one story entry the only position is 0. The defaults have to fit even that, and are
  // written again after the table is swapped.
  story_table_t table({story_row("BRAWLER_LEVEL_CANYON", "SC")});
  json_ref_t doc = settings_root();
  json_ref_clear(&doc);
  s_settings_doc = doc.doc;
  settings_write_defaults();
  EXPECT_TRUE(settings_validate());
  // Position 1 is already past the end of this story.
  settings_set_int(slot(0), "game_progress", 1);
  EXPECT_FALSE(settings_validate());
}

// Goes from document to text and back to text. Equal texts show that nothing was cut off or
// rounded on the way, and the validation after reading shows that the types survived too.
TEST_F(SaveDocument, TheFullestDocumentIsWrittenWholeAndReadBack) {
  fullest_document_fill();
  ASSERT_TRUE(settings_validate());
  const std::string text = document_text();
  EXPECT_GT(text.size(), 8192u);  // more than the old buffer held
  document_read(text);
  EXPECT_TRUE(settings_validate());
  EXPECT_EQ(document_text(), text);
  save_slot_load(3);
  // Slot 3 was filled with 16777217 + 3.
  EXPECT_EQ(s_game_time, 16777220u);  // above 2^24, exact
}

// 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, and 2147483647 is the
// largest i32. A frame count that passed through a float would come back changed.
TEST_F(SaveDocument, FramesAbove2To24RoundTripExactly) {
  for (u32 frames : {16777217u, 2147483647u}) {
    SCOPED_TRACE(frames);
    json_ref_t times = json_ref_at_key(settings_root(), "level_times");
    // Removes the times of the round before, since a smaller time already stored would win over
    // this one.
    if (times.node >= 0) json_doc_free_node(s_settings_doc, times.node, false);
    s_game_time = frames;
    s_game.progress = 0;
    s_game.stage_time = frames;
    // With -1 the slot takes its progress from s_game; a position given instead is the one
    // written. The last argument has the level's time recorded as well.
    save_slot_write(1, -1, true);
    document_read(document_text());
    // Cleared so that the value checked next has to come from the slot.
    s_game_time = 0;
    save_slot_load(1);
    EXPECT_EQ(s_game_time, frames);
    // Fetched again because document_read replaced the document.
    times = json_ref_at_key(settings_root(), "level_times");
    // A level time is kept when it beats "none", which reads as 2,147,483,647.
    const i32 kept = frames < 0x7FFFFFFFu ? (i32)frames : 0;
    // 16777217 beats "none" and is kept. 2147483647 equals it, so no time is stored and the read
    // falls back to 0.
    EXPECT_EQ(settings_read_int(json_ref_at_key(times, "SUPER_SCALER_LEVEL_SELVAINE"), 0, 0, 0x7FFFFFFF), kept);
  }
  // A better time replaces the level's; a worse one does not.
  s_game.stage_time = 600;
  // The last round stored no time for this level, so 600 is the first one kept.
  save_slot_write(1, -1, true);
  s_game.stage_time = 900;
  // The worse time is refused, but the rest of the slot is still written: its progress becomes 4.
  save_slot_write(1, 4, true);
  json_ref_t times = json_ref_at_key(settings_root(), "level_times");
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(times, "SUPER_SCALER_LEVEL_SELVAINE"), 0), 600);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(slot(1), "game_progress"), -1), 4);
}

// One slot is taken through its whole life: written from the game state, loaded into an emptied
// one, loaded with values out of range, then erased. The values differ from the defaults, so a
// field that was not carried over shows up.
TEST_F(SaveDocument, ASlotIsWrittenLoadedAndErased) {
  s_game.progress = 3;
  s_game.progress_max = 40;  // held to the story
  s_game.checkpoint = 2;
  s_game.difficulty = 2;
  s_game.continues = 5;
  // All 32 bits are set; the slot keeps the lowest 20, 0xFFFFF.
  s_game.found_collectables = 0xFFFFFFFF;
  s_game.found_lost_npcs = 0x5;
  s_game.game_finished = 1;
  s_game_time = 1234;
  json_ref_t old_date = settings_child_object(slot(2), "date");
  // An old year that must be gone after the write.
  settings_set_int(old_date, "year", 1999);
  save_slot_write(2, -1, false);
  EXPECT_EQ(s_save_countdown, 60);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(json_ref_at_key(slot(2), "date"), "year"), 0) >= 2024, true)
      << "the date is replaced by the local clock's";
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(slot(2), "game_progress_max"), -1), last_position());
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(slot(2), "secrets_collectables"), -1), 0xFFFFF);

  game_state_t before = s_game;
  // Emptied so that every value checked below was really loaded. The story's length is put back,
  // as it belongs to the story and not to the save.
  memset(&s_game, 0, sizeof s_game);
  s_game.story_length = before.story_length;
  save_slot_load(2);
  EXPECT_EQ(s_game.progress, 3);
  EXPECT_EQ(s_game.progress_max, last_position());
  EXPECT_EQ(s_game.checkpoint, 2);
  EXPECT_EQ(s_game.difficulty, 2);
  EXPECT_EQ(s_game.continues, 5);
  EXPECT_EQ(s_game.found_collectables, 0xFFFFFu);
  EXPECT_EQ(s_game.found_lost_npcs, 0x5u);
  EXPECT_EQ(s_game.game_finished, 1);
  EXPECT_EQ(s_game_time, 1234u);

  // What the file may hold beyond the rules: a checkpoint past the story, masks with extra bits.
  settings_set_int(slot(2), "game_checkpoint", 60);
  settings_set_int(slot(2), "secrets_lost_npcs", 0xFF);
  // The load corrects what the document holds: 60 becomes the last story position, and 0xFF keeps
  // its four lowest bits, 0xF.
  save_slot_load(2);
  EXPECT_EQ(s_game.checkpoint, last_position());
  EXPECT_EQ(s_game.found_lost_npcs, 0xFu);

  // Erasing keeps the date and removes the goals.
  settings_child_object(settings_child_object(slot(2), "goals"), "BRAWLER_LEVEL_CANYON");
  s_save_countdown = 0;
  save_slot_erase(2);
  EXPECT_EQ(s_save_countdown, 60);
  EXPECT_EQ(json_ref_at_key(slot(2), "goals").node, -1);
  EXPECT_GE(json_ref_at_key(slot(2), "date").node, 0);
  // The slot now reads as the defaults: difficulty 1 where 2 was saved, and no progress or finds.
  save_slot_load(2);
  EXPECT_EQ(s_game.difficulty, 1);
  EXPECT_EQ(s_game.progress, 0);
  EXPECT_EQ(s_game.found_collectables, 0u);
  EXPECT_TRUE(settings_validate());
}

// The whole document is compared as text, so a change anywhere in it would be noticed, not only
// one in the slots named.
TEST_F(SaveDocument, NothingIsWrittenDuringASpeedRunOrOutsideTheFourSlots) {
  const std::string before = document_text();
  s_game.progress = 2;
  s_game.stage_time = 100;
  s_hud_speed_run.active = 1;
  save_slot_write(0, -1, true);
  // Switched off before the loop, so the slots outside 0 to 3 are refused for their number and not
  // because of the speed run.
  s_hud_speed_run.active = 0;
  for (i32 outside : {-1, 4}) {
    save_slot_write(outside, -1, true);
    save_slot_erase(outside);
  }
  EXPECT_EQ(document_text(), before);
  EXPECT_EQ(s_save_countdown, 0);
  // Differs from the default of 1, which shows that loading slot 4 does set the state.
  s_game.difficulty = 3;
  save_slot_load(4);  // the defaults
  EXPECT_EQ(s_game.difficulty, 1);
}

// Writing the last slot into a document without the array has to make the three before it as well,
// or the slot would not land at index 3.
TEST_F(SaveDocument, AMissingSlotsArrayIsMadeOnWrite) {
  json_doc_free_node(s_settings_doc, json_ref_at_key(settings_root(), "slots").node, false);
  // Not the default of 1, so the check below tells a written slot from one merely filled with
  // defaults.
  s_game.difficulty = 0;
  save_slot_write(3, 1, false);
  EXPECT_EQ(json_ref_size(json_ref_at_key(settings_root(), "slots")), 4);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(slot(3), "game_progress"), -1), 1);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(slot(3), "game_difficulty"), -1), 0);
}

TEST_F(SaveDocument, StoringKeepsTheLocalUnlocksDuringAnOnlineGame) {
  s_game.headache_unlocked = 0;
  s_game.num_unlocked_vigilors = 5;
  s_game.found_arcade_parts = 0x1;
  s_music_setting = 3;
  // Differs from the game state in all three values, so each check shows which of the two was
  // stored.
  s_local_unlocks = local_unlocks_t{1, 6, 0x4};
  settings_store();
  json_ref_t r = settings_root();
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(r, "arcade_parts"), -1), 1) << "offline: the game's own";
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(r, "music_setting"), -1), 3);
  EXPECT_EQ(s_save_countdown, 60);

  test_netplay_session_t online;
  s_netplay = online.session;  // the host's unlocks in the game state
  settings_store();
  // Cleared right after the store: the session is a local of this test, and the pointer must not
  // outlive it.
  s_netplay = nullptr;
  EXPECT_EQ(json_ref_as_bool(json_ref_at_key(r, "headache_unlocked"), 0), 1);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(r, "num_unlocked_vigilors"), -1), 6);
  // 0x1 | 0x4 = 5: the local part is added to the one already there and does not replace it.
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(r, "arcade_parts"), -1), 5);
  EXPECT_TRUE(settings_validate());
  // A global that later tests would see, so it is put back to a state with nothing extra unlocked.
  s_local_unlocks = local_unlocks_t{0, 5, 0};
}

}  // namespace
