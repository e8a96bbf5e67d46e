// What one frame of the 2D renderer holds, on the recording backend: the
// frame's constants go on from one 64 KiB buffer into the next, a frame of
// quads fills the vertex buffer with its indices, and what passes a capacity
// is counted in refused_last_frame and logged once a frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "batch_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"
#include "render2d/render2d.h"

namespace {

struct hook_plan_t {
  u32 views;                   // view constants taken in the frame hook
  render_list_t* list;         // executed in the frame hook when set
  std::set<std::pair<u16, u8>> view_blocks;  // (buffer, block) each view was bound to
};
hook_plan_t s_plan;

void plan_hook(render2d_t* r, u32) {
  render_batch_t* b = render2d_batch(r);
  for (u32 i = 0; i < s_plan.views; ++i) {
    render2d_set_view(r, &r->views[0].desc, 0);
    s_plan.view_blocks.insert({gfx_binding_get(&b->pending.bindings, GFX_BIND_CBUFFER, GFX_CBUFFER_VIEW),
                               b->pending.bindings.cbuffer_offset[GFX_CBUFFER_VIEW]});
  }
  if (s_plan.list) {
    render2d_set_view(r, &r->views[0].desc, 0);
    render2d_execute_list(r, s_plan.list, 0);
  }
}

// Count of the log lines holding `text`.
u32 lines_with(const std::string& log, const char* text) {
  u32 n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

class FrameCapacity : public DrawRecording {
 protected:
  void SetUp() override {
    DrawRecording::SetUp();
    s_plan = hook_plan_t{};
    r_->frame_hook = plan_hook;
  }
  void TearDown() override {
    render_list_destroy(s_plan.list);
    s_plan = hook_plan_t{};
    DrawRecording::TearDown();
  }
  // One frame submitted and run; the log lines it wrote.
  std::string frame() {
    testing::internal::CaptureStderr();
    render2d_submit(r_);
    gfx_submit_frame();
    gfx_wait_idle();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(FrameCapacity, ConstantsGoOnIntoTheNextBufferAndPastTheLastAreRefusedOnceLogged) {
  // The frame's own block and 600 views: three buffers of 256, 256 and 89 blocks.
  s_plan.views = 600;
  std::string log = frame();
  EXPECT_EQ(r_->refused_last_frame, 0u);
  EXPECT_EQ(s_plan.view_blocks.size(), 600u) << "every view has a block of its own";
  std::set<u16> buffers;
  for (const auto& vb : s_plan.view_blocks) buffers.insert(vb.first);
  EXPECT_EQ(buffers.size(), 3u);
  std::multiset<u32> uploads;
  for (u32 i = 0; const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_UPDATE_CONSTANT_BUFFER, i); ++i) {
    uploads.insert(op->arg[1]);
  }
  EXPECT_EQ(uploads, (std::multiset<u32>{RENDER_CONSTANT_BYTES, RENDER_CONSTANT_BYTES, 89 * RENDER_CONSTANT_BLOCK}));
  EXPECT_EQ(lines_with(log, "frame constants full"), 0u);

  // Every block of every buffer taken, then ten views more: ten refused, one line.
  s_plan.view_blocks.clear();
  s_plan.views = RENDER_CONSTANT_BUFFERS * (RENDER_CONSTANT_BYTES / RENDER_CONSTANT_BLOCK) - 1 + 10;
  log = frame();
  EXPECT_EQ(r_->refused_last_frame, 10u);
  EXPECT_EQ(s_plan.view_blocks.size(), s_plan.views - 10);
  EXPECT_EQ(lines_with(log, "frame constants full"), 1u) << log;

  // The next frame starts empty again.
  s_plan.views = 1;
  log = frame();
  EXPECT_EQ(r_->refused_last_frame, 0u);
  EXPECT_EQ(lines_with(log, "frame constants full"), 0u);
}

TEST_F(FrameCapacity, AFrameOfQuadsFillsTheVertexBufferWithItsIndicesAndOneMoreIsRefused) {
  const u32 quads = RENDER_FRAME_VERTICES / 4;
  s_plan.list = render_list_create(quads + 8, (quads + 8) * render_cmd_size<render_rect_cmd_t>(), nullptr);
  ASSERT_NE(s_plan.list, nullptr);
  auto push_quads = [](u32 n) {
    for (u32 i = 0; i < n; ++i) {
      auto* c = (render_rect_cmd_t*)render_list_push(s_plan.list, render2d_exec_rect,
                                                     render_cmd_size<render_rect_cmd_t>(), render_key_make(1, 0, 0, 0));
      ASSERT_NE(c, nullptr);
      *c = {0, 0, 2, 2, 0.5f, 0xFFFFFFFF};
    }
  };
  push_quads(quads);
  std::string log = frame();
  EXPECT_EQ(r_->refused_last_frame, 0u) << log;
  const gfx_rec_op_t* vertices = gfx_recording_find(GFX_SLOT_UPDATE_VERTEX_BUFFER, 0);
  const gfx_rec_op_t* indices = gfx_recording_find(GFX_SLOT_UPDATE_INDEX_BUFFER, 0);
  ASSERT_NE(vertices, nullptr);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(vertices->arg[1], RENDER_FRAME_VERTICES * (u32)sizeof(vertex2d_t));
  EXPECT_EQ(indices->arg[1], quads * 6 * 2);

  // Three quads more than the buffer holds: three refused, one line.
  render_list_clear(s_plan.list);
  push_quads(quads + 3);
  log = frame();
  EXPECT_EQ(r_->refused_last_frame, 3u);
  EXPECT_EQ(lines_with(log, "frame buffers full"), 1u) << log;
}

TEST_F(FrameCapacity, AFullListCountsItsRefusalsAndLogsTheFirstAfterEachClear) {
  render_list_t* list = render_list_create(2, 1024, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(render2d_add_list(r_, "full", list));  // the fixture destroys it
  auto push = [list](u32 n) {
    testing::internal::CaptureStderr();
    for (u32 i = 0; i < n; ++i) render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(), 0);
    return testing::internal::GetCapturedStderr();
  };
  std::string log = push(7);
  EXPECT_EQ(list->count, 2u);
  EXPECT_EQ(list->refused, 5u);
  EXPECT_EQ(lines_with(log, "render list full"), 1u) << log;
  // A registered list's refusals count in the frame that draws it.
  frame();
  EXPECT_EQ(r_->refused_last_frame, 5u);

  render2d_reset_lists(r_);
  EXPECT_EQ(list->refused, 0u);
  log = push(3);
  EXPECT_EQ(list->refused, 1u);
  EXPECT_EQ(lines_with(log, "render list full"), 1u);
}

}  // namespace
