// The level-select map in the sandbox, reached as a player reaches it: on
// the heroes' stage (level 5) after the hero is chosen, the difficulty panel
// of a new story and its locked nightmare; on the level select (level 11) the
// map at once, its paths drawn node by node, moves along the links (left and
// then up in one frame), a checkpoint at the second hub and links that name
// no node; both maps hold a node for every stage start of the story, each
// reached from the one before it by a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "level/level_table.h"
#include "object_sandbox.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "replay_check.h"
#include "save/goals.h"
#include "shell/game_init.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { SELECT = 18, WARP = 128, MAP = 243, HALVEX = 5, LEVEL_SELECT = 11 };

class LevelSelectMap : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    saved_ = s_game;
  }
  void TearDown() override {
    for (u32 key : {INPUT_KEY_ENTER, INPUT_KEY_LEFT, INPUT_KEY_RIGHT, INPUT_KEY_UP, INPUT_KEY_DOWN}) {
      harness_key(key, false);
    }
    players_reset();
    s_game.checkpoint = saved_.checkpoint;
    s_game.progress = saved_.progress;
    s_game.difficulty = saved_.difficulty;
    s_game.headache_unlocked = saved_.headache_unlocked;
    ss_map_revealed = 0;
    ss_map_line_progress = 0;
  }
  static void tap(u32 key) {
    harness_key(key, true);
    harness_key(key, false);
    sandbox_run(2);
  }
  // A new story on level 5: a player drops in, takes the centre hero and
  // waits for the beam, the turn of the camera and the picture's zoom.
  static void new_story() {
    s_game.checkpoint = 0;
    s_game.progress = 0;
    s_game.difficulty = 1;
    sandbox_scene_t scene;
    scene.level = HALVEX;
    scene.vehicles = 0;
    scene.player_type = 6;
    scene.script_objects = true;
    ASSERT_TRUE(sandbox_enter(scene));
    s_game.join_allowed = 1;
    sandbox_run(2);
    tap(INPUT_KEY_ENTER);
    tap(INPUT_KEY_ENTER);
    ASSERT_EQ(s_players[0].joined, 1);
    for (u32 k = 0; k < 900 && !(map().state == 5 && map().r == 1); ++k) sandbox_run(1);
    ASSERT_EQ(map().state, 5) << "the difficulty panel";
    ASSERT_EQ(map().r, 1.0f) << "fully open";
  }
  // The level select with one player, the story at `progress` and its
  // checkpoint; run until every path there is to draw is drawn.
  static void level_select(i32 progress, i32 checkpoint) {
    s_game.progress = progress;
    s_game.checkpoint = checkpoint;
    ss_map_revealed = 0;
    ss_map_line_progress = 0;
    sandbox_scene_t scene;
    scene.level = LEVEL_SELECT;
    scene.vehicles = 1;
    scene.player_type = 6;
    scene.script_objects = true;
    scene.story_position = progress;
    ASSERT_TRUE(sandbox_enter(scene));
    s_player_count = 1;  // the player who came from the hub holds a slot
    s_game.checkpoint = checkpoint;
    ASSERT_EQ(map().state, 2) << "the level select opens on the map";
    sandbox_run(1700);  // thirteen paths, some 1,300 map pixels at 1.25 a frame
  }
  static mobj_t& map() { return s_mobj[find(MAP)]; }
  // The story positions of the stages, by ordinal.
  static std::vector<i32> stages() {
    std::vector<i32> out;
    for (i32 p = 0; p < (i32)s_game.story_length; ++p) {
      if (level_is_stage(p)) out.push_back(p);
    }
    return out;
  }
  game_state_t saved_;
};

TEST_F(LevelSelectMap, ANewStoryOnEasyStartsOneHundredAndTwentyFramesAfterTheConfirm) {
  new_story();
  EXPECT_FALSE(sandbox_text_draws(locale_get("str_select_difficulty"), sandbox_tick() - 1).empty());
  EXPECT_FALSE(sandbox_text_draws(locale_get("str_difficulty_normal_description"), sandbox_tick() - 1).empty())
      << "the entry under the cursor starts at the story's difficulty";
  tap(INPUT_KEY_UP);
  EXPECT_EQ(map().health, 0);
  harness_key(INPUT_KEY_ENTER, true);
  harness_key(INPUT_KEY_ENTER, false);
  sandbox_run(1);
  EXPECT_EQ(s_game.difficulty, 0) << "easy taken into the game";
  EXPECT_EQ(map().state, 3) << "a new story starts at once";
  EXPECT_EQ(s_mobj[find(SELECT)].fmisc2, 4.0f) << "the hero select's farewell view";
  sandbox_run(118);
  EXPECT_FALSE(s_game.transition_active) << "not before 120 frames";
  sandbox_run(3);
  EXPECT_TRUE(s_game.transition_active) << "the new story starts";
  EXPECT_EQ(map().state, 4);
}

TEST_F(LevelSelectMap, ALockedNightmareShowsItsConditionAndCannotBeConfirmed) {
  s_game.headache_unlocked = 0;
  new_story();
  for (i32 k = 0; k < 4; ++k) tap(INPUT_KEY_DOWN);
  EXPECT_EQ(map().health, 3) << "nightmare, the last entry";
  EXPECT_FALSE(sandbox_text_draws(locale_get("str_difficulty_headache_condition"), sandbox_tick() - 1).empty());
  tap(INPUT_KEY_ENTER);
  EXPECT_EQ(map().misc1, 0) << "nothing confirmed";
  EXPECT_EQ(s_game.difficulty, 1);
  EXPECT_EQ(map().state, 5);
  s_game.headache_unlocked = 1;
  sandbox_run(1);
  EXPECT_FALSE(sandbox_text_draws(locale_get("str_difficulty_headache_description"), sandbox_tick() - 1).empty());
  tap(INPUT_KEY_ENTER);
  EXPECT_EQ(s_game.difficulty, 3);
}

TEST_F(LevelSelectMap, BackOnTheHeroesStageReleasesEveryHero) {
  new_story();
  tap(INPUT_KEY_ESCAPE);
  EXPECT_EQ(s_players[0].joined, 0);
  EXPECT_EQ(s_trovak[0].type, -1);
  EXPECT_EQ(select_taken[2], 0);
  EXPECT_EQ(s_mobj[find(SELECT)].fmisc2, 0.0f) << "back to choosing";
  EXPECT_EQ(s_game.join_allowed, 1);
}

// At a hub (position 5, a checkpoint between two stages) the map draws the
// path to the next stage and the cursor follows onto it; moves alone never
// go back onto a stage past the story.
TEST_F(LevelSelectMap, WithACheckpointAtTheSecondHubTheCursorFollowsThePathToTheNextStageAndMovesOnlyToReachedStages) {
  const std::vector<i32> st = stages();
  const i32 hub = level_story_position(&s_level_table, "BRAWLER_LEVEL_VELMO_BAR_HUB_1");
  ASSERT_GE(st.size(), 5u);
  ASSERT_TRUE(st[2] < hub && st[3] > hub) << "the story's stages lie as the map's test expects";
  level_select(hub, hub);
  EXPECT_EQ(ss_map_revealed, 3) << "the paths drawn up to U - 1";
  EXPECT_EQ(map().misc2, 3) << "the next stage, which the path revealed";
  tap(INPUT_KEY_DOWN);  // node 3 has no link down
  EXPECT_EQ(map().misc2, 3);
  tap(INPUT_KEY_RIGHT);
  EXPECT_EQ(map().misc2, 0);
  tap(INPUT_KEY_LEFT);  // node 3: a stage beyond the story's progress
  tap(INPUT_KEY_RIGHT);  // node 4: beyond it too
  EXPECT_EQ(map().misc2, 0);
  // The information box of the stage under the cursor.
  char stage[32];
  snprintf(stage, sizeof stage, "%s 1:", locale_get("str_stage"));
  EXPECT_FALSE(sandbox_text_draws(stage, sandbox_tick() - 1).empty());
  // A confirm starts that stage after 120 frames.
  tap(INPUT_KEY_ENTER);
  EXPECT_EQ(map().state, 3);
  sandbox_run(121);
  EXPECT_EQ(map().state, 4);
  EXPECT_TRUE(s_game.transition_active);
}

// The story's road onto each stage after the first: the story stands at the
// stage's start with its last checkpoint, the map draws the path there and
// the cursor follows onto it, so a confirm plays the stage the story reached.
// The opening's second stage has no checkpoint between it and the first.
TEST_F(LevelSelectMap, TheCursorFollowsThePathOntoEachStageTheStoryReaches) {
  const std::vector<i32> st = stages();
  ASSERT_GE(st.size(), 2u);
  for (size_t k = 1; k < st.size(); ++k) {
    level_select(st[k], level_last_checkpoint(st[k]));
    EXPECT_EQ(map().misc2, (i32)k) << "the stage at story position " << st[k];
  }
}

// The story at a hub, whose exit opens the map: the path reaches the stage
// after the hub and the cursor stands on it for a confirm. Every hub of the
// story is followed by a stage, so none of its levels is passed by.
TEST_F(LevelSelectMap, FromEachHubTheCursorFollowsThePathOntoTheStageAfterIt) {
  const std::vector<i32> st = stages();
  i32 hubs = 0;
  for (i32 hub = 0; hub < (i32)s_game.story_length; ++hub) {
    const char* name = level_story_name(&s_level_table, (u32)hub);
    const level_record_t* record = name ? level_record_find(&s_level_table, name) : nullptr;
    if (!record || !record->is_hub) continue;
    ++hubs;
    const auto next = std::find(st.begin(), st.end(), hub + 1);
    ASSERT_NE(next, st.end()) << "the level after the hub at " << hub << " opens a stage";
    level_select(hub, hub);
    EXPECT_EQ(map().misc2, (i32)(next - st.begin())) << "the stage after the hub at " << hub;
    tap(INPUT_KEY_ENTER);
    sandbox_run(121);
    EXPECT_EQ(map().state, 4);
    EXPECT_EQ(s_game.progress, hub + 1) << "the confirm starts the stage after the hub at " << hub;
  }
  EXPECT_EQ(hubs, 6);
}

TEST_F(LevelSelectMap, LeftAndUpInOneFrameMoveTheCursorTwice) {
  const std::vector<i32> st = stages();
  ASSERT_GE(st.size(), 5u);
  level_select(st[4], level_last_checkpoint(st[4]));
  ASSERT_EQ(ss_map_revealed, 4);
  ASSERT_EQ(map().misc2, 4) << "the cursor followed the paths to the fifth stage";
  harness_key(INPUT_KEY_LEFT, true);
  harness_key(INPUT_KEY_UP, true);
  sandbox_run(1);
  harness_key(INPUT_KEY_LEFT, false);
  harness_key(INPUT_KEY_UP, false);
  sandbox_run(2);
  EXPECT_EQ(map().misc2, 1) << "node 4 left to node 0, then up to node 1";
}

TEST_F(LevelSelectMap, LinksOutsideTheMapCountAsNoneAndTwoNodesAtOnePointDrawAtOnce) {
  const std::vector<i32> st = stages();
  ASSERT_GE(st.size(), 5u);
  level_select(st[4], level_last_checkpoint(st[4]));
  s_map_nodes[4].left = 99;
  s_map_nodes[4].up = -7;
  tap(INPUT_KEY_LEFT);
  tap(INPUT_KEY_UP);
  EXPECT_EQ(map().misc2, 4);
  // A stream with a link of 99 is refused whole.
  s_map_nodes[4].left = 0;
  s_map_nodes[4].up = -1;
  const std::vector<u8> good = harness_state_bytes();
  s_map_nodes[2].right = 99;
  const std::vector<u8> bad = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(good));
  EXPECT_FALSE(harness_state_load(bad));
  EXPECT_EQ(harness_state_bytes(), good) << "a refused stream changes nothing";
  // Two nodes at one point: the path between them is done in one frame.
  level_select(st[3] - 1, st[3] - 1);
  ss_map_revealed = 0;
  ss_map_line_progress = 0;
  s_map_nodes[1] = s_map_nodes[0];
  sandbox_run(1);
  EXPECT_EQ(ss_map_revealed, 1);
}

TEST_F(LevelSelectMap, TheMapReplaysToOneHashAndSavesAgainToTheSameBytes) {
  const i32 last = stages().back();
  s_game.progress = last;
  s_game.checkpoint = last;
  ss_map_revealed = 0;
  sandbox_scene_t scene;
  scene.level = LEVEL_SELECT;
  scene.vehicles = 1;
  scene.player_type = 6;
  scene.script_objects = true;
  scene.story_position = last;
  ASSERT_TRUE(sandbox_enter(scene));
  s_player_count = 1;
  s_game.checkpoint = last;
  const u32 base = sandbox_tick();
  sandbox_at(base + 350, [] { harness_key(INPUT_KEY_LEFT, true); });
  sandbox_at(base + 351, [] { harness_key(INPUT_KEY_LEFT, false); });
  replay_check(400, [base](u32 from, u32 to) { sandbox_play(base + from, base + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// Both maps, the heroes' stage's and the level select's, as their scripts
// make them: a node on the map for every stage start of the story, every link
// between them answered by one back, and every node reached from the first by
// keys over the stages' nodes alone.
TEST_F(LevelSelectMap, BothMapsHoldANodeForEveryStageStartAllReachedByKeys) {
  const i32 count = (i32)stages().size();
  for (const i32 level : {HALVEX, LEVEL_SELECT}) {
    SCOPED_TRACE(level);
    sandbox_scene_t scene;
    scene.level = level;
    scene.vehicles = 0;
    scene.player_type = 6;
    scene.script_objects = true;
    ASSERT_TRUE(sandbox_enter(scene));
    const auto links = [](i32 j) {
      const map_node_t& n = s_map_nodes[j];
      return std::vector<i32>{n.up, n.down, n.left, n.right};
    };
    std::vector<bool> reached((size_t)count, false);
    std::vector<i32> todo = {0};
    reached[0] = true;
    while (!todo.empty()) {
      const i32 j = todo.back();
      todo.pop_back();
      for (const i32 to : links(j)) {
        if (to < 0 || to >= count) continue;
        const std::vector<i32> back = links(to);
        EXPECT_NE(std::find(back.begin(), back.end(), j), back.end()) << "a key back from " << to << " to " << j;
        if (!reached[(size_t)to]) todo.push_back(to);
        reached[(size_t)to] = true;
      }
    }
    for (i32 j = 0; j < count; ++j) {
      const map_node_t& n = s_map_nodes[j];
      EXPECT_TRUE(n.x >= 0 && n.x < 640 && n.y >= 0 && n.y < 364) << "stage " << j + 1 << "'s node on the map";
      EXPECT_TRUE(reached[(size_t)j]) << "stage " << j + 1 << " reached by keys";
    }
  }
}

}  // namespace
