// A WebM video drawn with draw_video through the game's renderer (material
// "video" and its shader from the game's archive) on Mesa's llvmpipe, read
// back from the window at known presentation times: the colour of each half
// second of the generated file, for VP8 and VP9.
#include <gtest/gtest.h>
#include <math.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "draw/draw.h"
#include "draw/draw_video.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "gl_test_window.h"
#include "render2d/render2d.h"
#include "renderer_setup.h"
#include "video/video.h"
#include "video/webm_player.h"

namespace {

struct rgb_t {
  f32 r, g, b;
};

// The generated colours (studio-range Y, Cb, Cr, half a second each) through
// the shader's conversion.
rgb_t expected_rgb(f64 time) {
  static const i32 k_yuv[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};
  i32 segment = (i32)(time / 0.5);
  const i32* c = k_yuv[segment > 3 ? 3 : segment];
  f32 y = 1.164f * (c[0] / 255.0f - 0.0625f), cb = c[1] / 255.0f - 0.5f, cr = c[2] / 255.0f - 0.5f;
  auto clamp = [](f32 v) { return 255.0f * (v < 0 ? 0 : v > 1 ? 1 : v); };
  return {clamp(y + 1.596f * cr), clamp(y - 0.392f * cb - 0.813f * cr), clamp(y + 2.017f * cb)};
}

const i32 READ = 16;  // a square read at the window's centre

video_t* s_video;

void compose() {
  render2d_t* r = s_draw.renderer;
  render2d_set_view(r, &r->views[0].desc, 0);
  render2d_execute_list(r, render_queue_get(1), 0);
}

class VideoWebmGl : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test_window());
    ASSERT_TRUE(fs_init());
    folder_ = fs_mount_directory(ORRIN_BUILT_ASSETS_DIR, nullptr);
    ASSERT_NE(folder_, nullptr);
    archive_ = fs_mount_archive(folder_, "assets.pie", FS_ARCHIVE_KEY, nullptr);
    ASSERT_NE(archive_, nullptr);
    ASSERT_EQ(fs_mount(archive_, "assets", "/", FS_MOUNT_READ), 0);
    ASSERT_EQ(fs_mount(fs_mount_directory(ORRIN_VIDEO_TEST_DIR, nullptr), "videos", "/videos/", FS_MOUNT_READ), 0);

    gfx_init(GFX_BACKEND_OPENGL);
    r_ = renderer_setup();
    ASSERT_NE(material_find(r_, "video"), nullptr);
    draw_init(r_);
    render_queue_create(1, 64, 1 << 16, nullptr);
    view_set_camera(0, 240, 135, 480, 270, 1, 0);
    u64 size = gfx_framebuffer_size(0);
    width_ = (u32)size, height_ = (u32)(size >> 32);
    view_set_viewport(0, 0, 0, width_, height_);
    view_desc_t* v = &r_->views[0].desc;
    v->framebuffer = 0;
    v->clear_flags = GFX_CLEAR_COLOR;
    v->clear_colour = 0xFF000000;
    draw_set_compose(compose);
  }

  void TearDown() override {
    if (s_video) s_video->ops.destroy(s_video);
    s_video = nullptr;
    if (r_) {
      gfx_wait_idle();
      for (u32 i = 0; i < r_->list_count; ++i) render_list_destroy(r_->lists[i]);
      gfx_shutdown();
      render2d_destroy(r_);
    }
    if (archive_) archive_->ops->destroy(archive_);
    if (folder_) folder_->ops->destroy(folder_);
    fs_shutdown();
  }

  // One tick: the video advances, draws itself over the whole screen, and
  // the frame is rendered; returns the centre of the window.
  std::vector<u32> frame() {
    webm_t* player = ((video_webm_t*)s_video)->player;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto settled = [](webm_ring_t* ring) {
      return webm_ring_count(&ring->packet_index) == 0 ||
             webm_ring_count(&ring->decoded_index) == ring->decoded_index.capacity;
    };
    while (!settled(player->video_rings) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    s_video->ops.update(s_video, 1.0f / 60);
    draw_video(1, 0, s_video);
    render2d_submit(r_);
    std::vector<u32> pixels(READ * READ);
    gl_backend_read_at_end_frame(0, (i32)width_ / 2 - READ / 2, (i32)height_ / 2 - READ / 2, READ, READ,
                                 (u8*)pixels.data());
    gfx_submit_frame();
    gfx_wait_idle();
    render2d_reset_lists(r_);
    return pixels;
  }

  fs_device_t* folder_ = nullptr;
  fs_device_t* archive_ = nullptr;
  render2d_t* r_ = nullptr;
  u32 width_ = 0, height_ = 0;
};

TEST_P(VideoWebmGl, ShowsEachHalfSecondsColourOnTheScreen) {
  std::string path = std::string("videos/") + GetParam();
  video_desc_t desc = {path.c_str(), 0, 1, 1.0f};
  s_video = video_create(&desc);
  ASSERT_NE(s_video, nullptr);

  // Before the first picture the video draws nothing: the clear colour shows.
  for (u32 c : frame()) ASSERT_EQ(c & 0xFFFFFF, 0u);
  for (f64 at : {0.25, 0.75, 1.25, 1.75}) {
    std::vector<u32> pixels;
    while (s_video->time < at - 1e-6 && !s_video->done) pixels = frame();
    ASSERT_FALSE(pixels.empty());
    rgb_t want = expected_rgb(at);
    i32 wrong = 0;
    for (u32 c : pixels) {
      f32 r = (f32)(c & 255), g = (f32)(c >> 8 & 255), b = (f32)(c >> 16 & 255);
      if ((fabsf(r - want.r) > 10 || fabsf(g - want.g) > 10 || fabsf(b - want.b) > 10) && wrong++ == 0) {
        ADD_FAILURE() << "at " << at << ": (" << r << ", " << g << ", " << b << "), want (" << want.r << ", " << want.g
                      << ", " << want.b << ")";
      }
    }
    EXPECT_EQ(wrong, 0) << "at " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoWebmGl, ::testing::Values("colours_vp8.webm", "colours_vp9.webm"));

}  // namespace
