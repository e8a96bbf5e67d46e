// Stand-ins for the world-effect pools: no effect exists yet, so nothing a
// player could see happens here.
#include "fx/fx.h"

void fx_pools_init() {}
void fx_pools_reset() {}
void fx_update_all() {}
