// The vehicle mode's thin draws on top of the projection: screen-space
// sprites with the scale guard, the textured depth strip of roads, rivers and
// rails, and the animated hit marker. All of them record into render queues;
// none keeps state.
#pragma once

#include "core/types.h"

// A screen-space sprite (angle in degrees, pivot in sprite pixels) forwarded
// to the drawing interface; nothing when a scale's magnitude is 500000 or
// more or is no number.
void ss_draw_screen_sprite_ex(i32 queue, i32 bank, i32 sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                              f32 pivot_y, f32 angle, f32 scale_x, f32 scale_y, u8 hflip, u8 vflip, u32 color);
// The same, turning about the sprite's centre.
void ss_draw_screen_sprite(i32 queue, i32 bank, i32 sprite, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                           f32 scale_x, f32 scale_y, u8 hflip, u8 vflip, u32 color);

// Sprite `sprite` of ss_sprite_bank warped along the track from a to b in up
// to `segments` pieces (fewer far away), its long edges at x = ax and x = bx,
// into queue 4 through the active camera.
void ss_draw_depth_strip(i32 sprite, i32 material, i32 segments, f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz,
                         u32 color, i32 depthmod);

// The hit marker at a world point through camera ss_active_cam_index: frames
// 0, 1, 2, 3, 2, 1 of "HUD/hit_indicator_01", each held four game frames.
void ss_draw_hit_indicator(f32 x, f32 y, f32 z, f32 depthmod);
