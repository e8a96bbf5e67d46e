// The headless game with empty effect pools: start-up loading done (so the
// placeholder animations are loaded), the world queue emptied before each
// update the test runs, and the previous frame counted as a world step.
#pragma once

#include <gtest/gtest.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw.h"
#include "fx/fx.h"
#include "harness.h"
#include "heroes/hero.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "state/game_state.h"
#include "state/rewind.h"

inline render_list_t* fx_world_list() { return render_queue_get(2); }

// The depth a recorded command was given.
inline u32 fx_command_depth(const render_list_t* list, u32 i) { return 0xFFFF - (u32)(list->keys[i] >> 48); }

// The polygon of command i (recorded in push order; the list is not sorted yet).
inline const render_polygon_cmd_t* fx_polygon(const render_list_t* list, u32 i) {
  return (const render_polygon_cmd_t*)(list->data + render_key_offset(list->keys[i]) + sizeof(render_cmd_fn));
}

// A hero of `colour` in slot `slot`, not alive yet (as a warp-in finds it), at (x, 0, depth).
inline hero_t* fx_place_hero(i32 slot, i32 colour, f32 x, f32 depth) {
  entity_handle_t handle = entity_alloc(ENTITY_HERO);
  hero_t* h = (hero_t*)entity_from_handle(handle);
  hero_reset_record(h);
  h->slot = slot;
  h->actor.type = (u32)colour;
  h->actor.pos = vec3{x, 0.0f, depth};
  h->actor.depth = (i32)(30000.0f - depth);
  hero_set_anims(h, colour);
  hero_set_state(h, HERO_STATE_IDLE, true);
  player_set_color(slot, colour);
  player_get(slot)->input_active = 0;
  return h;
}

// One dispatcher run into an emptied world queue; the commands it recorded.
inline u32 fx_frame() {
  render_list_clear(fx_world_list());
  fx_update_all();
  return fx_world_list()->count;
}

class FxWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    actor_pools_clear();
    fx_pools_reset();
    s_power_sparkle = {};
    s_game.world_steps = 1;
    s_rewinding = 0;
    s_game.rng_state = 0x0BADC0DE;
    fx_rand_seed(1);
  }
  void TearDown() override {
    actor_pools_clear();
    fx_pools_reset();
  }
  static u32 update() { return fx_frame(); }
};

// The payload of command i, read as a T (recorded in push order; the list is not sorted yet).
template <typename T>
inline const T* fx_command(const render_list_t* list, u32 i) {
  return (const T*)(list->data + render_key_offset(list->keys[i]) + sizeof(render_cmd_fn));
}

// The executor of command i: which kind of command it is.
inline render_cmd_fn fx_command_exec(const render_list_t* list, u32 i) {
  return *(const render_cmd_fn*)(list->data + render_key_offset(list->keys[i]));
}

// The material a recorded command was given.
inline u32 fx_command_material(const render_list_t* list, u32 i) { return render_key_material(list->keys[i]); }

// The record allocated last: the live one of the latest generation.
template <typename T>
inline T* fx_newest(sparse_array<T>* pool) {
  u32 generation = pool->generation == 1 ? SPARSE_ARRAY_GENERATION_MAX : pool->generation - 1;
  for (u32 i = 0; i < pool->used; ++i) {
    if (pool->live(&pool->items[i]) && pool->items[i].handle_word >> 16 == generation) return &pool->items[i];
  }
  return nullptr;
}

// The random state after `n` more draws from `state`.
inline u32 draws_after(u32 state, u32 n) {
  const u32 saved = s_game.rng_state;
  s_game.rng_state = state;
  for (u32 k = 0; k < n; ++k) (void)game_rand();
  const u32 after = s_game.rng_state;
  s_game.rng_state = saved;
  return after;
}
