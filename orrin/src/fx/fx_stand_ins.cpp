// Stand-ins for the world-effect pools not built yet: no afterimage exists,
// so nothing a player could see happens here.
#include "fx/fx.h"

// No afterimage pool exists yet: afterimages asked for by the actors are not made.
void fx_afterimage_spawn(u32 queue, u32 material, u32 depth, const fx_afterimage_t* desc) {
  (void)queue, (void)material, (void)depth, (void)desc;
}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void fx_serialize(state_stream_t* s) { (void)s; }
