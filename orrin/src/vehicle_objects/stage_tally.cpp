// The tally object (174): after its delay it completes the stage once, which
// opens the results screen, and when that has closed it starts the next story
// level through the level-change latch. The no_more_tally_screens marker
// (175) it spawns keeps every later tally of the stage from completing it
// again.
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

void tally_complete_level() {
  level_complete_request_t request;
  level_complete_request_init(&request);
  request.on_done = ss_tally_continue;
  const mobj_t& manager = *mobj_at(ss_crystal_manager_slot);
  if (manager.state > 0 && manager.type == MOBJ_TYPE_TIME_CRYSTAL_MANAGER) {
    request.show_time_reversals = 1;
    request.stage_clear = 1;
    request.time_reversals = manager.color & 0xFF;  // its colour0 byte
  }
  level_complete(&request);
}

}  // namespace

bool mobj_tally_screen(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.health >= 1) {
    m.health -= 1;
    return true;
  }
  if (m.state == 1) {
    if (mobj_type_count(MOBJ_TYPE_NO_MORE_TALLY_SCREENS) > 0) {
      mobj_clear(slot);
      return true;
    }
    m.state = 2;
    mobj_spawn(MOBJ_TYPE_NO_MORE_TALLY_SCREENS, 0, 0, 0, 0, 0, 0, 0, 0);
    // Seen at once by a second tally later in this walk or in a lower slot next frame,
    // which would otherwise read the census of the frame before the marker.
    mobj_census_bump(MOBJ_TYPE_NO_MORE_TALLY_SCREENS);
    tally_complete_level();
  }
  if (!results_active() && s_game.cutscene_freeze == 0 && ss_leave_stage()) mobj_clear(slot);
  return true;
}
