// Stand-ins for the particle effect editor: it is never shown yet, so nothing
// a player could see happens here, and its emitter sets keep their own position.
#include "particles/particles.h"

void particle_editor_init() {}
void particle_editor_draw() {}
void particle_editor_shutdown() {}
void particle_editor_effect_settings(f32*, f32*, f32*, u8*) {}
