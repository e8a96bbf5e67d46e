// The timer displays' time text.
#include "state/time_format.h"

#include <math.h>
#include <stdio.h>

void time_format_frames(i32 frames, char* buffer, u32 size) {
  if (!buffer || size == 0) return;
  // The divisions are done in single precision on the frame count, as the
  // timers have always shown them.
  const f32 f = (f32)(frames < 0 ? 0 : frames);
  const u32 hours = (u32)floorf(f / 216000.0f);
  const u32 minutes = (u32)floorf(fmodf(f, 216000.0f) / 3600.0f);
  const u32 seconds = (u32)floorf(fmodf(f, 3600.0f) / 60.0f);
  const u32 tenths = (u32)(fmodf(fmodf(f, 3600.0f), 60.0f) / 6.0f);
  if (hours) {
    snprintf(buffer, size, "%u:%02u:%02u.%u", hours, minutes, seconds, tenths);
  } else {
    snprintf(buffer, size, "%u:%02u.%u", minutes, seconds, tenths);
  }
}
