// The rollercoaster's rides through the running game: the first visit from a
// quick-loaded save slot to the switch into the vehicle mode, the phase
// record that joins the two visits and what clears it, the gate that refuses
// a level 7 that cannot be ridden, and the second visit from the reveal to
// the results.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../level/level_fixture.h"
#include "coaster/coaster.h"
#include "cutscene/cutscene.h"
#include "data/json.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "hud/mash_prompt.h"
#include "input/input.h"
#include "level/level_table.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/save_slots.h"
#include "net/net.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "state/game_serialize.h"
#include "state/stage_flow.h"
#include "coaster_aim.h"

namespace {

const u32 KEY_ATTACK = INPUT_KEY_A + ('c' - 'a');

bool accept_any(const json_doc_t*) { return true; }

class CoasterRide : public LevelFile {
 public:
  void TearDown() override {
    s_level_quick_load = 0;
    harness_key(KEY_ATTACK, false);
  }

  // Level 7 entered through the mode switch with slot 0 on the keyboard in blue.
  static void enter_coaster() {
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD, 1);
    s_game.player_input_active = 1;
    game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
  }

  // Ticks with the test's aim until `done` holds; false after `limit` ticks.
  template <typename F>
  static bool ride_until(F done, u32 limit) {
    for (u32 t = 0; t < limit; ++t) {
      if (done()) return true;
      coaster_aim();
      harness_ticks(1);
    }
    return done();
  }

  static bool cutscene_is(const char* name) {
    return s_game.cutscene_active && strcmp(s_cutscene.name, name) == 0;
  }

  static bool same_after_a_reload() {
    const std::vector<u8> first = harness_state_bytes();
    return harness_state_load(first) && harness_state_bytes() == first;
  }
};

// ---- the first visit from a save slot -------------------------------------------------

TEST_F(CoasterRide, AQuickLoadedSlotRidesTheFirstVisitIntoTheVehicleMode) {
  const i32 position = level_story_position(&s_level_table, "BRAWLER_LEVEL_ROLLERCOASTER");
  ASSERT_GE(position, 0);
  EXPECT_EQ(level_story_position(&s_level_table, "SUPER_SCALER_LEVEL_COASTER"), position + 1)
      << "the vehicle-mode ride follows in the story";
  const std::string slot = "{\"game_progress\": " + std::to_string(position) + ", \"game_progress_max\": " +
                           std::to_string(position) + ", \"game_checkpoint\": 6, \"remaining_continues\": 3}";
  const std::string text = "{\"music_setting\": 10, \"slots\": [" + slot + ", {}, {}, {}]}";
  const settings_validate_fn saved = s_settings_validate;
  s_settings_validate = accept_any;
  ASSERT_TRUE(settings_take(text.data(), (u32)text.size()));
  s_settings_validate = saved;
  s_level_quick_load = 1;

  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  s_main_menu.state = MAIN_MENU_SAVE_SLOTS;
  save_slots_refresh(1);
  save_slots_open();
  EXPECT_STREQ(s_save_slot_menu.slots[0].title, locale_get("str_level_rollercoaster"));
  EXPECT_NE(s_save_slot_menu.slots[0].image, nullptr);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, false);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && s_coaster_active; }));
  EXPECT_EQ(s_game.brawler_level, COASTER_LEVEL);
  EXPECT_EQ(s_game.progress, position);
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_INTRO);
  EXPECT_EQ(s_coaster.seated_count, 1u);

  // The intro's cutscene starts at timer 90; the balloon phase follows.
  EXPECT_TRUE(same_after_a_reload()) << "in the intro";
  harness_key(KEY_ATTACK, true);
  ASSERT_TRUE(ride_until([] { return cutscene_is("cs_ep3_coaster_1"); }, 200));
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_INTRO);
  EXPECT_EQ(s_coaster.phase.phase_timer, 91u);
  ASSERT_TRUE(ride_until([] { return s_coaster.phase.phase == COASTER_PHASE_BALLOONS; }, 400));

  // Grells up to the quota with their pies (the first thrown while nobody
  // shoots), then the tunnel, then mode 18 sixty ticks later.
  harness_key(KEY_ATTACK, false);
  ASSERT_TRUE(harness_ticks_until([] { return s_coaster.pies.count > 0; }));
  EXPECT_TRUE(same_after_a_reload()) << "with pies in flight";
  harness_key(KEY_ATTACK, true);
  ASSERT_TRUE(ride_until([] { return s_coaster.end_state == 1; }, 30000));
  EXPECT_EQ(s_coaster.phase.grells_defeated, 16u);
  EXPECT_TRUE(same_after_a_reload()) << "at the tunnel";
  for (u32 t = 0; t < 60; ++t) {
    ASSERT_FALSE(s_game.transition_active) << "tick " << t;
    harness_ticks(1);
  }
  harness_ticks(1);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_VEHICLE);
  EXPECT_EQ(s_game.transition_to_arg, 28);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_VEHICLE; }));
  EXPECT_EQ(s_game.mode_arg, 28);
  // Leaving the brawler mode released the stage; the phase record waits for the second visit.
  EXPECT_FALSE(s_coaster_active);
  EXPECT_EQ(s_coaster.scores.items, nullptr);
  EXPECT_EQ(s_coaster.eyeballs.items, nullptr);
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_BALLOONS);
}

// ---- the phase record ------------------------------------------------------------------

TEST_F(CoasterRide, TheIntroCutsceneWaitsForTheFirstTickWithoutAFreeze) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  s_coaster.phase.phase_timer = 90;
  s_game.cutscene_freeze = 1;
  coaster_phase_update();
  coaster_phase_update();
  EXPECT_EQ(s_coaster.phase.phase_timer, 90u) << "a freeze holds the timer";
  EXPECT_FALSE(s_game.cutscene_active);
  s_game.cutscene_freeze = 0;
  coaster_phase_update();
  EXPECT_EQ(s_coaster.phase.phase_timer, 91u);
  EXPECT_TRUE(cutscene_is("cs_ep3_coaster_1"));
}

// Every screen that starts a game afresh clears the five fields and nothing else of the block.
TEST_F(CoasterRide, TheMenuScreensClearThePhaseRecordAlone) {
  struct entry_t {
    u32 mode;
    const char* what;
  };
  // The invitation first: while the attract video plays, a pending invitation ends it in the title.
  const entry_t entries[] = {
      {GAME_MODE_COUNT, "the online invitation"}, {GAME_MODE_TITLE, "the title"},
      {GAME_MODE_MAIN_MENU, "the main menu"},     {GAME_MODE_GAME_OVER, "game over"},
      {GAME_MODE_CREDITS, "the credits"},         {GAME_MODE_ATTRACT, "the attract video"},
  };
  static u8 before[sizeof(coaster_t)], after[sizeof(coaster_t)];
  for (const entry_t& e : entries) {
    SCOPED_TRACE(e.what);
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    game_set_mode(GAME_MODE_OPTIONS, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(s_game.mode, GAME_MODE_OPTIONS);
    s_coaster.phase = {COASTER_PHASE_BALLOONS, 77, 5, 4, 16};
    s_coaster.end_state = 1;
    s_coaster.seated_count = 2;
    s_coaster.origin[0] = 12.5f;
    memcpy(before, &s_coaster, sizeof before);
    if (e.mode == GAME_MODE_COUNT) {
      s_game.mode = GAME_MODE_VEHICLE;  // a moment of play that takes an invitation
      net_pending_online_join()->id.kind = 2;  // an invitation accepted outside the game
      harness_ticks(1);
      net_pending_online_join()->id.kind = 0;
      EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_ONLINE_MENU);
    } else {
      game_set_mode(e.mode, 0, TRANSITION_INSTANT, 0);
      harness_ticks(1);
      EXPECT_EQ(s_game.mode, e.mode);
    }
    EXPECT_EQ(s_coaster.phase.phase, 0u);
    EXPECT_EQ(s_coaster.phase.phase_timer, 0u);
    EXPECT_EQ(s_coaster.phase.grells_spawned, 0u);
    EXPECT_EQ(s_coaster.phase.grells_defeated, 0u);
    EXPECT_EQ(s_coaster.phase.grell_quota, 0);
    memcpy(after, &s_coaster, sizeof after);
    const size_t phase_at = offsetof(coaster_t, phase), phase_end = phase_at + sizeof(coaster_phase_t);
    EXPECT_EQ(memcmp(before, after, phase_at), 0) << "the pools";
    EXPECT_EQ(memcmp(before + phase_end, after + phase_end, sizeof before - phase_end), 0) << "the rest";
  }
}

TEST_F(CoasterRide, LeavingTheStageKeepsThePhaseAndTheNextVisitFightsTheEye) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  ASSERT_TRUE(harness_ticks_until([] { return s_coaster.phase.phase == COASTER_PHASE_BALLOONS; }));
  game_set_mode(GAME_MODE_VEHICLE, 28, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  EXPECT_FALSE(s_coaster_active);
  EXPECT_EQ(s_coaster.grells.items, nullptr);
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_BALLOONS);
  // The harness stands in for the vehicle mode's return.
  game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_TRUE(s_coaster_active);
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_EYE);
  EXPECT_EQ(s_coaster.phase.grells_spawned, 0u);
  EXPECT_EQ(s_coaster.seated_count, 1u);
}

// ---- the gate ----------------------------------------------------------------------------

u32 error_lines(const std::string& log) {
  u32 n = 0;
  for (size_t at = log.find(" ERROR "); at != std::string::npos; at = log.find(" ERROR ", at + 1)) ++n;
  return n;
}

// The sprite bank that answers for the track piece.
i32 track_bank() {
  for (i32 bank = 0; bank < (i32)RENDER_SPRITE_BANKS; ++bank) {
    if (sprite_file_find(s_draw.renderer->sprite_banks[bank], "props/rollercoaster/track_0") >= 0) return bank;
  }
  return -1;
}

TEST_F(CoasterRide, ALevelSevenThatCannotBeRiddenIsRefusedWithOneLine) {
  enum { NO_TRACK_PROP, NO_TRACK_SPRITE, EMPTY_TRACK_SPRITE };
  const char* const what[] = {"no track prop", "no track sprite", "a track sprite of no size"};
  for (i32 c : {NO_TRACK_PROP, NO_TRACK_SPRITE, EMPTY_TRACK_SPRITE}) {
    SCOPED_TRACE(what[c]);
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    sprite_t* piece = sprite_find_by_name("props/rollercoaster/track_0");
    ASSERT_NE(piece, nullptr);
    const i32 bank = track_bank();
    sprite_bank_t* held = s_draw.renderer->sprite_banks[bank];
    const i32 width = piece->source_width;
    if (c == NO_TRACK_PROP) write_level(COASTER_LEVEL, R"({"players": {"enabled": false}})");
    if (c == NO_TRACK_SPRITE) s_draw.renderer->sprite_banks[bank] = nullptr;
    if (c == EMPTY_TRACK_SPRITE) piece->source_width = 0;

    s_coaster.seated_count = 0;
    testing::internal::CaptureStderr();
    enter_coaster();
    const bool active = s_coaster_active;
    const u32 seated = s_coaster.seated_count;
    const u32 hero = s_players[0].hero;
    harness_ticks(3);
    s_draw.renderer->sprite_banks[bank] = held;
    piece->source_width = width;
    const bool back =
        harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU && !s_game.transition_active; });
    const std::string log = testing::internal::GetCapturedStderr();
    if (c == NO_TRACK_PROP) remove(overlay().path("levels/level_rollercoaster.json").c_str());

    EXPECT_FALSE(active);
    EXPECT_EQ(seated, 0u) << "no riders";
    EXPECT_EQ(hero, 0u);
    EXPECT_TRUE(back) << "back to the main menu";
    EXPECT_EQ(error_lines(log), 1u) << log;
  }
}

// ---- the second visit ----------------------------------------------------------------

// The second visit as the harness rides it: level 7 entered again with the
// phase record where the first visit left it, the aim on the eye and its
// eyeballs, and the mash pressed by the slots in `mashing`.
class CoasterSecondVisit : public CoasterRide {
 public:
  void SetUp() override {
    CoasterRide::SetUp();
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD, 1);  // blue: cart 0
    s_game.player_input_active = 1;
  }
  void TearDown() override {
    if (pad_ >= 0) harness_pad_unplug(pad_);
    CoasterRide::TearDown();
  }

  // A second rider, red, on a pad that has shown activity so that it has port 0.
  void join_pad_rider() {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    pad_ = harness_pad_plug();
    ASSERT_GE(pad_, 0);
    harness_pad(pad_, 1u << INPUT_BUTTON_BACK, 0, 0);
    harness_ticks(1);
    harness_pad(pad_, 0, 0, 0);
    harness_ticks(1);
    ASSERT_EQ(s_input->activity[0], pad_);
    join(1, 0, 0);
  }

  void enter_second_visit() {
    s_coaster.phase = {};
    s_coaster.phase.phase = COASTER_PHASE_BALLOONS;
    // The story stands at the ride, as the vehicle-mode coaster leaves it.
    s_game.progress = level_story_position(&s_level_table, "SUPER_SCALER_LEVEL_COASTER");
    game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }

  // The riders' buttons for tick `t`: attack held while they shoot, pressed
  // every other tick by the mashing slots while the prompt takes presses.
  void buttons(u32 t, const std::vector<i32>& mashing) {
    const bool mash = s_coaster.phase.phase == COASTER_PHASE_MASH && s_mash.mash_count > 0;
    for (i32 slot = 0; slot < 2; ++slot) {
      bool down = !mash;
      if (mash) {
        down = false;
        for (i32 m : mashing) down = down || (m == slot && t % 2 == 0);
      }
      if (slot == 0) harness_key(KEY_ATTACK, down);
      if (slot == 1 && pad_ >= 0) harness_pad(pad_, down ? 1u << INPUT_BUTTON_X : 0u, 0, 0);
    }
  }

  // What a ride saw along the way.
  struct seen_t {
    u32 reveal_ticks = 0;
    u32 waves = 0;
    f32 eye_health_lost = 0;
    f32 beaten_health = -1;
    bool cutscene_2 = false;
    bool mashed = false;
    u32 result = 99;
    u32 finisher_ticks = 0;
    u32 eye_end_tick = 0, results_tick = 0;
    u32 ticks = 0;
    u32 saves = 0;                     // of the ride's four save points
    std::vector<const char*> unequal;  // where a save, load and save changed the bytes
  };

  // Rides from the tick after the entry to the results, `limit` ticks at most.
  seen_t ride(const std::vector<i32>& mashing, u32 limit) {
    struct save_point_t {
      const char* where;
      bool (*at)();
      bool done;
    };
    save_point_t points[] = {
        {"in the reveal",
         [] { return s_coaster.eye.state == COASTER_EYE_REVEAL && s_coaster.eye.state_frames == 250; }, false},
        {"with a wave in flight", [] { return s_coaster.wave_pattern != 0 && s_coaster.eyeballs.count > 2; }, false},
        {"in the mash", [] { return s_coaster.phase.phase == COASTER_PHASE_MASH && s_mash.mash_state == MASH_MASHING; },
         false},
        {"mid-finisher", [] { return s_coaster.finisher_armed && s_coaster.finisher_timer == 60; }, false},
    };
    seen_t seen;
    u32 finisher_from = 0;
    f32 health = s_coaster.eye.health;
    for (u32 t = 0; t < limit && !results_active(); ++t) {
      const enemy_t& eye = s_coaster.eye;
      const u32 phase = s_coaster.phase.phase;
      if (eye.actor.alive && eye.state == COASTER_EYE_REVEAL) ++seen.reveal_ticks;
      for (save_point_t& p : points) {
        if (p.done || !p.at()) continue;
        p.done = true;
        ++seen.saves;
        if (!same_after_a_reload()) seen.unequal.push_back(p.where);
      }
      seen.cutscene_2 = seen.cutscene_2 || cutscene_is("cs_ep3_coaster_2");
      seen.mashed = seen.mashed || s_mash.mash_count > 0;
      if (s_coaster.finisher_armed) {
        if (!finisher_from) finisher_from = t, seen.result = s_coaster.finisher_result;
        seen.finisher_ticks = t - finisher_from + 1;
      }
      if (phase >= COASTER_PHASE_EYE_BEATEN && seen.beaten_health < 0) seen.beaten_health = eye.health;
      if (s_coaster.end_state == 2 && !seen.eye_end_tick) seen.eye_end_tick = t;
      // Riders kept in health: the ride is about the eye, not about lives.
      for (player_t& p : s_players) {
        if (p.joined) p.health = 100.0f;
      }
      buttons(t, mashing);
      coaster_aim();
      const u32 waves = s_coaster.waves_launched;
      harness_ticks(1);
      if (s_coaster.waves_launched > waves) ++seen.waves;
      if (s_coaster.eye.health < health) seen.eye_health_lost += health - s_coaster.eye.health;
      health = s_coaster.eye.health;
      seen.ticks = t + 1;
      if (results_active()) seen.results_tick = t + 1;
    }
    harness_key(KEY_ATTACK, false);
    if (pad_ >= 0) harness_pad(pad_, 0, 0, 0);
    return seen;
  }

  // Closes the results screen with Enter presses, as a player does.
  static void close_results() {
    for (u32 i = 0; i < 40 && results_active(); ++i) {
      harness_key(INPUT_KEY_ENTER, true);
      harness_ticks(1);
      harness_key(INPUT_KEY_ENTER, false);
      harness_ticks(40);
    }
  }

  // What every second visit ends with.
  static void expect_the_end(const seen_t& seen) {
    EXPECT_EQ(seen.saves, 4u) << "in the reveal, with a wave in flight, in the mash and mid-finisher";
    for (const char* where : seen.unequal) ADD_FAILURE() << "save, load, save differs " << where;
    EXPECT_EQ(seen.reveal_ticks, COASTER_EYE_REVEAL_TICKS);
    EXPECT_GT(seen.waves, 0u);
    EXPECT_TRUE(seen.cutscene_2);
    EXPECT_TRUE(seen.mashed);
    ASSERT_TRUE(results_active()) << "after " << seen.ticks << " ticks";
    EXPECT_EQ(seen.results_tick - seen.eye_end_tick, 180u) << "level complete 180 ticks after the eye's end";
    EXPECT_EQ(s_results.request.on_done, coaster_on_level_complete);
    EXPECT_EQ(s_results.request.stage_clear, 1);
    close_results();
    EXPECT_FALSE(results_active());
    EXPECT_STREQ(s_cutscene.name, "cs_ep3_ossvek_0") << "the cutscene after the results";
  }

  i32 pad_ = -1;
};

TEST_F(CoasterSecondVisit, OneRiderFromTheRevealToTheResultsWithTheSameHashAfterALoad) {
  enter_second_visit();
  ASSERT_TRUE(s_coaster_active);
  ASSERT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_EYE);
  ASSERT_EQ(s_coaster.eye.max_health, 60.0f) << "one rider on normal";
  const std::vector<u8> start = harness_state_bytes();
  const seen_t seen = ride({0}, 20000);
  EXPECT_EQ(seen.eye_health_lost, 50.0f) << "50 hits beat the eye";
  EXPECT_EQ(seen.beaten_health, 10.0f);
  EXPECT_EQ(seen.result, 1u) << "one rider who mashes destroys the eye";
  EXPECT_EQ(seen.finisher_ticks, COASTER_DESTRUCTION_TICKS);
  const u32 straight = harness_state_hash();
  expect_the_end(seen);

  // The same ride again from the start's state gives the same hash.
  ASSERT_TRUE(harness_state_load(start));
  const seen_t again = ride({0}, seen.ticks);
  EXPECT_EQ(again.ticks, seen.ticks);
  EXPECT_EQ(harness_state_hash(), straight);
}

TEST_F(CoasterSecondVisit, TwoRidersWhoBothMashDestroyTheEye) {
  join_pad_rider();
  enter_second_visit();
  ASSERT_TRUE(s_coaster_active);
  ASSERT_EQ(s_coaster.seated_count, 2u);
  const seen_t seen = ride({0, 1}, 30000);
  EXPECT_EQ(seen.result, 1u);
  EXPECT_EQ(seen.finisher_ticks, COASTER_DESTRUCTION_TICKS);
  expect_the_end(seen);
}

TEST_F(CoasterSecondVisit, TwoRidersOfWhomOneMashesFireTheVolley) {
  join_pad_rider();
  enter_second_visit();
  ASSERT_TRUE(s_coaster_active);
  ASSERT_EQ(s_coaster.seated_count, 2u);
  const seen_t seen = ride({0}, 30000);
  EXPECT_EQ(seen.result, 0u) << "on normal every rider must finish the mash";
  EXPECT_EQ(seen.finisher_ticks, COASTER_VOLLEY_TICKS);
  expect_the_end(seen);
}

}  // namespace
