// The frame row: its geometry for five and six frames, the hub slide's
// timeline out while nobody is choosing and back in when somebody joins, the
// meters, the activation frames and the go arrow.
#include <gtest/gtest.h>

#include <string.h>

#include "anim/anim.h"
#include "harness.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

class HudFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_game.mode = GAME_MODE_COMBAT_TRAINING_PROMPT;
    players_reset();
    hud_reset();
    s_hud_view.shown = 1;
    s_hud.shown_ticks = 1;
  }
};

TEST_F(HudFrames, FramePositionsShareTheWidth) {
  const struct {
    i32 unlocked, slot;
    f32 x;
  } rows[] = {{5, 0, 48.0f}, {5, 4, 432.0f}, {6, 0, 40.0f}, {6, 5, 440.0f}, {3, 1, 144.0f}, {9, 5, 440.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.unlocked << " unlocked, slot " << row.slot);
    s_game.num_unlocked_vigilors = row.unlocked;
    hud_reset();
    vec2 at = hud_player_frame_position(row.slot);
    EXPECT_EQ(at.x, row.x);
    EXPECT_EQ(at.y, 7.0f);
  }
}

TEST_F(HudFrames, HubSlideTimeline) {
  hud_set_hub_mode(1);
  hud_update();
  EXPECT_EQ(s_hud.slide_state, HUD_SLIDE_OUT);
  EXPECT_EQ(s_hud.slide_ticks, 1);
  for (i32 t = 1; t < 121; ++t) hud_update();
  EXPECT_EQ(s_hud.y, 7.0f);  // stays for 120 ticks
  hud_update();
  EXPECT_LT(s_hud.y, 7.0f);
  for (i32 t = 0; t < 19; ++t) hud_update();
  EXPECT_EQ(s_hud.slide_state, HUD_SLIDE_HIDDEN);
  EXPECT_EQ(s_hud.y, -30.0f);
  EXPECT_EQ(hud_player_frame_position(0).y, -30.0f);

  // Somebody joins: the row slides back down over 20 ticks.
  ASSERT_EQ(player_join(PLAYER_DEVICE_KEYBOARD), 0);
  hud_update();
  EXPECT_EQ(s_hud.slide_state, HUD_SLIDE_IN);
  for (i32 t = 1; t < 20; ++t) {
    EXPECT_EQ(s_hud.slide_state, HUD_SLIDE_IN) << t;
    hud_update();
  }
  hud_update();
  EXPECT_EQ(s_hud.slide_state, HUD_SLIDE_SHOWN);
  EXPECT_EQ(s_hud.y, 7.0f);

  // Without the hub the row stays where it is.
  hud_set_hub_mode(0);
  s_players[0].joined = 1;
  for (i32 t = 0; t < 200; ++t) hud_update();
  EXPECT_EQ(s_hud.slide_state, HUD_SLIDE_SHOWN);
  EXPECT_EQ(s_hud.y, 7.0f);
}

// A joined slot's displayed meters: health one unit per tick with at least one
// segment while alive, the super meter two per tick, held while full.
TEST_F(HudFrames, MetersCatchUpWithTheSlot) {
  ASSERT_EQ(player_join(PLAYER_DEVICE_KEYBOARD), 0);
  s_players[0].joined = 1;
  s_players[0].health = 1.0f;
  hud_update();
  EXPECT_EQ(s_hud.shown_health[0], 1.0f);
  EXPECT_EQ(hud_health_segments(0), 1);
  s_players[0].health = 55.0f;
  for (i32 t = 0; t < 40; ++t) hud_update();
  EXPECT_EQ(s_hud.shown_health[0], 41.0f);
  for (i32 t = 0; t < 40; ++t) hud_update();
  EXPECT_EQ(s_hud.shown_health[0], 55.0f);
  EXPECT_EQ(hud_health_segments(0), 5);
  s_players[0].health = 0.0f;
  s_hud.shown_health[0] = 0.0f;
  EXPECT_EQ(hud_health_segments(0), 0);

  s_players[0].super = 7.0f;
  for (i32 t = 0; t < 3; ++t) hud_update();
  EXPECT_EQ(s_hud.shown_super[0], 6.0f);
  hud_update();
  EXPECT_EQ(s_hud.shown_super[0], 7.0f);
  s_players[0].super = 200.0f;
  const u32 rng = s_game.rng_state;
  s_game.frame = 8;
  hud_update();
  EXPECT_EQ(s_hud.shown_super[0], 7.0f);   // held while full
  EXPECT_NE(s_game.rng_state, rng);         // the sparks draw their numbers
}

TEST_F(HudFrames, ActivationFramesAndLivesFlash) {
  ASSERT_EQ(player_join(0), 0);
  player_set_joined(0, 1);
  for (u32 t = 0; t < 30; ++t) {
    s_game.frame = t;
    hud_update();
  }
  EXPECT_EQ(s_hud.activation_frame[0], 7);
  player_set_lives(0, 1);
  EXPECT_EQ(s_hud.lives_flash[0], (i32)PLAYER_LIVES_FLASH_TICKS);
  for (i32 t = 0; t < 200; ++t) hud_update();
  EXPECT_EQ(s_hud.lives_flash[0], 0);
}

// The go arrow in brawler play: its animation steps a tick at a time while
// the stage's count runs down; its one command tag is active on one tick of
// the loop, and a missing animation still counts down.
TEST_F(HudFrames, GoArrow) {
  ASSERT_GE(s_hud.go_anim, 0);
  ASSERT_EQ(s_hud.go_anim_length, 30u);
  i32 command_ticks = 0, other_tags = 0;
  for (u32 t = 0; t < s_hud.go_anim_length; ++t) {
    for (u16 n = 0; n < anim_count_markers(s_hud.go_anim, t, ANIM_MARKER_TAG); ++n) {
      const char* tag = anim_get_tag(s_hud.go_anim, t, n)->name;
      if (strchr(tag, '(') && strchr(tag, ')')) {
        ++command_ticks;
      } else {
        ++other_tags;
      }
    }
  }
  EXPECT_EQ(command_ticks, 1);
  EXPECT_GT(other_tags, 0) << "a tag that is no command";

  s_game.mode = GAME_MODE_BRAWLER;
  s_hud.go_ticks = 40;
  for (i32 t = 0; t < 40; ++t) hud_update();
  EXPECT_EQ(s_hud.go_ticks, 0);
  EXPECT_EQ(s_hud.go_anim_tick, 10u);
  hud_update();
  EXPECT_EQ(s_hud.go_anim_tick, 10u) << "no go arrow, no step";

  s_hud.go_anim = -1;
  s_hud.go_anim_length = 0;
  s_hud.go_anim_tick = 0;
  s_hud.go_ticks = 5;
  for (i32 t = 0; t < 5; ++t) hud_update();
  EXPECT_EQ(s_hud.go_ticks, 0);
  EXPECT_EQ(s_hud.go_anim_tick, 0u);
}

}  // namespace
