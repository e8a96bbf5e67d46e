// The pool table: full pools, the reset, the try form; and a replay of
// scripted effect frames that must leave the same records and random state.
#include <string.h>

#include <string>
#include <vector>

#include "core/log.h"

#include "fx_fixture.h"

namespace {

// Tests what the effect pools promise together: a full pool refuses a spawn without changing a
// byte, a reset starts handles afresh, and the same script from the same seeds leaves the same
// records. All of these rest on comparing raw memory, which this helper copies out, from the first
// slot up to used. Freed slots in that range are included, so a stray write to a dead record shows
// as well. The fatal allocation is the exception to silent refusal and is tested through a
// replaced log handler.
template <typename T>
std::vector<u8> bytes_of(const sparse_array<T>& pool) {
  const u8* p = (const u8*)pool.items;
  return std::vector<u8>(p, p + sizeof(T) * pool.used);
}

TEST_F(FxWorld, FullPoolsRefuseSilentlyAndStayUnchanged) {
  vec3 pos = {100, 0, 150}, dir = {1, 0, 0};
  for (u32 i = 0; i < FX_SPRITE_POOL_CAPACITY; ++i) fx_sprite_spawn_kind(2, 1, &pos, 0, 27500, 0.0f);
  ASSERT_EQ(s_sprite_fx_pool.count, 2000u);
  std::vector<u8> before = bytes_of(s_sprite_fx_pool);
  // Asks for kind 2 where the pool holds only kind 1, so a spawn that overwrote a record would
  // show in the bytes even with the count unchanged.
  fx_sprite_spawn_kind(2, 2, &pos, 0, 27500, 0.0f);
  fx_sprite_spawn_directed(2, 2, &pos, &dir, 27500);
  fx_sprite_spawn_named(2, "fx_parry_blue", &pos, &dir, 27500, 1.0f, 0);
  fx_motion_spawn(3, pos);
  fx_motion_running_spawn(&pos, 1);
  fx_warp_landing_spawn(0, &pos, &dir, 100);
  fx_sprite_spawn_once("fx_parry_blue", pos, 2, 1, 27500, 1.0f);
  EXPECT_EQ(fx_pickup_spawn(ENTITY_HERO, &pos), 0u);
  EXPECT_EQ(fx_sprite_try_alloc(), nullptr);
  EXPECT_EQ(s_sprite_fx_pool.count, 2000u);
  // The count alone would miss a record replaced in place; the byte comparison does not.
  EXPECT_EQ(bytes_of(s_sprite_fx_pool), before);

  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  for (u32 i = 0; i < FX_BURST_POOL_CAPACITY; ++i) fx_burst_spawn(2, 1, 100, &d);
  ASSERT_EQ(s_burst_pool.count, 500u);
  std::vector<u8> bolts = bytes_of(s_burst_pool);
  d.branch_interval = 10;
  fx_burst_spawn(2, 1, 100, &d);
  EXPECT_EQ(s_burst_pool.count, 500u);
  EXPECT_EQ(bytes_of(s_burst_pool), bolts);

  fx_warp_in_desc_t w = {};
  w.duration = 60;
  w.beam_only = 1;
  // Seven are asked for and six kept, one more than the pool holds.
  for (u32 i = 0; i < 7; ++i) fx_warp_in_spawn(100, &w);
  EXPECT_EQ(s_warp_in_pool.count, 6u);
}

// The first handle of every emptied pool is generation 1, slot 0.
TEST_F(FxWorld, ResetStartsEveryPoolAgainAtHandle65536) {
  vec3 pos = {0, 0, 0};
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  fx_warp_in_desc_t w = {};
  w.duration = 60;
  w.beam_only = 1;
  // Several spawns move the generations on and update() runs the records, so the handles checked
  // below can only come from the reset.
  for (i32 i = 0; i < 5; ++i) {
    fx_sprite_spawn_kind(2, 1, &pos, 0, 100, 0.0f);
    fx_burst_spawn(2, 1, 100, &d);
    fx_warp_in_spawn(100, &w);
  }
  update();
  fx_pools_reset();
  EXPECT_EQ(s_sprite_fx_pool.count, 0u);
  EXPECT_EQ(s_burst_pool.used, 0u);
  // No chain of freed slots may survive, or the next spawn would take an old slot instead of slot
  // 0.
  EXPECT_EQ(s_warp_in_pool.free_head, SPARSE_ARRAY_NONE);
  fx_sprite_spawn_kind(2, 1, &pos, 0, 100, 0.0f);
  fx_burst_spawn(2, 1, 100, &d);
  fx_warp_in_spawn(100, &w);
  // 65536 is 1 << 16: the generation sits above the low 16 bits and the slot number within them.
  EXPECT_EQ(s_sprite_fx_pool.items[0].handle_word, 65536u);
  EXPECT_EQ(s_burst_pool.items[0].handle_word, 65536u);
  EXPECT_EQ(s_warp_in_pool.items[0].handle_word, 65536u);
  // The total is 227 commands, 225 of them from the bolt; anything left over from before the reset
  // would raise it.
  EXPECT_EQ(update(), 1u + 75 * 3 + 1) << "the new flash, bolt and beam alone";
}

// The dispatcher runs in every mode: a bolt spawned on the logo screen plays out there.
TEST_F(FxWorld, ABoltOnAScreenThatIsNoStageIsUpdatedThere) {
  ASSERT_NE(s_game.mode, 17u);
  u32 mode = s_game.mode;
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  fx_burst_spawn(3, 1, 100, &d);
  // Thirteen ticks leave the bolt alive and the fourteenth frees it, which fixes its lifetime
  // exactly.
  harness_ticks(13);
  EXPECT_EQ(s_burst_pool.count, 1u);
  harness_ticks(1);
  EXPECT_EQ(s_burst_pool.count, 0u) << "delay + fade frames, then freed";
  EXPECT_EQ(s_game.mode, mode);
}

// The allocation that fills a record by hand stops the program on a full pool.
TEST_F(FxWorld, TheFatalAllocOnAFullPool) {
  for (u32 i = 0; i < FX_SPRITE_POOL_CAPACITY; ++i) ASSERT_NE(fx_sprite_alloc(), nullptr);
  // Throwing from the handler unwinds out of the allocation and back into the test, so the program
  // is not stopped. The previous handler is kept so it can be put back.
  log_fatal_handler_fn previous = log_set_fatal_handler([](const char* line) { throw std::string(line); });
  std::string line;
  try {
    fx_sprite_alloc();
  } catch (const std::string& fatal) {
    line = fatal;
  }
  log_set_fatal_handler(previous);
  // If nothing fatal was logged, line is still empty and the search fails.
  EXPECT_NE(line.find("sparse_array<T>::alloc() : out of items! [capacity = 2000]"), std::string::npos) << line;
  EXPECT_EQ(s_sprite_fx_pool.count, 2000u);
}

// What a replay compares: the random state and every streamed record.
struct fx_snapshot_t {
  u32 rng_state;
  std::vector<u8> sprites, warp_ins, bursts;
  fx_power_sparkle_t sparkle;
};

// Plays 300 ticks of a fixed script from a fully reset start. Whatever a run could inherit has to
// be reset first: actors, pools, the sparkle, which is kept outside the pools, and both random
// generators.
fx_snapshot_t scripted_run() {
  actor_pools_clear();
  fx_pools_reset();
  s_power_sparkle = {};
  s_game.rng_state = 0x0BADC0DE;
  fx_rand_seed(7);
  hero_t* h = fx_place_hero(0, HERO_BLUE, 200, 180);
  h->actor.alive = 1;
  fx_warp_in_desc_t w = {};
  w.entity = actor_entity(&h->actor);
  w.colour = HERO_BLUE;
  w.duration = 60;
  w.delay = 5;
  // The hero stands at z 180, depth 29820; the beam is given 29821.
  fx_warp_in_spawn(30000 - 180 + 1, &w);
  for (u32 tick = 0; tick < 300; ++tick) {
    s_game.frame = tick;
    // The world steps only on every fifth tick, so the replay covers ticks with and without a
    // step.
    s_game.world_steps = tick % 5 == 0;
    if (tick % 17 == 0) {
      fx_burst_desc_t d;
      fx_burst_desc_defaults(&d);
      d.start_x = (i32)tick, d.start_y = 100;
      d.branch_interval = 12;
      d.start_cap = d.end_cap = 1;
      fx_burst_spawn(2, 1, 20000, &d);
    }
    if (tick % 7 == 0) fx_charge_sparks_spawn(&h->actor);
    if (tick % 3 == 0) {
      vec3 pos = {(f32)tick, 10, 150};
      // Only multiples of 3 get here, so the kinds run 1, 4, 7 and on up to 28, ten in all.
      fx_sprite_spawn_kind(2, 1 + tick % 30, &pos, tick & 1, 27500, 0.0f);
    }
    if (tick == 100) fx_sparkle_start(actor_entity(&h->actor), 120, 60);
    // fx_update_all appends to the list, so it is cleared each tick or 300 ticks of commands would
    // pile up.
    render_list_clear(fx_world_list());
    fx_update_all();
  }
  return {s_game.rng_state, bytes_of(s_sprite_fx_pool), bytes_of(s_warp_in_pool), bytes_of(s_burst_pool),
          s_power_sparkle};
}

// Each spawner of the stage effects on a full pool: nothing spawned, nothing changed.
template <typename T, typename F>
void expect_full_pool_refuses(sparse_array<T>* pool, F spawn, const char* name) {
  for (u32 i = 0; i < pool->capacity; ++i) spawn();
  ASSERT_EQ(pool->count, pool->capacity) << name;
  const std::vector<u8> before = bytes_of(*pool);
  spawn();
  EXPECT_EQ(pool->count, pool->capacity) << name;
  EXPECT_EQ(bytes_of(*pool), before) << name;
}

// Durations here only need to make a valid record, since nothing is ever updated.
TEST_F(FxWorld, EveryStageEffectSpawnerRefusesAFullPoolSilently) {
  const vec3 at = {100, 10, 150};
  const sprite_t* sprite = anim_get_sprite(anim_find("fx_pickup"), 0);
  expect_full_pool_refuses(&s_afterimage_pool, [&] {
    fx_afterimage_desc_t d = {};
    d.sprite = sprite, d.pos = at, d.life = 10, d.hero_colour = -1;
    fx_afterimage_spawn(2, 10, 29000, &d);
  }, "afterimage");
  expect_full_pool_refuses(&s_area_emitter_pool, [&] { fx_area_emitter_spawn(2, &at, 5, 30, 10, 10, 0, 0); }, "area");
  expect_full_pool_refuses(&s_flame_pool, [&] {
    fx_flame_t f;
    fx_flame_desc_defaults(&f);
    fx_flame_spawn(&f);
  }, "flame");
  expect_full_pool_refuses(&s_debris_pool, [&] { fx_debris_spawn(&at, &at, "particle_glass_01", 5, 0, 0, 0); }, "debris");
  expect_full_pool_refuses(&s_depth_sprite_pool, [&] { fx_depth_sprite_spawn(2, &at, "impact_ground", 5, 1, 0); },
                           "decal");
  expect_full_pool_refuses(&s_circle_particle_pool, [&] {
    fx_circle_particle_t c = {};
    c.duration = 5;
    fx_circle_particle_spawn(&c);
  }, "circle");
  expect_full_pool_refuses(&s_tween_pool, [&] {
    fx_tween_t t = {};
    t.duration = 5;
    fx_tween_spawn(&t);
  }, "tween");
  expect_full_pool_refuses(&s_shock_ring_pool, [&] {
    fx_shock_ring_t r = {};
    r.duration = 5;
    fx_shock_ring_spawn(&r);
  }, "shock ring");
  expect_full_pool_refuses(&s_tornado_pool, [&] {
    fx_tornado_t t = {};
    fx_tornado_spawn(&t);
  }, "tornado");
  expect_full_pool_refuses(&s_shield_pool, [&] {
    fx_shield_t sh = {};
    fx_shield_spawn(&sh);
  }, "shield");
  // The pool is still full from the call above, and its own first record serves as the
  // description; the refusal shows as handle 0.
  EXPECT_EQ(fx_shield_spawn(&s_shield_pool.items[0]), 0u) << "no handle from a full pool";
}

TEST_F(FxWorld, AReplayOfTheSameFramesLeavesTheSameRecords) {
  fx_snapshot_t a = scripted_run();
  fx_snapshot_t b = scripted_run();
  // Guards against an empty success: if the script drew no random numbers, the two states would
  // match without proving anything.
  EXPECT_NE(a.rng_state, 0x0BADC0DEu);
  EXPECT_EQ(a.rng_state, b.rng_state);
  EXPECT_GT(a.sprites.size(), 0u);
  EXPECT_EQ(a.sprites, b.sprites);
  EXPECT_EQ(a.warp_ins, b.warp_ins);
  EXPECT_EQ(a.bursts, b.bursts);
  EXPECT_EQ(memcmp(&a.sparkle, &b.sparkle, sizeof a.sparkle), 0);
}

}  // namespace
