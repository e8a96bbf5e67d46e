// The brawler camera: the follow rule, the limits, the shakes and their draws, the lock.
#include "stage_fixture.h"

#include "level/level_ids.h"

namespace {

// How many game random numbers one call of `step` draws.
template <typename F>
i32 draws_of(F&& step) {
  const u32 before = s_game.rng_state;
  step();
  const u32 after = s_game.rng_state;
  u32 probe = before;
  for (i32 n = 0; n < 64; ++n) {
    if (probe == after) return n;
    rng_next(&probe);
  }
  return -1;
}

}  // namespace

TEST_F(StageFloor, TheCameraFollowsThroughItsDeadZoneAndNeverScrollsBack) {
  hero_t* h = hero_at(300.0f, 200.0f);
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 300.0f);  // margin 0: the hero's own x
  EXPECT_EQ(s_camera.pos.y, 135.0f);  // the depth never leaves the start y off the rollercoaster
  h->actor.pos.x = 250.0f;
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 300.0f);  // held at the furthest x reached
  h->actor.pos.x = 250.0f;

  // Two heroes beyond both sides of a 96 dead zone: the midpoint.
  s_camera.margin.x = 96.0f;
  h->actor.pos.x = 100.0f;
  hero_at(700.0f, 200.0f);
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 400.0f);

  // A hero walking in with its entrance is not followed; neither is anyone while the cutscene freezes.
  s_camera.margin.x = 0.0f;
  actor_pools_clear();
  hero_t* w = hero_at(900.0f, 200.0f);
  w->skip_walkable_clamp = 1;
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 400.0f);
  w->skip_walkable_clamp = 0;
  s_game.cutscene_freeze = 1;
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 400.0f);
}

TEST_F(StageFloor, HubsAndTheDojoScrollBackAndANarrowStageHoldsTheCameraAtItsEnd) {
  s_game.brawler_level = LEVEL_BRAWLER_DOJO;
  camera_reset(240.0f, 135.0f, 0, 0, 0);
  EXPECT_EQ(s_camera.margin.x, 96.0f);
  hero_t* h = hero_at(500.0f, 135.0f);
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 404.0f);  // right of the dead zone: the hero minus the margin
  h->actor.pos.x = 150.0f;
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 246.0f);  // and back: the lower limit stays at the start

  s_game.brawler_level = 0;
  actor_pools_clear();
  s_level.stage_width = 400.0f;
  camera_reset(240.0f, 135.0f, 0, 0, 0);
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 160.0f);  // the upper limit wins over the lower
}

TEST_F(StageFloor, ShakesDecayAndDrawOnlyForAnAmplitudeAboveZero) {
  EXPECT_EQ(draws_of([] { camera_update(); }), 0);
  s_camera.shake = {1.0f, 0.0f};
  EXPECT_EQ(draws_of([] { camera_update(); }), 1);
  EXPECT_EQ(s_camera.shake.x, 0.0f);  // 0.95 is below 1: cleared after one tick

  s_camera.shake = {10.0f, 10.0f};
  i32 ticks = 0;
  while (s_camera.shake.x > 0.0f && ticks < 100) {
    EXPECT_EQ(draws_of([] { camera_update(); }), 2);
    ++ticks;
  }
  EXPECT_EQ(ticks, 45);  // 10 x 0.95^45 is the first product below 1

  s_camera.quake = {1.0f, 1.0f};
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(draws_of([] { camera_update(); }), 2);  // the quake does not decay
  s_camera.overlay_shake = {3.0f, 0.0f};
  EXPECT_EQ(draws_of([] { camera_update(); }), 3);
  camera_shake_clear();
  s_camera.shake = {2.0f, 0.0f};
  camera_shake_update();  // the other modes decay by 0.9
  EXPECT_FLOAT_EQ(s_camera.shake.x, 1.8f);
}

TEST_F(StageFloor, TheCoasterRuleLockAndViewRange) {
  hero_at(240.0f, 20.0f);
  camera_update();
  EXPECT_EQ(s_camera.pos.y, 135.0f);
  s_camera.coaster = s_camera.scroll_back = 1;
  camera_update();
  EXPECT_EQ(s_camera.pos.y, 74.0f);  // up past the start y: the hero's depth plus the 54 margin

  camera_reset(240.0f, 135.0f, 0, 0, 0);
  camera_lock(600.0f, 135.0f);
  camera_update();
  EXPECT_EQ(s_camera.pos.x, 600.0f);  // the heroes are not scanned
  EXPECT_FLOAT_EQ(s_camera.view_pos.x, 0.95f * 240.0f + 0.05f * 600.0f);
  camera_unlock();
  EXPECT_EQ(s_camera.follow, 0.1f);

  f32 left, right;
  camera_view_x_range(&left, &right);
  EXPECT_EQ(left, 360.0f);
  EXPECT_EQ(right, 840.0f);
  s_game.brawler_level = 7;  // the rollercoaster
  camera_view_x_range(&left, &right);
  EXPECT_EQ(left, 0.0f);
  EXPECT_EQ(right, 480.0f);
}

// World points into the drawn view: straight, shifted by the smoothed centre
// and the cutscene offset, and turned about the view's centre with whole
// pixels cut toward zero before the turn and after it.
TEST_F(StageFloor, WorldPointsProjectIntoTheTurnedView) {
  struct case_t {
    f32 view_x, view_y, offset_x, rotation;
    vec3 point;  // x, height, depth
    i32 x, y;
  };
  const case_t cases[] = {
      {600.0f, 135.0f, 0.0f, 0.0f, {700.0f, 10.0f, 200.0f}, 340, 190},  // x - cx + 240, depth - height - cy + 135
      {600.7f, 135.0f, 0.0f, 0.0f, {700.0f, 10.0f, 200.0f}, 340, 190},  // the centre is drawn from whole pixels
      {600.0f, 135.0f, 20.0f, 0.0f, {700.0f, 0.0f, 135.0f}, 320, 135},  // a cutscene's offset moves the view
      {240.0f, 135.0f, 0.0f, 0.5f, {340.0f, 0.0f, 190.0f}, 301, 231},
      {240.0f, 135.0f, 0.0f, 0.5f, {140.0f, 0.0f, 80.0f}, 179, 39},  // cut toward zero on the other side too
  };
  for (const case_t& c : cases) {
    s_camera.view_pos = {c.view_x, c.view_y};
    s_camera.cutscene_offset = {c.offset_x, 0.0f};
    s_camera.rotation = c.rotation;
    const u64 p = camera_project_point(&c.point);
    EXPECT_EQ((i32)(u32)p, c.x) << c.point.x << " turned " << c.rotation;
    EXPECT_EQ((i32)(u32)(p >> 32), c.y) << c.point.x << " turned " << c.rotation;
  }
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
}
