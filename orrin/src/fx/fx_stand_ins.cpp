// Stand-ins for the effects' parts not built yet: nothing of them is streamed,
// and nothing a player could see happens here.
#include "fx/fx.h"

// Stand-in: no warp beam exists yet, so it is never in its carrying state.
i32 fx_warp_beam_state() { return 0; }
