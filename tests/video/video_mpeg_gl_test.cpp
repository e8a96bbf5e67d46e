// An MPEG-1 video drawn with draw_video through the game's renderer (material
// "video" and its shader from the game's archive) on Mesa's llvmpipe, read
// back from the window at known presentation times: each half second's
// colour of the generated file, so the chroma planes reach the shader's
// slots the right way round.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx.h"
#include "platform/platform.h"
#include "video/video.h"
#include "video/video_mpeg.h"
#include "video_gl_fixture.h"
#include "video_test_clock.h"

namespace {

class VideoMpegGl : public VideoGlFixture {
 protected:
  void SetUp() override {
    test_clock_install();
    VideoGlFixture::SetUp();
  }

  void TearDown() override {
    VideoGlFixture::TearDown();
    platform_set_time_source(nullptr, nullptr);
  }
};

TEST_F(VideoMpegGl, ShowsEachHalfSecondsColourOnTheScreen) {
  video_desc_t desc = {"videos/colours_mpeg1_silent.mpg", 0, 1, 1.0f};
  video_ = video_create(&desc);
  ASSERT_NE(video_, nullptr);
  // The first picture shows before the clock moves, so every move counts.
  ASSERT_TRUE(wait_until([&] {
    frame();
    return ((video_mpeg_t*)video_)->textures[0] != GFX_NONE;
  }));
  test_clock_advance(video_, 0.001);
  for (f64 at : {0.25, 0.75, 1.25, 1.75}) {
    test_clock_play_to(video_, at);
    std::vector<u32> pixels;
    ASSERT_TRUE(wait_until([&] {
      pixels = frame();
      return video_->time > at - 1.0 / 30 - 1e-4;
    }));
    expect_centre_colour(pixels, video_->time, at);
  }
}

}  // namespace
