// A WebM video drawn with draw_video through the game's renderer (material
// "video" and its shader from the game's archive) on Mesa's llvmpipe, read
// back from the window at known presentation times: the colour of each half
// second of the generated file, for VP8 and VP9.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "video/video.h"
#include "video/webm_player.h"
#include "video_gl_fixture.h"

namespace {

class VideoWebmGl : public VideoGlFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // One tick once the decoding thread has caught up with what was demultiplexed.
  std::vector<u32> frame() {
    webm_t* player = ((video_webm_t*)video_)->player;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto settled = [](webm_ring_t* ring) {
      return webm_ring_count(&ring->packet_index) == 0 ||
             webm_ring_count(&ring->decoded_index) == ring->decoded_index.capacity;
    };
    while (!settled(player->video_rings) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return VideoGlFixture::frame();
  }
};

TEST_P(VideoWebmGl, ShowsEachHalfSecondsColourOnTheScreen) {
  std::string path = std::string("videos/") + GetParam();
  video_desc_t desc = {path.c_str(), 0, 1, 1.0f};
  video_ = video_create(&desc);
  ASSERT_NE(video_, nullptr);

  // Before the first picture the video draws nothing: the clear colour shows.
  for (u32 c : frame()) ASSERT_EQ(c & 0xFFFFFF, 0u);
  for (f64 at : {0.25, 0.75, 1.25, 1.75}) {
    std::vector<u32> pixels;
    while (video_->time < at - 1e-6 && !video_->done) pixels = frame();
    ASSERT_FALSE(pixels.empty());
    expect_centre_colour(pixels, at, at);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoWebmGl, ::testing::Values("colours_vp8.webm", "colours_vp9.webm"));

}  // namespace
