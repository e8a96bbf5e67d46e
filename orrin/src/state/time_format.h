// The text of a time counted in frames, as every timer display shows it:
// "M:SS.t", or "H:MM:SS.t" from an hour on (60 frames a second).
//
//     char text[16];
//     time_format_frames(5432, text, sizeof text);  // "1:30.5"
#pragma once

#include "core/types.h"

// Writes at most `size` bytes, the terminating zero included; a negative time shows as 0.
void time_format_frames(i32 frames, char* buffer, u32 size);
