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

uint32_t read_u32(const uint8_t* p, bool big_endian) {
  return big_endian ? (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]
                    : (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

// The sub-chunks of every LIST chunk of a RIFF WAVE file, headers and all,
// lie inside it: libsndfile 1.2 reads a sub-chunk header that starts inside
// its list even where the header itself runs past it, and loops without end
// over a sub-chunk whose size runs past its list.
bool wave_lists_fit(const uint8_t* data, uint32_t size, bool big_endian) {
  for (uint64_t at = 12; at + 8 <= size;) {
    uint64_t chunk = read_u32(data + at + 4, big_endian);
    uint64_t end = at + 8 + chunk;
    if (memcmp(data + at, "LIST", 4) == 0) {
      uint64_t list_end = end < size ? end : size;
      for (uint64_t sub = at + 12; sub < list_end;) {
        if (sub + 8 > list_end) return false;
        uint64_t sub_end = sub + 8 + read_u32(data + sub + 4, big_endian);
        if (sub_end > list_end) return false;
        sub = sub_end + (sub_end & 1);  // sub-chunks are padded to even sizes
      }
    }
    at = end + (end & 1);
  }
  return true;
}

// Whether the bytes are one of the kinds this mixer plays, WAV, FLAC, Ogg or
// MP3, in a shape libsndfile is safe to open. Other kinds that libsndfile
// would also try are refused, which keeps its other parsers away from
// outside bytes.
bool playable_kind(const uint8_t* data, uint32_t size) {
  if (size < 4) return false;
  if (size >= 12 && memcmp(data + 8, "WAVE", 4) == 0) {
    if (memcmp(data, "RIFF", 4) == 0 || memcmp(data, "RF64", 4) == 0) return wave_lists_fit(data, size, false);
    if (memcmp(data, "RIFX", 4) == 0) return wave_lists_fit(data, size, true);
  }
  if (memcmp(data, "fLaC", 4) == 0 || memcmp(data, "OggS", 4) == 0 || memcmp(data, "ID3", 3) == 0) return true;
  return data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;  // an MPEG audio frame's sync
}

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
  SNDFILE* sound = playable_kind(data, size) ? open_memory(&file, &info) : nullptr;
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
