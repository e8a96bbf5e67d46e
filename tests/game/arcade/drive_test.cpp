// The driving cabinet's game through its own functions on the recording
// backend: the state at program start and after a reset, the road rows, the
// car, the bomb and its craters, the other cars, the HUD's numbers and clock,
// the phases and the wipe, and whole races played by a bot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "audio/wavebank.h"
#include "draw/draw.h"
#include "drive_fixture.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"

namespace {

// Starts the game on the recording backend for each test. The teardown removes the sound observer
// even when a test ends early on a failed assertion.
class Drive : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drive_test_start(false)); }
  void TearDown() override { drive_sounds_record(false); }

  // A reset straight into the race: phase 2, started, at `speed`, on a clear road.
  static void racing(i32 speed) {
    // The reset comes first because it returns the phase to the title and the started flag to 0;
    // the lines below then override that.
    arcade_drive_init();
    s_drive.phase = DRIVE_PHASE_DRIVING;
    s_drive.started = 1;
    s_drive.speed = speed;
    s_drive.phase_ticks = 2;
    // Well past the 120 ticks in which a crater cannot crash the car, so crash tests need no
    // waiting.
    s_drive_player.age_ticks = 500;
    // Moves the tiles the reset laid far down, out of the car's way.
    for (drive_road_tile_t& t : s_drive_road_tiles) t.y = 2000;
  }

  // Looks the index up by name at each call, so the tests do not depend on the order of waves in
  // the bank.
  static i32 wave(const char* name) { return audio_bank_find(DRIVE_WAVE_BANK, name); }

  // How often `name` was started among the recorded sounds.
  static i32 count_of(const std::vector<i32>& sounds, const char* name) {
    i32 n = 0;
    // Each recorded sound takes four entries with the wave first, hence the step of four.
    for (size_t i = 0; i < sounds.size(); i += 4) n += sounds[i] == wave(name);
    return n;
  }
};

// Runs a whole race with the bot: title, start, race, game over, back to the
// title. The phase at each change, with the tick it happened in.
struct race_t {
  // Pairs of tick and new phase, one per change, starting with the phase after the first tick.
  std::vector<std::pair<u32, i32>> phases;
  u32 hash = 0;
  std::vector<i32> sounds;
  // The score as last displayed during the game over, not the value after the return to the title.
  i32 score_shown = 0;
  i32 high_score = 0;
};

// Plays from a reset to the end of the wipe that leads back to the title. It does not restore the
// carried-over fields, so callers that compare two races take a snapshot before the first and
// restore it before the second.
race_t bot_race() {
  race_t r;
  drive_sounds_record(true);
  arcade_drive_init();
  // No phase has the value -1 here, so the first tick is recorded as a change too.
  i32 last = -1;
  bool saw_game_over = false;
  // The bound ends a race that gets stuck; the phase list then lacks its closing title.
  for (u32 tick = 0; tick < 30000; ++tick) {
    drive_tick(drive_bot(tick));
    if (s_drive.phase != last) r.phases.push_back({tick, last = s_drive.phase});
    // Copied again in every game-over tick, so the last displayed value is kept before the title
    // replaces the phase.
    if (s_drive.phase == DRIVE_PHASE_GAME_OVER) saw_game_over = true, r.score_shown = s_drive.score_shown;
    // The race also begins on the title, so without the game-over flag the loop would stop in its
    // first tick. Waiting for the wipe lets the state settle before it is hashed.
    if (saw_game_over && s_drive.phase == DRIVE_PHASE_TITLE && !s_drive.wipe_active) break;
  }
  r.high_score = s_drive.high_score;
  r.hash = drive_state_hash();
  // Must come before the recording is switched off, which empties the list.
  r.sounds = drive_sounds_take();
  drive_sounds_record(false);
  return r;
}

// Reads the globals before anything calls arcade_drive_init, so the values are the initial ones:
// the clock holds 3600 ticks, and the first frame's reset makes it 2700, which is 45 seconds at 60
// ticks a second.
TEST_F(Drive, ProgramStartValuesBeforeAnyReset) {
  EXPECT_EQ(s_drive.phase, DRIVE_PHASE_RESET);
  EXPECT_EQ(s_drive.time_left, 3600);
  EXPECT_EQ(s_drive.stage, 1);
  EXPECT_EQ(s_drive.distance, 1);
  EXPECT_EQ(s_drive.scenery_set, 2);
  EXPECT_EQ(s_drive.road_width, 6.0f);
  EXPECT_EQ(s_drive.road_width_target, 20.0f);
  EXPECT_EQ(s_drive.width_change_at, 300);
  EXPECT_EQ(s_drive_player.scale_x, 1.0f);
  EXPECT_EQ(s_drive_player.scale_y, 1.0f);
  EXPECT_EQ(s_drive_player.visible, 1);
  for (const drive_debris_t& d : s_drive_debris) ASSERT_TRUE(d.opacity == 255 && d.fade == 1 && !d.active);

  // The first frame ever shows only the black background and resets.
  EXPECT_EQ(drive_tick(), 1u);
  EXPECT_EQ(s_drive.phase, DRIVE_PHASE_TITLE);
  EXPECT_EQ(s_drive.time_left, 2700);
}

TEST_F(Drive, ResetGivesTheTitleWithAFreshCourseAndKeepsTheCarriedFields) {
  arcade_drive_init();
  racing(7);
  // Plants values that differ from the start values, such as 77 against 300 for width_change_at. A
  // field the reset keeps can then be told from one it sets.
  s_drive.road_width = 13.5f, s_drive.width_change_at = 77, s_drive.deco_index = 9, s_drive.car_index = 4;
  s_drive.crater_next = 5, s_drive.debris_next = 31, s_drive.night_ticks = 40, s_drive.banner_ticks = 3;
  s_drive_road_tiles[7].spin = 90;
  // Fills every member of one car, because the reset clears only some of them: drift and is_truck
  // are expected to survive while the position and flags do not.
  s_drive_cars[2] = drive_car_t{100, 1, 50, 3, 4, 9, 1, 1, 1, 1};
  s_drive_craters[3].active = 1, s_drive_debris[8].active = 1, s_drive_decos[1].active = 1;
  s_drive_scenery[4].road_width = 12;
  arcade_drive_init();

  const drive_state_t& s = s_drive;
  EXPECT_EQ(s.phase, DRIVE_PHASE_TITLE);
  EXPECT_EQ(s.phase_ticks, 0);
  EXPECT_EQ(s.started, 0);
  EXPECT_EQ(s.time_left, 2700);
  EXPECT_EQ(s.score, 0.0f);
  EXPECT_EQ(s.score_shown, 1);
  EXPECT_EQ(s.stage, 1);
  EXPECT_EQ(s.stage_distance, 0);
  EXPECT_EQ(s.road_centre_x, 240.0f);
  EXPECT_EQ(s.road_centre_target, 240.0f);
  EXPECT_EQ(s.road_width_target, 20.0f);
  EXPECT_EQ(s.engine_pitch, 1.0f);
  EXPECT_EQ(s.road_row_dist, 100);
  EXPECT_EQ(s.scenery_row_dist, 100);
  EXPECT_EQ(s.speed, 7) << "kept";
  EXPECT_EQ(s.road_width, 13.5f);
  EXPECT_EQ(s.width_change_at, 77);
  EXPECT_EQ(s.deco_index, 9);
  EXPECT_EQ(s.car_index, 4);
  EXPECT_EQ(s.crater_next, 5);
  EXPECT_EQ(s.debris_next, 31);
  EXPECT_EQ(s.night_ticks, 40);
  EXPECT_EQ(s.banner_ticks, 3);
  for (const drive_car_t& c : s_drive_cars) ASSERT_TRUE(!c.active && c.y == -1000 && c.x == 0 && !c.entered);
  EXPECT_EQ(s_drive_cars[2].drift, 1);
  EXPECT_EQ(s_drive_cars[2].is_truck, 1);
  for (const drive_road_tile_t& t : s_drive_road_tiles) ASSERT_TRUE(t.x == 0 && t.y == 0 && t.depth == 1);
  EXPECT_EQ(s_drive_road_tiles[7].spin, 90);
  for (const drive_crater_t& c : s_drive_craters) ASSERT_FALSE(c.active);
  for (const drive_debris_t& d : s_drive_debris) ASSERT_FALSE(d.active);
  for (const drive_deco_t& d : s_drive_decos) ASSERT_FALSE(d.active);
  EXPECT_EQ(s_drive_scenery[4].road_width, 12);
  EXPECT_EQ(s.high_score, 0) << "no stored score";

  EXPECT_GE(s_drive_player.sprite, 0);
  EXPECT_GE(s.sprite_car_pip, 0);
  EXPECT_GE(s.engine_sound, 0);
  // The carried fields already hold their values at this point, so a second reset must leave the
  // whole hashed state as it is.
  u32 once = drive_state_hash();
  arcade_drive_init();
  EXPECT_EQ(drive_state_hash(), once) << "two resets in a row";
}

TEST_F(Drive, MissingBanksGiveMinusOneAndTheResetCompletes) {
  render2d_t* r = s_draw.renderer;
  // The banks are globals shared with later tests, so both pointers are kept for putting back.
  sprite_bank_t* sprites = r->sprite_banks[DRIVE_SPRITE_BANK];
  wavebank_t* waves = s_wave_banks[DRIVE_WAVE_BANK];
  r->sprite_banks[DRIVE_SPRITE_BANK] = nullptr;
  s_wave_banks[DRIVE_WAVE_BANK] = nullptr;
  arcade_drive_init();
  const drive_state_t& s = s_drive;
  for (i32 id : {s_drive_player.sprite, s.sprite_bomb, s.sprite_reticle, s.sprite_headlight, s.sprite_crater,
                 s.sprite_time_tag, s.sprite_distance_tag, s.sprite_score_tag, s.sprite_car_meter, s.sprite_car_pip,
                 s.engine_sound}) {
    // A non-fatal check on purpose of the restore below: a fatal one would return from the test
    // with the banks still unset.
    EXPECT_EQ(id, -1);
  }
  r->sprite_banks[DRIVE_SPRITE_BANK] = sprites;
  s_wave_banks[DRIVE_WAVE_BANK] = waves;
}

TEST_F(Drive, RoadRowsLayTheirTilesSymmetricallyWithEdgesAndBarriers) {
  racing(2);
  s_drive.road_width = 6.0f;
  s_drive.phase_ticks = 100;  // no car attempt
  arcade_drive_spawn_road();
  EXPECT_EQ(s_drive.road_index, 12);
  // Width 6 gives five surface pairs at 240 - 5k and 240 + 5k for k = 0 to 4, then one edge on
  // each side. For k = 5 the right edge stands at 265 and the left at 205, ten further out than
  // the mirrored 215.
  const i32 xs[] = {240, 240, 235, 245, 230, 250, 225, 255, 220, 260, 205, 265};
  for (i32 i = 0; i < 12; ++i) {
    const drive_road_tile_t& t = s_drive_road_tiles[i];
    EXPECT_EQ(t.x, xs[i]) << i;
    EXPECT_EQ(t.y, -20);
    EXPECT_EQ(t.surface, i < 10);
    EXPECT_EQ(t.solid, i >= 10);
    EXPECT_EQ(t.depth, i < 10 ? 3 : 2);
    EXPECT_EQ(t.flip_x, i == 11);
  }

  struct case_t {
    f32 width;
    i32 stage, phase_ticks;
    i32 tiles;
    bool barrier;
  };
  // The second case lays a barrier; each of the others changes one condition from it. Width 18,
  // stage 3 or phase tick 301 is enough to go without.
  for (const case_t& c : {case_t{18.0f, 4, 300, 36, false}, case_t{18.5f, 4, 300, 37, true},
                          case_t{18.5f, 3, 300, 38, false}, case_t{18.5f, 4, 301, 38, false}}) {
    // Starting at index 0 makes the index after the call equal to the number of tiles laid.
    s_drive.road_index = 0, s_drive.road_width = c.width, s_drive.stage = c.stage, s_drive.phase_ticks = c.phase_ticks;
    arcade_drive_spawn_road();
    EXPECT_EQ(s_drive.road_index, c.tiles) << c.width;
    EXPECT_EQ(s_drive_road_tiles[0].barrier, c.barrier) << c.width;
    if (c.barrier) { EXPECT_EQ(s_drive_road_tiles[0].x, 240); }
  }

  // The ring: a pair starts at 4090; the next column starts again at 0.
  s_drive.road_index = 4090, s_drive.road_width = 2.0f, s_drive.stage = 1;
  // Width 2 lays one pair and two edges. The pair fills 4090 and 4091, then the edges go to 0 and
  // 1, which leaves the index at 2.
  arcade_drive_spawn_road();
  EXPECT_EQ(s_drive_road_tiles[4090].x, 240);
  EXPECT_EQ(s_drive_road_tiles[4091].x, 240);
  EXPECT_EQ(s_drive_road_tiles[0].x, 225) << "left edge";
  EXPECT_EQ(s_drive_road_tiles[1].x, 245);
  EXPECT_EQ(s_drive.road_index, 2);
}

TEST_F(Drive, TheCarEasesTowardItsTargetAndRecoilsAfterAShot) {
  racing(2);
  // The easing is not symmetrical: a target 4 to the right leaves the car where it is and one 5 to
  // the right moves it by 1, while to the left a distance of 1 is enough.
  for (auto [target, x] : {std::pair{244.0f, 240.0f}, {245.0f, 241.0f}, {239.0f, 239.0f}, {236.0f, 239.0f}}) {
    s_drive_player.x = 240.0f, s_drive_player.target_x = target;
    drive_end_of_tick();
    EXPECT_EQ(s_drive_player.x, x) << target;
  }
  // Above 225 the car returns by 2 a tick, then by 1 until it rests at 220: 230, 228, 226, 224,
  // 223 and so on.
  for (auto [from, path] : {std::pair{225.0f, std::vector<f32>{224, 223, 222, 221, 220}},
                            {230.0f, std::vector<f32>{228, 226, 224, 223, 222, 221, 220}}}) {
    s_drive_player.y = from;
    for (f32 y : path) {
      drive_end_of_tick();
      EXPECT_EQ(s_drive_player.y, y) << from;
    }
  }
  s_drive_player.scale_y = 0.7f;
  drive_end_of_tick();
  // One tick closes a fifth of the gap to 1: 0.7 + 0.3 x 0.2 = 0.76.
  EXPECT_NEAR(s_drive_player.scale_y, 0.76f, 1e-6);

  // Steering steps by speed; both directions cancel.
  for (auto [speed, step] : {std::pair{1, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {7, 3}}) {
    s_drive.speed = speed, s_drive.phase_ticks = 3, s_drive_player.target_x = 240.0f;
    drive_input_t in{};
    in.right_held = 1, in.up_held = 1;
    drive_player_step(&in);
    EXPECT_EQ(s_drive_player.target_x, 240.0f + (f32)step) << speed;
    in.left_held = 1;
    // The target is not put back between the two calls, so the same expected value shows that the
    // second one moved nothing.
    drive_player_step(&in);
    EXPECT_EQ(s_drive_player.target_x, 240.0f + (f32)step) << speed;
  }
}

TEST_F(Drive, AFullCarMeterSendsTheTruckAndABusySlotOnlyCounts) {
  // A seed whose first draw lets the spawn attempt through (r % 50 == 4).
  u32 seed = 0;
  // Tries seeds in turn until the first draw fits. The test consumes that draw, so the generator
  // is seeded again with the same value before each spawn.
  for (arcade_srand(seed); arcade_rand() % 50 != 4; arcade_srand(++seed)) {
  }
  racing(2);
  // Phase tick 201 is the first that allows a car. Index 10 is one past the last slot and wraps to
  // 0 before use, which is why the truck is found in slot 0.
  s_drive.phase_ticks = 201, s_drive.car_meter = 12, s_drive.car_index = 10;
  s_drive_player.x = 250.0f;
  arcade_srand(seed);
  arcade_drive_spawn_road();
  const drive_car_t& truck = s_drive_cars[0];
  EXPECT_TRUE(truck.active && truck.is_truck);
  EXPECT_EQ(truck.variant, 5);
  EXPECT_EQ(truck.y, 320);
  EXPECT_NEAR(truck.x, 250, 5);
  EXPECT_EQ(s_drive.car_meter, 0);
  EXPECT_EQ(s_drive.car_index, 1);
  EXPECT_EQ(s_drive.cars_on_road, 1);

  s_drive.car_index = 0;  // the truck's slot is busy: no car, but the counts move
  arcade_srand(seed);
  arcade_drive_spawn_road();
  EXPECT_EQ(s_drive.car_index, 1);
  EXPECT_EQ(s_drive.cars_on_road, 2);
  // The attempt is dropped, not moved on to the next free slot.
  EXPECT_EQ(s_drive_cars[1].active, 0);

  // The seed still passes the draw, so only the phase tick can hold the car back.
  s_drive.phase_ticks = 200;  // too early in the phase
  arcade_srand(seed);
  arcade_drive_spawn_road();
  EXPECT_EQ(s_drive.cars_on_road, 2);
}

// Throws a bomb through the player's step and flies it alone, without the rest of the frame, to
// pin down the flight length and landing point.
TEST_F(Drive, BombsLandWhereTheirSpeedTakesThem) {
  struct case_t {
    i32 speed, steps;
    f32 y;
  };
  for (const case_t& c : {case_t{5, 19, 78.7f}, case_t{7, 17, 91.9f}}) {
    racing(c.speed);
    s_drive_player.y = 220.0f;
    drive_input_t in{};
    in.attack_pressed = 1, in.up_held = c.speed == 7;
    s_drive.phase_ticks = 3;
    drive_player_step(&in);
    // The bomb leaves 10 above the car: 220 - 10 = 210. At speed 5 it then covers 131.3 in 19
    // steps, at speed 7 only 118.1 in 17.
    EXPECT_EQ(s_drive_bomb.y, 210.0f);
    i32 steps = 0;
    while (s_drive_bomb.in_flight && steps < 100) drive_bomb_step(), ++steps;
    EXPECT_EQ(steps, c.steps) << c.speed;
    EXPECT_NEAR(s_drive_bomb.y, c.y, 0.05f) << c.speed;
    EXPECT_EQ(s_drive.bombs_in_flight, 0);
    // After a landing crater_next still names the slot just filled, so it is read without stepping
    // back.
    const drive_crater_t& crater = s_drive_craters[s_drive.crater_next];
    EXPECT_TRUE(crater.active);
    EXPECT_EQ(crater.y, s_drive_bomb.y);
  }
}

TEST_F(Drive, CratersCrashTheCarOnlyPastItsProtectionAndWreckOtherCars) {
  struct case_t {
    i32 age;
    f32 dx;
    bool crash;
  };
  // Both limits are exclusive: age 120 is still protected and 121 is not, and a crater 19.9 away
  // crashes the car while one at 20 misses.
  for (const case_t& c : {case_t{120, 0, false}, case_t{121, 0, true}, case_t{121, 19.9f, true},
                          case_t{121, 20.0f, false}}) {
    // Resets the phase for every case, since a crash in the previous one would otherwise still
    // show.
    racing(2);
    s_drive_player.age_ticks = c.age;
    s_drive_craters[0] = drive_crater_t{s_drive_player.x + c.dx, s_drive_player.y, 1};
    drive_crater_step();
    EXPECT_EQ(s_drive.phase == DRIVE_PHASE_CRASHED, c.crash) << c.age << " " << c.dx;
    s_drive_craters[0].active = 0;
  }

  // A plain car and the truck in one crater's reach.
  racing(0);
  s_drive_craters[0] = drive_crater_t{100.0f, 100.0f, 1};
  s_drive_cars[0] = drive_car_t{};
  s_drive_cars[0].x = 105, s_drive_cars[0].y = 95, s_drive_cars[0].active = 1;
  // The truck is a copy of the plain car at the same place, 5 away from the crater on each axis,
  // so one step wrecks both.
  s_drive_cars[1] = s_drive_cars[0];
  s_drive_cars[1].is_truck = 1, s_drive_cars[1].variant = 5;
  drive_sounds_record(true);
  drive_crater_step();
  EXPECT_EQ(s_drive.score, 1000.0f);
  EXPECT_EQ(s_drive.car_meter, 2);
  // The clock gains 300 ticks over the reset's 2700, five seconds.
  EXPECT_EQ(s_drive.time_left, 3000);
  EXPECT_EQ(s_drive.banner_text, 1);
  EXPECT_EQ(s_drive.banner_ticks, 120);
  // The cars were placed by hand and not counted on spawning, so two wrecks take the count from 0
  // to -2.
  EXPECT_EQ(s_drive.cars_on_road, -2);
  std::vector<i32> sounds = drive_sounds_take();
  // Three sounds of four entries each. The check is fatal because the lines below index into the
  // list.
  ASSERT_EQ(sounds.size(), 12u);
  EXPECT_EQ(sounds[0], wave("enemyBoom"));
  EXPECT_EQ(sounds[4], wave("bonusGet"));
  EXPECT_EQ(sounds[8], wave("enemyBoom"));
  drive_crater_step();
  EXPECT_EQ(s_drive.score, 1000.0f) << "an exploding car scores once";

  // The explosion shows 61 times and then frees the slot.
  i32 shown = 0;
  while (s_drive_cars[0].active && shown < 100) drive_car_pass(), ++shown;
  EXPECT_EQ(shown, 61);
}

TEST_F(Drive, TheCrashRunsItsTimelineAndRespawnsAtSpeedOne) {
  arcade_drive_init();
  racing(5);
  drive_sounds_record(true);
  s_drive_craters[0] = drive_crater_t{s_drive_player.x, s_drive_player.y, 1};
  std::vector<i32> phase_by_tick;
  // Runs 181 ticks, and phase_by_tick[i] holds the phase after tick i, with the crash in tick 0.
  for (i32 i = 0; i <= 180; ++i) {
    drive_tick();
    phase_by_tick.push_back(s_drive.phase);
    if (i == 0) {
      EXPECT_EQ(s_drive.phase, DRIVE_PHASE_CRASHED);
      // Speed and control are lost in the crash tick itself, not in the one after it.
      EXPECT_EQ(s_drive.speed, 0);
      EXPECT_EQ(s_drive_player.in_control, 0);
    }
  }
  // Crash tick (phase ticks 0), then 1 .. 180: the respawn in the 181st tick.
  EXPECT_EQ(phase_by_tick[179], DRIVE_PHASE_CRASHED);
  EXPECT_EQ(phase_by_tick[180], DRIVE_PHASE_DRIVING);
  EXPECT_EQ(s_drive.speed, 1);
  std::vector<i32> sounds = drive_sounds_take();
  EXPECT_EQ(count_of(sounds, "explode"), 1);
  EXPECT_EQ(count_of(sounds, "engineBuzz"), 1);
  EXPECT_EQ(s_drive.time_left, 2700 - 180) << "the clock ran in the crash tick and in phase ticks 2 to 180";
}

TEST_F(Drive, ContactsKnockTheCarsApartAndHalveTheRoadSpeed) {
  racing(7);
  s_drive_cars[0] = drive_car_t{};
  drive_car_t& c = s_drive_cars[0];
  // The car overlaps the player, 10 to the right and 5 below. Each is pushed 6 away from the
  // other: 240 to 234 and 250 to 256. The road speed halves as an integer, 7 to 3, and the car
  // loses 1.
  c.active = 1, c.speed = 7, c.x = 250, c.y = 225;
  s_drive_player.x = 240.0f, s_drive_player.y = 220.0f;
  drive_car_pass();
  EXPECT_EQ(s_drive.speed, 3);
  EXPECT_EQ(s_drive_player.x, 234.0f);
  EXPECT_EQ(c.x, 256);
  EXPECT_EQ(c.speed, 6);

  // Not in the crashed phase.
  s_drive.phase = DRIVE_PHASE_CRASHED;
  // Placed exactly on the player, so a contact is certain if the phase allowed it; the speed would
  // then fall from 3 to 1.
  c.x = 240, c.y = 220;
  drive_car_pass();
  EXPECT_EQ(s_drive.speed, 3);
}

TEST_F(Drive, TheScoreIsShownToTheNearestTenWithFivesGoingDown) {
  // An exact five goes down whether the tens digit is odd or even, 15 to 10 and 25 to 20, so
  // neither rounding half up nor rounding half to even fits.
  for (auto [score, shown] : {std::pair{14, 10}, {15, 10}, {16, 20}, {25, 20}, {26, 30}}) {
    racing(0);
    s_drive.score = (f32)score;
    drive_hud_block();
    EXPECT_EQ(s_drive.score_shown, shown) << score;
  }
}

TEST_F(Drive, TheLastTenSecondsBlipElevenTimesAndTheStageExtendsTheClock) {
  racing(0);
  // Starts one tick above 660, so the eleven-second mark is passed as well and must stay silent.
  // The loop below relies on the clock leaving the driving phase at zero.
  s_drive.time_left = 661;
  drive_sounds_record(true);
  while (s_drive.phase == DRIVE_PHASE_DRIVING) drive_clock_driving();
  EXPECT_EQ(count_of(drive_sounds_take(), "timerBlip"), 11);
  EXPECT_EQ(s_drive.time_left, 0);

  racing(0);
  s_drive.time_left = 1000, s_drive.stage_distance = 18000;
  drive_clock_driving();
  // One tick is taken and a stage's 2700 added: 1000 - 1 + 2700 = 3699, shown as 61 whole seconds.
  EXPECT_EQ(s_drive.time_left, 3699);
  EXPECT_EQ(s_drive.stage, 2);
  EXPECT_EQ(s_drive.time_left / 60, 61);

  // A stage completed in the tick the clock runs out extends the race.
  racing(0);
  // The clock reaches 0 in the same call that completes the stage. The extension must win over the
  // end of the race, giving 0 + 2700.
  s_drive.time_left = 1, s_drive.stage_distance = 18000;
  drive_clock_driving();
  EXPECT_EQ(s_drive.phase, DRIVE_PHASE_DRIVING);
  EXPECT_EQ(s_drive.time_left, 2700);
  EXPECT_EQ(s_drive.banner_text, 0);
}

TEST_F(Drive, NightFallsOnEveryThirdStageAndLiftsInSteps) {
  racing(0);
  s_drive.stage = 3, s_drive.night_ticks = 0, s_drive.night_level = 0;
  for (i32 i = 0; i < 150; ++i) drive_hud_block();
  // One full period of 150 calls darkens the night by 25.
  EXPECT_EQ(s_drive.night_level, 25);
  s_drive.stage = 4, s_drive.night_level = 350, s_drive.night_ticks = 0;
  std::vector<i32> levels;
  // Six periods of 150 calls. A sample at the end of each shows the level dropping by 25 a period,
  // from 350 to 200.
  for (i32 i = 0; i < 150 * 6; ++i) {
    drive_hud_block();
    if (s_drive.night_ticks % 150 == 0) levels.push_back(s_drive.night_level);
  }
  EXPECT_EQ(levels, (std::vector<i32>{325, 300, 275, 250, 225, 200}));
}

TEST_F(Drive, TheWipeAndTheStartPressFollowTheirTimings) {
  arcade_drive_init();
  drive_controls_t press;
  press.jump_press = true;
  // Nine ticks without input, so the next two presses fall exactly on either side of the moment
  // the title begins to accept one.
  for (i32 i = 0; i < 9; ++i) drive_tick();
  drive_tick(press);  // the tenth title tick
  EXPECT_FALSE(s_drive.wipe_active);
  drive_tick(press);  // the eleventh
  ASSERT_TRUE(s_drive.wipe_active);
  EXPECT_EQ(s_drive.speed, 10);
  i32 switched = -1, ended = -1;
  // Counts from the tick after the accepted press. The phase changes at 61 while the wipe is still
  // running, and the loop stops once it ends at 125.
  for (i32 i = 1; i <= 200 && ended < 0; ++i) {
    drive_tick();
    if (switched < 0 && s_drive.phase == DRIVE_PHASE_DRIVING) switched = i;
    if (!s_drive.wipe_active) ended = i;
  }
  EXPECT_EQ(switched, 61);
  EXPECT_EQ(ended, 125);
}

TEST_F(Drive, AWipeLeftRunningEndsAtTheNextEntry) {
  arcade_drive_init();
  s_drive.wipe_active = 1, s_drive.next_phase = DRIVE_PHASE_DRIVING, s_drive.wipe_step = 5;
  arcade_drive_init();
  // Long enough to notice a surviving wipe: even a whole one changes the phase after 61 ticks, and
  // this one had already begun.
  for (i32 i = 0; i < 100; ++i) drive_tick();
  EXPECT_EQ(s_drive.phase, DRIVE_PHASE_TITLE);
}

TEST_F(Drive, TheBusiestTickFitsQueueThree) {
  drive_busiest();
  u32 count = drive_tick();
  render_list_t* list = render_queue_get(DRIVE_QUEUE);
  // The lower limit of 8192 commands keeps the scene heavy. If it stopped drawing, the capacity
  // checks alone would still pass.
  EXPECT_GT(count, 4096u * 2);
  EXPECT_LT(count, list->key_capacity);
  EXPECT_LT(list->data_used, list->data_capacity);
}

TEST_F(Drive, TheSameRaceTwiceGivesTheSameStateAndSounds) {
  // Taken before the first race, because the reset keeps fields such as road_width that a race
  // changes.
  drive_snapshot_t start = drive_snapshot();
  race_t first = bot_race();
  drive_restore(start);
  race_t second = bot_race();
  // Fatal, since the checks below index the second entry and the last but one. Crashes may add
  // phases in the middle, so only the two ends are compared with fixed phases.
  ASSERT_GE(first.phases.size(), 4u);
  EXPECT_EQ(first.phases[0].second, DRIVE_PHASE_TITLE);
  EXPECT_EQ(first.phases[1].second, DRIVE_PHASE_DRIVING);
  EXPECT_EQ(first.phases.back().second, DRIVE_PHASE_TITLE);
  EXPECT_EQ(first.phases[first.phases.size() - 2].second, DRIVE_PHASE_GAME_OVER);
  // The bot also presses in tick 0, but the title accepts nothing before its eleventh tick, so
  // tick 20 is the first press that counts and the race appears in tick 81.
  EXPECT_EQ(first.phases[1].first, 20u + 61u) << "start pressed in tick 20, the wipe covers the view 61 ticks later";
  EXPECT_GT(first.score_shown, 0);
  EXPECT_EQ(first.high_score, first.score_shown) << "the game over keeps the new high score";
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.sounds, second.sounds);
  EXPECT_EQ(first.phases, second.phases);
  EXPECT_FALSE(first.sounds.empty());
}

TEST_F(Drive, WithoutItsBanksTheRaceRunsTheSame) {
  drive_snapshot_t start = drive_snapshot();
  race_t with = bot_race();
  drive_restore(start);
  render2d_t* r = s_draw.renderer;
  sprite_bank_t* sprites = r->sprite_banks[DRIVE_SPRITE_BANK];
  wavebank_t* waves = s_wave_banks[DRIVE_WAVE_BANK];
  // Removed after the restore and before the race, so the reset inside bot_race looks its ids up
  // without banks.
  r->sprite_banks[DRIVE_SPRITE_BANK] = nullptr;
  s_wave_banks[DRIVE_WAVE_BANK] = nullptr;
  race_t without = bot_race();
  // Put back before the comparisons, so later tests find the banks whatever the outcome.
  r->sprite_banks[DRIVE_SPRITE_BANK] = sprites;
  s_wave_banks[DRIVE_WAVE_BANK] = waves;
  // Equal hashes mean that no missing sprite or wave id influences the course of the game.
  EXPECT_EQ(with.hash, without.hash);
  EXPECT_EQ(with.phases, without.phases);
  EXPECT_EQ(with.score_shown, without.score_shown);
  EXPECT_TRUE(without.sounds.empty());
}

TEST_F(Drive, RandomControlsKeepEveryRingIndexInRange) {
  arcade_drive_init();
  // Seeded after the reset, so the random course starts from the same point in every run.
  arcade_srand(99);
  u32 seed = 7;
  for (u32 tick = 0; tick < 100000; ++tick) {
    // A linear congruential generator on wrapping 32-bit arithmetic. The controls come from its
    // upper bits, as the lowest bits of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    drive_controls_t c;
    c.left = seed >> 31, c.right = (seed >> 30) & 1, c.up = (seed >> 29) & 1, c.jump = (seed >> 28) & 1;
    // Jump is pressed in about one tick of 64 and attack in one of 8, so races start and bombs fly
    // often.
    c.jump_press = ((seed >> 20) & 63) == 0, c.attack_press = ((seed >> 14) & 7) == 0;
    drive_tick(c);
    const drive_state_t& s = s_drive;
    // The upper limits differ by ring. The road and car indices may rest one step past their last
    // start, as they wrap before the next use, while the scenery, crater and debris indices must
    // stay strictly inside.
    ASSERT_TRUE(s.road_index >= 0 && s.road_index <= 4092) << tick;
    ASSERT_TRUE(s.scenery_index >= 0 && s.scenery_index < (i32)DRIVE_SCENERY) << tick;
    ASSERT_GE(s.deco_index, 0) << tick;  // brought inside the ring before each write
    ASSERT_TRUE(s.car_index >= 0 && s.car_index <= (i32)DRIVE_CARS) << tick;
    ASSERT_TRUE(s.crater_next >= 0 && s.crater_next < (i32)DRIVE_CRATERS) << tick;
    ASSERT_TRUE(s.debris_next >= 0 && s.debris_next < (i32)DRIVE_DEBRIS) << tick;
  }
}

}  // namespace
