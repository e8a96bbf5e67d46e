// A WebM video drawn with draw_video through the game's renderer (material
// "video" and its shader from the game's archive) on Mesa's llvmpipe, read
// back from the window at known presentation times: the colour of each half
// second of the generated file, for VP8 and VP9.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/video.h"
#include "video/webm_player.h"
#include "video_gl_fixture.h"
#include "webm_settle.h"

namespace {

class VideoWebmGl : public VideoGlFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // One tick once the decoding thread has caught up with what was demultiplexed.
  std::vector<u32> frame() {
    webm_settle(((video_webm_t*)video_)->player);
    return VideoGlFixture::frame();
  }
};

TEST_P(VideoWebmGl, ShowsEachHalfSecondsColourOnTheScreen) {
  std::string path = std::string("videos/") + GetParam();
  video_desc_t desc = {path.c_str(), 0, 1, 1.0f};
  video_ = video_create(&desc);
  ASSERT_NE(video_, nullptr);

  // Before its first picture the video draws nothing: the clear colour shows.
  // (Whether the first update already hands one out depends on how soon the
  // decoding thread gets to it.)
  for (u32 c : VideoGlFixture::frame(false)) ASSERT_EQ(c & 0xFFFFFF, 0u);
  for (f64 at : {0.25, 0.75, 1.25, 1.75}) {
    std::vector<u32> pixels;
    while (video_->time < at - 1e-6 && !video_->done && !HasFatalFailure()) pixels = frame();
    ASSERT_FALSE(pixels.empty());
    expect_centre_colour(pixels, at, at);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoWebmGl, ::testing::Values("colours_vp8.webm", "colours_vp9.webm"));

}  // namespace
