// Buses: a source whose instance mixes the voices played into it.
#include <string.h>

#include "mixer/mixer.h"
#include "mixer_internal.h"

namespace mixer {

// A bus is itself played as a voice; voices played into it carry its voice handle, and each pull
// on its instance mixes them into that voice's buffer. The public calls find the live engine, lock
// its mutex, then use the handle, which is 0 while the bus is not playing.
class bus_instance : public audio_source_instance {
 public:
  explicit bus_instance(bus* parent) : parent(parent) {}

  uint32_t get_audio(float* buffer, uint32_t frames, uint32_t stride) override {
    for (uint32_t c = 0; c < channels; ++c) memset(buffer + c * stride, 0, frames * sizeof(float));
    // The engine's mutex is held: this runs inside its mix.
    if (engine* e = parent->owner)
      e->mix_bus_internal(buffer, frames, stride, parent->get_handle(), channels, base_samplerate);
    return frames;
  }

  // Never ending keeps the bus voice from draining, so it plays silence while nothing feeds it.
  bool has_ended() override { return false; }

 private:
  bus* parent;
};

bus::bus() {
  flags = SINGLE_INSTANCE | IS_BUS;
  channels = 2;
}

bus::~bus() { stop(); }

handle_t bus::play(audio_source& s, float vol, float pan, bool paused) {
  engine* e = live_engine(owner);
  if (!e) return 0;
  std::lock_guard<std::recursive_mutex> guard(e->mutex);
  // Handle 0 must not reach the engine, where it means straight to the output.
  return channel_handle ? e->play(s, vol, pan, paused, channel_handle) : 0;
}

handle_t bus::get_handle() const { return channel_handle; }

void bus::set_filter(uint32_t slot, filter* f) {
  if (slot >= FILTERS_PER_STREAM) return;
  audio_source::set_filter(slot, f);
  engine* e = live_engine(owner);
  if (!e) return;
  std::lock_guard<std::recursive_mutex> guard(e->mutex);
  voice_t* v = e->voice_of(channel_handle);
  if (!v) return;
  // The playing voice has its own filter instances, made when it started, so the slot is swapped
  // under the mutex that mixing holds.
  delete v->filters[slot];
  v->filters[slot] = f ? f->create_instance() : nullptr;
}

uint32_t bus::get_active_voice_count() {
  engine* e = live_engine(owner);
  if (!e) return 0;
  std::lock_guard<std::recursive_mutex> guard(e->mutex);
  uint32_t n = 0;
  // Voices outside any bus store 0 and would match.
  if (!channel_handle) return 0;
  for (uint32_t i = 0; i < e->highest_voice; ++i) n += e->voices[i] && e->voices[i]->bus == channel_handle;
  return n;
}

audio_source_instance* bus::create_instance() { return new bus_instance(this); }

}  // namespace mixer
