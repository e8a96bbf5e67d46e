// The rollercoaster's balloon grells, their bunches and pies: spawning with
// full pools, what a bullet at a point hits and pays, how a grell falls (shot
// three times, or its last balloon popped), the pies' throw, flight and
// burst, and the three pools through the whole-state stream.
#include <math.h>
#include <string.h>

#include <vector>

#include "coaster_fixture.h"
#include "input/input.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "enemies/enemies.h"
#include "level/camera.h"
#include "props/props.h"
#include "state/game_serialize.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "coaster_aim.h"
#include "coaster_section.h"

namespace {

const auto KEY_ATTACK = INPUT_KEY_A + 2;  // C

// The tests here drive the coaster's pools by hand: they spawn through the game's own calls, poke
// timers and ages to reach a moment quickly, and run single updates. Only the full ride and the
// save test lean on whole harness ticks.
class CoasterGrells : public CoasterStage {
 public:
  void SetUp() override {
    CoasterStage::SetUp();
    enter_ride();
    ASSERT_TRUE(s_coaster_active);
    // Without rotation a bunch hangs straight up the screen, so hit points can be worked out with
    // plain x and y offsets. In a turned view the balloons would lie elsewhere.
    s_camera.rotation = 0.0f;
  }

  // The walk visits the whole pool and the callback keeps the grell it met first. The result is
  // null when the pool is empty, so a test spawns before it calls this.
  static enemy_t* first_grell() {
    enemy_t* found = nullptr;
    s_coaster.grells.walk([&](enemy_t* g) { found = found ? found : g; });
    return found;
  }

  // Grell and bunch refer to each other by handle: partner on this side, owner on the other. A
  // falling grell's bunch can still be found here after its owner has been cleared.
  static coaster_balloon_t* bunch_of(const enemy_t* g) { return s_coaster.balloons.lookup(g->partner); }

  // Runs the three pools alone, so no phase logic spawns further grells meanwhile. Grells go first
  // because a bunch takes its grell's point in its own update.
  static void update_all() {
    coaster_grells_update();
    coaster_balloons_update();
    coaster_pies_update();
  }
};

TEST_F(CoasterGrells, AGrellSpawnsWithItsBunchAndFullPoolsSpawnNone) {
  ASSERT_TRUE(coaster_grell_spawn(-40.0f, 80.0f, 200.0f, 90.0f));
  const enemy_t* g = first_grell();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->health, 3.0f);
  EXPECT_EQ(g->state, (u32)COASTER_GRELL_HOVER);
  EXPECT_EQ(g->actor.handle, g->handle_word);
  // The throw timer and the float differ from spawn to spawn, so the test checks their bounds and
  // not one value.
  EXPECT_GE(g->boss_counter[COASTER_GRELL_THROW_TIMER], 60);
  EXPECT_LE(g->boss_counter[COASTER_GRELL_THROW_TIMER], 239);
  EXPECT_GE(g->boss_float, 10.0f);
  EXPECT_LE(g->boss_float, 12.0f);
  EXPECT_EQ(g->actor.anim, (u32)anim_find("grell_clown_balloon_idle"));
  const coaster_balloon_t* b = bunch_of(g);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->owner, g->handle_word);
  EXPECT_EQ(b->balloons_left, 3u);
  EXPECT_EQ(b->player.anim, anim_find("balloons_3"));
  // Counting starts at 1 because one grell is already in the pool. The checks after the loop show
  // that the refused spawn left no bunch without a grell.
  for (u32 i = 1; i < COASTER_GRELL_CAPACITY; ++i) EXPECT_TRUE(coaster_grell_spawn(0.0f, 0.0f, 100.0f, 100.0f));
  EXPECT_FALSE(coaster_grell_spawn(0.0f, 0.0f, 100.0f, 100.0f)) << "a ninth grell finds no room";
  EXPECT_EQ(s_coaster.grells.count, COASTER_GRELL_CAPACITY);
  EXPECT_EQ(s_coaster.balloons.count, COASTER_GRELL_CAPACITY);
}

TEST_F(CoasterGrells, ThreeBodyHitsFellAGrellAndItsBunchRisesAway) {
  ASSERT_TRUE(coaster_grell_spawn(200.0f, 150.0f, 200.0f, 150.0f));
  enemy_t* g = first_grell();
  // The body region lies below the origin; the balloons' pop point lies far above it.
  const f32 x = 200.0f, y = 160.0f;
  const u32 score = player_get_level_score(0);
  shoot_at(x, y);
  shoot_at(x, y);
  EXPECT_EQ(player_get_level_score(0) - score, 20u) << "10 for each hit that leaves it standing";
  EXPECT_EQ(g->actor.flash_timer, 4u);
  shoot_at(x, y);
  EXPECT_EQ(player_get_level_score(0) - score, 120u) << "100 for the last";
  // The player's defeat is counted by the bullet's hit itself, before any update has run. The
  // change into the fall is checked only after the grells' update.
  EXPECT_EQ(s_players[0].stats_level.defeats, 1u);
  coaster_grells_update();
  EXPECT_EQ(g->state, (u32)COASTER_GRELL_FALL) << "it falls at once";
  EXPECT_EQ(s_coaster.phase.grells_defeated, 1u);
  coaster_balloon_t* b = bunch_of(g);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->owner, 0u) << "the bunch is let go";
  // The quirk: a falling grell still hit pays 100 each time, without a second defeat.
  b->pos[1] = -100.0f;  // its balloons out of the shot's way
  i32 r[4], ox = 0, oy = 0;
  // The aim is the centre of the region in the animation and tick now showing, not the old point.
  // A region at x 4, 20 wide, with the origin at 16, would give 4 - 16 + 10 = -2, two pixels left
  // of the grell's position.
  anim_find_region(r, (i32)g->actor.anim, g->actor.tick, 0);
  actor_anim_origin((i32)g->actor.anim, &ox, &oy);
  shoot_at(g->actor.pos.x + (f32)(r[0] - ox + r[2] / 2), g->actor.pos.y + (f32)(r[1] - oy + r[3] / 2));
  EXPECT_EQ(player_get_level_score(0) - score, 220u);
  EXPECT_EQ(s_players[0].stats_level.defeats, 1u);
  const f32 y0 = b->pos[1];
  coaster_balloons_update();
  coaster_balloons_update();
  coaster_balloons_update();
  // Each update moves the bunch by its present speed and then raises that speed. Three updates
  // move it 0, 0.25 and 0.5, from -100 to -100.75, and leave the speed at 0.75.
  EXPECT_FLOAT_EQ(b->pos[1], y0 - 0.0f - 0.25f - 0.5f) << "the rise gains 0.25 a tick";
  EXPECT_FLOAT_EQ(b->rise_speed, 0.75f);
  // The grell drops out of the view and is freed; the bunch rises out of it.
  for (u32 i = 0; i < 200; ++i) update_all();
  // The grell and its bunch have been freed by now, so g and b must not be read any more; the
  // checks use the counts and the phase record.
  EXPECT_EQ(s_coaster.grells.count, 0u);
  EXPECT_EQ(s_coaster.balloons.count, 0u);
  EXPECT_EQ(s_coaster.phase.grells_defeated, 1u) << "counted once";
}

TEST_F(CoasterGrells, BalloonsPopWithinTheirRadiusAndTheLastPopFellsTheGrell) {
  ASSERT_TRUE(coaster_grell_spawn(200.0f, 200.0f, 200.0f, 200.0f));
  enemy_t* g = first_grell();
  coaster_balloon_t* b = bunch_of(g);
  coaster_balloons_update();  // the bunch takes the grell's point
  // The pop anchor is 32 px above the bunch's point (origin (16, 40), anchor (16, 8)).
  const f32 px = 200.0f, py = 168.0f;
  struct step_t {
    f32 off;  // distance from the pop point
    u32 left_after;
    u32 slot_after;
  };
  // Even slots show a bunch and odd slots play a pop: 0, 2 and 4 stand for three, two and one
  // balloons. The rows depend on their order, since each starts from the bunch the row before
  // left, and they test a pixel either side of each radius.
  const step_t steps[] = {
      {26.0f, 3, 0}, {24.0f, 2, 1},  // 3 left: within 25
      {21.0f, 2, 2}, {19.0f, 1, 3},  // 2 left: within 20
      {16.0f, 1, 4}, {14.0f, 0, 5},  // 1 left: within 15
      {0.0f, 0, 5},                  // none left: no hit
  };
  u32 pays = player_get_level_score(0);
  for (const step_t& s : steps) {
    shoot_at(px - s.off, py);
    EXPECT_EQ(b->balloons_left, s.left_after) << "at " << s.off;
    EXPECT_EQ(b->anim_slot, s.slot_after) << "at " << s.off;
    // Play the pop through, so the next count's bunch shows.
    if (b->anim_slot % 2 == 1 && b->anim_slot != 5) {
      while (b->anim_slot % 2 == 1) coaster_balloons_update();
    }
  }
  // Three pops at 50 make exactly 150, which also shows that no shot touched the body, as that
  // would have added 10.
  EXPECT_EQ(player_get_level_score(0) - pays, 150u) << "50 a balloon";
  EXPECT_EQ(g->state, (u32)COASTER_GRELL_HOVER) << "not at the last hit";
  // Only the balloons' update runs here, so it is the bunch, once its last pop has played, that
  // sends the grell into its fall and counts the defeat.
  for (u32 i = 0; i < 40 && s_coaster.balloons.count; ++i) coaster_balloons_update();
  EXPECT_EQ(s_coaster.balloons.count, 0u) << "the last pop played";
  EXPECT_EQ(g->state, (u32)COASTER_GRELL_FALL);
  EXPECT_EQ(s_coaster.phase.grells_defeated, 1u);
}

TEST_F(CoasterGrells, AThrowReleasesAPiePerHandAndPiesBurstOrHurt) {
  ASSERT_TRUE(coaster_grell_spawn(200.0f, 100.0f, 200.0f, 100.0f));
  enemy_t* g = first_grell();
  // Cuts the wait of 60 ticks or more before the first throw. The loop below leaves the pies'
  // update out, so the pies are still as they were released when they are checked.
  g->boss_counter[COASTER_GRELL_THROW_TIMER] = 1;
  for (u32 i = 0; i < 40 && s_coaster.pies.count == 0; ++i) coaster_grells_update();
  ASSERT_EQ(s_coaster.pies.count, 2u) << "two \"throw\" anchors on one tick";
  coaster_pie_t* pies[2] = {};
  u32 n = 0;
  // The count of two asserted above keeps this walk within the array.
  s_coaster.pies.walk([&](coaster_pie_t* p) { pies[n++] = p; });
  EXPECT_EQ(pies[0]->flight, 180);
  EXPECT_NE(pies[0]->start[0], pies[1]->start[0]);
  EXPECT_EQ(pies[0]->target[1], 175.0f);
  // The first is shot in its last tick before arrival and bursts without harm;
  // the second arrives in the same update and hurts by 2.
  pies[0]->age = 178;
  pies[1]->age = 179;
  pies[1]->target[0] = pies[0]->target[0] + 100.0f;  // well apart, so one bullet finds one pie
  // This update places both pies by the ages and targets just set, which gives the bullet a
  // current point to aim at. Both end only in the second update, so health is read in between.
  coaster_pies_update();
  const f32 health = s_players[0].health;
  const u32 score = player_get_level_score(0);
  shoot_at(pies[0]->pos[0], pies[0]->pos[1]);
  EXPECT_EQ(pies[0]->hits_left, 0u);
  EXPECT_EQ(player_get_level_score(0) - score, 1u);
  coaster_pies_update();
  EXPECT_EQ(s_coaster.pies.count, 0u);
  // Had the pie that was shot done harm as well, the loss would be 4.
  EXPECT_EQ(s_players[0].health, health - 2.0f) << "one pie's damage";
  EXPECT_EQ(s_camera.shake.x, 10.0f);
}

TEST_F(CoasterGrells, ASeventeenthPieIsSkipped) {
  // The loop asks for one pie more than the pool holds; the last call must leave the count as it
  // is.
  for (u32 i = 0; i < COASTER_PIE_CAPACITY + 1; ++i) coaster_pie_spawn(100, 100, 200.0f, 175.0f, 180.0f);
  EXPECT_EQ(s_coaster.pies.count, COASTER_PIE_CAPACITY);
}

TEST_F(CoasterGrells, PiesFlyUpToFortyAndDropOntoTheirTarget) {
  coaster_pie_spawn(100, 120, 300.0f, 175.0f, 180.0f);
  coaster_pie_t* p = nullptr;
  s_coaster.pies.walk([&](coaster_pie_t* q) { p = q; });
  ASSERT_NE(p, nullptr);
  p->age = 90;
  coaster_pies_update();
  // The update places the pie by the age it finds: 90 of 180 ticks is half the flight, so x is 100
  // + (300 - 100) / 2 = 200.
  EXPECT_FLOAT_EQ(p->pos[0], 200.0f) << "half way: the middle x";
  EXPECT_FLOAT_EQ(p->pos[1], 40.0f) << "half way: the top";
  EXPECT_FLOAT_EQ(p->desc.scale, 0.75f);
  EXPECT_EQ(p->desc.queue, 3u);
  EXPECT_EQ(p->desc.depth, 30000 - 90);
}

TEST_F(CoasterGrells, TheFirstVisitBeatsTheQuotaAndRidesIntoTheTunnel) {
  harness_key(KEY_ATTACK, true);
  u32 most_alive = 0, ticks = 0;
  // The tick limit makes a ride that never reaches the tunnel fail at the assertion below instead
  // of running on forever.
  while (s_coaster_active && s_coaster.end_state != 1 && ticks < 30000) {
    coaster_aim();
    harness_ticks(1);
    ++ticks;
    most_alive = most_alive > s_coaster.grells.count ? most_alive : s_coaster.grells.count;
  }
  ASSERT_EQ(s_coaster.end_state, 1u) << "after " << ticks << " ticks";
  EXPECT_EQ(s_coaster.phase.grells_spawned, 16u);
  EXPECT_EQ(s_coaster.phase.grells_defeated, 16u);
  EXPECT_EQ(s_coaster.final_segment, 1u);
  EXPECT_LE(most_alive, 3u) << "one player: three grells at a time";
  // Body hits alone pay 10 + 10 + 100 = 120 for a grell and balloons alone pay 150, so sixteen
  // grells bring at least 1920.
  EXPECT_GT(player_get_level_score(0), 16u * 120u);
  // Each check comes before its tick, so it covers the states 0 to 59 ticks after the tunnel; the
  // switch is then read after the 61st tick.
  for (u32 t = 0; t < 60; ++t) {
    EXPECT_FALSE(s_game.transition_active) << "tick " << t;
    harness_ticks(1);
  }
  harness_ticks(1);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_VEHICLE);
  harness_key(KEY_ATTACK, false);
}

TEST_F(CoasterGrells, GrellsBunchesAndPiesSaveLoadSaveAndAMidLoadKeepsTheHash) {
  ASSERT_TRUE(coaster_grell_spawn(100.0f, 90.0f, 150.0f, 90.0f));
  ASSERT_TRUE(coaster_grell_spawn(300.0f, 60.0f, 320.0f, 70.0f));
  first_grell()->boss_counter[COASTER_GRELL_THROW_TIMER] = 1;
  shoot_at(150.0f, 200.0f);  // nothing there
  // Setting the phase by hand skips the intro and its cutscene, so the ticks that follow run the
  // balloon phase.
  s_coaster.phase.phase = COASTER_PHASE_BALLOONS;
  harness_ticks(30);
  ASSERT_GT(s_coaster.pies.count, 0u) << "pies in flight";
  const std::vector<u8> saved = harness_state_bytes();
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  EXPECT_EQ(harness_state_bytes(), saved);
  // The same 60 ticks run twice from the same saved bytes. Anything that steers the grells,
  // bunches or pies but is not in the stream would make the two hashes differ.
  harness_ticks(60);
  const u32 straight = harness_state_hash();
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  harness_ticks(60);
  EXPECT_EQ(harness_state_hash(), straight);
}

TEST_F(CoasterGrells, TheReaderRefusesDamagedGrellsBunchesAndPies) {
  ASSERT_TRUE(coaster_grell_spawn(100.0f, 90.0f, 150.0f, 90.0f));
  coaster_pie_spawn(100, 100, 200.0f, 175.0f, 180.0f);
  const std::vector<u8> good = section();
  // The undamaged section must read first, so that a later refusal can be put down to the one
  // changed field.
  ASSERT_TRUE(section_reads(good));
  enemy_t* g = first_grell();
  coaster_balloon_t* b = bunch_of(g);
  coaster_pie_t* p = nullptr;
  s_coaster.pies.walk([&](coaster_pie_t* q) { p = q; });
  struct damage_t {
    u32* field;
    u32 value;
    const char* what;
  };
  // The slot, balloon and pie values are each one past the highest valid number: 5, 3 and 1.
  const damage_t damages[] = {
      {&g->state, 3, "a grell state past falling"},
      {&b->anim_slot, 6, "a bunch animation past the last pop"},
      {&b->balloons_left, 4, "four balloons"},
      {&p->hits_left, 2, "a pie with two hits"},
  };
  for (const damage_t& d : damages) {
    const u32 kept = *d.field;
    *d.field = d.value;
    // The damaged value lives only while the section is written. It is put back before the reader
    // runs, so the bytes are bad and the live pools stay whole for the next row.
    const std::vector<u8> bad = section();
    *d.field = kept;
    EXPECT_FALSE(section_reads(bad)) << d.what;
  }
  // A bunch whose animation list names no loaded animation.
  i32 ids[6];
  // The name field holds six animation indexes as raw bytes, one for each slot, so they are copied
  // out and back with memcpy and not read as text.
  memcpy(ids, b->player.name, sizeof ids);
  const i32 kept = ids[2];
  ids[2] = 1 << 20;
  memcpy(b->player.name, ids, sizeof ids);
  const std::vector<u8> bad = section();
  ids[2] = kept;
  memcpy(b->player.name, ids, sizeof ids);
  EXPECT_FALSE(section_reads(bad)) << "an animation index past the library";
  // A last read of a fresh section shows that every changed field was put back.
  EXPECT_TRUE(section_reads(section()));
}

}  // namespace
