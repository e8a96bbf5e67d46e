// Feeds arbitrary bytes as an MPEG-1 program stream to the MPEG-1 decoder
// layer through a small buffer window (so refills and seeks outside the
// window are exercised), then decodes up to four seconds in picture steps (a
// few steps for large pictures), seeks into the middle and decodes on. Every picture's planes and every
// block of samples are read to their end, so a size that lies shows under
// AddressSanitizer.
#include <stdlib.h>
#include <string.h>

#include "video/mpeg_decoder.h"

namespace {

struct memory_file_t {
  const u8* data;
  u64 size;
  u64 position;
};

u64 memory_read(void* user, void* destination, u64 size) {
  memory_file_t* f = (memory_file_t*)user;
  u64 n = f->size - f->position < size ? f->size - f->position : size;
  memcpy(destination, f->data + f->position, n);
  f->position += n;
  return n;
}

i32 memory_seek(void* user, i64 offset, i32 whence) {
  memory_file_t* f = (memory_file_t*)user;
  i64 base = whence == 1 ? (i64)f->position : whence == 2 ? (i64)f->size : 0;
  if (base + offset < 0 || (u64)(base + offset) > f->size) return -1;
  f->position = (u64)(base + offset);
  return 0;
}

u32 memory_tell(void* user) { return (u32)((memory_file_t*)user)->position; }

volatile u32 s_sum;

void on_picture(plm_t*, plm_frame_t* frame, void*) {
  const plm_plane_t* planes[3] = {&frame->y, &frame->cr, &frame->cb};
  for (const plm_plane_t* p : planes)
    for (u64 i = 0; i < (u64)p->width * p->height; ++i) s_sum = s_sum + p->data[i];
}

void on_samples(plm_t*, plm_samples_t* samples, void*) {
  for (u64 i = 0; i < 2ull * samples->count; ++i) {
    u32 bits;
    memcpy(&bits, &samples->interleaved[i], sizeof bits);
    s_sum = s_sum + bits;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 1 << 20) return 0;
  memory_file_t file = {data, size, 0};
  plm_buffer_t* buffer = plm_buffer_create_with_callbacks(memory_read, memory_seek, memory_tell, &file, 4096);
  if (!buffer) abort();
  plm_t* decoder = plm_create_with_buffer(buffer);
  if (decoder) {
    plm_set_video_decode_callback(decoder, on_picture, nullptr);
    plm_set_audio_decode_callback(decoder, on_samples, nullptr);
    plm_set_audio_lead_time(decoder, 0.1);
    // Large pictures decode slowly under the sanitizers: a few steps of them.
    int steps = (u64)plm_get_width(decoder) * plm_get_height(decoder) > 320 * 240 ? 4 : 120;
    for (int i = 0; i < steps && !plm_has_ended(decoder); ++i) plm_decode(decoder, 1.0 / 30.0);
    plm_seek(decoder, plm_get_duration(decoder) / 2);
    for (int i = 0; i < steps / 4 && !plm_has_ended(decoder); ++i) plm_decode(decoder, 1.0 / 30.0);
    plm_destroy(decoder);
  }
  plm_buffer_destroy(buffer);
  return 0;
}
