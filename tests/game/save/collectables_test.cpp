// Finding collectables, lost people and arcade parts: one notice and one save
// per new find, the achievements, and the masks held to their bits.
#include <gtest/gtest.h>

#include "achievement/achievement.h"
#include "actors/entity.h"
#include "harness.h"
#include "../heroes/hero_fixture.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "shell/game_init.h"
#include "players/players.h"
#include "props/props.h"
#include "save/collectables.h"
#include "save/settings.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// Each test starts from the same point: freshly written defaults, save slot 1, empty found masks,
// no save scheduled and an empty achievement queue. The tests read finds back from the settings
// document as well as from s_game, so both are reset here.
class Collectables : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps gtest from running the test body, so no test goes on without
    // the harness or the achievement service.
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_NE(s_app.achievement_service, nullptr);
    json_ref_t doc = settings_root();
    json_ref_clear(&doc);
    // The clear takes the reference by address, so the document is taken back from it before the
    // defaults are written.
    s_settings_doc = doc.doc;
    settings_write_defaults();
    // Zeroed after the defaults are written, so a countdown seen later comes from the test's own
    // finds.
    s_save_countdown = 0;
    s_game.save_slot = 1;
    s_game.found_collectables = s_game.found_lost_npcs = s_game.found_arcade_parts = 0;
    harness_ticks(1);  // the achievement queue runs empty
  }
  u32 queued() { return s_app.achievement_service->commands.used; }  // bytes of the unlocks queued
  // The fallback of -1 tells a missing entry from a mask of 0.
  i32 slot_mask(const char* key) { return json_ref_as_int(json_ref_at_key(settings_slot(1), key), -1); }
};

// The steps build on each other: the masks fill up across the test, and the queue is emptied
// between the groups so that each achievement can be seen on its own.
TEST_F(Collectables, AFindIsSavedOnceAndTheTwentiethRaisesTheAchievement) {
  secret_collect(4);
  EXPECT_EQ(s_save_countdown, 60);
  EXPECT_EQ(slot_mask("secrets_collectables"), 1 << 4);
  s_save_countdown = 0;
  secret_collect(4);
  EXPECT_EQ(s_save_countdown, 0) << "found before: nothing saved";
  EXPECT_TRUE(secret_is_collected(4));
  EXPECT_TRUE(secret_is_collected(36));  // taken modulo 32
  // Asking wraps the index but collecting does not: -1, 20 and 31 set no bit, and the mask stays
  // at 16.
  for (i32 outside : {-1, 20, 31}) secret_collect(outside);
  EXPECT_EQ(s_game.found_collectables, 1u << 4);
  EXPECT_EQ(queued(), 0u);

  // With 4 already found this sets bits 0 to 18, 19 of the 20, which is one short of the
  // achievement.
  for (i32 i = 0; i < 19; ++i) secret_collect(i);
  EXPECT_EQ(queued(), 0u);
  secret_collect(19);
  // The bytes of a single unlock, kept as the unit for counting unlocks further down.
  const u32 one = queued();
  EXPECT_GT(one, 0u) << "all collectables";
  EXPECT_EQ(slot_mask("secrets_collectables"), 0xFFFFF);
  // Empties the queue again, so the next count starts at 0.
  harness_ticks(1);

  for (i32 i = 0; i < 3; ++i) arcade_part_found(i);
  // 1 + 2 + 4 = 7. The parts are kept at the root of the document, not in a slot.
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(settings_root(), "arcade_parts"), -1), 7);
  for (i32 i = 0; i < 3; ++i) lost_npc_found(i);
  EXPECT_EQ(queued(), 0u);
  // The fourth person fills 0xF while the collectables and the parts are already complete, so this
  // one call queues two unlocks.
  lost_npc_found(3);
  EXPECT_EQ(queued(), 2 * one) << "all lost people, and everything";
  EXPECT_EQ(slot_mask("secrets_lost_npcs"), 0xF);
  lost_npc_found(4);
  EXPECT_EQ(s_game.found_lost_npcs, 0xFu);
}

// Indices count from 0 and code names from 01, so 0 gives "collectable_01". The first index past
// each table gives null.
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

  // The cabinets open once the story reaches the second hub, or with a part.
  const i32 second_hub = level_story_position(&s_level_table, "BRAWLER_LEVEL_VELMO_BAR_HUB_1");
  // The bound is inclusive: one position before the hub keeps the cabinets shut, the hub's own
  // position opens them.
  s_game.progress_max = second_hub - 1;
  EXPECT_FALSE(hub_arcade_available());
  s_game.progress_max = second_hub;
  EXPECT_TRUE(hub_arcade_available());
  // Back at position 0 the story no longer opens them, so only the part found next can.
  s_game.progress_max = 0;
  arcade_part_found(1);
  EXPECT_TRUE(hub_arcade_available());
}

// A hero of slot 0 on the keyboard walks along the canyon stage onto a
// pickup of `type` lying in his way, as a player finds one; `set` makes it
// the item the case wants. The saves scheduled and the notices slid in
// while he walks are counted.
struct walk_t {
  // True when the pickup's handle no longer finds a prop after the walk.
  bool picked_up;
  i32 saves, notices;
  u32 notice_kind;  // of the last notice shown
  i32 notice_index;
  u32 collectables, arcade_parts;  // the found masks once he has walked
  // Taken just before the walk, to show that a refused part changes nothing.
  u32 arcade_parts_before;
};

// `set` runs after the spawn and before the first step. A missing hero or prop is reported with
// EXPECT and an early return, because gtest's ASSERT only works in functions that return void.
template <typename F>
walk_t walk_onto(const char* type, F&& set) {
  players_reset();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
  s_hud_speed_run.active = 0;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving a stage empties it
    harness_ticks(1);
  }
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  s_game.save_slot = 1;
  s_game.player_input_active = 1;
  s_game.time_scale = 1.0f;  // the world runs at its own pace whatever ran before
  s_game.paused = s_game.cutscene_freeze = s_game.cutscene_active = 0;
  s_game.super_active = s_game.super_freeze = 0;
  harness_ticks(60);  // the warp-in
  walk_t w = {};
  const hero_t* hero = s_hero_pool.lookup(s_players[0].hero);
  EXPECT_NE(hero, nullptr);
  if (!hero) return w;
  const entity_handle_t pickup =
      prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, type, vec3{hero->actor.pos.x + 70.0f, 0.0f, hero->actor.pos.z}, 0);
  // The upper 32 bits of the entity handle are the prop pool's own handle.
  prop_t* p = s_prop_pool.lookup((u32)(pickup >> 32));
  EXPECT_NE(p, nullptr) << type;
  if (!p) return w;
  set(p);

  // Cleared after the stage is set up, so only saves scheduled during the walk are counted.
  s_save_countdown = 0;
  w.arcade_parts_before = s_game.found_arcade_parts;
  i32 last_countdown = 0;
  hud_found_notice_t last_notice = s_hud.notice;
  harness_key(INPUT_KEY_RIGHT, true);
  for (i32 t = 0; t < 150; ++t) {
    harness_ticks(1);
    // Only a rise counts as a save: 0 to 60 adds one, a countdown that falls or stands still adds
    // none.
    w.saves += s_save_countdown > last_countdown;
    last_countdown = s_save_countdown;
    const hud_found_notice_t& n = s_hud.notice;
    const bool sliding_in = n.active && n.state == HUD_NOTICE_SLIDING_IN;
    // A slide-in is new when the state has just been entered or when its tick count went back, so
    // a notice that replaces another in mid-slide is counted too.
    if (sliding_in && (last_notice.state != HUD_NOTICE_SLIDING_IN || n.ticks < last_notice.ticks)) {
      ++w.notices;
      w.notice_kind = n.kind;
      w.notice_index = n.index;
    }
    last_notice = n;
  }
  harness_key(INPUT_KEY_RIGHT, false);
  harness_ticks(1);
  // Must be read before the stage is left: leaving empties it, and the lookup would then fail for
  // a pickup nobody touched.
  w.picked_up = s_prop_pool.lookup((u32)(pickup >> 32)) == nullptr;
  w.collectables = s_game.found_collectables;
  w.arcade_parts = s_game.found_arcade_parts;

  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  players_reset();
  return w;
}

TEST_F(Collectables, AHeroWalkingOntoACollectableFindsItSavesOnceAndShowsOneNotice) {
  const walk_t w = walk_onto("collectable", [](prop_t* p) {
    // A failed ASSERT here leaves only the lambda; the walk itself still runs.
    ASSERT_TRUE(p->collectable);
    p->collectable_type = 7;
  });
  EXPECT_TRUE(w.picked_up);
  EXPECT_EQ(w.collectables, 1u << 7);
  EXPECT_EQ(slot_mask("secrets_collectables"), 1 << 7) << "written into the hero's slot";
  EXPECT_EQ(w.saves, 1);
  EXPECT_EQ(w.notices, 1);
  EXPECT_EQ(w.notice_kind, (u32)FOUND_NOTICE_COLLECTABLE);
  EXPECT_EQ(w.notice_index, 7);
  s_game.found_collectables = 0;
}

TEST_F(Collectables, AHeroWalkingOntoAnArcadePartStoresItInTheSettingsAndRefusesOneOutsideTheTable) {
  const walk_t w = walk_onto("arcade_part", [](prop_t* p) {
    ASSERT_TRUE(p->arcade_part);
    p->arcade_part_type = 2;
  });
  EXPECT_TRUE(w.picked_up);
  EXPECT_EQ(w.arcade_parts, 1u << 2);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(settings_root(), "arcade_parts"), -1), 1 << 2) << "stored";
  EXPECT_EQ(w.saves, 1);
  EXPECT_EQ(w.notices, 1);
  EXPECT_EQ(w.notice_kind, (u32)FOUND_NOTICE_ARCADE_PART);
  EXPECT_EQ(w.notice_index, 2);

  // Only parts 0 to 2 exist. The pickup still disappears, but sets no bit, shows no notice and
  // schedules no save.
  const walk_t outside = walk_onto("arcade_part", [](prop_t* p) { p->arcade_part_type = 5; });
  EXPECT_TRUE(outside.picked_up);
  // Compared with the mask before this walk rather than with 0, since the test has already found
  // part 2.
  EXPECT_EQ(outside.arcade_parts, outside.arcade_parts_before) << "no part 5";
  EXPECT_EQ(outside.notices, 0);
  EXPECT_EQ(outside.saves, 0);
  s_game.found_arcade_parts = 0;
}

}  // namespace
