/*
 * Renders one video through the real renderer and checks the middle of the window against the
 * colour expected for a playback time. SetUp must have built the file system, renderer, queue 1
 * and view 0 before frame() can run, and video_ must be set by then. The pixels frame() returns go
 * to expect_centre_colour.
 */
#include "video_gl_fixture.h"

#include <math.h>

#include "draw/draw.h"
#include "draw/draw_video.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "gl_test_window.h"
#include "shell/renderer_setup.h"
#include "video_test_colours.h"

// The draw queue's list on the window's view.
static void compose() {
  render2d_t* r = s_draw.renderer;
  render2d_set_view(r, &r->views[0].desc, 0);
  // Queue 1 is the one SetUp creates and frame() draws into; the three numbers must agree.
  render2d_execute_list(r, render_queue_get(1), 0);
}

void VideoGlFixture::SetUp() {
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
  // The size packs width in the low 32 bits and height in the high 32.
  width_ = (u32)size, height_ = (u32)(size >> 32);
  view_set_viewport(0, 0, 0, width_, height_);
  view_desc_t* v = &r_->views[0].desc;
  v->framebuffer = 0;
  v->clear_flags = GFX_CLEAR_COLOR;
  v->clear_colour = 0xFF000000;
  draw_set_compose(compose);
}

void VideoGlFixture::TearDown() {
  if (video_) video_->ops.destroy(video_);
  video_ = nullptr;
  // r_ is still null when an assertion ended SetUp early, since TearDown runs even then.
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

std::vector<u32> VideoGlFixture::frame(bool update) {
  if (update) video_->ops.update(video_, 1.0f / 60);
  draw_video(1, 0, video_);
  render2d_submit(r_);
  std::vector<u32> pixels(CENTRE_READ * CENTRE_READ);
  // Centred square: a 480-pixel width gives x from 232 to 247.
  gl_backend_read_at_end_frame(0, (i32)width_ / 2 - CENTRE_READ / 2, (i32)height_ / 2 - CENTRE_READ / 2, CENTRE_READ,
                               CENTRE_READ, (u8*)pixels.data());
  gfx_submit_frame();
  // `pixels` is filled as the frame ends, so it must not be returned, nor the lists reset, before
  // this wait.
  gfx_wait_idle();
  render2d_reset_lists(r_);
  return pixels;
}

void expect_centre_colour(const std::vector<u32>& pixels, f64 colour_time, f64 at) {
  const rgb_t want = colour_rgb_at(colour_time);
  i32 wrong = 0;
  for (u32 c : pixels) {
    // Red is the low byte: 0xFF0000FF reads as (255, 0, 0), and alpha is ignored.
    const rgb_t got = {(f32)(c & 255), (f32)(c >> 8 & 255), (f32)(c >> 16 & 255)};
    const bool off = fabsf(got.r - want.r) > 10 || fabsf(got.g - want.g) > 10 || fabsf(got.b - want.b) > 10;
    // Counts each pixel that is off but prints only the first.
    if (off && wrong++ == 0) {
      ADD_FAILURE() << "at " << colour_time << ": (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                    << want.r << ", " << want.g << ", " << want.b << ")";
    }
  }
  EXPECT_EQ(wrong, 0) << "at " << at;
}
