// The cabinets' high-score table in the settings document: what is written
// where, what changes nothing, the kinds that read 0, the achievement, a
// score that survives a save and a reload, and close submissions saved once.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <string>

#include "achievement/achievement.h"
#include "arcade/arcade.h"
#include "harness.h"
#include "save/settings.h"
#include "shell/app.h"
#include "state/game_state.h"

namespace {

// Submits and reads cabinet scores against the live settings document in a running harness, then
// inspects the stored JSON directly. Each test begins with a cleared document holding the
// defaults, no save pending and an empty achievement queue. An accepted score shows in the table,
// in the save countdown set to 60 and, once the three games have entries, in the bytes queued for
// the achievement service. The lookup helpers start from the current document at each call, so
// they can be used again after a reload.
class ArcadeScores : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_NE(s_app.achievement_service, nullptr);
    // The clear takes the reference by address, so the global is set afterwards from whatever
    // document the reference then names.
    json_ref_t doc = settings_root();
    json_ref_clear(&doc);
    s_settings_doc = doc.doc;
    settings_write_defaults();
    // Zeroed before the tick, so a countdown left by an earlier test cannot run on into this one.
    s_save_countdown = 0;
    harness_ticks(1);  // the achievement queue runs empty
  }
  // Ticks drain this queue, so a before and after comparison holds only with no tick between the
  // two readings.
  u32 queued() { return s_app.achievement_service->commands.used; }  // bytes of the unlocks queued
  json_ref_t root() { return json_ref_t{s_settings_doc, 0}; }
  // While the member is missing the reference's node is -1, which the tests use to show that no
  // table was created.
  json_ref_t table() { return json_ref_at_key(root(), "arcade_scores"); }
  const json_node_t* node(json_ref_t ref) { return json_doc_node(s_settings_doc, ref.node); }
  // The table's member names in document order, joined by spaces.
  std::string members() {
    std::string names;
    for (i32 i = 0; i < json_ref_size(table()); ++i) {
      if (i) names += ' ';
      names += json_ref_key(json_ref_at_index(table(), i));
    }
    return names;
  }
  // Writes the document as text and loads it back, as a save and a restart do.
  void save_and_reload() {
    // Static storage keeps the whole text buffer off the stack.
    static char text[SETTINGS_TEXT_CAPACITY];
    const i32 length = json_doc_write(s_settings_doc, text, sizeof text);
    ASSERT_GT(length, 0);
    ASSERT_TRUE(settings_take(text, (u32)length));
  }
  // Loads the document back with `value` as the root's last member "arcade_scores".
  void set_table(const char* value) {
    static char text[SETTINGS_TEXT_CAPACITY];
    const i32 length = json_doc_write(s_settings_doc, text, sizeof text);
    ASSERT_GT(length, 1);
    std::string merged(text, (size_t)length);
    // The last brace closes the root, so cutting there and adding a member turns {"a":1} into
    // {"a":1,"arcade_scores":[1,2,3]}. The leading comma needs at least one member before it,
    // which the defaults supply. A second call in one test leaves two members of this name in the
    // text, and the test counts on a lookup finding the later one.
    merged.erase(merged.rfind('}'));
    merged += std::string(",\"arcade_scores\":") + value + "}";
    ASSERT_TRUE(settings_take(merged.data(), (u32)merged.size())) << merged;
  }
};

TEST_F(ArcadeScores, TheTableIsAppendedAndItsMembersKeepTheirPlaces) {
  // Counted before the first read, so the growth by exactly one also shows that reading a missing
  // score adds nothing. The old count is then the index of the new member.
  const i32 root_members = json_ref_size(root());
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_SPACE), 0) << "nothing stored";
  arcade_submit_score(ARCADE_GAME_SPACE, 500);
  ASSERT_EQ(json_ref_size(root()), root_members + 1);
  EXPECT_STREQ(json_ref_key(json_ref_at_index(root(), root_members)), "arcade_scores") << "the root's last member";
  EXPECT_EQ(members(), "space");
  EXPECT_EQ(node(json_ref_at_key(table(), "space"))->kind, (u32)JSON_INT);
  EXPECT_EQ(s_save_countdown, 60);

  arcade_submit_score(ARCADE_GAME_DRIVE, 20);
  arcade_submit_score(ARCADE_GAME_SPACE, 900);
  EXPECT_EQ(members(), "space drive") << "a replaced value keeps its place";
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_SPACE), 900);
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_DRIVE), 20);
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_KARATE), 0);
  EXPECT_EQ(arcade_get_high_score(3), 0);
}

TEST_F(ArcadeScores, WhatChangesNothing) {
  struct { u32 game; i32 score; const char* why; } cases[] = {
      {ARCADE_GAME_KARATE, 0, "zero while nothing is stored"},
      {ARCADE_GAME_KARATE, -5, "below zero while nothing is stored"},
      {3, 100, "a game index past the table"},
      {0xFFFFFFFFu, 100, "a game index far past the table"},
  };
  for (const auto& c : cases) {
    arcade_submit_score(c.game, c.score);
    EXPECT_EQ(table().node, -1) << c.why;
    EXPECT_EQ(s_save_countdown, 0) << c.why;
  }
  arcade_submit_score(ARCADE_GAME_KARATE, 1);
  EXPECT_EQ(members(), "karate");
  for (i32 score : {1, 0, -3}) {  // equal or lower: no write, no save
    // The accepted score of 1 set the countdown to 60; clearing it makes a new request visible.
    s_save_countdown = 0;
    arcade_submit_score(ARCADE_GAME_KARATE, score);
    EXPECT_EQ(s_save_countdown, 0) << score;
    EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_KARATE), 1) << score;
  }

  // The checks up to the restore are of the non-fatal kind, so the pointer is put back even when
  // one fails and later tests still find their document.
  json_doc_t* kept = s_settings_doc;
  s_settings_doc = nullptr;  // without a document: reads 0, a submission does nothing
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_KARATE), 0);
  arcade_submit_score(ARCADE_GAME_KARATE, 50);
  EXPECT_EQ(s_save_countdown, 0);
  s_settings_doc = kept;
}

TEST_F(ArcadeScores, StoredValuesOfEveryKind) {
  set_table("{\"drive\":12.9,\"karate\":\"lots\",\"space\":-4}");
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_DRIVE), 12) << "a float is truncated";
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_KARATE), 0) << "a string reads 0";
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_SPACE), -4);
  // Zero is accepted here because it beats -4; with nothing stored the score reads 0, and zero
  // does not beat that.
  arcade_submit_score(ARCADE_GAME_SPACE, 0);  // above a stored negative
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_SPACE), 0);
  EXPECT_EQ(node(json_ref_at_key(table(), "space"))->kind, (u32)JSON_INT);
  arcade_submit_score(ARCADE_GAME_DRIVE, 13);
  EXPECT_EQ(node(json_ref_at_key(table(), "drive"))->kind, (u32)JSON_INT);
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_DRIVE), 13);
  arcade_submit_score(ARCADE_GAME_KARATE, 7);
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_KARATE), 7) << "the string is replaced by an int";
  EXPECT_EQ(members(), "drive karate space");

  set_table("[1,2,3]");
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_DRIVE), 0) << "a table of another kind reads 0";
  // The submissions above left the countdown running, so it is cleared to show that the next one
  // sets it by itself.
  s_save_countdown = 0;
  const u32 before = queued();
  // The array reads as 0, so 40 counts as a new high score and asks for a save, although no entry
  // can be stored by name in it.
  arcade_submit_score(ARCADE_GAME_DRIVE, 40);
  EXPECT_EQ(node(table())->kind, (u32)JSON_ARRAY) << "left as it is";
  EXPECT_EQ(s_save_countdown, 60) << "the save is still requested";
  EXPECT_EQ(queued(), before) << "no achievement";
}

TEST_F(ArcadeScores, EveryGameWithAScoreRequestsTheAchievementEachNewHighScore) {
  // Karate's string counts as an entry although it reads 0, which leaves space as the only game
  // missing.
  set_table("{\"drive\":3,\"karate\":\"counts anyway\"}");
  u32 before = queued();
  arcade_submit_score(ARCADE_GAME_DRIVE, 4);
  EXPECT_EQ(queued(), before) << "space is still missing";
  arcade_submit_score(ARCADE_GAME_SPACE, 10);
  EXPECT_GT(queued(), before) << "the last missing game";
  before = queued();
  arcade_submit_score(ARCADE_GAME_SPACE, 10);
  EXPECT_EQ(queued(), before) << "the same score again: nothing";
  // The stored string reads 0, so 2 is a new high score.
  arcade_submit_score(ARCADE_GAME_KARATE, 2);
  EXPECT_GT(queued(), before) << "a later new high score asks again";
}

TEST_F(ArcadeScores, ALargeScoreSurvivesASaveAndAReload) {
  // 16777217 would round to 16777216 as a float. After such a reload the same score would look
  // higher than the stored one and be written again, which the last check here would catch.
  const i32 large = (1 << 24) + 1;  // beyond a float's exact integers
  arcade_submit_score(ARCADE_GAME_DRIVE, large);
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_DRIVE), large);
  save_and_reload();
  EXPECT_EQ(arcade_get_high_score(ARCADE_GAME_DRIVE), large);
  s_save_countdown = 0;
  arcade_submit_score(ARCADE_GAME_DRIVE, large);
  EXPECT_EQ(s_save_countdown, 0) << "read back exactly, so the same score is not written again";
}

// Submissions at most 59 frames apart lead to one save, 60 frames after the last.
TEST_F(ArcadeScores, TwoSubmissionsFiftyNineFramesApartSaveOnce) {
  // Static, so that the lambda further down can use it without capturing; it is assigned
  // separately to take the current save folder.
  static std::string file;
  file = harness_save_folder() + "/orrin_settings.json";
  // A file left by an earlier run would pass for the save awaited here.
  std::remove(file.c_str());
  arcade_submit_score(ARCADE_GAME_DRIVE, 100);
  harness_ticks(59);
  EXPECT_EQ(s_save_countdown, 1);
  // Arrives with one frame left and puts the countdown back to 60, so the first save never starts:
  // 59 + 59 = 118 frames pass without a file, and the countdown ends on the 119th.
  arcade_submit_score(ARCADE_GAME_DRIVE, 200);
  EXPECT_EQ(s_save_countdown, 60);
  harness_ticks(59);
  EXPECT_EQ(s_save_countdown, 1);
  EXPECT_FALSE(std::ifstream(file).good()) << "no save yet";
  harness_ticks(1);
  EXPECT_EQ(s_save_countdown, 0);
  // The countdown reaching 0 does not promise a finished file, so the test runs further ticks
  // until it can be opened.
  ASSERT_TRUE(harness_ticks_until([] { return std::ifstream(file).good(); }));
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_NE(text.str().find("200"), std::string::npos) << "the one save holds the later score";
}

}  // namespace
