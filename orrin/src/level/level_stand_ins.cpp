// Stand-ins for the brawler stage: civilians, the prop clear-out's level flags
// and background overrides do not exist, so the calls below change nothing a
// player could see.
#include "level/camera.h"
#include "level/level_ids.h"
#include "level/level.h"

// Stand-in: no civilian is spawned.
u32 prop_spawn_civilian(const char* type, f32 x, f32 height, f32 depth, i32 facing, u32 queue, u32 material) {
  (void)type, (void)x, (void)height, (void)depth, (void)facing, (void)queue, (void)material;
  return 0;
}

// The level record holds none of the flags a prop clear-out resets yet.
void level_prop_flags_clear() {}

// Stand-in: no background is replaced.
void level_background_override_set(sprite_t* sprite) { (void)sprite; }
