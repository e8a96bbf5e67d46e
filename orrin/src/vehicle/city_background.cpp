// The city levels' last phase of a vehicle frame: turn signs spawned at the
// far end of the view while the road bends hard, the search for the next
// tunnel sprite among the active scenery (a hundred records a frame from a
// cursor that persists), and the boss timer's restart.
#include <math.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MOBJ_TYPE_TURN_SIGN = 168,
  TUNNEL_PROBES = 100,
};

const f32 TURN_SIGN_TRAVEL = 400;

void turn_signs() {
  const f32 y = s_mcam[ss_active_cam_index].y;
  if (fabsf(ss_city_last_cam_y - y) > 800) ss_city_last_cam_y = y;  // a jump is not travel
  ss_city_scroll += ss_city_last_cam_y - y;
  if (ss_city_scroll > TURN_SIGN_TRAVEL) {
    mobj_spawn(MOBJ_TYPE_TURN_SIGN, 0, 0, y - ss_draw_distance, 0, 0, 0, 0, 0);
    ss_city_scroll -= TURN_SIGN_TRAVEL;
  }
  ss_city_last_cam_y = y;
}

// The cursor survives level starts, so it may stand at or past the end of a
// shorter list: it wraps there, and slot 0 is never probed.
void tunnel_search() {
  const u32 found = sprite_bank_find(ss_sprite_bank, "backgrounds/city_32");
  const i32 id = found == SPRITE_INDEX_NONE ? -1 : (i32)found;
  const f32 y0 = s_mcam[0].y;
  const f32 limit = y0 + 200;
  for (i32 k = 0; k < TUNNEL_PROBES; ++k) {
    ++ss_city_search_cursor;
    if (ss_city_search_cursor >= ss_msprite_last || ss_city_search_cursor >= MSPRITE_CAPACITY ||
        ss_city_search_cursor < 0) {
      ss_city_search_cursor = 0;
      continue;
    }
    const msprite_t& m = s_msprite_active[ss_city_search_cursor];
    if (id < 0 || m.sprite != id || m.state <= 0 || !(m.y < limit) || !(m.y < y0)) continue;
    if (fabs((f64)m.y - (f64)limit) < fabs((f64)ss_tunnel_y - (f64)limit)) {
      ss_tunnel_y = m.y;
      ss_tunnel_length = 200;
    }
  }
}

}  // namespace

void ss_city_background_update() {
  const i32 level = ss_level_index;
  if (level < 1 || level > 4) return;
  if (fabsf(s_mcam[ss_active_cam_index].hbend) > 60) turn_signs();
  if (level > 2) return;
  tunnel_search();
  if (fx_trunc(ss_boss_timer) == 0) ss_boss_timer = 5;
}
