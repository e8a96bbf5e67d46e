// The cockpit tutorial on the training level, played through key input beside
// the cockpit boss: the punch practice ticked by real punches, the eye shots
// and the lunges dodged (the general coming at once from idle), the check
// boxes and their flourish, the hints of the free fight, replays and saves
// mid-tutorial and damaged values; the flourish on its own, and the mission
// text's point, delay, blink and cut.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"

namespace {

enum : i32 {
  BOSS = 22,
  INTRO = 335,
  EYE_SHOT = 25,
  FINISH = 115,
  MISSION_TEXT = 142,
  TUTORIAL = 356,
  TRAINING_LEVEL = 38,
};

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

bool near_boss(const mobj_t& b) { return fabsf(s_trovak[0].y - b.y) < 800; }

class CockpitTutorial : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // The sandbox's scene only starts the recorder afresh; the level is then entered as a new game enters it.
    sandbox_scene_t scene;
    scene.level = TRAINING_LEVEL;
    scene.player_type = SS_PLAYER_FIRST_PERSON;
    scene.script_objects = true;
    ASSERT_TRUE(sandbox_enter(scene));
    s_players[0].input_active = 1;
    s_players[0].colour = 0;
    game_set_mode(GAME_MODE_VEHICLE, TRAINING_LEVEL, TRANSITION_INSTANT, 0);
    sandbox_run(1);
    ASSERT_EQ(super_scaler_current_level(), TRAINING_LEVEL);
    ss_freeze = 0;
    ss_video_pending = 0;
    boss_slot = find(BOSS);
    tutorial_slot = find(TUTORIAL);
    ASSERT_GE(boss_slot, 0) << "the level's boss set-up hands over to the cockpit boss";
    ASSERT_GE(tutorial_slot, 0);
    EXPECT_EQ(kx_boss_kind(), 1) << "the villain general";
    EXPECT_EQ(tutorial().state, 1);
    skip_transformation();
  }
  void TearDown() override {
    release();
    harness_reset_game();
    vehicle_state_init();
    players_reset();
  }
  static i32 find(i32 type) {
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == type) return i;
    }
    return -1;
  }
  static void skip_transformation() {
    for (i32 t = 0; t < 200 && mobj_type_count(INTRO) > 0; ++t) {
      harness_key(INPUT_KEY_TAB, t >= 118);
      harness_ticks(1);
    }
    harness_key(INPUT_KEY_TAB, false);
    ASSERT_EQ(mobj_type_count(INTRO), 0);
    ss_freeze = 0;
    s_game.cutscene_active = 0;
  }
  const mobj_t& boss() const { return s_mobj[boss_slot]; }
  const mobj_t& tutorial() const { return s_mobj[tutorial_slot]; }
  static void release() {
    for (u32 key : {k_key_c, (u32)INPUT_KEY_SPACE, (u32)INPUT_KEY_UP, (u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT}) {
      harness_key(key, false);
    }
  }
  // The side to step to for a shot charging down the middle lane, 0 for none.
  static i32 shot_dodge() {
    const trovak_t& c = s_trovak[0];
    for (const mobj_t& e : s_mobj) {
      if (e.type != EYE_SHOT || e.state != 4 || e.tx < 800 || e.tx > 1200) continue;
      const f32 gap = c.y - e.y;
      if (gap > 0 && gap < 600 && c.dodge == 0) return -1;
    }
    return 0;
  }
  // One tick of a boxer: punches with the right fist (space) and the left (C)
  // in turn every `period` ticks, walks up to a boss farther than 460, steps
  // aside from a shot in the middle lane and leans toward the side a lunging
  // boss leapt to.
  void play_tick(u32 t, u32 period = 30, bool dodge = true) {
    const mobj_t& b = boss();
    const trovak_t& c = s_trovak[0];
    const bool lunge = dodge && (b.state == 14 || b.state == 15 || ((b.state == 12 || b.state == 13) && b.misc6 > 40));
    const bool lunge_left = lunge && (b.state == 12 || b.state == 14);
    const i32 step = lunge || !dodge ? 0 : shot_dodge();
    const bool left = step < 0 || (lunge_left && t % 4 < 2);
    const bool right = lunge && !lunge_left && t % 4 < 2;
    const bool up = !lunge && b.state != 12 && b.state != 13 && c.y - b.y > 460;
    const bool hit = !lunge && t % period == 0;
    const bool right_fist = (t / period) % 2 == 0;
    harness_key(INPUT_KEY_SPACE, hit && right_fist);
    harness_key(k_key_c, hit && !right_fist);
    harness_key(INPUT_KEY_UP, up);
    harness_key(INPUT_KEY_LEFT, left);
    harness_key(INPUT_KEY_RIGHT, right);
    tick();
  }
  // One tick, its draws recorded while `recording` (the recorder's lookups
  // walk every draw kept, so long stretches of play run unrecorded).
  void tick() {
    if (recording) {
      sandbox_run(1);
    } else {
      harness_ticks(1);
    }
  }
  bool recording = false;
  // Plays until `done` holds (at most `limit` ticks); whether it did.
  template <typename F>
  bool play_until(F done, u32 limit, u32 period = 30) {
    for (u32 t = 0; t < limit; ++t) {
      if (done()) return true;
      play_tick(t, period);
    }
    release();
    return done();
  }
  // Ticks without input until the punch practice runs (its text's wait over).
  void to_punch_practice() {
    ASSERT_TRUE(play_until([this] { return tutorial().state == 2 && tutorial().misc7 == 0; }, 1500, 1u << 30));
  }
  i32 boss_slot = -1, tutorial_slot = -1;
};

// The sprites of the mode's bank drawn in tick `tick` at (x, y).
size_t drawn(const char* name, u32 tick, f32 x, f32 y) {
  return sandbox_sprite_draws(name, tick, x, y, 0.5f, ss_sprite_bank).size();
}

// Punch practice, shots and lunges along the player's path: the tutorial arms
// in the cockpit entry, asks the colossar to walk up, counts each landed
// right and left punch once, then three shots flown past and three lunges
// dodged, each practice ending in its boxes' flourish, and the free fight's
// hint points at the segment bar.
TEST_F(CockpitTutorial, ThePlayerPunchesDodgesShotsAndLungesThroughTheTutorial) {
  bool armed = false;
  for (u32 t = 0; t < 1000 && tutorial().state != 2; ++t) {
    armed |= tutorial().state == 255 && ss_player_type == SS_PLAYER_COCKPIT;  // the boss's intro ends in it
    harness_ticks(1);
  }
  EXPECT_TRUE(armed) << "armed while the cockpit entry plays";
  EXPECT_EQ(tutorial().misc1, 255);
  EXPECT_EQ(kx_tutorial_step(), 1) << "the general's fight starts the punch practice";
  to_punch_practice();
  ASSERT_FALSE(near_boss(boss()));
  recording = true;
  sandbox_run(1);
  const char* walk_up = locale_get("str_scaler_tutorial_2");
  EXPECT_EQ(sandbox_text_draws(walk_up, sandbox_tick() - 1).size(), 2u) << "the text and its shadow";
  EXPECT_TRUE(sandbox_text_draws("{game_jump}", sandbox_tick() - 1).empty()) << "no prompts while far";

  // Real punches: each one that lands ticks one box of its fist, once.
  i32 landed[2] = {0, 0};  // left, right fist
  u8 was_landed[2] = {0, 0};
  bool boxes_seen = false, prompts_seen = false, text_seen = false;
  u32 finish_tick = 0;
  for (u32 t = 0; t < 3000 && tutorial().state == 2; ++t) {
    play_tick(t);
    // The tutorial sees the boss reel on the frame after the punch landed.
    if (tutorial().state == 2) {
      EXPECT_EQ(tutorial().misc5, landed[1]) << "right punches";
      EXPECT_EQ(tutorial().misc6, landed[0]) << "left punches";
    }
    for (i32 k = 0; k < 2; ++k) {
      landed[k] += kx_fist_landed[k] && !was_landed[k] ? 1 : 0;
      was_landed[k] = kx_fist_landed[k];
    }
    const u32 k = sandbox_tick() - 1;
    if (tutorial().state == 2 && near_boss(boss())) {
      const size_t boxes =
          drawn("hud/tutorial_checkbox_01", k, 381 - 16, 71) + drawn("hud/tutorial_checkbox_01", k, 99 + 16, 71);
      boxes_seen |= boxes == 2;
      prompts_seen |= sandbox_text_draws("{game_jump}", k).size() == 2 && sandbox_text_draws("{game_attack}", k).size() == 2;
      text_seen |= !sandbox_text_draws(locale_get("str_scaler_tutorial_0"), k).empty();
    }
    if (tutorial().state == 3) finish_tick = k;
  }
  ASSERT_EQ(tutorial().state, 3) << "three right and three left punches";
  EXPECT_TRUE(boxes_seen);
  EXPECT_TRUE(prompts_seen);
  EXPECT_TRUE(text_seen);
  EXPECT_EQ(landed[0], 3);
  EXPECT_EQ(landed[1], 3);
  EXPECT_EQ(kx_tutorial_step(), 2);
  EXPECT_EQ(kx_attack_mode(), 1) << "the eye barrage";
  std::vector<std::pair<f32, f32>> finishes;
  for (const sandbox_change_t& c : sandbox_record().spawns) {
    if (c.type == FINISH && c.tick == finish_tick) finishes.push_back({s_mobj[c.slot].x, s_mobj[c.slot].y});
  }
  std::sort(finishes.begin(), finishes.end());
  EXPECT_EQ(finishes, (std::vector<std::pair<f32, f32>>{{99, 84}, {381, 84}}));

  // The shots: each one flown past counts, the third ends the practice. Their
  // boxes stay hidden while the punches' flourish lives.
  i32 counts_seen = 0, last_count = 0;
  const auto note_count = [&] {
    if (kx_tutorial_count != last_count) counts_seen += 1, last_count = kx_tutorial_count;
  };
  bool hidden_under_flourish = true, shown_after = false;
  for (u32 t = 0; t < 400 && !shown_after; ++t) {
    const bool flourish_lived = mobj_type_count(FINISH) > 0;
    play_tick(t);
    note_count();
    const bool box = drawn("hud/tutorial_checkbox_01", sandbox_tick() - 1, 224, 90) == 1;
    if (flourish_lived) hidden_under_flourish &= !box;
    shown_after |= !flourish_lived && box;
  }
  EXPECT_TRUE(hidden_under_flourish);
  EXPECT_TRUE(shown_after);
  recording = false;
  ASSERT_TRUE(play_until([&] {
    note_count();
    return tutorial().state == 4;
  }, 6000));
  EXPECT_EQ(counts_seen, 3) << "1, 2, and back to 0 with the third";
  EXPECT_EQ(kx_tutorial_step(), 3);
  EXPECT_EQ(kx_attack_mode(), 0);
  const i32 flourish = find(FINISH);
  ASSERT_GE(flourish, 0);
  EXPECT_EQ(s_mobj[flourish].x, 240.0f);
  EXPECT_EQ(s_mobj[flourish].y, 90.0f);

  // The lunges, dodged without punching: one dodge counted per lunge. The
  // general never waits idle in them: within 780 it leaps at once, from
  // farther it runs in (or jumps in from beyond 1201).
  i32 dodges = 0, idle = 0, came_at_once = 0;
  f32 idle_at = -1;  // the distance of a boss idle before the last tick, -1 none
  ASSERT_TRUE(play_until([&] {
    dodges += kx_tutorial_count > dodges ? 1 : 0;
    if (idle_at >= 0) {
      const i32 s = boss().state;
      came_at_once += idle_at < 780 ? s == 12 || s == 13 : s == 21 || s == 17;
      ++idle;
    }
    const bool waits = kx_tutorial_step() == 3 && kx_fight_state() == 0 && ss_player_type == SS_PLAYER_FIRST_PERSON_V2;
    idle_at = waits && boss().state == 4 ? fabsf(boss().y - s_trovak[0].y) : -1;
    return tutorial().state == 5;
  }, 20000, 1u << 30));
  EXPECT_EQ(dodges, 3);
  EXPECT_GE(idle, 3);
  EXPECT_EQ(came_at_once, idle);
  EXPECT_EQ(kx_tutorial_step(), 4);
  EXPECT_GE(find(FINISH), 0);

  // The free fight's hint points at the segment bar once its text has waited.
  recording = true;
  bool pointed = false;
  ASSERT_TRUE(play_until([&] {
    pointed |= kx_tutorial_pointer == 1;
    return pointed && !sandbox_text_draws(locale_get("str_scaler_tutorial_3"), sandbox_tick() - 1).empty();
  }, 2000));

  // A boxer who stops dodging is hit: the damage scene brings the hint to fight on.
  recording = false;
  u32 t = 0;
  for (; t < 20000 && tutorial().state != 7; ++t) play_tick(t, 1u << 30, false);
  ASSERT_EQ(tutorial().state, 7);
  EXPECT_EQ(tutorial().misc1, 5);
  // Boxing on, the power sword brings its hint, and the results clear the tutorial.
  bool sword_text = false;
  for (; t < 60000 && !results_active(); ++t) {
    recording = kx_sword_phase() > 0 && !sword_text;
    play_tick(t, 6);
    if (kx_sword_phase() > 0 && !results_active()) {
      EXPECT_EQ(tutorial().state, 8);
    }
    sword_text |= recording && !sandbox_text_draws(locale_get("str_scaler_tutorial_6"), sandbox_tick() - 1).empty();
  }
  ASSERT_TRUE(results_active());
  EXPECT_TRUE(sword_text);
  harness_ticks(1);
  EXPECT_FALSE(tutorial().state > 0 && tutorial().type == TUTORIAL) << "gone with the results";
}

// The tutorial beside the general's fight replays to one hash across the
// shots practice's end and its flourish and in the lunges practice, and save,
// load, save gives equal bytes in each practice.
TEST_F(CockpitTutorial, TheTutorialBesideTheFightReplaysAndSavesAlike) {
  const auto same_after_load = [] {
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
  };
  to_punch_practice();
  harness_ticks(20);
  same_after_load();  // mid-punches
  ASSERT_TRUE(play_until([&] { return tutorial().state == 3; }, 8000));
  harness_ticks(20);
  same_after_load();  // mid-shots
  replay_check(900, [this](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) play_tick(t);
  });
  ASSERT_TRUE(play_until([&] { return tutorial().state == 4; }, 8000));
  harness_ticks(20);
  same_after_load();  // mid-lunges
  replay_check(600, [this](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) play_tick(t, 1u << 30);
  });
}

// A dodge flag outside 0 or 1 refuses the section and changes nothing;
// damaged tutorial and flourish records load and play on without a fault.
TEST_F(CockpitTutorial, DamagedTutorialValuesAreHeldOrRefused) {
  to_punch_practice();
  const std::vector<u8> good = harness_state_bytes();
  kx_dodge_counted = 7;
  const std::vector<u8> bad = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(good));
  EXPECT_FALSE(harness_state_load(bad));
  EXPECT_EQ(harness_state_bytes(), good);

  const i32 big = std::numeric_limits<i32>::max(), small = std::numeric_limits<i32>::min();
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const struct {
    i32 state, counts, wait, blink, count;
    f32 pop;
  } rows[] = {{2, big, 0, big, big, nan}, {3, small, small, 0, small, 1e30f}, {4, big, 0, small, 2, -1e30f},
              {77, 5, big, big, 9, nan}, {7, big, 0, 0, big, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    ASSERT_TRUE(harness_state_load(good));
    mobj_t& m = s_mobj[tutorial_slot];
    m.state = row.state;
    m.misc5 = m.misc6 = row.counts;
    m.misc7 = row.wait;
    m.misc8 = row.blink;
    m.fmisc2 = m.fmisc3 = m.vr = row.pop;
    kx_tutorial_count = row.count;
    const i32 flourish = sandbox_add({.type = FINISH, .x = 240, .y = 90});
    ASSERT_GE(flourish, 0);
    ASSERT_TRUE(harness_state_load(harness_state_bytes()));
    s_mobj[flourish].state = 2;
    s_mobj[flourish].misc3 = row.counts;
    s_mobj[flourish].misc5 = row.counts;
    s_mobj[flourish].fmisc2 = row.pop;
    recording = true;
    for (u32 t = 0; t < 120; ++t) play_tick(t);
    for (const sandbox_draw_t& d : sandbox_record().draws) {
      if (d.tick + 120 < sandbox_tick()) continue;
      EXPECT_TRUE(std::isfinite(d.scale_x) && std::isfinite(d.scale_y)) << d.text;
    }
    EXPECT_EQ(tutorial().type, TUTORIAL);
  }
}

// ---- the flourish and the mission text in the sandbox -------------------------------------------

using TutorialPrompts = SandboxTest;

// The flourish: three boxes every frame; every fourth frame four ticks blink
// in while the glow rings grow from scale 1 to 5 and fade, 4 a blink frame;
// the last box's tick pops from scale 3; gone once the fade is through.
TEST_F(TutorialPrompts, TheFlourishBlinksItsTicksGrowsItsGlowAndClearsItself) {
  const i32 slot = sandbox_add({.type = FINISH, .x = 240, .y = 90});
  ASSERT_GE(slot, 0);
  i32 fade = 0;
  u32 ticks = 0;
  for (; ticks < 200 && live(slot, FINISH); ++ticks) {
    sandbox_run(1);
    const u32 k = sandbox_tick() - 1;
    const bool blink = (ticks / 4) % 2 == 1;
    if (blink) fade = std::min(fade + 4, 255);
    for (i32 j = 0; j < 3; ++j) {
      const f32 x = 224 + 16 * (f32)j;
      EXPECT_EQ(drawn("hud/tutorial_checkbox_01", k, x, 90), 1u) << ticks;
      EXPECT_EQ(drawn("hud/tutorial_checkbox_00", k, x, 90), blink ? 1u : 0u) << ticks;
      const std::vector<sandbox_draw_t> glow = sandbox_sprite_draws("hud/tutorial_checkbox_02", k, x, 93, 0.5f,
                                                                    ss_sprite_bank);
      ASSERT_EQ(glow.size(), 1u);
      EXPECT_EQ(glow[0].colour >> 24, (u32)(255 - fade)) << ticks;
      EXPECT_FLOAT_EQ(glow[0].scale_x, 1 + 4 * (f32)fade / 255) << ticks;
    }
  }
  EXPECT_EQ(ticks, 128u) << "64 blink frames of 4";
  const std::vector<sandbox_draw_t> first_tick = sandbox_sprite_draws("hud/tutorial_checkbox_00", 4, 256, 90, 0.5f,
                                                                      ss_sprite_bank);
  ASSERT_EQ(first_tick.size(), 1u);
  EXPECT_NEAR(first_tick[0].scale_x, 1 + 2 * (1 - 0.5f * 0.5f), 1e-4f) << "the pop after five frames of 0.1";
}

// The mission text at a point and after a delay: y 0 and x 60 show it one
// second after its spawn, blinking slowly, then fast over its last 40 frames,
// for its r frames at screen y 240; a point ahead waits for the leading
// vehicle, a point already passed clears the record at once.
TEST_F(TutorialPrompts, TheMissionTextWaitsForItsPointAndDelayThenBlinksForItsTime) {
  const char* generator = locale_get("str_destroy_the_generator");
  const f32 lead = s_trovak[0].y;
  const struct {
    f32 y, delay, r, vy;
    i32 health;
    i32 move_at;  // the tick the leading vehicle passes the point, -1 for none
    i32 first, last;  // the ticks the text may show in, -1 for never
  } rows[] = {
      {0, 60, 120, 0, 1, -1, 60, 179},
      {lead - 500, 0, 50, 100, 1, 30, 30, 79},
      {lead + 500, 0, 50, 0, 1, -1, -1, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.y);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_trovak[0].y = lead;
    const i32 slot = sandbox_add({.type = MISSION_TEXT, .health = row.health, .x = row.delay, .y = row.y,
                                  .vy = row.vy, .r = row.r});
    ASSERT_GE(slot, 0);
    if (row.move_at >= 0) sandbox_at((u32)row.move_at, [] { s_trovak[0].y -= 1000; });
    for (i32 t = 0; t < 240; ++t) {
      const u32 frame = s_game.frame;  // the frame number the tick's objects run with
      sandbox_run(1);
      if (row.move_at >= 0 && t < row.move_at) s_trovak[0].y = lead;  // held short of the point
      const std::vector<sandbox_draw_t> texts = sandbox_text_draws(generator, sandbox_tick() - 1);
      const i32 left = row.last - t;
      const bool shown = row.first >= 0 && t >= row.first && t <= row.last &&
                         (left > 40 ? frame % 24 > 5 : (frame / 2) % 2 == 0);
      ASSERT_EQ(texts.size(), shown ? 2u : 0u) << t << " frame " << frame;
      if (shown) {
        EXPECT_EQ(texts[0].y, row.vy == 0 ? 240.0f : row.vy);
        EXPECT_EQ(texts[0].colour, 0xFFFFFFFFu);
      }
    }
    EXPECT_EQ(live(slot, MISSION_TEXT), row.first >= 0) << "the shown text stays, invisible";
  }
}

// A text longer than the 100-byte buffer is cut before a character that
// would not fit, never inside one.
TEST_F(TutorialPrompts, ALongMissionTextIsCutAtACharacterBoundary) {
  locale_set_language("ja-jp");
  const std::string full = locale_get("str_shutdown_quessa");
  ASSERT_GT(full.size(), 100u) << "the Japanese text is the long one";
  sandbox_add({.type = MISSION_TEXT, .health = 2, .r = 120});
  std::string shown;
  for (i32 t = 0; t < 30 && shown.empty(); ++t) {
    sandbox_run(1);
    for (const sandbox_draw_t& d : sandbox_record().draws) {
      const bool mission = d.kind == SANDBOX_DRAW_TEXT && d.text.compare(0, 6, full, 0, 6) == 0;
      if (d.tick == sandbox_tick() - 1 && mission && d.colour == 0xFFFFFFFFu) shown = d.text;
    }
  }
  locale_set_language("en-us");
  ASSERT_FALSE(shown.empty());
  EXPECT_LE(shown.size(), 99u);
  EXPECT_GT(shown.size(), 95u) << "cut at the last whole character";
  EXPECT_EQ(full.compare(0, shown.size(), shown), 0);
  EXPECT_NE((u8)full[shown.size()] & 0xC0, 0x80) << "the cut falls between characters";
}

// The underground base's elevator, on its ride down, spawns the mission text
// at the front vehicle's point, and the text shows at once for 300 frames.
TEST_F(TutorialPrompts, TheBasesElevatorShowsTheGeneratorMissionText) {
  sandbox_scene_t scene;
  scene.camera_y = -10000;
  scene.draw_distance = 4000;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = 85, .x = 0, .y = -9000, .vx = 1600, .vy = -40000});  // the hall's track limits
  ASSERT_GE(sandbox_add({.type = 327, .x = 800, .y = -11500}), 0);
  for (u32 k = 0; k < 3000 && sandbox_count(sandbox_record().spawns, MISSION_TEXT) == 0; ++k) sandbox_run(1);
  ASSERT_EQ(sandbox_count(sandbox_record().spawns, MISSION_TEXT), 1);
  const u32 spawned = sandbox_tick() - 1;
  const char* generator = locale_get("str_destroy_the_generator");
  u32 shown = 0;
  for (u32 k = 0; k < 320; ++k) {
    sandbox_run(1);
    shown += sandbox_text_draws(generator, sandbox_tick() - 1).empty() ? 0 : 1;
  }
  EXPECT_GT(shown, 150u) << "blinking over its 300 frames from tick " << spawned;
  EXPECT_LT(shown, 300u);
  EXPECT_TRUE(sandbox_text_draws(generator, sandbox_tick() - 1).empty()) << "its time is over";
}

}  // namespace
