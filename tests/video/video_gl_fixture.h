// The set-up of the video picture tests: the game's archive mounted at "/"
// (material "video" and its shader) and the generated videos at "/videos/";
// the front end on OpenGL in the shared offscreen window; the game's renderer
// with draw_video's queue composed over the whole window, cleared opaque
// black; and one frame at a time read back from the window's centre.
//
//     class VideoMpegGl : public VideoGlFixture {};
//     video_ = video_create(&desc);
//     std::vector<u32> pixels = frame();        // update, draw_video, render, read back
//     expect_centre_colour(pixels, video_->time, at);
//
// TearDown destroys video_, the renderer, the front end and the file system.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fs/fs.h"
#include "render2d/render2d.h"
#include "video/video.h"

class VideoGlFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One tick: the video takes its newest picture (unless `update` is false)
  // and draws itself over the whole screen, and the frame is rendered;
  // returns the RGBA pixels of a CENTRE_READ x CENTRE_READ square at the
  // window's centre.
  std::vector<u32> frame(bool update = true);

  static constexpr i32 CENTRE_READ = 16;

  fs_device_t* folder_ = nullptr;
  fs_device_t* archive_ = nullptr;
  render2d_t* r_ = nullptr;
  video_t* video_ = nullptr;
  u32 width_ = 0, height_ = 0;
};

// Every pixel of `pixels` is within 10 a channel of the videos' colour at
// `colour_time` (colour_rgb_at); `at` names the check in the failure.
void expect_centre_colour(const std::vector<u32>& pixels, f64 colour_time, f64 at);
