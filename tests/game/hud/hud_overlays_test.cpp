// The boss health bar, the found notice and the stage-time overlay on the
// recording backend: what each draws (counted in its render queue), its
// timing and the state it keeps.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "render2d/render_list.h"
#include "save/collectables.h"
#include "save/goals.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

namespace {

u32 queued(u32 queue) { return render_queue_get(queue)->count; }

class HudOverlays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_game.mode = GAME_MODE_COMBAT_TRAINING_PROMPT;
    hud_reset();
    s_hud_view.shown = 1;
    s_hud.shown_ticks = 1;
  }
  void TearDown() override { s_hud_speed_run = {}; }
};

// Draws one bar and answers how many commands it recorded.
u32 bar_draws(i32 boss, f32 health, u8 invulnerable = 0) {
  const u32 before = queued(HUD_QUEUE);
  hud_boss_bar_draw(boss, health, invulnerable);
  return queued(HUD_QUEUE) - before;
}

TEST_F(HudOverlays, BossBar) {
  EXPECT_EQ(s_hud.boss.boss_id, -1);
  EXPECT_EQ(s_hud.boss.y, 240.0f);
  EXPECT_EQ(bar_draws(14, 0.0f), 3u) << "the plate and the empty frame, no bar, no caps";
  EXPECT_EQ(s_hud.boss.name, sprite_find_by_name("hud/bosses/name_brannoc"));
  EXPECT_EQ(bar_draws(14, 0.5f), 6u);
  EXPECT_EQ(bar_draws(14, 2.5f), 6u) << "a fraction above 1 is a full bar";

  // A hit flashes four draws; a flash without a bar waits for the next draw.
  hud_boss_bar_flash();
  hud_update();
  EXPECT_EQ(s_hud.boss.flash, 4);
  for (i32 left : {3, 2, 1, 0, 0}) {
    bar_draws(14, 0.5f, 1);  // the grey look reloads nothing
    EXPECT_EQ(s_hud.boss.flash, left);
  }
  hud_boss_bar_flash();
  bar_draws(22, 0.5f);  // another boss: its sprites load, the flash ends
  EXPECT_EQ(s_hud.boss.flash, 0);
  EXPECT_EQ(s_hud.boss.name, sprite_find_by_name("hud/bosses/name_wattlor"));
  bar_draws(5, 0.5f);  // a number without a plate keeps the previous one
  EXPECT_EQ(s_hud.boss.name, sprite_find_by_name("hud/bosses/name_wattlor"));

  s_game.cutscene_freeze = 1;
  EXPECT_EQ(bar_draws(5, 0.5f), 0u);
  s_game.cutscene_freeze = 0;
  hud_reset();
  EXPECT_EQ(s_hud.boss.name, nullptr);
  EXPECT_EQ(bar_draws(7, 0.5f), 0u) << "no plate for the boss: nothing";
}

TEST_F(HudOverlays, ANoticeLasts210Ticks) {
  hud_found_notice_show(FOUND_NOTICE_COLLECTABLE, 4);
  EXPECT_EQ(s_hud.notice.slider, sprite_find_by_name("hud/slider_box"));
  const f32 hidden = s_hud.notice.start.x;
  EXPECT_LT(hidden, -200.0f);
  bool overshot = false;
  for (i32 t = 1; t <= 210; ++t) {
    hud_update();
    ASSERT_TRUE(s_hud.notice.active) << t;
    if (t < 30) overshot |= s_hud.notice.pos.x > s_hud.notice.target.x;
    if (t == 31) {
      EXPECT_EQ(s_hud.notice.state, (u32)HUD_NOTICE_HOLDING);
      EXPECT_EQ(s_hud.notice.pos.x, s_hud.notice.target.x) << "at its target after 30 ticks";
    }
    if (t == 121) {
      EXPECT_EQ(s_hud.notice.state, (u32)HUD_NOTICE_SLIDING_OUT);
    }
  }
  EXPECT_TRUE(overshot) << "the panel overshoots on its way in";
  EXPECT_LT(s_hud.notice.pos.x, hidden) << "it keeps moving left, off the screen";
  hud_update();
  EXPECT_FALSE(s_hud.notice.active);
  EXPECT_EQ(s_hud.notice.state, (u32)HUD_NOTICE_IDLE);
  const u32 before = queued(HUD_QUEUE);
  hud_update();
  EXPECT_EQ(queued(HUD_QUEUE), before) << "an idle notice draws nothing";
}

// The panel slides in as far as its longer text needs; a person's notice has
// the plain panel and no icon.
TEST_F(HudOverlays, ThePanelFollowsItsTexts) {
  auto target_for = [](i32 kind, i32 index) {
    hud_found_notice_show(kind, index);
    hud_update();
    return s_hud.notice.target.x;
  };
  const f32 short_name = target_for(FOUND_NOTICE_LOST_NPC, 1);  // "Tamsk"
  const f32 long_name = target_for(FOUND_NOTICE_LOST_NPC, 2);   // "Ms. Hennow"
  EXPECT_EQ(long_name, (f32)(font_measure_text_by_index(HUD_FONT_HINTS, "Ms. Hennow") - 190));
  EXPECT_GT(long_name, short_name);
  EXPECT_EQ(s_hud.notice.slider, sprite_find_by_name("hud/slider"));

  // Commands of one tick: the panel, two texts with their shadows, and for a memory the icon and its shadow.
  u32 before = queued(HUD_QUEUE);
  hud_update();
  const u32 person = queued(HUD_QUEUE) - before;
  hud_found_notice_show(FOUND_NOTICE_COLLECTABLE, 0);
  hud_update();
  before = queued(HUD_QUEUE);
  hud_update();
  EXPECT_EQ(queued(HUD_QUEUE) - before, person + 2);

  // A find outside the tables shows nothing.
  hud_reset();
  hud_found_notice_show(FOUND_NOTICE_LOST_NPC, 4);
  hud_found_notice_show(3, 0);
  EXPECT_FALSE(s_hud.notice.active);
}

// The overlay's texts of this frame, with their colours.
struct overlay_text_t {
  std::string text;
  u32 colour;
};
std::vector<overlay_text_t> overlay_texts() {
  std::vector<overlay_text_t> out;
  const ui_ctx_t* ui = s_hud.overlay_ui;
  for (u32 i = 0; i < ui->count; ++i) {
    const ui_element_t& e = ui->elements[i];
    if (e.kind == UI_KIND_TEXT && e.data) out.push_back({((const ui_text_data_t*)e.data)->text, e.color});
  }
  return out;
}

TEST_F(HudOverlays, TheStageTimeOverlay) {
  ASSERT_NE(s_hud.overlay_ui, nullptr);
  const struct {
    u32 mode;
    u8 speed_run;
    bool shows;
  } rows[] = {{GAME_MODE_BRAWLER, 0, false}, {GAME_MODE_BRAWLER, 1, true}, {GAME_MODE_VEHICLE, 1, true},
              {GAME_MODE_COMBAT_TRAINING_PROMPT, 1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    s_game.mode = row.mode;
    s_hud_speed_run.active = row.speed_run;
    const u32 before = queued(HUD_OVERLAY_QUEUE);
    hud_stage_time_overlay();
    EXPECT_EQ(queued(HUD_OVERLAY_QUEUE) > before, row.shows);
  }

  // Stage 1's best is 1000 frames; this run finished it in 1500 and plays a later stage.
  s_game.mode = GAME_MODE_BRAWLER;
  s_hud_speed_run.active = 1;
  s_game_time = 1000;
  speedrun_record_stage(1);
  ASSERT_EQ(speedrun_get_best_time(1), 1000);
  s_hud_speed_run.splits[1] = 1500;
  i32 later = -1;
  for (i32 position = 0; position < (i32)s_game.story_length && later < 0; ++position) {
    if (level_stage_number(position) >= 2) later = position;
  }
  ASSERT_GE(later, 0) << "the story has a second stage";
  s_game.progress_max = later;
  const i32 reached = level_stage_number(later);
  hud_stage_time_overlay();
  std::vector<overlay_text_t> texts = overlay_texts();
  // The difficulty, the run's time, then per stage its number and best, latest first.
  ASSERT_GE(texts.size(), 2u + (size_t)reached);
  EXPECT_EQ(texts[1].text, "0:16.6");
  bool behind = false;
  for (const auto& t : texts) behind |= t.text == "-0:08.3" && t.colour == 0xFF0000FFu;
  EXPECT_TRUE(behind) << "a split slower than its best shows the difference in red";

  // A split that beats its best shows none.
  s_hud_speed_run.splits[1] = 900;
  hud_stage_time_overlay();
  for (const auto& t : overlay_texts()) EXPECT_NE(t.text[0], '-') << t.text;
}

}  // namespace
