// Stand-ins for the enemies: none is spawned yet, so nothing a player could see happens here.
#include "enemies/enemies.h"

void enemies_update() {}
void enemies_post_update() {}
