// The phases of the vehicle frame that work per player type: the projectiles,
// the first-person fights, the vehicle input, the cameras, the per-vehicle
// updates and the end-of-frame drawing. super_scaler_frame calls them in its
// fixed order; the only values they hand each other are each vehicle's
// steering direction (-1 left, 0 none, +1 right) and the count of grounded
// vehicles in play.
#pragma once

#include "core/types.h"

// One pass over the projectile pool through camera `cam`.
void bullets_update_all(i32 cam);

// The first-person fights' per-frame blocks (player types 4 and 7).
void fp_team_update();
void fp_pilot_update();

// Saves each vehicle's previous position and reads the players' steering,
// jumps, dodges and weapons; writes each vehicle's steering direction.
void ss_vehicle_input(i32 steer_dir[6]);

// The active camera follows the vehicles by player type (the free camera for type 6).
void ss_camera_placement();
// The battle machines' screen fit within it: at most 50 passes while the
// left extent is below 100 or the right one above 380, each moving camera
// ss_active_cam_index 5 to the left while the left extent is below 80 and 5
// to the right while the right one is above 400; the extents are left as
// trovak_update_extents finds them at its last x.
void ss_camera_screen_fit();
// Shake, height, roll and the cockpit offsets; the count of grounded vehicles in play.
i32 ss_camera_follow();

// Per active vehicle record i by player type.
void bike_update_and_draw(i32 i);
void colossar_walk_update();
void ss_cockpit_draw();
void hero_on_foot_draw(i32 i, i32 steer);
void trovak_update_and_draw(i32 i, i32 grounded);

// The developer window and its pointer editor.
void ss_debug_window_draw();
void ss_debug_mouse_edit();

// The end of the frame, in this order.
void ss_go_prompt_update();
void ss_speed_lines_draw();
void ss_intermission_update();
// The intermissions' two pairs of screen bars sliding in from the top and the
// bottom: the front bars at u (0 out, 1 in), the back bars at u2, both swaying
// by s; a white edge traces a front bar's inner side once it lies on its half.
void ss_letterbox_panels_draw(f32 u, f32 u2, f32 s, u32 front, u32 back);
void ss_city_background_update();
