// Stand-ins for the particle system and its editor: no particle exists yet,
// so nothing a player could see happens here.
#include "particles/particles.h"

void particles_init() {}
void particles_update() {}
void particle_editor_draw() {}
void particle_editor_shutdown() {}
void particle_pools_clear() {}
void spawn_particle_effect(const char* name, f32 x, f32 y, u16 depth) { (void)name, (void)x, (void)y, (void)depth; }
