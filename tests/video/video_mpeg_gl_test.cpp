// An MPEG-1 video drawn with draw_video through the game's renderer (material
// "video" and its shader from the game's archive) on Mesa's llvmpipe, read
// back from the window at known presentation times: each half second's
// colour of the generated file, so the chroma planes reach the shader's
// slots the right way round.
#include <gtest/gtest.h>

#include <math.h>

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
#include "video/video_mpeg.h"
#include "video_test_clock.h"

namespace {

// The generated colours (studio-range Y, Cb, Cr, half a second each) in
// RGB, by the BT.601 conversion the shader makes.
void expected_rgb(f64 time, f32 rgb[3]) {
  static const i32 k_yuv[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};
  i32 segment = (i32)((time + 0.005) / 0.5);
  const i32* c = k_yuv[segment > 3 ? 3 : segment];
  f32 y = 1.164f * (c[0] / 255.0f - 0.0625f), cb = c[1] / 255.0f - 0.5f, cr = c[2] / 255.0f - 0.5f;
  f32 v[3] = {y + 1.596f * cr, y - 0.392f * cb - 0.813f * cr, y + 2.017f * cb};
  for (u32 i = 0; i < 3; ++i) rgb[i] = 255.0f * (v[i] < 0 ? 0 : v[i] > 1 ? 1 : v[i]);
}

const i32 READ = 16;  // a square read at the window's centre

void compose() {
  render2d_t* r = s_draw.renderer;
  render2d_set_view(r, &r->views[0].desc, 0);
  render2d_execute_list(r, render_queue_get(1), 0);
}

class VideoMpegGl : public ::testing::Test {
 protected:
  void SetUp() override {
    test_clock_install();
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
    if (video_) video_->ops.destroy(video_);
    if (r_) {
      gfx_wait_idle();
      for (u32 i = 0; i < r_->list_count; ++i) render_list_destroy(r_->lists[i]);
      gfx_shutdown();
      render2d_destroy(r_);
    }
    if (archive_) archive_->ops->destroy(archive_);
    if (folder_) folder_->ops->destroy(folder_);
    fs_shutdown();
    platform_set_time_source(nullptr, nullptr);
  }

  // One tick: the video takes its newest picture and draws itself over the
  // whole screen, and the frame is rendered; returns the window's centre.
  std::vector<u32> frame() {
    video_->ops.update(video_, 1.0f / 60);
    draw_video(1, 0, video_);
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
  video_t* video_ = nullptr;
  u32 width_ = 0, height_ = 0;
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
    f32 want[3];
    expected_rgb(video_->time, want);
    i32 wrong = 0;
    for (u32 c : pixels) {
      f32 got[3] = {(f32)(c & 255), (f32)(c >> 8 & 255), (f32)(c >> 16 & 255)};
      bool off = false;
      for (u32 i = 0; i < 3; ++i) off |= fabsf(got[i] - want[i]) > 10;
      if (off && wrong++ == 0)
        ADD_FAILURE() << "at " << video_->time << ": (" << got[0] << ", " << got[1] << ", " << got[2] << "), want ("
                      << want[0] << ", " << want[1] << ", " << want[2] << ")";
    }
    EXPECT_EQ(wrong, 0) << "at " << at;
  }
}

}  // namespace
