// The streamed source: a mixing-library source that plays frames another
// thread writes into a ring.
//
// The audio module creates streams (audio_stream_create) and hands out room
// in the ring (audio_stream_begin_write / audio_stream_end_write); the owner
// plays the stream itself and keeps the voice in the stream's slot:
//
//     u16 id = audio_stream_create(AUDIO_FORMAT_S16, 44100, 2, 16384);
//     audio_stream_t* stream = s_audio->streams[id].stream;
//     s_audio->streams[id].voice = s_audio->engine->play(*stream);
//
// The ring holds whole frames in the writer's format; mixing converts them to
// float. Indices run modulo twice the capacity, so a full ring is told from an
// empty one, and positions in the buffer are index & (capacity - 1). One
// writer moves the write index, the mixing thread the read index. A stream
// starts waiting: it gives silence until its start threshold is buffered, and
// waits again whenever a request finds fewer frames than it asks for. The
// source loops and is single-instance, so it never ends and playing it again
// replaces the earlier voice.
#pragma once

#include <atomic>

#include "audio/audio.h"
#include "core/types.h"
#include "mixer/mixer.h"

struct audio_ring_t {
  u32 capacity;  // frames
  std::atomic<u32> write;
  std::atomic<u32> read;
  u32 index_mask;     // 2 x capacity - 1
  u32 position_mask;  // capacity - 1
  u32 frame_size;     // bytes
  u8* buffer;
};

class audio_stream_t : public mixer::audio_source {
 public:
  // `frame_count` must be a power of two and `channels` 1..mixer::MAX_CHANNELS
  // (audio_stream_create checks). The ring comes from the mixing library's allocator.
  audio_stream_t(i32 format, u32 sample_rate, u32 channels, u32 frame_count);
  ~audio_stream_t() override;  // stops the voice, frees the ring
  mixer::audio_source_instance* create_instance() override;

  // Empties the ring.
  void reset();

  u32 format;  // AUDIO_FORMAT_*
  u32 sample_rate;
  u32 channel_count;
  u32 frame_count;
  u32 frame_size;
  u32 start_threshold;  // frames; 50 ms at creation, owners may change it before playing
  std::atomic<u8> waiting;
  audio_ring_t ring;
};

// The one playing instance of a stream.
class audio_stream_instance_t : public mixer::audio_source_instance {
 public:
  explicit audio_stream_instance_t(audio_stream_t* stream) : stream(stream) {}
  u32 get_audio(float* buffer, u32 frames, u32 stride) override;
  bool has_ended() override { return false; }

  audio_stream_t* stream;
};
