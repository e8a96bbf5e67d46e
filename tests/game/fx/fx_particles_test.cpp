// Small particles, afterimages, area emitters and spark emitters: the room
// test of a batch, the bounce, the fading copies and the emitters' rhythm.
#include "fx_fixture.h"

namespace {

// Checks small particles, afterimages and the two kinds of emitter by their commands, their
// records and the random numbers they use. Emitters spawn into other pools: area emitters into the
// sprite pool, spark emitters into the particle pool. Because those records can end while the
// emitter runs, spawns are counted by the target pool's generation, which moves on once for each
// allocation, and not by its live count. The descriptor built here has unit damping and no
// velocity, so a test sets only what it wants to see change.
fx_particle_desc_t still_particle(vec3 pos, i32 life) {
  fx_particle_desc_t d = {};
  d.pos = pos;
  d.damping = 1.0f;
  d.life = life;
  d.thickness = 1;
  return d;
}

TEST_F(FxWorld, ABatchOfParticlesFitsOnlyBelowTheWholePool) {
  fx_particle_desc_t d = still_particle({100, 10, 150}, 5);
  vec3 pos = {100, 10, 150}, vel = {1, 2, 0};
  struct row_t {
    u32 count;
    u32 live_after;
    u32 draws;  // game random numbers drawn, six a particle
  } rows[] = {
      {5, 9995, 30},           // would reach 10000: refused, its numbers drawn all the same
      {4, 9999, 24},           // fits
      {0, 9995, 0},            // nothing asked
      {0xFFFFFFFFu, 9995, 0},  // never fits: no four-billion-pass loop
      {10000, 9995, 0},
  };
  // Each row starts from an empty pool refilled to 9995, so the rows do not depend on their order.
  for (const row_t& r : rows) {
    fx_pools_reset();
    // With 9995 live, a batch of 4 makes 9999 and fits, while 5 would make 10000 and is refused:
    // the sum must stay below the capacity.
    for (u32 i = 0; i < 9995; ++i) fx_particle_spawn(2, FX_PARTICLE_AUTO_DEPTH, &d);
    const u32 state = s_game.rng_state;
    // Draws the expected numbers by hand, notes the state they lead to and rewinds, so the emit
    // below starts from the same point.
    for (u32 k = 0; k < r.draws; ++k) (void)game_rand();
    const u32 expected = s_game.rng_state;
    s_game.rng_state = state;
    // For the count 0xFFFFFFFF a 32-bit sum would wrap: 9995 + 4294967295 gives 9994, which looks
    // as if it fits. The row holds only if the count is tested without that wrap.
    fx_particles_emit(2, &pos, &vel, r.count, 4.0f, 30, 1);
    EXPECT_EQ(s_small_particle_pool.count, r.live_after) << r.count;
    EXPECT_EQ(s_game.rng_state, expected) << r.count;
  }
  fx_pools_reset();
  // The 30 is the upper limit of a random life, not the life itself.
  fx_particles_emit(2, &pos, &vel, 1, 4.0f, 30, 1);
  const fx_particle_t& p = s_small_particle_pool.items[0];
  EXPECT_GE(p.life, 1);
  EXPECT_LE(p.life, 30);
  EXPECT_GE(p.damping, 0.75f);
  EXPECT_LE(p.damping, 0.95f);
}

// Each particle records two streaks (one command of two lines, from where it
// was to where it is and on to where it moves) and a dot; one on the ground
// bounces at once.
TEST_F(FxWorld, AGroundedSparkBouncesAndDrawsTwoStreaksAndADot) {
  fx_particle_desc_t d = still_particle({100, 0, 150}, 2);
  d.vel = {3, 0, 0};
  d.thickness = 2;
  fx_particle_spawn(2, FX_PARTICLE_AUTO_DEPTH, &d);
  ASSERT_EQ(update(), 2u);
  const render_list_t* list = fx_world_list();
  EXPECT_EQ(fx_command_exec(list, 0), render2d_exec_line_pair);
  EXPECT_EQ(fx_command_depth(list, 0), 30000u - 150u);
  const render_line_pair_cmd_t* streak = fx_command<render_line_pair_cmd_t>(list, 0);
  // On the first update the previous position is the spawn point, so the first streak has no
  // length.
  EXPECT_EQ(streak->lines[0].x0, 100.0f);
  EXPECT_EQ(streak->lines[0].x1, 100.0f) << "the first streak ends where the spark is";
  EXPECT_EQ(streak->lines[1].x0, 100.0f);
  EXPECT_EQ(streak->lines[1].x1, 103.0f) << "the second runs on by its velocity";
  EXPECT_EQ(streak->lines[1].thickness, 2);
  EXPECT_EQ(fx_command_exec(list, 1), render2d_exec_rect);
  EXPECT_EQ(fx_command_material(list, 1), (u32)FX_PARTICLE_DOT_MATERIAL);
  EXPECT_EQ(fx_command_depth(list, 1), 30000u - 150u);
  const render_rect_cmd_t* dot = fx_command<render_rect_cmd_t>(list, 1);
  // The dot sits at the moved position, 100 + 3, and at height 0 its screen row is simply the z of
  // 150.
  EXPECT_EQ(dot->x0, 103);
  EXPECT_EQ(dot->y0, 150);
  const fx_particle_t& p = s_small_particle_pool.items[0];
  // The fall of -0.08 is multiplied by -0.25 on the ground, which gives 0.02 upwards.
  EXPECT_FLOAT_EQ(p.drift.y, 0.02f) << "-0.08, turned back up by a quarter";
  EXPECT_EQ(p.pos.y, 0.0f);
  EXPECT_EQ(p.life, 1);
  // The second and last update of a life of 2 still records both commands before the particle is
  // freed.
  EXPECT_EQ(update(), 2u);
  EXPECT_EQ(s_small_particle_pool.count, 0u) << "freed when its life runs out";

  // Any depth other than FX_PARTICLE_AUTO_DEPTH is meant to be used as given; here 27000 replaces
  // the 29850 worked out from z.
  fx_particle_spawn(2, 27000, &d);
  update();
  EXPECT_EQ(fx_command_depth(fx_world_list(), 0), 27000u) << "a given depth";
}

// The afterimage draws the sprite lifetime + 1 times; with fade its opacity falls 255 to 0.
TEST_F(FxWorld, AfterimagesFadeOverTheirLifetimeAndOutliveTheReset) {
  const sprite_t* sprite = anim_get_sprite(anim_find("fx_pickup"), 0);
  ASSERT_NE(sprite, nullptr);
  struct row_t {
    i32 life;
    u32 draws;
  } rows[] = {{10, 11}, {0, 1}, {-4, 1}};
  for (const row_t& r : rows) {
    fx_afterimage_desc_t d = {};
    d.start_colour = 0xFFFFFFFF;
    d.sprite = sprite;
    d.pos = {50, 20, 100};
    d.scale = 1.0f;
    d.life = r.life;
    // -1 selects start_colour in place of a hero's shades.
    d.hero_colour = -1;
    d.fade = 1;
    fx_afterimage_spawn(2, 10, 29000, &d);
    fx_pools_reset();
    ASSERT_EQ(s_afterimage_pool.count, 1u) << "not emptied by a reset";
    std::vector<u32> alphas;
    for (i32 i = 0; i < 40 && s_afterimage_pool.count; ++i) {
      ASSERT_EQ(update(), 1u);
      alphas.push_back(fx_command<sprite_cmd_t>(fx_world_list(), 0)->colour >> 24);
    }
    // A life of 10 is drawn at ages 0 to 10, both ends included, which makes 11 draws.
    ASSERT_EQ(alphas.size(), r.draws) << r.life;
    if (r.life == 10) {
      // Truncated like the decal's fade: k = 5 gives 127.5, so 127, and k = 10 gives exactly 0.
      for (u32 k = 0; k < alphas.size(); ++k) EXPECT_EQ(alphas[k], (u32)(255.0f - (f32)k * 255.0f / 10.0f)) << k;
    } else {
      // A life of zero or less leaves no span to fade over, so the single draw is already fully
      // transparent.
      EXPECT_EQ(alphas[0], 0u) << "drawn once at its end state";
    }
  }
}

// With a hero colour the copy takes the hero's shades at half opacity, lighter as it ages.
TEST_F(FxWorld, HeroAfterimagesShadeThroughTheHerosColour) {
  fx_afterimage_desc_t d = {};
  d.sprite = anim_get_sprite(anim_find("fx_pickup"), 0);
  d.scale = 1.0f;
  d.life = 12;
  d.hero_colour = HERO_BLUE;
  fx_afterimage_spawn(2, 34, 29000, &d);
  for (i32 age = 0; age < 12; ++age) {
    update();
    u32 colour = fx_command<sprite_cmd_t>(fx_world_list(), 0)->colour;
    // The life of 12 is split into thirds: ages 0 to 3 take shade 0, 4 to 7 shade 1 and 8 to 11
    // shade 2.
    i32 shade = age < 4 ? 0 : age < 8 ? 1 : 2;
    EXPECT_EQ(colour, (hero_color_shade(HERO_BLUE, shade) & 0xFFFFFF) | 0x80000000u) << age;
  }
}

TEST_F(FxWorld, AnAreaEmitterSpreadsItsExplosionsEvenlyAndEnds) {
  vec3 pos = {240, 0, 180};
  // Twenty explosions over 60 ticks make a third of one per update, so one is due every third
  // update.
  fx_area_emitter_spawn(2, &pos, 20, 60, 50.0f, 80.0f, 0, 0);
  std::vector<i32> spawned_at;
  i32 updates = 0;
  u32 seen = s_sprite_fx_pool.generation;  // one generation a record allocated
  while (s_area_emitter_pool.count && updates < 100) {
    ++updates;
    update();
    if (s_sprite_fx_pool.generation != seen) {
      EXPECT_EQ(s_sprite_fx_pool.generation, seen + 1) << updates;
      spawned_at.push_back(updates);
      seen = s_sprite_fx_pool.generation;
    }
  }
  // The last explosion comes at update 60; update 61 spawns nothing and frees the emitter.
  EXPECT_EQ(updates, 61) << "freed after duration + 1 updates";
  ASSERT_EQ(spawned_at.size(), 20u);
  for (u32 k = 0; k < spawned_at.size(); ++k) EXPECT_EQ(spawned_at[k], 3 * (i32)(k + 1)) << k;
  for (u32 i = 0; i < s_sprite_fx_pool.used; ++i) {
    const sprite_fx_t& s = s_sprite_fx_pool.items[i];
    // Slots below used may already be freed, and only live records are checked. The cast drops
    // const because live() takes a plain pointer.
    if (!s_sprite_fx_pool.live((sprite_fx_t*)&s)) continue;
    // The reach of 80 to either side of x = 240 gives 160 to 320.
    EXPECT_GE(s.pos.x, 160.0f);
    EXPECT_LE(s.pos.x, 320.0f);
    EXPECT_EQ(s.desc.depth, (i32)(30000.0f - s.pos.z));
  }

  fx_pools_reset();
  s_sprite_fx_pool.clear();
  // 300 over 10 ticks is 30 per update, so one update has to spawn many at once.
  fx_area_emitter_spawn(2, &pos, 300, 10, 50.0f, 80.0f, 1, 1);
  for (i32 i = 0; i < 11; ++i) update();
  ASSERT_GT(s_sprite_fx_pool.count, 100u);
  for (u32 i = 0; i < s_sprite_fx_pool.used; ++i) {
    const sprite_fx_t& s = s_sprite_fx_pool.items[i];
    EXPECT_TRUE(s.anim.anim == anim_find("fx_explosion_2") || s.anim.anim == anim_find("fx_explosion_3"));
    EXPECT_EQ(s.desc.material, 24u) << "filled by hand";
    EXPECT_EQ(s.desc.colour, 0xFFFFFFC0u);
  }

  fx_area_emitter_spawn(2, &pos, 20, 0, 50.0f, 80.0f, 0, 0);
  u32 sprites = s_sprite_fx_pool.count;
  update();
  EXPECT_EQ(s_area_emitter_pool.count, 0u) << "no duration: freed at once";
  // At most, not equal: sprites of the earlier emitter may end in this same update.
  EXPECT_LE(s_sprite_fx_pool.count, sprites);
}

// A damaged record asking for billions of explosions a frame spawns no more than the sprite pool holds.
TEST_F(FxWorld, AnAreaEmitterOfAbsurdCountsStaysWithinThePool) {
  vec3 pos = {240, 0, 180};
  fx_area_emitter_spawn(2, &pos, 0xFFFFFFFFu, 1, 50.0f, 80.0f, 0, 0);
  // 3.0e30 is far beyond what a 32-bit integer can hold, so the number of spawns has to be limited
  // before it is used as a loop count.
  s_area_emitter_pool.items[0].accumulator = 3.0e30f;
  update();
  // The pool is filled to its capacity and the update returns, instead of looping on after the
  // pool is full.
  EXPECT_EQ(s_sprite_fx_pool.count, (u32)FX_SPRITE_POOL_CAPACITY);
}

TEST_F(FxWorld, SparkEmittersBurstAtRandomIntervalsAndNeverEnd) {
  // Filled by hand through the pool, so every field the emitter reads must be set here.
  fx_spark_emitter_t* e = s_spark_emitter_pool.lookup(s_spark_emitter_pool.try_alloc());
  ASSERT_NE(e, nullptr);
  e->pos = {200, 50, 150};
  e->vel = {0, 1, 1};
  e->speed = 4.0f;
  e->queue = 2;
  e->min_interval = 2, e->max_interval = 20;
  e->count = 5;
  e->max_life = 60;
  e->palette = 1;
  update();
  EXPECT_EQ(s_small_particle_pool.count, 5u) << "the first update emits";
  const u32 first = s_small_particle_pool.generation;  // one generation a particle
  i32 wait = e->countdown;
  EXPECT_GE(wait, 1);
  EXPECT_LT(wait, 20);
  // The countdown's own ticks are silent and the burst comes on the update after them: a countdown
  // of 7 gives seven quiet updates and a burst on the eighth.
  for (i32 i = 0; i < wait; ++i) update();
  EXPECT_EQ(s_small_particle_pool.generation, first);
  update();
  EXPECT_EQ(s_small_particle_pool.generation, first + 5) << "the next burst when the countdown ran out";

  // Read as unsigned, -3 would be 4294967293 particles; the emitter must treat it as none.
  e->count = -3;
  e->countdown = 0;
  u32 live = s_small_particle_pool.count;
  update();
  EXPECT_LE(s_small_particle_pool.count, live) << "a negative count emits nothing";
  // The emitter has no lifetime of its own, so after 500 updates it is still there and only the
  // reset removes it.
  for (i32 i = 0; i < 500; ++i) update();
  EXPECT_EQ(s_spark_emitter_pool.count, 1u);
  fx_pools_reset();
  EXPECT_EQ(s_spark_emitter_pool.count, 0u);
}

}  // namespace
