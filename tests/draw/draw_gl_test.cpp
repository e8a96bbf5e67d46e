// The draw calls drawing real pictures the way the game draws them: a sprite
// bank and a bitmap font packed with the engine's sprite shader into an
// archive, numbered queues, targets and views of the draw module, the frame
// hook sorting the queues and a composition running them, rendered through
// OpenGL on Mesa's llvmpipe (SDL's offscreen driver) and read back pixel by
// pixel. One picture per family of calls.
#include <gtest/gtest.h>
#include <SDL.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/sprite_writer.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "picture_fixture.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "text/font.h"
#include "gl_test_window.h"

namespace {

u32 rgba(u32 r, u32 g, u32 b, u32 a = 255) { return color_rgba(r, g, b, a); }

// A square picture of the four quadrants, rows top to bottom.
struct quadrants_t {
  u32 top_left, top_right, bottom_left, bottom_right;
};
void expect_quadrants(const picture_t& p, i32 x, i32 y, i32 size, quadrants_t q) {
  const i32 h = size / 2;
  expect_area(p, x, y, x + h, y + h, q.top_left);
  expect_area(p, x + h, y, x + size, y + h, q.top_right);
  expect_area(p, x, y + h, x + h, y + size, q.bottom_left);
  expect_area(p, x + h, y + h, x + size, y + size, q.bottom_right);
}
const quadrants_t UPRIGHT = {RED, GREEN, BLUE, WHITE};

// ---- the assets -------------------------------------------------------------------------

std::vector<u8> solid(u32 w, u32 h, u32 colour) {
  std::vector<u8> pixels((size_t)w * h * 4);
  for (size_t i = 0; i < (size_t)w * h; ++i) memcpy(&pixels[i * 4], &colour, 4);
  return pixels;
}

// "quad": 8 x 8 in four quadrants, red, green / blue, white. "trim": a 6 x 6
// yellow block at (4, 6) of a clear 16 x 16 image, stored trimmed.
// "gradient_1x256": white whose alpha runs from 0 at the top to 255 at the bottom.
void write_sprites(const std::string& path) {
  std::vector<u8> quad(8 * 8 * 4);
  for (u32 y = 0; y < 8; ++y) {
    for (u32 x = 0; x < 8; ++x) {
      const u32 c = y < 4 ? (x < 4 ? RED : GREEN) : (x < 4 ? BLUE : WHITE);
      memcpy(&quad[(y * 8 + x) * 4], &c, 4);
    }
  }
  std::vector<u8> trim = solid(16, 16, 0);
  for (u32 y = 6; y < 12; ++y) {
    for (u32 x = 4; x < 10; ++x) memcpy(&trim[(y * 16 + x) * 4], &YELLOW, 4);
  }
  std::vector<u8> gradient(256 * 4);
  for (u32 y = 0; y < 256; ++y) {
    const u32 c = rgba(255, 255, 255, y);
    memcpy(&gradient[y * 4], &c, 4);
  }
  const sprite_source_t sources[] = {{"quad", 8, 8, quad.data()},
                                     {"trim", 16, 16, trim.data(), true},
                                     {"gradient_1x256", 1, 256, gradient.data()}};
  std::vector<u8> file;
  ASSERT_TRUE(sprite_writer_write(sources, 3, 256, &file, nullptr));
  ASSERT_TRUE(file_out_write(path.c_str(), file));
}

enum : u32 { BANK = 2, FONT = 3, QUEUES = 7 };
enum : u16 { MAT_NONE = 0, MAT_ALPHA = 1 };

std::function<void()> s_compose;
void call_compose() { s_compose(); }

}  // namespace

class DrawGl : public PictureFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_assets());
    const font_writer_desc_t font = block_font_desc();
    ASSERT_NO_FATAL_FAILURE(write_font_files(asset_dir("fonts"), "blocks", font, solid_glyph_page(font, 0x00FFFFFF)));
    ASSERT_NO_FATAL_FAILURE(write_sprites(asset_dir("sprites") + "/test.sprite"));
    ASSERT_NO_FATAL_FAILURE(mount_assets());
    ASSERT_NO_FATAL_FAILURE(start_renderer());
    // Materials 0-3 as the draw calls name them; the capsule's material 3 blends.
    ASSERT_NO_FATAL_FAILURE(add_materials({{"none", 0, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA},
                                           {"alpha", 1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA}},
                                          {{"sprite_none", {"sprite", "none"}},
                                           {"sprite_alpha", {"sprite", "alpha"}},
                                           {"sprite_premultiply", {"sprite", "alpha"}},
                                           {"sprite_add", {"sprite", "alpha"}}}));
    sprite_file_desc_t desc = {"sprites/test.sprite", nullptr, 0, r_->samplers[2]};
    r_->sprite_banks[BANK] = sprite_file_load(&desc);
    ASSERT_NE(r_->sprite_banks[BANK], nullptr);
    r_->fonts[FONT] = load_font("fonts/blocks.fnt");
    ASSERT_NE(r_->fonts[FONT], nullptr);

    draw_init(r_);
    r_->frame_hook = draw_frame_hook;
    draw_set_compose(call_compose);
    for (u32 k = 0; k < QUEUES; ++k) render_queue_create(k, 1024, 256 * 1024, lists_);
    view_set_camera(0, PICTURE_SIZE / 2, PICTURE_SIZE / 2, PICTURE_SIZE, PICTURE_SIZE, 1, 0);
    view_set_viewport(0, 0, 0, PICTURE_SIZE, PICTURE_SIZE);
    view_desc_t* v = &r_->views[0].desc;
    v->rect[0] = v->rect[1] = 0, v->rect[2] = v->rect[3] = PICTURE_SIZE;
    v->clear_flags = GFX_CLEAR_COLOR;
    v->clear_colour = BLACK;
    v->framebuffer = 0;
    // Every queue in number order through view 0.
    s_compose = [this] {
      render2d_set_view(r_, &r_->views[0].desc, 0);
      for (u32 k = 0; k < QUEUES; ++k) render2d_execute_list(r_, render_queue_get(k), 0);
    };
  }

  void TearDown() override {
    if (r_) {
      sprite_file_free(r_->sprite_banks[BANK]);
      for (u32 i = 0; i < r_->list_count; ++i) render_list_destroy(r_->lists[i]);
    }
    PictureFixture::TearDown();
    memset(&s_draw, 0, sizeof s_draw);
  }

  // Submits one frame (the hook sorts and composes) and reads the picture back.
  picture_t frame() {
    picture_t p = read_frame();
    render2d_reset_lists(r_);
    return p;
  }

  i32 sprite_index(const char* name) { return (i32)sprite_bank_find(BANK, name); }
  const sprite_t* sprite(const char* name) { return sprite_lookup(BANK, sprite_index(name)); }

  render_list_t* lists_[16] = {};
};

TEST_F(DrawGl, SpritesTurnScaleAndMirrorAboutTheirPivots) {
  const sprite_t* quad = sprite("quad");
  ASSERT_NE(quad, nullptr);
  ASSERT_EQ(sprite("trim")->origin_x, 4);
  const i32 trim = sprite_index("trim");
  draw_sprite(1, quad, MAT_ALPHA, 0, 4, 4, 0, 0, 0, 1, 1, 0, 0, WHITE);
  draw_sprite(1, quad, MAT_ALPHA, 0, 24, 8, 4, 4, 90, 1, 1, 0, 0, WHITE);  // clockwise about its centre
  draw_sprite_simple(1, quad, MAT_ALPHA, 0, 48, 4, 0, 1, 1, 1, WHITE);   // mirrored about x = 48
  draw_sprite_centered(1, quad, MAT_ALPHA, 0, 12, 32, 0, 2, 2, 0, 1, WHITE);  // twice the size, upside down
  draw_bank_sprite(1, BANK, trim, MAT_ALPHA, 0, 40, 30, 0, 0, 0, 1, 1, 0, 0, WHITE);
  draw_sprite_pivot_norm(1, quad, MAT_ALPHA, 0, 60, 60, 1, 1, 0, 1, 1, 0, 0, WHITE);  // bottom-right on (60, 60)
  draw_bank_sprite_centered(1, BANK, sprite_index("quad"), MAT_ALPHA, 0, 32, 20, 180, 1, 1, 0, 0, WHITE);
  draw_bank_sprite_rq3(BANK, sprite_index("quad"), 0, 4, 52, 0, 1, 1, 0, 0, rgba(255, 255, 255, 255));
  draw_sprite_sized_rq6(quad, 24, 48, -16, 8, WHITE);
  picture_t p = frame();

  expect_quadrants(p, 4, 4, 8, UPRIGHT);
  expect_quadrants(p, 20, 4, 8, {BLUE, RED, WHITE, GREEN});
  expect_quadrants(p, 40, 4, 8, {GREEN, RED, WHITE, BLUE});
  expect_quadrants(p, 4, 24, 16, {BLUE, WHITE, RED, GREEN});
  // The trimmed block keeps its place in the source image.
  expect_area(p, 44, 36, 50, 42, YELLOW);
  expect_area(p, 40, 30, 44, 42, BLACK);
  expect_area(p, 44, 30, 50, 36, BLACK);
  expect_quadrants(p, 52, 52, 8, UPRIGHT);
  expect_quadrants(p, 28, 16, 8, {WHITE, BLUE, GREEN, RED});  // half a turn
  expect_quadrants(p, 4, 52, 8, UPRIGHT);
  // Stretched to 16 x 8.
  expect_area(p, 24, 48, 32, 52, RED);
  expect_area(p, 32, 48, 40, 52, GREEN);
  expect_area(p, 24, 52, 32, 56, BLUE);
  expect_area(p, 32, 52, 40, 56, WHITE);
}

TEST_F(DrawGl, QuadsMapTheAtlasCropAndMirror) {
  const sprite_t* quad = sprite("quad");
  const vertex2d_t square[4] = {{4, 4, 0, 0, 0, 0}, {20, 4, 0, 1, 0, 0}, {20, 20, 0, 1, 1, 0}, {4, 20, 0, 0, 1, 0}};
  draw_sprite_corners(1, BANK, sprite_index("quad"), MAT_ALPHA, 0, square, 4, WHITE);
  const vertex2d_t bar[4] = {{24, 4, 0, 0, 0, 0}, {40, 4, 0, 0, 0, 0}, {40, 12, 0, 0, 0, 0}, {24, 12, 0, 0, 0, 0}};
  draw_quad_corners(1, MAT_ALPHA, 0, bar, 4, GREEN);
  draw_quad_corners(1, MAT_ALPHA, 0, bar, 3, RED);  // count 3: nothing
  // The right half at twice the size: green over white.
  draw_sprite_crop(1, quad, MAT_ALPHA, 0, 40, 4, {0.5f, 0}, {1, 1}, 2, 2, WHITE);
  // The left half mirrored about x = 12: red over blue on [12, 20).
  draw_sprite_crop_ex(1, quad, MAT_ALPHA, 0, 4, 24, 8, {0, 0}, {0.5f, 1}, 2, 2, 1, WHITE);
  // A triangle as a quad whose first two corners are equal.
  const vertex2d_t triangle[4] = {
      {24, 24, 0, 0, 0, YELLOW}, {24, 24, 0, 0, 0, YELLOW}, {40, 24, 0, 0, 0, YELLOW}, {24, 40, 0, 0, 0, YELLOW}};
  draw_quad_vertices(1, MAT_ALPHA, 0, triangle);
  // Each vertex keeps its own colour, which tints the texture: red keeps red and white.
  const vertex2d_t tinted[4] = {
      {44, 24, 0, 0, 0, RED}, {60, 24, 0, 1, 0, RED}, {60, 40, 0, 1, 1, RED}, {44, 40, 0, 0, 1, RED}};
  draw_sprite_vertices(1, quad, MAT_ALPHA, 0, tinted);
  picture_t p = frame();

  expect_quadrants(p, 4, 4, 16, UPRIGHT);
  expect_area(p, 24, 4, 40, 12, GREEN);
  expect_area(p, 48, 4, 56, 12, GREEN);
  expect_area(p, 48, 12, 56, 20, WHITE);
  expect_area(p, 40, 4, 48, 20, BLACK);
  expect_area(p, 12, 24, 20, 32, RED);
  expect_area(p, 12, 32, 20, 40, BLUE);
  expect_area(p, 4, 24, 12, 40, BLACK);
  expect_area(p, 24, 24, 30, 28, YELLOW);
  expect_area(p, 34, 34, 40, 40, BLACK);
  expect_quadrants(p, 44, 24, 16, {RED, BLACK, BLACK, RED});
}

TEST_F(DrawGl, LinesAndRectangles) {
  draw_line(1, MAT_NONE, 0, 0, 4, 64, 4, 4, BLUE);
  draw_line_vec2(1, 0, {40, 10}, {40, 60}, 2, GREEN);
  draw_rect_outline(1, MAT_NONE, 0, 4, 12, 24, 24, 0, RED);
  draw_rect_outline_centered(1, MAT_NONE, 0, 16, 50, 8, 8, 1, WHITE);
  picture_t p = frame();

  expect_area(p, 0, 2, PICTURE_SIZE, 6, BLUE);
  expect_area(p, 0, 6, 3, 10, BLACK);
  expect_area(p, 39, 10, 41, 60, GREEN);
  expect_area(p, 4, 11, 28, 13, RED);   // top edge, 2 wide about y = 12
  expect_area(p, 4, 35, 28, 37, RED);   // bottom about y = 36
  expect_area(p, 3, 12, 5, 36, RED);    // left about x = 4
  expect_area(p, 27, 12, 29, 36, RED);  // right about x = 28
  expect_area(p, 6, 14, 26, 34, BLACK);
  expect_area(p, 12, 46, 20, 54, WHITE);
  expect_area(p, 12, 54, 20, 58, BLACK);
}

TEST_F(DrawGl, TextIsAlignedInItsBoxAndSpansItsMeasuredWidth) {
  const char* line = "AiA A";
  const i32 width = font_measure_text_by_index(FONT, line);
  ASSERT_EQ(width, 24);
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = FONT;
  t.text = line;
  t.position = {5, 4};
  t.snap = 1;
  draw_text(1, MAT_ALPHA, 0, &t);
  t.position = {0, 20};
  t.box = {PICTURE_SIZE, 10};
  t.halign = RENDER_ALIGN_CENTRE;
  t.colour = GREEN;
  draw_text(1, MAT_ALPHA, 0, &t);
  // Wrapped at 14: "AiA" and "A" on two lines, right-aligned in a box 40 wide.
  t.position = {0, 36};
  t.box = {40, 20};
  t.halign = RENDER_ALIGN_END;
  t.wrap_width = 14;
  t.colour = RED;
  draw_text(1, MAT_ALPHA, 0, &t);
  t.font = 9;  // an empty slot draws nothing
  t.position = {0, 56};
  draw_text(1, MAT_ALPHA, 0, &t);
  picture_t p = frame();

  expect_area(p, 5, 4, 11, 12, WHITE);   // 'A'
  expect_area(p, 11, 4, 13, 12, WHITE);  // 'i'
  expect_area(p, 19, 4, 23, 12, BLACK);  // the space
  expect_area(p, 23, 4, 29, 12, WHITE);
  expect_area(p, 29, 4, 40, 12, BLACK);
  expect_area(p, 0, 4, 5, 12, BLACK);
  const i32 centred = (PICTURE_SIZE - width) / 2;
  expect_area(p, centred, 20, centred + 6, 28, GREEN);
  expect_area(p, centred - 2, 20, centred, 28, BLACK);
  expect_area(p, centred + width, 20, centred + width + 2, 28, BLACK);
  expect_area(p, 26, 36, 40, 44, RED);  // "AiA" ends at the box's right edge
  expect_area(p, 34, 46, 40, 54, RED);  // "A" on the next line
  expect_area(p, 20, 36, 26, 56, BLACK);
  expect_area(p, 0, 56, PICTURE_SIZE, PICTURE_SIZE, BLACK);
}

TEST_F(DrawGl, ShapesRingsPolygonsArcsAndCapsules) {
  // A hexagon ring about (16, 16): outer radius 12, inner 8, a soft outer edge of 3.
  draw_polygon_ring(1, MAT_ALPHA, 0, 16, 16, 10, 6, 4, RED, RED, 3, 0);
  draw_polygon_filled(1, MAT_ALPHA, 0, 48, 16, 10, 4, GREEN);  // a square, corners on the diagonals
  draw_arc(1, 0, 16, 48, 4, 0, 90, 8, 10, 1, BLUE, BLUE);     // the lower right quarter (y down)
  draw_capsule(0, 0, 0, 36, 40, 60, 40, 6, WHITE, 0, 0, 0);
  draw_capsule(0, 0, 0, 36, 56, 60, 56, 2, WHITE, 4, 0, 0);  // three dashes of 4 with gaps of 4
  draw_capsule(0, 0, 0, 36, 30, 60, 30, 2, WHITE, 0, 4, WHITE);
  picture_t p = frame();

  expect_area(p, 13, 13, 20, 20, BLACK);  // the hole
  expect_area(p, 14, 7, 19, 9, RED);      // the band under the level top edge
  expect_area(p, 4, 15, 6, 17, RED);      // the left corner's band
  expect_area(p, 15, 0, 18, 2, BLACK);
  // The soft edge above the top edge: neither the ring's red nor untouched.
  const u32 soft = p.at(16, 4);
  EXPECT_GT(color_channel(soft, 0), 40u) << describe_color(soft);
  EXPECT_LT(color_channel(soft, 0), 230u) << describe_color(soft);
  EXPECT_EQ(color_channel(soft, 1), 0u);

  expect_area(p, 42, 10, 55, 23, GREEN);
  expect_area(p, 36, 4, 40, 8, BLACK);
  expect_area(p, 32, 15, 40, 17, BLACK);  // between the ring's soft edge and the square

  expect_area(p, 22, 52, 24, 54, BLUE);  // 45 degrees, radius about 9
  expect_area(p, 8, 52, 10, 54, BLACK);  // the lower left quarter
  expect_area(p, 22, 42, 24, 44, BLACK);  // the upper right
  expect_area(p, 16, 48, 18, 50, BLACK);  // inside the inner radius

  expect_area(p, 36, 37, 60, 43, WHITE);
  expect_area(p, 36, 44, 60, 46, BLACK);
  expect_area(p, 36, 55, 40, 57, WHITE);
  expect_area(p, 40, 55, 44, 57, BLACK);
  expect_area(p, 44, 55, 48, 57, WHITE);
  expect_area(p, 52, 55, 56, 57, WHITE);
  expect_area(p, 56, 55, 64, 57, BLACK);
  // The bordered capsule fades from its body outwards.
  expect_area(p, 36, 29, 60, 31, WHITE);
  const u32 inner = p.at(48, 31), outer = p.at(48, 33);
  EXPECT_GT(color_channel(inner, 0), color_channel(outer, 0)) << describe_color(inner) << " " << describe_color(outer);
  EXPECT_GT(color_channel(outer, 0), 20u) << describe_color(outer);
  EXPECT_EQ(p.at(48, 35), BLACK);
}

TEST_F(DrawGl, RawVerticesAndLineGradientsShadeBetweenTheirColours) {
  const vertex2d_t quad[4] = {
      {4, 4, 0, 0, 0, RED}, {60, 4, 0, 0, 0, BLUE}, {60, 20, 0, 0, 0, BLUE}, {4, 20, 0, 0, 0, RED}};
  draw_quad_vertices(1, MAT_NONE, 0, quad);
  auto* c = (line_gradient_cmd_t*)render_list_push(render_queue_get(2), render2d_exec_line_gradient,
                                                   render_cmd_size<line_gradient_cmd_t>(), render_key_make(0, 0, 0, 0));
  ASSERT_NE(c, nullptr);
  *c = {{4, 40}, {60, 40}, 6, 0, RED, GREEN};
  ASSERT_EQ(render_cmd_size<line_gradient_cmd_t>(), 40u);
  auto* none = (line_gradient_cmd_t*)render_list_push(render_queue_get(2), render2d_exec_line_gradient,
                                                      render_cmd_size<line_gradient_cmd_t>(),
                                                      render_key_make(0, 0, 0, 0));
  *none = {{30, 55}, {30, 55}, 6, 0, WHITE, WHITE};  // no length: nothing
  picture_t p = frame();

  const u32 left = p.at(5, 12), middle = p.at(32, 12), right = p.at(58, 12);
  EXPECT_GT(color_channel(left, 0), 240u) << describe_color(left);
  EXPECT_LT(color_channel(left, 2), 15u) << describe_color(left);
  EXPECT_GT(color_channel(right, 2), 240u) << describe_color(right);
  EXPECT_NEAR((f64)color_channel(middle, 0), 127, 12) << describe_color(middle);
  EXPECT_NEAR((f64)color_channel(middle, 2), 127, 12) << describe_color(middle);
  expect_area(p, 0, 21, PICTURE_SIZE, 36, BLACK);

  const u32 a = p.at(5, 40), mid = p.at(32, 40), b = p.at(58, 40);
  EXPECT_GT(color_channel(a, 0), 240u) << describe_color(a);
  EXPECT_GT(color_channel(b, 1), 240u) << describe_color(b);
  EXPECT_NEAR((f64)color_channel(mid, 0), 127, 12) << describe_color(mid);
  EXPECT_NEAR((f64)color_channel(mid, 1), 127, 12) << describe_color(mid);
  // 6 wide: rows 37 to 42.
  EXPECT_NE(p.at(30, 37), BLACK);
  EXPECT_NE(p.at(30, 42), BLACK);
  EXPECT_EQ(p.at(30, 36), BLACK);
  EXPECT_EQ(p.at(30, 43), BLACK);
  expect_area(p, 0, 50, PICTURE_SIZE, PICTURE_SIZE, BLACK);
}

TEST_F(DrawGl, RenderTargetsAreDrawnBackUprightWholeAndStretched) {
  render_target_create(1, PICTURE_SIZE, PICTURE_SIZE);
  render_target_set_sampler(1, 2);
  const u16 target = render_target_framebuffer(1);
  ASSERT_NE(target, (u16)GFX_NONE);
  view_set_camera(1, PICTURE_SIZE / 2, PICTURE_SIZE / 2, PICTURE_SIZE, PICTURE_SIZE, 1, 0);
  view_set_viewport(1, 0, 0, PICTURE_SIZE, PICTURE_SIZE);
  view_desc_t* v = &r_->views[1].desc;
  v->rect[0] = v->rect[1] = 0, v->rect[2] = v->rect[3] = PICTURE_SIZE;
  v->clear_flags = GFX_CLEAR_COLOR;
  v->clear_colour = BLACK;
  v->framebuffer = target;
  // Queue 1 into target 1; queue 0 shows the target whole and a quarter-size copy.
  s_compose = [this] {
    render2d_set_view(r_, &r_->views[1].desc, 1);
    render2d_execute_list(r_, render_queue_get(1), 1);
    render2d_set_view(r_, &r_->views[0].desc, 0);
    render2d_execute_list(r_, render_queue_get(0), 0);
  };
  draw_rect_outline(1, MAT_NONE, 0, 8, 4, 16, 8, 1, RED);  // the top of the target
  draw_rect_outline(1, MAT_NONE, 0, 8, 40, 16, 16, 1, GREEN);
  draw_render_target(0, MAT_ALPHA, 11, 1, WHITE);  // deeper than the copy's 10: drawn first
  draw_render_target_rect(40, 0, 16, 16, WHITE);
  picture_t p = frame();

  expect_area(p, 8, 4, 24, 12, RED);
  expect_area(p, 8, 40, 24, 56, GREEN);
  expect_area(p, 8, 12, 24, 40, BLACK);
  expect_area(p, 42, 1, 46, 3, RED);  // a quarter: (8, 4)-(24, 12) becomes (42, 1)-(46, 3)
  expect_area(p, 42, 10, 46, 14, GREEN);
  expect_area(p, 47, 4, 56, 10, BLACK);
}

TEST(DrawWindow, ClientSizeMouseScalingAndTheCursor) {
  ASSERT_TRUE(gl_test_window());
  draw_init(nullptr);
  ASSERT_EQ(s_draw.startup_client_width, 1280u);
  ASSERT_EQ(s_draw.startup_client_height, 720u);
  ASSERT_EQ(s_platform.window_mode, (u32)PLATFORM_WINDOWED);
  window_set_client_size(640, 360);
  EXPECT_EQ(s_draw.client_width, 640u);
  EXPECT_EQ(s_draw.client_height, 360u);
  draw_tick_update(101, 50);
  EXPECT_EQ(s_draw.mouse_x, 101);
  EXPECT_EQ(mouse_get_x(), 202);
  EXPECT_EQ(mouse_get_y(), 100);
  // Out of windowed mode the window keeps its size; the cached size is still read again.
  s_platform.window_mode = PLATFORM_FULLSCREEN;
  s_draw.client_width = 0;
  window_set_client_size(320, 180);
  EXPECT_EQ(s_draw.client_width, 640u);
  s_platform.window_mode = PLATFORM_WINDOWED;
  window_set_client_size(1280, 720);
  EXPECT_EQ(s_draw.client_width, 1280u);
  memset(&s_draw, 0, sizeof s_draw);

  for (u8 show : {0, 0, 1, 1, 0}) {
    platform_show_cursor(show);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), show ? SDL_ENABLE : SDL_DISABLE);
  }
  platform_show_cursor(1);
}
