// The pool table, the emptying and the order of the per-frame update.
#include <string.h>

#include "fx/fx.h"
#include "state/game_state.h"
#include "state/rewind.h"

// Drives every effect pool from one table: k_fx_pools pairs each pool with its capacity and with
// functions that create, empty and update it. fx_pools_init must run before the other two walks,
// since it gives the pools their storage. fx_pools_reset empties only the flagged rows, while
// fx_update_all runs every row from top to bottom. Rows without a pool take part in the update
// alone.
sparse_array<fx_burst_t> s_burst_pool;
sparse_array<fx_warp_in_t> s_warp_in_pool;
sparse_array<sprite_fx_t> s_sprite_fx_pool;
fx_power_sparkle_t s_power_sparkle;
fx_warp_block_t s_warp_block;

namespace {

// One buffer, sized by the small-particle capacity of 10000 entries and handed out by
// fx_free_scratch. Every caller gets the same array, so its contents hold only until the next user
// writes to it.
u32 s_free_scratch[FX_PARTICLE_POOL_CAPACITY];

// One row per pool in creation order; the dispatcher runs the updates in the
// same order. A row without a pool (create null) is a step of an effect block.
struct fx_pool_row_t {
  const char* name;
  u32 capacity;
  void (*create)(u32 capacity);
  void (*empty)();
  void (*update)();
  // 0 lets a pool's records outlive fx_pools_reset, as afterimages, ripples and target markers do.
  u8 emptied_by_reset;
};

// The pool is a template argument, so each instance is a plain function without state that fits
// the row's function pointer.
template <typename T, sparse_array<T>* Pool>
void create_pool(u32 capacity) {
  Pool->create(capacity);
}

template <typename T, sparse_array<T>* Pool>
void empty_pool() {
  fx_pool_empty(Pool);
}

#define FX_POOL_ROW(name, type, pool, capacity, update, reset) \
  {name, capacity, create_pool<type, &pool>, empty_pool<type, &pool>, update, reset}

// Moving a row changes behaviour. Circle particles spawn afterimages but run after the afterimage
// row, so a new trail copy is first updated on the next pass. Updates that draw game random
// numbers, such as the shields', also take them in this order.
const fx_pool_row_t k_fx_pools[] = {
    FX_POOL_ROW("burst", fx_burst_t, s_burst_pool, FX_BURST_POOL_CAPACITY, fx_bursts_update, 1),
    FX_POOL_ROW("warp_in", fx_warp_in_t, s_warp_in_pool, FX_WARP_IN_POOL_CAPACITY, fx_warp_ins_update, 1),
    FX_POOL_ROW("small_particle", fx_particle_t, s_small_particle_pool, FX_PARTICLE_POOL_CAPACITY,
                fx_particles_update, 1),
    FX_POOL_ROW("sprite_fx", sprite_fx_t, s_sprite_fx_pool, FX_SPRITE_POOL_CAPACITY, fx_sprites_update, 1),
    FX_POOL_ROW("flame", fx_flame_t, s_flame_pool, FX_FLAME_POOL_CAPACITY, fx_flames_update, 1),
    FX_POOL_ROW("debris", fx_debris_t, s_debris_pool, FX_DEBRIS_POOL_CAPACITY, fx_debris_update, 1),
    FX_POOL_ROW("afterimage", fx_afterimage_t, s_afterimage_pool, FX_AFTERIMAGE_POOL_CAPACITY, fx_afterimages_update,
                0),
    FX_POOL_ROW("area_emitter", fx_area_emitter_t, s_area_emitter_pool, FX_AREA_EMITTER_POOL_CAPACITY,
                fx_area_emitters_update, 1),
    {"warp_beam", 0, nullptr, nullptr, fx_warp_beam_update, 0},
    FX_POOL_ROW("bone", fx_bone_t, s_bone_pool, FX_BONE_POOL_CAPACITY, fx_bone_projectiles_update, 1),
    FX_POOL_ROW("ember", fx_ember_t, s_ember_pool, FX_EMBER_POOL_CAPACITY, fx_embers_update, 1),
    FX_POOL_ROW("depth_sprite", fx_depth_sprite_t, s_depth_sprite_pool, FX_DEPTH_SPRITE_POOL_CAPACITY,
                fx_depth_sprites_update, 1),
    FX_POOL_ROW("water_particle", fx_water_drop_t, s_water_particle_pool, FX_WATER_POOL_CAPACITY,
                fx_murla_water_update, 1),
    FX_POOL_ROW("ripple", fx_ripple_t, s_ripple_pool, FX_RIPPLE_POOL_CAPACITY, fx_ripples_update, 0),
    FX_POOL_ROW("splash", fx_splash_t, s_splash_pool, FX_SPLASH_POOL_CAPACITY, fx_splashes_update, 1),
    FX_POOL_ROW("circle_particle", fx_circle_particle_t, s_circle_particle_pool, FX_CIRCLE_PARTICLE_POOL_CAPACITY,
                fx_circle_particles_update, 1),
    FX_POOL_ROW("tween", fx_tween_t, s_tween_pool, FX_TWEEN_POOL_CAPACITY, fx_tweens_update, 1),
    FX_POOL_ROW("shock_ring", fx_shock_ring_t, s_shock_ring_pool, FX_SHOCK_RING_POOL_CAPACITY, fx_shock_rings_update,
                1),
    FX_POOL_ROW("tornado", fx_tornado_t, s_tornado_pool, FX_TORNADO_POOL_CAPACITY, fx_tornados_update, 1),
    FX_POOL_ROW("missile", fx_missile_t, s_missile_pool, FX_MISSILE_POOL_CAPACITY, fx_missiles_update, 1),
    FX_POOL_ROW("target_marker", fx_missile_target_t, s_target_marker_pool, FX_TARGET_MARKER_POOL_CAPACITY,
                fx_missile_targets_update, 0),
    FX_POOL_ROW("spark_emitter", fx_spark_emitter_t, s_spark_emitter_pool, FX_SPARK_EMITTER_POOL_CAPACITY,
                fx_spark_emitters_update, 1),
    FX_POOL_ROW("shield", fx_shield_t, s_shield_pool, FX_SHIELD_POOL_CAPACITY, fx_shields_update, 1),
    {"power_sparkle", 0, nullptr, nullptr, fx_power_sparkle_update, 0},
};

#undef FX_POOL_ROW

}  // namespace

void fx_pools_init() {
  for (const fx_pool_row_t& row : k_fx_pools) {
    // Step rows have no create function, and their capacity of 0 is never used.
    if (row.create) row.create(row.capacity);
  }
  // These two blocks live outside the pools, so the loop above does not clear them.
  memset(&s_power_sparkle, 0, sizeof s_power_sparkle);
  memset(&s_warp_block, 0, sizeof s_warp_block);
}

void fx_pools_reset() {
  for (const fx_pool_row_t& row : k_fx_pools) {
    if (row.empty && row.emptied_by_reset) row.empty();
  }
  fx_warp_portal_reset();
}

void fx_update_all() {
  // There is no null test here: a row must have an update even when create and empty are null.
  for (const fx_pool_row_t& row : k_fx_pools) row.update();
}

u32* fx_free_scratch() { return s_free_scratch; }

// Updates that ask this keep drawing when it is false but hold their ages and animation times.
bool fx_anim_advances() { return s_game.world_steps != 0 || s_rewinding; }
