// The subway train: the seven cars and their pull-away, the run at top speed
// with the cars looping round, the stop that brings the door car to the view's
// left edge, the wait for the waves, the last stop's hand-over to the
// cutscene, and the train's block of the saved state; a train whose car
// sprites are missing; the doors, which open and close with the train.
#include <math.h>
#include <string.h>

#include <vector>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw.h"
#include "level/camera.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "level/level.h"
#include "level/walkable.h"
#include "prop_fixture.h"
#include "props/props.h"
#include "props/subway.h"
#include "render2d/render2d.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

class Subway : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);  // the view's left edge at x 0
    s_walkable_area = walkable_area_t{};
    subway_train_init();
  }
  static void run_until(u32 state, int limit) {
    for (int i = 0; i < limit && s_subway.state != state; ++i) subway_train_update();
    ASSERT_EQ(s_subway.state, state);
  }
  static void stop(u8 last) {
    run_until(SUBWAY_RUNNING, 800);
    subway_train_brake(last);
    waves_set_enabled(false);  // as the level event does
    run_until(SUBWAY_STOPPED, 3000);
  }
  static std::vector<u8> block() {
    std::vector<u8> b(512);
    state_stream_t w = state_stream_writer(b.data(), (i32)b.size());
    subway_serialize(&w);
    EXPECT_FALSE(w.overflow);
    b.resize((size_t)w.position);
    return b;
  }
  static bool read(std::vector<u8> b) {
    state_stream_t r = state_stream_reader(b.data(), (i32)b.size());
    subway_serialize(&r);
    return !r.overflow;
  }
};

TEST_F(Subway, InitPlacesTheSevenCarsEndToEndAndPullsAway) {
  const subway_t& t = s_subway;
  const i32 kinds[SUBWAY_SEGMENTS] = {3, 1, 2, 1, 2, 1, 2};
  EXPECT_EQ(t.state, SUBWAY_ACCELERATING);
  EXPECT_EQ(t.ticks, 0u);
  EXPECT_EQ(t.train_width, 3360.0f);
  EXPECT_EQ(t.depart_ticks, 60u);
  EXPECT_EQ(t.top_speed, 15.0f);
  EXPECT_NE(t.loop_sound, 0u);
  EXPECT_TRUE(waves_enabled());
  for (i32 k = 0; k < SUBWAY_SEGMENTS; ++k) {
    const subway_segment_t& g = t.segments[k];
    EXPECT_EQ(t.segment_kind[k], kinds[k]);
    EXPECT_EQ(g.x, 480.0f * (f32)k);
    EXPECT_NE(g.sprite, nullptr);
    EXPECT_EQ(g.has_door, k == 0 ? 1 : 0);
    EXPECT_EQ(g.door_sprite, k == 0 ? sprite_find_by_name("backgrounds/subway_bg_04") : nullptr);
  }
  EXPECT_EQ(t.segments[2].sprite, sprite_find_by_name("backgrounds/subway_bg_02"));
  subway_train_update();
  EXPECT_EQ(t.speed, 0.02f);
  EXPECT_EQ(t.segments[1].x, 480.0f - 0.02f);
  EXPECT_EQ(world_->count, 8u);  // seven cars and the doors
}

TEST_F(Subway, TheTrainReachesTopSpeedAndItsCarsComeRoundTheLoop) {
  run_until(SUBWAY_RUNNING, 800);
  EXPECT_EQ(s_subway.speed, 15.0f);
  EXPECT_EQ(s_subway.ticks, 1u);  // the change set it to 0, the tick's end counted it
  // Running on, a car that leaves the view on the left comes back 3360 pixels further right.
  for (int i = 0; i < 400; ++i) {
    subway_train_update();
    for (const subway_segment_t& g : s_subway.segments) ASSERT_GE(g.x, -960.0f - 15.0f);
  }
  EXPECT_EQ(s_subway.state, SUBWAY_RUNNING);
}

TEST_F(Subway, AStopBringsTheDoorCarToTheLeftEdgeAndTheWavesResumeSixtyTicksLater) {
  run_until(SUBWAY_RUNNING, 800);
  subway_train_brake(0);
  waves_set_enabled(false);
  EXPECT_EQ(s_subway.state, SUBWAY_ARRIVING);
  run_until(SUBWAY_BRAKING, 400);
  // The door car brakes from its own width past the left edge.
  EXPECT_GE(s_subway.segments[0].x, 480.0f - 15.0f);
  EXPECT_LE(s_subway.speed, 15.0f);
  EXPECT_EQ(s_subway.door_offset, s_subway.segments[0].x);
  run_until(SUBWAY_STOPPED, 3000);
  EXPECT_EQ(s_subway.speed, 0.0f);
  EXPECT_EQ(s_subway.door_offset, 0.0f);
  EXPECT_GE(s_subway.segments[0].x, 0.0f);
  EXPECT_LT(s_subway.segments[0].x, 4.0f);  // the speed falls below 0.1 within 3.2 pixels of the edge
  for (int i = 0; i < 59; ++i) subway_train_update();
  EXPECT_EQ(s_subway.state, SUBWAY_STOPPED);
  EXPECT_FALSE(waves_enabled());
  subway_train_update();  // sixty ticks after the stop: the waves resume, and with no enemy outside the train leaves
  EXPECT_TRUE(waves_enabled());
  EXPECT_EQ(s_subway.state, SUBWAY_ACCELERATING);
}

TEST_F(Subway, AStoppedTrainWaitsWithOpenDoorsWhileAnEnemyIsStillBoarding) {
  const f32 car[] = {0, 150, 480, 150, 480, 300, 0, 300};
  ASSERT_EQ(walkable_area_set_points(car, 4), 0);
  stop(0);
  enemy_t* e = (enemy_t*)entity_from_handle(entity_alloc(ENTITY_ENEMY));
  ASSERT_NE(e, nullptr);
  e->actor.kind = ENTITY_ENEMY;
  e->actor.alive = 1;
  e->actor.pos = vec3{240.0f, 0.0f, 100.0f};  // still in the doorway, outside the car's floor
  for (int i = 0; i < 120; ++i) subway_train_update();
  EXPECT_TRUE(waves_enabled());
  EXPECT_EQ(s_subway.state, SUBWAY_STOPPED);
  e->actor.pos.z = 200.0f;  // inside: the train leaves on the next tick
  subway_train_update();
  EXPECT_EQ(s_subway.state, SUBWAY_ACCELERATING);
}

TEST_F(Subway, TheLastStopHandsTheSceneToTheCutsceneSixtyTicksAfterStopping) {
  stop(1);
  for (int i = 0; i < 59; ++i) subway_train_update();
  EXPECT_EQ(s_subway.state, SUBWAY_STOPPED);
  subway_train_update();
  EXPECT_EQ(s_subway.state, SUBWAY_HANDED_OVER);
  for (int i = 0; i < 120; ++i) subway_train_update();
  EXPECT_EQ(s_subway.state, SUBWAY_HANDED_OVER);
}

TEST_F(Subway, TheBlockSavesLoadsAndSavesTheSameAndABadValueChangesNothing) {
  run_until(SUBWAY_RUNNING, 800);
  subway_train_brake(1);
  run_until(SUBWAY_BRAKING, 400);
  const std::vector<u8> saved = block();
  // 7 segments of two references, x and the door flag; the state to the last-stop flag; whether the
  // loop plays and its kept voice.
  ASSERT_EQ(saved.size(), 7u * 13u + 56u + 2u + 8u);
  for (int i = 0; i < 40; ++i) subway_train_update();
  const subway_t later = s_subway;
  ASSERT_TRUE(read(saved));
  EXPECT_EQ(block(), saved);
  EXPECT_NE(s_subway.loop_sound, 0u);
  for (int i = 0; i < 40; ++i) subway_train_update();
  EXPECT_EQ(s_subway.segments[3].x, later.segments[3].x);
  EXPECT_EQ(s_subway.speed, later.speed);
  EXPECT_EQ(s_subway.state, later.state);

  struct bad_t {
    i32 offset, size;
    u32 value;
  };
  const i32 state = 91, kinds = 99, speed = 135, top = 139, last = 147;
  const bad_t bad[] = {{state, 4, 1},           {state, 4, 7},          {12, 1, 2},  {kinds, 4, 0xFFFFFFFFu},
                       {kinds + 24, 4, 5},      {speed, 4, 0x7FC00000u}, {top, 4, 0xBF800000u},  // NaN, -1
                       {4 + 4, 4, 0x7F800000u}, {last, 1, 2},           {last + 1, 1, 2},
                       {last + 2, 4, 5}};  // a kept voice that is no virtual voice
  for (const bad_t& b : bad) {
    std::vector<u8> copy = saved;
    memcpy(&copy[(size_t)b.offset], &b.value, (size_t)b.size);
    const std::vector<u8> live = block();
    EXPECT_FALSE(read(copy)) << b.offset;
    EXPECT_EQ(block(), live) << b.offset;
  }
  // A state whose loop does not play stops this machine's voice.
  std::vector<u8> silent = saved;
  silent[(size_t)last + 1] = 0;
  ASSERT_TRUE(read(silent));
  EXPECT_EQ(s_subway.loop_sound, 0u);
}

TEST_F(Subway, ACarThatLeavesTheViewOnTheLeftComesBack3360PixelsFurtherRight) {
  run_until(SUBWAY_RUNNING, 800);
  const f32 left = s_camera.pos.x - 240.0f;
  for (i32 k = 0; k < SUBWAY_SEGMENTS; ++k) {
    const subway_segment_t& g = s_subway.segments[k];
    int guard = 0;
    // Up to the last tick it stands in the loop's left end: at least 960 pixels left of the edge, less one tick's run.
    while (g.x - 15.0f >= left - 480.0f - 480.0f && guard++ < 400) subway_train_update();
    const f32 before = g.x;
    subway_train_update();
    EXPECT_EQ(g.x, before - 15.0f + 3360.0f) << k;
  }
}

TEST_F(Subway, MissingCarSpritesMakeATrainOfNoWidthThatDrawsNothingAndStopsAtOnce) {
  render2d_t* r = s_draw.renderer;
  ASSERT_NE(r, nullptr);
  sprite_bank_t* banks[RENDER_SPRITE_BANKS];
  for (u32 b = 0; b < RENDER_SPRITE_BANKS; ++b) banks[b] = r->sprite_banks[b], r->sprite_banks[b] = nullptr;
  subway_train_init();
  for (u32 b = 0; b < RENDER_SPRITE_BANKS; ++b) r->sprite_banks[b] = banks[b];
  EXPECT_EQ(s_subway.train_width, 0.0f);
  for (const subway_segment_t& g : s_subway.segments) {
    EXPECT_EQ(g.sprite, nullptr);
    EXPECT_EQ(g.door_sprite, nullptr);
    EXPECT_EQ(g.x, 0.0f);
  }
  EXPECT_EQ(s_subway.segments[0].has_door, 1) << "the door car keeps its doors without their sprite";
  render_list_clear(world_);
  run_until(SUBWAY_RUNNING, 800);
  EXPECT_EQ(world_->count, 0u);
  subway_train_brake(0);
  subway_train_update();  // the door car of no width comes round at once and brakes to rest
  EXPECT_EQ(s_subway.state, SUBWAY_BRAKING);
  EXPECT_EQ(s_subway.speed, 0.0f);
  subway_train_update();
  EXPECT_EQ(s_subway.state, SUBWAY_STOPPED);
  for (const subway_segment_t& g : s_subway.segments) EXPECT_TRUE(isfinite(g.x));
  const std::vector<u8> saved = block();
  EXPECT_TRUE(read(saved));
  EXPECT_EQ(block(), saved);
}

TEST(SubwayDoor, TheDoorTickFollowsTheDoorTime) {
  struct row_t {
    u32 ticks, duration, length;
    bool opening;
    u32 tick;
  } const rows[] = {
      {0, 60, 6, true, 0},   {30, 60, 6, true, 2},  {59, 60, 6, true, 4},  {60, 60, 6, true, 5},
      {0, 60, 6, false, 5},  {12, 60, 6, false, 4}, {59, 60, 6, false, 0}, {60, 60, 6, false, 0},
      {0, 0, 6, true, 5},    {7, 0, 6, true, 5},    {0, 0, 6, false, 0},   {30, 60, 0, true, 0},
      {30, 0, 0, true, 0},   {30, 60, 1, true, 0},
  };
  for (const row_t& r : rows) {
    EXPECT_EQ(subway_door_tick(r.ticks, r.duration, r.length, r.opening), r.tick)
        << r.ticks << " of " << r.duration << ", " << r.length << " ticks, opening " << r.opening;
  }
}

TEST_F(Subway, TheDoorsOpenAfterAStopHoldOpenAndCloseBackwardsAsTheTrainLeaves) {
  prop_t* door = spawn_prop("subway_door", 120.0f, 0.0f, 150.0f);
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(door->behavior, PROP_BEHAVIOUR_SUBWAY_DOOR);
  ASSERT_EQ(door->actor.anim_length, 6u);
  auto tick = [&] {
    subway_train_update();
    subway_door_update(door);
    return door->actor.tick;
  };
  std::vector<u32> closing;
  for (int i = 0; i < 62; ++i) closing.push_back(tick());
  EXPECT_EQ(closing.front(), 4u) << "the train pulls away from the start with its doors closing";
  EXPECT_EQ(closing[59], 0u);
  run_until(SUBWAY_RUNNING, 800);
  subway_train_brake(0);
  waves_set_enabled(false);
  while (s_subway.state != SUBWAY_STOPPED) ASSERT_EQ(tick(), 0u) << "closed while the train runs and brakes";
  std::vector<u32> opening;
  for (int i = 0; i < 59; ++i) opening.push_back(tick());
  EXPECT_EQ(opening.front(), 0u);
  EXPECT_EQ(opening[29], 2u);
  EXPECT_EQ(opening.back(), 5u);
  EXPECT_EQ(door->actor.sprite, anim_get_sprite((i32)door->actor.anim, 5));
  // With an enemy still on the platform the doors stay open past the door time.
  enemy_t* e = (enemy_t*)entity_from_handle(entity_alloc(ENTITY_ENEMY));
  ASSERT_NE(e, nullptr);
  e->actor.kind = ENTITY_ENEMY;
  e->actor.alive = 1;
  e->actor.pos = vec3{120.0f, 0.0f, 100.0f};
  const f32 car[] = {0, 150, 480, 150, 480, 300, 0, 300};
  ASSERT_EQ(walkable_area_set_points(car, 4), 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(tick(), 5u);
  e->actor.pos.z = 200.0f;
  EXPECT_EQ(tick(), 4u) << "the departure's first tick";
  EXPECT_EQ(s_subway.state, SUBWAY_ACCELERATING);
  for (int i = 0; i < 59; ++i) tick();
  EXPECT_EQ(door->actor.tick, 0u);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(tick(), 0u) << "closed once the door time has passed";
}

TEST_F(Subway, AStreamedDoorTimeOfNoTicksShowsTheDoorsAtTheirEnd) {
  prop_t* door = spawn_prop("subway_door", 120.0f, 0.0f, 150.0f);
  ASSERT_NE(door, nullptr);
  stop(0);
  std::vector<u8> saved = block();
  const i32 depart = 91 + 4 + 4 + 4 * SUBWAY_SEGMENTS;
  memset(&saved[(size_t)depart], 0, 4);
  ASSERT_TRUE(read(saved));
  ASSERT_EQ(s_subway.depart_ticks, 0u);
  for (int i = 0; i < 3; ++i) {
    subway_train_update();
    subway_door_update(door);
    EXPECT_EQ(door->actor.tick, 5u) << "open";
  }
  s_subway.state = SUBWAY_ACCELERATING;
  subway_door_update(door);
  EXPECT_EQ(door->actor.tick, 0u) << "closed";
}

}  // namespace
