// The base classes of sources, instances and filters.
#include <string.h>

#include "mixer/mixer.h"
#include "mixer_internal.h"

namespace mixer {

// ---- Sources ----

audio_source::audio_source() {}

// Derived parts are already gone here, so a source whose instances use its own members must call
// stop() in its own destructor, as queue does.
audio_source::~audio_source() { stop(); }

void audio_source::set_volume(float v) { volume = v; }

void audio_source::set_looping(bool loop) { flags = loop ? flags | SHOULD_LOOP : flags & ~SHOULD_LOOP; }

void audio_source::set_single_instance(bool single) {
  flags = single ? flags | SINGLE_INSTANCE : flags & ~SINGLE_INSTANCE;
}

void audio_source::set_filter(uint32_t slot, filter* f) {
  if (slot < FILTERS_PER_STREAM) filters[slot] = f;
}

void audio_source::stop() {
  if (engine* e = live_engine(owner)) e->stop_audio_source(*this);
}

audio_source_instance::~audio_source_instance() {}

// Unless a subclass overrides this, the default seek cannot go backwards.
int32_t audio_source_instance::rewind() { return RESULT_NOT_IMPLEMENTED; }

// Seeks by decoding and discarding, after a rewind if the target lies behind. At 1000 Hz, going
// from 2.0 s to 0.5 s rewinds and skips 500 frames; a 200-frame scratch takes them as 200, 200 and
// 100. A remainder below one frame is dropped.
int32_t audio_source_instance::seek(double seconds, float* scratch, uint32_t scratch_frames) {
  if (seconds < 0.0 || !scratch || scratch_frames == 0) return RESULT_INVALID_PARAMETER;
  if (seconds < stream_position) {
    if (rewind() != RESULT_OK) return RESULT_NOT_IMPLEMENTED;
    stream_position = 0.0;
  }
  double skip = (seconds - stream_position) * base_samplerate;
  while (skip >= 1.0) {
    uint32_t n = skip < scratch_frames ? (uint32_t)skip : scratch_frames;
    uint32_t got = get_audio(scratch, n, scratch_frames);
    // Without this, a source that gives no more frames would keep the loop running forever.
    if (got == 0) break;
    skip -= got;
  }
  stream_position = seconds;
  return RESULT_OK;
}

// ---- Filters ----

filter::~filter() {}

filter_instance::~filter_instance() {}

void filter_instance::init_params(uint32_t count) {
  param_count = count < FILTER_PARAM_CAPACITY ? count : FILTER_PARAM_CAPACITY;
  memset(params, 0, sizeof params);
  params[0] = 1.0f;
  // Every bit is set, so all parameters count as changed at first.
  params_changed = ~0u;
}

// Hands each planar channel to filter_channel, whose default leaves the samples untouched. A
// filter can override either one, depending on whether it needs the channels together.
void filter_instance::filter(float* buffer, uint32_t frames, uint32_t stride, uint32_t channel_count,
                             float samplerate, double time) {
  for (uint32_t c = 0; c < channel_count; ++c)
    filter_channel(buffer + c * stride, frames, samplerate, time, c, channel_count);
}

void filter_instance::filter_channel(float*, uint32_t, float, double, uint32_t, uint32_t) {}

float filter_instance::get_filter_parameter(uint32_t attribute) {
  return attribute < param_count ? params[attribute] : 0.0f;
}

void filter_instance::set_filter_parameter(uint32_t attribute, float value) {
  if (attribute >= param_count) return;
  params[attribute] = value;
  // One bit per parameter: setting attribute 3 adds 8 to the mask.
  params_changed |= 1u << attribute;
}

// ---- Channel conversion ----

void convert_channels(const float* in, uint32_t in_stride, uint32_t in_channels, float* out, uint32_t out_stride,
                      uint32_t out_channels, uint32_t frames) {
  for (uint32_t c = 0; c < out_channels; ++c) {
    float* o = out + c * out_stride;
    // Mono input is tested first, so mono to mono is a plain copy and not an average.
    if (in_channels == 1) {
      memcpy(o, in, frames * sizeof(float));
    } else if (out_channels == 1) {
      for (uint32_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        // Dividing by the channel count keeps the level in range: 0.2 and 0.6 give 0.4.
        for (uint32_t k = 0; k < in_channels; ++k) sum += in[k * in_stride + i];
        o[i] = sum / (float)in_channels;
      }
    } else if (c < in_channels) {
      memcpy(o, in + c * in_stride, frames * sizeof(float));
    } else {
      // The output is overwritten, not added to, so surplus channels need zeros: stereo into six
      // channels silences channels 2 to 5.
      memset(o, 0, frames * sizeof(float));
    }
  }
}

}  // namespace mixer
