// What the level-flow and developer objects keep beside their records, and
// their pure steps that tests check on their own.
#pragma once

#include "core/types.h"

enum : i32 { SS_PROFILER_PEAKS = 10 };

// A frame-time peak the profiler object met: where the camera was and the mean update time.
struct ss_profiler_peak_t {
  f32 camera_y;
  i32 peak;
};
// The profiler's peak list, highest first; outside the saved state (a developer's measure).
extern ss_profiler_peak_t ss_profiler_peaks[SS_PROFILER_PEAKS];
// The profiler's frames by mean update time (0-1, 2-3, 4-5, 6-7 and above 7
// ms) and the frames before it may take another peak. They follow measured
// times, so they stay outside the saved state with the peaks: a replay or a
// rollback of a stage holding a profiler comes out the same.
struct ss_profiler_counts_t {
  f32 bands[5];
  i32 cooldown;
};
extern ss_profiler_counts_t ss_profiler_counts;

// The cutscene the moon-scene object starts on vehicle level `level`; null for none.
const char* ss_moon_cutscene(i32 level);
// The mean of the last 120 update times in whole milliseconds, each partial sum truncated.
i32 ss_profiler_mean_ms();
// Inserts `peak` above the first lower one, the last record dropping out.
void ss_profiler_record_peak(i32 peak, f32 camera_y);
// Copies `text` into `out` of `size` bytes, cut at a character boundary; null copies as "".
void ss_copy_utf8(char* out, size_t size, const char* text);
// Player `player`'s missile ammunition and lock-on values at their empty values.
void ss_weapon_values_clear(i32 player);
