// Stand-ins for what no boss does: nothing a player could see happens here.
#include "bosses/bosses.h"

void boss_fight_state_clear() {}

// Stand-in: no boss flies away.
void boss_fly_away_start(enemy_t* e) { (void)e; }
