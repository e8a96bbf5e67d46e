// The road of the settings at sign-in, on real files in the game's save
// folder: the settings file, else its backup (written back as the settings
// file), else the defaults; a file that does not validate is never applied.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <string>

#include "harness.h"
#include "data/json.h"
#include "level/level_table.h"
#include "save/settings.h"
#include "save_data/save_data.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "state/game_state.h"
#include "temp_dir.h"

namespace {

std::string settings_path() { return harness_save_folder() + "/orrin_settings.json"; }
std::string backup_path() { return harness_save_folder() + "/orrin_backup.json"; }

void write_file(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Documents with "rejected": true fail validation here, standing in for any
// document the settings rules refuse.
bool refuses_rejected(const json_doc_t* doc) {
  return json_ref_as_bool(json_ref_at_key(json_ref_t{const_cast<json_doc_t*>(doc), 0}, "rejected"), 0) == 0;
}

class SettingsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // Let the harness's own first read, and whatever an earlier test queued,
    // finish before the road is walked again.
    ASSERT_TRUE(harness_ticks_until(
        [] { return json_ref_at_key(json_ref_t{s_settings_doc, 0}, "window_resolution_scale").node >= 0; }));
    harness_ticks(10);
    s_save_countdown = 0;
    ASSERT_TRUE(harness_ticks_until([] { return save_data_idle(s_app.save_data_service); }));
    remove(settings_path().c_str());
    remove(backup_path().c_str());
    remove_kept_files();
    s_settings_validate = refuses_rejected;
    s_crt_setting = 0;
    s_window_scale = 2;
  }
  void TearDown() override {
    s_settings_validate = default_validate;
    s_save_countdown = 0;
    remove_kept_files();
  }
  static void remove_kept_files() {
    for (const auto& entry : std::filesystem::directory_iterator(harness_save_folder())) {
      if (entry.path().filename().string().find(".refused-") != std::string::npos) std::filesystem::remove(entry);
    }
  }
  // Reads the settings file as at sign-in and ticks until `settled` holds.
  void walk(bool (*settled)()) {
    settings_read_request();
    EXPECT_TRUE(harness_ticks_until(settled));
  }
  settings_validate_fn default_validate = s_settings_validate;
};

TEST_F(SettingsRoad, AValidSettingsFileIsApplied) {
  write_file(settings_path(), "{\"crt_setting\": 2, \"window_resolution_scale\": 4, \"fullscreen_mode\": false}");
  walk([] { return s_crt_setting == 2; });
  EXPECT_EQ(s_window_scale, 4);
  harness_ticks(10);
  EXPECT_EQ(host_file_text(backup_path()), "") << "nothing was written";
}

TEST_F(SettingsRoad, AnInvalidFileIsNotAppliedAndTheBackupIsWrittenBack) {
  write_file(settings_path(), "{\"crt_setting\": 4, \"window_resolution_scale\": 7, \"rejected\": true}");
  write_file(backup_path(), "{\"crt_setting\": 3, \"window_resolution_scale\": 2, \"fullscreen_mode\": false}");
  walk([] { return s_crt_setting == 3; });
  EXPECT_NE(s_window_scale, 7);
  // The backup becomes the settings file.
  EXPECT_TRUE(harness_ticks_until([] { return host_file_text(settings_path()).find("\"crt_setting\":3") != std::string::npos ||
                                               host_file_text(settings_path()).find("\"crt_setting\": 3") != std::string::npos; }))
      << host_file_text(settings_path());
  EXPECT_EQ(host_file_text(settings_path()).find("rejected"), std::string::npos);
}

TEST_F(SettingsRoad, AFileThatDoesNotParseFallsBackToTheBackup) {
  write_file(settings_path(), "{\"crt_setting\": 4,,,");
  write_file(backup_path(), "{\"crt_setting\": 1, \"fullscreen_mode\": false}");
  walk([] { return s_crt_setting == 1; });
}

TEST_F(SettingsRoad, WithoutEitherFileTheDefaultsAreWrittenAndApplied) {
  s_crt_setting = 4;
  // The settings file's refusal applies the document as it stands; the backup's
  // refusal writes the defaults, which schedule their save.
  walk([] { return s_window_scale == 3 && s_save_countdown > 50; });
  EXPECT_TRUE(s_crt_setting == 1 || s_crt_setting == 3) << s_crt_setting;  // by the display's width
  // Sixty frames on, the settings file holds them, and the backup follows it.
  EXPECT_TRUE(harness_ticks_until([] { return host_file_text(backup_path()).find("slots") != std::string::npos; }));
  std::string text = host_file_text(settings_path());
  for (const char* key : {"show_tutorial_prompt", "num_unlocked_vigilors", "crt_setting", "language", "slots"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
}

TEST_F(SettingsRoad, ValuesOutsideTheirRangesAreHeldToThem) {
  write_file(settings_path(),
             "{\"crt_setting\": 9, \"window_resolution_scale\": -3, \"language\": 12, \"num_unlocked_vigilors\": 7,"
             " \"music_setting\": 99, \"fullscreen_mode\": false}");
  walk([] { return s_crt_setting == 4; });
  EXPECT_EQ(s_window_scale, 1);
  EXPECT_EQ(s_language, 4);
  EXPECT_EQ(s_game.num_unlocked_vigilors, 6);
  EXPECT_EQ(s_music_setting, 10);
}

// A whole slot, held to the game's rules.
const char* const k_whole_slot =
    "{\"game_finished\": false, \"game_progress\": 2, \"game_progress_max\": 3, \"game_checkpoint\": 2,"
    " \"game_difficulty\": 1, \"remaining_continues\": 10, \"secrets_collectables\": 3,"
    " \"secrets_lost_npcs\": 0, \"game_time\": 16777217}";

// With the game's own rules: a whole document, held to them, whose slot 0
// has `from` replaced by `to`.
std::string whole_document(const std::string& from, const std::string& to, i32 crt) {
  const std::string slot = k_whole_slot;
  std::string first = slot;
  if (!from.empty()) first.replace(first.find(from), from.size(), to);
  return "{\"show_tutorial_prompt\": false, \"headache_unlocked\": false, \"num_unlocked_vigilors\": 5,"
         " \"music_setting\": 4, \"rumble_setting\": 1, \"arcade_parts\": 0, \"fullscreen_mode\": false,"
         " \"window_resolution_scale\": 2, \"crt_setting\": " + std::to_string(crt) +
         ", \"language\": -1, \"vigilors_played\": 0, \"slots\": [" + first + ", " + slot + ", " + slot + ", " + slot + "]}";
}
std::string whole_document(const char* slot_zero_difficulty, i32 crt) {
  return whole_document("\"game_difficulty\": 1", std::string("\"game_difficulty\": ") + slot_zero_difficulty, crt);
}

std::string s_broken_text;  // a file as the test wrote it

// Whether the backup has followed the settings file (neither a FIFO).
bool backup_follows() {
  return std::filesystem::is_regular_file(settings_path()) && std::filesystem::is_regular_file(backup_path()) &&
         host_file_text(settings_path()) == host_file_text(backup_path());
}

// What the game logs while it ticks until `count` lines holding `needle` have
// come (or a generous bound), `before` first.
std::string log_until(std::string before, const std::string& needle, u32 count = 1) {
  std::string log = std::move(before);
  auto found = [&] {
    u32 n = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n >= count;
  };
  for (u32 i = 0; i < 5000 && !found(); ++i) {
    testing::internal::CaptureStderr();
    harness_ticks(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    log += testing::internal::GetCapturedStderr();
  }
  return log;
}

std::string kept_path(const char* file, i32 number) {
  return harness_save_folder() + "/" + file + ".refused-" + std::to_string(number) + ".json";
}

class SettingsRules : public SettingsRoad {
 protected:
  void SetUp() override {
    SettingsRoad::SetUp();
    s_settings_validate = default_validate;
  }
};

// One broken value of a slot, a missing one or null in the slot's place,
// costs that slot alone: the rest of the file is taken, the file as it was is
// kept beside the new one and the warning names the key and the kept file.
// The slot then comes from the backup where the backup holds it whole (and
// is emptied where it does not), and the backup is never written with less.
TEST_F(SettingsRules, ABrokenSlotCostsThatSlotAloneAndTheFileIsKept) {
  struct row_t {
    std::string from, to, named;
  };
  // A progress holds a story position: one past the story's last is outside.
  const std::string count = std::to_string(level_story_count(&s_level_table));
  const std::string last = std::to_string(level_story_count(&s_level_table) - 1);
  const row_t rows[] = {
      {"\"game_progress\": 2", "\"game_progress\": " + count,
       "slot 0: \"game_progress\" is " + count + ", outside 0.." + last},
      {"\"game_time\": 16777217", "\"game_time\": -5", "slot 0: \"game_time\" is -5, below 0"},
      {"\"secrets_lost_npcs\": 0, ", "", "slot 0: \"secrets_lost_npcs\" is missing"},
      {"\"game_difficulty\": 1", "\"game_difficulty\": 4", "slot 0: \"game_difficulty\" is 4, outside 0..3"},
      {k_whole_slot, "null", "slot 0 is not an object"},
      {"\"game_progress\": 2", "\"game_progress\": 5.5", "slot 0: \"game_progress\" is not a whole number 0.." + last},
      {"\"game_progress\": 2", "\"game_progress\": \"2\"",
       "slot 0: \"game_progress\" is not a whole number 0.." + last},
      {"\"game_finished\": false", "\"game_finished\": 0", "slot 0: \"game_finished\" is not true or false"},
  };
  for (const row_t& row : rows) {
    for (const bool backup_whole : {true, false}) {
      SCOPED_TRACE(std::string(row.named) + (backup_whole ? ", the backup's slot whole" : ", the backup's slot broken"));
      remove_kept_files();
      s_crt_setting = 0;
      const std::string text = whole_document(row.from, row.to, 4);
      write_file(settings_path(), text);
      // The backup's slot 0 is an older game (77 frames played), or as broken as the file's.
      write_file(backup_path(), backup_whole ? whole_document("\"game_time\": 16777217", "\"game_time\": 77", 1)
                                             : whole_document(row.from, row.to, 1));
      testing::internal::CaptureStderr();
      walk([] { return s_crt_setting == 4; });
      std::string log = log_until(testing::internal::GetCapturedStderr(), "kept as");
      EXPECT_NE(log.find(row.named), std::string::npos) << log;
      EXPECT_NE(log.find("kept as orrin_settings.refused-1.json"), std::string::npos) << log;
      EXPECT_EQ(host_file_text(kept_path("orrin_settings", 1)), text);
      EXPECT_EQ(s_music_setting, 4) << "the options are taken";
      // The mended document replaces the broken file, and the backup follows it.
      s_broken_text = text;
      testing::internal::CaptureStderr();
      EXPECT_TRUE(harness_ticks_until([] {
        const std::string now = host_file_text(settings_path());
        return now != s_broken_text && now == host_file_text(backup_path());
      }));
      log += testing::internal::GetCapturedStderr();
      EXPECT_TRUE(settings_validate());
      EXPECT_EQ(log.find("slot 0 of orrin_settings.json is taken from orrin_backup.json, which holds it whole") !=
                    std::string::npos,
                backup_whole)
          << log;
      save_slot_load(0);
      EXPECT_EQ(s_game.progress, backup_whole ? 2 : 0);
      EXPECT_EQ(s_game.difficulty, 1);
      EXPECT_EQ(s_game_time, backup_whole ? 77u : 0u);
      save_slot_load(1);
      EXPECT_EQ(s_game.progress, 2);
      EXPECT_EQ(s_game.continues, 10);
      EXPECT_EQ(s_game_time, 16777217u);
      EXPECT_NE(host_file_text(backup_path()).find(backup_whole ? "\"game_time\": 77" : "\"game_time\": 16777217"),
                std::string::npos);
    }
  }
}

// An option of the wrong type or outside its range costs that option alone:
// it takes its default, the rest of the file is taken, the file as it was is
// kept and the warning names the file and the key; the mended document
// replaces the file.
TEST_F(SettingsRules, AnOptionOfTheWrongTypeOrRangeCostsThatOptionAlone) {
  struct row_t {
    const char *from, *to, *named;
  };
  const row_t rows[] = {
      {"\"music_setting\": 4", "\"music_setting\": \"loud\"", "\"music_setting\" is not a whole number 0..10"},
      {"\"music_setting\": 4", "\"music_setting\": 11", "\"music_setting\" is 11, outside 0..10"},
      {"\"window_resolution_scale\": 2", "\"window_resolution_scale\": 2.5",
       "\"window_resolution_scale\" is not a whole number 1..4"},
      {"\"fullscreen_mode\": false", "\"fullscreen_mode\": \"no\"", "\"fullscreen_mode\" is not true or false"},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.named);
    remove_kept_files();
    s_crt_setting = 0;
    std::string text = whole_document("", "", 4);
    text.replace(text.find(row.from), strlen(row.from), row.to);
    write_file(settings_path(), text);
    testing::internal::CaptureStderr();
    walk([] { return s_crt_setting == 4; });
    const std::string log = log_until(testing::internal::GetCapturedStderr(), "kept as");
    EXPECT_NE(log.find(std::string("orrin_settings.json had 1 option refused (") + row.named +
                       "); the rest of it is taken; the file as it was is kept as orrin_settings.refused-1.json"),
              std::string::npos)
        << log;
    EXPECT_EQ(host_file_text(kept_path("orrin_settings", 1)), text);
    EXPECT_EQ(s_music_setting, std::string(row.named).find("music") != std::string::npos ? 10 : 4);
    EXPECT_EQ(s_window_scale, std::string(row.named).find("window") != std::string::npos ? 3 : 2);
    save_slot_load(0);
    EXPECT_EQ(s_game_time, 16777217u) << "the slots are taken";
    s_broken_text = text;
    EXPECT_TRUE(harness_ticks_until([] {
      const std::string now = host_file_text(settings_path());
      return now != s_broken_text && now == host_file_text(backup_path());
    }));
  }
}

// A fault outside the slots refuses the whole file; the backup, just as
// broken, gives way to the defaults. Both files are kept, each under the
// first free name, so a later refusal never overwrites an earlier one.
TEST_F(SettingsRules, ARefusedFileIsKeptUnderANameNoLaterRefusalOverwrites) {
  std::string broken = whole_document("", "", 4);
  const std::string heroes = "\"num_unlocked_vigilors\": 5";
  broken.replace(broken.find(heroes), heroes.size(), "\"num_unlocked_vigilors\": 7");
  write_file(settings_path(), broken);
  write_file(backup_path(), broken);
  testing::internal::CaptureStderr();
  walk([] { return s_window_scale == 3; });  // the defaults
  const std::string log = log_until(testing::internal::GetCapturedStderr(), "kept as", 2);
  EXPECT_NE(log.find("orrin_settings.json was refused (\"num_unlocked_vigilors\" is 7, not 5 or 6)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("kept as orrin_settings.refused-1.json"), std::string::npos) << log;
  EXPECT_NE(log.find("kept as orrin_backup.refused-1.json"), std::string::npos) << log;
  EXPECT_EQ(host_file_text(kept_path("orrin_settings", 1)), broken);
  EXPECT_EQ(host_file_text(kept_path("orrin_backup", 1)), broken);

  // The next refusal goes beside the first.
  // The defaults' save and its backup are written before the next files are put in place.
  ASSERT_TRUE(harness_ticks_until(
      [] { return host_file_text(backup_path()).find("\"num_unlocked_vigilors\": 5") != std::string::npos; }))
      << host_file_text(backup_path());
  const std::string second = "{\"slots\": 3}";
  write_file(settings_path(), second);
  write_file(backup_path(), whole_document("", "", 2));
  walk([] { return s_crt_setting == 2; });
  EXPECT_TRUE(harness_ticks_until([] { return std::filesystem::exists(kept_path("orrin_settings", 2)); }));
  EXPECT_EQ(host_file_text(kept_path("orrin_settings", 1)), broken);
  EXPECT_EQ(host_file_text(kept_path("orrin_settings", 2)), second);
  save_slot_load(1);
  EXPECT_EQ(s_game_time, 16777217u) << "the backup's slots";
  EXPECT_TRUE(harness_ticks_until(backup_follows));
}

// A name in the save folder that is not a regular file is refused unread
// (a FIFO would hold the read for ever) and the backup is read instead.
TEST_F(SettingsRules, ASettingsPathThatIsNotARegularFileIsRefused) {
  ASSERT_EQ(mkfifo(settings_path().c_str(), 0600), 0);
  write_file(backup_path(), whole_document("", "", 2));
  testing::internal::CaptureStderr();
  walk([] { return s_crt_setting == 2; });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("orrin_settings.json is not a regular file: refused"), std::string::npos) << log;
  // The backup is written back in its place, a regular file (a FIFO is never opened here).
  EXPECT_TRUE(harness_ticks_until([] {
    return std::filesystem::is_regular_file(settings_path()) &&
           host_file_text(settings_path()).find("\"crt_setting\": 2") != std::string::npos;
  }));
  EXPECT_TRUE(harness_ticks_until(backup_follows));
}

TEST_F(SettingsRules, AFailedWriteIsNotFollowedByTheBackup) {
  write_file(settings_path(), whole_document("1", 2));
  walk([] { return s_crt_setting == 2; });
  harness_ticks(10);
  remove(backup_path().c_str());
  // A folder where the file should be: the replace fails.
  remove(settings_path().c_str());
  ASSERT_EQ(mkdir(settings_path().c_str(), 0755), 0);
  settings_save();
  EXPECT_TRUE(harness_ticks_until([] { return s_save_countdown > 0; })) << "a retry is scheduled";
  harness_ticks(5);
  EXPECT_FALSE(std::filesystem::exists(backup_path())) << host_file_text(backup_path());
  s_save_countdown = 0;
  std::filesystem::remove_all(settings_path());
}

// A file larger than any settings the game writes is refused before a byte
// of it is read, kept aside by renaming it, and the next file on the road
// taken: the settings file gives way to the backup, the backup to the defaults.
TEST_F(SettingsRules, AFileOverTheCapIsRefusedUnreadAndRenamedAside) {
  struct row_t {
    const char* what;
    u64 settings_size;  // a whole document of CRT setting 3 padded with spaces; 1: a broken one
    u64 backup_size;    // 0: a whole document of CRT setting 2; else a sparse file of this size
    const char* refused;  // "": the settings file is taken
    i32 crt;              // once the road has settled; -1 the defaults
  };
  const row_t rows[] = {
      {"settings one byte over", SETTINGS_FILE_CAP + 1ull, 0, "orrin_settings.json was refused unread (it is 4194305 bytes", 2},
      {"settings at the cap", SETTINGS_FILE_CAP, 0, "", 3},
      {"a backup of 2 GiB", 1, 2ull << 30, "orrin_backup.json was refused unread (it is 2147483648 bytes", -1},
  };
  for (const row_t& row : rows) {
    remove_kept_files();
    s_crt_setting = 0;
    std::string text = whole_document("", "", 3);
    text.resize(row.settings_size, ' ');
    write_file(settings_path(), text);
    write_file(backup_path(), whole_document("", "", 2));
    if (row.backup_size) std::filesystem::resize_file(backup_path(), row.backup_size);
    testing::internal::CaptureStderr();
    static i32 s_crt;
    s_crt = row.crt;
    walk([] { return s_crt < 0 ? s_window_scale == 3 : s_crt_setting == s_crt; });
    if (!row.refused[0]) {
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(log.find("refused"), std::string::npos) << row.what << "\n" << log;
      continue;
    }
    const std::string kept = row.backup_size ? kept_path("orrin_backup", 1) : kept_path("orrin_settings", 1);
    const std::string log = log_until(testing::internal::GetCapturedStderr(), "kept as", row.backup_size ? 2 : 1);
    EXPECT_NE(log.find(row.refused), std::string::npos) << row.what << "\n" << log;
    EXPECT_NE(log.find("kept as " + kept.substr(kept.rfind('/') + 1)), std::string::npos) << row.what << "\n" << log;
    EXPECT_TRUE(std::filesystem::exists(kept) &&
                std::filesystem::file_size(kept) == (row.backup_size ? row.backup_size : row.settings_size))
        << row.what;
    // The file taken in its place is written back, and the backup follows it.
    EXPECT_TRUE(harness_ticks_until(backup_follows)) << row.what;
    EXPECT_LT(std::filesystem::file_size(settings_path()), (u64)SETTINGS_TEXT_CAPACITY) << row.what;
  }
  remove_kept_files();
}

TEST_F(SettingsRules, ATextTooLongForTheBufferIsNotWritten) {
  write_file(settings_path(), whole_document("1", 2));
  walk([] { return s_crt_setting == 2; });
  remove(settings_path().c_str());
  json_ref_set_string(settings_root(), "padding", std::string(SETTINGS_TEXT_CAPACITY, 'x').c_str());
  settings_save();
  harness_ticks(20);
  EXPECT_FALSE(std::filesystem::exists(settings_path()));
  json_doc_free_node(s_settings_doc, json_ref_at_key(settings_root(), "padding").node, false);
}

}  // namespace
