// The render thread and the frame handover on the recording backend.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/thread.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx/gfx_recording_backend.h"

namespace {

// Each test gets a fresh context on the recording backend, so operations can be read back from
// s_gfx_recording after the render thread has run them.
class GfxRenderThread : public testing::Test {
 protected:
  void SetUp() override {
    gfx_recording_configure(GFX_REC_KEEP_ALL, 640, 360);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
  }
  void TearDown() override {
    // A test may already have called gfx_shutdown, which leaves s_gfx null; the check prevents a
    // second shutdown.
    if (s_gfx) gfx_shutdown();
  }
  // Runs the frame holding the default objects and forgets its operations.
  static void start_clean() {
    // The wait must come between submit and clear, or the render thread could still be adding
    // operations to the log being cleared. Frame numbers restart too, so the next submitted frame
    // is recorded as 1.
    gfx_submit_frame();
    gfx_wait_idle();
    gfx_recording_clear();
  }
};

TEST_F(GfxRenderThread, ManyFramesArriveOnceEachInOrderWhileAnotherThreadRecords) {
  start_clean();
  const u32 frames = 2000;
  const u32 updates = 20000;
  // Another thread records into whichever buffer is current while the main
  // thread hands frames over.
  std::thread recorder([&] {
    // The loop index doubles as the descriptor, so the recorded values must read 0, 1, 2 and so on
    // if no update is lost, repeated or reordered.
    for (u32 i = 0; i < updates; ++i) gfx_update_blend_state(0, i);
  });
  for (u32 f = 0; f < frames; ++f) {
    gfx_clear_framebuffer(0, GFX_CLEAR_COLOR, f, 1.0f, 0);
    gfx_draw_t draw = {};
    draw.first_index = f;
    ASSERT_EQ(gfx_draw_push(&draw), 0);
    gfx_submit_frame();
  }
  // Joining first ensures that every update is recorded before the final submit. That extra frame
  // is why 2001 frames are expected for 2000 loop passes.
  recorder.join();
  gfx_submit_frame();  // carries what the recorder wrote last
  gfx_wait_idle();

  const gfx_recording_t* r = s_gfx_recording;
  ASSERT_EQ(r->dropped, 0u);
  EXPECT_EQ(r->frames_begun, frames + 1);
  EXPECT_EQ(r->frames_ended, frames + 1);

  // Each frame's marker and draw exactly once, in its own frame.
  u32 clears = 0, blends = 0, in_frame = 0, submits = 0;
  // in_frame and submits act as a small state machine: a begin is legal only outside a frame, and
  // an end only inside one after exactly one draw submission. Any slot not listed also clears
  // framed.
  bool ordered = true, framed = true;
  for (u32 i = 0; i < r->op_count; ++i) {
    const gfx_rec_op_t& op = r->ops[i];
    switch (op.slot) {
      case GFX_SLOT_BEGIN_FRAME: framed &= !in_frame; in_frame = 1; submits = 0; break;
      case GFX_SLOT_END_FRAME: framed &= in_frame && submits == 1; in_frame = 0; break;
      case GFX_SLOT_SUBMIT_DRAWS: ++submits; break;
      case GFX_SLOT_CLEAR_FRAMEBUFFER:
        // The clear made with f = 0 must carry colour 0 and sit in frame 1, the one with f = 1 in
        // frame 2, and so on.
        ordered &= op.arg[1] == clears && op.frame == clears + 1;
        ++clears;
        break;
      case GFX_SLOT_UPDATE_BLEND_STATE:
        // Only the order is checked here, since thread timing decides which frame an update lands
        // in.
        ordered &= op.desc == blends;
        ++blends;
        break;
      default: framed = false; break;
    }
  }
  EXPECT_TRUE(framed);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(clears, frames);
  EXPECT_EQ(blends, updates);
  ASSERT_EQ(r->draw_count, frames);
  for (u32 f = 0; f < frames; ++f) {
    ASSERT_EQ(r->draws[f].draw.first_index, f);
    ASSERT_EQ(r->draws[f].frame, f + 1);
  }
}

TEST_F(GfxRenderThread, EmptyFramesAreStillBegunAndEnded) {
  // Without start_clean, the first frame carries the default objects and the second is the empty
  // one. Index 1 below therefore picks the second draw submission, which must hold zero draws.
  gfx_submit_frame();
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(s_gfx_recording->frames_begun, 2u);
  EXPECT_EQ(s_gfx_recording->frames_ended, 2u);
  EXPECT_EQ(gfx_recording_find(GFX_SLOT_SUBMIT_DRAWS, 1)->arg[0], 0u);
}

TEST_F(GfxRenderThread, AHandleDestroyedInOneFrameIsReusedByACreateRunningAfterIt) {
  // Created before start_clean so that its own create operation is wiped from the log; the create
  // found at index 0 later is then the one that reuses the handle.
  u16 texture = gfx_create_texture(4, 4, GFX_FORMAT_RGBA8, 0, 0, nullptr);
  start_clean();
  gfx_destroy_texture(texture);
  gfx_submit_frame();
  gfx_wait_idle();
  ASSERT_EQ(gfx_create_texture(2, 2, GFX_FORMAT_R8, 0, 0, nullptr), texture);
  gfx_submit_frame();
  gfx_wait_idle();
  const gfx_rec_op_t* destroy = gfx_recording_find(GFX_SLOT_DESTROY_TEXTURE, 0);
  const gfx_rec_op_t* create = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, 0);
  ASSERT_TRUE(destroy && create);
  EXPECT_EQ(destroy->frame, 1u);
  EXPECT_EQ(create->frame, 2u);
  EXPECT_EQ(create->handle, texture);
}

TEST_F(GfxRenderThread, ShutdownRunsThePendingFrameThenStopsTheThread) {
  gfx_clear_framebuffer(0, GFX_CLEAR_COLOR, 0xCAFE, 1.0f, 0);
  gfx_submit_frame();
  // No wait precedes this call, so shutdown itself has to let the submitted frame finish.
  gfx_shutdown();
  EXPECT_EQ(s_gfx, nullptr);
  EXPECT_EQ(thread_start_blocks_live(), 0);

  const gfx_recording_t* r = s_gfx_recording;
  ASSERT_EQ(gfx_recording_count(GFX_SLOT_CLEAR_FRAMEBUFFER), 1u);
  EXPECT_EQ(gfx_recording_find(GFX_SLOT_CLEAR_FRAMEBUFFER, 0)->arg[1], 0xCAFEu);
  // Guards the unsigned op_count - 3 below from wrapping around.
  ASSERT_GE(r->op_count, 3u);
  EXPECT_EQ((std::vector<u32>{r->ops[0].slot, r->ops[1].slot}),
            (std::vector<u32>{GFX_SLOT_INIT, GFX_SLOT_THREAD_ATTACH}));
  EXPECT_EQ((std::vector<u32>{r->ops[r->op_count - 3].slot, r->ops[r->op_count - 2].slot, r->ops[r->op_count - 1].slot}),
            (std::vector<u32>{GFX_SLOT_END_FRAME, GFX_SLOT_THREAD_DETACH, GFX_SLOT_SHUTDOWN}));
}

u32 s_released;
void count_release(gfx_blob_t*, u64) { ++s_released; }

TEST_F(GfxRenderThread, CommandsAfterTheLastHandoverAreDroppedButTheirBlobsReleased) {
  start_clean();
  s_released = 0;
  static u8 pixels[64];
  // Neither command is followed by a submit, so the backend must never see them, yet each blob's
  // release callback must still run once, giving 2.
  gfx_create_texture(4, 4, GFX_FORMAT_RGBA8, 0, 0, gfx_blob_wrap(pixels, sizeof pixels, count_release, 0));
  gfx_update_texture(0, gfx_blob_wrap(pixels, sizeof pixels, count_release, 0));
  gfx_shutdown();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), 0u);
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_UPDATE_TEXTURE), 0u);
  EXPECT_EQ(s_released, 2u);
}

}  // namespace
