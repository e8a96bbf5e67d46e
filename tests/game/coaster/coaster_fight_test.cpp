// The eye fight through the running game: the reveal, the figure of eight
// and its wave starts, the waves' eyeballs, the guards on values a stream or
// an asset may hold, the director's phases from the fight to the finisher,
// and the stage's stream in the reveal and with a wave in flight.
#include <math.h>
#include <string.h>

#include <map>
#include <vector>

#include "coaster_fixture.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "cutscene/cutscene.h"
#include "fx/fx_shapes.h"
#include "hud/hud_state.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_serialize.h"
#include "state/stage_flow.h"
#include "state/state_stream.h"
#include "coaster_section.h"

namespace {

// The tests reach the fight in two ways: some run whole game ticks with harness_ticks, while
// others write the global s_coaster and call single steps such as coaster_eye_update or
// coaster_phase_update, so that every tick can be counted. Each test starts from a ride entered at
// the balloon phase, which the director's first tick turns into the eye's reveal. Because the eye,
// its wave, the phase record and the eyeball pool are shared globals, a test that steps the eye by
// hand first sets the fields that step reads, usually through fight_at followed by the wave's own
// fields.
class CoasterFight : public CoasterStage {
 public:
  // Level 7 entered as the second visit: the phase record left at the balloons.
  void SetUp() override {
    CoasterStage::SetUp();
    // The phase record has to be written before the ride is entered, because entry carries on from
    // it. A record left at the intro would keep the eye off stage.
    s_coaster.phase = {};
    s_coaster.phase.phase = COASTER_PHASE_BALLOONS;
    enter_ride();
    ASSERT_TRUE(s_coaster_active);
  }

  // The eye in the fight, settled on its figure at clock `clock`.
  static void fight_at(u32 clock) {
    // The frame count is put past the easing, so the next update places the eye exactly on its
    // path instead of blending towards it. The position is taken from the same clock, so that
    // update sees an ordinary one-tick step and not a jump that could pass for a crossing. Only
    // the wave pattern is cleared; callers that want a wave set its size, interval, flight and
    // count themselves.
    enemy_t& eye = s_coaster.eye;
    eye.actor.alive = 1;
    eye.state = COASTER_EYE_FIGHT;
    eye.state_frames = COASTER_EYE_EASE_TICKS + 10;
    s_coaster.motion_clock = clock;
    coaster_eye_path(clock, &eye.actor.pos.x, &eye.actor.pos.y);
    s_coaster.wave_pattern = 0;
  }

  // The random state after `n` more draws from `state`.
  static u32 rng_after(u32 state, u32 n) {
    // The state is a copy, so drawing ahead here leaves the game's own random stream alone. With n
    // at 0 it comes back unchanged.
    for (u32 i = 0; i < n; ++i) rng_next(&state);
    return state;
  }
};

TEST_F(CoasterFight, TheSecondVisitRevealsTheEyeFor500Ticks) {
  // The set-up moved the balloon phase on; the director's first tick put the eye on stage.
  ASSERT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_EYE);
  enemy_t& eye = s_coaster.eye;
  ASSERT_EQ(eye.actor.alive, 1);
  EXPECT_EQ(eye.state, (u32)COASTER_EYE_REVEAL);
  EXPECT_EQ(eye.actor.anim, (u32)anim_find("coaster_eye"));
  EXPECT_EQ(s_coaster.tendrils.anim, anim_find("coaster_eye_tendrils"));
  EXPECT_EQ(s_coaster.tendrils.length, 24u);
  EXPECT_EQ(s_coaster.shooting_enabled, 0);
  const prop_t* emitter = (const prop_t*)entity_from_handle(eye.boss_handle);
  ASSERT_NE(emitter, nullptr);
  ASSERT_EQ(emitter->emitter_count, 1);
  EXPECT_EQ(emitter->emitters[0].sound_id, sound_id("sfx_boss_blinkor_reveal_loop"));
  EXPECT_EQ(emitter->emitters[0].playing, 1);

  // Driven on its own from a fresh start: a silhouette in the middle, white on the flicker's ticks.
  coaster_eye_reveal_start();
  // The handle is kept because the end of the reveal clears eye.boss_handle. Looking up the old
  // value afterwards shows that the prop itself was removed and not merely forgotten.
  const entity_handle_t loop = eye.boss_handle;
  u32 white = 0, black = 0;
  f32 widest = 1.0f;
  for (u32 t = 0; t < COASTER_EYE_REVEAL_TICKS; ++t) {
    coaster_eye_update();
    ASSERT_EQ(eye.state, (u32)COASTER_EYE_REVEAL) << t;
    EXPECT_EQ(eye.actor.pos.x, 240.0f);
    EXPECT_EQ(eye.actor.pos.y, 135.0f);
    // Each comparison adds 0 or 1. The two sums together must reach 500, which proves that no tick
    // of the reveal shows any other colour.
    white += eye.actor.flash_colour == 0xFFFFFFFFu;
    black += eye.actor.flash_colour == 0xFF000000u;
    // The jitter's ceiling rises with time: 1.0 on tick 0, 1.5 on tick 250 and just under 2.0 on
    // tick 499. The small margin absorbs float rounding.
    EXPECT_LE(eye.actor.scale, 1.0f + (f32)t / 500.0f + 1e-6f);
    widest = fmaxf(widest, eye.actor.scale);
    if (t == 0) {
      EXPECT_EQ(eye.actor.flash_colour, 0xFFFFFFFFu) << "the first tick flashes";
      EXPECT_EQ(eye.boss_counter[COASTER_EYE_FLICKER], 60);
      EXPECT_GT(s_shock_ring_pool.count, 0u);
      EXPECT_GT(s_circle_particle_pool.count, 0u);
    }
  }
  EXPECT_EQ(white + black, COASTER_EYE_REVEAL_TICKS);
  // If the gap stayed at its first 60 ticks with one white tick each, 500 ticks would hold only 9
  // white ones (0, 60, up to 480). More than 20 therefore needs shrinking gaps.
  EXPECT_GT(white, 20u) << "the flicker quickens";
  EXPECT_LT(white, 200u);
  EXPECT_GT(widest, 1.2f) << "the jitter grows";
  EXPECT_EQ(s_coaster.shooting_enabled, 0);
  ASSERT_NE(entity_from_handle(loop), nullptr);

  // Its 501st tick ends it.
  coaster_eye_update();
  EXPECT_EQ(eye.state, (u32)COASTER_EYE_FIGHT);
  // The tick that ends the reveal already counts as the first of the fight, so the counter reads 1
  // and not 0.
  EXPECT_EQ(eye.state_frames, 1u);
  EXPECT_EQ(s_coaster.shooting_enabled, 1);
  EXPECT_EQ(eye.actor.scale, 1.0f);
  EXPECT_EQ(eye.actor.flash_colour >> 24, 0u);
  EXPECT_EQ(eye.boss_handle, 0u);
  EXPECT_EQ(entity_from_handle(loop), nullptr) << "the loop's prop is gone";
  EXPECT_GT(s_tween_pool.count, 0u);
}

// Every case dirties the same fields and then enters the level again; only the phase record
// differs. That record alone must decide whether the eye comes back, whatever the earlier ride
// left behind.
TEST_F(CoasterFight, AnEyeLeftFromAnEarlierRideIsOffStageUntilTheReveal) {
  struct case_t {
    u32 phase;
    u32 state_after;
    u8 alive_after;
    const char* what;
  };
  const case_t cases[] = {
      {COASTER_PHASE_INTRO, COASTER_EYE_REVEAL, 0, "a new game's first visit"},
      {COASTER_PHASE_BALLOONS, COASTER_EYE_REVEAL, 1, "the second visit reveals it afresh"},
      {COASTER_PHASE_EYE, COASTER_EYE_REVEAL, 1, "a continue in the fight reveals it again"},
  };
  for (const case_t& c : cases) {
    enemy_t& eye = s_coaster.eye;
    eye.actor.alive = 1;
    eye.state = COASTER_EYE_BEATEN;
    eye.actor.pos = vec3{300.0f, 80.0f, 0.0f};
    s_coaster.finisher_armed = 1;  // a ride left mid-finisher
    s_coaster.finisher_result = 1;
    s_coaster.finisher_spin = 90.0f;
    s_coaster.wave_pattern = 3;  // and mid-wave
    s_coaster.waves_launched = 6;
    s_coaster.motion_clock = 77;
    s_coaster.phase.phase = c.phase;
    game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    ASSERT_TRUE(s_coaster_active) << c.what;
    EXPECT_EQ(eye.actor.alive, c.alive_after) << c.what;
    EXPECT_EQ(eye.state, c.state_after) << c.what;
    EXPECT_EQ(s_coaster.finisher_armed, 0) << c.what << ": the mash is not skipped";
    // Where the eye is revealed, its update has already run and moved it to the middle of the
    // screen, so the zero checks below hold only for the case that keeps it off stage.
    if (c.alive_after) continue;
    // The eye, its waves and path, the finisher and the squeak as a fresh game holds them.
    EXPECT_EQ(eye.actor.pos.x, 0.0f);
    EXPECT_EQ(s_coaster.wave_pattern, 0u);
    EXPECT_EQ(s_coaster.waves_launched, 0u);
    EXPECT_EQ(s_coaster.motion_clock, 0u);
    EXPECT_EQ(s_coaster.finisher_result, 0u);
    EXPECT_EQ(s_coaster.finisher_spin, 0.0f);
    const f32 health = eye.health;
    // The shot goes to where the stale eye stood before the level was entered again, the one place
    // where a leftover target would be hit.
    shoot_at(300.0f, 80.0f);
    EXPECT_EQ(eye.health, health) << "no bullet finds it";
    EXPECT_EQ(eye.actor.flash_timer, 0u);
  }
}

TEST_F(CoasterFight, TheEyeEasesOntoItsFigureAndDrawsTheBossBar) {
  enemy_t& eye = s_coaster.eye;
  eye.actor.alive = 1;
  eye.state = COASTER_EYE_FIGHT;
  eye.state_frames = 0;
  eye.actor.pos = vec3{240.0f, 135.0f, 0.0f};
  s_coaster.motion_clock = 0;
  s_coaster.wave_pattern = 0;
  // An id of -1 matches no boss, so the value checked below must have been written by this update.
  s_hud.boss.boss_id = -1;
  coaster_eye_update();
  f32 px, py;
  // The update advances the clock before it reads the path, so a clock of 0 gives the point for 1.
  // The first eased position is then 95 percent of the old place plus 5 percent of that point.
  coaster_eye_path(1, &px, &py);
  EXPECT_NEAR(eye.actor.pos.x, 0.95f * 240.0f + 0.05f * px, 1e-4f) << "a twentieth of the way at first";
  EXPECT_NEAR(eye.actor.pos.y, 0.95f * 135.0f + 0.05f * py, 1e-4f);
  EXPECT_EQ(eye.actor.depth_override, 30010);
  EXPECT_EQ(s_hud.boss.boss_id, (i32)COASTER_EYE_BOSS);
  while (eye.state_frames < COASTER_EYE_EASE_TICKS + 1) coaster_eye_update();
  coaster_eye_path(s_coaster.motion_clock, &px, &py);
  // The comparison is exact because no share of the old position may be left once the easing is
  // over.
  EXPECT_EQ(eye.actor.pos.x, px) << "on the figure from tick 90";
  EXPECT_EQ(eye.actor.pos.y, py);
  // The figure: a loop every 360 ticks of the clock, x from 115 to 365.
  coaster_eye_path(90, &px, &py);
  EXPECT_NEAR(px, 365.0f, 1e-3f);
  coaster_eye_path(270, &px, &py);
  EXPECT_NEAR(px, 115.0f, 1e-3f);
  coaster_eye_path(360, &px, &py);
  EXPECT_EQ(px, 240.0f);
}

TEST_F(CoasterFight, AWaveStartsOnlyAtARightGoingCrossingWithNoWaveRunning) {
  struct case_t {
    u32 clock;         // before the tick
    f32 old_x;         // where the eye was
    u32 running;       // the wave pattern before the tick
    u32 draws;         // game random numbers drawn
    bool starts;
    const char* what;
  };
  // A crossing is judged from the eye's x before the tick and after it. In the first row the clock
  // goes from 359 to 360, where the path stands at 240, so an old x of 239.9 crosses to the right.
  // In the third, 240.5 lies to the right of the middle and the eye is moving left, so no number
  // is drawn.
  const case_t cases[] = {
      {359, 239.9f, 0, 1, true, "crossing x 240 moving right"},
      {719, 239.9f, 0, 1, true, "the next loop's crossing"},
      {179, 240.5f, 0, 0, false, "crossing moving left"},
      {30, 0.0f, 0, 0, false, "right of the middle, no crossing"},
      {360, 239.0f, 2, 1, false, "a wave running: the number is drawn, no wave starts"},
  };
  for (const case_t& c : cases) {
    fight_at(c.clock);
    enemy_t& eye = s_coaster.eye;
    // An old x of 0 in the table means that the eye stays where fight_at put it.
    if (c.old_x != 0.0f) eye.actor.pos.x = c.old_x;
    s_coaster.wave_pattern = c.running;
    // The count of 1 is a marker: a starting wave resets it to 0, and otherwise it must survive
    // the tick. That is why the frame number below must not be a multiple of the interval, as a
    // launch would raise the count.
    s_coaster.wave_launched = 1;
    s_coaster.wave_size = COASTER_WAVE_SIZE;
    s_coaster.wave_interval = COASTER_WAVE_INTERVAL;
    s_game.frame = 7;  // no launch on this tick
    const u32 before = s_game.rng_state;
    u32 r = before;
    // The same number is drawn from a copy of the state, which predicts the pattern without
    // disturbing the game's stream.
    const i32 drawn = (i32)rng_next(&r);
    coaster_eye_update();
    EXPECT_EQ(s_game.rng_state, rng_after(before, c.draws)) << c.what;
    if (c.starts) {
      // The draw is made unsigned before the remainder, so the result stays within 1 to 3 and
      // never becomes 0, which means no wave. A draw of 7 leaves 1 and gives pattern 2.
      EXPECT_EQ(s_coaster.wave_pattern, 1 + (u32)drawn % 3) << c.what;
      EXPECT_EQ(s_coaster.wave_launched, 0u) << c.what;
      EXPECT_EQ(s_coaster.wave_hits, 0u);
      EXPECT_EQ(s_coaster.wave_flight, (u32)COASTER_WAVE_FLIGHT);
    } else {
      EXPECT_EQ(s_coaster.wave_pattern, c.running) << c.what;
      EXPECT_EQ(s_coaster.wave_launched, 1u) << c.what;
    }
  }
}

TEST_F(CoasterFight, AWavesEyeballsLeaveEvery30TicksAndLand300TicksLater) {
  // Six targets span 120 to 375, so neighbours are 255 / 5 = 51 apart. Pattern 1 runs from left to
  // right and pattern 2 back again. In pattern 3 the even eyeballs climb from 120 and the odd ones
  // descend from 375, each in steps of 102.
  const f32 lists[3][6] = {
      {120, 171, 222, 273, 324, 375},
      {375, 324, 273, 222, 171, 120},
      {120, 375, 222, 273, 324, 171},
  };
  for (u32 pattern = 1; pattern <= 3; ++pattern) {
    s_coaster.eyeballs.clear();
    // The next crossing to the right is at clock 1440. The clock stands still for the first 150 of
    // the 460 ticks, so it can reach 1400 at most and no second wave starts.
    fight_at(1090);  // the next crossing lies beyond the test's ticks
    s_coaster.wave_size = COASTER_WAVE_SIZE;
    s_coaster.wave_launched = 0;
    s_coaster.wave_hits = 0;
    s_coaster.wave_interval = COASTER_WAVE_INTERVAL;
    s_coaster.wave_flight = COASTER_WAVE_FLIGHT;
    s_coaster.wave_pattern = pattern;
    const u32 waves = s_coaster.waves_launched;
    struct flight_t {
      u32 launched;
      f32 x;
    };
    // Eyeballs are told apart by handle, so each one is recorded once, on the tick it first
    // appears.
    std::map<u32, flight_t> seen;  // by handle
    std::vector<f32> targets;
    std::vector<u32> launch_ticks;
    for (u32 tick = 0; tick < 460; ++tick) {
      // Launches fall on frames divisible by the interval. As 3000 is such a frame, the six leave
      // on ticks 0, 30, 60, 90, 120 and 150.
      s_game.frame = 3000 + tick;  // a multiple of 30 on tick 0
      coaster_eye_update();
      // This walk sits between the eye's update and the eyeballs' own, so a new eyeball is
      // recorded on its launch tick before it has moved.
      s_coaster.eyeballs.walk([&](coaster_eye_attack_t* e) {
        if (seen.count(e->handle_word)) return;
        seen[e->handle_word] = {tick, e->target[0]};
        targets.push_back(e->target[0]);
        launch_ticks.push_back(tick);
        EXPECT_EQ(e->target[1], 160.0f);
        EXPECT_EQ(e->flight, 300.0f);
      });
      if (tick < 150) { EXPECT_EQ(s_coaster.motion_clock, 1090u) << "the eye holds still while it launches"; }
      coaster_eye_attacks_update();
      s_coaster.eyeballs.walk([&](coaster_eye_attack_t* e) {
        const flight_t& f = seen[e->handle_word];
        if (tick - f.launched == 300) {
          EXPECT_NEAR(e->actor.pos.x, f.x, 1e-3f) << pattern;
          EXPECT_NEAR(e->actor.pos.y, 160.0f, 1e-3f) << pattern;
        }
      });
    }
    ASSERT_EQ(targets.size(), 6u) << pattern;
    for (u32 i = 0; i < 6; ++i) {
      EXPECT_EQ(targets[i], lists[pattern - 1][i]) << "pattern " << pattern << " eyeball " << i;
      EXPECT_EQ(launch_ticks[i], 30 * i) << "pattern " << pattern << " eyeball " << i;
    }
    EXPECT_EQ(s_coaster.wave_pattern, 0u);
    EXPECT_EQ(s_coaster.waves_launched, waves + 1);
    // The last eyeball leaves on tick 150 and lands on tick 450, which gives it the final ticks of
    // the loop to leave the pool.
    EXPECT_EQ(s_coaster.eyeballs.count, 0u) << "all six arrived";
  }
}

TEST_F(CoasterFight, ValuesThatWouldDivideByZeroHoldTheirPlace) {
  // Wave sizes below 2 put every target on the first.
  struct target_t {
    u32 pattern, i, size;
    f32 x;
  };
  // The spacing divides by the size less one, so sizes 1 and 0 must fall back to no spacing.
  // Pattern 3 then has two resting places: eyeball 3, being odd, stays at 375, and eyeball 2 at
  // 120. The size 6 rows check the normal spacing, such as 375 - 4 * 51 = 171.
  const target_t targets[] = {
      {1, 3, 1, 120.0f}, {2, 3, 1, 375.0f}, {3, 3, 0, 375.0f}, {3, 2, 0, 120.0f}, {1, 5, 6, 375.0f}, {3, 5, 6, 171.0f},
  };
  for (const target_t& t : targets) {
    EXPECT_EQ(coaster_wave_target_x(t.pattern, t.i, t.size), t.x) << t.pattern << " " << t.i << " " << t.size;
  }
  // An interval below one launches on every tick.
  fight_at(1000);
  s_coaster.wave_pattern = 1;
  s_coaster.wave_size = COASTER_WAVE_SIZE;
  s_coaster.wave_launched = 0;
  s_coaster.wave_interval = 0;
  s_coaster.wave_flight = COASTER_WAVE_FLIGHT;
  for (u32 tick = 0; tick < 3; ++tick) {
    // Frames 7, 8 and 9 are not multiples of 30, so three launches can only come from the interval
    // of 0.
    s_game.frame = 7 + tick;
    coaster_eye_update();
  }
  EXPECT_EQ(s_coaster.wave_launched, 3u);
  // No full health shows an empty bar.
  struct bar_t {
    f32 health, full, fraction;
  };
  const bar_t bars[] = {{30.0f, 60.0f, 0.5f}, {30.0f, 0.0f, 0.0f}, {30.0f, -5.0f, 0.0f}, {60.0f, 60.0f, 1.0f}};
  for (const bar_t& b : bars) {
    s_coaster.eye.health = b.health;
    s_coaster.eye.max_health = b.full;
    EXPECT_EQ(coaster_eye_bar_fraction(), b.fraction) << b.full;
  }
  // Tendrils without length hold their first tick.
  s_coaster.tendrils.length = 0;
  // The time starts away from 0, so the zero checked below must come from the update.
  s_coaster.tendrils.time = 5;
  coaster_eye_update();
  EXPECT_EQ(s_coaster.tendrils.time, 0u);
}

TEST_F(CoasterFight, TheDirectorBeatsTheEyeAtTenAndHandsOnToTheFinisher) {
  enemy_t& eye = s_coaster.eye;
  fight_at(1000);
  // One hit takes 1, which brings the health to exactly 10. The director must count that value as
  // beaten, not only those below it.
  eye.health = 11.0f;
  s_coaster.riders[1].laser_ticks = 50;
  s_game.cutscene_freeze = 0;
  shoot_at(eye.actor.pos.x, eye.actor.pos.y);
  ASSERT_EQ(eye.health, 10.0f);
  coaster_phase_update();
  EXPECT_EQ(eye.state, (u32)COASTER_EYE_BEATEN);
  EXPECT_EQ(eye.actor.tick, 3u);
  EXPECT_EQ(eye.actor.sprite, anim_get_sprite(anim_find("coaster_eye"), 3));
  EXPECT_EQ(s_coaster.riders[1].laser_ticks, 0);
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_EYE_BEATEN);
  EXPECT_EQ(s_coaster.phase.phase_timer, 1u);

  // Hits on the beaten eye flash it and bleed, but take nothing and pay nothing.
  s_coaster.scores.clear();
  const u32 score = s_players[0].score_total;
  // The hit record and the score list are emptied first, so whatever they hold afterwards comes
  // from this one shot.
  s_coaster.eye_hits[0] = {0, 0};
  shoot_at(eye.actor.pos.x + 3.0f, eye.actor.pos.y);
  EXPECT_EQ(eye.health, 10.0f);
  EXPECT_EQ(eye.actor.flash_timer, 4u);
  EXPECT_EQ(s_coaster.eye_hits[0].ticks, 60u);
  EXPECT_EQ(s_coaster.scores.count, 0u);
  EXPECT_EQ(s_players[0].score_total, score);

  // The beaten eye drifts on; at 90 it waits for the last eyeball, then the cutscene.
  const u32 clock = s_coaster.motion_clock;
  coaster_phase_update();
  EXPECT_EQ(s_coaster.motion_clock, clock + 1);
  // The timer is moved straight to 90 while an eyeball is still in the air. The next tick counts
  // to 91 but keeps the phase, so the wait depends on the empty pool as well as on the timer.
  s_coaster.phase.phase_timer = 90;
  coaster_eye_attack_launch(200.0f, 160.0f, 300.0f);
  coaster_phase_update();
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_EYE_BEATEN);
  EXPECT_EQ(s_coaster.phase.phase_timer, 91u);
  s_coaster.eyeballs.clear();
  // With the pool now empty, the freeze is the only thing left that can hold the phase back.
  s_game.cutscene_freeze = 1;
  coaster_phase_update();
  EXPECT_EQ(s_coaster.phase.phase_timer, 91u) << "frozen: nothing counts";
  s_game.cutscene_freeze = 0;
  coaster_phase_update();
  EXPECT_STREQ(s_cutscene.name, "cs_ep3_coaster_2");
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_MASH);
  EXPECT_EQ(s_coaster.phase.phase_timer, 1u);

  // The mash prompt: frozen ticks clear the hit records; the armed finisher moves on.
  s_game.cutscene_freeze = 1;
  // The record is filled by hand so that its clearing shows. The phase timer stays at 1 through
  // the same tick, so a frozen tick of this phase still does that one piece of work.
  s_coaster.eye_hits[2] = {60, 1};
  coaster_phase_update();
  EXPECT_EQ(s_coaster.eye_hits[2].ticks, 0u);
  EXPECT_EQ(s_coaster.eye_hits[2].flag, 0);
  EXPECT_EQ(s_coaster.phase.phase_timer, 1u);
  s_game.cutscene_freeze = 0;
  s_coaster.finisher_armed = 0;
  coaster_phase_update();
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_MASH);
  EXPECT_EQ(s_coaster.phase.phase_timer, 2u);
  s_coaster.finisher_armed = 1;
  coaster_phase_update();
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_FINISHER);
  EXPECT_EQ(s_coaster.phase.phase_timer, 1u);
  coaster_phase_update();
  EXPECT_EQ(s_coaster.phase.phase_timer, 2u);
  s_coaster.finisher_armed = 0;
}

TEST_F(CoasterFight, TheEyeDestroyedCompletesTheLevel180TicksLater) {
  // This is the state the finisher leaves when the eye explodes: end state 2 with its timer at 0.
  // Setting it directly spares the test the whole sequence.
  s_coaster.end_state = 2;
  s_coaster.end_timer = 0;
  s_results.state_frames = RESULTS_GUARD_FRAMES;  // long after the level started
  ASSERT_EQ(s_results.state, (u32)RESULTS_OFF);
  // The results must still be off after 180 steps and open on the 181st, which fixes the delay to
  // the tick.
  for (u32 t = 0; t < 180; ++t) coaster_stage_step();
  EXPECT_EQ(s_results.state, (u32)RESULTS_OFF);
  coaster_stage_step();
  EXPECT_NE(s_results.state, (u32)RESULTS_OFF);
  EXPECT_EQ(s_results.request.on_done, coaster_on_level_complete);
  EXPECT_EQ(s_results.request.stage_clear, 1);
  EXPECT_EQ(s_coaster.end_state, 0u);
  // The callback's place in the table is pinned, so moving entries about makes this fail.
  EXPECT_EQ(callback_index_of((state_callback_t)coaster_on_level_complete), 69u);
  s_results.request.on_done();
  EXPECT_STREQ(s_cutscene.name, "cs_ep3_ossvek_0");
}

TEST_F(CoasterFight, TheRevealAndAWaveInFlightSaveLoadSave) {
  harness_ticks(120);
  ASSERT_EQ(s_coaster.eye.state, (u32)COASTER_EYE_REVEAL);
  ASSERT_GT(s_coaster.eye.state_frames, 100u);
  std::vector<u8> saved = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(saved));
  // Loading and saving again must give the same bytes, which shows that the reader restores every
  // value the writer put out.
  EXPECT_EQ(harness_state_bytes(), saved) << "in the reveal";
  const u32 hash = harness_state_hash();
  harness_ticks(30);
  const u32 later = harness_state_hash();
  ASSERT_TRUE(harness_state_load(saved));
  EXPECT_EQ(harness_state_hash(), hash);
  // Equal bytes cannot show state that the stream leaves out. Playing the same 30 ticks from the
  // save and comparing hashes does, if such state changes the play.
  harness_ticks(30);
  EXPECT_EQ(harness_state_hash(), later) << "the loaded reveal plays on the same";

  // The fight, up to a wave with eyeballs in the air.
  u32 ticks = 0;
  // The loop stops at the first tick with a wave running and at least two eyeballs up. The limit
  // makes a wave that never comes fail the test rather than hang it.
  for (; ticks < 2000 && !(s_coaster.eyeballs.count >= 2 && s_coaster.wave_pattern != 0); ++ticks) harness_ticks(1);
  ASSERT_LT(ticks, 2000u);
  saved = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(saved));
  EXPECT_EQ(harness_state_bytes(), saved) << "with a wave in flight";
  EXPECT_TRUE(section_reads(section()));
}

TEST_F(CoasterFight, TheReaderRefusesDamagedFightValues) {
  // The undamaged section has to be read first; otherwise a reader that refused everything would
  // pass the checks below.
  ASSERT_TRUE(section_reads(section()));
  // Each row gives a field's address, its size in bytes and the bad value to put there. The phase,
  // end state and pattern rows use the first value past the allowed range, where a limit that is
  // off by one would show.
  const coaster_field_damage_t damages[] = {
      {&s_coaster.phase.phase, 4, 6, "a phase past the finisher"},
      {&s_coaster.end_state, 4, 3, "an end state past 2"},
      {&s_coaster.wave_pattern, 4, 4, "a wave pattern past 3"},
      {&s_coaster.tendrils.anim, 4, 1u << 20, "a tendril animation past the library"},
  };
  expect_damages_refused(damages);
  EXPECT_TRUE(section_reads(section()));
}

}  // namespace
