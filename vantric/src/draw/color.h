// Colour conversions between RGB and HSV in 8-bit integer arithmetic.
//
//     u32 hsv = color_rgb_to_hsv(0xFF0000FF);   // pure red: h 0, s 255, v 255
//     u32 rgb = color_hsv_to_rgb(hsv);
//
// Colours are RGBA with red in the lowest byte; an HSV colour keeps hue in
// bits 0-7 (0-255 for a full turn, 43 per sixth), saturation in 8-15 and value
// in 16-23. Bits 24-31 (alpha) pass through both ways.
#pragma once

#include "core/types.h"

u32 color_hsv_to_rgb(u32 hsv);
u32 color_rgb_to_hsv(u32 rgb);
