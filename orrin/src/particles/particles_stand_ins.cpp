// Stand-ins for the particle system and its editor: no particle exists yet,
// so nothing a player could see happens here.
#include "particles/particles.h"

void particles_init() {}
void particles_update() {}
void particle_editor_draw() {}
void particle_editor_shutdown() {}
