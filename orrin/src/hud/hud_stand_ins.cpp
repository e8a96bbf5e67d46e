// Stand-ins for the HUD: the button-mash prompt is not built yet, so a press counts for nothing.
#include "hud/hud.h"

void hud_mash_press(i32 slot) { (void)slot; }
