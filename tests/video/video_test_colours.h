// The colours of the generated test videos (make_test_videos.sh): four
// studio-range Y, Cb, Cr colours, half a second each, as the decoders hand
// them out and as the video shader shows them in RGB.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/types.h"

struct yuv_t {
  i32 y, cb, cr;
};

struct rgb_t {
  f32 r, g, b;
};

// Half a second each, as make_test_videos.sh draws them.
inline const yuv_t k_colours[] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};

// The colour the files show at `time` in seconds (a little early counts as the next).
inline yuv_t colour_at(f64 time) {
  i32 segment = (i32)((time + 0.005) / 0.5);
  return k_colours[segment < 0 ? 0 : segment > 3 ? 3 : segment];
}

// The colour at `time` through the shader's BT.601 conversion, 0 to 255 a channel.
inline rgb_t colour_rgb_at(f64 time) {
  yuv_t c = colour_at(time);
  f32 y = 1.164f * (c.y / 255.0f - 0.0625f), cb = c.cb / 255.0f - 0.5f, cr = c.cr / 255.0f - 0.5f;
  auto clamp = [](f32 v) { return 255.0f * (v < 0 ? 0 : v > 1 ? 1 : v); };
  return {clamp(y + 1.596f * cr), clamp(y - 0.392f * cb - 0.813f * cr), clamp(y + 2.017f * cb)};
}

// Every plane of `got` is within 4 of `want`'s.
inline void expect_near_colour(const yuv_t& got, const yuv_t& want, const std::string& where) {
  EXPECT_NEAR(got.y, want.y, 4) << where;
  EXPECT_NEAR(got.cb, want.cb, 4) << where;
  EXPECT_NEAR(got.cr, want.cr, 4) << where;
}
