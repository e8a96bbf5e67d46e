// The vehicle mode's test scene: a fixture sprite bank ("blank", "tree",
// "road") written by the asset writers and loaded into a free bank slot, a
// double row of permanent trees stored along the track as a level start
// stores them, and the per-frame drawing of the scenery pass with a road of
// depth strips under the camera over a plain sky.
//
//     ASSERT_TRUE(vehicle_scene_start());   // the bank loaded, the camera above the track
//     vehicle_scene_store(200, 40);         // 200 trees, a pair every 40 units
//     vehicle_scene_frame();                // into emptied queues 3 and 4
#pragma once

#include "core/types.h"

enum : i32 {
  VEHICLE_SCENE_BANK = 12,
  VEHICLE_SCENE_CAMERA_Z = -100,  // above the ground
};

// Loads the fixture bank (once per program) and makes it the mode's sprite
// bank; the mode's state and scenery at their start with camera 0 at the
// origin, 100 above the ground with the level start's pitch, a draw
// distance of 4000 and the fog colour set. False when the bank did not load.
bool vehicle_scene_start();

// Stores `trees` permanent trees, a pair across the road every `spacing`
// units ahead of y 0 (the scenery lists reset first, as the level start does).
void vehicle_scene_store(i32 trees, f32 spacing);

// The scenery pass through the camera the frame uses and the road below it,
// into render queues 3 and 4 emptied first.
void vehicle_scene_frame();

// The fog colour the scene sets on the colour-overlay material and the sky
// behind the scene (RGB, red in the low byte).
enum : u32 { VEHICLE_SCENE_FOG = 0x00FFB060, VEHICLE_SCENE_SKY = 0x00402010 };
