// Executors writing into a batch whose buffers are plain memory: the text
// layout, fans and zero-length lines (no draw is flushed here).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch_fixture.h"
#include "render2d/render2d.h"
#include "text/font.h"

namespace {

// Runs a text command and returns its quads' top-left corners.
std::vector<std::pair<f32, f32>> lay_out(cpu_batch_t* b, const font_t* font, const std::string& text, u8 halign,
                                         f32 box_width, u8 valign = 0, f32 box_height = 0) {
  std::vector<u64> storage(render_text_cmd_size((u32)text.size(), false) / 8 + 1, 0);
  auto* c = (render_text_cmd_t*)storage.data();
  c->font = font;
  c->scale_x = c->scale_y = 1;
  c->colour = 0xFFFFFFFF;
  c->halign = halign;
  c->valign = valign;
  c->box_width = box_width;
  c->box_height = box_height;
  c->length = (u16)text.size();
  memcpy(c->text, text.c_str(), text.size() + 1);
  i32 before = b->batch.vertex_count;
  render2d_exec_text(&b->batch, c);
  std::vector<std::pair<f32, f32>> corners;
  for (i32 v = before; v < b->batch.vertex_count; v += 4) corners.push_back({b->vertices[v].x, b->vertices[v].y});
  return corners;
}

using corners_t = std::vector<std::pair<f32, f32>>;

}  // namespace

TEST(TextExecutor, LaysOutLinesAndAlignsThemInTheBox) {
  direct_font_t f(0, 0);
  cpu_batch_t b;
  // Right-aligned "AAAA" is 40 wide: in a box of 100 it starts at 60 (less the border texel).
  EXPECT_EQ(lay_out(&b, &f.font, "AAAA", RENDER_ALIGN_END, 100)[0], (std::pair<f32, f32>{59, 1}));
  // A space advances without a quad; CR LF breaks like LF alone; centring is per line.
  EXPECT_EQ(lay_out(&b, &f.font, "A A\r\nA", RENDER_ALIGN_CENTRE, 40),
            (corners_t{{-1 + 7.5f, 1}, {14 + 7.5f, 1}, {-1 + 15, 13}}));
  EXPECT_EQ(lay_out(&b, &f.font, "A\nA", RENDER_ALIGN_START, 0), (corners_t{{-1, 1}, {-1, 13}}));
  // Bottom alignment moves the block by box height - pen y (one line break: 12).
  EXPECT_EQ(lay_out(&b, &f.font, "A\nA", RENDER_ALIGN_START, 0, RENDER_ALIGN_END, 50),
            (corners_t{{-1, 39}, {-1, 51}}));
  // The one-texel border: u0 = (16 - 1) / 64 and the quad is 10 wide.
  EXPECT_EQ(b.vertices[0].u, 15.0f / 64);
  EXPECT_EQ(b.vertices[1].x - b.vertices[0].x, 10);
  // Every quad is indexed from its own first vertex.
  i32 quads = b.batch.vertex_count / 4;
  EXPECT_EQ(b.batch.index_count, quads * 6);
  EXPECT_EQ(b.indices[(quads - 1) * 6], (u16)((quads - 1) * 4));
  EXPECT_EQ(b.batch.pending.index_count, (u32)quads * 6);
}

TEST(Executors, FansAndDegenerateLines) {
  cpu_batch_t b;
  std::vector<u64> storage(render_quad_cmd_size(5) / 8, 0);
  auto* quad = (render_quad_cmd_t*)storage.data();
  quad->count = 3;
  render2d_exec_quad(&b.batch, quad);
  EXPECT_EQ(b.batch.vertex_count, 3);
  EXPECT_EQ(b.batch.index_count, 3);
  quad->count = 5;
  render2d_exec_quad(&b.batch, quad);
  EXPECT_EQ(std::vector<u16>(b.indices.begin() + 3, b.indices.begin() + 12),
            (std::vector<u16>{3, 4, 5, 3, 5, 6, 3, 6, 7}));
  render_line_cmd_t line = {5, 5, 5 + 1e-8f, 5, 4, 0, 0xFFFFFFFF};
  render2d_exec_line(&b.batch, &line);
  EXPECT_EQ(b.batch.vertex_count, 8);
}

TEST(TextExecutor, TurnsAndPlacesTheTextLikeASpriteCorner) {
  direct_font_t f(0, 0);
  cpu_batch_t b;
  std::vector<u64> storage(render_text_cmd_size(1, false) / 8 + 1, 0);
  auto* c = (render_text_cmd_t*)storage.data();
  *c = {};
  c->font = &f.font;
  c->x = 100, c->y = 50, c->pivot_x = 4, c->pivot_y = 3, c->scale_x = 2, c->scale_y = 3, c->angle = 0.5f;
  c->length = 1;
  memcpy(c->text, "A", 2);
  render2d_exec_text(&b.batch, c);
  f32 m[9];
  transform2d_compute(m, vec2_make(100, 50), vec2_make(4, 3), vec2_make(2, 3), 0.5f);
  // The glyph's bottom-right corner before the transform: (-1 + 10, 1 + 10).
  f32 x = 9, y = 11;
  EXPECT_NEAR(b.vertices[3].x, m[0] * x + m[3] * y + m[6], 1e-4);
  EXPECT_NEAR(b.vertices[3].y, m[1] * x + m[4] * y + m[7], 1e-4);
  c->snap = 1;
  render2d_exec_text(&b.batch, c);
  EXPECT_EQ(b.vertices[7].x, floorf(b.vertices[3].x));
}
