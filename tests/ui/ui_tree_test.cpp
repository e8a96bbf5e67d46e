// The UI element tree built in code: layout, tree links, hit testing,
// directional navigation and the refusal of pushes past the limits.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

#include "core/allocator.h"
#include "core/hash.h"
#include "math/mat3.h"
#include "render2d/draw_values.h"
#include "ui/ui.h"

namespace {

constexpr f32 PI = 3.14159265358979f;
render_list_t* const QUEUE_A = (render_list_t*)0x1000;
render_list_t* const QUEUE_B = (render_list_t*)0x2000;

u64 point(i32 x, i32 y) { return pack_u32x2((u32)x, (u32)y); }

class UiTree : public testing::Test {
 protected:
  void make(u32 capacity = 0, u32 base_layer = 0) {
    if (ui_) allocator_free(nullptr, ui_);
    ui_ctx_desc_t desc = {};
    desc.render_queue = QUEUE_A;
    desc.size = {480, 270};
    desc.base_layer = base_layer;
    desc.capacity = capacity;
    ui_ = ui_create(&desc);
    ASSERT_NE(ui_, nullptr);
  }
  void SetUp() override { make(); }
  // The context is one block from the runtime heap; the engine never frees it.
  void TearDown() override { allocator_free(nullptr, ui_); }

  // Pushes an element and returns it for the caller to fill.
  ui_element_t* push(const char* name = nullptr, u32 kind = UI_KIND_GROUP) {
    ui_push(ui_, name, kind);
    return ui_current(ui_);
  }
  // An element of absolute size at an absolute position under the open level.
  ui_element_t* box(const char* name, f32 x, f32 y, f32 w, f32 h) {
    ui_element_t* e = push(name);
    e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
    e->size = {w, h};
    e->position = {x, y};
    return e;
  }
  const ui_transform_t& t(i32 i) const { return ui_->transforms[i]; }

  ui_ctx_t* ui_ = nullptr;
};

TEST_F(UiTree, CreateAppliesDefaults) {
  EXPECT_EQ(ui_->capacity, 1024u);
  EXPECT_EQ(ui_->data_capacity, 0x20000u);
  EXPECT_EQ(ui_->count, 0u);
  EXPECT_EQ(ui_->parent, -1);
  EXPECT_EQ(ui_->current, -1);
  EXPECT_EQ(ui_->next_canvas_view, 14u);
}

TEST_F(UiTree, RootAndPushDefaults) {
  ui_begin(ui_);
  const ui_element_t& root = ui_->elements[0];
  EXPECT_STREQ(root.name, "root");
  EXPECT_EQ(root.hash, hash_bytes(0, "root", 4));
  EXPECT_EQ(root.flags, 28u);
  EXPECT_EQ(root.size.x, 480);
  EXPECT_EQ(ui_->depth, 1u);
  EXPECT_EQ(ui_->parent, 0);

  ui_element_t* e = push();
  EXPECT_EQ(e->hash, 0u);
  EXPECT_STREQ(e->name, "");
  EXPECT_EQ(e->flags, UI_FLAGS_DEFAULT);
  EXPECT_EQ(e->color, 0xFFFFFFFFu);
  EXPECT_EQ(e->origin.x, 0.5f);
  EXPECT_EQ(e->scale.y, 1);
  EXPECT_EQ(e->render_queue, QUEUE_A);
  EXPECT_EQ(e->depth, 1u);

  // Names keep 31 characters; the hash is of the whole name.
  const char* long_name = "a_name_that_is_longer_than_thirty_one_characters";
  e = push(long_name);
  EXPECT_EQ(strlen(e->name), 31u);
  EXPECT_EQ(e->hash, hash_name(long_name));
  ui_end(ui_);
  EXPECT_EQ(ui_->in_frame, 0);
}

TEST_F(UiTree, LinksParentsChildrenAndSiblings) {
  ui_begin(ui_);
  push("a");  // 1
  ui_children_begin(ui_);
  push("a1");  // 2
  push("a2");  // 3
  ui_children_begin(ui_);
  push("a2x");  // 4
  ui_children_end(ui_);
  ui_children_end(ui_);
  push("b");  // 5
  ui_end(ui_);
  const ui_element_t* e = ui_->elements;
  EXPECT_EQ(ui_->count, 6u);
  EXPECT_EQ(e[0].first_child, 1);
  EXPECT_EQ(e[1].next_sibling, 5);
  EXPECT_EQ(e[1].first_child, 2);
  EXPECT_EQ(e[2].next_sibling, 3);
  EXPECT_EQ(e[3].first_child, 4);
  EXPECT_EQ(e[4].parent, 3);
  EXPECT_EQ(e[4].depth, 3u);
  EXPECT_EQ(e[5].parent, 0);
  EXPECT_EQ(e[5].next_sibling, -1);
  EXPECT_EQ(t(4).depth, 3u);
}

TEST_F(UiTree, SizesRelativeAndAbsolute) {
  struct {
    bool relative;
    vec2 size;
    vec2 want;
  } cases[] = {{true, {1, 1}, {200, 100}}, {true, {0.5f, 1}, {100, 100}}, {false, {20, 10}, {20, 10}}};
  for (const auto& c : cases) {
    ui_begin(ui_);
    box(nullptr, 0, 0, 200, 100);
    ui_children_begin(ui_);
    ui_element_t* e = push();
    if (!c.relative) e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
    e->size = c.size;
    ui_children_end(ui_);
    ui_end(ui_);
    EXPECT_EQ(t(2).size.x, c.want.x);
    EXPECT_EQ(t(2).size.y, c.want.y);
  }
}

TEST_F(UiTree, DefaultElementCoversTheRoot) {
  ui_begin(ui_);
  push();
  ui_end(ui_);
  EXPECT_EQ(t(1).size.x, 480);
  EXPECT_EQ(t(1).size.y, 270);
  EXPECT_NEAR(t(1).position.x, 0, 1e-4);
  EXPECT_NEAR(t(1).position.y, 0, 1e-4);
  EXPECT_NEAR(t(1).world_scale.x, 1, 1e-6);
  EXPECT_NEAR(t(1).world_scale.y, 1, 1e-6);
  EXPECT_NEAR(t(1).rotation, 0, 1e-6);
}

TEST_F(UiTree, AlignAnchorPositionScaleAndNesting) {
  ui_begin(ui_);
  // Bottom-right corner of the screen, then 10 pixels up and left.
  ui_element_t* e = box(nullptr, -10, -10, 40, 20);
  e->align = {1, 1};
  e->anchor = {1, 1};
  ui_children_begin(ui_);
  // Centred in the parent, scaled by 2 about its own centre.
  ui_element_t* c = box(nullptr, 0, 0, 10, 6);
  c->align = {0.5f, 0.5f};
  c->anchor = {0.5f, 0.5f};
  c->scale = {2, 2};
  ui_children_end(ui_);
  ui_end(ui_);
  EXPECT_NEAR(t(1).position.x, 430, 1e-4);
  EXPECT_NEAR(t(1).position.y, 240, 1e-4);
  // The child's centre stays at the parent's centre (450, 250); its corner moves by twice the half size.
  EXPECT_NEAR(t(2).position.x, 440, 1e-4);
  EXPECT_NEAR(t(2).position.y, 244, 1e-4);
  EXPECT_NEAR(t(2).world_scale.x, 2, 1e-6);
  EXPECT_EQ(t(2).size.x, 10);  // sizes are not part of the matrix
}

TEST_F(UiTree, RotationTurnsAboutTheOriginAndIsNegated) {
  ui_begin(ui_);
  ui_element_t* e = box("r", 100, 100, 20, 10);
  e->rotation = PI / 2;
  ui_children_begin(ui_);
  ui_element_t* c = box(nullptr, 0, 0, 20, 10);
  c->rotation = PI / 4;
  ui_children_end(ui_);
  ui_end(ui_);
  // The corner (0, 0) turns a quarter about the centre (110, 105).
  EXPECT_NEAR(t(1).position.x, 115, 1e-4);
  EXPECT_NEAR(t(1).position.y, 95, 1e-4);
  // The angle comes out of atan2 shifted by a quarter turn: compare it modulo a whole turn.
  EXPECT_NEAR(remainderf(t(1).rotation + PI / 2, 2 * PI), 0, 1e-5) << t(1).rotation;
  EXPECT_NEAR(remainderf(t(2).rotation + 3 * PI / 4, 2 * PI), 0, 1e-5) << t(2).rotation;
  // The centre of the turned element is still where it was.
  EXPECT_EQ(ui_find_element_at_point(ui_, point(110, 105)), 1);
  // (118, 105) is inside the unturned 20 x 10 box but outside the turned one (10 x 20 about the centre).
  EXPECT_EQ(ui_find_element_at_point(ui_, point(118, 105)), -1);
  EXPECT_EQ(ui_find_element_at_point(ui_, point(110, 113)), 1);
}

TEST_F(UiTree, LayersOffsetsBaseLayerAndRenderQueues) {
  make(0, 100);
  ui_begin(ui_);
  ui_element_t* p = push();
  p->layer = 5;
  ui_children_begin(ui_);
  ui_element_t* a = push();
  a->layer = 2;  // offset: 7
  ui_element_t* b = push();
  b->layer = 3;
  b->flags &= ~UI_FLAG_LAYER_OFFSET;  // absolute: 3
  b->render_queue = QUEUE_B;          // ignored without its flag
  ui_element_t* c = push();
  c->render_queue = QUEUE_B;
  c->flags |= UI_FLAG_OWN_RENDER_QUEUE;
  ui_children_begin(ui_);
  push();  // inherits c's queue
  ui_children_end(ui_);
  ui_children_end(ui_);
  ui_end(ui_);
  EXPECT_EQ(t(1).layer, 105u);
  EXPECT_EQ(t(2).layer, 107u);
  EXPECT_EQ(t(3).layer, 103u);
  EXPECT_EQ(t(3).render_queue, QUEUE_A);
  EXPECT_EQ(t(4).render_queue, QUEUE_B);
  EXPECT_EQ(t(5).render_queue, QUEUE_B);
}

TEST_F(UiTree, SecondEndLeavesSizesAndLayersAlone) {
  ui_begin(ui_);
  ui_element_t* e = push();
  e->size = {0.5f, 0.25f};
  e->layer = 4;
  ui_children_begin(ui_);
  ui_element_t* c = push();
  c->layer = 1;
  ui_children_end(ui_);
  ui_end(ui_);
  const ui_transform_t first = t(2);
  // ui_end closes the root level again: reopen it as ui_begin left it.
  ui_->depth = 1, ui_->parent = 0, ui_->current = -1;
  ui_end(ui_);
  EXPECT_EQ(t(1).size.x, 240);
  EXPECT_EQ(t(1).size.y, 67.5f);
  EXPECT_EQ(t(2).size.x, first.size.x);
  EXPECT_EQ(t(2).layer, first.layer);
  EXPECT_EQ(t(2).layer, 5u);
}

TEST_F(UiTree, HitTest) {
  ui_begin(ui_);
  EXPECT_EQ(ui_find_element_at_point(ui_, point(0, 0)), -1);  // fewer than 2 elements (last frame: none)
  box("back", 0, 0, 100, 100);         // 1, layer 0
  box("front", 50, 50, 100, 100);      // 2, layer 0, later
  box(nullptr, 0, 0, 480, 270);        // 3, unnamed: never hit
  box("deep", 200, 0, 50, 50)->layer = 5;   // 4
  box("deeper", 200, 0, 50, 50)->layer = 9; // 5, later but behind
  box("low", 300, 0, 50, 50)->layer = 1;    // 6
  box("lower", 300, 0, 50, 50)->layer = 0;  // 7
  ui_end(ui_);
  struct {
    i32 x, y, want;
  } cases[] = {
      {10, 10, 1},    {60, 60, 2},    {100, 100, 2},  // overlap of equal layers: the later one
      {150, 150, 2},  {151, 150, -1}, {0, 0, 1},       // edges included
      {400, 200, -1},                                  // only the unnamed element
      {210, 10, 4},                                    // the lower layer wins over a later one
      {310, 10, 7},   {-1, 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui_find_element_at_point(ui_, point(c.x, c.y)), c.want) << c.x << ", " << c.y;
  }
}

TEST_F(UiTree, Navigation) {
  ui_begin(ui_);
  auto nav_box = [&](f32 x, f32 y) { box(nullptr, x, y, 20, 20)->flags |= UI_FLAG_NAVIGABLE; };
  nav_box(100, 100);  // 1: from
  nav_box(100, 200);  // 2: below, far
  nav_box(100, 150);  // 3: below, near
  nav_box(110, 130);  // 4: below, 10 beside: on the lane's edge of the from's width 20
  nav_box(160, 100);  // 5: right
  nav_box(160, 100);  // 6: right, the same place: the earlier one is kept
  box(nullptr, 100, 50, 20, 20);  // 7: above, not navigable
  nav_box(40, 109);   // 8: left, 9 beside (inside the lane of height 20)
  ui_end(ui_);
  EXPECT_EQ(ui_navigate(ui_, 1, UI_NAV_DOWN, 0, 0), 3);
  EXPECT_EQ(ui_navigate(ui_, 1, UI_NAV_DOWN, 0, 40), -1);   // the nearest is 50 away
  EXPECT_EQ(ui_navigate(ui_, 1, UI_NAV_DOWN, 30, 0), 4);    // a lane 30 wide takes the one 10 beside
  EXPECT_EQ(ui_navigate(ui_, 1, UI_NAV_RIGHT, 0, 0), 5);
  EXPECT_EQ(ui_navigate(ui_, 1, UI_NAV_UP, 0, 0), -1);
  EXPECT_EQ(ui_navigate(ui_, 1, UI_NAV_LEFT, 0, 0), 8);
  EXPECT_EQ(ui_navigate(ui_, 1, UI_NAV_LEFT, 16, 0), -1);   // 9 beside is out of a lane 16 wide
  EXPECT_EQ(ui_navigate(ui_, 7, UI_NAV_DOWN, 0, 0), -1);    // from not navigable
  EXPECT_EQ(ui_navigate(ui_, 99, UI_NAV_DOWN, 0, 0), -1);
  EXPECT_EQ(ui_navigate(ui_, -1, UI_NAV_DOWN, 0, 0), -1);
}

TEST_F(UiTree, PushPastCapacityIsRefusedAndLogged) {
  make(4);
  ui_begin(ui_);
  push("a");
  push("b");
  ui_children_begin(ui_);
  push("c");
  testing::internal::CaptureStderr();
  ui_element_t* refused = push("d");
  refused->size = {0.1f, 0.1f};  // written to the spare record
  push("e");
  const std::string log = testing::internal::GetCapturedStderr();
  ui_children_end(ui_);
  ui_end(ui_);
  EXPECT_NE(log.find("[ui]"), std::string::npos) << log;
  EXPECT_NE(log.find("element past the capacity refused"), std::string::npos) << log;
  EXPECT_EQ(log.find("refused", log.find("refused") + 1), std::string::npos) << "logged once a frame: " << log;
  EXPECT_EQ(ui_->count, 4u);
  EXPECT_EQ(ui_->refused, 2u);
  EXPECT_EQ(ui_->elements[3].next_sibling, -1);
  EXPECT_EQ(t(3).size.x, 480);
  // A new frame starts clean.
  ui_begin(ui_);
  EXPECT_EQ(ui_->refused, 0u);
  ui_end(ui_);
}

TEST_F(UiTree, NestingPastTheDepthLimitIsRefused) {
  ui_begin(ui_);
  for (u32 level = 1; level <= UI_MAX_DEPTH; ++level) {
    push()->size = {0.5f, 1};
    ui_children_begin(ui_);
  }
  EXPECT_EQ(ui_->count, 32u);
  testing::internal::CaptureStderr();
  push("too_deep");  // level 32
  ui_children_begin(ui_);
  push("deeper");
  ui_children_end(ui_);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("depth limit"), std::string::npos) << log;
  EXPECT_EQ(ui_->count, 32u);
  for (u32 level = 1; level <= UI_MAX_DEPTH; ++level) ui_children_end(ui_);
  push("after");  // back at level 1: accepted
  ui_end(ui_);
  EXPECT_EQ(ui_->count, 33u);
  EXPECT_EQ(ui_->elements[1].next_sibling, 32);
  EXPECT_EQ(ui_->elements[31].first_child, -1);
  EXPECT_EQ(t(31).depth, 31u);
  EXPECT_NEAR(t(31).size.x, 480 / pow(2, 31), 1e-12);
}

TEST_F(UiTree, KindDataAreaIsRefusedWhenFull) {
  ui_ctx_desc_t desc = {};
  desc.size = {480, 270};
  desc.data_bytes = 64;
  ui_ctx_t* small = ui_create(&desc);
  ui_begin(small);
  EXPECT_NE(ui_data_alloc(small, 20), nullptr);
  EXPECT_EQ(small->data_used, 24u);
  EXPECT_NE(ui_data_alloc(small, 40), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ui_data_alloc(small, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("kind data"), std::string::npos);
  ui_end(small);
  allocator_free(nullptr, small);
}

TEST(UiKindName, Table) {
  const char* want[] = {"group", "[unknown]", "text", "sprite", "video", "video3",
                        "quad", "sprite3d", "box", "threeslice", "nineslice", "[unknown]"};
  for (u32 k = 0; k < 12; ++k) EXPECT_STREQ(ui_kind_name(k), want[k]) << k;
  EXPECT_STREQ(ui_kind_name(0xFFFFFFFF), "[unknown]");
}

TEST(Mat3, MulAliasesAndRotateFromTheLeft) {
  f32 a[9] = {2, 0, 0, 0, 3, 0, 5, 7, 1};  // scale (2, 3), then move by (5, 7)
  f32 b[9] = {1, 0, 0, 0, 1, 0, 1, 1, 1};  // move by (1, 1)
  mat3_mul(b, a, b);
  EXPECT_EQ(b[6], 7);
  EXPECT_EQ(b[7], 10);
  f32 m[9];
  mat3_identity(m);
  m[6] = 1;  // the point (1, 0)
  mat3_rotate(PI / 2, m);
  EXPECT_NEAR(m[6], 0, 1e-6);
  EXPECT_NEAR(m[7], 1, 1e-6);
  EXPECT_NEAR(m[0], 0, 1e-6);
  EXPECT_NEAR(m[1], 1, 1e-6);
  f32 inv[9];
  ASSERT_TRUE(mat3_inverse_affine(inv, a));
  mat3_mul(inv, a, inv);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(inv[i], i % 4 == 0 ? 1 : 0, 1e-6) << i;
}

}  // namespace
