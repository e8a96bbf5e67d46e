// Stand-ins for the world-effect pools not built yet: no debris exists, so
// nothing a player could see happens here.
#include "fx/fx.h"

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void fx_serialize(state_stream_t* s) { (void)s; }

// No debris exists yet: nothing is shown.
void fx_debris_spawn(const char* name, vec3 pos, vec3 vel, i32 life) { (void)name, (void)pos, (void)vel, (void)life; }

// No ice debris is drawn yet.
void fx_ice_debris_spawn(vec3 pos) { (void)pos; }
