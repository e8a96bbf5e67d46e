// The brawler camera: follow, shake, limits, smoothing and the views it sets.
#include "level/camera.h"

#include <math.h>

#include "actors/entity.h"
#include "draw/draw.h"
#include "heroes/hero.h"
#include "level/level.h"
#include "level/walkable.h"
#include "level/level_ids.h"
#include "props/props.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

// Turns hero positions into the views of each tick, all through this one record. camera_update
// picks a target in pos, clamps it, raises the lower limits, moves view_pos part of the way there
// and then sets the views. Shake and cutscene offset are added only to the values passed to the
// view, so they never feed back into pos or view_pos. Shakes draw random numbers only while
// active, so their amplitudes also decide how many are drawn.
camera_t s_camera;

namespace {

const f32 VIEW_W = 480.0f, VIEW_H = 270.0f;
const i32 LEVEL_ROLLERCOASTER = 7;

// One axis of a decaying shake: an offset drawn in [-amplitude, amplitude]
// only while the amplitude is above 0, which then decays and is cleared below 1.
f32 shake_axis(f32* amplitude, f32 decay) {
  if (!(*amplitude > 0.0f)) return 0.0f;
  f32 offset = game_randf_range(-*amplitude, *amplitude);
  *amplitude *= decay;
  // Ends the shake instead of letting it shrink on: an amplitude of 5 at decay 0.95 gives 32
  // offsets before it is cleared.
  if (*amplitude < 1.0f) *amplitude = 0.0f;
  return offset;
}

void full_screen_view(i32 view, f32 ox, f32 oy, f32 zoom) {
  view_set_camera(view, floorf(240.0f + ox), floorf(135.0f + oy), VIEW_W, VIEW_H, zoom, 0.0f);
}

// The dead-zone rule on one axis: the midpoint when the heroes stick out on
// both sides, else the side that sticks out pulls the centre to it.
f32 follow_axis(f32 c, f32 m, f32 lo, f32 hi) {
  // With c 300 and m 96, heroes at 180 and 460 stick out on both sides and give 320; heroes at 350
  // and 420 pass only the right edge, 396, and give 324.
  if (lo <= c - m && hi >= c + m) return (lo + hi) * 0.5f;
  if (lo < c - m) return lo + m;
  if (hi > c + m) return hi - m;
  return c;
}

// The whole part of a turned offset, held inside the i32 range.
i32 whole_of(f64 v) {
  // Only NaN differs from itself. NaN and out-of-range values are caught before the cast, which
  // C++ leaves undefined for them.
  if (v != v) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return (i32)v;
}

bool scrolls_back(i32 level) {
  return (level >= LEVEL_BRAWLER_FIRST_HUB && level <= LEVEL_BRAWLER_LAST_HUB) || level == LEVEL_BRAWLER_DOJO;
}

}  // namespace

STATE_RUN_BYTES(camera_t, lock_pos, coaster, 115);

void camera_reset(f32 x, f32 y, f32 cutscene_x, f32 cutscene_y, f32 cutscene_zoom) {
  camera_t& c = s_camera;
  // A stage 1200 wide gives 960, where the view's right edge meets the stage's end. min.y and
  // max.y both start at y, so the two-sided clamp in camera_update holds pos.y there until a limit
  // changes.
  c.max = {s_level.stage_width - 240.0f, y};
  c.pos = c.view_pos = c.start = c.min = {x, y};
  c.overlay_zoom = 1.0f;
  c.rotation = 0.0f;
  c.shake = c.overlay_shake = {0.0f, 0.0f};
  c.follow = 0.1f;
  c.margin = {0.0f, 54.0f};
  c.actor_bounds = {192.0f, floorf(y)};
  c.cutscene_offset = {cutscene_x, cutscene_y};
  c.cutscene_zoom = cutscene_zoom;
  c.locked = c.scroll_back = c.coaster = 0;
  if (scrolls_back(s_game.brawler_level)) {
    c.margin.x = 96.0f;
    c.scroll_back = 1;
  }
  view_set_camera(GAME_VIEW_WORLD, floorf(c.view_pos.x), floorf(c.view_pos.y), VIEW_W, VIEW_H, 1.0f, 0.0f);
}

void camera_reset_to_level_start() {
  const f32* cut = s_level.cutscene_camera;
  camera_reset(s_level.camera_start[0], s_level.camera_start[1], cut[0], cut[1], cut[2]);
}

void camera_follow_heroes() {
  camera_t& c = s_camera;
  // Tested before the cutscene freeze, so a locked camera takes its position even during one.
  if (c.locked) {
    c.pos = c.lock_pos;
    return;
  }
  if (s_game.cutscene_freeze) return;
  bool any = false;
  f32 lo_x = 0, hi_x = 0, lo_z = 0, hi_z = 0;
  s_hero_pool.walk([&](hero_t* h) {
    const actor_t& a = h->actor;
    if (!a.alive || h->skip_walkable_clamp) return;
    if (!any) {
      lo_x = hi_x = a.pos.x;
      lo_z = hi_z = a.pos.z;
      any = true;
      return;
    }
    lo_x = fminf(lo_x, a.pos.x), hi_x = fmaxf(hi_x, a.pos.x);
    lo_z = fminf(lo_z, a.pos.z), hi_z = fmaxf(hi_z, a.pos.z);
  });
  // With no hero to follow, pos keeps its last value instead of taking the zeros above.
  if (!any) return;
  c.pos = {follow_axis(c.pos.x, c.margin.x, lo_x, hi_x), follow_axis(c.pos.y, c.margin.y, lo_z, hi_z)};
}

void camera_update() {
  camera_t& c = s_camera;
  camera_follow_heroes();
  f32 ox = shake_axis(&c.shake.x, 0.95f);
  f32 oy = shake_axis(&c.shake.y, 0.95f);
  if (c.quake.x > 0.0f || c.quake.y > 0.0f) {
    ox += game_randf_range(-c.quake.x, c.quake.x);
    oy += game_randf_range(-c.quake.y, c.quake.y);
  }
  if (c.coaster) {
    c.pos.x = fmaxf(c.pos.x, c.min.x);
    c.pos.y = fminf(c.pos.y, c.max.y);
  } else {
    c.pos.x = fmaxf(c.pos.x, c.min.x);
    // The upper limit comes last and wins if the two cross: min.x 240 and max.x 200 give 200.
    if (c.pos.x >= c.max.x) c.pos.x = c.max.x;
    c.pos.y = fmaxf(c.pos.y, c.min.y);
    if (c.pos.y >= c.max.y) c.pos.y = c.max.y;
  }
  // Done after the clamp, so a target past the stage's end does not push min beyond max. While
  // locked, pos is the lock position, so that becomes the new lower limit too and still holds
  // after the unlock.
  if (!c.scroll_back) {
    c.min.x = fmaxf(c.min.x, c.pos.x);
    c.min.y = fmaxf(c.min.y, c.pos.y);
  }
  // At 0.1 a target 100 pixels away is approached by 10, then 9. view_pos keeps its fractions and
  // only the drawn value is floored; storing whole pixels would lose the small last steps.
  c.view_pos.x = (1.0f - c.follow) * c.view_pos.x + c.follow * c.pos.x;
  c.view_pos.y = (1.0f - c.follow) * c.view_pos.y + c.follow * c.pos.y;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    view_set_camera(GAME_VIEW_WORLD, floorf(c.view_pos.x + ox + c.cutscene_offset.x),
                    floorf(c.view_pos.y + oy + c.cutscene_offset.y), VIEW_W, VIEW_H, 1.0f + c.cutscene_zoom,
                    c.rotation);
  } else if (s_game.mode == GAME_MODE_VEHICLE) {
    full_screen_view(GAME_VIEW_FULL_SCREEN, ox, oy, 1.0f);
  }
  f32 px = shake_axis(&c.overlay_shake.x, 0.95f);
  f32 py = shake_axis(&c.overlay_shake.y, 0.95f);
  full_screen_view(GAME_VIEW_OVERLAY, px, py, c.overlay_zoom);
}

// Decays faster than camera_update does: an amplitude of 5 ends after 16 calls, not 32.
void camera_shake_update() {
  camera_t& c = s_camera;
  f32 ox = shake_axis(&c.shake.x, 0.9f);
  f32 oy = shake_axis(&c.shake.y, 0.9f);
  full_screen_view(GAME_VIEW_FULL_SCREEN, ox, oy, 1.0f);
  f32 px = shake_axis(&c.overlay_shake.x, 0.9f);
  f32 py = shake_axis(&c.overlay_shake.y, 0.9f);
  full_screen_view(GAME_VIEW_OVERLAY, px, py, c.overlay_zoom);
}

f32 camera_x() { return s_camera.pos.x; }
f32 camera_y() { return s_camera.pos.y; }
f32 camera_half_play_width() { return s_camera.actor_bounds.x; }
f32 camera_half_play_height() { return 135.0f; }
bool camera_locked() { return s_camera.locked != 0; }

void camera_shake_clear() {
  s_camera.shake = s_camera.overlay_shake = s_camera.quake = {0.0f, 0.0f};
}

// The larger value wins on each axis, so asking for 3 does not weaken a shake of 5.
void camera_shake_set(f32 x, f32 y) {
  s_camera.shake.x = fmaxf(s_camera.shake.x, x);
  s_camera.shake.y = fmaxf(s_camera.shake.y, y);
}

// Only x is limited here; y meets its limits when the next camera_update clamps pos.
void camera_lock(f32 x, f32 y) {
  camera_t& c = s_camera;
  f32 lx = fmaxf(x, c.min.x);
  if (lx > c.max.x) lx = c.max.x;
  c.lock_pos = {lx, y};
  c.locked = 1;
  c.follow = 0.05f;
}

void camera_unlock() {
  s_camera.locked = 0;
  s_camera.follow = 0.1f;
}

void camera_view_x_range(f32* left, f32* right) {
  f32 x = s_game.brawler_level == LEVEL_ROLLERCOASTER ? 240.0f : floorf(s_camera.pos.x);
  *left = x - 240.0f;
  *right = x + 240.0f;
}
void camera_visible_x_range(f32* left, f32* right) { camera_view_x_range(left, right); }

void camera_view(f32* x, f32* y, f32* rotation) {
  *x = floorf(s_camera.view_pos.x + s_camera.cutscene_offset.x);
  *y = floorf(s_camera.view_pos.y + s_camera.cutscene_offset.y);
  *rotation = s_camera.rotation;
}

// Height lifts a point up the screen: with the centre at (240, 135) and no rotation, (300, 20,
// 150) gives offsets 60 and -5, so screen (300, 130). Zoom and shake are left out.
u64 camera_project_point(const vec3* point) {
  f32 cx, cy, r;
  camera_view(&cx, &cy, &r);
  const f32 sx = (f32)(prop_whole(point->x - (cx - 240.0f)) - 240);
  const f32 sy = (f32)(prop_whole(point->z - (cy - 135.0f) - point->y) - 135);
  const f64 c = cos(-(f64)r), s = sin(-(f64)r);
  const i32 x = whole_of(c * sx + s * sy) + 240;
  const i32 y = whole_of(c * sy - s * sx) + 135;
  // Going through u32 stops a negative x from sign-extending into y's half; a reader casts each
  // half back to i32.
  return (u64)(u32)x | (u64)(u32)y << 32;
}

// Every field as it stands: no value of the record indexes anything.
void camera_serialize(state_stream_t* s) { STATE_SYNC_PLAIN_RUN(s, &s_camera, camera_t, lock_pos, coaster); }

f32 camera_hero_range() { return s_camera.actor_bounds.x; }
