// The queue: a source that plays the instances queued in it one after another.
#include <string.h>

#include "mixer/mixer.h"
#include "mixer_internal.h"

namespace mixer {

// Plays queued sounds back to back as if they were one source. The ring of pending children
// belongs to the queue, and this instance only points to it: queue::play adds at write_index,
// while get_audio drains and deletes at read_index. Both ends change the count under the engine's
// mutex.
class queue_instance : public audio_source_instance {
 public:
  explicit queue_instance(queue* parent) : parent(parent) {}

  // Runs on the mixing thread under the engine's mutex, which queue::play also takes.
  uint32_t get_audio(float* buffer, uint32_t frames, uint32_t stride) override {
    uint32_t written = 0;
    while (written < frames && parent->count > 0) {
      audio_source_instance* child = parent->pending[parent->read_index];
      uint32_t want = frames - written;
      // The scratch buffer holds SAMPLE_GRANULARITY frames per channel, so a larger request takes
      // several rounds.
      if (want > SAMPLE_GRANULARITY) want = SAMPLE_GRANULARITY;
      uint32_t got = child->get_audio(scratch, want, SAMPLE_GRANULARITY);
      if (got > want) got = want;
      child->stream_position += got / (double)child->base_samplerate;
      convert_channels(scratch, SAMPLE_GRANULARITY, child->channels, buffer + written, stride, channels, got);
      written += got;
      if (got > 0) played = true;
      // A short read ends the child or leaves it waiting. If 40 frames are wanted and an ending
      // child gives 30, it is deleted and the next one fills the other 10 in the same call.
      if (got < want) {
        if (!child->has_ended()) break;  // a child that waits for data: silence for now
        delete child;
        parent->pending[parent->read_index] = nullptr;
        parent->pending_source[parent->read_index] = nullptr;
        parent->read_index = (parent->read_index + 1) % QUEUE_CAPACITY;
        --parent->count;
        played = true;
      }
    }
    return written;
  }

  // A queue started while empty has not ended; it stays silent until something has played and the
  // ring has run dry.
  bool has_ended() override { return played && parent->count == 0; }

 private:
  queue* parent;
  bool played = false;
  float scratch[MAX_CHANNELS * SAMPLE_GRANULARITY];
};

queue::queue() {
  flags = SINGLE_INSTANCE;
  channels = 2;
}

queue::~queue() {
  // Stopping comes first because a playing instance reads this ring through its parent pointer.
  stop();
  lock();
  for (audio_source_instance*& inst : pending) {
    delete inst;
    inst = nullptr;
  }
  count = 0;
  unlock();
}

void queue::lock() {
  if (engine* e = live_engine(owner)) e->lock_audio_mutex();
}

void queue::unlock() {
  if (engine* e = live_engine(owner)) e->unlock_audio_mutex();
}

int32_t queue::play(audio_source& s) {
  // The negated comparison also refuses a NaN rate; get_audio divides by the rate, and its scratch
  // has room for MAX_CHANNELS.
  if (s.channels == 0 || s.channels > MAX_CHANNELS || !(s.base_samplerate > 0.0f)) return RESULT_INVALID_PARAMETER;
  audio_source_instance* inst = s.create_instance();
  if (!inst) return RESULT_OUT_OF_MEMORY;
  inst->channels = s.channels;
  inst->base_samplerate = s.base_samplerate;
  inst->flags = 0;
  lock();
  // Both indices are equal when the ring is full and when it is empty, so only the count tells
  // them apart.
  if (count >= QUEUE_CAPACITY) {
    unlock();
    delete inst;
    return RESULT_INVALID_PARAMETER;
  }
  pending[write_index] = inst;
  pending_source[write_index] = &s;
  write_index = (write_index + 1) % QUEUE_CAPACITY;
  ++count;
  unlock();
  return RESULT_OK;
}

uint32_t queue::get_queue_count() {
  lock();
  uint32_t n = count;
  unlock();
  return n;
}

bool queue::is_currently_playing(audio_source& s) {
  lock();
  bool playing = count > 0 && pending_source[read_index] == &s;
  unlock();
  return playing;
}

int32_t queue::set_params_from_audio_source(audio_source& s) { return set_params(s.base_samplerate, s.channels); }

// Children are converted in channels but not in rate: frames made for 22050 Hz last half as long
// in a 44100 Hz queue.
int32_t queue::set_params(float rate, uint32_t channel_count) {
  if (!(rate > 0.0f) || channel_count == 0 || channel_count > MAX_CHANNELS) return RESULT_INVALID_PARAMETER;
  base_samplerate = rate;
  channels = channel_count;
  return RESULT_OK;
}

audio_source_instance* queue::create_instance() { return new queue_instance(this); }

}  // namespace mixer
