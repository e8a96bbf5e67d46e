// Wave streams: encoded sound files kept in memory and decoded by libsndfile
// while they play. Every instance opens the bytes on its own, through
// libsndfile's virtual I/O with a read position of its own.
#include <ogg/ogg.h>
#include <sndfile.h>
#include <stdio.h>
#include <string.h>
#include <vorbis/codec.h>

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

// As on a file, a position past the end may be sought (reads there give
// nothing): libsndfile skips a chunk that claims more than the file holds by
// seeking past the end, and where that failed it would go on reading inside
// the chunk as if it were the next one.
sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
  memory_file_t* f = (memory_file_t*)user;
  sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  if (offset > INT64_MAX - base) return -1;
  sf_count_t to = base + offset;
  if (to < 0) return -1;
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

void write_u32(uint8_t* p, uint32_t value, bool big_endian) {
  for (int i = 0; i < 4; ++i) p[big_endian ? 3 - i : i] = (uint8_t)(value >> (8 * i));
}

bool is_wave(const uint8_t* data, uint32_t size) {
  return size >= 12 && memcmp(data + 8, "WAVE", 4) == 0 &&
         (memcmp(data, "RIFF", 4) == 0 || memcmp(data, "RIFX", 4) == 0 || memcmp(data, "RF64", 4) == 0);
}

// Where the two chunks a WAVE file is played from lie: the bodies of its
// first "fmt " and "data" chunks.
struct wave_layout_t {
  bool big_endian;
  uint32_t fmt_at, fmt_size, data_at, data_size;
};

// Walks a WAVE file's chunks by the RIFF rules (each padded to an even size).
// A data chunk that claims more than the file holds (streamed files write
// 0xFFFFFFFF) keeps what is there. False when either chunk is missing or the
// fmt chunk runs past the end.
bool wave_find_layout(const uint8_t* data, uint32_t size, wave_layout_t* w) {
  w->big_endian = memcmp(data, "RIFX", 4) == 0;
  bool fmt = false, body = false;
  for (uint64_t at = 12; at + 8 <= size && !(fmt && body);) {
    const uint64_t chunk = read_u32(data + at + 4, w->big_endian), start = at + 8;
    if (!fmt && memcmp(data + at, "fmt ", 4) == 0) {
      if (start + chunk > size) return false;
      w->fmt_at = (uint32_t)start, w->fmt_size = (uint32_t)chunk, fmt = true;
    } else if (!body && memcmp(data + at, "data", 4) == 0) {
      w->data_at = (uint32_t)start, w->data_size = (uint32_t)(chunk < size - start ? chunk : size - start), body = true;
    }
    at = start + chunk + (chunk & 1);
  }
  // What the plain copy holds must fit its 32-bit sizes.
  return fmt && body && 29ull + w->fmt_size + w->data_size <= UINT32_MAX;
}

// The file libsndfile is given: "RIFF" (or "RIFX"), "WAVE", the fmt chunk and
// the data chunk, nothing else. libsndfile 1.2 walks the other chunks (LIST,
// fact, ...) by its own idea of their sizes and loops without end on some
// hostile ones, so it never sees them.
uint32_t wave_plain_size(const wave_layout_t& w) { return 20 + w.fmt_size + (w.fmt_size & 1) + 8 + w.data_size; }

bool wave_is_plain(const uint8_t* data, uint32_t size, const wave_layout_t& w) {
  return memcmp(data, "RF64", 4) != 0 && w.fmt_at == 20 && w.data_at == 28 + w.fmt_size + (w.fmt_size & 1) &&
         w.data_at + w.data_size == size && read_u32(data + w.data_at - 4, w.big_endian) == w.data_size;
}

void wave_write_plain(const uint8_t* data, const wave_layout_t& w, uint8_t* out) {
  const uint32_t fmt_padded = w.fmt_size + (w.fmt_size & 1);
  memcpy(out, w.big_endian ? "RIFX" : "RIFF", 4);
  write_u32(out + 4, wave_plain_size(w) - 8, w.big_endian);
  memcpy(out + 8, "WAVEfmt ", 8);
  write_u32(out + 16, w.fmt_size, w.big_endian);
  memcpy(out + 20, data + w.fmt_at, w.fmt_size);
  if (w.fmt_size & 1) out[20 + w.fmt_size] = 0;
  uint8_t* body = out + 20 + fmt_padded;
  memcpy(body, "data", 4);
  write_u32(body + 4, w.data_size, w.big_endian);
  memcpy(body + 8, data + w.data_at, w.data_size);
}

// Whether an Ogg stream whose first packet starts a Vorbis stream carries its
// three Vorbis headers, each accepted by libvorbis, in its first logical
// stream; other Ogg streams pass. libsndfile 1.2.0 loses the Vorbis setup it
// began (about 6 KB) when a header fails, so such files never reach it. The
// pages are fed in 4 KB steps until the headers are read or the bytes end.
bool ogg_vorbis_headers_ok(const uint8_t* data, uint32_t size) {
  ogg_sync_state sync;
  ogg_stream_state stream;
  vorbis_info info;
  vorbis_comment comment;
  ogg_sync_init(&sync);
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  bool have_stream = false, other_codec = false, failed = false;
  int headers = 0;
  uint32_t fed = 0;
  while (!failed && !other_codec && headers < 3) {
    ogg_page page;
    const int got = ogg_sync_pageout(&sync, &page);
    if (got < 0) continue;  // bytes skipped up to the next page
    if (got == 0) {
      const uint32_t step = size - fed < 4096 ? size - fed : 4096;
      char* buffer = step ? ogg_sync_buffer(&sync, step) : nullptr;
      if (!buffer) break;  // the bytes ended before the headers did
      memcpy(buffer, data + fed, step);
      ogg_sync_wrote(&sync, step);
      fed += step;
      continue;
    }
    if (!have_stream) ogg_stream_init(&stream, ogg_page_serialno(&page));
    have_stream = true;
    if (ogg_stream_pagein(&stream, &page) < 0) continue;  // a page of another stream
    ogg_packet packet;
    for (int out; !failed && headers < 3 && (out = ogg_stream_packetout(&stream, &packet)) != 0;) {
      if (out < 0) continue;  // a gap before the next whole packet
      if (headers == 0 && (packet.bytes < 7 || memcmp(packet.packet, "\x01vorbis", 7) != 0)) {
        other_codec = true;
        break;
      }
      failed = vorbis_synthesis_headerin(&info, &comment, &packet) < 0;
      headers++;
    }
  }
  if (have_stream) ogg_stream_clear(&stream);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  ogg_sync_clear(&sync);
  return other_codec || (!failed && headers == 3);
}

// Whether the bytes are one of the kinds this mixer plays, WAV, FLAC, Ogg or
// MP3. Other kinds that libsndfile would also try are refused, which keeps
// its other parsers away from outside bytes.
bool playable_kind(const uint8_t* data, uint32_t size) {
  if (size < 4) return false;
  if (is_wave(data, size)) return true;
  if (memcmp(data, "OggS", 4) == 0) return ogg_vorbis_headers_ok(data, size);
  if (memcmp(data, "fLaC", 4) == 0 || memcmp(data, "ID3", 3) == 0) return true;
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
  const uint8_t* in = (const uint8_t*)bytes;
  wave_layout_t wave;
  const bool wave_file = is_wave(in, byte_count);
  const bool layout_ok = !wave_file || wave_find_layout(in, byte_count, &wave);
  const bool rebuild = wave_file && layout_ok && !wave_is_plain(in, byte_count, wave);
  if (layout_ok && (copy || rebuild)) {
    const uint32_t own_size = rebuild ? wave_plain_size(wave) : byte_count;
    uint8_t* own = (uint8_t*)mem_alloc(own_size);
    if (!own) {
      if (!copy && take_ownership) mem_free((void*)in);
      return RESULT_OUT_OF_MEMORY;
    }
    if (rebuild) {
      wave_write_plain(in, wave, own);
    } else {
      memcpy(own, in, own_size);
    }
    if (!copy && take_ownership) mem_free((void*)in);
    data = own;
    size = own_size;
    owns_data = true;
  } else {
    data = in;
    size = byte_count;
    owns_data = !copy && take_ownership;
  }

  memory_file_t file = {data, (sf_count_t)size, 0};
  SF_INFO info;
  SNDFILE* sound = layout_ok && playable_kind(data, size) ? open_memory(&file, &info) : nullptr;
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
