// The space cabinet played through its own functions on the recording
// backend: its random ranges and pools, the wipe, the ship's flight and the
// edge warps, the warp's steps, the hull, hits, regeneration and pills, the
// level flow with its tally, the mutant guard, bots that clear a level and
// lose every ship, and long runs of random input.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "audio/audio.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "render2d/render2d.h"
#include "sound/sound.h"
#include "space_fixture.h"

namespace {

// Starts the recording harness for each test and keeps the game's record before a test changes it.
// Entering a game is left to the tests, through space_enter or quiet_play.
class Space : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    space_program_start();
  }
  // Play with no virus near the ship and nothing else going on.
  static void quiet_play() {
    space_enter(11);
    ASSERT_TRUE(space_start_game());
    for (i32 i = 0; i < s_space.virus_count; ++i) s_space.viruses[i].alive = 0;
    s_space.viruses[0].alive = 1;  // one far away keeps the level open
    s_space.viruses[0].x = s_space.viruses[0].y = -5000;
    s_space.viruses[0].world_x = s_space.viruses[0].world_y = -400;
  }
};

TEST_F(Space, RandRangeAndTheParticleRing) {
  EXPECT_EQ(arcade_rand_range(5, 5), 5);
  EXPECT_EQ(arcade_rand_range(3, 2), 3) << "hi one below lo";
  for (i32 i = 0; i < 200; ++i) {
    // The expected ranges fit a remainder by hi - lo + 1. For 0 to -6 that is -5, and a
    // non-negative number's remainder by -5 lies in 0 to 4. For 0 to -2 it is -1, which leaves 0.
    // For 0 to -1 it is 0, which cannot be divided by, so lo comes back.
    const i32 a = arcade_rand_range(0, -6), b = arcade_rand_range(0, 3), c = arcade_rand_range(0, 20 - 26);
    ASSERT_GE(a, 0);
    ASSERT_LE(a, 4);
    ASSERT_GE(b, 0);
    ASSERT_LE(b, 3);
    ASSERT_LE(c, 4) << "the homing draw of 26 records";
    ASSERT_EQ(arcade_rand_range(0, 20 - 21), 0);
    ASSERT_EQ(arcade_rand_range(0, 20 - 22), 0);
  }
  // The ring: the first write after program start is slot 1, and 999 wraps to 0.
  ASSERT_EQ(s_space.particle_cursor, 0);
  const space_burst_t burst = {10, 5, 0.85f, 0xFFFFFFFF, 60, 300};
  space_particle_spawn(100, 100, burst);
  EXPECT_EQ(s_space.particle_cursor, 1);
  EXPECT_TRUE(s_space.particles[1].active);
  EXPECT_FALSE(s_space.particles[0].active);
  // With the spawn above this makes 1000, one full turn of the ring. The cursor moves on before
  // the write, so slot 0 is the last to be filled.
  for (i32 i = 0; i < 999; ++i) space_particle_spawn(100, 100, burst);
  EXPECT_EQ(s_space.particle_cursor, 0);
  // Program start values of the pools.
  EXPECT_EQ(s_space.walls[50].health, 5);
  EXPECT_EQ(s_space.walls[99].orbit_speed, 3.14159f / 180);
}

TEST_F(Space, WipeFromTheTitleIntoPlay) {
  space_enter(1);
  for (i32 i = 0; i < 11; ++i) space_step();  // the title's tick reaches 12: presses count
  s_space.tick = 12;
  space_step({.start = true});
  ASSERT_TRUE(s_space.wipe_active);
  EXPECT_EQ(s_space.wipe_step, 0) << "the title starts the wipe after the frame's wipe section";
  s_space.tick = 0;
  i32 ticks = 0, midpoints = 0;
  // Asks for a level rise at the wipe's midpoint. Step 16 lasts four ticks, so the request has to
  // be used up on the first of them; otherwise level 1 would become 5 instead of 2.
  s_space.level_up_pending = 1;
  while (s_space.wipe_active && ticks < 1000) {
    space_step();
    ++ticks;
    midpoints += s_space.wipe_step == 16;
  }
  // Step 1 falls on tick 1 and step 32 on tick 1 + 31 * 4 = 125. Step 16 is reached on tick 1 + 15
  // * 4 = 61 and holds through tick 64, hence the four midpoints.
  EXPECT_EQ(ticks, 125) << "32 steps four ticks apart, the first on the wipe's first tick";
  EXPECT_EQ(midpoints, 4);
  EXPECT_EQ(s_space.level, 2) << "raised once over the four midpoint ticks";
  EXPECT_EQ(s_space.state, SPACE_PLAY);
  EXPECT_TRUE(s_space.ship.controls_on);
  EXPECT_TRUE(s_space.playfield_on);
}

TEST_F(Space, EntryDuringAWipeStaysOnTheTitle) {
  space_enter(2);
  s_space.wipe_active = 1, s_space.wipe_step = 10, s_space.pending_state = SPACE_SETUP, s_space.tick = 50;
  arcade_space_init();
  EXPECT_FALSE(s_space.wipe_active);
  EXPECT_EQ(s_space.tick, 0);
  // The start is pressed on the first five ticks only, before the title's tick reaches 12. The 200
  // steps outlast a whole wipe of 125 ticks, so one left running would have changed the state by
  // the end.
  for (i32 i = 0; i < 200; ++i) space_step({.start = i < 5});
  EXPECT_EQ(s_space.state, SPACE_TITLE) << "neither the old wipe nor an early press leaves the title";
}

TEST_F(Space, ThrustEdgeWarpsAndTheWarpSteps) {
  quiet_play();
  s_space.ship.speed = 0;
  i32 steps = 0;
  while (s_space.ship.speed < 3.0f && steps < 100) space_step({.up = true}), ++steps;
  // Each step adds 0.1. After thirty the float sum is still just under 3, so a thirty-first is
  // added and the speed settles at 3.1 rather than 3.
  EXPECT_EQ(steps, 31);
  EXPECT_NEAR(s_space.ship.speed, 3.1f, 1e-4);
  space_step({.up = true});
  EXPECT_NEAR(s_space.ship.speed, 3.1f, 1e-4) << "no more above 3";

  struct edge_t {
    f32 x, y, heading, x_after, y_after, jump_x, jump_y;
  };
  // The world spans -480 to 960 across and -270 to 540 down. A crossing puts the ship 15 inside
  // the opposite edge, so the jump is 1440 - 15 = 1425 or 810 - 15 = 795; for example 960 - 1425 =
  // -465. Each heading points at the edge being crossed, with 90 meaning down.
  const edge_t edges[] = {{960, 135, 0, -465, 135, -1425, 0},
                          {-480, 135, 180, 945, 135, 1425, 0},
                          {240, 540, 90, 240, -255, 0, -795},
                          {240, -270, 270, 240, 525, 0, 795}};
  for (const edge_t& e : edges) {
    // Every edge starts from a new game, since the row before leaves its warp running.
    quiet_play();
    s_space.ship.world_x = e.x, s_space.ship.world_y = e.y, s_space.ship.heading = e.heading;
    // At speed 0 the ship's new position is the start plus the jump and nothing else.
    s_space.ship.speed = 0;
    space_step();
    EXPECT_TRUE(s_space.warp_active);
    EXPECT_NEAR(s_space.ship.world_x, e.x_after, 1e-3) << e.x << "," << e.y;
    EXPECT_NEAR(s_space.ship.world_y, e.y_after, 1e-3) << e.x << "," << e.y;
    EXPECT_EQ(s_space.warp_jump_x, e.jump_x);
    EXPECT_EQ(s_space.warp_jump_y, e.jump_y);
  }
}

TEST_F(Space, WarpStepsAndItsMends) {
  quiet_play();
  // A stuck virus, carried through a warp from the right edge.
  space_virus_t& v = s_space.viruses[1];
  v.alive = 1, v.stuck = 1, v.type = 1, v.x = 240, v.y = 135;
  // Brings slot 1 into the live range while slot 0 keeps the level open.
  s_space.virus_count = 2;
  s_space.ship.infected = 1;
  s_space.ship.world_x = 960, s_space.ship.speed = 2;
  const f32 border = s_space.border_x;
  space_step();  // the crossing: warp step 0
  space_step();  // step 1
  EXPECT_EQ(s_space.warp_step, 1);
  EXPECT_FALSE(s_space.ship.controls_on);
  EXPECT_EQ(s_space.ship.speed, 0.0f);
  while (s_space.warp_step < 42) space_step();
  // The ship flies one tick at speed 2 before step 1 stops it, so the border is expected near 1425
  // - 2 = 1423 from where it was, give or take 3.
  EXPECT_NEAR(s_space.border_x, border + 1425 - 2 * 1, 3) << "step 42 moves the world across";
  // Step 43 comes just after the world has moved: the stuck virus is removed, the infection ends,
  // the delivery is noted and the controls return, long before the warp itself is over.
  space_step();  // 43
  EXPECT_FALSE(v.alive);
  EXPECT_FALSE(s_space.ship.infected);
  EXPECT_TRUE(s_space.warp_delivered);
  EXPECT_TRUE(s_space.ship.controls_on);
  while (s_space.warp_step < 180) space_step();
  EXPECT_TRUE(s_space.warp_active) << "a warp that delivered shows the card";
  // With the hull at 0 the warp still ends at step 300 (the ship is lost meanwhile).
  s_space.ship.energy = 0;
  while (s_space.warp_active && s_space.warp_step < 400) space_step();
  EXPECT_EQ(s_space.warp_step, 300);
  EXPECT_FALSE(s_space.warp_active);

  // No delivery and live viruses left: the warp ends at step 180.
  quiet_play();
  s_space.ship.world_x = -480;
  space_step();
  while (s_space.warp_active && s_space.warp_step < 400) space_step();
  EXPECT_EQ(s_space.warp_step, 180);

  // No live virus left: the card, then the level end at step 300 - but only from play.
  quiet_play();
  // Now no virus is left alive, which keeps the warp going past step 180 although nothing was
  // delivered.
  s_space.viruses[0].alive = 0;
  s_space.ship.world_x = -480;
  space_step();
  ASSERT_TRUE(s_space.warp_active);
  s_space.state = SPACE_LEVEL_END, s_space.tick = 100, s_space.tally_done = 4;  // cleared by a shot meanwhile
  while (s_space.warp_active && s_space.warp_step < 299) space_step();
  // Taken one step before the end. Entering the level end at tick 0 raises this count by 3, so an
  // unchanged count shows that it was not entered a second time.
  const i32 start_count = s_space.virus_start_count;
  space_step();  // 300
  EXPECT_FALSE(s_space.warp_active);
  EXPECT_NE(s_space.tick, 0) << "the level end does not start over";
  EXPECT_EQ(s_space.virus_start_count, start_count);
}

TEST_F(Space, HullBarHitsRegenerationAndPills) {
  quiet_play();
  s_space.top_banner_ticks = 0;
  s_space.ship.energy = 26;
  s_space.tick = 1;
  space_step();
  EXPECT_EQ(s_space.top_banner_ticks, 0) << "26 is green";
  s_space.ship.energy = 25;
  s_space.tick = 1;
  space_step();
  EXPECT_EQ(s_space.top_banner, 2);
  EXPECT_EQ(s_space.top_banner_ticks, 119) << "set to 120 and drawn once";

  const i32 capacities[] = {75, 50, 25, 0};
  s_space.ship.energy = 100, s_space.ship.max_energy = 100;
  for (i32 c : capacities) {
    // The second to fourth hits land while invulnerable is still 120, so that count does not stop
    // ship_hit itself. Each call takes 25 off the capacity.
    ship_hit();
    EXPECT_EQ(s_space.ship.max_energy, c);
    EXPECT_EQ(s_space.ship.invulnerable, 120);
  }
  EXPECT_EQ(s_space.ship.energy, 0);
  s_space.tick = 7;
  space_step();
  EXPECT_EQ(s_space.state, SPACE_SHIP_LOST);

  struct regen_t {
    i32 from, to;
  };
  // On tick 60 a hull below its capacity gains 2, with no cut at the capacity: 74 of 75 becomes
  // 76. Code that reads energy should not count on it being at most max_energy.
  for (regen_t r : {regen_t{73, 75}, regen_t{74, 76}}) {
    quiet_play();
    s_space.ship.max_energy = 75, s_space.ship.energy = r.from, s_space.ship.infected = 0;
    s_space.tick = 60;
    space_step();
    EXPECT_EQ(s_space.ship.energy, r.to) << "from " << r.from;
  }

  // Ten ordinary viruses shot drop a pill at the tenth; it is taken after age 45.
  quiet_play();
  s_space.pill_kill_count = 0;
  // The same slot is revived for each kill, 5 pixels right of the ship and straight ahead at
  // heading 0. One step fires and the next one lets the shot strike.
  for (i32 k = 0; k < 10; ++k) {
    space_virus_t& v = s_space.viruses[2];
    v.alive = 1, v.stuck = 0, v.attached = 0, v.type = 1, v.x = 245, v.y = 136, v.world_x = 245, v.world_y = 136;
    s_space.virus_count = 3;
    s_space.ship.heading = 0, s_space.ship.speed = 0;
    space_step({.fire = true});
    space_step();
    ASSERT_FALSE(v.alive) << k;
    EXPECT_EQ(s_space.pills[s_space.pill_cursor].active, k == 9) << k;
  }
  space_pill_t& pill = s_space.pills[s_space.pill_cursor];
  // The pill lies still on the ship, so its age alone decides when it is taken: 46 is the first
  // age past 45.
  pill.vx = pill.vy = 0, pill.x = 240, pill.y = 135;
  s_space.ship.max_energy = 75, s_space.ship.energy = 10;
  while (pill.active && pill.age < 100) space_step();
  EXPECT_EQ(pill.age, 46);
  EXPECT_EQ(s_space.ship.max_energy, 100);
  EXPECT_EQ(s_space.ship.energy, 100);
}

TEST_F(Space, LevelEndTallyAndStartCounts) {
  quiet_play();
  // Cell 0 intact, cell 1 with two walls gone, cell 2 dead, cell 3 intact.
  s_space.walls[7].alive = s_space.walls[8].alive = 0;
  for (i32 r = 14; r < 21; ++r) s_space.walls[r].alive = 0;
  s_space.viruses[0].alive = 0;
  s_space.state = SPACE_LEVEL_END, s_space.tick = 0;
  const i32 score = s_space.score;
  std::vector<i32> reveals;
  for (i32 frame = 1; s_space.state == SPACE_LEVEL_END && frame < 1000; ++frame) {
    const i32 done = s_space.tally_done;
    space_step();
    if (s_space.tally_done > done) reveals.push_back(frame);
  }
  // The first cell is counted on frame 80 and the others 19 frames apart.
  EXPECT_EQ(reveals, (std::vector<i32>{80, 99, 118, 137}));
  // An intact cell pays 1000, the one with five of seven walls 500 and the dead one nothing.
  EXPECT_EQ(s_space.score - score, 1000 + 500 + 0 + 1000);
  EXPECT_EQ(s_space.state, SPACE_NEXT_LEVEL);
  EXPECT_EQ(s_space.virus_start_count, 8);

  // The start count runs 5, 8, ... 26 and stays there.
  const i32 counts[] = {11, 14, 17, 20, 23, 26, 26};
  for (i32 c : counts) {
    // The count is raised on the level end's first tick, so setting the state and tick 0 again
    // gives one more rise of 3 per round, until 26 holds.
    s_space.state = SPACE_LEVEL_END, s_space.tick = 0;
    space_step();
    EXPECT_EQ(s_space.virus_start_count, c);
  }
}

TEST_F(Space, MutantSpawnGuardAndTheNucleus) {
  quiet_play();
  // Two free slots are too few for three mutants, and the call then adds none rather than filling
  // what is left.
  s_space.virus_count = SPACE_VIRUS_CAPACITY - 2;
  arcade_space_spawn_mutants(100, 50);
  EXPECT_EQ(s_space.virus_count, SPACE_VIRUS_CAPACITY - 2) << "refused: the pool has no room for three";
  s_space.virus_count = 5;
  s_space.ship.world_x = 600, s_space.ship.world_y = 300;
  arcade_space_spawn_mutants(100, 50);
  EXPECT_EQ(s_space.virus_count, 8);
  EXPECT_EQ(s_space.viruses[5].type, 2);
  // The arguments are screen positions, turned into world ones around the ship at the screen's
  // centre: 600 + 100 - 240 = 460 and 300 + 50 - 135 = 215.
  EXPECT_EQ(s_space.viruses[7].world_x, 460.0f);
  EXPECT_EQ(s_space.viruses[7].world_y, 215.0f);
}

TEST_F(Space, BotClearsALevel) {
  u32 digests[2] = {};
  // The same seed and the same rules are played twice. Equal digests show that nothing outside the
  // record, the seed and the input steers the game.
  for (u32& digest : digests) {
    space_enter(321);
    ASSERT_TRUE(space_start_game());
    bool tallied = false;
    for (i32 n = 0; n < 60000 && !(tallied && s_space.state == SPACE_PLAY && s_space.level == 2); ++n) {
      tallied |= s_space.state == SPACE_LEVEL_END;
      space_input_t in;
      f32 angle = 0, distance = 0, off = 180;
      if (arcade_space_count_stuck_viruses() > 0 && !s_space.warp_active) {
        in = space_turn_to(180, &off);  // to the left edge: the warp frees the hull
        in.up = off < 30;
      } else if (space_nearest([](const space_virus_t&) { return true; }, &angle, &distance)) {
        in = space_turn_to(angle, &off);
        // The bot fires at most every fourth tick, when within 6 degrees and 220 pixels. It speeds
        // up beyond 150 pixels, slows down under 110 and coasts in between.
        in.fire = off < 6 && distance < 220 && n % 4 == 0;
        in.up = off < 20 && distance > 150;
        in.down = distance < 110;
      }
      space_step(in);
    }
    EXPECT_TRUE(tallied);
    EXPECT_EQ(s_space.level, 2);
    EXPECT_EQ(s_space.state, SPACE_PLAY);
    EXPECT_GT(s_space.score, 0);
    digest = space_digest();
  }
  EXPECT_EQ(digests[0], digests[1]);
}

// The bot's level heard through the mixer's null output, 32 seconds of it:
// its shots, hits, thrust and pickups stay below full scale.
TEST_F(Space, ABotsLevelSoundsBelowFullScale) {
  mixer::engine* engine = s_audio->engine;
  const u32 rate = engine->get_backend_samplerate(), per_tick = rate / 60;
  // Two floats for each sample frame of one tick; at a rate of 48000 that is 800 frames and 1600
  // floats.
  std::vector<float> block(2 * per_tick);
  // What earlier runs of the game left playing (their state was put back, not their voices) is stopped.
  engine->lock_audio_mutex();
  for (u32 slot = 0; slot < engine->get_voice_slot_count(); ++slot) {
    const u32 voice = engine->get_voice_handle_at(slot);
    bool bus = false;
    // A bus takes up a voice slot as well, so it is recognised by its handle and left running; a
    // handle of 0 is skipped.
    for (const sound_bus_t& b : s_sound_buses) bus |= b.voice == voice;
    if (voice && !bus) engine->stop(voice);
  }
  engine->unlock_audio_mutex();
  space_enter(321);
  ASSERT_TRUE(space_start_game());
  u32 clipped = 0;
  float peak = 0;
  for (i32 n = 0; n < 32 * 60; ++n) {
    space_input_t in;
    f32 angle = 0, distance = 0, off = 180;
    if (space_nearest([](const space_virus_t&) { return true; }, &angle, &distance)) {
      in = space_turn_to(angle, &off);
      in.fire = off < 6 && distance < 220 && n % 4 == 0;
      in.up = off < 20 && distance > 150;
      in.down = distance < 110;
    }
    space_step(in);
    // One tick of sound is mixed for each tick of play, so each effect is heard at the moment the
    // game started it.
    engine->mix(block.data(), per_tick);
    for (float x : block) {
      peak = fmaxf(peak, fabsf(x));
      clipped += fabsf(x) >= 0.999f;
    }
  }
  // Without this bound a silent run would pass the check for full scale too.
  EXPECT_GT(peak, 0.05f) << "the level is heard";
  EXPECT_EQ(clipped, 0u) << "samples at full scale";
}

TEST_F(Space, BotFlyingIntoMutantsLosesThreeShips) {
  u32 digests[2] = {};
  for (u32& digest : digests) {
    space_enter(99);
    ASSERT_TRUE(space_start_game());
    bool game_over = false;
    for (i32 n = 0; n < 60000 && !(game_over && s_space.state == SPACE_TITLE); ++n) {
      // The game over's return to the title seeds from the clock again: the
      // digest is taken as the game ends.
      if (!game_over && s_space.state == SPACE_GAME_OVER) digest = space_digest();
      // Set after the digest has been taken, so later ticks of the game over do not replace it.
      game_over |= s_space.state == SPACE_GAME_OVER;
      f32 angle = 0, distance = 0, off = 180;
      if (s_space.state == SPACE_PLAY && !s_space.warp_active &&
          !space_nearest([](const space_virus_t& v) { return v.type == 2; }, &angle, &distance)) {
        // New mutants come only when no free live one is left, 90 pixels to the right of the ship.
        // The bot flies at them and does not shoot, so its hull wears down.
        arcade_space_spawn_mutants(330, 135);  // three mutants just ahead
      }
      space_input_t in;
      if (space_nearest([](const space_virus_t& v) { return v.type == 2; }, &angle, &distance)) {
        in = space_turn_to(angle, &off);
        in.up = off < 30;
      }
      space_step(in);
    }
    EXPECT_TRUE(game_over);
    EXPECT_EQ(s_space.state, SPACE_TITLE);
    EXPECT_EQ(s_space.lives, 3) << "the title's entry";
    EXPECT_FALSE(s_space.playfield_on);
  }
  EXPECT_EQ(digests[0], digests[1]);
}

TEST_F(Space, MissingBanksOnlyHideAndSilence) {
  auto scripted = [] {
    space_enter(55);
    space_start_game();
    for (i32 n = 0; n < 3000; ++n) {
      space_input_t in;
      in.right = n % 200 < 30, in.up = n % 90 < 40, in.fire = n % 7 == 0;
      space_step(in);
    }
    return space_digest();
  };
  const u32 with_banks = scripted();
  ASSERT_GE(s_space.ship.sprite, 0);
  // The tally pictures have to lie one after another in the bank, so that the first one's index
  // plus a number from 0 to 7 finds the right one.
  EXPECT_EQ(sprite_bank_find(SPACE_SPRITE_BANK, "tally_07"), sprite_bank_find(SPACE_SPRITE_BANK, "tally_00") + 7);
  render2d_t* r = s_draw.renderer;
  sprite_bank_t* bank = r->sprite_banks[SPACE_SPRITE_BANK];
  r->sprite_banks[SPACE_SPRITE_BANK] = nullptr;
  const u32 without = scripted();
  // The bank goes back before anything is compared, as the renderer is shared with whatever runs
  // next. The digest leaves sprite indices out, so it can match although the ship's sprite is now
  // -1.
  r->sprite_banks[SPACE_SPRITE_BANK] = bank;
  EXPECT_EQ(without, with_banks);
  EXPECT_EQ(s_space.ship.sprite, -1);
}

TEST_F(Space, BusiestTickFitsItsQueue) {
  space_enter(3);
  ASSERT_TRUE(space_start_game());
  space_fill_busiest();
  const u32 commands = space_step();
  EXPECT_GT(commands, 2800u) << "about 3,000 commands";
  // The count has to stay below the queue's key capacity even with every pool full.
  EXPECT_LT(commands, render_queue_get(3)->key_capacity);
  // No virus was freed during the tick, so the commands counted are those of the full load.
  EXPECT_EQ(s_space.virus_count, 104);
}

TEST_F(Space, RandomInputKeepsThePoolsInRange) {
  space_enter(2025);
  u32 seed = 777;
  for (i32 n = 0; n < 100000; ++n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few draws, the lowest one simply
    // alternating, so the buttons are taken from the upper half.
    const u32 bits = seed >> 16;
    space_input_t in;
    // Each direction is held about half of the time. Firing needs two bits set, about one tick in
    // four, and the start four bits, about one in sixteen.
    in.left = bits & 1, in.right = bits & 2, in.up = bits & 4, in.down = bits & 8, in.fire = (bits & 48) == 48;
    in.start = (bits & 0x3C0) == 0x3C0;
    space_step(in);
    const arcade_space_t& s = s_space;
    ASSERT_LE(s.virus_count, 104) << n;
    ASSERT_GE(s.virus_count, 0) << n;
    ASSERT_LT(s.particle_cursor, SPACE_PARTICLE_CAPACITY) << n;
    ASSERT_LT(s.shot_cursor, SPACE_SHOT_CAPACITY) << n;
    ASSERT_LT(s.puff_cursor, SPACE_PUFF_CAPACITY) << n;
    ASSERT_LT(s.pill_cursor, SPACE_PILL_CAPACITY) << n;
    ASSERT_LT(s.beam_cursor, SPACE_BEAM_CAPACITY) << n;
    ASSERT_LE(s.tally_done, 4) << n;
  }
}

}  // namespace
