// Stand-in for the stage's background override: no drawing of the backdrop
// takes a replacement sprite yet, so the call below changes nothing a player
// could see.
#include "level/level.h"

void level_background_override_set(sprite_t* sprite) { (void)sprite; }
