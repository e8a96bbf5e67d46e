// The waypoint follower (322): an invisible object that travels along a
// waypoint set, looping in either direction, and publishes its point, scaled
// and laid around its own position, in tx, ty, tz for the objects that ride
// on it. It may wait for the players, be held for some frames, be paused by
// its owner and mirror the path across its x.
//
// Fields: health the set; r the speed factor; vx the scale; vz the trigger
// distance; vy the hold frames; misc4 the owner's pause; misc5 the x factor
// (-1 mirrors); misc3 the segment; fmisc2 the progress along it.
#include "game_common/fx_trunc.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 { STATE_RUNNING = 2, STATE_WAITING = 255 };

}  // namespace

i32 waypoint_set_last_segment(i32 set) {
  if (!waypoint_set_valid(set)) return -1;
  const waypoint_set_t& s = s_waypoint_sets[set];
  if (s.wp_start < 0 || s.wp_end >= WAYPOINT_CAPACITY || s.wp_end - s.wp_start < 1) return -1;
  return s.wp_end - s.wp_start - 1;
}

bool mobj_process_waypoints(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = STATE_RUNNING;
    m.misc3 = 0;
    if (m.vx == 0) m.vx = 1;
    if (m.vz != 0) m.state = STATE_WAITING;
  }
  if (m.state == STATE_WAITING) {
    const f32 d = trovak_leader_pos().y - m.y;
    if (d < m.vz && -d < m.vz) {
      m.state = STATE_RUNNING;
      m.tx = m.x, m.ty = m.y, m.tz = m.z;
    }
    return true;
  }
  // A set with no segment holds the follower on its origin.
  const i32 last = waypoint_set_last_segment(m.health);
  if (last < 0) {
    m.tx = m.x, m.ty = m.y, m.tz = m.z;
    return true;
  }
  if (m.misc3 < 0 || m.misc3 > last) m.misc3 = 0;  // a damaged state's segment starts over
  if (m.misc4 == 0 && m.vy == 0) m.fmisc2 += m.r * s_waypoints[s_waypoint_sets[m.health].wp_start + m.misc3].speed;
  if (m.fmisc2 > 1) {
    m.fmisc2 -= 1;
    m.misc3 = m.misc3 >= last ? 0 : m.misc3 + 1;
  } else if (m.fmisc2 < 0) {
    m.fmisc2 += 1;
    m.misc3 = m.misc3 <= 0 ? last : m.misc3 - 1;
  }
  if (m.vy > 0) m.vy = m.vy > 1 ? m.vy - 1 : 0;
  f32 p[3];
  waypoint_eval(m.health, m.misc3, m.fmisc2, p);
  if (m.misc5 != 0) p[0] *= (f32)m.misc5;
  m.tx = m.x + m.vx * p[0];
  m.ty = m.y + m.vx * p[1];
  m.tz = m.z + m.vx * p[2];
  return true;
}
