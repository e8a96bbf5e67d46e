// Embers, flames and debris chunks: the ember's rhythm and names, the flame's
// fade and its hold on the shared dither material, the chunk's bounces, rest,
// blinking, holes, and the spawners that make many chunks at once.
#include <string.h>

#include <vector>

#include "level/walkable.h"
#include "render2d/material.h"
#include "shell/app.h"

#include "fx_fixture.h"

namespace {

// A lifetime of 25 and a drop at each third age give drops at ages 0, 3, ... 24, which is nine
// names. By the expected list, ages 0 to 6 give fx_ember_3, 9 and 12 fx_ember_4, 15 and 18
// fx_ember_2, 21 and 24 fx_ember_1.
TEST_F(FxWorld, AnEmberDropsNamedEmbersEveryThirdFrame) {
  vec3 pos = {200, 20, 150};
  fx_embers_spawn(&pos, 5.0f, 1, 25);
  ASSERT_EQ(s_ember_pool.count, 1u);
  EXPECT_FLOAT_EQ(s_ember_pool.items[0].vel.x, 5.0f);
  std::vector<i32> names;
  for (i32 age = 0; age < 30 && s_ember_pool.count; ++age) {
    // The generation moves on with each allocation, so comparing it shows a drop even if an older
    // sprite is freed in the same update, which a comparison of live counts could miss.
    u32 before = s_sprite_fx_pool.generation;
    update();
    if (s_sprite_fx_pool.generation != before) {
      EXPECT_EQ(age % 3, 0) << age;
      const sprite_fx_t& s = *fx_newest(&s_sprite_fx_pool);
      names.push_back(s.anim.anim);
      EXPECT_EQ(s.desc.depth, 30000 - 20) << "sorted by the ember's height";
    }
  }
  const char* expected[] = {"fx_ember_3", "fx_ember_3", "fx_ember_3", "fx_ember_4", "fx_ember_4",
                            "fx_ember_2", "fx_ember_2", "fx_ember_1", "fx_ember_1"};
  ASSERT_EQ(names.size(), 9u);
  for (u32 k = 0; k < 9; ++k) EXPECT_EQ(names[k], anim_find(expected[k])) << k;
  EXPECT_EQ(s_ember_pool.count, 0u);

  // A ring of 12 flies out evenly, the left half mirrored; a ring that would fill the pool is refused.
  fx_embers_spawn(&pos, 5.0f, 12, 20);
  // Twelve embers stand 30 degrees apart: item 3, at 90 degrees, has all its speed in depth (5
  // halved to 2.5), and item 6, at 180, flies left and so is mirrored.
  ASSERT_EQ(s_ember_pool.count, 12u);
  EXPECT_EQ(s_ember_pool.items[6].flip_x, 1);
  EXPECT_EQ(s_ember_pool.items[0].flip_x, 0);
  EXPECT_NEAR(s_ember_pool.items[3].vel.z, 2.5f, 1e-5f) << "depth speed halved";
  // Refusal is all or nothing: with 12 live, asking for 88 more leaves 12, not a partly built
  // ring.
  fx_embers_spawn(&pos, 5.0f, 88, 20);
  EXPECT_EQ(s_ember_pool.count, 12u);
  fx_embers_spawn(&pos, 5.0f, 0, 20);
  // The largest count guards against wrap-around: 12 + 0xFFFFFFFF is 11 in 32 bits, which would
  // pass a room check made on the plain sum.
  fx_embers_spawn(&pos, 5.0f, 0xFFFFFFFFu, 20);
  EXPECT_EQ(s_ember_pool.count, 12u);
}

TEST_F(FxWorld, EmbersOfNoLifetimeOrIntervalDropOneEmberAtAgeZero) {
  vec3 pos = {200, 0, 150};
  fx_embers_spawn(&pos, 1.0f, 1, 0);
  u32 before = s_sprite_fx_pool.generation;
  update();
  EXPECT_EQ(s_sprite_fx_pool.generation, before + 1);
  EXPECT_EQ(s_sprite_fx_pool.items[0].anim.anim, anim_find("fx_ember_3"));
  EXPECT_EQ(s_ember_pool.count, 0u);

  fx_embers_spawn(&pos, 1.0f, 1, 10);
  // The spawner takes no interval, so the test writes the zero into the live record. Over the ten
  // updates of its life the ember must still drop exactly one sprite.
  s_ember_pool.items[0].interval = 0;
  before = s_sprite_fx_pool.generation;
  for (i32 i = 0; i < 10; ++i) update();
  EXPECT_EQ(s_sprite_fx_pool.generation, before + 1);
}

TEST_F(FxWorld, AFlameGrowsTurnsAndFadesAndSetsTheSharedDitherAlpha) {
  fx_flame_t f;
  fx_flame_desc_defaults(&f);
  ASSERT_NE(f.desc.sprite, nullptr) << "particle_flame";
  EXPECT_EQ(f.desc.material, (u32)FX_FLAME_MATERIAL_DITHER);
  EXPECT_GE(f.end_angle - f.start_angle, 10.0f);
  EXPECT_LE(f.end_angle - f.start_angle, 15.0f);
  f.pos = {100, 30, 150};
  f.output_alpha = 0.3f;
  fx_flame_spawn(&f);
  // Both flames share one material, so the second spawn's 0.7 must overwrite the first one's 0.3
  // when the pool is updated in order.
  f.output_alpha = 0.7f;
  fx_flame_spawn(&f);
  update();
  material_t* dither = material_find(s_app.renderer, "dither");
  ASSERT_NE(dither, nullptr);
  // The test needs no knowledge of the uniform layout: it copies the whole block, writes 0.7
  // through the normal setter and compares. Unchanged bytes mean that 0.7 was already there.
  u8 after[MATERIAL_UNIFORM_SIZE];
  memcpy(after, dither->uniforms, sizeof after);
  material_set_float(dither, "u_output_alpha", 0.7f);
  EXPECT_EQ(memcmp(after, dither->uniforms, sizeof after), 0) << "the last flame's alpha holds for all";
  EXPECT_EQ(fx_command_depth(fx_world_list(), 0), 30000u - 150u + 1u);
  // Starts at 1 for the update already run above. Two flames record two commands a frame, hence
  // the halving, and the bound of 300 ends the loop if the flames never do.
  u32 draws = 1;
  while (s_flame_pool.count && draws < 300) draws += update() / 2;
  EXPECT_EQ(draws, 240u);
  // The list is cleared only at the start of the next update, so it still holds the commands of
  // the flames' last frame although the pool is now empty.
  EXPECT_EQ(fx_command<sprite_cmd_t>(fx_world_list(), 0)->colour >> 24, 1u) << "all but faded out";

  fx_flame_desc_defaults(&f);
  f.lifetime = 0.0f;
  fx_flame_spawn(&f);
  ASSERT_EQ(update(), 1u);
  EXPECT_EQ(fx_command<sprite_cmd_t>(fx_world_list(), 0)->colour, 0x00C0C0C0u) << "once, at its end state";
  EXPECT_EQ(s_flame_pool.count, 0u);
}

TEST_F(FxWorld, AChunkBouncesTwiceRestsBlinksAndGoes) {
  vec3 pos = {200, 40, 150}, vel = {2, 1, 0};
  u32 h = fx_debris_spawn(&pos, &vel, "particle_glass_01", 100, 1, 6.0f, 1);
  ASSERT_NE(h, 0u);
  fx_debris_t* d = s_debris_pool.lookup(h);
  EXPECT_EQ(d->actor.anim_value, 0u) << "the looping animation's end action";
  EXPECT_EQ(update(), 2u) << "the chunk and its shadow";
  EXPECT_EQ(fx_command_depth(fx_world_list(), 1), 59600u);
  // Counts the update made above as the first frame of flight; the limit of 500 turns a chunk that
  // never lands into a failure instead of a hang.
  u32 flight = 1;
  while (d->bounces < 2 && flight < 500) update(), ++flight;
  ASSERT_LT(flight, 500u);
  EXPECT_EQ(d->spin, 0.0f) << "stopped spinning at the first bounce";
  EXPECT_EQ(d->actor.pos.y, 0.0f);
  EXPECT_EQ(d->age, 1) << "resting from the second bounce";
  u32 rest = 0;
  // The handle is looked up before d is read, so the loop stops as soon as the chunk is freed and
  // never reads the age of a freed record.
  while (s_debris_pool.lookup(h) && rest < 200) {
    const i32 age = d->age;
    // The condition groups as (age < 40 or an odd quarter) ? 2 : 0. With a lifetime of 100, age 40
    // gives 40 / 4 = 10, even, so nothing is drawn; age 44 gives 11, so chunk and shadow are back.
    EXPECT_EQ(update(), age < 40 || (age / 4) % 2 ? 2u : 0u) << "four on, four off in the last 60: " << age;
    ++rest;
  }
  // Age is already 1 when the second bounce is seen, so 99 more updates bring it to 100.
  EXPECT_EQ(rest, 99u) << "freed when its rest reaches its lifetime";

  // Resting forever, it never blinks nor ends, at its floor depth.
  h = fx_debris_spawn(&pos, &vel, "particle_glass_01", 0, 0, 0.0f, 0);
  for (i32 i = 0; i < 400; ++i) ASSERT_EQ(update(), 1u) << i;
  EXPECT_NE(s_debris_pool.lookup(h), nullptr);
  EXPECT_EQ(s_debris_pool.lookup(h)->lifetime, (i32)FX_DEBRIS_FOREVER);
  EXPECT_EQ(fx_command_depth(fx_world_list(), 0), 30000u - 150u - 1u) << "not on the ground depth";
}

TEST_F(FxWorld, AChunkOverAHoleDropsBelowTheFloor) {
  // The hole table is global, so it is copied here and put back on the last line. Keep to EXPECT
  // in this test: a failing ASSERT would return before the restore.
  world_holes_t saved = s_world_holes;
  s_world_holes.count = 1;
  s_world_holes.enabled = 1;
  s_world_holes.holes[0] = {{{100, 0, 140}, {200, 0, 140}, {200, 0, 200}, {100, 0, 200}}};
  // The point (190, 170) lies 10 from the edge at x = 200, 30 from both depth edges and 90 from x
  // = 100, so the chunk is pushed out to x = 201.
  vec3 pos = {190, 30, 170}, vel = {0, 0, 0};
  u32 h = fx_debris_spawn(&pos, &vel, "particle_glass_01", 0, 0, 0.0f, 0);
  fx_debris_t* d = s_debris_pool.lookup(h);
  for (i32 i = 0; i < 400; ++i) update();
  EXPECT_EQ(d->actor.reserved_flag, 1) << "fallen";
  EXPECT_EQ(d->actor.ground, -270);
  EXPECT_EQ(d->actor.pos.y, -270.0f);
  EXPECT_NEAR(d->actor.pos.x, 201.0f, 1e-3f) << "one pixel past the nearest edge";
  EXPECT_EQ(fx_command_depth(fx_world_list(), 0), (u32)FX_DEBRIS_DEPTH_FALLEN);

  s_world_holes.enabled = 0;
  h = fx_debris_spawn(&pos, &vel, "particle_glass_01", 0, 0, 0.0f, 0);
  for (i32 i = 0; i < 100; ++i) update();
  EXPECT_EQ(s_debris_pool.lookup(h)->actor.pos.y, 0.0f) << "no holes while they are off";
  s_world_holes = saved;
}

TEST_F(FxWorld, DebrisSpawnersMakeTheirChunksAsFarAsThePoolHolds) {
  vec3 pos = {0, 0, 0};
  // One zero vector serves as both position and velocity. The 495 chunks leave five slots, of
  // which the wall spawner may take 499 - 495 = 4 although ten are asked for.
  for (u32 i = 0; i < 495; ++i) fx_debris_spawn(&pos, &pos, "particle_glass_01", 0, 0, 0.0f, 0);
  fx_lair_wall_debris_spawn(10, 1);
  EXPECT_EQ(s_debris_pool.count, 499u) << "499 less the live count";
  // Nothing has been freed, so slots fill in order and slot 495 holds the first wall chunk.
  const fx_debris_t& wall = s_debris_pool.items[495];
  EXPECT_EQ(wall.actor.pos.y, 200.0f);
  EXPECT_EQ(wall.lifetime, 120);
  // Three joined stretches: depth runs from 200 at x = 0 to 145 at x = 100, stays there up to x =
  // 380, then grows again, reaching 200 at x = 480.
  EXPECT_FLOAT_EQ(wall.actor.pos.z, wall.actor.pos.x < 100 ? 200 - wall.actor.pos.x * 0.55f
                                    : wall.actor.pos.x <= 380 ? 145.0f
                                                              : 145 + (wall.actor.pos.x - 380) * 0.55f);
  // The handle has the generation in its upper 16 bits and the slot in the lower ones: the 500th
  // allocation since the reset sits in slot 499.
  EXPECT_EQ(fx_debris_spawn(&pos, &pos, "particle_glass_01", 0, 0, 0.0f, 0), 65536u * 500u + 499u);
  EXPECT_EQ(fx_debris_spawn(&pos, &pos, "particle_glass_01", 0, 0, 0.0f, 0), 0u) << "full";
  // With 500 live, 499 less the count is -1, so the room must be treated as signed; a negative
  // request must likewise make nothing.
  fx_lair_wall_debris_spawn(3, 0);
  fx_lair_wall_debris_spawn(-5, 0);
  EXPECT_EQ(s_debris_pool.count, 500u);

  fx_pools_reset();
  hero_t* h = fx_place_hero(0, HERO_BLUE, 200, 180);
  fx_ice_debris_spawn(&h->actor);
  // A null actor adds nothing, so the ten chunks counted next all come from the hero.
  fx_ice_debris_spawn(nullptr);
  ASSERT_EQ(s_debris_pool.count, 10u);
  for (u32 i = 0; i < 10; ++i) {
    const fx_debris_t& c = s_debris_pool.items[i];
    EXPECT_EQ(c.actor.pos.z, 180.0f);
    EXPECT_GE(c.lifetime, 60);
    EXPECT_LT(c.lifetime, 180);
    EXPECT_EQ(c.shadow, 1);
    EXPECT_GE(c.actor.vel.y, 3.0f);
  }
  fx_glass_debris_spawn(nullptr, 100.0f);
  EXPECT_EQ(s_debris_pool.count, 10u);
}

}  // namespace
