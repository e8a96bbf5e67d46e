// Element kinds without a graphics device: what the constructors store, the
// commands the draw callbacks record, and the vertices the executors write
// into a batch over plain memory.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "batch_fixture.h"
#include "core/allocator.h"
#include "gfx/gfx.h"
#include "render2d/render2d.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "video/video.h"

namespace {

// A 40 x 20 sprite at (8, 4) of a 64 x 32 atlas, untrimmed, texture 5.
sprite_t test_sprite() {
  sprite_t s = {};
  s.x = 8, s.y = 4, s.width = 40, s.height = 20;
  s.source_width = 40, s.source_height = 20;
  s.atlas_width = 64, s.atlas_height = 32;
  s.texture = 5;
  return s;
}

class UiKinds : public testing::Test {
 protected:
  void SetUp() override {
    // A renderer record without a device: only its font slots are read here.
    renderer_ = (render2d_t*)allocator_alloc(nullptr, sizeof(render2d_t), 16);
    memset(renderer_, 0, sizeof(render2d_t));
    renderer_->fonts[2] = &font_.font;
    list_ = render_list_create(256, 1 << 16, nullptr);
    ui_ctx_desc_t desc = {};
    desc.renderer = renderer_;
    desc.render_queue = list_;
    desc.size = {200, 100};
    ui_ = ui_create(&desc);
    ui_begin(ui_);
  }
  void TearDown() override {
    allocator_free(nullptr, ui_);
    render_list_destroy(list_);
    allocator_free(nullptr, renderer_);
  }

  // Ends the frame, draws it and runs every command of the list in recorded order.
  void run() {
    ui_end(ui_);
    ui_draw(ui_);
    for (u32 i = 0; i < list_->count; ++i) run_command(i);
  }
  void run_command(u32 i) { run_list_command(&b_, list_, i); }
  u32 key_depth(u32 i) const { return 0xFFFF - (u32)(list_->keys[i] >> 48); }
  // An element of absolute size at (x, y).
  void place(f32 x, f32 y, f32 w, f32 h) {
    ui_element_t* e = ui_current(ui_);
    e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
    e->size = {w, h};
    e->position = {x, y};
  }
  const vertex2d_t& v(i32 i) const { return b_.vertices[(size_t)i]; }

  direct_font_t font_{7, 9};  // the page on texture 7, the base 9
  render2d_t* renderer_ = nullptr;
  render_list_t* list_ = nullptr;
  ui_ctx_t* ui_ = nullptr;
  cpu_batch_t b_;
};

TEST_F(UiKinds, RectCoversTheElementAndMultipliesColours) {
  ui_rect(ui_, 0x80FFFFFF);
  place(10, 20, 30, 40);
  ui_current(ui_)->color = 0x80FFFFFF;
  ui_current(ui_)->layer = 7;
  const auto* d = (const ui_quad_data_t*)ui_current(ui_)->data;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->texture, 0);
  EXPECT_EQ(d->texture2, GFX_NONE);
  EXPECT_EQ(d->material, -1);  // no "sprite_premultiply" in this renderer
  EXPECT_EQ(ui_current(ui_)->kind, UI_KIND_QUAD);
  run();
  ASSERT_EQ(list_->count, 1u);
  EXPECT_EQ(key_depth(0), 7u);
  EXPECT_EQ(render_key_material(list_->keys[0]), 4095u);
  EXPECT_EQ(render_key_texture(list_->keys[0]), 0u);
  ASSERT_EQ(b_.batch.vertex_count, 4);
  const f32 want[4][2] = {{10, 20}, {40, 20}, {10, 60}, {40, 60}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v(i).x, want[i][0], 1e-4) << i;
    EXPECT_NEAR(v(i).y, want[i][1], 1e-4) << i;
    EXPECT_EQ(v(i).z, 1);
    EXPECT_EQ(v(i).colour, 0x40FFFFFFu) << i;
  }
  EXPECT_EQ(b_.index_list(), (std::vector<u16>{0, 1, 2, 1, 3, 2}));
}

TEST_F(UiKinds, QuadBorders) {
  struct {
    i32 offset;
    u32 colour;
    f32 outer, inner;  // ring corners' distance outside the quad's edge
    bool drawn;
  } cases[] = {
      {UI_BORDER_OUTSIDE, 0xFF00FF00, 2, 0, true},
      {UI_BORDER_INSIDE, 0xFF00FF00, 0, -2, true},
      {UI_BORDER_CENTRED, 0xFF00FF00, 1, -1, true},
      {5, 0xFF00FF00, 0, 0, true},      // a frame of no width
      {UI_BORDER_OUTSIDE, 0x0000FF00, 0, 0, false},  // transparent: no border at all
  };
  for (const auto& c : cases) {
    b_.reset();
    ui_begin(ui_);
    render_list_clear(list_);
    ui_rect(ui_, 0xFFFFFFFF);
    place(10, 10, 20, 10);
    auto* d = (ui_quad_data_t*)ui_current(ui_)->data;
    d->border_color = c.colour;
    d->border_thickness = 2;
    d->border_offset = c.offset;
    run();
    SCOPED_TRACE(c.offset);
    ASSERT_EQ(b_.batch.vertex_count, c.drawn ? 12 : 4);
    if (!c.drawn) continue;
    // Outer corner 0 and inner corner 3 (top-left and bottom-right of the rings).
    EXPECT_NEAR(v(4).x, 10 - c.outer, 1e-4);
    EXPECT_NEAR(v(4).y, 10 - c.outer, 1e-4);
    EXPECT_NEAR(v(4 + 7).x, 30 + c.inner, 1e-4);
    EXPECT_NEAR(v(4 + 7).y, 20 + c.inner, 1e-4);
    EXPECT_EQ(v(4).colour, c.colour);
    EXPECT_EQ(v(4).u, 0.5f);
    EXPECT_EQ(b_.batch.index_count, 6 + 24);
  }
}

TEST_F(UiKinds, SpriteSizedScaledFlippedAndShadowed) {
  const sprite_t s = test_sprite();
  ui_sprite(ui_, &s);
  EXPECT_EQ(ui_current(ui_)->size.x, 40);
  EXPECT_EQ(ui_current(ui_)->flags & (UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT), 0u);
  ui_current(ui_)->position = {100, 50};
  ui_current(ui_)->layer = 3;
  ui_current(ui_)->size.x = 80;  // stretched twice as wide
  auto* d = (ui_sprite_data_t*)ui_current(ui_)->data;
  d->flip_x = 1;
  d->shadow_offset = {2, 3};
  d->shadow_layer_offset = 10;
  run();
  ASSERT_EQ(list_->count, 2u);
  EXPECT_EQ(key_depth(0), 3u);
  EXPECT_EQ(key_depth(1), 13u);
  EXPECT_EQ(render_key_texture(list_->keys[0]), 5u);
  // The flip mirrors about the origin (the element's corner) and turns the winding.
  EXPECT_NEAR(v(0).x, 100, 1e-4);
  EXPECT_NEAR(v(1).x, 20, 1e-4);
  EXPECT_NEAR(v(2).y, 70, 1e-4);
  EXPECT_NEAR(v(0).u, 8 / 64.f, 1e-6);
  EXPECT_NEAR(v(3).v, 24 / 32.f, 1e-6);
  EXPECT_EQ(b_.index_list()[1], 2);
  // The shadow: moved by the offset, opaque black.
  EXPECT_NEAR(v(4).x, 102, 1e-4);
  EXPECT_NEAR(v(4).y, 53, 1e-4);
  EXPECT_EQ(v(4).colour, 0xFF000000u);
}

TEST_F(UiKinds, CroppedSpriteStretchesTheWindowOverTheQuad) {
  const sprite_t s = test_sprite();
  ui_sprite(ui_, &s);
  auto* d = (ui_sprite_data_t*)ui_current(ui_)->data;
  d->flags = UI_SPRITE_CROP;
  d->crop[0] = 4, d->crop[1] = 2, d->crop[2] = 10, d->crop[3] = 5;
  run();
  EXPECT_NEAR(v(0).x, 0, 1e-4);
  EXPECT_NEAR(v(3).x, 40, 1e-4);  // the whole quad
  EXPECT_NEAR(v(0).u, 12 / 64.f, 1e-6);
  EXPECT_NEAR(v(3).u, 22 / 64.f, 1e-6);
  EXPECT_NEAR(v(3).v, 11 / 32.f, 1e-6);
  EXPECT_EQ(b_.index_list()[1], 1);  // not flipped: the usual winding
}

TEST_F(UiKinds, NineSliceCapsKeepTheirSizeUnlessTheElementIsSmaller) {
  const sprite_t s = test_sprite();  // 40 x 20
  struct {
    f32 width;
    f32 left_column, right_column;
  } cases[] = {{20, 5, 15}, {80, 10, 70}};
  for (const auto& c : cases) {
    b_.reset();
    ui_begin(ui_);
    render_list_clear(list_);
    ui_nine_slice(ui_, &s, 10, 30, 5, 15);
    place(0, 0, c.width, 20);
    run();
    ASSERT_EQ(b_.batch.vertex_count, 16);
    ASSERT_EQ(b_.batch.index_count, 54);
    EXPECT_NEAR(v(1).x, c.left_column, 1e-4) << c.width;
    EXPECT_NEAR(v(2).x, c.right_column, 1e-4) << c.width;
    EXPECT_NEAR(v(4).y, 5, 1e-4);
    EXPECT_NEAR(v(1).u, 18 / 64.f, 1e-6);
    EXPECT_NEAR(v(8).v, 19 / 32.f, 1e-6);
  }
}

TEST_F(UiKinds, ThreeSliceCapsScaleWithTheHeight) {
  const sprite_t s = test_sprite();  // 40 x 20
  ui_three_slice(ui_, &s, 10, 30);
  place(0, 0, 100, 10);  // half the sprite's height: caps of 5
  run();
  ASSERT_EQ(b_.batch.vertex_count, 8);
  ASSERT_EQ(b_.batch.index_count, 18);
  EXPECT_NEAR(v(2).x, 5, 1e-4);
  EXPECT_NEAR(v(4).x, 95, 1e-4);
  EXPECT_NEAR(v(1).y, 10, 1e-4);
  EXPECT_EQ(v(0).z, 0);
  EXPECT_EQ(b_.index_list(), (std::vector<u16>{0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3, 4, 6, 5, 6, 7, 5}));
}

TEST_F(UiKinds, TextFormatsMeasuresAndAligns) {
  ui_text(ui_, 2, "%s %d", "AA", 1);
  const auto* d = (const ui_text_data_t*)ui_current(ui_)->data;
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->text, "AA 1");
  EXPECT_EQ(d->length, 4u);
  EXPECT_EQ(d->font, &font_.font);
  EXPECT_EQ(d->halign, UI_ALIGN_CENTRE);
  EXPECT_EQ(d->shadow_color, 0xFF000000u);
  // The element keeps its relative size until it is measured.
  EXPECT_EQ(ui_current(ui_)->flags & UI_FLAG_RELATIVE_WIDTH, UI_FLAG_RELATIVE_WIDTH);
  EXPECT_EQ(ui_text_width(ui_), 10 + 10 + 5 + 0);  // '1' is not in the font: the fallback glyph is empty
  EXPECT_EQ(ui_text_height(ui_), 12);
  EXPECT_EQ(ui_current(ui_)->flags & (UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT), 0u);

  // Aligned to the top left, the first line sits at the font's base.
  ui_text(ui_, 2, "A");
  place(50, 40, 100, 30);
  auto* top_left = (ui_text_data_t*)ui_current(ui_)->data;
  top_left->halign = top_left->valign = UI_ALIGN_START;
  // Centred both ways (the default): the glyph's extent is centred in the box.
  ui_text(ui_, 2, "A");
  place(50, 40, 100, 30);
  run();
  ASSERT_EQ(list_->count, 3u);
  EXPECT_EQ(render_key_texture(list_->keys[1]), 7u);
  const i32 first = b_.batch.vertex_count - 8;
  EXPECT_NEAR(v(first).x, 50, 1e-4);
  EXPECT_NEAR(v(first).y, 40 + 2 + 9, 1e-4);
  EXPECT_NEAR(v(first + 4).x, 50 + (100 - 10) / 2.f, 1e-4);
  EXPECT_NEAR(v(first + 4).y, 40 + (30 - 8) / 2.f, 1e-4);
}

TEST_F(UiKinds, TextShadowIsPremultipliedAtItsOwnDepth) {
  ui_text(ui_, 2, "A");
  ui_current(ui_)->layer = 4;
  auto* d = (ui_text_data_t*)ui_current(ui_)->data;
  d->shadow_offset = {1, 1};
  d->shadow_color = 0x80FF8040;
  d->shadow_layer_offset = 0xFFFF;  // wraps to layer 3
  run();
  ASSERT_EQ(list_->count, 2u);
  EXPECT_EQ(key_depth(1), 3u);
  EXPECT_EQ(v(4).colour, 0x80804020u);  // red, green and blue times 128 / 255
  EXPECT_NEAR(v(4).x, v(0).x + 1, 1e-4);
}

// A video that records the parameters of its draws.
struct fake_video_t {
  video_t head = {};
  std::vector<video_draw_params_t> draws;
};
void fake_video_draw(video_t* video, const video_draw_params_t* params) {
  ((fake_video_t*)video)->draws.push_back(*params);
}

TEST_F(UiKinds, VideoElementsDrawTheirVideoOverTheUnrotatedRectangle) {
  fake_video_t video;
  video.head.ops.draw = fake_video_draw;
  ui_video(ui_, &video.head);
  place(10, 20, 40, 30);
  ui_element_t* e = ui_current(ui_);
  e->rotation = 1;  // not applied
  e->layer = 6;
  e->color = 0x80FFFFFF;
  auto* d = (ui_video_data_t*)e->data;
  EXPECT_EQ(e->kind, UI_KIND_VIDEO3);
  EXPECT_EQ(d->uv[3].x, 1);
  d->uv[1] = {0.5f, 0};  // corner and texture coordinate alike
  ui_video(ui_, nullptr);  // no video: nothing drawn
  ui_end(ui_);
  ui_draw(ui_);
  ASSERT_EQ(video.draws.size(), 1u);
  const video_draw_params_t& p = video.draws[0];
  EXPECT_EQ(p.list, list_);
  EXPECT_EQ(p.depth, 6u);
  EXPECT_EQ(p.material, -1);  // no "video" material in this renderer
  EXPECT_NEAR(p.alpha, 128 / 255.f, 1e-6);
  const ui_transform_t& t = ui_->transforms[1];
  EXPECT_NEAR(p.corners[0].x, t.position.x, 1e-4);
  EXPECT_NEAR(p.corners[1].x, t.position.x + 20, 1e-4);
  EXPECT_EQ(p.corners[1].u, 0.5f);
  EXPECT_NEAR(p.corners[3].y, t.position.y + 30, 1e-4);
  EXPECT_EQ(p.corners[3].colour, 0x80FFFFFFu);
  EXPECT_EQ(p.corners[2].z, 1);
}

TEST_F(UiKinds, ElementsWithoutDataDrawNothing) {
  ui_sprite(ui_, nullptr);
  EXPECT_EQ(ui_current(ui_)->data, nullptr);
  ui_text(ui_, 99, "no font");
  ui_->renderer = nullptr;  // no offscreen pass without a renderer
  ui_canvas(ui_, {16.5f, 16});
  EXPECT_EQ(ui_current(ui_)->size.x, 16);
  EXPECT_EQ(((const ui_canvas_data_t*)ui_current(ui_)->data)->list, nullptr);
  run();
  EXPECT_EQ(list_->count, 0u);
}

TEST_F(UiKinds, ConstructorsOfRefusedElementsTakeNoData) {
  ui_ctx_desc_t desc = {};
  desc.render_queue = list_;
  desc.size = {10, 10};
  desc.capacity = 2;
  ui_ctx_t* small = ui_create(&desc);
  ui_begin(small);
  ui_rect(small, 0xFFFFFFFF);
  testing::internal::CaptureStderr();
  ui_rect(small, 0xFFFFFFFF);  // refused
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(small->current, 2);
  EXPECT_EQ(ui_current(small)->data, nullptr);
  EXPECT_EQ(small->data_used, 120u);
  ui_end(small);
  ui_draw(small);
  EXPECT_EQ(list_->count, 1u);
  allocator_free(nullptr, small);
}

}  // namespace
