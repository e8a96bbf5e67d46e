// Stand-ins for the speed-run flag, the collectables' finds and the all-found
// achievement: nothing a player could see happens here.
#include "state/stage_flow.h"

void speed_run_clear() {}

// No collectable or goal is counted yet.
void secret_collect(u32 type) { (void)type; }
void achievement_all_found_raise() {}

