// The waypoint follower (322): an invisible object that travels along a
// waypoint set, looping in either direction, and publishes its point, scaled
// and laid around its own position, in tx, ty, tz for the objects that ride
// on it. It may wait for the players, be held for some frames, be paused by
// its owner and mirror the path across its x.
//
// Fields: health the set; r the speed factor; vx the scale; vz the trigger
// distance; vy the hold frames; misc4 the owner's pause; misc5 the x factor
// (-1 mirrors); misc3 the segment; fmisc2 the progress along it.
//
// While ss_debug_paths is set (a developer's switch nothing in the game
// turns on) each running follower draws its path: its point, its segment
// sampled every hundredth and its set's waypoints joined by lines.
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 { STATE_RUNNING = 2, STATE_WAITING = 255 };

// Colours as r | g << 8 | b << 16 | a << 24.
constexpr u32 k_debug_point = 0xFF00FFFFu;    // yellow
constexpr u32 k_debug_sample = 0x7837FFFFu;   // (255, 255, 55, 120)
constexpr u32 k_debug_waypoint = 0xFFFFFFFFu; // white
constexpr u32 k_debug_line = 0x80FFFFFFu;     // (255, 255, 255, 128)

// The follower's path point: waypoint-space `p` scaled and laid around it.
void path_point(const mobj_t& m, const f32 p[3], f32 out[3]) {
  out[0] = m.x + m.vx * (m.misc5 != 0 ? p[0] * (f32)m.misc5 : p[0]);
  out[1] = m.y + m.vx * p[1];
  out[2] = m.z + m.vx * p[2];
}

void debug_circle(const f32 at[3], u32 colour) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "circle"), 1, 0, at[0], at[1], at[2], 8, 8,
                        16, 16, colour, 0, 0, 0, 0);
}

// A point in front of the camera, on screen.
bool on_screen(i32 camera, const f32 at[3], mcam_projection_t* out) {
  *out = mcam_project(camera, at[0], at[1], at[2], 0);
  return out->dist > 0 && mcam_scale_drawable(out->scale);
}

void draw_debug_path(const mobj_t& m, i32 camera, i32 last) {
  const waypoint_set_t& set = s_waypoint_sets[m.health];
  const f32 here[3] = {m.tx, m.ty, m.tz};
  debug_circle(here, k_debug_point);
  for (i32 k = 0; k <= 100; ++k) {
    f32 p[3], at[3];
    waypoint_eval(m.health, m.misc3, (f32)k * 0.01f, p);
    path_point(m, p, at);
    mcam_projection_t s;
    if (on_screen(camera, at, &s)) draw_rect_outline_centered(4, 1, (u16)s.depth, s.sx, s.sy, 3, 3, 0, k_debug_sample);
  }
  mcam_projection_t previous = {};
  bool previous_shown = false;
  for (i32 w = set.wp_start; w <= set.wp_start + last + 1; ++w) {
    f32 at[3];
    path_point(m, s_waypoints[w].pos, at);
    debug_circle(at, k_debug_waypoint);
    mcam_projection_t s;
    const bool shown = on_screen(camera, at, &s);
    if (shown && previous_shown) {
      draw_line(4, 1, (u16)s.depth, previous.sx, previous.sy, s.sx, s.sy, 1, k_debug_line);
    }
    previous = s, previous_shown = shown;
  }
}

}  // namespace

u8 ss_debug_paths;

i32 waypoint_set_last_segment(i32 set) {
  if (!waypoint_set_valid(set)) return -1;
  const waypoint_set_t& s = s_waypoint_sets[set];
  if (s.wp_start < 0 || s.wp_end >= WAYPOINT_CAPACITY || s.wp_end - s.wp_start < 1) return -1;
  return s.wp_end - s.wp_start - 1;
}

bool mobj_process_waypoints(i32 slot, i32 camera, i32, f32) {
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
  if (ss_debug_paths) draw_debug_path(m, camera, last);
  return true;
}
