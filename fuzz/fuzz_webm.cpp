// Feeds arbitrary bytes, as a whole file behind an in-memory device, to the
// WebM container index and to the player built on it: the index must describe
// the file (every frame inside it, every cluster's blocks inside the block
// list), and a player that is created must play, seek and end without reading
// or writing out of bounds, whatever the frames hold.
#include <stdlib.h>
#include <string.h>

#include "../tests/support/memory_device.h"
#include "fs/fs.h"
#include "video/webm_player.h"
#include "video/webm_segment.h"

static memory_device_t* s_fuzz_memory;
static volatile u32 s_fuzz_sink;  // keeps the reads of every handed-out byte

static void fuzz_check_index(const webm_segment_t& segment, u64 size) {
  u64 blocks = 0;
  for (const webm_cluster_info_t& c : segment.clusters) {
    if (c.first_block != blocks) abort();
    blocks += c.block_count;
  }
  if (blocks != segment.blocks.size()) abort();
  for (const webm_block_info_t& b : segment.blocks) {
    if (b.frame_count > 0 && (b.frame_position > size || b.frame_size > size - b.frame_position)) abort();
  }
}

// Touches every byte handed out, so a plane or block pointing outside its picture or entry shows.
static void fuzz_picture(webm_t*, webm_frame_t* f, void* user) {
  u32* sum = (u32*)user;
  const webm_plane_t* planes[3] = {&f->y, &f->cb, &f->cr};
  for (const webm_plane_t* p : planes) {
    for (u64 r = 0; r < p->height; ++r) {
      for (u64 i = 0; i < p->width; ++i) *sum += p->data[r * p->stride + i];
    }
  }
}

static void fuzz_samples(webm_t*, webm_samples_t* b, void* user) {
  u32* sum = (u32*)user;
  for (u64 i = 0; i < (u64)b->count * b->channels; ++i) *sum += b->interleaved[i] > 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }

  webm_memory_source_t source(data, size);
  webm_segment_t segment;
  i32 status = webm_segment_load(&source, &segment);
  if (status > 0 || status < WEBM_SEGMENT_MALFORMED) abort();
  fuzz_check_index(segment, size);

  memory_device_add(s_fuzz_memory, "t.webm", data, size);
  u32 sum = 0;
  webm_desc_t desc = {"t.webm", fuzz_picture, fuzz_samples, &sum};
  webm_t* player = webm_video_create(&desc);
  if (!player) return 0;
  // The last byte picks a seek target, so seeking meets every kind of cue list.
  f64 seek_to = size ? (f64)(data[size - 1] % 8) * 0.25 : 0;
  for (i32 i = 0; i < 120 && !player->finished; ++i) {
    webm_update(player, 1.0 / 30);
    if (i == 40) webm_seek(player, seek_to);
  }
  webm_destroy(player);
  s_fuzz_sink = sum;
  return 0;
}
