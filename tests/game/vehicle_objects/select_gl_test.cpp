// The hero select and the level-select map on OpenGL: the heroes on their
// stage with two players' number plates over the heroes they point at, and
// the map zoomed over the whole screen with its nodes and the information
// box of the stage under the cursor.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "level/level_table.h"
#include "opt/locale/locale.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "shell/game_init.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

enum : i32 { SELECT = 18, MAP = 243 };

// The number plates: player 1's red, player 2's blue.
bool is_red_plate(u32 c) { return red(c) > 200 && green(c) < 90 && blue(c) < 80; }
bool is_blue_plate(u32 c) { return red(c) < 120 && green(c) < 120 && blue(c) > 200; }
// The map's green and its dark grid.
bool is_map(u32 c) { return green(c) > 80 && green(c) < 130 && red(c) < 70 && blue(c) < 90; }
// The node under the cursor, yellow.
bool is_node(u32 c) { return red(c) > 230 && green(c) > 200 && blue(c) < 90; }
// The goal rows' empty boxes, dark grey.
bool is_checkbox(u32 c) {
  return red(c) > 30 && red(c) < 55 && green(c) > 30 && green(c) < 55 && blue(c) > 30 && blue(c) < 55;
}
// The stage's texts, white.
bool is_text(u32 c) { return red(c) > 240 && green(c) > 240 && blue(c) > 240; }

class SelectGl : public VehicleScenePictures {
 protected:
  void SetUp() override {
    VehicleScenePictures::SetUp();
    players_reset();
    for (i32 k = 0; k < 2; ++k) {
      s_players[k].device = k == 0 ? PLAYER_DEVICE_KEYBOARD : 0;
      s_players[k].health = 100;
    }
    s_player_count = 2;
    heroes_ = s_game.num_unlocked_vigilors;
    s_game.num_unlocked_vigilors = 5;
  }
  void TearDown() override {
    players_reset();
    s_game.num_unlocked_vigilors = heroes_;
    s_game.progress = progress_;
    s_game.progress_max = progress_max_;
    s_game.checkpoint = checkpoint_;
    VehicleScenePictures::TearDown();
  }
  // The map of five stages, zoomed over the whole screen with the checkpoint
  // at story position 22, its last path drawn.
  static void open_map() {
    s_game.checkpoint = 22;
    for (i32 j = 0; j < 5; ++j) {
      const f32 xs[5] = {240, 240, 240, 140, 340}, ys[5] = {135, 70, 200, 135, 135};
      const i32 links[5][4] = {{1, 2, 3, 4}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, 0}, {-1, -1, 0, -1}};
      s_map_nodes[j] = map_node_t{xs[j], ys[j], links[j][0], links[j][1], links[j][2], links[j][3], 0};
    }
    ss_map_revealed = 4;
    ss_map_line_progress = 0;
    mobj_clear_all();
    const i32 select = mobj_spawn(SELECT, 0, 0, 0, 0, 0, 0, 0, 1);
    mobj_spawn(MAP, 0, 800, 4850, 0, 800, 4850, 0, 1);
    walk(1);
    s_mobj[select].state = 3;
    s_mcam[0] = mcam_t{};
    s_mcam[0].x = 800, s_mcam[0].y = 4913, s_mcam[0].z = -92, s_mcam[0].pitch = -58;
    walk(200);
  }
  i32 heroes_ = 5;
  i32 progress_ = s_game.progress, progress_max_ = s_game.progress_max, checkpoint_ = s_game.checkpoint;
};

TEST_F(SelectGl, TheMapFillsTheScreenWithTheStageUnderTheCursorInItsBox) {
  s_game.progress = 22;
  open_map();
  ASSERT_EQ(ss_map_zoom, 1.0f);
  harness_picture_t p = picture("vehicle_level_select_map");
  EXPECT_GT(harness_picture_count(p, 8, 8, 472, 262, is_map), 40000) << "the map over the whole screen";
  // The cursor on the stage before the checkpoint's, node 3 at (140, 135); the scroll stays at 0.
  EXPECT_GT(harness_picture_count(p, 148 - 6, 143 - 6, 148 + 6, 143 + 6, is_node), 20);
  EXPECT_GT(harness_picture_count(p, 145, 195, 156, 206, is_checkbox), 20) << "the first goal row's box";
  EXPECT_GT(harness_picture_count(p, 150, 240, 330, 265, is_text), 40) << "the stage's title below";
}

// The map once the arcade is open, in every language the game ships: the
// stage's title takes the bottom line alone and the arcade's hint shows whole
// in the top left corner, nothing cut at the screen's bottom edge.
TEST_F(SelectGl, TheMapsTextsStayInsideTheScreenInEveryLanguage) {
  const u8* english = s_locale->language;
  for (const char* language : {"en-us", "ja-jp", "zh-tw"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(locale_find_language(language, 0)) << "the game's strings hold the language";
    locale_set_language(language);
    // The palace, past the second hub: the arcade is open.
    s_game.progress = s_game.progress_max = level_story_position(&s_level_table, "BRAWLER_LEVEL_QUESSA_FINAL");
    open_map();
    ASSERT_EQ(ss_map_zoom, 1.0f);
    harness_picture_t p = picture((std::string("vehicle_level_select_map_texts_") + language).c_str());
    EXPECT_GT(harness_picture_count(p, 8, 240, 473, 268, is_text), 100) << "the stage's title at the bottom";
    EXPECT_EQ(harness_picture_count(p, 0, 268, 480, 270, is_text), 0) << "nothing cut at the bottom edge";
    EXPECT_GT(harness_picture_count(p, 8, 40, 240, 62, is_text), 100) << "the arcade's hint, whole, at the top left";
  }
  s_locale->language = english;
  locale_set_language("en-us");
}

// The heroes' stage as the game draws it, reached through the sandbox on level 5.
class HeroSelectGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    sandbox_scene_t scene;
    scene.level = 5;
    scene.vehicles = 0;
    scene.player_type = 6;
    scene.script_objects = true;
    s_game.checkpoint = 0;  // a new story
    ASSERT_TRUE(sandbox_enter(scene));
    heroes_ = s_game.num_unlocked_vigilors;
    s_game.num_unlocked_vigilors = 5;
    s_game.join_allowed = 1;
  }
  void TearDown() override {
    harness_key(INPUT_KEY_ENTER, false);
    harness_key(INPUT_KEY_LEFT, false);
    if (pad_ >= 0) harness_pad_unplug(pad_);
    players_reset();
    s_game.num_unlocked_vigilors = heroes_;
    harness_reset_game();
  }
  static void tap(u32 key) {
    harness_key(key, true);
    harness_key(key, false);
    sandbox_run(2);
  }
  i32 heroes_ = 5;
  i32 pad_ = -1;
};

TEST_F(HeroSelectGl, TheHeroesWithTwoPlayersPlates) {
  tap(INPUT_KEY_ENTER);  // player 1 drops in on the red hero in the middle
  pad_ = harness_pad_plug();
  ASSERT_GE(pad_, 0);
  harness_pad(pad_, 1u << INPUT_BUTTON_A, 0, 0);
  sandbox_run(1);
  harness_pad(pad_, 0, 0, 0);
  sandbox_run(1);
  ASSERT_EQ(players_get_count(), 2u);
  tap(INPUT_KEY_LEFT);  // player 1 on the blue hero; player 2 stays on pink at the left end
  sandbox_run(120);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_hero_select");
  ASSERT_EQ(p.width, 960);
  for (i32 k = 0; k < 2; ++k) {
    const i32 x = (i32)select_marker_pos[k].x, y = (i32)select_marker_pos[k].y;
    ASSERT_TRUE(x > 10 && x < 470 && y > 10 && y < 260) << "plate " << k << " at " << x << ", " << y;
    EXPECT_GT(harness_picture_count(p, x - 6, y - 4, x + 6, y + 4, k == 0 ? is_red_plate : is_blue_plate), 20)
        << "player " << k + 1 << "'s plate";
  }
  EXPECT_LT(select_marker_pos[1].x, select_marker_pos[0].x) << "pink stands left of blue";
}

}  // namespace
