// The brawler camera: which 480 x 270 window of the stage the player sees.
// It follows the heroes through a dead zone, never scrolls back behind the
// furthest point reached (except on hub stages and the dojo), stops at the
// stage's end, glides to a fixed position while an encounter is locked, and
// shakes. The record also carries the shake and zoom of the overlay view and
// of the full-screen view the other modes draw through.
//
//     camera_reset(240, 135, 0, 0, 0);    // at a level's start
//     camera_update();                    // every brawler tick, before the world step
//     s_camera.shake.y = 5;               // any part may raise the shake
#pragma once

#include "core/types.h"
#include "math/vec3.h"

// Two floats: x, then y (the world's depth z).
struct camera_pair_t {
  f32 x, y;
};

// Streamed as it stands: twelve pairs, four floats, three flags (115 bytes).
struct camera_t {
  camera_pair_t lock_pos;         // followed while `locked`
  camera_pair_t pos;              // the logical position gameplay reads
  camera_pair_t cutscene_offset;  // added to the drawn world view
  camera_pair_t view_pos;         // the smoothed position drawn
  camera_pair_t start;            // the reset's position
  camera_pair_t min;              // lower limits; x rises with progress
  camera_pair_t max;              // upper limits: stage width - 240, the start y
  camera_pair_t shake;            // decaying world shake amplitude
  camera_pair_t overlay_shake;    // decaying overlay shake amplitude
  camera_pair_t quake;            // constant world shake amplitude
  camera_pair_t margin;           // half-size of the dead zone
  camera_pair_t actor_bounds;     // x: half-width of the actors' band; y: floor of the start y
  f32 cutscene_zoom;              // the world view's zoom is 1 + this
  f32 overlay_zoom;
  f32 rotation;  // of the world view, radians
  f32 follow;    // smoothing per tick: 0.1, 0.05 while locked
  u8 locked;
  u8 scroll_back;  // `min` is not raised
  u8 coaster;      // the rollercoaster's limit rule
};

extern camera_t s_camera;

// Resets the camera at a start position with the level's cutscene camera offset and zoom.
void camera_reset(f32 x, f32 y, f32 cutscene_x, f32 cutscene_y, f32 cutscene_zoom);

// The per-tick follow, shake, limits and smoothing of the brawler mode; the
// shake alone for the modes without the brawler world.
void camera_update();
void camera_shake_update();

// The follow step of camera_update.
void camera_follow_heroes();

// The camera's logical position (world pixels), which the level's camera triggers compare against.
f32 camera_x();
f32 camera_y();

// Clears every shake; resets the camera at the loaded level's camera start.
void camera_shake_clear();
void camera_reset_to_level_start();

// The world x range the camera shows, left edge to right edge: floor(pos.x) -/+ 240,
// (0, 480) on the rollercoaster stage.
void camera_view_x_range(f32* left, f32* right);
void camera_visible_x_range(f32* left, f32* right);

// The world view's centre in world pixels (unshaken) and its rotation in radians.
void camera_view(f32* x, f32* y, f32* rotation);

// Where the world point (x, height, depth) shows in the 480 x 270 world view,
// turned with the view about its centre: screen x in the low half, y in the high.
u64 camera_project_point(const vec3* point);

// The half-width of the actors' band, half the view's height, and whether an encounter locks the camera.
f32 camera_half_play_width();
f32 camera_half_play_height();
bool camera_locked();

// Raises the world shake to at least (x, y).
void camera_shake_set(f32 x, f32 y);

// Locks the camera onto an encounter's position (x held inside the limits); unlocks it.
void camera_lock(f32 x, f32 y);
void camera_unlock();
