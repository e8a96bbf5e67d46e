// Executor tests without a graphics device: a render batch whose vertex and
// index blobs are plain vectors, readers of the commands a render list holds,
// a small font of direct glyphs, and a renderer with the draw module over the
// recording backend. Executors that never flush write into the batch and the
// test reads back what they wrote.
//
//     cpu_batch_t b;
//     run_list_command(&b, list, 0);  // the executor of command 0 on its payload
//     EXPECT_EQ(b.batch.vertex_count, 4);
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "render2d/render2d.h"
#include "text/font.h"

// A batch over vectors of `capacity` vertices and indices.
struct cpu_batch_t {
  std::vector<vertex2d_t> vertices;
  std::vector<u16> indices;
  gfx_blob_t vertex_blob = {}, index_blob = {};
  render_batch_t batch = {};

  explicit cpu_batch_t(size_t capacity = 4096);
  cpu_batch_t(const cpu_batch_t&) = delete;
  cpu_batch_t& operator=(const cpu_batch_t&) = delete;
  // Empty again, its blobs over its own vectors.
  void reset();
  // Every index written this frame.
  std::vector<u16> index_list() const;
  // The last `n` indices written.
  std::vector<u16> last_indices(u32 n) const;
};

// Command `n` of a list in key order (push order until it is sorted): its
// executor and the payload after it.
render_cmd_fn list_executor(const render_list_t* list, u32 n);
const u8* list_payload(const render_list_t* list, u32 n);
template <typename T>
const T* list_payload(const render_list_t* list, u32 n) {
  return (const T*)list_payload(list, n);
}

// Runs command `n`'s executor on its payload into the batch.
void run_list_command(cpu_batch_t* b, const render_list_t* list, u32 n);

// A font of 128 direct glyphs on one 64 x 64 page: 'A' is 8 x 8 at (16, 8)
// with y offset 2, advancing 10; ' ' draws nothing and advances 5; lines are
// 12 apart. The page's texture and the base are the test's.
struct direct_font_t {
  std::vector<glyph_t> glyphs = std::vector<glyph_t>(128);
  font_t font = {};

  direct_font_t(u16 texture, i32 base);
  direct_font_t(const direct_font_t&) = delete;
  direct_font_t& operator=(const direct_font_t&) = delete;
};

// A renderer on the recording backend (1280 x 720, keeping its operations)
// with the draw module over it. TearDown destroys the queues the test made and
// clears the draw module's state.
class DrawRecording : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  render2d_t* r_ = nullptr;
};
