// What the library's own files share and callers do not see: the voice record
// and the registry of live engines.
#pragma once

#include "mixer/mixer.h"

namespace mixer {

// One playing voice. Its sample buffer (channels x SAMPLE_GRANULARITY floats,
// planar) follows the record in the same allocation.
struct voice_t {
  audio_source* source;
  audio_source_instance* instance;
  filter_instance* filters[FILTERS_PER_STREAM];
  handle_t handle;
  handle_t bus;            // bus voice it plays into; 0 the main output
  uint64_t serial;         // start order, to steal the oldest voice
  float volume;
  float pan;
  float speed;
  float applied_gain[MAX_CHANNELS];  // per output channel, at the end of the last block
  bool gain_known;         // applied_gain holds the last block's gains
  bool paused;
  bool protect;
  bool is_bus;
  bool active;             // chosen to be mixed in this block
  bool draining;           // the instance has ended; `valid` frames of the buffer remain
  bool fading;
  float fade_from;
  float fade_to;
  double fade_start;
  double fade_end;
  double stream_time;
  double pos;              // read position in the buffer, in source frames; -1 .. 0 reads `prev`
  uint32_t count;          // frames in the buffer
  uint32_t valid;          // frames of the buffer from the source, while draining
  float prev[MAX_CHANNELS];  // the frame before the buffer's first, for interpolation
  float* buffer;
};

// `e` when it is an engine that exists, else null. Sources remember the engine
// that last played them and must not call one that was destroyed. The answer
// comes without any lock held, so the caller may then take the engine's.
engine* live_engine(engine* e);

// Converts `frames` planar frames from `in_channels` to `out_channels`
// (mono is copied to every channel, more to mono is averaged, else channel by channel).
void convert_channels(const float* in, uint32_t in_stride, uint32_t in_channels, float* out, uint32_t out_stride,
                      uint32_t out_channels, uint32_t frames);

}  // namespace mixer
