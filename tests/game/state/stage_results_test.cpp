// The level's completion and the results screen: times and ranks, the goals
// booked and revealed, the guard after a close, the accept presses, slow
// motion, the close and its callback, and the record in the state stream.
#include <gtest/gtest.h>

#include <string.h>

#include "../save/save_fixture.h"
#include "../save/story_table.h"
#include "harness.h"
#include "hud/hud.h"
#include "players/players.h"
#include "save/goals.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "fx/fx_shapes.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "state/time_format.h"
#include "ui/ui.h"

namespace {

// In frames: 5400 at 60 a second is 1:30. The ROOFTOPS row carries it as its S-rank time, so a run
// of exactly SRANK frames still earns the S and SRANK + 1 misses it.
const u32 SRANK = 5400;

// Drives the results screen by calling results_update directly, so one call is one frame of the
// screen and no other part of the game advances with it. A test completes the level, steps frames,
// presses accept and reads s_results, the players and the save slot. That state is global, so
// SetUp and TearDown both reset it.
class StageResults : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // Owned by the fixture and deleted in TearDown. The order of the rows matters: progress 2
    // picks the third one, and the next row marked "C" is level 3, where the checkpoint moves on
    // completion.
    table_ = new story_table_t({story_row("BRAWLER_LEVEL_QUESSA"), story_row("BRAWLER_LEVEL_CANYON", "S"),
                                story_row("BRAWLER_LEVEL_ROOFTOPS", "GC", SRANK), story_row("BRAWLER_LEVEL_DEMO_END", "C"),
                                story_row("BRAWLER_LEVEL_AMUSEMENT_PARK", "S")});
    s_game.save_slot = 0;
    s_game.progress = 2;
    s_game.checkpoint = 1;
    s_game.time_scale = 1.0f;
    results_reset();
    // The guard counts in state_frames. Filling it here, after the reset, lets the first
    // completion through at once instead of being ignored.
    s_results.state_frames = RESULTS_GUARD_FRAMES;
    players_reset();
    s_players[0].joined = 1;
    s_players[0].lives = 2;
    s_player_count = 1;
    stage_goals_refresh();
  }
  void TearDown() override {
    results_reset();
    s_game.level_completed = 0;
    delete table_;
    SaveTest::TearDown();
  }

  // The stage time goes in before the call because the completion takes its rank and best time
  // from it.
  void complete(u32 stage_time) {
    s_game.stage_time = stage_time;
    level_complete_request_t r;
    level_complete_request_init(&r);
    level_complete(&r);
  }
  void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) results_update();
  }
  // The press lasts a single update, and that update is itself a frame: frames(59) and then
  // accept() makes 60 frames.
  void accept() {
    s_players[0].accept_pressed = 1;
    results_update();
    s_players[0].accept_pressed = 0;
  }

  story_table_t* table_ = nullptr;
};

TEST(StageTimes, FormatAsMinutesOrHours) {
  // Tenths are cut, not rounded: 59 frames are 9.83 tenths and print as 0.9. Hours appear from 60
  // * 3600 = 216000 frames on.
  struct row_t {
    i32 frames;
    const char* text;
  } rows[] = {{0, "0:00.0"},       {59, "0:00.9"},         {3599, "0:59.9"},
              {3600, "1:00.0"},    {215999, "59:59.9"},    {216000, "1:00:00.0"}};
  for (const row_t& row : rows) {
    char text[32];
    time_format_frames(row.frames, text, sizeof text);
    EXPECT_STREQ(text, row.text) << row.frames;
  }
  // A size of 0 writes nothing, not even a terminator. With 5 bytes, "1:00.0" is cut to four
  // characters and its zero.
  char small[5] = "xxxx";
  time_format_frames(3600, small, 0);
  EXPECT_STREQ(small, "xxxx");
  time_format_frames(3600, small, sizeof small);
  EXPECT_STREQ(small, "1:00");
}

// The rank goes by the frames over the S-rank time. Both outer limits are inclusive: 0 over is
// still S and 5400 over is still C, while one frame more drops a rank.
TEST(StageTimes, RankFromTheSRankTime) {
  const u32 r = 4000;
  EXPECT_STREQ(results_rank_name(r, r), "hud/tally/rank_s");
  EXPECT_STREQ(results_rank_name(r + 1, r), "hud/tally/rank_a");
  EXPECT_STREQ(results_rank_name(r + 3600, r), "hud/tally/rank_b");
  EXPECT_STREQ(results_rank_name(r + 5400, r), "hud/tally/rank_c");
  EXPECT_STREQ(results_rank_name(r + 5401, r), "hud/tally/rank_d");
}

TEST_F(StageResults, CompletionBooksProgressGoalsAndRank) {
  s_hud_view.shown = 1;
  // Being out with no lives does not cost the no-death goal below: that goal goes by the stage's
  // death count, which this test leaves alone.
  s_players[0].out = 1;
  s_players[0].lives = 0;
  complete(SRANK);
  EXPECT_EQ(s_results.state, RESULTS_OPENING);
  EXPECT_EQ(s_game.level_completed, 1);
  EXPECT_EQ(s_hud_view.shown, 0);
  EXPECT_EQ(s_players[0].lives, 2);
  EXPECT_EQ(s_players[0].out, 0);
  EXPECT_EQ(s_game.checkpoint, 3);  // the next checkpoint level
  EXPECT_EQ(s_game.progress_max, 3);
  // The save calls take the slot and the stage number: the level at progress 2 is booked as stage
  // 1.
  EXPECT_EQ(stage_get_best_time(0, 1), (i32)SRANK);
  EXPECT_TRUE(stage_get_no_death(0, 1));
  // Checked first, since two failed lookups would both be null and compare equal.
  ASSERT_NE(s_results.rank_sprite, nullptr);
  EXPECT_EQ(s_results.rank_sprite, sprite_find_by_name("hud/tally/rank_s"));

  // A slower run later keeps the better time.
  results_reset();
  s_results.state_frames = RESULTS_GUARD_FRAMES;
  complete(SRANK + 9000);
  EXPECT_EQ(stage_get_best_time(0, 1), (i32)SRANK);
  EXPECT_EQ(s_results.rank_sprite, sprite_find_by_name("hud/tally/rank_d"));
}

TEST_F(StageResults, NewGoalsTickAfterTheirRevealDelays) {
  struct row_t {
    bool no_death_before, srank_before, died, fast;
    // Delays in frames: each newly reached goal takes the next step of 60. A 0 means there is
    // nothing to wait for, either because the goal was reached before or because it was missed.
    i32 reveal_no_death, reveal_srank;
  } rows[] = {
      {false, false, false, true, 60, 120},  // both new: one after the other
      {false, false, true, true, 0, 60},     // only the S rank is new: it comes first
      {false, false, false, false, 60, 0},
      {true, false, false, true, 0, 60},     // reached in an earlier run: ticked at once
      {true, true, false, true, 0, 0},
      {false, false, true, false, 0, 0},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.no_death_before << row.srank_before << row.died << row.fast);
    // Wipes what the row before has booked; otherwise its goals would count as reached in an
    // earlier run and get no delay.
    settings_write_defaults();
    if (row.no_death_before) stage_set_no_death(0, 1);
    if (row.srank_before) stage_set_best_time(0, 1, (i32)SRANK - 10);
    stage_goals_refresh();
    results_reset();
    s_results.state_frames = RESULTS_GUARD_FRAMES;
    s_players[0].stats_stage.deaths = row.died ? 1 : 0;
    complete(row.fast ? SRANK : SRANK + 1);
    EXPECT_EQ(s_results.reveal[0], row.reveal_no_death);
    EXPECT_EQ(s_results.reveal[1], row.reveal_srank);
    EXPECT_EQ(s_results.reveal[2], 0);  // the stage has no secrets
  }
}

// The colour of the text in the goals document's row `name`; 0 when the row is not there.
u32 goal_row_colour(const char* name) {
  const ui_ctx_t* ui = results_goals_document();
  if (!ui) return 0;
  for (u32 row = 0; row < ui->count; ++row) {
    if (strcmp(ui->elements[row].name, name) != 0) continue;
    // Takes the first text whose parent is this row, by index; elements of other kinds and text
    // nested deeper are passed over.
    for (u32 i = row + 1; i < ui->count; ++i) {
      const ui_element_t& e = ui->elements[i];
      if (e.parent == (i32)row && e.kind == UI_KIND_TEXT) return e.color;
    }
  }
  return 0;
}

TEST_F(StageResults, TheGoalsPanelIsADocumentWhoseRowsTickAfterTheirReveals) {
  fx_pools_reset();
  complete(SRANK);  // no death and the S rank, both new
  // With the delays counted from frame 160, the no-death row ticks at 160 + 60 = 220 and the S
  // rank at 160 + 120 = 280. The checks at frames 190, 230 and 290 fall on either side of both.
  frames(190);      // the panel shows from frame 160 on
  ASSERT_NE(results_goals_document(), nullptr);
  EXPECT_EQ(goal_row_colour("goal_no_death"), 0xFFC0C0C0u) << "its reveal still runs";
  EXPECT_EQ(goal_row_colour("goal_s_rank"), 0xFFC0C0C0u);
  EXPECT_EQ(goal_row_colour("goal_secrets"), 0u) << "a stage without secrets has no secrets row";
  EXPECT_EQ(s_circle_particle_pool.count, 0u);
  frames(40);
  EXPECT_EQ(goal_row_colour("goal_no_death"), 0xFF00C8FFu);
  EXPECT_EQ(goal_row_colour("goal_s_rank"), 0xFFC0C0C0u);
  EXPECT_EQ(s_circle_particle_pool.count, 1u) << "the ticking box bursts";
  frames(60);
  EXPECT_EQ(goal_row_colour("goal_s_rank"), 0xFF00C8FFu);
  EXPECT_GE(s_circle_particle_pool.count, 1u);
  fx_pools_reset();
}

TEST_F(StageResults, RunsThroughItsStatesAndCallsBackAfterTheFade) {
  // Static because the callback captures nothing and could not reach a local otherwise. It
  // outlives the test, so it is zeroed for a repeated run.
  static int done_calls;
  done_calls = 0;
  s_players[0].health = 20.0f;
  s_players[0].super = 150.0f;
  s_players[0].stats_stage.hits_landed = 12;
  s_game.stage_time = SRANK;
  level_complete_request_t r;
  level_complete_request_init(&r);
  r.on_done = [] { ++done_calls; };
  level_complete(&r);

  frames(60);
  EXPECT_EQ(s_results.state, RESULTS_OPENING);
  frames(1);
  EXPECT_EQ(s_results.state, RESULTS_TALLY);
  // The fade gains 2 a frame: 61 updates give 122, and it stops at 128.
  EXPECT_EQ(s_results.fade, 122u);
  frames(59);
  accept();  // state frame 60: too early
  EXPECT_EQ(s_results.state, RESULTS_TALLY);
  accept();
  EXPECT_EQ(s_results.state, RESULTS_RANK);
  EXPECT_EQ(s_results.fade, 128u);
  // The frame count starts over with the new state, so the rank stamp refuses an accept on its
  // 60th frame just as the tally did.
  frames(59);
  accept();
  EXPECT_EQ(s_results.state, RESULTS_RANK);
  accept();
  EXPECT_EQ(s_results.state, RESULTS_CLOSING);
  // Closing takes 64 frames, 128 down to 0 in steps of 2. The callback, the HUD's return and the
  // players' reset all come with the last one.
  frames(63);
  EXPECT_EQ(s_results.state, RESULTS_CLOSING);
  EXPECT_EQ(done_calls, 0);
  frames(1);
  EXPECT_EQ(s_results.state, RESULTS_OFF);
  EXPECT_EQ(done_calls, 1);
  EXPECT_EQ(s_game.level_completed, 0);
  EXPECT_EQ(s_hud_view.shown, 1);
  EXPECT_EQ(s_players[0].health, 100.0f);
  EXPECT_EQ(s_players[0].super, 0.0f);
  EXPECT_EQ(s_players[0].stats_stage.hits_landed, 0u);

  // The next completion waits 600 frames.
  complete(SRANK);
  EXPECT_EQ(s_results.state, RESULTS_OFF);
  frames(599);
  // A refused completion does not restart the wait: 599 frames and one more after it still add up
  // to 600.
  complete(SRANK);
  EXPECT_EQ(s_results.state, RESULTS_OFF);
  frames(1);
  complete(SRANK);
  EXPECT_EQ(s_results.state, RESULTS_OPENING);
}

TEST_F(StageResults, SlowMotionHoldsTheScreen) {
  complete(SRANK);
  frames(10);
  s_game.time_scale = 0.5f;
  results_state_t held = s_results;
  // Any number of updates at half speed leaves the record as it was; the screen stops rather than
  // running slower, and no frames are made up for afterwards.
  frames(100);
  EXPECT_EQ(s_results.anim_frames, held.anim_frames);
  EXPECT_EQ(s_results.state_frames, held.state_frames);
  EXPECT_EQ(s_results.fade, held.fade);
  EXPECT_EQ(s_results.state, RESULTS_OPENING);
  s_game.time_scale = 1.0f;
  frames(1);
  EXPECT_EQ(s_results.anim_frames, held.anim_frames + 1);
}

TEST_F(StageResults, ACloseFromTheVehicleModeAndAModeSwitch) {
  complete(SRANK);
  frames(5);
  results_close();
  EXPECT_EQ(s_results.state, RESULTS_CLOSING);
  EXPECT_EQ(s_results.state_frames, 0u);
  results_close();  // closing already: nothing changes
  EXPECT_EQ(s_results.state, RESULTS_CLOSING);

  results_reset();
  s_results.state_frames = RESULTS_GUARD_FRAMES;
  level_complete_request_t r;
  level_complete_request_init(&r);
  r.on_done = [] { FAIL() << "a mode switch forgets the callback"; };
  level_complete(&r);
  results_reset();
  EXPECT_FALSE(results_active());
  EXPECT_EQ(s_results.request.on_done, nullptr);
  // Far longer than a whole close, so a callback that was still held would have run by now.
  frames(700);
}

TEST_F(StageResults, SavedHalfWayLoadsBackToTheSameBytes) {
  s_players[0].stats_stage.hits_landed = 7;
  complete(SRANK + 2000);
  // The opening takes 61 of these frames and the tally 69, past its 60-frame wait, so a single
  // accept reaches the rank stamp.
  frames(130);
  accept();
  frames(5);
  ASSERT_EQ(s_results.state, RESULTS_RANK);
  std::vector<u8> first = harness_state_bytes();
  results_state_t before = s_results;
  // Clears the live record so that the values compared below can only come from the stream.
  results_reset();
  ASSERT_TRUE(game_state_load(first.data(), (i32)first.size()));
  EXPECT_EQ(s_results.state, before.state);
  EXPECT_EQ(s_results.anim_frames, before.anim_frames);
  EXPECT_EQ(s_results.rank_sprite, before.rank_sprite);
  EXPECT_EQ(harness_state_bytes(), first);

  // A results state or fade out of range refuses the whole stream.
  for (u32 bad : {5u, 200u}) {
    results_state_t saved = s_results;
    // The number also chooses the field: 5 lies past the last state, and 200 is above the fade's
    // top of 128.
    if (bad == 5u) s_results.state = bad;
    else s_results.fade = bad;
    std::vector<u8> broken = harness_state_bytes();
    // The stream is written from the live record, so the good values go back before the load; the
    // state check then shows that the refusal changed nothing.
    s_results = saved;
    EXPECT_FALSE(game_state_load(broken.data(), (i32)broken.size())) << bad;
    EXPECT_EQ(s_results.state, saved.state);
  }
}

}  // namespace
