// Finding collectables, lost people and arcade parts: one notice and one save
// per new find, the achievements, and the masks held to their bits.
#include <gtest/gtest.h>

#include "achievement/achievement.h"
#include "harness.h"
#include "save/collectables.h"
#include "save/settings.h"
#include "shell/app.h"
#include "state/game_state.h"

namespace {

class Collectables : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_NE(s_app.achievement_service, nullptr);
    json_ref_t doc = settings_root();
    json_ref_clear(&doc);
    s_settings_doc = doc.doc;
    settings_write_defaults();
    s_save_countdown = 0;
    s_game.save_slot = 1;
    s_game.found_collectables = s_game.found_lost_npcs = s_game.found_arcade_parts = 0;
    harness_ticks(1);  // the achievement queue runs empty
  }
  u32 queued() { return s_app.achievement_service->commands.used; }  // bytes of the unlocks queued
  i32 slot_mask(const char* key) { return json_ref_as_int(json_ref_at_key(settings_slot(1), key), -1); }
};

TEST_F(Collectables, AFindIsSavedOnceAndTheTwentiethRaisesTheAchievement) {
  secret_collect(4);
  EXPECT_EQ(s_save_countdown, 60);
  EXPECT_EQ(slot_mask("secrets_collectables"), 1 << 4);
  s_save_countdown = 0;
  secret_collect(4);
  EXPECT_EQ(s_save_countdown, 0) << "found before: nothing saved";
  EXPECT_TRUE(secret_is_collected(4));
  EXPECT_TRUE(secret_is_collected(36));  // taken modulo 32
  for (i32 outside : {-1, 20, 31}) secret_collect(outside);
  EXPECT_EQ(s_game.found_collectables, 1u << 4);
  EXPECT_EQ(queued(), 0u);

  for (i32 i = 0; i < 19; ++i) secret_collect(i);
  EXPECT_EQ(queued(), 0u);
  secret_collect(19);
  const u32 one = queued();
  EXPECT_GT(one, 0u) << "all collectables";
  EXPECT_EQ(slot_mask("secrets_collectables"), 0xFFFFF);
  harness_ticks(1);

  for (i32 i = 0; i < 3; ++i) arcade_part_found(i);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(settings_root(), "arcade_parts"), -1), 7);
  for (i32 i = 0; i < 3; ++i) lost_npc_found(i);
  EXPECT_EQ(queued(), 0u);
  lost_npc_found(3);
  EXPECT_EQ(queued(), 2 * one) << "all lost people, and everything";
  EXPECT_EQ(slot_mask("secrets_lost_npcs"), 0xF);
  lost_npc_found(4);
  EXPECT_EQ(s_game.found_lost_npcs, 0xFu);
}

TEST_F(Collectables, NamesAndTheArcade) {
  EXPECT_STREQ(collectable_id_name(0), "collectable_01");
  EXPECT_STREQ(collectable_id_name(19), "collectable_20");
  EXPECT_EQ(collectable_id_name(20), nullptr);
  EXPECT_NE(collectable_display_name(19), nullptr);
  EXPECT_EQ(collectable_display_name(-1), nullptr);
  EXPECT_NE(arcade_part_display_name(2), nullptr);
  EXPECT_EQ(arcade_part_display_name(3), nullptr);
  EXPECT_EQ(collectable_code_name(nullptr), -1);
  EXPECT_EQ(collectable_code_name("nothing"), -1);
  EXPECT_STREQ(civilian_prop_type(5), "npc_doran");
  EXPECT_EQ(civilian_prop_type(6), nullptr);

  // The cabinets open once the story reaches the second hub (position 5), or with a part.
  s_game.progress_max = 4;
  EXPECT_FALSE(hub_arcade_available());
  s_game.progress_max = 5;
  EXPECT_TRUE(hub_arcade_available());
  s_game.progress_max = 0;
  arcade_part_found(1);
  EXPECT_TRUE(hub_arcade_available());
}

}  // namespace
