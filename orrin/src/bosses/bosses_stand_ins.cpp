// Stand-ins for the bosses: no boss exists yet, so nothing a player could see happens here.
#include "bosses/bosses.h"

void final_boss_state_clear() {}
void boss_fight_state_clear() {}
