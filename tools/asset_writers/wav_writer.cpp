// WAV files: the RIFF head, the format chunk and the sample data.
#include "asset_writers/wav_writer.h"

#include <math.h>

#include "asset_writers/riff_writer.h"

// Produces 16-bit PCM WAV files in memory, along with two kinds of test signal. Header fields and
// samples alike are appended byte by byte, lowest byte first, into chunk buffers that the RIFF
// writer then wraps.
static void wav_put(std::vector<u8>* out, u32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back((u8)(value >> (8 * i)));
}

void wav_writer_write(const i16* samples, u32 frames, u32 channels, u32 sample_rate, std::vector<u8>* out) {
  std::vector<u8> format;
  wav_put(&format, 1, 2);  // integer PCM
  wav_put(&format, channels, 2);
  wav_put(&format, sample_rate, 4);
  wav_put(&format, sample_rate * channels * 2, 4);  // bytes per second
  wav_put(&format, channels * 2, 2);                // bytes per frame
  wav_put(&format, 16, 2);                          // bits per sample

  std::vector<u8> data;
  data.reserve((u64)frames * channels * 2);
  // The cast to u16 keeps the sample's bit pattern: -2 becomes 0xFFFE and is stored as FE FF.
  for (u64 i = 0; i < (u64)frames * channels; ++i) wav_put(&data, (u16)samples[i], 2);

  riff_writer_t w;
  riff_writer_begin_riff(&w, riff_fourcc("WAVE"));
  riff_writer_chunk(&w, riff_fourcc("fmt "), format.data(), (u32)format.size());
  riff_writer_chunk(&w, riff_fourcc("data"), data.data(), (u32)data.size());
  riff_writer_end(&w);
  out->swap(w.bytes);
}

std::vector<i16> wav_writer_tone(f32 frequency, u32 sample_rate, u32 milliseconds) {
  u32 frames = (u32)((u64)sample_rate * milliseconds / 1000);
  u32 fade = sample_rate / 200;
  std::vector<i16> samples(frames);
  for (u32 i = 0; i < frames; ++i) {
    f64 gain = 0.5;
    // Distance to the nearer end, 0 at the first and last sample. At 48000 Hz the fade is 240
    // samples, so sample 120 gets a gain of 0.25; a rate below 200 gives a fade of 0 and skips the
    // division.
    u32 edge = i < frames - 1 - i ? i : frames - 1 - i;
    if (edge < fade) gain *= (f64)edge / fade;
    samples[i] = (i16)lrint(32767.0 * gain * sin(2.0 * M_PI * frequency * i / sample_rate));
  }
  return samples;
}

std::vector<u8> wav_writer_constant(i16 value, u32 frames, u32 sample_rate) {
  std::vector<i16> samples(frames, value);
  std::vector<u8> file;
  wav_writer_write(samples.data(), frames, 1, sample_rate, &file);
  return file;
}
