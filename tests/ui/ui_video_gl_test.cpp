// The video element's picture: a generated MPEG-1 video (make_test_videos.sh)
// decoding in real time, shown by a video element through the engine's
// "video" shader on Mesa's llvmpipe and read back pixel by pixel.
#include <gtest/gtest.h>

#include "core/allocator.h"
#include "picture_fixture.h"
#include "render2d/render2d.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "ui_picture.h"
#include "video/video.h"
#include "video/video_mpeg.h"
#include "wait_until.h"

namespace {

// The colours of the test videos' half-second segments, as the video shader
// turns their Y, Cb, Cr into RGB: red, green, blue, yellow.
const u32 SEGMENT_COLOURS[4] = {RED, GREEN, BLUE, YELLOW};

u32 colour_at(f32 time) {
  const i32 segment = (i32)((time + 0.005f) / 0.5f);
  return SEGMENT_COLOURS[segment < 0 ? 0 : segment > 3 ? 3 : segment];
}

}  // namespace

class UiVideoGl : public PictureFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_assets({"sprite", "video"}));
    ASSERT_NO_FATAL_FAILURE(mount_assets());
    ASSERT_NO_FATAL_FAILURE(mount_host_folder(ORRIN_VIDEO_TEST_DIR, "videos", "/video"));
    ASSERT_NO_FATAL_FAILURE(start_renderer());
    ASSERT_NO_FATAL_FAILURE(add_materials({{"alpha", 1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA}},
                                          {{"sprite_premultiply", {"sprite", "alpha"}},
                                           {"video", {"video", "alpha"}}}));
    list_ = render_list_create(256, 1 << 16, nullptr);
    ui_ = ui_create_for_picture(r_, list_);
    ASSERT_NE(ui_, nullptr);
  }

  void TearDown() override {
    if (video_) video_->ops.destroy(video_);
    allocator_free(nullptr, ui_);
    if (list_) render_list_destroy(list_);
    PictureFixture::TearDown();
  }

  // Submits one frame drawing the list through a camera on the back
  // buffer's top-left corner, cleared opaque black, and reads it back.
  picture_t frame() { return draw_list(list_); }

  render_list_t* list_ = nullptr;
  ui_ctx_t* ui_ = nullptr;
  video_t* video_ = nullptr;
};

TEST_F(UiVideoGl, VideoElementShowsThePictureOfItsVideo) {
  video_desc_t desc = {"video/colours_mpeg1_silent.mpg", 1, 1, 1.0f};
  video_ = video_mpeg_create(&desc);
  ASSERT_NE(video_, nullptr);
  // Take pictures until the first one is on its textures.
  ASSERT_TRUE(wait_until([&] {
    video_->ops.update(video_, 1.0f / 60);
    frame();
    return ((video_mpeg_t*)video_)->textures[0] != GFX_NONE;
  })) << "no picture";

  ui_begin(ui_);
  ui_video(ui_, video_);
  ui_element_t* e = ui_current(ui_);
  e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
  e->size = {32, 18};
  e->position = {8, 8};
  ui_end(ui_);
  ui_draw(ui_);
  ASSERT_EQ(list_->count, 1u);
  const f32 shown = video_->time;  // the picture on the textures while the frame draws
  const picture_t p = frame();

  const u32 want = colour_at(shown);
  i32 wrong = 0;
  for (i32 y = 9; y < 25; ++y) {
    for (i32 x = 9; x < 39; ++x) {
      if (!colors_near(p.at(x, y), want, 12) && wrong++ == 0) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << describe_color(p.at(x, y)) << ", want about "
                      << describe_color(want) << " at " << shown << " s";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  expect_area(p, 0, 0, 64, 8, BLACK);
  expect_area(p, 40, 8, 64, 64, BLACK);
  expect_area(p, 0, 26, 40, 64, BLACK);
}
