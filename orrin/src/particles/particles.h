// The particle system and its effect editor window as the shell calls them.
#pragma once

#include "core/types.h"

void particles_init();
void particles_update();

// The effect editor window, drawn each frame before the particles step; its
// preview texture is destroyed at shutdown.
void particle_editor_draw();
void particle_editor_shutdown();

// Empties the three particle pools (count 0, generation 1, free head 65535).
void particle_pools_clear();

// Starts the particle effect `name` at (x, y) drawn at `depth`.
void spawn_particle_effect(const char* name, f32 x, f32 y, u16 depth);
