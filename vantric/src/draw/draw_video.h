// Drawing a video into a render queue as the full virtual screen.
//
//     draw_video(1, 10, video);   // queue 1, depth 10
//
// The quad covers 480 x 270 pixels at the origin, white, with the material
// "video" (index 6). A queue number that names no queue, or a null video,
// records nothing; so does a video without a picture yet.
#pragma once

#include "core/types.h"

struct video_t;

void draw_video(u32 queue, u16 depth, video_t* video);
