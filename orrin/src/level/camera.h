// The brawler camera as the shell calls it.
#pragma once

#include "core/types.h"

// Resets the camera at a start position with an offset (480 x 270 view, zoom 1).
void camera_reset(f32 x, f32 y, f32 offset_x, f32 offset_y, f32 offset_z);

// The per-frame follow and shake; the shake alone for modes without the brawler world.
void camera_update();
void camera_shake_update();

// The camera's x position (world pixels), which the level's camera triggers compare against.
f32 camera_x();

// Clears the camera's shake; resets the camera at the loaded level's camera start.
void camera_shake_clear();
void camera_reset_to_level_start();

// The world x range the camera shows, left edge to right edge.
void camera_visible_x_range(f32* left, f32* right);

// Sets the camera's shake vector (x, y).
void camera_shake_set(f32 x, f32 y);
