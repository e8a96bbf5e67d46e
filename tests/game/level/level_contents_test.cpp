// The level contents catalogue: what a level file's placed props and their
// drops mark, how the totals and found counts are taken, the indexes that mark
// nothing, files that do not load, and the start-up build over the story list
// reading files from an overlay folder while the prop pool and world list stay
// as they were.
#include <string>

#include "data/json.h"
#include "level/level_table.h"
#include "level_fixture.h"
#include "save/story_table.h"
#include "shell/game_init.h"

namespace {

// Counts the log lines of warning level and up written while it lives (through standard error).
struct log_counter_t {
  log_counter_t() { testing::internal::CaptureStderr(); }
  i32 count() {
    if (!done_) text_ = testing::internal::GetCapturedStderr(), done_ = true;
    i32 n = 0;
    for (const char* level : {" WARN ", " ERROR "}) {
      for (size_t at = text_.find(level); at != std::string::npos; at = text_.find(level, at + 1)) ++n;
    }
    return n;
  }
  ~log_counter_t() {
    if (!done_) testing::internal::GetCapturedStderr();
  }
  std::string text_;
  bool done_ = false;
};

class LevelContents : public LevelFile {
 public:
  void SetUp() override {
    LevelFile::SetUp();
    level_contents_clear();
    doc = json_ref_create(LEVEL_DOC_SIZE);
    ASSERT_NE(doc.doc, nullptr);
  }
  void TearDown() override { json_ref_destroy(&doc); }

  i32 read(i32 position, const std::string& json) {
    return level_contents_catalogue_read(position, &doc, json.data(), (u32)json.size(), "levels/test.json");
  }

  // Writes levels/<name>.json into the overlay folder over the archive.
  static void write_file(const char* name, const std::string& json) {
    FILE* f = fopen(overlay().path(std::string("levels/") + name + ".json").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(json.data(), 1, json.size(), f);
    fclose(f);
  }

  json_ref_t doc = {};
};

// Two pickups of types 3 and 5, and a crate whose override drops collectable 5 and lost person 2.
const char k_pickups_and_crate[] = R"({"props": {
  "collectable": [{"collectable_type": 3}, {"collectable_type": 5}],
  "crate_00": [{"spawn": {"override_spawn": true, "collectable": true, "collectable_type": 5,
                          "lost_npc": true, "lost_npc_type": 2}}],
  "arcade_part": [{"arcade_part_type": 1}],
  "no_such_prop": [{"collectable_type": 9}]
}})";

TEST_F(LevelContents, PickupsAndDropsMarkOneBitEachAndCountOnce) {
  ASSERT_EQ(read(4, k_pickups_and_crate), 0);
  const level_contents_t& c = s_game.level_contents[4];
  EXPECT_EQ(c.collectables, 1u << 3 | 1u << 5);  // the crate's 5 is the pickup's 5
  EXPECT_EQ(c.lost_npcs, 1u << 2);
  EXPECT_EQ(c.arcade_parts, 1u << 1);
  EXPECT_EQ(level_contents_total(4), 4);
  EXPECT_EQ(level_contents_total(3), 0);

  // Every collectable and the arcade part found, the lost person not: one short.
  s_game.found_collectables = 0xFFFFFu;
  s_game.found_arcade_parts = 0x7u;
  s_game.found_lost_npcs = 0;
  EXPECT_EQ(level_contents_found(4), 3);
  s_game.found_lost_npcs = 1u << 2;
  EXPECT_EQ(level_contents_found(4), 4);

  for (i32 outside : {-1, 50, 1000}) {
    EXPECT_EQ(level_contents_total(outside), 0);
    EXPECT_EQ(level_contents_found(outside), 0);
    EXPECT_EQ(read(outside, k_pickups_and_crate), -1);
  }
}

TEST_F(LevelContents, IndexesOutsideTheirMasksMarkNothingAndLogOncePerFile) {
  log_counter_t log;
  ASSERT_EQ(read(0, R"({"props": {
    "collectable": [{"collectable_type": 40}, {"collectable_type": -1}, {"collectable_type": 19}],
    "arcade_part": [{"arcade_part_type": 3}],
    "crate_00": [{"spawn": {"override_spawn": true, "lost_npc": true, "lost_npc_type": 4}}]
  }})"),
            0);
  EXPECT_EQ(log.count(), 1);
  EXPECT_EQ(s_game.level_contents[0].collectables, 1u << 19);
  EXPECT_EQ(s_game.level_contents[0].arcade_parts, 0u);
  EXPECT_EQ(s_game.level_contents[0].lost_npcs, 0u);
}

TEST_F(LevelContents, ATextThatDoesNotParseIsSkippedWithOneLine) {
  for (const char* text : {"", "{\"props\": {", "not json at all"}) {
    log_counter_t log;
    EXPECT_EQ(read(1, text), -1) << text;
    EXPECT_EQ(log.count(), 1) << text;
    EXPECT_EQ(level_contents_total(1), 0) << text;
  }
  // The same document reads the next file.
  EXPECT_EQ(read(1, R"({"props": {"collectable": [{"collectable_type": 2}]}})"), 0);
  EXPECT_EQ(s_game.level_contents[1].collectables, 1u << 2);
}

TEST_F(LevelContents, TheStartUpBuildReadsEachStoryFileAndLeavesPoolAndWorldListAlone) {
  write_file("level_canyon", k_pickups_and_crate);
  enter_tutorial();  // a stage with live props and world entries
  const u32 props_before = s_prop_pool.count, used_before = s_prop_pool.used;
  const u32 free_before = s_prop_pool.free_head, generation_before = s_prop_pool.generation;
  const handle_list_t world_before = s_world_entities;
  s_game.level_contents[0].collectables = 0xFFu;  // cleared by the build

  level_contents_catalogue_build();

  const i32 canyon = level_story_position(&s_level_table, "BRAWLER_LEVEL_CANYON");
  ASSERT_GE(canyon, 0);
  EXPECT_EQ(s_game.level_contents[canyon].collectables, 1u << 3 | 1u << 5);
  EXPECT_EQ(level_contents_total(canyon), 4);
  // The shipped elevator level's crate drops collectable 4.
  const i32 elevator = level_story_position(&s_level_table, "BRAWLER_LEVEL_ELEVATOR");
  ASSERT_GE(elevator, 0);
  EXPECT_EQ(s_game.level_contents[elevator].collectables, 1u << 4);
  EXPECT_EQ(level_contents_total(elevator), 1);
  // One arcade part for each cabinet: the intro's, the rooftops' and the third visit to the bar's.
  const char* const with_part[] = {"BRAWLER_LEVEL_HALDRUM_INTRO", "BRAWLER_LEVEL_ROOFTOPS",
                                   "BRAWLER_LEVEL_VELMO_BAR_HUB_2"};
  i32 part_at[3];
  for (u32 part = 0; part < 3; ++part) {
    part_at[part] = level_story_position(&s_level_table, with_part[part]);
    ASSERT_GE(part_at[part], 0) << with_part[part];
    EXPECT_EQ(s_game.level_contents[part_at[part]].arcade_parts, 1u << part) << with_part[part];
    EXPECT_EQ(level_contents_total(part_at[part]), 1) << with_part[part];
  }
  // The underground base's road holds the vehicle stages' collectable 7.
  const i32 base = level_story_position(&s_level_table, "SUPER_SCALER_LEVEL_TROVAK_BRANNOC");
  ASSERT_GE(base, 0);
  EXPECT_EQ(s_game.level_contents[base].collectables, 1u << 7);
  EXPECT_EQ(level_contents_total(base), 1);
  for (i32 i = 0; i < (i32)GAME_LEVEL_CONTENTS_CAPACITY; ++i) {
    if (i == canyon || i == elevator || i == base || i == part_at[0] || i == part_at[1] || i == part_at[2]) continue;
    EXPECT_EQ(level_contents_total(i), 0) << i;  // no file, or a vehicle stage without a collectable
  }
  EXPECT_EQ(s_prop_pool.count, props_before);
  EXPECT_EQ(s_prop_pool.used, used_before);
  EXPECT_EQ(s_prop_pool.free_head, free_before);
  EXPECT_EQ(s_prop_pool.generation, generation_before);
  EXPECT_EQ(memcmp(&s_world_entities, &world_before, sizeof world_before), 0);
}

TEST_F(LevelContents, AVehicleStageCountsUnreadAndAMissingFileOrOverlongPathCountsNothing) {
  write_file("level_contents_here", R"({"props": {"collectable": [{"collectable_type": 4}]}})");
  level_row_t arch = story_row("SUPER_SCALER_LEVEL_DESERT_ARCH"), missing = story_row("BRAWLER_LEVEL_MISSING"),
              here = story_row("BRAWLER_LEVEL_HERE");
  arch.file_name = "level_contents_here";  // never read: the stage's collectable is known
  missing.file_name = "level_contents_nowhere";
  here.file_name = "level_contents_here";
  const std::string long_name(125, 'a');  // "levels/<name>.json" past its 128 bytes
  level_row_t overlong = story_row("BRAWLER_LEVEL_OVERLONG");
  overlong.file_name = long_name.c_str();
  const story_table_t story({arch, missing, here, overlong});
  log_counter_t log;
  level_contents_catalogue_build();
  EXPECT_EQ(s_game.level_contents[0].collectables, 1u << 9);
  EXPECT_EQ(level_contents_total(0), 1);
  EXPECT_EQ(s_game.level_contents[1].collectables, 0u);
  EXPECT_EQ(level_contents_total(1), 0);
  EXPECT_EQ(s_game.level_contents[2].collectables, 1u << 4);
  EXPECT_EQ(level_contents_total(3), 0);
  EXPECT_EQ(log.count(), 1) << "the overlong path; a missing file is only noted";
}

}  // namespace
