// Sprite effects: angles and depths of the spawners, clocks under slow motion
// and the rewind, screen-space effects under a moving camera, attached effects
// whose entity goes, and a looping record without an animation.
#include <math.h>

#include "enemies/enemies.h"
#include "fx_fixture.h"
#include "level/camera.h"

namespace {

// A zero x gives 0, a negative one 180 and a positive one 360. The full turn is kept as 360 and
// not folded to 0, and -0.01 counts as much as -3.
TEST_F(FxWorld, AngleFromDirectionReadsOnlyTheSignOfX) {
  struct row_t {
    vec3 dir;
    f32 angle;
  } rows[] = {{{0, 5, -3}, 0.0f}, {{-3, 0, 0}, 180.0f}, {{2, 0, 0}, 360.0f}, {{-0.01f, 9, 9}, 180.0f}};
  for (const row_t& r : rows) EXPECT_FLOAT_EQ(fx_angle_from_dir(&r.dir), r.angle) << r.dir.x;

  vec3 pos = {10, 0, 100}, left = {-1, 0, 0};
  fx_sprite_spawn_directed(2, 2, &pos, &left, 27500);
  EXPECT_FLOAT_EQ(s_sprite_fx_pool.items[0].desc.angle, 180.0f);
}

// Both kinds are given depth 27500. The first keeps it, while the ground kind replaces it with
// 59500 whatever the caller passed.
TEST_F(FxWorld, HitsFlashWhereTheyLandAndTheGroundKindLiesOnTheFloor) {
  vec3 pos = {120, 30, 160};
  fx_sprite_spawn_kind(2, 1, &pos, 1, 27500, 45.0f);
  fx_sprite_spawn_kind(2, FX_KIND_HIT_GROUND, &pos, 0, 27500, 0.0f);
  ASSERT_EQ(s_sprite_fx_pool.count, 2u);
  const sprite_fx_t& flash = s_sprite_fx_pool.items[0];
  EXPECT_EQ(flash.anim.anim, anim_find("fx_hit_large_01"));
  EXPECT_EQ(flash.anim.length, 10u);
  EXPECT_EQ(flash.anim.play_mode, FX_PLAY_ONCE);
  EXPECT_EQ(flash.desc.flip_x, 1);
  EXPECT_EQ(flash.desc.colour, 0xFFFFFFFFu);
  EXPECT_EQ(s_sprite_fx_pool.items[1].desc.depth, 59500);

  ASSERT_EQ(update(), 2u) << "both drawn in the frame they were spawned";
  EXPECT_EQ(fx_command_depth(fx_world_list(), 0), 27500u);
  EXPECT_EQ(fx_command_depth(fx_world_list(), 1), 59500u);
  // The update above was the first of ten draws, so nine remain here for an animation of length
  // 10. The eleventh update draws nothing.
  for (i32 i = 1; i < 10; ++i) ASSERT_EQ(update(), 2u) << i;
  EXPECT_EQ(update(), 0u) << "every tick of the animation drawn once, then freed";
  EXPECT_EQ(s_sprite_fx_pool.count, 0u);
}

// The slow-motion step yields a world step one frame in five; the rewind advances every frame.
TEST_F(FxWorld, TenTickEffectUnderSlowMotionAndTheRewind) {
  struct row_t {
    bool rewinding;
    i32 step_every;
    i32 frames;
  } rows[] = {{false, 1, 10}, {false, 5, 50}, {true, 1000, 10}};
  vec3 pos = {100, 0, 150};
  for (const row_t& r : rows) {
    // Each row starts from empty pools, so the loop condition on the count follows this row's
    // effect alone.
    fx_pools_reset();
    fx_sprite_spawn_kind(2, 2, &pos, 0, 27500, 0.0f);
    s_rewinding = r.rewinding;
    i32 frames = 0;
    for (; s_sprite_fx_pool.count && frames < 1000; ++frames) {
      // For a step every fifth frame the remainder 4 is the one that steps, so ten steps end in
      // frame 50. The rewinding row takes no world step at all and does not use its step_every
      // here.
      s_game.world_steps = r.rewinding ? 0 : (frames % r.step_every == r.step_every - 1);
      update();
    }
    EXPECT_EQ(frames, r.frames) << "drawn in this many frames; step every " << r.step_every;
  }
  // The last row leaves the flag set, so it is cleared before the test ends.
  s_rewinding = 0;
}

// The forward projection of a camera centred at (cx, cy) turned by r radians.
void project(f32 wx, f32 wz, f32 cx, f32 cy, f32 r, f64* sx, f64* sy) {
  // Worked with r = 0 and the camera at (900, 135): the world point (1060, 60) has dx 160 and dy
  // -75 and lands on (400, 60).
  f64 dx = wx - cx, dy = wz - cy;
  *sx = 240.0 + cos(r) * dx - sin(r) * dy;
  *sy = 135.0 + sin(r) * dx + cos(r) * dy;
}

// The projection above is the inverse of fx_screen_to_world, so a point sent out and back must
// return to (400, 60). The cameras cover offsets on both axes and turns both ways, with 1.5 pixels
// allowed for rounding.
TEST_F(FxWorld, AScreenSpaceEffectStaysAtItsAnchor) {
  struct camera_t {
    f32 x, y, rotation;
  } cameras[] = {{240, 135, 0}, {900, 135, 0}, {900, 300, 0.3f}, {-50, 20, -1.2f}, {0, 0, 3.0f}};
  for (const camera_t& c : cameras) {
    vec3 w = fx_screen_to_world(400, 60, c.x, c.y, c.rotation);
    f64 sx, sy;
    project(w.x, w.z, c.x, c.y, c.rotation, &sx, &sy);
    EXPECT_NEAR(sx, 400.0, 1.5) << c.x << " " << c.rotation;
    EXPECT_NEAR(sy, 60.0, 1.5) << c.x << " " << c.rotation;
    EXPECT_EQ(w.y, 0.0f);
  }

  // A panning camera carries the record along.
  sprite_fx_t* s = fx_sprite_try_alloc();
  vec3 origin = {0, 0, 0};
  fx_sprite_fill(s, 2, "fx_pickup", &origin, 100);
  // Looping keeps the record alive through the three updates, since s is held across them.
  s->anim.play_mode = FX_PLAY_LOOP;
  s->screen_space = 1;
  s->anchor_x = 400, s->anchor_y = 60;
  for (f32 x : {240.0f, 700.0f, 1300.0f}) {
    // The camera has to move before the update, which works out the position from it. The anchor
    // lies 400 - 240 = 160 right of the screen's centre, hence x + 160. The z stays 60 as the
    // camera's own stays 135.
    camera_reset(x, 135, 0, 0, 0);
    ASSERT_EQ(update(), 1u);
    EXPECT_FLOAT_EQ(s->pos.x, x + 160.0f);
    EXPECT_FLOAT_EQ(s->pos.z, 60.0f);
  }
  // Back to the centre at which world and screen coordinates are equal.
  camera_reset(240, 135, 0, 0, 0);
}

TEST_F(FxWorld, AnEffectOnAnEnemyThatIsRemovedIsFreedUndrawn) {
  entity_handle_t enemy = entity_alloc(ENTITY_ENEMY);
  actor_t* a = entity_from_handle(enemy);
  a->kind = ENTITY_ENEMY;
  // The actor stores the upper 32 bits of the entity handle. The enemy is allocated bare, so its
  // kind, handle, position and depth are set by hand.
  a->handle = (u32)(enemy >> 32);
  a->pos = vec3{300, 12, 170};
  a->depth = 29830;
  vec3 offset = {0, 20, 0};
  u32 handle = fx_pickup_spawn(enemy, &offset);
  // A pool handle has its generation in the upper 16 bits and its slot in the lower. Generations
  // start at 1, so the smallest valid handle is 65536.
  ASSERT_GT(handle, 65535u);
  ASSERT_EQ(update(), 1u);
  const sprite_fx_t* s = s_sprite_fx_pool.lookup(handle);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->pos.x, 300.0f);
  EXPECT_EQ(s->desc.depth, 29829) << "just in front of the enemy";
  for (i32 i = 0; i < 40; ++i) ASSERT_EQ(update(), 1u) << "the sparkle loops";

  // Freeing the enemy makes the effect's stored handle stale. The effect must be freed before it
  // is drawn, so the same update already gives no commands and an empty pool.
  s_enemy_pool.free((enemy_t*)a);
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(s_sprite_fx_pool.count, 0u);
}

TEST_F(FxWorld, ALoopingRecordWithoutAnAnimationKeepsTimeZeroAndDrawsNothing) {
  sprite_fx_t* s = fx_sprite_try_alloc();
  vec3 pos = {10, 0, 10};
  fx_sprite_fill(s, 2, "fx_no_such_animation", &pos, 100);
  s->anim.play_mode = FX_PLAY_LOOP;
  EXPECT_EQ(s->anim.anim, -1);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(update(), 0u);
  // The record stays in its pool because a looping player has no end, and its clock does not move
  // without an animation.
  EXPECT_EQ(s->anim.time, 0u);
  EXPECT_EQ(s_sprite_fx_pool.count, 1u);

  // Played once, a missing animation is freed after one empty draw.
  fx_sprite_spawn_named(2, "fx_no_such_animation", &pos, &pos, 100, 1.0f, 0);
  EXPECT_EQ(update(), 0u);
  // The one record left is the looping one from above.
  EXPECT_EQ(s_sprite_fx_pool.count, 1u);
}

TEST_F(FxWorld, ChargeSparksDrawFourNumbersAndLandInTheBody) {
  hero_t* h = fx_place_hero(0, HERO_RED, 200, 180);
  // A copy of the generator is advanced four times and must meet the real one. One draw more or
  // less would shift every later random number of the game, and with it a replay.
  u32 state = s_game.rng_state;
  fx_charge_sparks_spawn(&h->actor);
  for (i32 i = 0; i < 4; ++i) rng_next(&state);
  EXPECT_EQ(s_game.rng_state, state);
  ASSERT_EQ(s_sprite_fx_pool.count, 1u);
  const sprite_fx_t& s = s_sprite_fx_pool.items[0];
  EXPECT_EQ(s.desc.depth, h->actor.depth - 1);
  // The body region (10, 8, 12, 52) about the origin (16, 60), with up to 15 pixels either way in x.
  EXPECT_GE(s.pos.x, 200.0f - 6.0f - 15.0f);
  // The region spans x 10 to 22 about the origin's 16, so 6 pixels either way. With the 15 added,
  // a hero at 200 allows 179 to 221.
  EXPECT_LE(s.pos.x, 200.0f + 6.0f + 15.0f);
  // Heights count up from the origin's row 60. The region's rows 8 to 60 give 52 down to 0, and
  // the upper bound leaves one pixel over.
  EXPECT_GE(s.pos.y, 0.0f);
  EXPECT_LE(s.pos.y, 53.0f);
  const char* name = anims_library()->anims[s.anim.anim].name;
  EXPECT_EQ(strncmp(name, "fx_charge_", 10), 0) << name;
}

}  // namespace
