// Stand-ins for stage results, pause requests and the continue screen: no
// stage can end or pause yet, so nothing a player could see happens here.
#include "state/stage_flow.h"

void pause_update() {}
void continue_screen_update() {}
void speed_run_clear() {}

// No collectable or goal is counted yet.
void secret_collect(u32 type) { (void)type; }
void achievement_all_found_raise() {}

