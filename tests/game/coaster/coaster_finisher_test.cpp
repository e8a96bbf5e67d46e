// The eye's finisher through the running game: the mash prompt held over the
// beaten eye and decided by the HUD, the destruction sequence, the laser
// volley, the end of the eye, and the finisher in the stage's stream.
#include <math.h>
#include <string.h>

#include <vector>

#include "coaster_fixture.h"
#include "coaster/coaster.h"
#include "draw/draw.h"
#include "fx/fx_particles.h"
#include "hud/hud.h"
#include "hud/mash_prompt.h"
#include "math/math_routines.h"
#include "render2d/render_list.h"
#include "state/game_serialize.h"
#include "state/state_stream.h"
#include "coaster_section.h"

namespace {

class CoasterFinisher : public CoasterStage {
 public:
  void SetUp() override {
    CoasterStage::SetUp();
  }

  // The ride entered with the players joined so far, the eye beaten at (300, 80).
  static void enter() {
    enter_ride();
    ASSERT_TRUE(s_coaster_active);
    // A quiet phase for the director: the balloon phase with nothing left to spawn or beat.
    coaster_phase_t& ph = s_coaster.phase;
    ph.phase = COASTER_PHASE_BALLOONS;
    ph.grell_quota = 0;
    ph.grells_spawned = 0;
    ph.grells_defeated = 1;
    enemy_t& eye = s_coaster.eye;
    eye.actor.alive = 1;
    eye.state = COASTER_EYE_BEATEN;
    eye.actor.pos = vec3{300.0f, 80.0f, 0.0f};
    eye.health = 10.0f;
    s_coaster.shooting_enabled = 1;
    s_coaster.finisher_armed = 0;
    hud_mash_start(0, vec2{0.0f, 0.0f}, nullptr);  // no prompt left from an earlier case
  }

  static void clear_queues() {
    for (u32 q = 0; q < 8; ++q) {
      if (render_list_t* list = render_queue_get(q)) render_list_clear(list);
    }
  }

  // One finisher tick on its own, its drawing thrown away.
  static void finisher_tick() {
    clear_queues();
    coaster_eye_finisher_update();
  }

  // One finisher tick inside one game tick's worth of the stage.
  static void game_tick() {
    clear_queues();
    coaster_eye_finisher_update();
    harness_ticks(1);
  }

  static bool armed() { return s_coaster.finisher_armed != 0; }
};

TEST_F(CoasterFinisher, TheMashSucceedsByDifficultyPlayersAndCompletions) {
  struct row_t {
    i32 difficulty;
    u32 players;
    i32 completed;
    bool success;
  };
  const row_t rows[] = {
      {0, 1, 1, true},  {0, 3, 1, true},  {0, 2, 0, false}, {1, 1, 1, true},   {1, 2, 1, false},
      {1, 2, 2, true},  {2, 3, 2, false}, {2, 3, 3, true},  {3, 4, 4, true},   {3, 1, 0, false},
      {4, 1, 1, false}, {5, 2, 2, false}, {-1, 1, 1, false},
  };
  enter();
  const u32 players = s_player_count;
  for (const row_t& r : rows) {
    EXPECT_EQ(coaster_mash_succeeds(r.difficulty, r.completed, r.players), r.success)
        << r.difficulty << " " << r.players << " " << r.completed;
    // The callback reads the game's difficulty and player count.
    s_game.difficulty = r.difficulty;
    s_player_count = r.players;
    s_coaster.finisher_armed = 0;
    s_coaster.finisher_result = 7;
    coaster_eye_mash_done(r.completed, 1);
    EXPECT_EQ(s_coaster.finisher_result, r.success ? 1u : 0u) << r.difficulty << " " << r.players;
    EXPECT_TRUE(armed());
  }
  s_player_count = players;
}

TEST_F(CoasterFinisher, OnlyTheFinalCallArmsTheFinisher) {
  enter();
  s_coaster.finisher_result = 5;
  s_coaster.finisher_timer = 77;
  s_coaster.finisher_spin = -40.0f;
  s_coaster.finisher_desc.depth = 12;
  for (i32 completed = 0; completed <= 1; ++completed) coaster_eye_mash_done(completed, 0);
  EXPECT_FALSE(armed()) << "the per-tick calls while mashing";
  EXPECT_EQ(s_coaster.finisher_result, 5u);
  EXPECT_EQ(s_coaster.finisher_timer, 77u);
  coaster_eye_mash_done(1, 1);
  EXPECT_TRUE(armed());
  EXPECT_EQ(s_coaster.finisher_result, 1u);
  EXPECT_EQ(s_coaster.finisher_timer, 0u);
  EXPECT_EQ(s_coaster.finisher_spin, 0.0f);
  EXPECT_EQ(s_coaster.finisher_desc.depth, 0);
}

TEST_F(CoasterFinisher, ThePromptStartsOnceAtTheEyeAndFollowsIt) {
  enter();
  for (coaster_rider_t& r : s_coaster.riders) r.laser_ticks = 50;
  s_coaster.eye.actor.alive = 0;
  finisher_tick();
  EXPECT_EQ(s_mash.mash_count, 0) << "nothing while the eye is not on stage";
  EXPECT_EQ(s_coaster.riders[1].laser_ticks, 50);

  s_coaster.eye.actor.alive = 1;
  finisher_tick();
  EXPECT_EQ(s_mash.mash_count, (i32)COASTER_MASH_PRESSES);
  EXPECT_EQ(s_mash.mash_center.x, 300.0f);
  EXPECT_EQ(s_mash.mash_center.y, 80.0f);
  EXPECT_EQ(callback_index_of((state_callback_t)s_mash.mash_callback), (u32)STATE_CALLBACK_COASTER_EYE_MASH_DONE);
  for (const coaster_rider_t& r : s_coaster.riders) EXPECT_EQ(r.laser_ticks, 0);
  EXPECT_EQ(s_coaster.laser_voice, 0u);
  EXPECT_EQ(s_coaster.shooting_enabled, 0);

  // Running, it is moved to the eye, not started again.
  s_mash.mash_ticks = 9;
  s_coaster.eye.actor.pos = vec3{210.0f, 95.0f, 0.0f};
  finisher_tick();
  EXPECT_EQ(s_mash.mash_center.x, 210.0f);
  EXPECT_EQ(s_mash.mash_center.y, 95.0f);
  EXPECT_EQ(s_mash.mash_ticks, 9u);
  EXPECT_FALSE(armed());
}

// The prompt played by the HUD in the game's own ticks, each slot of
// `pressing` pressing once a tick while it mashes; the finisher's update runs
// every tick before it, as in the mash phase.
void play_prompt(const std::vector<i32>& pressing) {
  coaster_eye_finisher_update();
  ASSERT_GT(s_mash.mash_count, 0);
  for (u32 tick = 0; tick < 1000 && !s_coaster.finisher_armed; ++tick) {
    if (s_mash.mash_state == MASH_MASHING) {
      for (i32 slot : pressing) hud_mash_press(slot);
    }
    harness_ticks(1);
    if (!s_coaster.finisher_armed) coaster_eye_finisher_update();
  }
  ASSERT_TRUE(s_coaster.finisher_armed) << "the prompt's final call";
}

TEST_F(CoasterFinisher, TheHudsPromptDecidesTheFinisher) {
  struct case_t {
    i32 difficulty;
    std::vector<i32> pressing;
    u32 result;
    const char* what;
  };
  const case_t cases[] = {
      {1, {0, 1}, 1, "both players complete on normal"},
      {1, {0}, 0, "one of two on normal is not enough"},
      {0, {1}, 1, "one of two is enough on easy"},
      {1, {}, 0, "nobody presses"},
  };
  join(1, 0, 0);  // red
  for (const case_t& c : cases) {
    enter();
    s_game.difficulty = c.difficulty;
    play_prompt(c.pressing);
    EXPECT_EQ(s_coaster.finisher_result, c.result) << c.what;
  }
}

TEST_F(CoasterFinisher, TheDestructionRunsThreeHundredTicksThenTheEyeExplodes) {
  enter();
  coaster_eye_mash_done(1, 1);
  ASSERT_EQ(s_coaster.finisher_result, 1u);
  s_coaster.eye_hits[0] = {60, 1};
  const u32 emitters = s_area_emitter_pool.count;
  f32 spin = 0.0f;
  for (u32 t = 0; t < COASTER_DESTRUCTION_TICKS; ++t) {
    finisher_tick();
    spin -= math_remap_clamped((f32)t, 0.0f, 300.0f, 2.0f, 10.0f);
  }
  EXPECT_TRUE(armed());
  EXPECT_EQ(s_coaster.finisher_timer, COASTER_DESTRUCTION_TICKS);
  EXPECT_EQ(s_coaster.finisher_spin, spin) << "spun 2 degrees a tick, speeding up to 10";
  EXPECT_EQ(s_coaster.eye.actor.alive, 1);
  EXPECT_EQ(s_coaster.end_state, 0u);

  s_coaster.end_timer = 33;
  finisher_tick();
  EXPECT_FALSE(armed());
  EXPECT_EQ(s_coaster.finisher_timer, 0u);
  EXPECT_EQ(s_coaster.eye.actor.alive, 0);
  EXPECT_EQ(s_coaster.end_state, 2u);
  EXPECT_EQ(s_coaster.end_timer, 0u);
  EXPECT_EQ(s_coaster.eye_hits[0].ticks, 0u);
  EXPECT_EQ(s_coaster.eye_hits[0].flag, 0);
  EXPECT_EQ(s_area_emitter_pool.count, emitters + 1) << "the explosions";
  // Gone, the eye starts no second prompt.
  s_mash.mash_count = 0;
  finisher_tick();
  EXPECT_EQ(s_mash.mash_count, 0);
}

TEST_F(CoasterFinisher, TheVolleyFiresEveryRidersLaserAtTheEyeForTwoSeconds) {
  join(1, 0, 0);  // red
  join(2, 0, 3);  // pink, out of lives
  s_players[2].out = 1;
  enter();
  coaster_eye_mash_done(1, 1);  // one of three on normal
  ASSERT_EQ(s_coaster.finisher_result, 0u);
  u32 flashed = 0;
  for (u32 t = 0; t < COASTER_VOLLEY_TICKS; ++t) {
    game_tick();
    flashed += s_coaster.eye_hits[0].flag;
    ASSERT_TRUE(armed()) << t;
    for (u32 colour : {1u, 0u}) {
      const coaster_rider_t& r = s_coaster.riders[colour];
      EXPECT_GT(r.laser_ticks, 0) << t;
      EXPECT_EQ(r.crosshair[0], 300.0f) << t;
      EXPECT_EQ(r.crosshair[1], 80.0f) << t;
    }
    EXPECT_EQ(s_coaster.riders[3].laser_ticks, 0) << "a player who is out";
    EXPECT_EQ(s_coaster.shooting_enabled, 1);
  }
  EXPECT_GT(flashed, 0u) << "the lasers' shots reach the eye";
  EXPECT_EQ(s_coaster.eye.health, 10.0f) << "and the beaten eye loses nothing";
  EXPECT_EQ(s_coaster.finisher_timer, COASTER_VOLLEY_TICKS);
  game_tick();
  EXPECT_FALSE(armed());
  EXPECT_EQ(s_coaster.shooting_enabled, 0);
  EXPECT_EQ(s_coaster.eye.actor.alive, 0);
  EXPECT_EQ(s_coaster.end_state, 2u);
}

TEST_F(CoasterFinisher, AStateLoadedMidFinisherPlaysTheSameFinisher) {
  enter();
  coaster_eye_mash_done(1, 1);
  for (u32 t = 0; t < 100; ++t) game_tick();
  const std::vector<u8> saved = harness_state_bytes();
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  EXPECT_EQ(harness_state_bytes(), saved) << "save, load, save";

  for (u32 t = 0; t < 150; ++t) game_tick();
  const u32 first = harness_state_hash();
  // A game that would play the other finisher from here takes the state and plays this one.
  s_coaster.finisher_result = 0;
  s_coaster.finisher_timer = 3;
  s_game.rng_state ^= 0x5A5A;
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  EXPECT_EQ(s_coaster.finisher_result, 1u);
  EXPECT_EQ(s_coaster.finisher_timer, 100u);
  for (u32 t = 0; t < 150; ++t) game_tick();
  EXPECT_EQ(harness_state_hash(), first);
}

TEST_F(CoasterFinisher, TheReaderRefusesADamagedFinisher) {
  enter();
  coaster_eye_mash_done(0, 1);  // the volley
  ASSERT_TRUE(section_reads(section()));
  const f32 not_a_number = NAN;
  u32 nan_bits;
  memcpy(&nan_bits, &not_a_number, 4);
  const coaster_field_damage_t damages[] = {
      {&s_coaster.finisher_armed, 1, 2, "an armed flag of 2"},
      {&s_coaster.finisher_result, 4, 2, "a finisher past the two"},
      {&s_coaster.finisher_timer, 4, COASTER_VOLLEY_TICKS + 1, "a volley past its 120 ticks"},
      {&s_coaster.finisher_spin, 4, nan_bits, "a spin that is no number"},
  };
  expect_damages_refused(damages);
  s_coaster.finisher_result = 1;
  s_coaster.finisher_timer = COASTER_DESTRUCTION_TICKS;
  EXPECT_TRUE(section_reads(section())) << "the destruction's last tick";
  s_coaster.finisher_timer = COASTER_DESTRUCTION_TICKS + 1;
  EXPECT_FALSE(section_reads(section())) << "past it";
}

}  // namespace
