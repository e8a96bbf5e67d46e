// Tweened shapes: a circle particle's interpolation, blinking, trail and
// completion; a ring that waits for the world under slow motion; a shock
// ring's direction and the entity it follows; and shapes of no duration.
#include <math.h>

#include "fx_fixture.h"

namespace {

// Both records of the callback are file-wide because on_done is a plain function pointer and can
// carry no test state. A test that counts calls zeroes the counter before its first spawn.
i32 s_done_calls;
const fx_circle_particle_t* s_done_record;
void count_done(fx_circle_particle_t* p) {
  ++s_done_calls;
  s_done_record = p;
}

// Builds the record the circle tests share. The scale runs from 0 to 2, so a duration of 10 adds
// 0.2 per tick. Both z values are 150 and the depth is -1, which the tests see drawn at 30000 -
// 150 = 29850.
fx_circle_particle_t circle(i32 duration) {
  fx_circle_particle_t p = {};
  p.start_x = 100, p.end_x = 200, p.start_z = p.end_z = 150;
  p.start_color = p.end_color = 0xFF336699;
  p.start_scale = 0, p.end_scale = 2;
  p.render_queue = 2;
  p.depth = -1;
  p.anim = anim_find("fx_pickup");
  p.material = 1;
  p.duration = duration;
  return p;
}

TEST_F(FxWorld, ACircleParticleTweensItsScaleAndCallsItsEndOnce) {
  s_done_calls = 0;
  fx_circle_particle_t p = circle(10);
  p.on_done = count_done;
  p.age = 7;  // the spawn starts every record at 0
  fx_circle_particle_spawn(&p);
  // Ages 0 to 9 are drawn, so the last scale seen is 1.8 and the end value 2 is not reached. The
  // tenth update still draws the particle and calls on_done in that same update.
  for (i32 k = 0; k < 10; ++k) {
    ASSERT_EQ(update(), 1u) << k;
    const sprite_cmd_t* c = fx_command<sprite_cmd_t>(fx_world_list(), 0);
    EXPECT_NEAR(c->scale.x, 0.2f * (f32)k, 1e-5f) << k;
    EXPECT_EQ(fx_command_depth(fx_world_list(), 0), 29850u) << "from z";
    EXPECT_EQ(s_done_calls, k == 9 ? 1 : 0) << k;
  }
  EXPECT_EQ(s_circle_particle_pool.count, 0u);
  // The pointer is the pool's own slot, not the local p. The slot's address can still be compared
  // although the pool's count is already 0.
  EXPECT_EQ(s_done_record, &s_circle_particle_pool.items[0]) << "handed its own record";
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(s_done_calls, 1);
}

// Blink rate 0.5: white (with the flash material) for two ticks, its colour for two, from age 0.
TEST_F(FxWorld, ABlinkingCircleParticleAlternatesInPairsStartingWhite) {
  // Eight ticks cover two whole blink cycles: white at ages 0, 1, 4 and 5, coloured at 2, 3, 6 and
  // 7.
  fx_circle_particle_t p = circle(8);
  p.blink_rate = 0.5f;
  p.material = FX_MATERIAL_CIRCLE_MASK;
  p.trail = 1;
  fx_circle_particle_spawn(&p);
  for (i32 age = 0; age < 8; ++age) {
    update();
    const render_list_t* list = fx_world_list();
    const u32 last = list->count - 1;  // the trail's afterimages draw first
    const bool white = (age / 2) % 2 == 0;
    EXPECT_EQ(fx_command<sprite_cmd_t>(list, last)->colour, white ? 0xFFFFFFFFu : 0xFF336699u) << age;
    if (white) {
      EXPECT_EQ(fx_command_material(list, last), (u32)FX_MATERIAL_FLASH) << age;
    } else {
      EXPECT_NE(fx_command_material(list, last), (u32)FX_MATERIAL_CIRCLE_MASK) << "a masked copy of it";
    }
  }
  // The pool's generation starts at 1 and rises by one per allocation, so ages 0, 2, 4 and 6 bring
  // it to 5.
  EXPECT_EQ(s_afterimage_pool.generation, 1u + 4u) << "an afterimage at every even age";
}

TEST_F(FxWorld, ATweenLastsFiveTimesAsLongInSlowMotion) {
  fx_tween_t t = {};
  t.start_x = t.end_x = 240, t.start_z = t.end_z = 150;
  t.start_color = 0xFFFFFFFF, t.end_color = 0x00FFFFFF;
  t.start_radius = 10, t.end_radius = 60, t.start_width = t.end_width = 3;
  t.render_queue = 2, t.depth = -1, t.material = 1, t.duration = 10, t.sides = 6;
  for (i32 every : {1, 5}) {
    fx_tween_spawn(&t);
    i32 frames = 0;
    while (s_tween_pool.count && frames < 200) {
      // With every at 5 the world steps on frames 4, 9 and so on up to 49, so the tenth step falls
      // in the fiftieth frame. With every at 1 the condition holds on each frame. The limit of 200
      // ends the loop if the tween does not.
      s_game.world_steps = frames % every == every - 1;
      ASSERT_GT(update(), 0u);
      ++frames;
    }
    EXPECT_EQ(frames, 10 * every);
  }
  s_rewinding = 1;
  s_game.world_steps = 0;
  fx_tween_spawn(&t);
  for (i32 i = 0; i < 10; ++i) update();
  EXPECT_EQ(s_tween_pool.count, 0u) << "the rewind moves it on";
}

// Vertices 0 and 3 are the base and 1 and 2 the tip. At 90 degrees the length is taken off y: 150
// - 40 = 110.
TEST_F(FxWorld, AShockRingAtNinetyDegreesPointsUpAndLetsItsEntityGo) {
  fx_shock_ring_t r = {};
  r.start_color = r.end_color = 0xFFFFFFFF;
  r.start_x = r.end_x = 200, r.start_z = r.end_z = 150;
  r.start_base_width = r.end_base_width = 10, r.start_tip_width = r.end_tip_width = 2;
  r.start_length = r.end_length = 40;
  r.start_angle = r.end_angle = 90;
  r.render_queue = 2, r.depth = 27000, r.material = 1, r.duration = 3;
  fx_shock_ring_spawn(&r);
  ASSERT_EQ(update(), 1u);
  const render_quad_cmd_t* q = fx_command<render_quad_cmd_t>(fx_world_list(), 0);
  EXPECT_NEAR(q->vertices[0].y, 150.0f, 1e-3f);
  EXPECT_NEAR(q->vertices[1].y, 110.0f, 1e-3f) << "the tip 40 up the screen";
  EXPECT_NEAR(q->vertices[1].x - q->vertices[2].x, 2.0f, 1e-3f);
  EXPECT_NEAR(q->vertices[0].x - q->vertices[3].x, 10.0f, 1e-3f);

  hero_t* h = fx_place_hero(0, HERO_RED, 100, 50);
  // The reset gives the new ring slot 0, which the checks below index directly. Its own position
  // is 0, so a base at y 50 can only come from the hero's z.
  fx_pools_reset();
  r.start_x = r.end_x = 0, r.start_z = r.end_z = 0;
  r.follow = actor_entity(&h->actor);
  r.duration = 10;
  fx_shock_ring_spawn(&r);
  update();
  EXPECT_NEAR(fx_command<render_quad_cmd_t>(fx_world_list(), 0)->vertices[0].y, 50.0f, 1e-3f) << "at the hero";
  // Clearing the actors leaves the ring with a handle to nothing. The next update zeroes follow
  // and draws the ring at its own position, without ending it.
  actor_pools_clear();
  update();
  EXPECT_EQ(s_shock_ring_pool.items[0].follow, 0u);
  EXPECT_NEAR(fx_command<render_quad_cmd_t>(fx_world_list(), 0)->vertices[0].y, 0.0f, 1e-3f);
}

TEST_F(FxWorld, ShapesOfNoDurationAreDrawnOnceAtTheirEnd) {
  s_done_calls = 0;
  fx_circle_particle_t p = circle(0);
  p.on_done = count_done;
  fx_circle_particle_spawn(&p);
  fx_tween_t t = {};
  t.end_radius = 30, t.start_width = t.end_width = 2, t.render_queue = 2, t.material = 1, t.sides = 4;
  t.duration = -3;
  fx_tween_spawn(&t);
  fx_shock_ring_t r = {};
  r.end_length = 20, r.render_queue = 2, r.material = 1, r.duration = 0;
  fx_shock_ring_spawn(&r);
  // One update has to draw all three shapes and free them. The particle, drawn first, shows scale
  // 2, its end value, where age 0 of a longer tween would show the start value 0.
  s_game.world_steps = 0;  // a tween of no duration ends even while the world stands still
  EXPECT_GT(update(), 2u);
  EXPECT_NEAR(fx_command<sprite_cmd_t>(fx_world_list(), 0)->scale.x, 2.0f, 1e-5f);
  EXPECT_EQ(s_done_calls, 1);
  EXPECT_EQ(s_circle_particle_pool.count + s_tween_pool.count + s_shock_ring_pool.count, 0u);
}

}  // namespace
