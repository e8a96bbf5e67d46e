// Wave streams: encoded sound files kept in memory and decoded by libsndfile
// while they play. Every instance opens the bytes on its own, through
// libsndfile's virtual I/O with a read position of its own.
#include <sndfile.h>
#include <stdio.h>
#include <string.h>

#include "mixer/mixer.h"

namespace mixer {

namespace {

// Read-only view of the bytes for libsndfile.
struct memory_file_t {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t pos;
};

sf_count_t memory_length(void* user) { return ((memory_file_t*)user)->size; }

sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
  memory_file_t* f = (memory_file_t*)user;
  sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  sf_count_t to = base + offset;
  if (to < 0 || to > f->size) return -1;
  f->pos = to;
  return to;
}

sf_count_t memory_read(void* ptr, sf_count_t count, void* user) {
  memory_file_t* f = (memory_file_t*)user;
  sf_count_t left = f->size - f->pos;
  if (count > left) count = left;
  if (count <= 0) return 0;
  memcpy(ptr, f->data + f->pos, (size_t)count);
  f->pos += count;
  return count;
}

sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t memory_tell(void* user) { return ((memory_file_t*)user)->pos; }

SF_VIRTUAL_IO s_memory_io = {memory_length, memory_seek, memory_read, memory_write, memory_tell};

SNDFILE* open_memory(memory_file_t* file, SF_INFO* info) {
  memset(info, 0, sizeof *info);
  return sf_open_virtual(&s_memory_io, SFM_READ, info, file);
}

}  // namespace

class wav_stream_instance : public audio_source_instance {
 public:
  explicit wav_stream_instance(const wav_stream& parent) {
    file = {parent.data, (sf_count_t)parent.size, 0};
    if (parent.data) {
      SF_INFO info;
      sound = open_memory(&file, &info);
      // The bytes were read once at load; refuse them if they now say otherwise.
      if (sound && (uint32_t)info.channels != parent.channels) {
        sf_close(sound);
        sound = nullptr;
      }
    }
  }

  ~wav_stream_instance() override {
    if (sound) sf_close(sound);
  }

  uint32_t get_audio(float* buffer, uint32_t frames, uint32_t stride) override {
    if (!sound || at_end) return 0;
    uint32_t done = 0;
    while (done < frames) {
      uint32_t want = frames - done < SAMPLE_GRANULARITY ? frames - done : SAMPLE_GRANULARITY;
      sf_count_t got = sf_readf_float(sound, interleaved, want);
      if (got <= 0) {
        at_end = true;
        break;
      }
      for (uint32_t c = 0; c < channels; ++c) {
        float* out = buffer + c * stride + done;
        for (sf_count_t i = 0; i < got; ++i) out[i] = interleaved[i * channels + c];
      }
      done += (uint32_t)got;
      if ((uint32_t)got < want) {
        at_end = true;
        break;
      }
    }
    return done;
  }

  bool has_ended() override { return !sound || at_end; }

  int32_t rewind() override {
    if (!sound || sf_seek(sound, 0, SEEK_SET) < 0) return RESULT_NOT_IMPLEMENTED;
    at_end = false;
    stream_position = 0.0;
    return RESULT_OK;
  }

  int32_t seek(double seconds, float* scratch, uint32_t scratch_frames) override {
    if (!sound || seconds < 0.0) return RESULT_INVALID_PARAMETER;
    if (sf_seek(sound, (sf_count_t)(seconds * base_samplerate), SEEK_SET) < 0)
      return audio_source_instance::seek(seconds, scratch, scratch_frames);
    at_end = false;
    stream_position = seconds;
    return RESULT_OK;
  }

 private:
  memory_file_t file;
  SNDFILE* sound = nullptr;
  bool at_end = false;
  float interleaved[MAX_CHANNELS * SAMPLE_GRANULARITY];
};

wav_stream::wav_stream() {}

wav_stream::~wav_stream() {
  stop();
  release();
}

void wav_stream::release() {
  if (owns_data) mem_free((void*)data);
  data = nullptr;
  size = 0;
  owns_data = false;
  sample_count = 0;
}

int32_t wav_stream::load_mem(const void* bytes, uint32_t byte_count, bool copy, bool take_ownership) {
  stop();
  release();
  if (!bytes || byte_count == 0) return RESULT_INVALID_PARAMETER;
  if (copy) {
    uint8_t* own = (uint8_t*)mem_alloc(byte_count);
    if (!own) return RESULT_OUT_OF_MEMORY;
    memcpy(own, bytes, byte_count);
    data = own;
    owns_data = true;
  } else {
    data = (const uint8_t*)bytes;
    owns_data = take_ownership;
  }
  size = byte_count;

  memory_file_t file = {data, (sf_count_t)size, 0};
  SF_INFO info;
  SNDFILE* sound = open_memory(&file, &info);
  bool usable = sound && info.channels >= 1 && (uint32_t)info.channels <= MAX_CHANNELS && info.samplerate > 0;
  if (sound) sf_close(sound);
  if (!usable) {
    // The stream keeps playing nothing: its voices end at once.
    release();
    return RESULT_FILE_LOAD_FAILED;
  }
  channels = (uint32_t)info.channels;
  base_samplerate = (float)info.samplerate;
  sample_count = info.frames < 0 ? 0 : info.frames > 0xFFFFFFFF ? 0xFFFFFFFFu : (uint32_t)info.frames;
  return RESULT_OK;
}

double wav_stream::get_length() const {
  return base_samplerate > 0.0f ? sample_count / (double)base_samplerate : 0.0;
}

audio_source_instance* wav_stream::create_instance() { return new wav_stream_instance(*this); }

}  // namespace mixer
