// Stand-ins for the bosses not built: nothing a player could see happens here.
#include "bosses/bosses.h"

void final_boss_state_clear() {}
void boss_fight_state_clear() {}

// Their places in the whole-state stream: nothing of these is streamed.
#include "state/state_sections.h"

void boss_robot_queen_serialize(state_stream_t* s) { (void)s; }
void boss_beams_serialize(state_stream_t* s) { (void)s; }

// Stand-in: no boss flies away.
void boss_fly_away_start(enemy_t* e) { (void)e; }
