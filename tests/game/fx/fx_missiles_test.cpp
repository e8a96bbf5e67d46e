// Tornadoes, missiles, target markers and shields: the orbit, the marker's
// launches and its end, the missile that lands with a blast or detonates
// without one or stands still through a pause, and the bubble's panels.
#include <math.h>

#include "level/camera.h"

#include "fx_fixture.h"

namespace {

// Runs tornadoes, missiles, target markers and shields through whole updates and judges them by
// their render commands, pool counts and use of game random numbers. A marker feeds the missile
// pool, and its missiles either land and write a hit into the hero or detonate in the air and
// leave him untouched. Random use is checked by comparing s_game.rng_state before and after, since
// a paused or undrawn effect must not advance it. Tests that look at items[0] need the pool to be
// empty before they spawn.
TEST_F(FxWorld, ATornadoCirclesTheFloorInHalfAMinuteOfTicks) {
  s_camera.pos.x = 240;
  fx_tornado_t t = {};
  t.angle_speed = 2.0f;
  t.duration = -1;
  fx_tornado_spawn(&t);
  std::vector<vec2> at;
  // At 2 degrees a tick, 180 ticks make a full circle. The 181 samples put the start at 0, the
  // quarter at 45, the half at 90 and the return at 180.
  for (i32 i = 0; i <= 180; ++i) {
    update();
    // At least one, not exactly one: the tornado's sprite comes first and other commands may
    // follow it.
    ASSERT_GE(fx_world_list()->count, 1u);
    at.push_back(fx_command<sprite_cmd_t>(fx_world_list(), 0)->position);
  }
  // The orbit is centred on the camera's x of 240 with a radius of 150, so it spans 90 to 390.
  EXPECT_NEAR(at[0].x, 240.0f + 150.0f, 1e-3f);
  EXPECT_NEAR(at[90].x, 240.0f - 150.0f, 1e-2f) << "half way round";
  EXPECT_NEAR(at[180].x, at[0].x, 1e-2f);
  EXPECT_NEAR(at[180].y, at[0].y, 1e-2f);
  EXPECT_NEAR(at[45].y - at[0].y, 75.0f, 1e-2f) << "the ellipse's depth";
  EXPECT_EQ(s_tornado_pool.count, 1u) << "until the pool is emptied";

  fx_pools_reset();
  t.anim = -1;  // no animation: neither drawn nor advanced, and no slash drawn
  t.duration = 3;
  fx_tornado_spawn(&t);
  const u32 state = s_game.rng_state;
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(s_tornado_pool.items[0].angle, 0.0f);
  EXPECT_EQ(s_game.rng_state, state);
  // The age is set by hand to the duration, which shows that expiry is still tested for a tornado
  // without an animation.
  s_tornado_pool.items[0].age = 3;
  update();
  EXPECT_EQ(s_tornado_pool.count, 0u) << "freed once its age reaches its duration";
}

// Ticks until the pool empties, recording when each missile was launched.
struct marker_run_t {
  std::vector<i32> launches;
  // Stays -1 if the marker is still there after 600 frames, which fails the check that it ended
  // after 70.
  i32 ended_at = -1;
  u32 marker_draws = 0;
};

// Places a marker by hand and runs frames until it is gone. Missiles still in flight then are left
// in their pool, so the caller can count them.
marker_run_t run_marker(i32 floor) {
  fx_missile_target_t* t = s_target_marker_pool.lookup(s_target_marker_pool.try_alloc());
  t->x = 240, t->y = 0, t->z = 160, t->floor = floor;
  marker_run_t run;
  for (i32 age = 0; age < 600 && s_target_marker_pool.count; ++age) {
    s_game.frame = (u32)age;
    // The generation moves on with each allocation, while the count could stay level if one
    // missile ended in the frame another was launched.
    const u32 generation = s_missile_pool.generation;
    fx_frame();
    if (s_missile_pool.generation != generation) run.launches.push_back(age);
    const render_list_t* list = fx_world_list();
    // Adds 1 for each command at depth 59500, the depth that identifies the marker among
    // everything else in the list.
    for (u32 i = 0; i < list->count; ++i) run.marker_draws += fx_command_depth(list, i) == 59500;
    if (!s_target_marker_pool.count) run.ended_at = age;
  }
  return run;
}

TEST_F(FxWorld, AMarkerLaunchesEightAndGoesWhenAllAreDown) {
  hero_t* h = fx_place_hero(0, HERO_RED, 240, 160);
  h->actor.anim = (u32)anim_find("prop_crate_00_damaged_1");  // a frame with a "body" to strike
  h->actor.untouchable = 0;
  ASSERT_TRUE(world_entities_append(actor_entity(&h->actor)));
  marker_run_t run = run_marker(-100);
  ASSERT_EQ(run.launches.size(), 8u);
  // One launch every ten ticks from age 0, so the eighth comes at 70 and the marker has to outlive
  // that.
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(run.launches[k], 10 * (i32)k);
  EXPECT_GT(run.ended_at, 70);
  EXPECT_EQ(s_missile_pool.count, 0u) << "the last one down as the marker goes";
  EXPECT_GT(run.marker_draws, 0u) << "blinking while any is in the air";
  EXPECT_EQ(h->actor.hit_in.damage, 5.0f) << "a landed missile blasts what stands there";
  EXPECT_EQ(h->actor.hit_in.knockdown, 1);

  // Clears the blow of the first run; otherwise its damage of 5 would still be there for the last
  // check.
  h->actor.hit_in = attack_info_t{};
  // The higher floor makes the missiles go off in the air. The launch rhythm is the same, but the
  // marker now goes while one missile is still in the pool.
  run = run_marker(500);
  ASSERT_EQ(run.launches.size(), 8u);
  EXPECT_EQ(s_missile_pool.count, 1u) << "the last detonates at its next update";
  update();
  EXPECT_EQ(s_missile_pool.count, 0u);
  EXPECT_EQ(h->actor.hit_in.damage, 0.0f) << "detonated above the floor: no blast";
}

TEST_F(FxWorld, APausedMissileIsDrawnButStandsStill) {
  fx_missile_t m;
  fx_missile_desc_defaults(&m);
  EXPECT_NE(m.sprite.actor_sprite, nullptr) << "the shadow";
  m.x = 100, m.y = 200, m.z = 150;
  m.target_x = 200, m.target_y = 0, m.target_z = 150;
  const u32 handle = fx_missile_spawn(&m);
  ASSERT_NE(handle, 0u);
  fx_missile_t* live = s_missile_pool.lookup(handle);
  // Depth is 30000 less the z of 150.
  EXPECT_EQ(live->sprite.depth, 29850);
  s_game.paused = 1;
  const u32 state = s_game.rng_state;
  // A pause stops the movement, the ageing and the random draws, but both commands must still be
  // recorded or the missile would vanish from the screen.
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(update(), 2u) << "the missile and its shadow";
  EXPECT_EQ(live->x, 100.0f);
  EXPECT_EQ(live->age, 0);
  EXPECT_EQ(s_game.rng_state, state);
  s_game.paused = 0;
  const u32 sprites = s_sprite_fx_pool.count;
  update();
  EXPECT_NE(live->x, 100.0f);
  EXPECT_EQ(s_sprite_fx_pool.count, sprites + 1) << "a puff of smoke";

  // Counts from 1 because the missile spawned above still holds a slot.
  for (u32 i = 1; i < FX_MISSILE_POOL_CAPACITY; ++i) ASSERT_NE(fx_missile_spawn(&m), 0u);
  EXPECT_EQ(fx_missile_spawn(&m), 0u) << "full";

  fx_pools_reset();
  m.rising = 1;
  m.target_y = 210;
  // It starts at 200 with a target height of 210, so it has only ten units to climb.
  fx_missile_spawn(&m);
  i32 ticks = 0;
  while (s_missile_pool.count && ticks < 100) update(), ++ticks;
  EXPECT_LT(ticks, 100) << "a rising missile vanishes above its target height";
}

TEST_F(FxWorld, AShieldOfSixByTwoDrawsSixPanelsThreeFlickering) {
  fx_shield_t s = {};
  s.x = 240, s.z = 150, s.height = 60, s.bottom_radius = 80, s.top_radius = 40;
  // The panel and flicker colours differ in their low 24 bits, and that is how the loop below
  // tells the flickering quads apart.
  s.panel_color = 0x40FF0000, s.flicker_color = 0xFF00FF00, s.line_color = 0xFFFFFFFF;
  s.segments = 6, s.rings = 2, s.visible = 1;
  ASSERT_NE(fx_shield_spawn(&s), 0u);
  const u32 state = s_game.rng_state;
  update();
  const render_list_t* list = fx_world_list();
  u32 lines = 0, quads = 0, flickering = 0;
  for (u32 i = 0; i < list->count; ++i) {
    if (fx_command_exec(list, i) == render2d_exec_line) ++lines;
    if (fx_command_exec(list, i) != render2d_exec_quad) continue;
    ++quads;
    const u32 colour = fx_command<render_quad_cmd_t>(list, i)->vertices[0].colour;
    if ((colour & 0xFFFFFF) == 0x00FF00) {
      ++flickering;
      // The flicker colour's own opacity of 255 is replaced by one from 64 to 91.
      EXPECT_GE(colour >> 24, 64u);
      EXPECT_LT(colour >> 24, 92u);
    }
  }
  EXPECT_EQ(quads, 12u) << "six panels, each drawn both ways";
  EXPECT_EQ(flickering, 6u) << "three flickering panels";
  // Two rings enclose a single band of panels, hence six panels but twelve ring edges.
  EXPECT_EQ(lines, 6u + 6u + 6u) << "two rings of six and six uprights";
  EXPECT_EQ(s_game.rng_state, draws_after(state, 3));

  struct row_t {
    i32 segments, rings;
  } nothing[] = {{6, 1}, {0, 4}, {6, 100000}, {-2, 2}};
  // One ring encloses no band, and zero, negative or huge counts must draw nothing at all.
  for (const row_t& r : nothing) {
    s_shield_pool.items[0].segments = r.segments, s_shield_pool.items[0].rings = r.rings;
    EXPECT_EQ(update(), 0u) << r.segments << " x " << r.rings;
  }
  s_shield_pool.items[0] = s;
  // The assignment above also overwrote the slot's handle with the zero in s. Putting back 65536,
  // the first handle, keeps the record live, so the empty list that follows is due to visible
  // being 0.
  s_shield_pool.items[0].handle_word = 65536;
  s_shield_pool.items[0].visible = 0;
  EXPECT_EQ(update(), 0u);
}

}  // namespace
