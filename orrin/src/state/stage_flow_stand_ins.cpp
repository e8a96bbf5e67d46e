// Stand-ins for stage results, pause requests and the continue screen: no
// stage can end or pause yet, so nothing a player could see happens here.
#include "state/stage_flow.h"

void results_update() {}
void pause_update() {}
void continue_screen_update() {}
void tally_build() {}
void tally_goal_texts_build() {}
void speed_run_clear() {}
void results_close() {}
void stage_goals_refresh() {}

// No collectable or goal is counted yet.
void secret_collect(u32 type) { (void)type; }
void achievement_all_found_raise() {}

// Stand-in: no stage goal is counted yet.
void goals_achievement_check() {}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void results_serialize(state_stream_t* s) { (void)s; }

// Stand-ins: no results screen opens yet, so a won level only fills its request.
void level_complete_request_init(level_complete_request_t* request) {
  *request = {};
  request->stage_clear = 1;
}
void level_complete(const level_complete_request_t* request) { (void)request; }
