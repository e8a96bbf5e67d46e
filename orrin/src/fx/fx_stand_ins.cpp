// Stand-ins for the world-effect pools: no effect exists yet, so nothing a
// player could see happens here.
#include "fx/fx.h"

void fx_pools_init() {}
void fx_pools_reset() {}
void fx_update_all() {}

// No effect pool exists yet: effects asked for by the actors are not made.
void fx_motion_spawn(i32 index, vec3 pos) { (void)index, (void)pos; }
void fx_afterimage_spawn(u32 queue, u32 material, u32 depth, const fx_afterimage_t* desc) {
  (void)queue, (void)material, (void)depth, (void)desc;
}
u32 fx_sprite_count() { return 0; }
void fx_sprite_spawn_once(const char* name, vec3 pos, u32 queue, u32 material, u32 depth, f32 scale) {
  (void)name, (void)pos, (void)queue, (void)material, (void)depth, (void)scale;
}
void fx_sparkle_start(u64 target, u32 duration, u32 interval) { (void)target, (void)duration, (void)interval; }

// No debris or impact particles exist yet: nothing is shown.
void fx_debris_spawn(const char* name, vec3 pos, vec3 vel, i32 life) { (void)name, (void)pos, (void)vel, (void)life; }
void fx_particles_emit(u32 queue, vec3 pos, vec3 vel, u32 count, f32 speed, u32 life) {
  (void)queue, (void)pos, (void)vel, (void)count, (void)speed, (void)life;
}
