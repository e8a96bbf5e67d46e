// Wave streams: encoded sound files kept in memory and decoded while they
// play, Ogg Vorbis by libvorbisfile and every other kind by libsndfile. Every
// instance opens the bytes on its own, with a read position of its own.
#include <ogg/ogg.h>
#include <sndfile.h>
#include <stdio.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include "mixer/mixer.h"

namespace mixer {

namespace {

// Read-only view of the bytes for the decoders.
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

// Whether the bytes are one of the kinds this mixer plays, WAV, FLAC, Ogg or
// MP3. Other kinds that libsndfile would also try are refused, which keeps
// its other parsers away from outside bytes.
bool playable_kind(const uint8_t* data, uint32_t size) {
  if (size < 4) return false;
  if (is_wave(data, size)) return true;
  if (memcmp(data, "OggS", 4) == 0 || memcmp(data, "fLaC", 4) == 0 || memcmp(data, "ID3", 3) == 0) return true;
  return data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;  // an MPEG audio frame's sync
}

size_t vorbis_read(void* ptr, size_t size, size_t count, void* user) {
  return size ? (size_t)memory_read(ptr, (sf_count_t)(size * count), user) / size : 0;
}

int vorbis_seek(void* user, ogg_int64_t offset, int whence) { return memory_seek(offset, whence, user) < 0 ? -1 : 0; }

long vorbis_tell(void* user) { return (long)memory_tell(user); }

const ov_callbacks s_vorbis_io = {vorbis_read, vorbis_seek, nullptr, vorbis_tell};

// Whether an Ogg stream's first page (after any bytes before it) begins a
// Vorbis stream, as both decoders judge a stream by its first packet. Only the
// first 64 KB are looked at: a page holds less.
bool ogg_starts_vorbis(const uint8_t* data, uint32_t size) {
  const uint32_t look = size < 65536 ? size : 65536;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool vorbis = false;
  if (char* buffer = ogg_sync_buffer(&sync, look)) {
    memcpy(buffer, data, look);
    ogg_sync_wrote(&sync, look);
    ogg_page page;
    int got;
    while ((got = ogg_sync_pageout(&sync, &page)) < 0) {
    }
    vorbis = got == 1 && ogg_page_bos(&page) && page.body_len >= 7 && memcmp(page.body, "\x01vorbis", 7) == 0;
  }
  ogg_sync_clear(&sync);
  return vorbis;
}

// What an opened file says of itself.
struct sound_format_t {
  uint32_t channels;
  float samplerate;
  int64_t frames;
};

// One open file over a stream's bytes. An Ogg stream that begins with Vorbis
// goes through libvorbisfile alone, which frees what it began when a file
// fails to open: libsndfile 1.2.0 keeps part of a Vorbis set-up it abandons
// (about 6 KB a file), even for files whose three headers libvorbis reads.
// Other Ogg streams (Opus, FLAC) and every other kind go through libsndfile.
struct decoder_t {
  memory_file_t file;
  SNDFILE* sound = nullptr;
  OggVorbis_File vorbis;
  bool vorbis_open = false;
  bool ended = false;  // the last read met the file's end, or where it breaks off
};

bool decoder_open(decoder_t* d, const uint8_t* data, uint32_t size, sound_format_t* format) {
  d->file = {data, (sf_count_t)size, 0};
  if (size >= 4 && memcmp(data, "OggS", 4) == 0 && ogg_starts_vorbis(data, size)) {
    if (ov_open_callbacks(&d->file, &d->vorbis, nullptr, 0, s_vorbis_io) != 0) return false;
    d->vorbis_open = true;
    const vorbis_info* info = ov_info(&d->vorbis, -1);
    const ogg_int64_t frames = ov_pcm_total(&d->vorbis, -1);
    *format = {info && info->channels > 0 ? (uint32_t)info->channels : 0, info ? (float)info->rate : 0.0f,
               frames < 0 ? 0 : frames};
    return true;
  }
  SF_INFO info;
  memset(&info, 0, sizeof info);
  d->sound = sf_open_virtual(&s_memory_io, SFM_READ, &info, &d->file);
  if (!d->sound) return false;
  *format = {info.channels > 0 ? (uint32_t)info.channels : 0, (float)info.samplerate, info.frames};
  return true;
}

void decoder_close(decoder_t* d) {
  if (d->sound) sf_close(d->sound);
  if (d->vorbis_open) ov_clear(&d->vorbis);
  d->sound = nullptr;
  d->vorbis_open = false;
}

// Up to `frames` frames of `channels` channels into planar `out` (channel c
// at out + c * stride); fewer only at the file's end or where it breaks off,
// which marks the decoder ended.
uint32_t decoder_read(decoder_t* d, float* out, uint32_t frames, uint32_t stride, uint32_t channels,
                      float* interleaved) {
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t want = frames - done < SAMPLE_GRANULARITY ? frames - done : SAMPLE_GRANULARITY;
    long got = 0;
    if (d->vorbis_open) {
      float** pcm = nullptr;
      int link = 0;
      got = ov_read_float(&d->vorbis, &pcm, (int)want, &link);
      if (got == OV_HOLE) continue;  // a gap in the pages: decoding goes on after it
      const vorbis_info* info = ov_info(&d->vorbis, link);
      // A chained file may change its layout: what follows is not played.
      if (got <= 0 || !info || (uint32_t)info->channels != channels) {
        d->ended = true;
        break;
      }
      for (uint32_t c = 0; c < channels; ++c) memcpy(out + c * stride + done, pcm[c], (size_t)got * sizeof(float));
      done += (uint32_t)got;  // one decoded block at most: a short read is no end
    } else {
      got = (long)sf_readf_float(d->sound, interleaved, want);
      if (got <= 0) {
        d->ended = true;
        break;
      }
      for (uint32_t c = 0; c < channels; ++c) {
        float* to = out + c * stride + done;
        for (long i = 0; i < got; ++i) to[i] = interleaved[i * channels + c];
      }
      done += (uint32_t)got;
      if ((uint32_t)got < want) {
        d->ended = true;
        break;
      }
    }
  }
  return done;
}

bool decoder_seek(decoder_t* d, int64_t frame) {
  const bool sought = d->vorbis_open ? ov_pcm_seek(&d->vorbis, frame) == 0
                                     : d->sound && sf_seek(d->sound, frame, SEEK_SET) >= 0;
  if (sought) d->ended = false;
  return sought;
}

}  // namespace

class wav_stream_instance : public audio_source_instance {
 public:
  explicit wav_stream_instance(const wav_stream& parent) {
    sound_format_t format;
    // The bytes were read once at load; refuse them if they now say otherwise.
    open = parent.data && decoder_open(&decoder, parent.data, parent.size, &format) &&
           format.channels == parent.channels;
    if (!open) decoder_close(&decoder);
  }

  ~wav_stream_instance() override { decoder_close(&decoder); }

  uint32_t get_audio(float* buffer, uint32_t frames, uint32_t stride) override {
    return open && !decoder.ended ? decoder_read(&decoder, buffer, frames, stride, channels, interleaved) : 0;
  }

  bool has_ended() override { return !open || decoder.ended; }

  int32_t rewind() override {
    if (!open || !decoder_seek(&decoder, 0)) return RESULT_NOT_IMPLEMENTED;
    stream_position = 0.0;
    return RESULT_OK;
  }

  int32_t seek(double seconds, float* scratch, uint32_t scratch_frames) override {
    if (!open || seconds < 0.0) return RESULT_INVALID_PARAMETER;
    if (!decoder_seek(&decoder, (int64_t)(seconds * base_samplerate)))
      return audio_source_instance::seek(seconds, scratch, scratch_frames);
    stream_position = seconds;
    return RESULT_OK;
  }

 private:
  decoder_t decoder;
  bool open = false;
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

  decoder_t decoder;
  sound_format_t format;
  const bool usable = layout_ok && playable_kind(data, size) && decoder_open(&decoder, data, size, &format) &&
                      format.channels >= 1 && format.channels <= MAX_CHANNELS && format.samplerate > 0;
  decoder_close(&decoder);
  if (!usable) {
    // The stream keeps playing nothing: its voices end at once.
    release();
    return RESULT_FILE_LOAD_FAILED;
  }
  channels = format.channels;
  base_samplerate = format.samplerate;
  sample_count = format.frames < 0 ? 0 : format.frames > 0xFFFFFFFF ? 0xFFFFFFFFu : (uint32_t)format.frames;
  return RESULT_OK;
}

double wav_stream::get_length() const {
  return base_samplerate > 0.0f ? sample_count / (double)base_samplerate : 0.0;
}

audio_source_instance* wav_stream::create_instance() { return new wav_stream_instance(*this); }

}  // namespace mixer
