// Stand-ins for the effects' parts not built yet: nothing of them is streamed,
// and nothing a player could see happens here.
#include "fx/fx.h"

// No checkbox burst is drawn yet.
void fx_checkbox_burst_spawn(f32 x, f32 y) { (void)x, (void)y; }
