// Stand-ins for the effects' parts not built yet: nothing of them is streamed,
// and nothing a player could see happens here.
#include "fx/fx.h"

// Stand-in: no warp beam exists yet, so it is never in its carrying state.
i32 fx_warp_beam_state() { return 0; }

// No checkbox burst is drawn yet.
void fx_checkbox_burst_spawn(f32 x, f32 y) { (void)x, (void)y; }

// Stand-ins: no warp beam or portal mask exists yet, so neither shows.
void fx_quessa_portal_open(f32 camera_x, f32 camera_y) { (void)camera_x, (void)camera_y; }
void fx_warp_beam_phase_set(i32 phase) { (void)phase; }
