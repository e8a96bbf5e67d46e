// Streamed sources: the ring, its conversion to float while mixing, and the
// stream pool of the audio module.
#include "audio/audio_stream.h"

#include <string.h>

#include <new>

#include "core/log.h"

// Bytes of one sample of each format; "none" has none and plays silence.
static const u32 k_sample_sizes[] = {0, 1, 2, 4};

// ---- the source ---------------------------------------------------------------

audio_stream_t::audio_stream_t(i32 format, u32 sample_rate, u32 channels, u32 frame_count)
    : format((u32)format),
      sample_rate(sample_rate),
      channel_count(channels),
      frame_count(frame_count),
      frame_size(k_sample_sizes[format] * channels),
      start_threshold((u32)((u64)sample_rate * 50 / 1000)),
      waiting(1) {
  base_samplerate = (float)sample_rate;
  this->channels = channels;
  flags = SHOULD_LOOP | SINGLE_INSTANCE;
  // At least one byte, so a ring of the format "none" still has an address.
  u64 bytes = (u64)frame_size * frame_count;
  ring.buffer = (u8*)mixer::mem_alloc(bytes ? bytes : 1);
  reset();
}

audio_stream_t::~audio_stream_t() {
  stop();
  mixer::mem_free(ring.buffer);
}

void audio_stream_t::reset() {
  ring.capacity = frame_count;
  ring.write = 0;
  ring.read = 0;
  ring.index_mask = 2 * frame_count - 1;
  ring.position_mask = frame_count - 1;
  ring.frame_size = frame_size;
}

mixer::audio_source_instance* audio_stream_t::create_instance() { return new audio_stream_instance_t(this); }

// ---- mixing -------------------------------------------------------------------

// Converts `frames` interleaved frames at `source` into the planar buffer.
static void audio_stream_convert(const audio_stream_t* s, const u8* source, u32 frames, float* buffer, u32 stride) {
  u32 channels = s->channel_count;
  for (u32 c = 0; c < channels; ++c) {
    float* out = buffer + (u64)c * stride;
    switch (s->format) {
      case AUDIO_FORMAT_S8:
        for (u32 i = 0; i < frames; ++i) out[i] = (i8)source[i * channels + c] * 0.0078125f;
        break;
      case AUDIO_FORMAT_S16:
        for (u32 i = 0; i < frames; ++i) {
          i16 v;
          memcpy(&v, source + 2 * (i * channels + c), 2);
          out[i] = v * 3.0517578e-5f;
        }
        break;
      case AUDIO_FORMAT_F32:
        for (u32 i = 0; i < frames; ++i) memcpy(&out[i], source + 4 * (i * channels + c), 4);
        break;
      default: memset(out, 0, frames * sizeof(float));
    }
  }
}

u32 audio_stream_instance_t::get_audio(float* buffer, u32 frames, u32 stride) {
  audio_stream_t* s = stream;
  audio_ring_t* r = &s->ring;
  u32 write = r->write.load(std::memory_order_acquire);
  u32 read = r->read.load(std::memory_order_relaxed);
  u32 stored = (write - read) & r->index_mask;
  bool waiting = s->waiting.load(std::memory_order_acquire);
  if (waiting || stored < frames) {
    // Silence; a request that cannot be met makes the stream wait for its
    // threshold again, and what is stored stays for later.
    for (u32 c = 0; c < s->channel_count; ++c) memset(buffer + (u64)c * stride, 0, frames * sizeof(float));
    if (!waiting) {
      s->waiting.store(1);
      // A commit that landed since `write` was read may have looked at the
      // flag before it was set; then nobody else would clear it.
      u32 now = (r->write.load() - read) & r->index_mask;
      if (now != stored && now >= s->start_threshold) s->waiting.store(0);
    }
    return frames;
  }
  u32 position = read & r->position_mask;
  u32 first = frames < r->capacity - position ? frames : r->capacity - position;
  audio_stream_convert(s, r->buffer + (u64)position * r->frame_size, first, buffer, stride);
  if (first < frames) audio_stream_convert(s, r->buffer, frames - first, buffer + first, stride);
  r->read.store((read + frames) & r->index_mask, std::memory_order_release);
  return frames;
}

// ---- the stream pool ------------------------------------------------------------

static audio_stream_t* audio_stream_at(u16 id) {
  return id < AUDIO_MAX_STREAMS ? s_audio->streams[id].stream : nullptr;
}

u16 audio_stream_create(i32 format, u32 sample_rate, u32 channels, u32 frame_count) {
  if (format < AUDIO_FORMAT_NONE || format > AUDIO_FORMAT_F32) format = AUDIO_FORMAT_NONE;
  // A ring's index arithmetic needs a power of two; anything else is refused
  // here rather than stopping the program.
  if (frame_count == 0 || (frame_count & (frame_count - 1)) != 0) {
    LOG_ERROR(g_log_audio, "audio_stream_create: a frame count of %u is not a power of two", frame_count);
    return AUDIO_NONE;
  }
  if (channels == 0 || channels > mixer::MAX_CHANNELS) {
    LOG_ERROR(g_log_audio, "audio_stream_create: %u channels are not 1 to %u", channels, mixer::MAX_CHANNELS);
    return AUDIO_NONE;
  }

  std::lock_guard<std::mutex> lock(s_audio->sound_lock);
  u16 id = handle_pool_alloc(&s_audio->stream_pool);
  if (id == HANDLE_POOL_NONE) return AUDIO_NONE;
  void* place = audio_heap_alloc(sizeof(audio_stream_t));
  s_audio->streams[id] = {new (place) audio_stream_t(format, sample_rate, channels, frame_count), 0};
  return id;
}

void audio_stream_destroy(u16 id) {
  std::lock_guard<std::mutex> lock(s_audio->sound_lock);
  if (!handle_pool_is_live(&s_audio->stream_pool, id)) return;
  audio_stream_t* stream = s_audio->streams[id].stream;
  stream->~audio_stream_t();
  audio_heap_free(stream);
  s_audio->streams[id] = {};
  handle_pool_free(&s_audio->stream_pool, id);
}

void* audio_stream_begin_write(u16 id, i32 frames_wanted, u32* frames_granted) {
  *frames_granted = 0;
  audio_stream_t* s = audio_stream_at(id);
  if (!s) return nullptr;
  audio_ring_t* r = &s->ring;
  u32 write = r->write.load(std::memory_order_relaxed);
  u32 stored = (write - r->read.load(std::memory_order_acquire)) & r->index_mask;
  i64 room = (i64)r->capacity - stored;
  i64 n = frames_wanted < room ? frames_wanted : room;
  if (n < 1) return nullptr;
  u32 position = write & r->position_mask;
  u32 contiguous = r->capacity - position;
  *frames_granted = (u32)n < contiguous ? (u32)n : contiguous;
  return r->buffer + (u64)position * r->frame_size;
}

void audio_stream_end_write(u16 id, u32 frames_written) {
  audio_stream_t* s = audio_stream_at(id);
  if (!s) return;
  audio_ring_t* r = &s->ring;
  u32 write = (r->write.load(std::memory_order_relaxed) + frames_written) & r->index_mask;
  r->write.store(write);  // sequentially consistent with the mixer's flag, see get_audio
  u32 stored = (write - r->read.load(std::memory_order_acquire)) & r->index_mask;
  if (s->waiting.load() && stored >= s->start_threshold) s->waiting.store(0);
}
