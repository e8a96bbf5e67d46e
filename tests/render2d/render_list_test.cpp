// Render lists (keys, pushing, the radix sort), the 2D camera and the
// material tables that need no graphics device.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "render2d/batch.h"
#include "render2d/camera2d.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"

namespace {

void noop(render_batch_t*, const void*) {}

struct list_deleter {
  void operator()(render_list_t* l) const { render_list_destroy(l); }
};
using list_ptr = std::unique_ptr<render_list_t, list_deleter>;

std::vector<u64> keys_of(const render_list_t* l) { return std::vector<u64>(l->keys, l->keys + l->count); }

// Pushes 8-byte commands with the given (depth, material, texture) and
// returns the list.
list_ptr list_with(const std::vector<std::array<u32, 3>>& commands, u32 mode = RENDER_SORT_ASCENDING) {
  list_ptr l(render_list_create((u32)commands.size() + 1, 8 * ((u32)commands.size() + 1), nullptr));
  l->sort_mode = mode;
  for (const auto& c : commands) render_list_push(l.get(), noop, 8, render_key_make(c[0], c[1], c[2], 0));
  return l;
}

// The push order of the executed commands: their offset / 8.
std::vector<u32> order_of(const render_list_t* l) {
  std::vector<u32> order;
  for (u32 i = 0; i < l->count; ++i) order.push_back(render_key_offset(l->keys[i]) / 8);
  return order;
}

}  // namespace

TEST(RenderList, RadixSortMatchesAComparisonSortBothWays) {
  std::mt19937_64 random(7);
  for (u32 mode : {RENDER_SORT_ASCENDING, RENDER_SORT_DESCENDING}) {
    list_ptr l(render_list_create(5000, 8, nullptr));
    l->sort_mode = mode;
    // Full 64-bit keys: every byte of the key takes part.
    for (u32 i = 0; i < 5000; ++i) l->keys[i] = random();
    l->count = 5000;
    std::vector<u64> want = keys_of(l.get());
    std::sort(want.begin(), want.end());
    if (mode == RENDER_SORT_DESCENDING) std::reverse(want.begin(), want.end());
    render_list_sort(l.get());
    EXPECT_EQ(keys_of(l.get()), want) << "mode " << mode;
  }
}

// Pushed keys rise in their offsets, which the sort may take as the order
// of ties; lists of few or many distinct depths, materials and textures (so
// that some bytes are shared by every key and some are not) sort as a
// comparison sort of the whole keys would, in both modes.
TEST(RenderList, PushedKeysSortAsWholeKeysWithSharedAndDistinctBytes) {
  std::mt19937 random(11);
  const std::array<u32, 3> ranges[] = {{1, 1, 1}, {256, 1, 1}, {4, 3, 2}, {65536, 4096, 65536}, {1, 1, 300}};
  for (const auto& range : ranges) {
    for (u32 mode : {RENDER_SORT_ASCENDING, RENDER_SORT_DESCENDING}) {
      std::vector<std::array<u32, 3>> commands;
      for (u32 i = 0; i < 3000; ++i) commands.push_back({(u32)(random() % range[0]), (u32)(random() % range[1]), (u32)(random() % range[2])});
      list_ptr l = list_with(commands, mode);
      std::vector<u64> want = keys_of(l.get());
      std::sort(want.begin(), want.end());
      if (mode == RENDER_SORT_DESCENDING) std::reverse(want.begin(), want.end());
      render_list_sort(l.get());
      EXPECT_EQ(keys_of(l.get()), want) << "mode " << mode << ", depths " << range[0];
      render_list_sort(l.get());  // sorted keys no longer rise in their offsets
      EXPECT_EQ(keys_of(l.get()), want) << "sorted again, mode " << mode << ", depths " << range[0];
    }
  }
}

// Lists of up to 2,048 distinct keys above the offsets sort by the keys'
// ranks, longer ones as a radix sort after the ranking gives up part way:
// both sides of that bound, with values repeating in runs and scattered,
// sort as a comparison sort would.
TEST(RenderList, ListsOfManyRepeatedKeysSortOnBothSidesOfTheRankBound) {
  std::mt19937 random(5);
  for (u32 distinct : {2047u, 2048u, 2049u, 2100u}) {
    for (u32 run : {1u, 7u}) {
      std::vector<std::array<u32, 3>> commands;
      for (u32 v = 0; v < distinct; ++v) {
        for (u32 k = 0; k < run; ++k) commands.push_back({v * 31 % 65536, v % 5, v % 3});
      }
      for (u32 i = 0; i < 2000; ++i) commands.push_back(commands[random() % commands.size()]);
      list_ptr l = list_with(commands);
      std::vector<u64> want = keys_of(l.get());
      std::sort(want.begin(), want.end());
      render_list_sort(l.get());
      EXPECT_EQ(keys_of(l.get()), want) << distinct << " values in runs of " << run;
    }
  }
}

// The ranking gives up at its bound before it has read the whole list: two
// keys after that point that tie above their offsets but stand in falling
// offsets still sort as whole keys, in both modes.
TEST(RenderList, KeysOutOfPushOrderPastTheRankBoundSortAsWholeKeys) {
  for (u32 mode : {RENDER_SORT_ASCENDING, RENDER_SORT_DESCENDING}) {
    std::vector<std::array<u32, 3>> commands;
    for (u32 v = 0; v < 2100; ++v) commands.push_back({v, v % 5, v % 3});
    commands.push_back({7, 2, 1});
    commands.push_back({7, 2, 1});
    list_ptr l = list_with(commands, mode);
    u64& a = l->keys[l->count - 2];
    u64& b = l->keys[l->count - 1];
    const u64 offset_a = a & 0xFFFFF;
    a = (a & ~(u64)0xFFFFF) | (b & 0xFFFFF);
    b = (b & ~(u64)0xFFFFF) | offset_a;
    std::vector<u64> want = keys_of(l.get());
    std::sort(want.begin(), want.end());
    if (mode == RENDER_SORT_DESCENDING) std::reverse(want.begin(), want.end());
    render_list_sort(l.get());
    EXPECT_EQ(keys_of(l.get()), want) << "mode " << mode;
  }
}

TEST(RenderList, KeysOrderByDepthThenMaterialTextureAndPushOrder) {
  // Pushed: depth 5, depth 0xFFFF, depth 0, two equal commands, a higher
  // material, and a material of 4096 + 1 that enters the key as 1.
  list_ptr l = list_with({{5, 2, 0}, {0xFFFF, 9, 9}, {0, 0, 0}, {5, 1, 7}, {5, 1, 7}, {5, 1, 3}, {5, 4097, 3}});
  EXPECT_EQ(render_key_material(l->keys[6]), 1u);
  render_list_sort(l.get());
  EXPECT_EQ(order_of(l.get()), (std::vector<u32>{1, 5, 6, 3, 4, 0, 2}));

  l->sort_mode = RENDER_SORT_DESCENDING;
  render_list_sort(l.get());
  EXPECT_EQ(order_of(l.get()), (std::vector<u32>{2, 0, 4, 3, 6, 5, 1}));

  // Modes other than 1 and 2 leave the keys as they are; so does an empty list.
  for (u32 mode : {0u, 3u}) {
    list_ptr unsorted = list_with({{1, 0, 0}, {9, 0, 0}}, mode);
    render_list_sort(unsorted.get());
    EXPECT_EQ(order_of(unsorted.get()), (std::vector<u32>{0, 1}));
  }
  list_ptr empty = list_with({});
  empty->keys[0] = 42;
  render_list_sort(empty.get());
  EXPECT_EQ(empty->keys[0], 42u);
}

TEST(RenderList, PushesPastEitherCapacityAreRefused) {
  list_ptr l(render_list_create(2, 48, nullptr));
  auto* a = (render_rect_cmd_t*)render_list_push(l.get(), render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(1, 2, 3, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(l->data_used, 32u);
  render_cmd_fn stored;
  memcpy(&stored, l->data, sizeof stored);
  EXPECT_EQ(stored, &render2d_exec_rect);
  // 24 bytes left: a 32-byte command does not fit, a 12-byte one (rounded to 16) does.
  EXPECT_EQ(render_list_push(l.get(), noop, 32, 0), nullptr);
  ASSERT_NE(render_list_push(l.get(), noop, 12, render_key_make(1, 2, 3, 0)), nullptr);
  EXPECT_EQ(l->data_used, 48u);
  EXPECT_EQ(render_key_offset(l->keys[1]), 32u);
  // No key left.
  EXPECT_EQ(render_list_push(l.get(), noop, 8, 0), nullptr);
  EXPECT_EQ(l->count, 2u);
  render_list_clear(l.get());
  EXPECT_NE(render_list_push(l.get(), noop, 8, 0), nullptr);
}

TEST(RenderList, RectOutlinePushesARectOrFourLines) {
  list_ptr l(render_list_create(8, 512, nullptr));
  const i32 rect[4] = {10, 20, 30, 40};
  render2d_push_rect_outline(l.get(), 1, 7, rect, 1, 0.5f, 0xFF00FF00);
  ASSERT_EQ(l->count, 1u);
  const auto* r = (const render_rect_cmd_t*)(l->data + 8);
  EXPECT_EQ(r->x1, 40);
  EXPECT_EQ(r->y1, 60);
  EXPECT_EQ(l->keys[0], render_key_make(7, 1, 0, 0));
  render_list_clear(l.get());
  render2d_push_rect_outline(l.get(), 1, 7, rect, 0, 0.5f, 0xFF00FF00);
  ASSERT_EQ(l->count, 4u);
  const f32 want[4][4] = {{10, 20, 40, 20}, {10, 60, 40, 60}, {10, 20, 10, 60}, {40, 20, 40, 60}};
  for (u32 i = 0; i < 4; ++i) {
    const auto* line = (const render_line_cmd_t*)(l->data + render_key_offset(l->keys[i]) + 8);
    EXPECT_EQ(line->thickness, 2);
    EXPECT_EQ(std::vector<f32>({line->x0, line->y0, line->x1, line->y1}), std::vector<f32>(want[i], want[i] + 4));
  }
}

// ---- camera ---------------------------------------------------------------------------------

namespace {
void project(const f32* m, f32 x, f32 y, f32* cx, f32* cy) {
  *cx = m[0] * x + m[4] * y + m[12];
  *cy = m[1] * x + m[5] * y + m[13];
}
}  // namespace

TEST(Camera2d, MapsTheVisibleRectangleToClipSpace) {
  struct case_t {
    f32 zoom;
    f32 world[2][2];  // the points that reach clip (-1, 1) and (1, -1)
  };
  for (const case_t& c : {case_t{1, {{0, 0}, {480, 270}}}, case_t{2, {{120, 67.5f}, {360, 202.5f}}}}) {
    camera2d_t cam = {};
    cam.x = 240, cam.y = 135, cam.width = 480, cam.height = 270, cam.zoom = c.zoom;
    camera2d_compute(&cam);
    f32 x, y;
    project(cam.view_proj, c.world[0][0], c.world[0][1], &x, &y);
    EXPECT_NEAR(x, -1, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
    project(cam.view_proj, c.world[1][0], c.world[1][1], &x, &y);
    EXPECT_NEAR(x, 1, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    if (c.zoom == 1) {
      const f32 translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -240, -135, 0, 1};
      EXPECT_EQ(memcmp(cam.view, translation, sizeof translation), 0);
      EXPECT_TRUE(std::signbit(cam.projection[14]));
    }
  }
  // A quarter turn moves a point on the x axis onto the clip y axis.
  camera2d_t cam = {};
  cam.width = 2, cam.height = 2, cam.zoom = 1, cam.rotation = 1.5707963f;
  camera2d_compute(&cam);
  f32 x, y;
  project(cam.view_proj, 1, 0, &x, &y);
  EXPECT_NEAR(fabsf(x), 0, 1e-6);
  EXPECT_NEAR(fabsf(y), 1, 1e-6);
}

// ---- material tables --------------------------------------------------------------------------

namespace {
struct renderer_deleter {
  void operator()(render2d_t* r) const {
    material_tables_release(r);
    free(r);
  }
};
// A renderer record without graphics objects, for the tables alone.
std::unique_ptr<render2d_t, renderer_deleter> bare_renderer() {
  return std::unique_ptr<render2d_t, renderer_deleter>((render2d_t*)calloc(1, sizeof(render2d_t)));
}
}  // namespace

TEST(MaterialTables, InterningIntoAFullNameTableFailsInsteadOfLooping) {
  auto r = bare_renderer();
  char name[32];
  for (u32 i = 0; i < MATERIAL_NAME_SLOTS; ++i) {
    snprintf(name, sizeof name, "material_%u", i);
    ASSERT_EQ(material_name_intern(r.get(), name), hash_name(name));
  }
  EXPECT_EQ(r->material_names.entry_count, 512u);
  EXPECT_EQ(material_name_intern(r.get(), "one_too_many"), 0u);
  EXPECT_EQ(r->material_names.entry_count, 512u);
  // Names already present are still found and counted.
  EXPECT_EQ(material_name_intern(r.get(), "material_77"), hash_name("material_77"));
  EXPECT_EQ(r->material_names.use_counts[77], 2u);
}

TEST(MaterialTables, ClonesTakeSlotsFromTheTopUntilTheTableIsFull) {
  auto r = bare_renderer();
  r->materials.count = 1;
  r->materials.materials[0].uniforms[3] = 9;
  r->materials.materials[0].shader = 2;
  EXPECT_EQ(material_clone(r.get(), 0), 4095);
  EXPECT_EQ(material_clone(r.get(), 0), 4094);
  EXPECT_EQ(material_clone(r.get(), 0), 4093);
  const material_t* c = material_get(r.get(), 4093);
  EXPECT_EQ(c->index, 4093u);
  EXPECT_EQ(c->uniforms[3], 9);
  EXPECT_EQ(c->shader, 2);
  EXPECT_EQ(c->clone, 1);
  EXPECT_EQ(c->dirty, 1);
  EXPECT_EQ(c->constant_buffer, GFX_NONE);
  // Permanent materials and clones share the 4096 slots.
  r->materials.count = 4092;
  EXPECT_EQ(material_clone(r.get(), 0), 4092);
  EXPECT_EQ(material_clone(r.get(), 0), -1);
  EXPECT_EQ(r->materials.clone_count, 4u);
  r->materials.count = 1;  // only slot 0's name is owned
}
