// Ground decals and water: the decal's fade and held frame, the ripple that a
// dry floor leaves unseen, the splash's change of shape, the drops' fall, and
// the flips drawn alike whether a pool has room or not.
#include "bosses/bosses.h"
#include "draw/draw_lookup.h"

#include "fx_fixture.h"

namespace {

// Spawns ground effects into their pools, runs them a tick at a time with update() and reads back
// both the pool records and the commands left in the world render list. The update that frees a
// record still draws it, so a test can count draws to measure a lifetime and read the list after
// the pool has emptied. Ripples and splashes take random durations, so those are checked by range,
// or against the duration stored in the record.
TEST_F(FxWorld, ADecalFadesOnlyInItsLastTicksAndHoldsItsLastFrame) {
  vec3 at = {200, 0, 180};
  fx_depth_sprite_spawn(2, &at, "impact_ground", 600, 60, 1);
  ASSERT_EQ(s_depth_sprite_pool.count, 1u);
  const i32 anim = anim_find("impact_ground");
  const sprite_t* last = anim_get_sprite(anim, anim_get_length(anim) - 1);
  std::vector<u32> alphas;
  // The bound of 700 only ends the loop if the decal is never freed; the size check of 600 below
  // then fails.
  for (i32 i = 0; i < 700 && s_depth_sprite_pool.count; ++i) {
    ASSERT_EQ(update(), 1u);
    const render_list_t* list = fx_world_list();
    EXPECT_EQ(fx_command_depth(list, 0), 59700u - 6u) << "59700 and the render_depth anchor's offset";
    alphas.push_back(fx_command<sprite_cmd_t>(list, 0)->colour >> 24);
  }
  ASSERT_EQ(alphas.size(), 600u);
  // k counts the ticks already gone. At k = 540 there are 60 left, and 255 * 60 / 60 is still
  // fully opaque, so the first drop shows at 541.
  for (u32 k = 0; k <= 540; ++k) ASSERT_EQ(alphas[k], 255u) << k;
  // The product is truncated: k = 570 gives 255 * 30 / 60 = 127.5, so 127, and the last draw at k
  // = 599 gives 4, not 0.
  for (u32 k = 541; k < 600; ++k) EXPECT_EQ(alphas[k], (u32)(255.0f * (f32)(600 - k) / 60.0f)) << k;
  // The record has been freed by now; its slot keeps its contents until a later spawn takes it.
  EXPECT_EQ(s_depth_sprite_pool.items[0].sprite, last) << "a play-once animation holds its last frame";

  // The super move's hole loops; a decal without the anchor lies at 59700.
  fx_depth_sprite_spawn(2, &at, "super_red_hole", 240, 30, 0);
  // Spawn order matters: the hole takes the freed slot 0 and this decal slot 1, which the checks
  // below read by index.
  fx_depth_sprite_spawn(2, &at, "fx_hit_ground", 10, 0, 0);
  for (i32 i = 0; i < 30; ++i) update();
  // Thirty updates of an 18-frame loop leave it on frame 12.
  EXPECT_EQ(s_depth_sprite_pool.items[0].frame, 30 % 18);
  EXPECT_EQ(s_depth_sprite_pool.items[1].depth, 59700);
  EXPECT_EQ(s_depth_sprite_pool.count, 1u) << "the ten-tick decal is gone";
}

TEST_F(FxWorld, ARippleOnADryFloorLivesUnseen) {
  vec3 at = {100, 0, 150};
  for (i16 wet : {(i16)0, (i16)200}) {
    s_murla_wet_level = wet;
    fx_ripple_spawn(&at);
    fx_pools_reset();
    ASSERT_EQ(s_ripple_pool.count, 1u) << "not emptied by a reset";
    const i32 duration = s_ripple_pool.items[0].duration;
    EXPECT_GE(duration, 30);
    EXPECT_LE(duration, 89);
    i32 ticks = 0;
    // The longest duration is 89, so 200 ticks is reached only by a ripple that is never freed.
    while (s_ripple_pool.count && ticks < 200) {
      ASSERT_EQ(update(), 1u);
      const sprite_cmd_t* c = fx_command<sprite_cmd_t>(fx_world_list(), 0);
      // The command is still recorded on a dry floor, as update() returning 1 shows; only its
      // opacity is zero.
      if (wet == 0) { EXPECT_EQ(c->colour >> 24, 0u) << ticks; }
      if (ticks == 0) {
        // The first draw takes the wet level itself as its opacity: 0 or 200.
        EXPECT_EQ(c->colour >> 24, (u32)wet);
        EXPECT_FLOAT_EQ(c->scale.x, 0.2f);
      }
      ++ticks;
    }
    EXPECT_EQ(ticks, duration);
  }
  // The level is a global set by hand, so it is put back to dry and not left at 200.
  s_murla_wet_level = 0;
}

TEST_F(FxWorld, ASplashStartsTallAndNarrowAndFlattens) {
  vec3 at = {100, 0, 150};
  fx_splash_spawn(&at, 1.0f, 1.0f, 0x1FF);
  const fx_splash_t& s = s_splash_pool.items[0];
  EXPECT_EQ(s.start_alpha, 0xFF) << "the low byte";
  EXPECT_GE(s.duration, 30);
  EXPECT_LE(s.duration, 59);
  ASSERT_EQ(update(), 1u);
  const sprite_cmd_t* first = fx_command<sprite_cmd_t>(fx_world_list(), 0);
  EXPECT_FLOAT_EQ(first->scale.x, 0.25f);
  EXPECT_FLOAT_EQ(first->scale.y, 0.375f);
  EXPECT_EQ(first->colour >> 24, 255u);
  EXPECT_EQ(fx_command_depth(fx_world_list(), 0), 30000u - 150u);
  f32 width = 0.0f, height = 0.0f;
  // Keeps the size from the last draw, since the update that empties the pool has recorded its
  // command too.
  while (s_splash_pool.count) {
    update();
    width = fx_command<sprite_cmd_t>(fx_world_list(), 0)->scale.x;
    height = fx_command<sprite_cmd_t>(fx_world_list(), 0)->scale.y;
  }
  EXPECT_GT(width, 0.85f);
  EXPECT_LT(height, 0.1f) << "all but flat";

  fx_splash_spawn(&at, 2.0f, 0.0f, 255);  // no duration: drawn once, at its end
  ASSERT_EQ(update(), 1u);
  const sprite_cmd_t* once = fx_command<sprite_cmd_t>(fx_world_list(), 0);
  // The end width is 0.9 of the size given, so 2.0 ends at 1.8; the splash of size 1.0 above ends
  // near 0.9.
  EXPECT_FLOAT_EQ(once->scale.x, 1.8f);
  EXPECT_EQ(once->scale.y, 0.0f);
  EXPECT_EQ(once->colour >> 24, 0u);
  EXPECT_EQ(s_splash_pool.count, 0u);
}

// Ripples and splashes are not streamed: a full pool must not change the game's random numbers.
TEST_F(FxWorld, WaterFlipsDrawTheSameGameNumbersOnAFullPool) {
  vec3 at = {100, 0, 150};
  for (u32 i = 0; i < FX_RIPPLE_POOL_CAPACITY; ++i) fx_ripple_spawn(&at);
  for (u32 i = 0; i < FX_SPLASH_POOL_CAPACITY; ++i) fx_splash_spawn(&at, 1.0f, 1.0f, 255);
  // Taken once both pools are full, so the difference up to the next reading is due to the two
  // refused spawns alone.
  const u32 state = s_game.rng_state;
  fx_ripple_spawn(&at);
  fx_splash_spawn(&at, 1.0f, 1.0f, 255);
  const u32 full = s_game.rng_state;
  // Rewinds to the state before the refused spawns and draws three numbers by hand; equal states
  // mean the spawners drew exactly three.
  s_game.rng_state = state;
  for (i32 k = 0; k < 3; ++k) (void)game_rand();
  EXPECT_EQ(full, s_game.rng_state) << "two flips for the ripple, one for the splash";
  EXPECT_EQ(s_ripple_pool.count, 500u);
  EXPECT_EQ(s_splash_pool.count, 500u);
}

TEST_F(FxWorld, WaterDropsFallThroughTheirFourImages) {
  fx_water_drop_t* d = s_water_particle_pool.lookup(s_water_particle_pool.try_alloc());
  d->x = 100, d->y = 300, d->z = 150;
  d->vy = 0;
  d->ticks_left = 35;
  ASSERT_NE(sprite_find_by_name("fx/bosses/murla/particle_water_03"), nullptr);
  EXPECT_EQ(update(), 1u);
  // Starts at 1 because the update above has already used one of the 35 ticks.
  i32 ticks = 1;
  while (s_water_particle_pool.count && ticks < 100) update(), ++ticks;
  EXPECT_EQ(ticks, 35) << "its ticks run out before it reaches the floor";
  d = s_water_particle_pool.lookup(s_water_particle_pool.try_alloc());
  // At height 1 and falling by 2, the drop reaches the floor in one update, with most of its 50
  // ticks unused.
  d->y = 1, d->vy = -2, d->ticks_left = 50;
  update();
  EXPECT_EQ(s_water_particle_pool.count, 0u) << "freed on the floor";
}

}  // namespace
