// The graphics front end on the recording backend: command encoding, replay,
// handle pools, state diffing, views and scissors, capacities and the arena.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx/gfx_draw_state.h"
#include "gfx/gfx_recording_backend.h"

namespace {

// Little-endian bytes, built the way the streams are specified.
struct bytes_t {
  std::vector<u8> v;
  // Copies the value's bytes as they lie in memory, so on a little-endian machine the u16 0x1234
  // is appended as 34 12. Returning the object lets a whole command be written as one chain.
  template <typename T>
  bytes_t& put(T x) {
    u8 b[sizeof x];
    memcpy(b, &x, sizeof x);
    v.insert(v.end(), b, b + sizeof x);
    return *this;
  }
  bytes_t& u8_(u8 x) { return put(x); }
  bytes_t& u16_(u16 x) { return put(x); }
  bytes_t& u32_(u32 x) { return put(x); }
  bytes_t& u64_(u64 x) { return put(x); }
  // A command carries the blob's address in 8 bytes and not its contents, so the expected bytes
  // need the very blob that was passed in.
  bytes_t& blob(const gfx_blob_t* b) { return put((u64)(uintptr_t)b); }
  bytes_t& raw(const void* p, size_t n) {
    v.insert(v.end(), (const u8*)p, (const u8*)p + n);
    return *this;
  }
};

// The bytes appended since `from`, an earlier value of `written`, so a test can look at one
// command and ignore those before it.
std::vector<u8> stream_tail(const gfx_command_stream_t& s, u32 from) {
  return std::vector<u8>(s.bytes + from, s.bytes + s.written);
}

class GfxFrontend : public testing::Test {
 protected:
  void SetUp() override {
    // The recorder is configured before the front end starts, so that the commands of the start
    // itself are kept too.
    gfx_recording_configure(GFX_REC_KEEP_ALL, 1280, 720);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
  }
  void TearDown() override {
    if (s_gfx) gfx_shutdown();
  }
  // Hands the frame over and waits until the render thread has run it.
  static void run_frame() {
    // The submit only hands the frame over. Without the wait, a test would read the recording
    // while the render thread is still writing it.
    gfx_submit_frame();
    gfx_wait_idle();
  }
  // Both streams are looked up through `s_gfx` at every call, so they belong to the frame now
  // being recorded. Offsets have to be read again after a handover.
  static gfx_command_stream_t& pre() { return s_gfx->recording->pre_draw; }
  static gfx_command_stream_t& post() { return s_gfx->recording->post_draw; }
  static u16 pool_count(u32 kind) { return s_gfx->pools[kind].count; }
};

// ---- start-up ---------------------------------------------------------------------------

TEST_F(GfxFrontend, DefaultObjectsTakeHandleZeroAndReachTheBackend) {
  // The default objects are only commands until a frame is replayed, so one has to run before the
  // backend can have seen them.
  run_frame();
  const gfx_rec_op_t* sampler = gfx_recording_find(GFX_SLOT_CREATE_SAMPLER, 0);
  const gfx_rec_op_t* depth = gfx_recording_find(GFX_SLOT_CREATE_DEPTH_STATE, 0);
  const gfx_rec_op_t* blend = gfx_recording_find(GFX_SLOT_CREATE_BLEND_STATE, 0);
  const gfx_rec_op_t* white = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, 0);
  ASSERT_TRUE(sampler && depth && blend && white);
  EXPECT_EQ(sampler->handle, 0);
  EXPECT_EQ(sampler->desc, 0x00000A95u);
  EXPECT_EQ(depth->handle, 0);
  EXPECT_EQ(depth->desc, 0x00FFFFFFE00E0010ull);
  EXPECT_EQ(blend->handle, 0);
  EXPECT_EQ(blend->desc, 0x0054054Du);
  EXPECT_EQ(white->handle, 0);
  EXPECT_EQ((std::vector<u32>{white->arg[0], white->arg[1], white->arg[2], white->arg[3], white->handle2}),
            (std::vector<u32>{8, 8, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, 0}));
  // 8 x 8 pixels of 4 bytes make 256 bytes, all 0xFF for opaque white.
  ASSERT_EQ(white->data_size, 256u);
  EXPECT_EQ(std::vector<u8>(gfx_recording_data(white), gfx_recording_data(white) + 256), std::vector<u8>(256, 0xFF));

  // Framebuffer 0 is the back buffer; the first objects made afterwards get 1.
  EXPECT_EQ(gfx_framebuffer_size(0), (u64)720 << 32 | 1280);
  EXPECT_EQ(gfx_texture_size(0), (u64)8 << 32 | 8);
  EXPECT_EQ(gfx_create_sampler(GFX_SAMPLER_DEFAULT), 1);
  EXPECT_EQ(gfx_create_depth_state(GFX_DEPTH_DEFAULT), 1);
  EXPECT_EQ(gfx_create_blend_state(GFX_BLEND_DEFAULT), 1);
  EXPECT_EQ(gfx_create_texture(4, 4, GFX_FORMAT_R8, 0, 0, nullptr), 1);
  EXPECT_EQ(gfx_create_framebuffer(16, 16, GFX_FORMAT_RGBA8), 1);
}

TEST_F(GfxFrontend, BackBufferSizeFollowsTheWindow) {
  gfx_set_back_buffer_size(800, 600);
  // A size is packed with the height in the high 32 bits and the width in the low 32.
  EXPECT_EQ(gfx_framebuffer_size(0), (u64)600 << 32 | 800);
}

// ---- command encoding -------------------------------------------------------------------

struct encoding_case_t {
  const char* name;
  // Chooses the stream to look at: creations, updates and clears go to the one replayed before the
  // draws, destructions to the one after them.
  bool post_draw;
  std::function<std::vector<u8>()> record;  // records one call, returns the bytes it must append
};

// The cases share one front end and run in order, later ones using the handles of earlier ones:
// vertex buffer 0, texture 1 and framebuffer 1 are made first, then updated, and the destructions
// come last. Moving a case changes the handles expected after it.
TEST_F(GfxFrontend, CommandsAreEncodedByteForByte) {
  static const u8 PAYLOAD[4] = {1, 2, 3, 4};
  // Makes a new blob in the frame arena for each case, since its address is part of the expected
  // bytes.
  auto blob4 = [] {
    gfx_blob_t* b = gfx_blob_alloc(4);
    memcpy(b->data, PAYLOAD, 4);
    return b;
  };
  const gfx_vertex_element_t elements[2] = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2, 0},
                                            {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0}};
  // The layout is finished here, outside the cases, because its first 40 bytes go into the command
  // as they are.
  const gfx_vertex_layout_desc_t layout = gfx_vertex_layout_make(elements, 2);

  const encoding_case_t cases[] = {
      {"vertex buffer", false, [] {
         EXPECT_EQ(gfx_create_vertex_buffer(100), 0);
         // The opcode, the handle, three fields and 8 zero bytes for the blob that was not given:
         // 1 + 2 + 4 + 4 + 8 = 19 bytes.
         return bytes_t().u8_(0).u16_(0).u32_(100).u32_(1).u64_(0).v;
       }},
      {"index buffer", false, [] {
         EXPECT_EQ(gfx_create_index_buffer(60), 0);
         return bytes_t().u8_(1).u16_(0).u32_(60).u32_(1).u64_(0).v;
       }},
      {"constant buffer", false, [&] {
         gfx_blob_t* b = blob4();
         EXPECT_EQ(gfx_create_constant_buffer(256, b), 0);
         return bytes_t().u8_(2).u16_(0).u32_(256).u32_(1).blob(b).v;
       }},
      {"vertex layout", false, [&] {
         EXPECT_EQ(gfx_create_vertex_layout(&layout, GFX_NONE), 0);
         // The 40 layout bytes are followed by the second argument, where GFX_NONE is written as
         // 0xFFFF.
         return bytes_t().u8_(3).u16_(0).raw(&layout, 40).u16_(0xFFFF).v;
       }},
      {"vertex shader", false, [&] {
         gfx_blob_t* b = blob4();
         EXPECT_EQ(gfx_create_vertex_shader(b), 0);
         return bytes_t().u8_(4).u16_(0).blob(b).v;
       }},
      {"pixel shader", false, [&] {
         gfx_blob_t* b = blob4();
         EXPECT_EQ(gfx_create_pixel_shader(b), 0);
         return bytes_t().u8_(5).u16_(0).blob(b).v;
       }},
      {"program", false, [] {
         EXPECT_EQ(gfx_create_program(0, 0), 0);
         // The last byte counts the entries that follow the command; this call writes none. The
         // replay test further down builds a command with one.
         return bytes_t().u8_(6).u16_(0).u16_(0).u16_(0).u8_(0).v;
       }},
      {"sampler", false, [] {
         // Handle 1, because the default sampler holds 0. The same goes for the texture,
         // framebuffer, blend and depth cases.
         EXPECT_EQ(gfx_create_sampler(0x1234), 1);
         return bytes_t().u8_(7).u16_(1).u32_(0x1234).v;
       }},
      {"texture", false, [&] {
         gfx_blob_t* b = blob4();
         EXPECT_EQ(gfx_create_texture(2, 1, GFX_FORMAT_RGBA8, GFX_TEXTURE_UPDATABLE, 1, b), 1);
         return bytes_t().u8_(8).u16_(1).u32_(2).u32_(1).u32_(0).u32_(4).u16_(1).blob(b).v;
       }},
      {"framebuffer with its colour texture", false, [] {
         // One call writes two commands. The colour texture comes first and takes handle 2, as the
         // case before took 1; the framebuffer command then gives a count of 1 and that texture.
         // The order matters, since the texture must exist when the framebuffer is created.
         EXPECT_EQ(gfx_create_framebuffer(64, 32, GFX_FORMAT_R8), 1);
         return bytes_t()
             .u8_(8).u16_(2).u32_(64).u32_(32).u32_(1).u32_(1).u16_(0).u64_(0)
             .u8_(9).u16_(1).u32_(1).u16_(2).v;
       }},
      {"blend state", false, [] {
         EXPECT_EQ(gfx_create_blend_state(0x0000000D), 1);
         return bytes_t().u8_(10).u16_(1).u32_(0x0000000D).v;
       }},
      {"depth state", false, [] {
         EXPECT_EQ(gfx_create_depth_state(0x0102030405060708ull), 1);
         return bytes_t().u8_(11).u16_(1).u64_(0x0102030405060708ull).v;
       }},
      {"update vertex buffer", false, [&] {
         gfx_blob_t* b = blob4();
         gfx_update_vertex_buffer(0, 4, 1, b);
         // The u32 0 after the handle is written by the front end and does not come from the
         // caller, whose 4 and 1 follow it.
         return bytes_t().u8_(12).u16_(0).u32_(0).u32_(4).u32_(1).blob(b).v;
       }},
      {"update index buffer", false, [&] {
         gfx_blob_t* b = blob4();
         gfx_update_index_buffer(0, 4, 0, b);
         return bytes_t().u8_(13).u16_(0).u32_(0).u32_(4).u32_(0).blob(b).v;
       }},
      {"update constant buffer", false, [&] {
         gfx_blob_t* b = blob4();
         gfx_update_constant_buffer(0, 4, 1, b);
         return bytes_t().u8_(14).u16_(0).u32_(0).u32_(4).u32_(1).blob(b).v;
       }},
      {"update sampler", false, [] {
         gfx_update_sampler(1, 0x0AAA);
         return bytes_t().u8_(15).u16_(1).u32_(0x0AAA).v;
       }},
      {"update texture", false, [&] {
         gfx_blob_t* b = blob4();
         gfx_update_texture(1, b);
         // Four zero u16 fields stand between the handle and the blob, though the call takes only
         // those two.
         return bytes_t().u8_(16).u16_(1).u16_(0).u16_(0).u16_(0).u16_(0).blob(b).v;
       }},
      {"set texture sampler", false, [] {
         gfx_set_texture_sampler(1, 1);
         return bytes_t().u8_(17).u16_(1).u16_(1).v;
       }},
      {"update blend state", false, [] {
         gfx_update_blend_state(1, 0x0054054D);
         return bytes_t().u8_(18).u16_(1).u32_(0x0054054D).v;
       }},
      {"update depth state", false, [] {
         gfx_update_depth_state(1, 7);
         return bytes_t().u8_(19).u16_(1).u64_(7).v;
       }},
      {"clear framebuffer", false, [] {
         gfx_clear_framebuffer(1, GFX_CLEAR_COLOR | GFX_CLEAR_STENCIL, 0xFF102030, 0.5f, 9);
         // The flags 5 are colour 1 plus stencil 4. The depth is stored as the float's raw bits
         // and the stencil value as one byte, 16 bytes in all.
         return bytes_t().u8_(20).u16_(1).u32_(5).u32_(0xFF102030).put(0.5f).u8_(9).v;
       }},
      {"destroy texture", true, [] {
         gfx_destroy_texture(1);
         // The destroy opcodes are 22 plus the object's kind. For a depth state, the next case,
         // that gives 33, so its kind is 11.
         return bytes_t().u8_(22 + GFX_KIND_TEXTURE).u16_(1).v;
       }},
      {"destroy depth state", true, [] {
         gfx_destroy_depth_state(1);
         return bytes_t().u8_(33).u16_(1).v;
       }},
  };
  for (const encoding_case_t& c : cases) {
    gfx_command_stream_t& s = c.post_draw ? post() : pre();
    // Read before the call, so that only the bytes it appends are compared. `record` both makes
    // the call and builds the expected bytes, because some of them, such as blob addresses, are
    // known only then.
    u32 from = s.written;
    std::vector<u8> expected = c.record();
    EXPECT_EQ(stream_tail(s, from), expected) << c.name;
  }
}

// ---- replay -----------------------------------------------------------------------------

struct release_seen_t {
  u32 calls;
  u64 user;
  u32 ops_logged;  // operations logged when the release ran
};
// The release callback receives just the blob and one number, so what it sees is left in a global.
// Tests reset it first and read it after run_frame has waited.
release_seen_t s_release_seen;

void note_release(gfx_blob_t* blob, u64 user) {
  (void)blob;
  ++s_release_seen.calls;
  s_release_seen.user = user;
  // Noting how much was logged at this moment lets the test prove that the release came after the
  // creation which used the data.
  s_release_seen.ops_logged = s_gfx_recording->op_count;
}

TEST_F(GfxFrontend, ReplayHandsEveryArgumentToItsSlotInOrder) {
  // Gets the commands of the start out of the way, so that index 0 of each slot below is one of
  // this test's own.
  run_frame();
  gfx_recording_clear();
  s_release_seen = {};

  u8 pixels[16];
  // The bytes 0, 7, 14 and so on to 105 all differ, so a shifted or partial copy shows in the
  // comparison.
  for (int i = 0; i < 16; ++i) pixels[i] = (u8)(i * 7);
  const gfx_vertex_element_t elements[1] = {{GFX_SEMANTIC_TEXCOORD, GFX_COMPONENT_FLOAT, 2, 0}};
  const gfx_vertex_layout_desc_t layout = gfx_vertex_layout_make(elements, 1);

  u16 layout_handle = gfx_create_vertex_layout(&layout, 3);
  u16 vs = gfx_create_vertex_shader(nullptr);
  u16 texture = gfx_create_texture(2, 2, GFX_FORMAT_RGBA8, GFX_TEXTURE_UPDATABLE, 0,
                                   gfx_blob_wrap(pixels, sizeof pixels, note_release, 0xABCDEF));
  gfx_clear_framebuffer(0, GFX_CLEAR_DEPTH, 0x11223344, 0.25f, 3);
  u16 fb = gfx_create_framebuffer(8, 8, GFX_FORMAT_RGBA8);
  // Recorded before the frame ends but expected after GFX_SLOT_SUBMIT_DRAWS, so that draws of the
  // same frame can still use the objects.
  gfx_destroy_vertex_layout(layout_handle);
  gfx_destroy_vertex_shader(vs);
  run_frame();

  std::vector<u32> slots;
  for (u32 i = 0; i < s_gfx_recording->op_count; ++i) slots.push_back(s_gfx_recording->ops[i].slot);
  // The second texture creation is the framebuffer's colour texture; the commands before the draws
  // keep the order of the calls.
  EXPECT_EQ(slots, (std::vector<u32>{GFX_SLOT_BEGIN_FRAME, GFX_SLOT_CREATE_VERTEX_LAYOUT, GFX_SLOT_CREATE_VERTEX_SHADER,
                                     GFX_SLOT_CREATE_TEXTURE, GFX_SLOT_CLEAR_FRAMEBUFFER, GFX_SLOT_CREATE_TEXTURE,
                                     GFX_SLOT_CREATE_FRAMEBUFFER, GFX_SLOT_SUBMIT_DRAWS,
                                     GFX_SLOT_DESTROY_VERTEX_LAYOUT, GFX_SLOT_DESTROY_VERTEX_SHADER,
                                     GFX_SLOT_END_FRAME}));

  const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_CREATE_VERTEX_LAYOUT, 0);
  EXPECT_EQ(op->handle2, 3);
  EXPECT_EQ(memcmp(gfx_recording_data(op), &layout, sizeof layout), 0);
  // A null blob must reach the backend as no data at all, not as data of size 0.
  EXPECT_FALSE(gfx_recording_find(GFX_SLOT_CREATE_VERTEX_SHADER, 0)->has_data);

  op = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, 0);
  EXPECT_EQ(op->handle, texture);
  EXPECT_EQ((std::vector<u32>{op->arg[0], op->arg[1], op->arg[2], op->arg[3]}),
            (std::vector<u32>{2, 2, GFX_FORMAT_RGBA8, GFX_TEXTURE_UPDATABLE}));
  ASSERT_EQ(op->data_size, sizeof pixels);
  EXPECT_EQ(memcmp(gfx_recording_data(op), pixels, sizeof pixels), 0);
  // The external blob is released once, after the backend consumed it.
  EXPECT_EQ(s_release_seen.calls, 1u);
  EXPECT_EQ(s_release_seen.user, 0xABCDEFu);
  // The difference of the pointers is the creation's index in the log. At index 3, at least four
  // operations must have been logged when the release ran.
  EXPECT_GT(s_release_seen.ops_logged, (u32)(op - s_gfx_recording->ops));

  op = gfx_recording_find(GFX_SLOT_CLEAR_FRAMEBUFFER, 0);
  EXPECT_EQ((std::vector<u32>{op->handle, op->arg[0], op->arg[1], op->stencil}),
            (std::vector<u32>{0, GFX_CLEAR_DEPTH, 0x11223344, 3}));
  EXPECT_EQ(op->depth, 0.25f);

  op = gfx_recording_find(GFX_SLOT_CREATE_FRAMEBUFFER, 0);
  EXPECT_EQ(op->handle, fb);
  // The operation's data holds one u16 per colour texture, with the number of them in arg[0]. The
  // handle is copied out because the data is a plain byte buffer.
  ASSERT_EQ(op->arg[0], 1u);
  u16 colour;
  memcpy(&colour, gfx_recording_data(op), 2);
  EXPECT_EQ(colour, gfx_framebuffer_texture(fb));
  EXPECT_EQ(gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, 1)->arg[3], (u32)GFX_TEXTURE_RENDER_TARGET);
  EXPECT_EQ(gfx_framebuffer_size(fb), (u64)8 << 32 | 8);
}

TEST_F(GfxFrontend, ReplaySkipsProgramEntriesAndStopsAtAnUnknownOpcode) {
  run_frame();
  gfx_recording_clear();
  // A program command carrying one 32-byte entry, a sampler, an unassigned
  // opcode, and a command behind it that must not run.
  std::vector<u8> raw = bytes_t().u8_(6).u16_(9).u16_(1).u16_(2).u8_(1).v;
  // The 0xEE bytes stand for the entry. Replay has to step over exactly 32 of them, or it would
  // read 0xEE as the next opcode and miss the sampler.
  raw.insert(raw.end(), 32, 0xEE);
  // Sampler 10 must run. Opcode 21 lies between the clear, 20, and the first destruction, 22, and
  // belongs to no command. Sampler 11 behind it must be left alone.
  bytes_t tail = bytes_t().u8_(7).u16_(10).u32_(0x123).u8_(21).u8_(7).u16_(11).u32_(0);
  raw.insert(raw.end(), tail.v.begin(), tail.v.end());
  // Puts the bytes into the stream past the encoder, which has no call for such commands, and
  // moves `written` on by hand, as replay reads up to it.
  memcpy(pre().bytes + pre().written, raw.data(), raw.size());
  pre().written += (u32)raw.size();
  run_frame();

  ASSERT_EQ(gfx_recording_count(GFX_SLOT_CREATE_PROGRAM), 1u);
  const gfx_rec_op_t* program = gfx_recording_find(GFX_SLOT_CREATE_PROGRAM, 0);
  EXPECT_EQ((std::vector<u16>{program->handle, program->handle2, program->handle3}), (std::vector<u16>{9, 1, 2}));
  ASSERT_EQ(gfx_recording_count(GFX_SLOT_CREATE_SAMPLER), 1u);
  EXPECT_EQ(gfx_recording_find(GFX_SLOT_CREATE_SAMPLER, 0)->desc, 0x123u);
  // Only the rest of the stream is given up: the frame itself still comes to its end.
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_END_FRAME), 1u);
}

// ---- handle pools -----------------------------------------------------------------------

TEST_F(GfxFrontend, FreedHandlesComeBackMostRecentFirstAfterTheirFrame) {
  EXPECT_EQ(gfx_create_vertex_buffer(16), 0);
  EXPECT_EQ(gfx_create_vertex_buffer(16), 1);
  EXPECT_EQ(gfx_create_vertex_buffer(16), 2);
  gfx_destroy_vertex_buffer(1);
  gfx_destroy_vertex_buffer(0);
  // Still live in the frame that destroyed them: updates still record.
  u32 before = pre().written;
  gfx_update_vertex_buffer(1, 0, 1, nullptr);
  EXPECT_GT(pre().written, before);
  // A destroyed handle is not given out in the same frame, so a new buffer takes 3 even though 0
  // and 1 are on their way back.
  EXPECT_EQ(gfx_create_vertex_buffer(16), 3);

  run_frame();
  before = pre().written;
  gfx_update_vertex_buffer(1, 0, 1, nullptr);
  EXPECT_EQ(pre().written, before);
  // With the frame gone both are free again. 0 was destroyed last and comes first, then 1, and
  // when none is left the pool goes on to 4.
  EXPECT_EQ(gfx_create_vertex_buffer(16), 0);
  EXPECT_EQ(gfx_create_vertex_buffer(16), 1);
  EXPECT_EQ(gfx_create_vertex_buffer(16), 4);
}

TEST_F(GfxFrontend, AFullPoolReturnsNoneAndRecordsNothing) {
  // Starts at 1 because the default blend state already holds handle 0, and checks on the way that
  // handles are given in order.
  for (u32 i = 1; i < GFX_MAX_BLEND_STATES; ++i) ASSERT_EQ(gfx_create_blend_state(GFX_BLEND_DEFAULT), i);
  u32 before = pre().written;
  // The refusal must come before anything is written, or the backend would be told to create an
  // object with no handle.
  EXPECT_EQ(gfx_create_blend_state(GFX_BLEND_DEFAULT), GFX_NONE);
  gfx_update_blend_state(GFX_NONE, 0);
  gfx_destroy_blend_state(GFX_NONE);
  EXPECT_EQ(pre().written, before);
  EXPECT_EQ(post().written, 0u);
}

TEST_F(GfxFrontend, HandlesNotLiveRecordNothing) {
  const u16 never = 77;  // below every pool's capacity, never allocated
  const std::function<void(u16)> calls[] = {
      [](u16 h) { gfx_update_vertex_buffer(h, 4, 1, nullptr); },
      [](u16 h) { gfx_update_index_buffer(h, 4, 1, nullptr); },
      [](u16 h) { gfx_update_constant_buffer(h, 4, 1, nullptr); },
      [](u16 h) { gfx_update_sampler(h, 0); },
      [](u16 h) { gfx_update_texture(h, nullptr); },
      [](u16 h) { gfx_set_texture_sampler(h, 0); },
      [](u16 h) { gfx_update_depth_state(h, 0); },
      [](u16 h) { gfx_clear_framebuffer(h, GFX_CLEAR_COLOR, 0, 1.0f, 0); },
      [](u16 h) { gfx_destroy_vertex_buffer(h); },
      [](u16 h) { gfx_destroy_program(h); },
      [](u16 h) { gfx_destroy_texture(h); },
      [](u16 h) { gfx_destroy_framebuffer(h); },
      [](u16 h) { gfx_destroy_depth_state(h); },
  };
  for (u16 h : {never, (u16)GFX_NONE}) {
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
      // Both streams are watched for each call, since destructions are written to a different one
      // from updates.
      u32 pre_before = pre().written, post_before = post().written;
      calls[i](h);
      EXPECT_EQ(pre().written, pre_before) << "call " << i << " handle " << h;
      EXPECT_EQ(post().written, post_before) << "call " << i << " handle " << h;
    }
    // The look-ups answer such handles with fixed values: a size of 0, GFX_NONE or null.
    EXPECT_EQ(gfx_texture_size(h), 0u);
    EXPECT_EQ(gfx_framebuffer_size(h), 0u);
    EXPECT_EQ(gfx_framebuffer_texture(h), GFX_NONE);
    EXPECT_EQ(gfx_program_info(h), nullptr);
  }
  // A destruction also queues its handle for return to the pool. Had one been queued for a handle
  // that is not live, the pool could later give it out twice.
  for (u32 kind = 0; kind < GFX_KIND_COUNT; ++kind) EXPECT_EQ(s_gfx->recording->release_counts[kind], 0);
}

TEST_F(GfxFrontend, AReusedProgramHandleStartsWithAnEmptyReflection) {
  u16 program = gfx_create_program(GFX_NONE, GFX_NONE);
  // Marks the reflection by hand, so that a value left over can be told from an empty one when the
  // handle is reused.
  s_gfx->programs[program].slots[2].size = 64;  // as a backend would have filled it
  gfx_destroy_program(program);
  // The handle comes back to the pool only after its frame, so without this the next program would
  // get another one and the test would show nothing.
  run_frame();
  ASSERT_EQ(gfx_create_program(GFX_NONE, GFX_NONE), program);
  EXPECT_EQ(gfx_program_info(program)->slots[2].size, 0u);
}

TEST_F(GfxFrontend, AFullFramebufferPoolTakesTheColourTextureBack) {
  // Framebuffer 0 is the back buffer, so the pool is full after one creation fewer than its size.
  for (u32 i = 1; i < GFX_MAX_FRAMEBUFFERS; ++i) ASSERT_NE(gfx_create_framebuffer(4, 4, GFX_FORMAT_RGBA8), GFX_NONE);
  u16 textures = pool_count(GFX_KIND_TEXTURE);
  // The colour texture is made before the framebuffer's handle is asked for. When that fails, the
  // texture has to be released, or each refused call would cost one.
  EXPECT_EQ(gfx_create_framebuffer(4, 4, GFX_FORMAT_RGBA8), GFX_NONE);
  EXPECT_EQ(s_gfx->recording->release_counts[GFX_KIND_TEXTURE], 1);
  run_frame();
  // The release takes effect once the frame is through; only then is the count back where it was.
  EXPECT_EQ(pool_count(GFX_KIND_TEXTURE), textures);
}

// ---- views, scissor rectangles and draws ------------------------------------------------

gfx_draw_t draw_on(u32 view, u8 scissor, u32 first_index = 0) {
  gfx_draw_t d = {};
  // The view is a field of the sort key and the scissor index a part of the bindings. Everything
  // not set stays 0, so two draws from here differ only in the arguments.
  d.key = gfx_key_set(0, GFX_KEY_VIEW, view);
  d.bindings.scissor = scissor;
  d.first_index = first_index;
  d.index_count = 6;
  return d;
}

TEST_F(GfxFrontend, TheFrameKeepsTheViewsAndRectanglesOfItsHandover) {
  const gfx_scissor_rect_t first = {0, 0, 100, 50}, second = {10, 10, 20, 20}, cut = {1, 2, 3, 4};
  // The views and rectangles are written in place through the returned pointers, so they can still
  // change after a draw was pushed.
  gfx_view(2)->rect = first;
  *gfx_scissor(7) = cut;
  // Both draws use view 2. The first has scissor index 0 and takes the view's rectangle; the
  // second names rectangle 7.
  gfx_draw_t d0 = draw_on(2, 0), d1 = draw_on(2, 7);
  ASSERT_EQ(gfx_draw_push(&d0), 0);
  ASSERT_EQ(gfx_draw_push(&d1), 0);
  gfx_submit_frame();
  // Written after the handover: the next frame's.
  gfx_view(2)->rect = second;
  gfx_draw_t d2 = draw_on(2, 0);
  gfx_draw_push(&d2);
  // The first frame was submitted without a wait, so its draws may run while view 2 already holds
  // the new rectangle. They must still see the old one, which needs a copy for each frame.
  run_frame();

  auto same = [](gfx_scissor_rect_t a, gfx_scissor_rect_t b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  ASSERT_EQ(s_gfx_recording->draw_count, 3u);
  EXPECT_TRUE(same(s_gfx_recording->draws[0].scissor, first));  // rectangle 0 is the view's own
  EXPECT_TRUE(same(s_gfx_recording->draws[1].scissor, cut));
  EXPECT_TRUE(same(s_gfx_recording->draws[2].scissor, second));

  // The counts themselves are one past the last valid index and give null.
  EXPECT_EQ(gfx_view(GFX_VIEW_COUNT), nullptr);
  EXPECT_EQ(gfx_scissor(GFX_SCISSOR_COUNT), nullptr);
}

TEST_F(GfxFrontend, AFullDrawListRefusesTheDraw) {
  gfx_draw_t d = draw_on(0, 0);
  for (u32 i = 0; i < GFX_DRAW_CAPACITY; ++i) ASSERT_EQ(gfx_draw_push(&d), 0);
  // A refused draw gives -1 and leaves the count as it was.
  EXPECT_EQ(gfx_draw_push(&d), -1);
  EXPECT_EQ(gfx_draw_count(), (u32)GFX_DRAW_CAPACITY);
  run_frame();
  EXPECT_EQ(s_gfx_recording->draws_seen, (u64)GFX_DRAW_CAPACITY);
  // The handover empties the list, so the next frame starts with its full capacity.
  EXPECT_EQ(gfx_draw_count(), 0u);
}

TEST_F(GfxFrontend, AFullStreamRefusesCommandsAndTheNextFrameRecordsAgain) {
  run_frame();
  gfx_recording_clear();
  u32 recorded = 0;
  // Fills the stream with the shortest way to tell a refusal: when `written` does not move, the
  // command was dropped.
  for (;;) {
    u32 before = pre().written;
    gfx_set_texture_sampler(0, 0);
    if (pre().written == before) break;
    ++recorded;
  }
  EXPECT_LE(pre().written, (u32)GFX_STREAM_CAPACITY);
  // This command takes 1 + 2 + 2 = 5 bytes, so the stream is full for it once fewer than 5 are
  // left.
  EXPECT_LT(GFX_STREAM_CAPACITY - pre().written, 5u);
  u16 samplers = pool_count(GFX_KIND_SAMPLER);
  // Creating a sampler takes 7 bytes and must fail too. The pool count shows that the handle taken
  // for it was given back.
  EXPECT_EQ(gfx_create_sampler(GFX_SAMPLER_DEFAULT), GFX_NONE);
  EXPECT_EQ(pool_count(GFX_KIND_SAMPLER), samplers);

  run_frame();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_SET_TEXTURE_SAMPLER), recorded);
  // Handle 1 is still the next one, so the refused creation used up no handle.
  EXPECT_EQ(gfx_create_sampler(GFX_SAMPLER_DEFAULT), 1);
}

// Every refusal prints one line on the front end's channel, whose lines pass at ERROR.
TEST_F(GfxFrontend, RefusalsReachTheLog) {
  const struct {
    const char* name;
    std::function<void()> refuse;
    // Looked for as a part of the output, so only the fixed text and the numbers matter. The
    // numbers follow from the limits: 16 views, and 256 + 3 = 259 for the rectangle.
    const char* line;
  } cases[] = {
      {"view", [] { gfx_view(GFX_VIEW_COUNT); }, "view 16 out of range"},
      {"scissor", [] { gfx_scissor(GFX_SCISSOR_COUNT + 3); }, "scissor rectangle 259 out of range"},
      {"draw list",
       [] {
         gfx_draw_t d = draw_on(0, 0);
         // Pushes until the first refusal, so exactly one draw is dropped whatever the list's
         // capacity is.
         while (gfx_draw_push(&d) == 0) {
         }
       },
       "draw list full: draw dropped"},
      {"command stream",
       [] {
         u32 before = 0;
         do {
           before = pre().written;
           gfx_set_texture_sampler(0, 0);
         } while (pre().written != before);
       },
       "command stream full: opcode 17"},
      {"malformed command",
       [] {
         // The byte 0xFE is 254, which is no command. It is noticed only on replay, so this case
         // runs its frame while the output is still being captured.
         pre().bytes[pre().written++] = 0xFE;
         run_frame();
       },
       "malformed command 254 at byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    c.refuse();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[gfx_frontend]"), std::string::npos) << log;
    EXPECT_NE(log.find(" ERROR "), std::string::npos) << log;
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // Empties the list or stream that the case has filled, so that the next one starts with room.
    run_frame();
  }
}

// ---- bindings and keys ------------------------------------------------------------------

TEST(GfxBindings, SlotsRoundTripWithoutTouchingTheirNeighbours) {
  gfx_bindings_t b = {};
  for (u32 kind = 0; kind < GFX_BIND_KINDS; ++kind) {
    // An all-zero record means nothing is bound: the mask bit of a slot decides, not the 12 bits
    // of its handle, which would read as handle 0.
    for (u32 slot = 0; slot < GFX_BIND_SLOTS; ++slot) EXPECT_EQ(gfx_binding_get(&b, kind, slot), GFX_NONE);
  }
  for (u32 kind = 0; kind < GFX_BIND_KINDS; ++kind) {
    // Gives each slot a value of its own: 4094 for kind 0 slot 0, and 4095 - 8 - 2 - 1 = 4084 for
    // kind 1 slot 2. A write that spilled into a neighbour would show in the second pass, which
    // reads only after all are set.
    for (u32 slot = 0; slot < GFX_BIND_SLOTS; ++slot) gfx_binding_set(&b, kind, slot, (u16)(0xFFF - kind * 8 - slot - 1));
  }
  for (u32 kind = 0; kind < GFX_BIND_KINDS; ++kind) {
    EXPECT_EQ(b.mask[kind], 0xFF);
    for (u32 slot = 0; slot < GFX_BIND_SLOTS; ++slot) {
      EXPECT_EQ(gfx_binding_get(&b, kind, slot), 0xFFF - kind * 8 - slot - 1) << kind << "/" << slot;
    }
  }
  // Slot 3 of the textures sits in bits 36-47 of their field.
  gfx_bindings_t one = {};
  gfx_binding_set(&one, GFX_BIND_TEXTURE, 3, 0xABC);
  // 3 x 12 = 36 is in the middle of byte 4. The low digit C goes into that byte's upper half,
  // giving 0xC0, and AB fills byte 5.
  EXPECT_EQ((std::vector<u8>(one.handles[0], one.handles[0] + 12)),
            (std::vector<u8>{0, 0, 0, 0, 0xC0, 0xAB, 0, 0, 0, 0, 0, 0}));
}

TEST(GfxBindings, HandlesPastTwelveBitsReadBackAsNone) {
  gfx_bindings_t b = {};
  // 4095 is the none mark of the 12-bit field itself. 4096 cut to 12 bits would be 0, a real
  // handle, so it has to turn into none instead.
  for (u16 h : {(u16)4095, (u16)4096, (u16)GFX_NONE}) {
    gfx_binding_set_sampler(&b, 1, h);
    EXPECT_EQ(gfx_binding_get(&b, GFX_BIND_SAMPLER, 1), GFX_NONE) << h;
    // Setting a slot to none still sets its mask bit, here bit 1, so it differs from a slot that
    // was left alone.
    EXPECT_EQ(b.mask[GFX_BIND_SAMPLER], 0x02);
  }
  gfx_binding_set_cbuffer(&b, 2, 5, 2);
  EXPECT_EQ(gfx_binding_get(&b, GFX_BIND_CBUFFER, 2), 5);
  EXPECT_EQ(b.cbuffer_offset[2], 2);
}

TEST(GfxKey, FieldsSitWhereTheKeyPutsThemAndNeverSpill) {
  u64 key = 0;
  key = gfx_key_set(key, GFX_KEY_VIEW, 15);
  key = gfx_key_set(key, GFX_KEY_PROGRAM, 0x1AB);  // one bit too wide: cut to 0xAB
  key = gfx_key_set(key, GFX_KEY_VERTEX_BUFFER, 0xFFF);
  key = gfx_key_set(key, GFX_KEY_SCISSOR, 1);
  // From the top: F is the view, AB the program, FFF the vertex buffer in bits 28 to 39, and the 1
  // at the end the scissor flag. Fields not set stay 0 between them.
  EXPECT_EQ(key, 0xFAB000FFF0000001ull);
  EXPECT_EQ(gfx_key_get(key, GFX_KEY_PROGRAM), 0xABu);
  EXPECT_EQ(gfx_key_get(key, GFX_KEY_BLEND), 0u);
}

TEST(GfxEncodings, DefaultsDecodeToWhatTheyStandFor) {
  EXPECT_EQ(gfx_sampler_desc(GFX_FILTER_LINEAR, GFX_FILTER_LINEAR, GFX_FILTER_LINEAR, GFX_ADDRESS_CLAMP,
                             GFX_ADDRESS_CLAMP, GFX_ADDRESS_CLAMP, GFX_SAMPLER_CMP_NEVER),
            (u32)GFX_SAMPLER_DEFAULT);
  EXPECT_EQ(gfx_blend_desc(GFX_BLEND_ENABLE | GFX_BLEND_WRITE_ALPHA | GFX_BLEND_WRITE_RGB, GFX_BLEND_SRC_ALPHA,
                           GFX_BLEND_INV_SRC_ALPHA, GFX_BLEND_OP_ADD, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA,
                           GFX_BLEND_OP_ADD),
            (u32)GFX_BLEND_DEFAULT);
  const gfx_stencil_face_t keep_always = {GFX_STENCIL_KEEP, GFX_STENCIL_KEEP, GFX_STENCIL_KEEP, GFX_CMP_ALWAYS};
  EXPECT_EQ(gfx_depth_desc(0, GFX_CMP_LESS, keep_always, keep_always, 0xFF, 0xFF, 0xFF), GFX_DEPTH_DEFAULT);
  // Each operation differs from the front face's, so reading the wrong face or swapping two fields
  // cannot pass.
  const gfx_stencil_face_t back = {GFX_STENCIL_ZERO, GFX_STENCIL_REPLACE, GFX_STENCIL_INVERT, GFX_CMP_EQUAL};
  u64 d = gfx_depth_desc(GFX_DEPTH_TEST | GFX_DEPTH_WRITE, GFX_CMP_GREATER, keep_always, back, 0x0F, 0xF0, 0x42);
  EXPECT_TRUE(gfx_depth_test(d) && gfx_depth_write(d) && !gfx_depth_stencil_test(d));
  gfx_stencil_face_t got = gfx_depth_face(d, true);
  EXPECT_EQ((std::vector<u32>{got.fail_op, got.depth_fail_op, got.pass_op, got.compare}),
            (std::vector<u32>{GFX_STENCIL_ZERO, GFX_STENCIL_REPLACE, GFX_STENCIL_INVERT, GFX_CMP_EQUAL}));
  EXPECT_EQ((std::vector<u32>{gfx_depth_compare(d), gfx_depth_read_mask(d), gfx_depth_write_mask(d), gfx_depth_ref(d)}),
            (std::vector<u32>{GFX_CMP_GREATER, 0x0F, 0xF0, 0x42}));

  // POSITION float x 2 and COLOR 8-bit x 4: offsets 0 and 8, stride 12.
  const gfx_vertex_element_t elements[2] = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2, 99},
                                            {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 99}};
  // The 99 given as offsets must be ignored: each offset is the sum of the sizes before it, 2 x 4
  // = 8 for the position, and 4 more bytes for the colour make the stride 12.
  gfx_vertex_layout_desc_t layout = gfx_vertex_layout_make(elements, 2);
  EXPECT_EQ(layout.elements[0].offset, 0);
  EXPECT_EQ(layout.elements[1].offset, 8);
  EXPECT_EQ(layout.stride, 12);
  // Calculated over the elements with their offsets filled in, so layouts that differ only in the
  // wrong input offsets get the same hash.
  EXPECT_EQ(layout.hash, hash_bytes(0, layout.elements, 8));
}

// ---- state diffing ----------------------------------------------------------------------

class GfxDrawState : public testing::Test {
 protected:
  void SetUp() override {
    state = {};
    // A zeroed view uses framebuffer 0 and clears nothing; tests set only what they need on top of
    // that.
    for (gfx_view_t& v : views) v = {};
    gfx_draw_state_begin(&state);
  }
  // Compares the draw with the last one kept in `state`, keeps it in turn, and returns a bit for
  // each group that has to be set again.
  u32 next(const gfx_draw_t& d) { return gfx_draw_state_next(&state, &d, views); }
  gfx_draw_state_t state;
  gfx_view_t views[GFX_VIEW_COUNT];
};

TEST_F(GfxDrawState, TheFirstDrawSetsEverythingAndAnIdenticalOneOnlyDraws) {
  gfx_draw_t d = draw_on(0, 0);
  EXPECT_EQ(next(d), GFX_DRAW_CHANGED_ALL & ~GFX_DRAW_CLEAR_VIEW);  // view 0 clears nothing
  // All five bits of the rasterizer fields are set, as there is no earlier draw to compare with.
  EXPECT_EQ(state.raster_changed, 0x1Fu);
  EXPECT_EQ(next(d), 0u);
  // A new call starts over.
  gfx_draw_state_begin(&state);
  EXPECT_EQ(next(d), GFX_DRAW_CHANGED_ALL & ~GFX_DRAW_CLEAR_VIEW);
}

TEST_F(GfxDrawState, EachChangeSetsOnlyItsGroups) {
  // `expected` is the exact result and not a minimum, so a group set without need fails as well.
  struct change_case_t {
    const char* name;
    std::function<void(gfx_draw_t*)> change;
    u32 expected;
  };
  const change_case_t cases[] = {
      {"scissor index", [](gfx_draw_t* d) { d->bindings.scissor = 3; }, GFX_DRAW_CHANGED_SCISSOR},
      {"blend", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_BLEND, 2); }, GFX_DRAW_CHANGED_BLEND},
      {"depth", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_DEPTH, 2); }, GFX_DRAW_CHANGED_DEPTH},
      {"cull", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_CULL, 2); }, GFX_DRAW_CHANGED_RASTER},
      {"program", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_PROGRAM, 4); },
       GFX_DRAW_CHANGED_PROGRAM | GFX_DRAW_CHANGED_CBUFFERS},
      {"vertex buffer", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_VERTEX_BUFFER, 9); },
       GFX_DRAW_CHANGED_VERTEX_BUFFER},
      {"layout", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_LAYOUT, 9); }, GFX_DRAW_CHANGED_LAYOUT},
      {"topology", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_TOPOLOGY, 1); },
       GFX_DRAW_CHANGED_TOPOLOGY},
      {"index buffer", [](gfx_draw_t* d) { d->key = gfx_key_set(d->key, GFX_KEY_INDEX_BUFFER, 9); },
       GFX_DRAW_CHANGED_INDEX_BUFFER},
      {"base vertex", [](gfx_draw_t* d) { d->base_vertex = 4; }, GFX_DRAW_CHANGED_BASE_VERTEX},
      {"texture", [](gfx_draw_t* d) { gfx_binding_set(&d->bindings, GFX_BIND_TEXTURE, 5, 1); },
       GFX_DRAW_CHANGED_TEXTURES},
      {"sampler set to none", [](gfx_draw_t* d) { gfx_binding_set_sampler(&d->bindings, 0, GFX_NONE); },
       GFX_DRAW_CHANGED_TEXTURES},
      {"constant-buffer offset", [](gfx_draw_t* d) { d->bindings.cbuffer_offset[1] = 2; },
       GFX_DRAW_CHANGED_CBUFFERS},
      {"index range only", [](gfx_draw_t* d) { d->first_index = 60; d->index_count = 3; }, 0},
  };
  // Each case starts over and draws once to have something to compare with. Changing the program
  // also sets the constant buffers again. A sampler set to none counts as a change through its
  // mask bit, and the index range counts as none because it goes with the draw call itself.
  for (const change_case_t& c : cases) {
    gfx_draw_state_begin(&state);
    gfx_draw_t d = draw_on(1, 0);
    next(d);
    c.change(&d);
    EXPECT_EQ(next(d), c.expected) << c.name;
  }
  gfx_draw_t d = draw_on(1, 0);
  // Only sets the state to compare with, so its result is dropped and no new begin is needed.
  next(d);
  d.key = gfx_key_set(d.key, GFX_KEY_FRONT_CCW, 1);
  d.key = gfx_key_set(d.key, GFX_KEY_SCISSOR, 1);
  next(d);
  // Two fields changed, so two of the five bits are set; `raster_changed` tells them apart where
  // the returned group has a single bit.
  EXPECT_EQ(state.raster_changed, 0x11u);
}

TEST_F(GfxDrawState, AViewClearsOnceAtItsFirstDraw) {
  for (u32 v : {3u, 4u, 5u}) views[v].clear_flags = GFX_CLEAR_COLOR | GFX_CLEAR_DEPTH;
  std::vector<bool> cleared;
  // Coming back to view 3 after view 5 must not clear it again, which would wipe its earlier
  // draws. So the views cleared are remembered for the whole pass, not just the last one.
  for (u32 v : {3u, 3u, 5u, 3u, 5u}) cleared.push_back(next(draw_on(v, 0)) & GFX_DRAW_CLEAR_VIEW);
  EXPECT_EQ(cleared, (std::vector<bool>{true, false, true, false, false}));
  // Bits 3 and 5, which is 8 + 32 = 40.
  EXPECT_EQ(state.cleared_views, (1u << 3) | (1u << 5));  // view 4 had no draws
}

TEST_F(GfxDrawState, AnotherFramebufferIsBoundOnlyWhenTheViewUsesOne) {
  views[2].framebuffer = 0;
  views[3].framebuffer = 4;
  // Views 1 and 2 both use framebuffer 0, so going from one to the other changes the view but not
  // the target.
  next(draw_on(1, 0));
  u32 same_target = next(draw_on(2, 0));
  EXPECT_EQ(same_target & (GFX_DRAW_CHANGED_VIEW | GFX_DRAW_CHANGED_FRAMEBUFFER), (u32)GFX_DRAW_CHANGED_VIEW);
  EXPECT_TRUE(next(draw_on(3, 0)) & GFX_DRAW_CHANGED_FRAMEBUFFER);
}

// ---- frame arena ------------------------------------------------------------------------

TEST(GfxArena, FramesAllocateFromAlternateEndsWithinTheOtherFramesLimit) {
  alignas(16) static u8 block[256];
  // The fields are the base, the end, the current position, the limit and the direction. The block
  // is aligned to 16 so that the offsets expected below are also the alignment of the addresses.
  gfx_frame_arena_t arena = {block, block + 256, block, block + 256, 0};
  EXPECT_EQ(gfx_frame_alloc(&arena, 3, 1), block);
  // 3 bytes are in use, so 8-byte alignment moves the start up to 8, and the end lands on 16.
  EXPECT_EQ(gfx_frame_alloc(&arena, 8, 8), block + 8);  // rounded up
  EXPECT_EQ(arena.current, block + 16);
  // The flip of the handover: the next frame comes down from the end.
  arena = {block, block + 256, block + 256, block + 16, 1};
  EXPECT_EQ(gfx_frame_alloc(&arena, 5, 1), block + 251);
  // 251 - 4 = 247, and going down the alignment has to round towards the base, to 240. Rounding up
  // would run into the allocation before.
  EXPECT_EQ(gfx_frame_alloc(&arena, 4, 16), block + 240);  // rounded down
  // 240 - 224 = 16, where the other frame's data ends. Touching the limit is allowed; the next
  // byte is fatal.
  EXPECT_EQ(gfx_frame_alloc(&arena, 224, 1), block + 16);  // exactly to the limit
  EXPECT_FATAL(gfx_frame_alloc(&arena, 1, 1), "Out of memory! Asked for [1][1]");

  arena = {block, block + 256, block + 200, block + 240, 0};
  // From 200 to 240 there are exactly 40 bytes, so the upward direction keeps to the limit in the
  // same way.
  EXPECT_EQ(gfx_frame_alloc(&arena, 40, 1), block + 200);
  EXPECT_FATAL(gfx_frame_alloc(&arena, 1, 4), "Out of memory! Asked for [1][4]");
}

TEST_F(GfxFrontend, TheHandoverFlipsTheArena) {
  gfx_frame_arena_t* arena = gfx_frame_arena();
  gfx_blob_t* even = gfx_blob_alloc(100);
  EXPECT_EQ(arena->direction, 0u);
  // The end of the first frame's data has to hold for the next frame as its limit, because the
  // render thread may still be reading it.
  u8* even_end = arena->current;
  gfx_submit_frame();
  EXPECT_EQ(arena->direction, 1u);
  EXPECT_EQ(arena->limit, even_end);
  gfx_blob_t* odd = gfx_blob_wrap(nullptr, 0, nullptr, 0);
  // A wrapped blob takes only its header from the arena, and the first one of a downward frame
  // lies right at the end.
  EXPECT_EQ((u8*)odd, arena->end - GFX_BLOB_EXTERNAL_HEADER);
  EXPECT_GE((u8*)odd, even_end);
  gfx_submit_frame();
  EXPECT_EQ(arena->direction, 0u);
  EXPECT_EQ(arena->current, arena->base);
  // The limit is now the lowest address the downward frame used, while the upward frame starts
  // again at the base over the data of the frame before last.
  EXPECT_EQ(arena->limit, (u8*)odd);
  EXPECT_LT((u8*)even, (u8*)odd);
  gfx_wait_idle();

  // As much data as the whole arena holds leaves no room for the blob's header.
  EXPECT_FATAL(gfx_blob_alloc((u32)(arena->end - arena->base)), "Out of memory! Asked for [");
  // This size is so near the top of 32 bits that adding 8 or more for the header would wrap to a
  // small number. It must be refused as too large, not served as a tiny blob.
  EXPECT_FATAL(gfx_blob_alloc(0xFFFFFFF8u), "Out of memory! Asked for [");
}

}  // namespace
