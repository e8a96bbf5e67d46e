// The particle system and its effect editor window as the shell calls them.
#pragma once

void particles_init();
void particles_update();

// The effect editor window, drawn each frame before the particles step; its
// preview texture is destroyed at shutdown.
void particle_editor_draw();
void particle_editor_shutdown();
