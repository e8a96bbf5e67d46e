// Pictures of every element kind, drawn from element trees built in code
// through the engine's sprite shader on Mesa's llvmpipe (SDL's offscreen
// driver) and read back pixel by pixel: groups and quads, canvases, text,
// sprites, tiled quads, three- and nine-slices.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/allocator.h"
#include "gfx/gfx.h"
#include "picture_fixture.h"
#include "render2d/render2d.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "ui_picture.h"

namespace {

// The atlas, 32 x 16, transparent black where nothing is drawn:
//  (0, 0) 8 x 8 "arrow": left half red, right half green;
//  (8, 0) 12 x 12 "frame": 4-pixel corners red, top and bottom edges green,
//         left and right edges yellow, the centre blue;
//  (20, 0) 12 x 4 "bar": 4 columns each of red, green and blue.
const i32 ATLAS_W = 32, ATLAS_H = 16;

u32 atlas_texel(i32 x, i32 y) {
  if (x < 8 && y < 8) return x < 4 ? RED : GREEN;
  if (x >= 8 && x < 20 && y < 12) {
    const bool edge_x = x - 8 < 4 || x - 8 >= 8, edge_y = y < 4 || y >= 8;
    return edge_x && edge_y ? RED : edge_y ? GREEN : edge_x ? YELLOW : BLUE;
  }
  if (x >= 20 && y < 4) return (x - 20) < 4 ? RED : (x - 20) < 8 ? GREEN : BLUE;
  return 0;
}

// The 4 x 4 "tile", its own texture: top half red then green, bottom half blue then yellow.
u32 tile_texel(i32 x, i32 y) { return y < 2 ? (x < 2 ? RED : GREEN) : (x < 2 ? BLUE : YELLOW); }

// The block font on a transparent black page, its base 2.
const i32 FONT_BASE = 2;

sprite_t make_sprite(u16 texture, i32 x, i32 y, i32 w, i32 h, i32 atlas_w, i32 atlas_h) {
  sprite_t s = {};
  s.x = x, s.y = y, s.width = w, s.height = h;
  s.source_width = w, s.source_height = h;
  s.atlas_width = atlas_w, s.atlas_height = atlas_h;
  s.texture = texture;
  return s;
}

}  // namespace

class UiKindsGl : public PictureFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_assets());
    const font_writer_desc_t font = block_font_desc(FONT_BASE);
    ASSERT_NO_FATAL_FAILURE(write_font_files(asset_dir("fonts"), "blocks", font, solid_glyph_page(font, 0)));
    ASSERT_NO_FATAL_FAILURE(mount_assets());
    ASSERT_NO_FATAL_FAILURE(start_renderer());
    // Material 0 is the canvases' material; the other kinds look up "sprite_premultiply".
    ASSERT_NO_FATAL_FAILURE(add_materials(
        {{"none", 0, GFX_BLEND_ONE, GFX_BLEND_ZERO}, {"premultiply", 1, GFX_BLEND_ONE, GFX_BLEND_INV_SRC_ALPHA}},
        {{"sprite_none", {"sprite", "none"}}, {"sprite_premultiply", {"sprite", "premultiply"}}}));
    font_ = load_font("fonts/blocks.fnt");
    ASSERT_NE(font_, nullptr);
    r_->fonts[1] = font_;

    atlas_ = make_texture(ATLAS_W, ATLAS_H, atlas_texel);
    tile_ = make_texture(4, 4, tile_texel);
    list_ = render_list_create(1024, 1 << 18, nullptr);
    ui_ = ui_create_for_picture(r_, list_);
    ASSERT_NE(ui_, nullptr);
  }

  void TearDown() override {
    allocator_free(nullptr, ui_);
    if (list_) render_list_destroy(list_);
    PictureFixture::TearDown();
  }

  u16 make_texture(i32 w, i32 h, u32 (*texel)(i32, i32)) {
    gfx_blob_t* blob = gfx_blob_alloc((u32)(w * h * 4));
    u32* pixels = (u32*)blob->data;
    for (i32 y = 0; y < h; ++y) {
      for (i32 x = 0; x < w; ++x) pixels[y * w + x] = texel(x, y);
    }
    return gfx_create_texture((u32)w, (u32)h, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, r_->samplers[2], blob);
  }

  // An element of absolute size at (x, y) in its parent.
  ui_element_t* place(f32 x, f32 y, f32 w, f32 h) {
    ui_element_t* e = ui_current(ui_);
    e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
    e->size = {w, h};
    e->position = {x, y};
    return e;
  }

  // Ends the tree, draws it, and renders the list through a camera on the
  // back buffer's top-left corner, cleared opaque black.
  picture_t frame() {
    ui_end(ui_);
    ui_draw(ui_);
    picture_t p = draw_list(list_);
    render2d_reset_lists(r_);
    return p;
  }

  font_t* font_ = nullptr;
  u16 atlas_ = 0, tile_ = 0;
  render_list_t* list_ = nullptr;
  ui_ctx_t* ui_ = nullptr;
};

TEST_F(UiKindsGl, GroupsLayOutQuadsInLayersWithBorders) {
  ui_begin(ui_);
  ui_push(ui_, "panel", UI_KIND_GROUP);
  place(8, 8, 32, 16);
  ui_children_begin(ui_);
  {
    ui_rect(ui_, BLUE);  // the whole group, one layer behind the halves
    ui_current(ui_)->layer = 1;
    ui_rect(ui_, RED);  // the left half
    ui_current(ui_)->size = {0.5f, 1};
    ui_rect(ui_, GREEN);  // the right half of the lower half
    ui_element_t* e = ui_current(ui_);
    e->size = {0.5f, 0.5f};
    e->align = e->anchor = {1, 1};
  }
  ui_children_end(ui_);
  // A white square with a yellow frame 2 pixels wide outside it.
  ui_rect(ui_, WHITE);
  place(48, 8, 8, 8);
  auto* d = (ui_quad_data_t*)ui_current(ui_)->data;
  d->border_color = YELLOW;
  d->border_thickness = 2;
  d->border_offset = UI_BORDER_OUTSIDE;
  // A 16 x 4 bar turned a quarter about its centre (16, 48): 4 x 16 upright.
  ui_rect(ui_, GREEN);
  place(8, 46, 16, 4)->rotation = 1.5707963f;
  const picture_t p = frame();

  expect_area(p, 8, 8, 24, 24, RED);
  expect_area(p, 24, 8, 40, 16, BLUE);
  expect_area(p, 24, 16, 40, 24, GREEN);
  expect_area(p, 0, 0, 64, 8, BLACK, {46, 6, 58, 8});
  expect_area(p, 48, 8, 56, 16, WHITE);
  expect_area(p, 46, 6, 58, 8, YELLOW);
  expect_area(p, 46, 16, 58, 18, YELLOW);
  expect_area(p, 46, 8, 48, 16, YELLOW);
  expect_area(p, 56, 8, 58, 16, YELLOW);
  expect_area(p, 14, 40, 18, 56, GREEN);
  expect_area(p, 8, 46, 14, 50, BLACK);
  expect_area(p, 18, 46, 24, 50, BLACK);
}

TEST_F(UiKindsGl, CanvasDrawsItsChildrenThroughItsOffscreenPass) {
  ui_begin(ui_);
  ui_canvas(ui_, {32, 32});
  ui_element_t* canvas = ui_current(ui_);
  canvas->position = {24, 16};
  EXPECT_EQ(canvas->size.x, 32);
  const auto* d = (const ui_canvas_data_t*)canvas->data;
  ASSERT_NE(d->list, nullptr);
  EXPECT_EQ(ui_->next_canvas_view, 13u);
  ui_children_begin(ui_);
  {
    // Recorded into the canvas's pass: an 8 x 4 red bar at the canvas's top
    // left, and a green square reaching past its right edge (clipped).
    ui_rect(ui_, RED);
    ui_element_t* e = place(2, 2, 8, 4);
    e->render_queue = d->list;
    e->flags |= UI_FLAG_OWN_RENDER_QUEUE;
    ui_rect(ui_, GREEN);
    e = place(28, 20, 8, 8);
    e->render_queue = d->list;
    e->flags |= UI_FLAG_OWN_RENDER_QUEUE;
  }
  ui_children_end(ui_);
  // A second canvas, 8 x 8 scaled twice about its corner, with a 4 x 2 blue
  // bar at its top left: 8 x 4 on screen, recorded through the next view.
  ui_canvas(ui_, {8, 8});
  canvas = ui_current(ui_);
  canvas->position = {0, 40};
  canvas->scale = {2, 2};
  canvas->origin = {0, 0};
  const auto* d2 = (const ui_canvas_data_t*)canvas->data;
  ASSERT_NE(d2->list, nullptr);
  EXPECT_EQ(ui_->next_canvas_view, 12u);
  ui_children_begin(ui_);
  ui_rect(ui_, BLUE);
  ui_element_t* bar = place(0, 0, 4, 2);
  bar->render_queue = d2->list;
  bar->flags |= UI_FLAG_OWN_RENDER_QUEUE;
  ui_children_end(ui_);
  const picture_t p = frame();
  // The target is magnified with its linear sampler: the bar's edges blend over one pixel.
  expect_area(p, 0, 40, 7, 43, BLUE);
  expect_area(p, 9, 40, 16, 56, 0);
  expect_area(p, 0, 45, 16, 56, 0);
  expect_area(p, 26, 18, 34, 22, RED);
  expect_area(p, 52, 36, 56, 44, GREEN);
  expect_area(p, 56, 36, 64, 44, BLACK);  // outside the canvas
  expect_area(p, 0, 0, 24, 40, BLACK);
  expect_area(p, 16, 40, 24, 64, BLACK);
  // Inside the canvas, beside its children: the pass's transparent clear.
  expect_area(p, 24, 24, 48, 34, 0);
}

TEST_F(UiKindsGl, TextAlignsInItsBox) {
  ui_begin(ui_);
  ui_text(ui_, 1, "AiA");
  place(4, 4, 56, 20);
  auto* d = (ui_text_data_t*)ui_current(ui_)->data;
  d->halign = d->valign = UI_ALIGN_START;
  ui_text(ui_, 1, "%s", "AiA");
  place(4, 30, 56, 20);  // centred both ways (the default)
  ui_text(ui_, 1, "Ai");
  place(4, 52, 56, 10);
  d = (ui_text_data_t*)ui_current(ui_)->data;
  d->halign = UI_ALIGN_END;
  d->valign = UI_ALIGN_START;
  ui_current(ui_)->color = GREEN;
  const picture_t p = frame();
  // Top left, one font base down: A at 4-10, i at 10-12, A at 12-18.
  expect_area(p, 4, 4 + FONT_BASE, 18, 4 + FONT_BASE + BLOCK_GLYPH_HEIGHT, WHITE);
  expect_area(p, 4, 4, 60, 4 + FONT_BASE, BLACK);
  expect_area(p, 18, 4, 60, 30, BLACK);
  // Centred: 14 wide in 56, 8 high in 20.
  expect_area(p, 4 + 21, 30 + 6, 4 + 35, 30 + 14, WHITE);
  expect_area(p, 4, 30, 4 + 21, 50, BLACK);
  expect_area(p, 4 + 35, 30, 64, 50, BLACK);
  // Right-aligned in green: 8 wide, ending at 60.
  expect_area(p, 52, 52 + FONT_BASE, 60, 60, GREEN);
  expect_area(p, 4, 52, 52, 64, BLACK);
}

TEST_F(UiKindsGl, SpritesStretchFlipAndCastShadows) {
  const sprite_t arrow = make_sprite(atlas_, 0, 0, 8, 8, ATLAS_W, ATLAS_H);
  ui_begin(ui_);
  ui_sprite(ui_, &arrow);
  EXPECT_EQ(ui_current(ui_)->size.x, 8);
  place(4, 4, 16, 16);  // stretched twice
  ui_sprite(ui_, &arrow);
  place(48, 4, 16, 16);  // mirrored about its corner: it spans 32 to 48
  ((ui_sprite_data_t*)ui_current(ui_)->data)->flip_x = 1;
  ui_rect(ui_, WHITE);  // a white ground for the shadow, behind everything
  place(0, 28, 32, 20)->layer = 5;
  ui_sprite(ui_, &arrow);
  place(8, 32, 8, 8);
  auto* d = (ui_sprite_data_t*)ui_current(ui_)->data;
  d->shadow_offset = {4, 4};
  d->shadow_layer_offset = 1;
  const picture_t p = frame();
  expect_area(p, 4, 4, 12, 20, RED);
  expect_area(p, 12, 4, 20, 20, GREEN);
  expect_area(p, 32, 4, 40, 20, GREEN);
  expect_area(p, 40, 4, 48, 20, RED);
  expect_area(p, 48, 0, 64, 32, BLACK);
  // The sprite in front of its black shadow, which shows below and to the right.
  expect_area(p, 8, 32, 12, 40, RED);
  expect_area(p, 12, 32, 16, 40, GREEN);
  expect_area(p, 16, 36, 20, 44, BLACK);
  expect_area(p, 12, 40, 20, 44, BLACK);
  expect_area(p, 0, 28, 8, 48, WHITE);
  expect_area(p, 8, 28, 32, 32, WHITE);
  expect_area(p, 20, 32, 32, 48, WHITE);
}

TEST_F(UiKindsGl, TexturedQuadsTileTheirSprite) {
  const sprite_t tile = make_sprite(tile_, 0, 0, 4, 4, 4, 4);
  ui_begin(ui_);
  ui_quad_textured(ui_, &tile, {8, 8}, {0, 0}, WHITE);
  EXPECT_EQ(ui_current(ui_)->size.x, 8);
  place(4, 4, 8, 8);
  // An untextured frame around it; the next quad of the same texture still samples it.
  auto* d = (ui_quad_data_t*)ui_current(ui_)->data;
  d->border_color = WHITE;
  d->border_thickness = 1;
  d->border_offset = UI_BORDER_OUTSIDE;
  ui_quad_textured(ui_, &tile, {6, 4}, {2, 0}, WHITE);  // starts 2 texels in
  place(20, 4, 6, 4);
  const picture_t p = frame();
  expect_area(p, 3, 3, 13, 4, WHITE);
  expect_area(p, 3, 12, 13, 13, WHITE);
  expect_area(p, 3, 4, 4, 12, WHITE);
  expect_area(p, 12, 4, 13, 12, WHITE);
  for (i32 ty = 0; ty < 2; ++ty) {
    for (i32 tx = 0; tx < 2; ++tx) {
      const i32 x = 4 + tx * 4, y = 4 + ty * 4;
      expect_area(p, x, y, x + 2, y + 2, RED);
      expect_area(p, x + 2, y, x + 4, y + 2, GREEN);
      expect_area(p, x, y + 2, x + 2, y + 4, BLUE);
      expect_area(p, x + 2, y + 2, x + 4, y + 4, YELLOW);
    }
  }
  expect_area(p, 20, 4, 22, 6, GREEN);
  expect_area(p, 22, 4, 24, 6, RED);
  expect_area(p, 24, 4, 26, 6, GREEN);
  expect_area(p, 20, 6, 22, 8, YELLOW);
}

TEST_F(UiKindsGl, SlicesKeepTheirCaps) {
  const sprite_t frame_sprite = make_sprite(atlas_, 8, 0, 12, 12, ATLAS_W, ATLAS_H);
  const sprite_t bar = make_sprite(atlas_, 20, 0, 12, 4, ATLAS_W, ATLAS_H);
  ui_begin(ui_);
  ui_nine_slice(ui_, &frame_sprite, 4, 8, 4, 8);
  place(12, 4, 40, 20);
  ui_three_slice(ui_, &bar, 4, 8);
  place(12, 40, 40, 8);  // twice the bar's height: caps of 8
  const picture_t p = frame();
  // Nine-slice: 4-pixel corners, stretched edges and centre.
  for (i32 cx : {12, 48}) {
    for (i32 cy : {4, 20}) expect_area(p, cx, cy, cx + 4, cy + 4, RED);
  }
  expect_area(p, 16, 4, 48, 8, GREEN);
  expect_area(p, 16, 20, 48, 24, GREEN);
  expect_area(p, 12, 8, 16, 20, YELLOW);
  expect_area(p, 48, 8, 52, 20, YELLOW);
  expect_area(p, 16, 8, 48, 20, BLUE);
  // Three-slice: caps scaled with the height.
  expect_area(p, 12, 40, 20, 48, RED);
  expect_area(p, 20, 40, 44, 48, GREEN);
  expect_area(p, 44, 40, 52, 48, BLUE);
  expect_area(p, 0, 48, 64, 64, BLACK);
}
