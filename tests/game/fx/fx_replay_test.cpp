// A replay of scripted frames that spawn every streamed effect kind of the
// pools, and the visual ones that draw game random numbers: run twice from
// the same seed they leave the same random state and the same records.
#include <string.h>

#include <vector>

#include "level/camera.h"

#include "fx_fixture.h"

namespace {

// Runs a script that touches many effect kinds twice and compares what is left, pool by pool and
// byte by byte. The copy holds the records up to used, followed by the pool's own counters, so a
// difference in slot reuse or in the number of allocations shows even where the records agree.
// Each run must begin from the same state, so the script resets pools, camera and both random
// generators before it spawns.
template <typename T>
std::vector<u8> pool_bytes(const sparse_array<T>& pool) {
  std::vector<u8> bytes((const u8*)pool.items, (const u8*)(pool.items + pool.used));
  // These four words add 16 bytes to every copy, even for a pool that was never used.
  const u32 header[4] = {pool.used, pool.count, pool.generation, pool.free_head};
  bytes.insert(bytes.end(), (const u8*)header, (const u8*)(header + 4));
  return bytes;
}

struct replay_t {
  u32 rng_state;
  std::vector<std::vector<u8>> pools;
};

// Clears padding bytes as well as fields. Records are compared byte by byte, so leftover stack
// contents in the padding could make two equal runs differ.
template <typename T>
void zeroed(T* record) {
  memset((void*)record, 0, sizeof *record);
}

// Drives fx_frame() for 300 ticks, with spawns at unrelated intervals so that the kinds overlap in
// changing combinations. Every choice depends only on tick or on the seeded generators.
replay_t scripted_run() {
  actor_pools_clear();
  fx_pools_reset();
  fx_pool_empty(&s_target_marker_pool);  // markers outlive a reset: the second run starts without the first's
  s_game.rng_state = 0x0BADC0DE;
  fx_rand_seed(7);
  s_camera.pos.x = 240, s_camera.pos.y = 135;
  hero_t* h = fx_place_hero(0, HERO_BLUE, 200, 180);
  h->actor.anim = (u32)anim_find("prop_crate_00_damaged_1");
  h->actor.queue = 2;
  fx_spark_emitter_t* sparks = s_spark_emitter_pool.lookup(s_spark_emitter_pool.try_alloc());
  sparks->pos = {100, 80, 160}, sparks->vel = {0, 2, 1}, sparks->speed = 4, sparks->queue = 2;
  sparks->min_interval = 2, sparks->max_interval = 20, sparks->count = 5, sparks->max_life = 60, sparks->palette = 1;
  fx_shield_t shield;
  zeroed(&shield);
  shield.x = 300, shield.z = 200, shield.height = 80, shield.bottom_radius = 60, shield.top_radius = 10;
  shield.segments = 6, shield.rings = 5, shield.visible = 1;
  fx_shield_spawn(&shield);
  fx_tornado_t tornado;
  zeroed(&tornado);
  tornado.angle_speed = 2, tornado.duration = -1;
  fx_tornado_spawn(&tornado);
  for (u32 tick = 0; tick < 300; ++tick) {
    s_game.frame = tick;
    s_game.world_steps = tick % 3 == 0;
    // With tick below 300 the remainder by 400 never wraps: x runs from 40 to 339, while z cycles
    // from 150 to 199.
    const vec3 at = {(f32)(tick % 400 + 40), 30, 150 + (f32)(tick % 50)}, push = {2, 3, 0.5f};
    if (tick % 5 == 0) fx_particles_emit(2, &at, &push, 6, 5.0f, 30, tick % 3);
    if (tick % 9 == 0) fx_debris_spawn(&at, &push, "particle_glass_02", tick % 2 ? 0 : 90, tick & 1, 4.0f, 1);
    if (tick == 20) fx_ice_debris_spawn(&h->actor);
    if (tick == 30) fx_lair_wall_debris_spawn(12, 0);
    if (tick % 40 == 0) fx_embers_spawn(&at, 5.0f, 12, 25);
    // Fires at ticks 10, 70, 130, 190 and 250. The two flags take turns: the first is set at 10,
    // 130 and 250, the second at 70 and 190.
    if (tick % 60 == 10) fx_area_emitter_spawn(2, &at, 20, 40, 60.0f, 80.0f, tick % 120 == 10, tick % 120 != 10);
    if (tick == 5) fx_bone_burst_spawn(&h->actor, 1.0f, 0);
    if (tick == 150) fx_bone_burst_spawn(&h->actor, 0.0f, 1);
    if (tick == 12 || tick == 140) {
      fx_missile_target_t* t = s_target_marker_pool.lookup(s_target_marker_pool.try_alloc());
      // The two markers use floors on either side of zero, -50 at tick 12 and 200 at tick 140, so
      // that both ways a missile can end are replayed.
      t->x = 240, t->z = 170, t->floor = tick == 12 ? -50 : 200;
    }
    if (tick % 25 == 3) {
      fx_missile_t m;
      fx_missile_desc_defaults(&m);
      m.x = at.x, m.y = 20, m.z = at.z, m.target_x = 240, m.target_y = 150, m.target_z = 160, m.rising = 1;
      fx_missile_spawn(&m);
    }
    if (tick % 7 == 0) {
      fx_circle_particle_t c;
      zeroed(&c);
      c.start_x = at.x, c.end_x = at.x + 50, c.start_z = c.end_z = at.z, c.end_scale = 1.5f;
      c.start_color = 0xFFFFFFFF, c.render_queue = 2, c.depth = -1, c.anim = anim_find("fx_pickup");
      c.material = FX_MATERIAL_CIRCLE_MASK, c.ease = MATH_EASE_BACK_OUT, c.duration = 20, c.trail = 1;
      c.blink_rate = 0.25f;
      fx_circle_particle_spawn(&c);
    }
    if (tick % 11 == 0) {
      fx_tween_t t;
      zeroed(&t);
      t.start_x = t.end_x = at.x, t.start_z = t.end_z = at.z, t.end_radius = 40, t.start_width = t.end_width = 2;
      t.start_color = 0xFFFFFFFF, t.render_queue = 2, t.depth = -1, t.material = 1, t.duration = 15, t.sides = 5;
      fx_tween_spawn(&t);
    }
    if (tick % 13 == 0) {
      fx_flame_t f;
      fx_flame_desc_defaults(&f);
      f.pos = at;
      fx_flame_spawn(&f);
      // The ripple and splash pools are not among those returned, but both spawners draw game
      // random numbers, so the final random state covers them.
      fx_ripple_spawn(&at);
      fx_splash_spawn(&at, 1.0f, 1.0f, 255);
    }
    fx_frame();
  }
  return {s_game.rng_state,
          {pool_bytes(s_tornado_pool), pool_bytes(s_circle_particle_pool), pool_bytes(s_debris_pool),
           pool_bytes(s_tween_pool), pool_bytes(s_sprite_fx_pool), pool_bytes(s_area_emitter_pool),
           pool_bytes(s_ember_pool), pool_bytes(s_bone_pool), pool_bytes(s_missile_pool),
           pool_bytes(s_target_marker_pool), pool_bytes(s_shield_pool), pool_bytes(s_spark_emitter_pool)}};
}

TEST_F(FxWorld, AReplayOfEveryStreamedKindLeavesTheSameRecords) {
  replay_t a = scripted_run();
  replay_t b = scripted_run();
  EXPECT_NE(a.rng_state, 0x0BADC0DEu);
  EXPECT_EQ(a.rng_state, b.rng_state);
  // Stops here if the sizes differ, since the loop indexes both runs by the first one's size.
  ASSERT_EQ(a.pools.size(), b.pools.size());
  for (u32 i = 0; i < a.pools.size(); ++i) {
    // More than the 16 bytes of counters means at least one record was stored; two unused pools
    // would otherwise compare equal and prove nothing.
    EXPECT_GT(a.pools[i].size(), 16u) << "pool " << i << " was used";
    EXPECT_EQ(a.pools[i], b.pools[i]) << "pool " << i;
  }
}

}  // namespace
