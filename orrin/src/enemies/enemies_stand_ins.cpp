// Stand-ins for the enemies: the HUD's boss bar is not built yet, so nothing a player could see happens here.
#include "enemies/enemies.h"

void enemy_draw_boss_bar(enemy_t* e) { (void)e; }

