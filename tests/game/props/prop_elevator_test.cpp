// The freight elevator: boarding and the start, the stop at the next floor
// with its braking and floor swap (also when asked for while the platform
// still climbs back from a slide), the heavy load's slide with sparks, the
// shaft's tiles (wall 5 once a visit, foreground tile 2 every fifth wrap, the
// half-transparent foreground at rest), a shaft without a period, the rooftop
// rise, and the elevator's block of the saved state.
#include <math.h>
#include <string.h>

#include <vector>

#include "../heroes/hero_fixture.h"
#include "anim/anim.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "fx/fx_particles.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "level/level_ids.h"
#include "level/walkable.h"
#include "prop_fixture.h"
#include "props/elevator.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

// Drives the shaft through props_update, with the elevator_platform prop as its motor. The ride's
// state lives in the one global s_elevator, which the platform's first update resets, so every
// test starts at rest. Tests then start or stop the ride by function or level event and watch the
// state, the speed, the floor in s_walkable_area, the holes and the wave switch change together.
class Elevator : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    // The floor and holes start empty, so whatever a test finds in them later was put there by the
    // elevator.
    s_walkable_area = walkable_area_t{};
    s_world_holes = world_holes_t{};
    s_game.cutscene_freeze = 0;
    // The elevator switches the waves off and on again, so the tests need them on to begin with.
    waves_set_enabled(true);
    platform_ = spawn_prop("elevator_platform", 240.0f, 0.0f, 0.0f);
    props_update();  // the first update resets the block
  }
  // Must be called with no hero in the level, otherwise the ride would wait in boarding and the
  // first assertion would fail. The first update adds 0.025 of speed; at that rate the top speed
  // of 2 takes 80 updates, well within the limit of 200.
  static void ride_to_cruising() {
    elevator_start();
    ASSERT_EQ(s_elevator.state, ELEVATOR_ACCELERATING);
    for (int i = 0; i < 200 && s_elevator.state != ELEVATOR_CRUISING; ++i) props_update();
    ASSERT_EQ(s_elevator.state, ELEVATOR_CRUISING);
  }
  // The counts are compared first, so the memory compare covers just the edges in use and never
  // runs when the lengths differ.
  static bool same_floor(const walkable_area_t& a, const walkable_area_t& b) {
    return a.edge_count == b.edge_count && memcmp(a.edges, b.edges, sizeof(a.edges[0]) * (size_t)a.edge_count) == 0;
  }
  // Builds the enemy by hand from a bare pool entry, with the fields these tests need: kind,
  // alive, type and position. The height decides whether it counts as having landed on the
  // platform.
  static enemy_t* mega_grell(f32 height) {
    enemy_t* e = (enemy_t*)entity_from_handle(entity_alloc(ENTITY_ENEMY));
    // A fatal ASSERT cannot be used in a function that returns a value, so this is an EXPECT.
    EXPECT_NE(e, nullptr);
    e->actor.kind = ENTITY_ENEMY;
    e->actor.alive = 1;
    e->actor.type = ELEVATOR_MEGA_GRELL;
    e->actor.pos = vec3{240.0f, height, 200.0f};
    return e;
  }
  prop_t* platform_ = nullptr;
};

TEST_F(Elevator, TheFirstUpdateSetsTheShaftUp) {
  const elevator_t& e = s_elevator;
  EXPECT_EQ(platform_->actor.depth_override, 59700);
  EXPECT_EQ(e.state, ELEVATOR_AT_REST);
  EXPECT_EQ(e.top_speed, 2.0f);
  // The counter starts at 1, not 0, which decides at which wrap the second foreground tile first
  // appears.
  EXPECT_EQ(e.fg_counter, 1);
  EXPECT_EQ(e.wall_size[0], 480);
  EXPECT_EQ(e.wall_size[1], 270);
  EXPECT_EQ(e.walls[4], sprite_find_by_name("backgrounds/elevator_wall_05"));
  EXPECT_EQ(e.wall_layers[1].sprite, e.walls[1]);
  // The layers are stacked one wall height of 270 apart: the second starts at -270 and the third
  // background layer at -540.
  EXPECT_EQ(e.wall_layers[1].offset, -270.0f);
  EXPECT_EQ(e.fg_layers[1].sprite, e.fgs[0]);
  EXPECT_EQ(e.bg_layers[2].offset, -540.0f);
  EXPECT_EQ(e.gear_anims[0], (u32)anim_find("elevator_gear_left"));
  EXPECT_NE(e.loop_sound, 0u);
}

TEST_F(Elevator, WithNoHeroTheRideStartsAtOnceAndAStartMidRideChangesNothing) {
  // With no hero there is nobody to wait for, so the boarding state is skipped.
  elevator_start();
  EXPECT_EQ(s_elevator.state, ELEVATOR_ACCELERATING);
  EXPECT_TRUE(same_floor(s_walkable_area, s_elevator_collision.ride));
  EXPECT_GT(s_walkable_area.edge_count, 0);
  EXPECT_EQ(s_world_holes.enabled, 1);
  EXPECT_TRUE(waves_enabled());
  props_update();
  EXPECT_EQ(s_elevator.speed, 0.025f);
  // A copy of the whole block is compared byte by byte, so a second start may not touch a single
  // field, the speed included.
  const elevator_t before = s_elevator;
  elevator_start();
  EXPECT_EQ(memcmp(&before, &s_elevator, sizeof before), 0);
  for (int i = 0; i < 200; ++i) props_update();
  EXPECT_EQ(s_elevator.state, ELEVATOR_CRUISING);
  EXPECT_EQ(s_elevator.speed, 2.0f);
  level_event_run_text("elevator(start)");
  EXPECT_EQ(s_elevator.state, ELEVATOR_CRUISING);
}

TEST_F(Elevator, AHeroOutsideTheRangeGetsThePromptUntilItWalksAboard) {
  // The platform is at x 240 and its range is 110 to either side, limit included: 111 keeps the
  // ride waiting, 110 lets it start.
  hero_t* h = keyboard_hero_at(240.0f + 111.0f);
  ASSERT_NE(h, nullptr);
  level_event_run_text("elevator(start)");
  EXPECT_EQ(s_elevator.state, ELEVATOR_BOARDING);
  EXPECT_FALSE(waves_enabled());
  render_list_t* hud = render_queue_get(3);
  ASSERT_NE(hud, nullptr);
  // Cleared before each update, so the count below holds what that one update drew on the list.
  render_list_clear(hud);
  props_update();
  EXPECT_EQ(s_elevator.state, ELEVATOR_BOARDING);
  EXPECT_EQ(hud->count, 2u) << "the prompt and its arrow";

  h->actor.pos.x = 240.0f + 110.0f;
  render_list_clear(hud);
  props_update();
  EXPECT_EQ(s_elevator.state, ELEVATOR_ACCELERATING);
  EXPECT_TRUE(waves_enabled());
  EXPECT_EQ(hud->count, 0u);
}

TEST_F(Elevator, AStopBrakesFromTheAlignmentAndTheWideFloorTakesOver) {
  ride_to_cruising();
  level_event_run_text("elevator(stop)");
  EXPECT_EQ(s_elevator.state, ELEVATOR_STOP_REQUESTED);
  EXPECT_FALSE(waves_enabled());
  i32 braking_from = -1;
  f32 speed_at_260 = 0.0f;
  for (int i = 0; i < 2000 && s_elevator.state != ELEVATOR_AT_REST; ++i) {
    props_update();
    // The floors repeat every 270 pixels, the height of a wall tile, so the remainder gives the
    // place between two floors.
    const i32 m = (i32)s_elevator.distance % 270;
    // Keeps the place where braking was first seen; the test on braking_from stops later ticks
    // from replacing it.
    if (s_elevator.state == ELEVATOR_BRAKING && braking_from < 0) braking_from = m;
    // The last speed seen within 5 pixels of 260 is kept, since the platform need not stop at
    // exactly that pixel on any tick.
    if (s_elevator.state == ELEVATOR_BRAKING && m >= 255 && m <= 265) speed_at_260 = s_elevator.speed;
  }
  ASSERT_EQ(s_elevator.state, ELEVATOR_AT_REST);
  EXPECT_GT(braking_from, 115);
  EXPECT_LT(braking_from, 137);
  EXPECT_NEAR(speed_at_260, 0.5f, 0.06f);
  EXPECT_TRUE(same_floor(s_walkable_area, s_elevator_collision.wide));
  EXPECT_EQ(s_world_holes.enabled, 0);
  EXPECT_TRUE(waves_enabled());
  // The distance is cleared by the update after the one that came to rest, so one more is needed
  // before the check.
  props_update();
  EXPECT_EQ(s_elevator.distance, 0.0f) << "at rest the distance starts over";
  // Both wall layers must end exactly on a tile boundary, or the floor would be drawn out of line
  // with the platform.
  for (const elevator_layer_t& l : s_elevator.wall_layers) EXPECT_TRUE(l.offset == 0.0f || l.offset == -270.0f);
}

TEST_F(Elevator, AMegaGrellSlidesThePlatformDownWithSparksUntilItDies) {
  ride_to_cruising();
  enemy_t* mega = mega_grell(12.0f);
  // At height 12 the enemy is still falling, so the load must not count yet.
  props_update();
  EXPECT_EQ(s_elevator.heavy_load, 0) << "a mega grell in the air weighs nothing";
  mega->actor.pos.y = 0.0f;
  const u32 sparks = s_small_particle_pool.count;
  props_update();
  EXPECT_EQ(s_elevator.heavy_load, 1);
  EXPECT_EQ(s_camera.quake.x, 1.0f);
  EXPECT_EQ(s_camera.quake.y, 1.0f);
  // Long enough for the slide to reach its limit of -10.
  for (int i = 0; i < 200; ++i) props_update();
  EXPECT_EQ(s_elevator.speed, -10.0f);
  EXPECT_GT(s_small_particle_pool.count, sparks);
  // Landing is needed to become a load, but not to remain one: a jump may not release the
  // platform.
  mega->actor.pos.y = 30.0f;  // still aboard while alive, whatever its height
  props_update();
  EXPECT_EQ(s_elevator.heavy_load, 1);

  mega->state = ENEMY_DEATH;
  props_update();
  EXPECT_EQ(s_elevator.heavy_load, 0);
  EXPECT_EQ(s_elevator.state, ELEVATOR_ACCELERATING);
  EXPECT_EQ(s_camera.quake.x, 0.0f);
  EXPECT_EQ(s_camera.quake.y, 0.0f);
  // The speed is still negative here. The way back gains 0.1 a tick, four times the 0.025 of a
  // normal start.
  const f32 before = s_elevator.speed;
  props_update();
  EXPECT_NEAR(s_elevator.speed - before, 0.1f, 1e-5f) << "climbing back from the slide";
}

TEST_F(Elevator, AStopAskedForWhileClimbingBackFromASlideStillReachesTheFloor) {
  ride_to_cruising();
  enemy_t* mega = mega_grell(0.0f);
  for (int i = 0; i < 80; ++i) props_update();
  ASSERT_LT(s_elevator.speed, -5.0f);
  mega->state = ENEMY_DEATH;
  props_update();
  ASSERT_EQ(s_elevator.state, ELEVATOR_ACCELERATING);
  // The stop arrives while the platform is still moving down. The state changes to stop requested,
  // but the climb has to go on until the top speed is reached.
  elevator_stop();  // as the next phase's script asks, the same tick
  f32 speed = s_elevator.speed;
  for (int i = 0; i < 200 && s_elevator.speed < 2.0f; ++i) {
    props_update();
    // Every update must raise the speed; a single tick without a gain means the stop has cut the
    // climb short.
    ASSERT_GT(s_elevator.speed, speed) << "climbing back, not sliding on";
    speed = s_elevator.speed;
  }
  EXPECT_EQ(s_elevator.speed, 2.0f);
  // The request has to survive the climb, as braking starts later, at the alignment.
  EXPECT_EQ(s_elevator.state, ELEVATOR_STOP_REQUESTED);
  for (int i = 0; i < 5000 && s_elevator.state != ELEVATOR_AT_REST; ++i) props_update();
  EXPECT_EQ(s_elevator.state, ELEVATOR_AT_REST);
  EXPECT_TRUE(same_floor(s_walkable_area, s_elevator_collision.wide));
}

TEST_F(Elevator, AStopAfterALongSlideBelowTheStartFindsItsFloorWithinAPeriod) {
  ride_to_cruising();
  enemy_t* mega = mega_grell(0.0f);
  for (int i = 0; i < 400; ++i) props_update();
  // The distance is now negative, and the % operator in C++ keeps that sign, so finding the next
  // floor has to work for negative distances too.
  ASSERT_LT(s_elevator.distance, -2000.0f) << "slid far below where the ride started";
  mega->state = ENEMY_DEATH;
  props_update();
  elevator_stop();
  // Back at top speed within 120 ticks, then at most one period (270 pixels at 2 a tick) to the floor.
  i32 ticks = 0;
  // From -10 to 2 at 0.1 a tick takes 120 ticks, and 270 pixels at 2 a tick take 135. That makes
  // 255, so 400 leaves room without hiding a stop that misses its floor.
  for (; ticks < 400 && s_elevator.state == ELEVATOR_STOP_REQUESTED; ++ticks) props_update();
  EXPECT_EQ(s_elevator.state, ELEVATOR_BRAKING) << "still waiting after " << ticks << " ticks";
  for (int i = 0; i < 400 && s_elevator.state != ELEVATOR_AT_REST; ++i) props_update();
  EXPECT_EQ(s_elevator.state, ELEVATOR_AT_REST);
}

TEST_F(Elevator, WallFiveShowsOnceAVisitAndForegroundTwoEveryFifthWrap) {
  ride_to_cruising();
  const elevator_t& e = s_elevator;
  int fifth_shown = 0, wraps = 0, tile_two = 0;
  // The previous sprites and offsets are remembered, because the layers themselves do not report a
  // change.
  sprite_t* walls[2] = {e.wall_layers[0].sprite, e.wall_layers[1].sprite};
  f32 fg_offset[2] = {e.fg_layers[0].offset, e.fg_layers[1].offset};
  for (int i = 0; i < 20000; ++i) {
    props_update();
    for (int k = 0; k < 2; ++k) {
      // Counts the moment a layer changes to the fifth wall, not the many ticks during which it
      // stays on screen.
      if (e.wall_layers[k].sprite != walls[k] && e.wall_layers[k].sprite == e.walls[4]) ++fifth_shown;
      walls[k] = e.wall_layers[k].sprite;
      if (e.fg_layers[k].offset < fg_offset[k]) {  // a wrap moves the layer back
        ++wraps;
        if (e.fg_layers[k].sprite == e.fgs[1]) ++tile_two;
        // The tile and the counter must agree in both directions: tile two appears at a count of 4
        // and at no other.
        EXPECT_EQ(e.fg_layers[k].sprite == e.fgs[1], e.fg_counter == 4);
      }
      fg_offset[k] = e.fg_layers[k].offset;
    }
  }
  EXPECT_EQ(e.fifth_wall_used, 1);
  EXPECT_LE(fifth_shown, 1);
  EXPECT_GT(wraps, 100);
  // Starting from 1, the counter reaches 4 at the third wrap and then at every fifth: wraps 3, 8,
  // 13 and so on. For 13 wraps this gives 13 / 5 = 2, plus 1 because the remainder is 3.
  EXPECT_EQ(tile_two, wraps / 5 + (wraps % 5 >= 3 ? 1 : 0));
}

TEST_F(Elevator, AtRestTheForegroundIsHalfTransparent) {
  auto fg_colours = [&] {
    std::vector<u32> out;
    for (const recorded_t& r : recorded([] { props_update(); })) {
      // The foreground tiles are the commands at depth 25000; the rest of the update's drawing is
      // skipped.
      if (r.depth == 25000) out.push_back(r.cmd->colour);
    }
    return out;
  };
  EXPECT_EQ(fg_colours(), (std::vector<u32>{0x80FFFFFFu, 0x80FFFFFFu}));
  elevator_start();
  EXPECT_EQ(fg_colours(), (std::vector<u32>{0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST_F(Elevator, AShaftWithoutAPeriodScrollsNothingAndAStopEndsTheRideAtOnce) {
  // A wall height of zero stands for a shaft without a period; taking a remainder by it would be a
  // division by zero.
  s_elevator.wall_size[1] = 0;
  ride_to_cruising();
  const f32 offset = s_elevator.wall_layers[1].offset;
  props_update();
  EXPECT_EQ(s_elevator.wall_layers[1].offset, offset);
  // With no alignment to wait for, the next update goes straight to rest and still swaps in the
  // wide floor.
  elevator_stop();
  props_update();
  EXPECT_EQ(s_elevator.state, ELEVATOR_AT_REST);
  EXPECT_TRUE(same_floor(s_walkable_area, s_elevator_collision.wide));
}

TEST_F(Elevator, TheRooftopRisesWithTheHeroesAndHandsThemBack) {
  hero_t* h = keyboard_hero_at(240.0f);
  ASSERT_NE(h, nullptr);
  // Set beforehand, so that finding it 0 at the end shows that the arrival cleared it.
  h->actor.no_ground_probe = 1;
  prop_t* roof = spawn_prop("elevator_rooftop", 240.0f, 0.0f, 40.0f);
  props_update();
  EXPECT_FALSE(waves_enabled());
  // The prop was spawned at z 40, so its first update also moves it to z 0.
  EXPECT_EQ(roof->actor.pos.z, 0.0f);
  EXPECT_EQ(roof->actor.pos.y, -298.0f);
  EXPECT_EQ(h->actor.pos.y, -298.0f);
  // Starts at 1 because one update has already run. From -298 to -150 are 148 pixels in the
  // remaining 74 updates, 2 a tick.
  int ticks = 1;
  while (roof->actor.pos.y < -150.0f) props_update(), ++ticks;
  EXPECT_EQ(ticks, 75);
  EXPECT_EQ(roof->actor.pos.y, -150.0f);
  while (roof->actor.pos.y < 0.0f && ticks < 1000) props_update(), ++ticks;
  // The rise must end at exactly 0 for roof and hero alike, without passing it.
  EXPECT_EQ(roof->actor.pos.y, 0.0f);
  EXPECT_EQ(h->actor.pos.y, 0.0f);
  EXPECT_EQ(h->actor.no_ground_probe, 0);
  EXPECT_TRUE(waves_enabled());
  EXPECT_EQ(s_elevator.loop_sound, 0u);
  // While rising, the roof sets the hero's height on each update; a height that survives an update
  // shows that this has ended.
  h->actor.pos.y = 40.0f;  // a jump
  props_update();
  EXPECT_EQ(h->actor.pos.y, 40.0f) << "once arrived, the heroes are their own";
}

// The real elevator level: one hero, the ride started by the level event.
class ElevatorState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
    join_slot(0, PLAYER_DEVICE_KEYBOARD, 0);
    s_game.player_input_active = 1;
    // A fixed random state makes the level play out the same way on each run.
    s_game.rng_state = 4242;
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_ELEVATOR, TRANSITION_INSTANT, 0);
    harness_ticks(2);
  }
  static u32 enemies_of_type(u32 type) {
    u32 n = 0;
    s_enemy_pool.walk([&](enemy_t* e) { n += e->actor.type == type; });
    return n;
  }
  static u32 props_of_behaviour(i32 behaviour) {
    u32 n = 0;
    s_prop_pool.walk([&](prop_t* p) { n += p->behavior == behaviour; });
    return n;
  }
};

TEST_F(ElevatorState, TheLevelHoldsTheHeroesUntilAllAreAboardThenTheFirstWaveBoards) {
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_EQ(props_of_behaviour(PROP_BEHAVIOUR_ELEVATOR_PLATFORM), 1u);
  EXPECT_EQ(s_elevator.state, ELEVATOR_BOARDING) << "the hero starts 200 px out";
  EXPECT_EQ(s_enemy_pool.count, 0u);
  // Much longer than a start would need, so a ride that did not wait for its hero would be
  // noticed.
  harness_ticks(120);
  EXPECT_EQ(s_elevator.state, ELEVATOR_BOARDING) << "the platform waits for the hero";
  s_hero_pool.walk([](hero_t* h) { EXPECT_EQ(h->actor.pos.y, 0.0f) << "kept on the floor, never in a pit"; });
  // The hero is placed rather than walked: 100 from the camera's x is inside the boarding range of
  // 110.
  s_hero_pool.walk([](hero_t* h) { h->actor.pos.x = s_camera.pos.x - 100.0f; });
  harness_ticks(2);
  // Compares by order, because the ride may already have passed on to a later state within the two
  // ticks.
  EXPECT_GE(s_elevator.state, ELEVATOR_ACCELERATING);
  harness_ticks(30);
  EXPECT_EQ(s_enemy_pool.count, 2u) << "two patrollers board first";
  EXPECT_EQ(enemies_of_type(ELEVATOR_MEGA_GRELL), 0u) << "the mega grell comes once the ride cruises";
  EXPECT_GT(s_elevator.speed, 0.0f);
}

TEST_F(ElevatorState, TheRooftopLevelRisesAndTheBarrierGoesOnArrival) {
  // The elevator level from SetUp is left through the title first, so the rooftop is entered as a
  // new level.
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_ELEVATOR + 1, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_EQ(props_of_behaviour(PROP_BEHAVIOUR_ELEVATOR_ROOFTOP), 1u);
  // Counted before the arrival, so the loss of exactly one prop can be put down to the barrier.
  const u32 props = s_prop_pool.count;
  EXPECT_FALSE(waves_enabled());
  harness_ticks(400);
  EXPECT_TRUE(waves_enabled());
  EXPECT_EQ(s_prop_pool.count, props - 1) << "the barrier answers \"rooftop_reached\"";
  s_hero_pool.walk([](hero_t* h) {
    EXPECT_EQ(h->actor.pos.y, 0.0f);
    EXPECT_EQ(h->actor.no_ground_probe, 0);
  });
}

// Saves in the middle of the ride, plays on for 60 ticks, loads the save and plays the same 60
// ticks again. Both runs must end with the same shaft, which fails if any value that steers the
// scrolling is left out of the save.
TEST_F(ElevatorState, AMidRideSaveLoadsAndSavesTheSameBytesAndTheShaftContinues) {
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  s_hero_pool.walk([](hero_t* h) { h->actor.pos.x = s_camera.pos.x; });
  level_event_run_text("elevator(start)");
  ASSERT_EQ(s_elevator.state, ELEVATOR_ACCELERATING);
  harness_ticks(400);
  const std::vector<u8> saved = harness_state_bytes();
  const elevator_t before = s_elevator;
  harness_ticks(60);
  const elevator_t later = s_elevator;
  // Makes sure the 60 ticks change something; otherwise the load below could do nothing and still
  // pass.
  EXPECT_NE(later.distance, before.distance);
  ASSERT_TRUE(harness_state_load(saved));
  EXPECT_EQ(s_elevator.distance, before.distance);
  EXPECT_EQ(s_elevator.wall_layers[0].sprite, before.wall_layers[0].sprite);
  EXPECT_EQ(s_elevator.fg_layers[1].offset, before.fg_layers[1].offset);
  EXPECT_EQ(s_elevator.fg_counter, before.fg_counter);
  // Saving straight after the load must give the same bytes, so nothing is lost or altered on the
  // way through.
  EXPECT_EQ(harness_state_bytes(), saved);
  harness_ticks(60);
  EXPECT_EQ(s_elevator.distance, later.distance);
  EXPECT_EQ(s_elevator.wall_layers[1].offset, later.wall_layers[1].offset);
  EXPECT_EQ(s_elevator.wall_layers[1].sprite, later.wall_layers[1].sprite);

  // The block alone: 8 references, the state and handles, 7 layers, the sizes, the ride, the flags
  // and the two loops' kept voices.
  std::vector<u8> block(512);
  // The buffer is larger than the block, and the writer's final position gives the real size.
  state_stream_t w = state_stream_writer(block.data(), (i32)block.size());
  elevator_serialize(&w);
  ASSERT_FALSE(w.overflow);
  // 32 bytes of references, 4 for the state and 16 for the handles: the layers start at byte 52.
  const i32 layers = 8 * 4 + 4 + 16;
  // 52 + 56 + 16 + 16 + 8 + 2 + 16 = 166 bytes. Any field added to the block changes this sum and
  // moves the offsets used below.
  EXPECT_EQ(w.position, layers + 7 * 8 + 16 + 16 + 8 + 2 + 16);
  struct bad_t {
    i32 offset;
    u32 value;
  };
  // Byte 136, the last 4 of the 16 that hold the ride; the distance is the first of them, at byte
  // 124.
  const i32 counter = layers + 7 * 8 + 16 + 12;
  const i32 distance = counter - 12;
  // Each entry spoils one field of a good block: a state of 6 or -1, a foreground counter of 5
  // when 4 is its highest value, and a flag of 2 where 0 or 1 is expected.
  const bad_t bad[] = {{32, 6},         {32, 0xFFFFFFFFu}, {counter, 5}, {counter + 4, 0xFFFFFFF0u}, {counter + 12, 2},
                       {distance, 0x7FC00000u}, {distance, 0x7F000000u}};  // a NaN and a huge distance
  for (const bad_t& b : bad) {
    // Cut to the exact length of the block, so a refusal is caused by the spoiled value and not by
    // missing bytes.
    std::vector<u8> copy(block.begin(), block.begin() + w.position);
    // The flag is a single byte, so one byte is written; four would overwrite the fields after it
    // as well.
    const i32 n = b.offset == counter + 12 ? 1 : 4;
    memcpy(&copy[(size_t)b.offset], &b.value, (size_t)n);
    state_stream_t r = state_stream_reader(copy.data(), (i32)copy.size());
    const elevator_t live = s_elevator;
    elevator_serialize(&r);
    EXPECT_TRUE(r.overflow) << b.offset;
    // A refused block must leave the running elevator as it was, so the values have to be checked
    // before any of them is put in place.
    EXPECT_EQ(memcmp(&live, &s_elevator, sizeof live), 0) << b.offset;
  }
}

}  // namespace
