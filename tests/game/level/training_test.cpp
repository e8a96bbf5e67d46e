// The combat-training stage played through the real game: the driver waits
// for every present player, runs its intro, counts each lesson's checks, holds
// the meters, sweeps the danger zone once per pass, refuses a sixth emitter,
// draws nothing for a bad step or no panels, and ends in the story or the
// main menu; its state streams back byte for byte and replays to one hash.
#include <vector>

#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "render2d/render_list.h"
#include "hud/hud_state.h"
#include "level_fixture.h"
#include "props/training.h"
#include "state/game_serialize.h"

namespace {

class Training : public LevelFile {
 public:
  // The training stage entered through the mode switch, slot 0 on the keyboard.
  static void enter_training() {
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD, 0);
    s_game.player_input_active = 1;
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }

  static prop_t* driver() { return prop_find_training_driver(); }
  static prop_training_data_t& data() { return driver()->behavior_data.training; }
  static hero_t* hero(i32 slot) { return s_hero_pool.lookup(s_players[slot].hero); }

  // Ticks until the running cutscene ends, at most `limit`.
  static void finish_cutscene(i32 limit = 2000) {
    for (i32 t = 0; t < limit && s_cutscene.active; ++t) harness_ticks(1);
    ASSERT_FALSE(s_cutscene.active);
  }

  // The intro played and the lessons running.
  static void to_lessons() {
    enter_training();
    ASSERT_NE(driver(), nullptr);
    for (i32 t = 0; t < 200 && driver()->behavior_state != 1; ++t) {
      harness_ticks(1);
      if (s_cutscene.active) finish_cutscene();
    }
    ASSERT_EQ(driver()->behavior_state, 1u);
  }

  // Every hero's checks full and ticks until the step changes; the ticks taken.
  static i32 complete_step() {
    const i32 step = data().step;
    s_hero_pool.walk([](hero_t* h) { h->tutorial_checks = 3; });
    for (i32 t = 1; t <= 200; ++t) {
      harness_ticks(1);
      if (data().step != step || driver()->behavior_state != 1) return t;
    }
    return -1;
  }

  static std::vector<u8> state_bytes() { return harness_state_bytes(); }
  static void load(const std::vector<u8>& bytes) { ASSERT_TRUE(game_state_load(bytes.data(), (i32)bytes.size())); }
};

TEST_F(Training, TheStageIsOneScreenWithTheDriverAndNoFight) {
  enter_training();
  EXPECT_EQ(s_background.stage_width, 480.0f);
  ASSERT_NE(driver(), nullptr);
  EXPECT_EQ(live_enemies(), 0u);
  EXPECT_EQ(s_level.encounter_count, 0u);
  harness_ticks(1);
  EXPECT_EQ(driver()->special_kind, (u32)PROP_SPECIAL_TRAINING_DRIVER);
  EXPECT_EQ(data().sweep_x, -1.0f);
  EXPECT_EQ(data().step, 0);
}

TEST_F(Training, AnUnjoinedDeviceHoldsTheIntro) {
  enter_training();
  s_players[1].device = 0;  // a pad that has not joined
  s_players[1].joined = 0;
  harness_ticks(200);
  EXPECT_FALSE(s_cutscene.active);
  EXPECT_EQ(driver()->behavior_state, 0u);
  EXPECT_LE(driver()->frames_alive, 2u);
  s_players[1].device = PLAYER_DEVICE_NONE;
  harness_ticks(70);
  EXPECT_TRUE(s_cutscene.active) << "the intro comes once nobody waits";
}

TEST_F(Training, AStepChangesOnTheSixtySecondTickAfterEveryHeroIsDone) {
  to_lessons();
  ASSERT_EQ(data().step, 0);
  hero(0)->tutorial_checks = 2;
  harness_ticks(100);
  EXPECT_EQ(data().step, 0) << "two checks hold the step";
  EXPECT_EQ(data().show_timer, 60);
  EXPECT_EQ(complete_step(), 62);
  EXPECT_EQ(data().step, 1);
  EXPECT_EQ(hero(0)->tutorial_checks, 0) << "progress starts again";
  EXPECT_EQ(data().show_timer, 0);
}

TEST_F(Training, MetersStayEmptyUntilTheLastLessonFillsThem) {
  to_lessons();
  for (i32 step = 0; step < 7; ++step) {
    player_set_super(0, 150.0f);
    harness_ticks(1);
    EXPECT_EQ(player_get_super(0), 0.0f) << "lesson " << step;
    if (s_cutscene.active) finish_cutscene();
    ASSERT_GT(complete_step(), 0) << step;
    if (s_cutscene.active && data().step != 7) finish_cutscene();
  }
  ASSERT_EQ(data().step, 7);
  ASSERT_TRUE(s_cutscene.active);
  EXPECT_STREQ(s_cutscene.name, "cs_training_3");
  finish_cutscene();
  EXPECT_EQ(player_get_super(0), 200.0f);
  harness_ticks(5);
  EXPECT_GT(player_get_super(0), 0.0f) << "the last lesson keeps the meter";
}

TEST_F(Training, TheDangerZoneSweepsAndStrikesEachHeroOncePerPass) {
  to_lessons();
  training_danger_zone_start();
  EXPECT_EQ(data().sweep_x, 0.0f);
  EXPECT_EQ(driver()->emitter_count, 1);
  hero_t* h = hero(0);
  // A hero on the zone's floor trace at x 100: the line from (s, 155) to (s x 980 / 480 - 250, 270).
  i32 strikes = 0;
  f32 last = -1.0f;
  for (i32 t = 0; t < 480; ++t) {
    h->actor.pos = vec3{100.0f, 0.0f, 200.0f};
    h->actor.hit_in.active = 0;
    const f32 before = data().sweep_x;
    prop_t* d = driver();
    training_danger_zone_update(d);
    if (h->actor.hit_in.active) ++strikes, last = before;
    if (data().sweep_x < before) {
      EXPECT_EQ(data().sweep_x, 0.0f) << "the sweep restarts at the left edge";
      EXPECT_EQ(d->actor.attack.hit_count, 0u);
      EXPECT_EQ(strikes, 1) << "one strike in the first pass";
    }
  }
  EXPECT_EQ(strikes, 2) << "once a pass over two passes";
  EXPECT_GE(last, 0.0f);
  EXPECT_EQ(h->actor.hit_in.damage, 0.0f);
}

// The zone sweeps over a hero standing in its path as the stage plays: it
// knocks him down and leaves him 60 ticks in which nothing can hit him.
TEST_F(Training, AHeroTheZoneKnocksDownIsSparedSixtyTicks) {
  to_lessons();
  training_danger_zone_start();
  hero_t* h = hero(0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->state, HERO_STATE_IDLE);
  i32 t = 0;
  for (; t < 400 && h->state != HERO_STATE_KNOCKDOWN; ++t) harness_ticks(1);
  ASSERT_EQ(h->state, HERO_STATE_KNOCKDOWN) << "the sweep reached the hero";
  EXPECT_EQ(h->actor.invuln_timer, 60);
  EXPECT_EQ(player_get_health(0), 100.0f) << "the zone does not hurt";
}

TEST_F(Training, GuardsASixthEmitterNoPanelsAndABadStep) {
  to_lessons();
  prop_t* d = driver();
  for (i32 i = 0; i < 5; ++i) ASSERT_TRUE(prop_emitter_append(d, 0, 0.0f, 0, 0));
  training_danger_zone_start();
  EXPECT_EQ(d->emitter_count, 5) << "a sixth emitter is refused";
  EXPECT_EQ(data().sweep_x, 0.0f);
  render_list_t* hud = render_queue_get(HUD_QUEUE);
  render_list_clear(hud);
  training_draw_checkboxes();
  training_draw_move_prompt(0);
  ASSERT_GT(hud->count, 0u) << "a panel's boxes and the prompt";
  render_list_clear(hud);
  s_hud.hud_frame_count = 0;
  training_draw_checkboxes();  // no panels: no boxes, no division
  for (i32 step : {-1, 8, 1 << 30}) training_draw_move_prompt(step);
  EXPECT_EQ(hud->count, 0u);
  data().step = 99;  // as a bad stream could leave it
  harness_ticks(3);
  SUCCEED();
}

TEST_F(Training, TheHologramsAppearWithTheLessonAndVanishOnceItIsDone) {
  to_lessons();
  for (i32 step = 0; step < 3; ++step) {
    if (s_cutscene.active) finish_cutscene();
    ASSERT_GT(complete_step(), 0) << step;
  }
  ASSERT_EQ(data().step, 3);
  finish_cutscene();  // its end brings the two holograms out
  const i32 type = prop_type_find("tutorial_enemy_hologram");
  auto hologram = [type]() -> const prop_t* {
    const prop_t* found = nullptr;
    s_prop_pool.walk([&](prop_t* p) {
      if (p->type_index == type && !found) found = p;
    });
    return found;
  };
  ASSERT_NE(hologram(), nullptr);
  // Appearing: hidden for the first 15 ticks of the lesson, then shown strongly interlaced, settling by 60.
  f32 settling = -1.0f;
  for (i32 t = 0; t < 70; ++t) {
    harness_ticks(1);
    const i32 shown = data().show_timer;
    const u32 opacity = hologram()->actor.colour >> 24;
    if (shown <= 13) { EXPECT_EQ(opacity, 0u) << shown; }
    if (shown >= 17) { EXPECT_EQ(opacity, 255u) << shown; }
    if (shown == 20) settling = hologram()->actor.interlace;
  }
  EXPECT_GT(settling, 5.0f);
  EXPECT_EQ(hologram()->actor.interlace, 0.0f) << "settled";
  // Vanishing: shown while the interlace grows over 45 ticks, then hidden until the next lesson.
  s_hero_pool.walk([](hero_t* h) { h->tutorial_checks = 3; });
  f32 growing = -1.0f;
  for (i32 t = 0; t < 60; ++t) {
    harness_ticks(1);
    const i32 done = data().done_timer;
    const u32 opacity = hologram()->actor.colour >> 24;
    if (done >= 2 && done <= 44) { EXPECT_EQ(opacity, 255u) << done; }
    if (done >= 47) { EXPECT_EQ(opacity, 0u) << done; }
    if (done == 30) growing = hologram()->actor.interlace;
  }
  EXPECT_GT(growing, 0.5f);
  EXPECT_LT(growing, 15.0f);
}

TEST_F(Training, TheEndContinuesTheStoryOrReturnsToTheMainMenu) {
  for (const u32 from : {(u32)GAME_MODE_MAIN_MENU, (u32)GAME_MODE_BONUS}) {
    SetUp();
    to_lessons();
    s_game.transition_from_mode = from;  // the mode the training was entered from
    s_game.show_tutorial_prompt = 1;
    data().step = 7;
    ASSERT_GT(complete_step(), 0);
    EXPECT_EQ(driver()->behavior_state, 2u);
    EXPECT_STREQ(s_cutscene.name, "cs_training_4");
    finish_cutscene();
    for (i32 t = 0; t < 400 && s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == LEVEL_BRAWLER_TUTORIAL;
         ++t) {
      harness_ticks(1);
    }
    EXPECT_EQ(s_game.show_tutorial_prompt, 0);
    if (from == GAME_MODE_BONUS) {
      EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_MAIN_MENU);
    } else {
      EXPECT_NE(s_game.transition_to_mode, (u32)GAME_MODE_MAIN_MENU) << "the story goes on";
    }
    TearDown();
  }
}

TEST_F(Training, MidSweepAndLessonFiveStreamBackAndReplay) {
  to_lessons();
  for (i32 step = 0; step < 2; ++step) {
    ASSERT_GT(complete_step(), 0);
  }
  finish_cutscene();  // the danger zone starts
  harness_ticks(30);
  ASSERT_GT(data().sweep_x, 0.0f);
  const std::vector<u8> mid_sweep = state_bytes();
  load(mid_sweep);
  EXPECT_EQ(state_bytes(), mid_sweep);
  const u32 a = harness_state_hash();
  harness_ticks(90);
  const u32 after = harness_state_hash();
  load(mid_sweep);
  EXPECT_EQ(harness_state_hash(), a);
  harness_ticks(90);
  EXPECT_EQ(harness_state_hash(), after) << "the same inputs from the same state";
}

}  // namespace
