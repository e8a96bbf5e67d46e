// The engine: the voice table, the voice calls, and mixing.
//
// Each voice pulls SAMPLE_GRANULARITY frames at a time from its instance into its
// own buffer, runs its filters over them at the source's rate, and is read from
// there with linear interpolation at its speed, so a voice at the output's rate
// and speed 1 passes its samples through unchanged. Gains ramp linearly across a
// block from the last block's values, so volume and pan changes do not click.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mixer/mixer.h"
#include "mixer_internal.h"

namespace mixer {

namespace {

const uint32_t HANDLE_SLOT_BITS = 12;
const uint32_t HANDLE_SLOT_MASK = (1u << HANDLE_SLOT_BITS) - 1;
const uint32_t PLAY_INDEX_MASK = 0xFFFFF;  // 20 bits; all set marks a voice-group handle
const float PI_F = 3.14159265358979f;

std::atomic<uint64_t> s_serial;  // start order of voices, shared by all engines

// ---- Registry of live engines ----

std::mutex s_live_mutex;
engine* s_live_head;  // engines that exist, linked through next_live

void pan_gains(float pan, float* left, float* right) {
  float angle = (pan + 1.0f) * PI_F / 4.0f;
  *left = cosf(angle);
  *right = sinf(angle);
}

}  // namespace

engine* live_engine(engine* e) {
  if (!e) return nullptr;
  std::lock_guard<std::mutex> guard(s_live_mutex);
  for (engine* it = s_live_head; it; it = it->next_live)
    if (it == e) return e;
  return nullptr;
}

// ---- Life ----

engine::engine() {
  std::lock_guard<std::mutex> guard(s_live_mutex);
  next_live = s_live_head;
  s_live_head = this;
}

engine::~engine() {
  deinit();
  std::lock_guard<std::mutex> guard(s_live_mutex);
  for (engine** it = &s_live_head; *it; it = &(*it)->next_live) {
    if (*it == this) {
      *it = next_live;
      break;
    }
  }
}

int32_t engine::init(const output_ops_t* out, uint32_t rate, uint32_t frames, uint32_t channel_count) {
  if (!out || rate == 0 || frames == 0 || channel_count == 0 || channel_count > MAX_CHANNELS)
    return RESULT_INVALID_PARAMETER;
  {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (ready) return RESULT_INVALID_PARAMETER;
    voices = (voice_t**)mem_alloc(VOICE_COUNT * sizeof(voice_t*));
    mix_buffer = (float*)mem_alloc((size_t)frames * channel_count * sizeof(float) * 2);
    if (!voices || !mix_buffer) {
      mem_free(voices);
      mem_free(mix_buffer);
      voices = nullptr;
      mix_buffer = nullptr;
      return RESULT_OUT_OF_MEMORY;
    }
    memset(voices, 0, VOICE_COUNT * sizeof(voice_t*));
    mix_buffer_frames = frames;
    highest_voice = 0;
    active_count = 0;
    samplerate = rate;
    buffer_frames = frames;
    channels = channel_count;
    output = out;
    ready = true;
  }
  // The output's thread mixes under the mutex, so it is started without holding it.
  int32_t r = out->start(this, rate, frames, channel_count);
  if (r < 0) {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    ready = false;
    output = nullptr;
    output_data = nullptr;
    mem_free(voices);
    mem_free(mix_buffer);
    voices = nullptr;
    mix_buffer = nullptr;
    return r;
  }
  return RESULT_OK;
}

void engine::deinit() {
  const output_ops_t* out;
  {
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!ready) return;
    out = output;
  }
  // Closing a device waits for its callback, which takes the mutex.
  out->stop(this);
  std::lock_guard<std::recursive_mutex> guard(mutex);
  for (uint32_t i = 0; i < highest_voice; ++i)
    if (voices[i]) stop_voice_internal(i);
  mem_free(voices);
  mem_free(mix_buffer);
  voices = nullptr;
  mix_buffer = nullptr;
  output = nullptr;
  output_data = nullptr;
  ready = false;
}

// ---- Voice table ----

voice_t* engine::voice_of(handle_t h) {
  if (!voices || (h >> HANDLE_SLOT_BITS) == PLAY_INDEX_MASK) return nullptr;
  uint32_t slot = (h & HANDLE_SLOT_MASK) - 1;
  if (slot >= VOICE_COUNT) return nullptr;
  voice_t* v = voices[slot];
  return v && v->handle == h ? v : nullptr;
}

void engine::stop_voice_internal(uint32_t slot) {
  voice_t* v = voices[slot];
  if (!v) return;
  voices[slot] = nullptr;
  slot_handles[slot].store(0, std::memory_order_release);
  if (v->is_bus) {
    bus* b = static_cast<bus*>(v->source);
    if (b->channel_handle == v->handle) b->channel_handle = 0;
    for (uint32_t i = 0; i < highest_voice; ++i)
      if (voices[i] && voices[i]->bus == v->handle) stop_voice_internal(i);
  }
  for (filter_instance* f : v->filters) delete f;
  delete v->instance;
  mem_free(v);
  while (highest_voice > 0 && !voices[highest_voice - 1]) --highest_voice;
}

int32_t engine::find_free_voice_internal() {
  for (uint32_t i = 0; i < VOICE_COUNT; ++i)
    if (!voices[i]) return (int32_t)i;
  int32_t oldest = -1;
  for (uint32_t i = 0; i < VOICE_COUNT; ++i) {
    voice_t* v = voices[i];
    if (v->protect || v->is_bus) continue;
    if (oldest < 0 || v->serial < voices[oldest]->serial) oldest = (int32_t)i;
  }
  if (oldest >= 0) stop_voice_internal((uint32_t)oldest);
  return oldest;
}

handle_t engine::play(audio_source& s, float vol, float pan, bool paused, handle_t bus_voice) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  if (!ready || s.channels == 0 || s.channels > MAX_CHANNELS || !(s.base_samplerate > 0.0f)) return 0;
  if (bus_voice != 0 && !voice_of(bus_voice)) return 0;
  if (s.flags & audio_source::SINGLE_INSTANCE) stop_audio_source(s);
  // A bus mixes at the output's rate, so its voice reads it one to one.
  if (s.flags & audio_source::IS_BUS) s.base_samplerate = (float)samplerate;

  audio_source_instance* inst = s.create_instance();
  if (!inst) return 0;
  inst->channels = s.channels;
  inst->base_samplerate = s.base_samplerate;
  inst->flags = (s.flags & audio_source::SHOULD_LOOP) ? (uint32_t)audio_source_instance::LOOPING : 0u;
  inst->stream_position = 0.0;

  int32_t slot = find_free_voice_internal();
  size_t buffer_bytes = (size_t)s.channels * SAMPLE_GRANULARITY * sizeof(float);
  voice_t* v = slot < 0 ? nullptr : (voice_t*)mem_alloc(sizeof(voice_t) + buffer_bytes);
  if (!v) {
    delete inst;
    return 0;
  }
  memset(v, 0, sizeof(voice_t) + buffer_bytes);
  v->buffer = (float*)(v + 1);
  v->source = &s;
  v->instance = inst;
  for (uint32_t i = 0; i < FILTERS_PER_STREAM; ++i)
    if (s.filters[i]) v->filters[i] = s.filters[i]->create_instance();

  play_index = (play_index + 1) & PLAY_INDEX_MASK;
  if (play_index == 0 || play_index == PLAY_INDEX_MASK) play_index = 1;
  v->serial = ++s_serial;
  v->handle = ((uint32_t)slot + 1) | play_index << HANDLE_SLOT_BITS;
  v->bus = bus_voice;
  v->volume = vol < 0.0f ? s.volume : vol;
  v->pan = pan;
  v->speed = 1.0f;
  v->paused = paused;
  v->is_bus = (s.flags & audio_source::IS_BUS) != 0;
  v->active = v->is_bus;
  voices[slot] = v;
  slot_handles[slot].store(v->handle, std::memory_order_release);
  if ((uint32_t)slot + 1 > highest_voice) highest_voice = (uint32_t)slot + 1;

  s.owner = this;
  if (v->is_bus) static_cast<bus&>(s).channel_handle = v->handle;
  return v->handle;
}

void engine::stop(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  if (voice_of(h)) stop_voice_internal((h & HANDLE_SLOT_MASK) - 1);
}

void engine::stop_all() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  for (uint32_t i = 0; i < highest_voice; ++i) stop_voice_internal(i);
}

void engine::stop_audio_source(audio_source& s) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  for (uint32_t i = 0; i < highest_voice; ++i)
    if (voices[i] && voices[i]->source == &s) stop_voice_internal(i);
}

int32_t engine::seek(handle_t h, double seconds) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  if (!v) return RESULT_INVALID_PARAMETER;
  int32_t r = v->instance->seek(seconds, v->buffer, SAMPLE_GRANULARITY);
  if (r == RESULT_OK) v->instance->stream_position = seconds;
  // Whatever the instance did, the buffered frames no longer follow on.
  v->count = 0;
  v->pos = 0.0;
  v->draining = false;
  memset(v->prev, 0, sizeof v->prev);
  return r;
}

// ---- Voice attributes ----

void engine::set_volume(handle_t h, float vol) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  if (voice_t* v = voice_of(h)) {
    v->volume = vol;
    v->fading = false;
  }
}

float engine::get_volume(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v ? v->volume : 0.0f;
}

void engine::set_pan(handle_t h, float pan) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  if (voice_t* v = voice_of(h)) v->pan = pan;
}

float engine::get_pan(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v ? v->pan : 0.0f;
}

int32_t engine::set_relative_play_speed(handle_t h, float speed) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  if (!v || !(speed > 0.0f)) return RESULT_INVALID_PARAMETER;
  v->speed = speed;
  return RESULT_OK;
}

float engine::get_relative_play_speed(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v ? v->speed : 0.0f;
}

void engine::set_pause(handle_t h, bool pause) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  if (voice_t* v = voice_of(h)) v->paused = pause;
}

bool engine::get_pause(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v && v->paused;
}

void engine::set_looping(handle_t h, bool loop) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  if (!v) return;
  uint32_t& f = v->instance->flags;
  f = loop ? f | audio_source_instance::LOOPING : f & ~audio_source_instance::LOOPING;
}

bool engine::get_looping(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v && (v->instance->flags & audio_source_instance::LOOPING);
}

void engine::set_protect_voice(handle_t h, bool protect) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  if (voice_t* v = voice_of(h)) v->protect = protect;
}

bool engine::get_protect_voice(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v && v->protect;
}

void engine::fade_volume(handle_t h, float to, double seconds) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  if (!v) return;
  if (!(seconds > 0.0)) {
    v->volume = to;
    v->fading = false;
    return;
  }
  v->fading = true;
  v->fade_from = v->volume;
  v->fade_to = to;
  v->fade_start = v->stream_time;
  v->fade_end = v->stream_time + seconds;
}

double engine::get_stream_time(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v ? v->stream_time : 0.0;
}

double engine::get_stream_position(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  if (!v) return 0.0;
  // The instance is read ahead by what the voice's buffer still holds.
  double ahead = (v->count - v->pos) / v->instance->base_samplerate;
  double heard = v->instance->stream_position - ahead;
  return heard > 0.0 ? heard : 0.0;
}

bool engine::is_valid_voice_handle(handle_t h) {
  if ((h >> HANDLE_SLOT_BITS) == PLAY_INDEX_MASK) return false;
  const uint32_t slot = (h & HANDLE_SLOT_MASK) - 1;  // handle 0 wraps past the count
  return slot < VOICE_COUNT && slot_handles[slot].load(std::memory_order_acquire) == h;
}

void engine::set_filter_parameter(handle_t h, uint32_t slot, uint32_t attribute, float value) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  if (v && slot < FILTERS_PER_STREAM && v->filters[slot]) v->filters[slot]->set_filter_parameter(attribute, value);
}

float engine::get_filter_parameter(handle_t h, uint32_t slot, uint32_t attribute) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  if (!v || slot >= FILTERS_PER_STREAM || !v->filters[slot]) return 0.0f;
  return v->filters[slot]->get_filter_parameter(attribute);
}

// ---- Engine attributes ----

int32_t engine::set_max_active_voice_count(uint32_t count) {
  if (count == 0 || count > VOICE_COUNT) return RESULT_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> guard(mutex);
  max_active = count;
  return RESULT_OK;
}

uint32_t engine::get_max_active_voice_count() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return max_active;
}

uint32_t engine::get_active_voice_count() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return active_count;
}

uint32_t engine::get_voice_count() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  uint32_t n = 0;
  for (uint32_t i = 0; i < highest_voice; ++i) n += voices[i] != nullptr;
  return n;
}

void engine::set_global_volume(float vol) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  global_volume = vol;
}

float engine::get_global_volume() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return global_volume;
}

void engine::lock_audio_mutex() { mutex.lock(); }
void engine::unlock_audio_mutex() { mutex.unlock(); }

uint32_t engine::get_voice_slot_count() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return highest_voice;
}

handle_t engine::get_voice_handle_at(uint32_t slot) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return slot < highest_voice && voices[slot] ? voices[slot]->handle : 0;
}

handle_t engine::get_voice_bus(handle_t h) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  voice_t* v = voice_of(h);
  return v ? v->bus : 0;
}

const char* engine::get_backend_string() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return output ? output->name : nullptr;
}

uint32_t engine::get_backend_id() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return output ? output->id : 0;
}

uint32_t engine::get_backend_samplerate() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return samplerate;
}

uint32_t engine::get_backend_buffer_size() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return buffer_frames;
}

uint32_t engine::get_backend_channels() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return channels;
}

const output_ops_t* engine::get_output() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  return output;
}

// ---- Mixing ----

// Picks the voices mixed in this block: bus voices always; of the others, when
// more than max_active wait, the protected ones and then the loudest.
void engine::update_active_voices_internal() {
  uint16_t candidates[VOICE_COUNT];
  uint32_t n = 0;
  for (uint32_t i = 0; i < highest_voice; ++i) {
    voice_t* v = voices[i];
    if (!v) continue;
    v->active = v->is_bus;
    if (!v->is_bus && !v->paused) candidates[n++] = (uint16_t)i;
  }
  if (n > max_active) {
    std::stable_sort(candidates, candidates + n, [this](uint16_t a, uint16_t b) {
      const voice_t* va = voices[a];
      const voice_t* vb = voices[b];
      if (va->protect != vb->protect) return va->protect;
      return fabsf(va->volume) > fabsf(vb->volume);
    });
    n = max_active;
  }
  for (uint32_t i = 0; i < n; ++i) voices[candidates[i]]->active = true;
  active_count = n;
}

// Pulls the next SAMPLE_GRANULARITY frames of a voice into its buffer, rewinding
// a looping instance at its end. False once a drained voice has nothing left.
bool engine::refill_voice_internal(voice_t* v) {
  if (v->draining) return false;
  audio_source_instance* inst = v->instance;
  uint32_t ch = inst->channels;
  for (uint32_t c = 0; c < ch; ++c) v->prev[c] = v->count ? v->buffer[c * SAMPLE_GRANULARITY + v->count - 1] : 0.0f;
  v->pos -= v->count;

  uint32_t written = 0;
  bool ended = false;
  bool rewound_empty = false;
  while (written < SAMPLE_GRANULARITY) {
    uint32_t got = inst->get_audio(v->buffer + written, SAMPLE_GRANULARITY - written, SAMPLE_GRANULARITY);
    if (got > SAMPLE_GRANULARITY - written) got = SAMPLE_GRANULARITY - written;
    written += got;
    inst->stream_position += got / (double)inst->base_samplerate;
    if (written == SAMPLE_GRANULARITY || !inst->has_ended()) break;
    // The instance ended: loop it, unless a rewind gave nothing twice in a row.
    if (!(inst->flags & audio_source_instance::LOOPING) || (got == 0 && rewound_empty) ||
        inst->rewind() != RESULT_OK) {
      ended = true;
      break;
    }
    rewound_empty = got == 0;
    inst->stream_position = 0.0;
  }
  for (uint32_t c = 0; c < ch; ++c)
    memset(v->buffer + c * SAMPLE_GRANULARITY + written, 0, (SAMPLE_GRANULARITY - written) * sizeof(float));
  for (filter_instance* f : v->filters)
    if (f) f->filter(v->buffer, SAMPLE_GRANULARITY, SAMPLE_GRANULARITY, ch, inst->base_samplerate, v->stream_time);
  v->count = SAMPLE_GRANULARITY;
  if (ended) {
    v->draining = true;
    v->valid = written;
  }
  return true;
}

namespace {

#if defined(__SSE2__)
// The mono-into-stereo mix four frames at a time, from frame k (position
// `fixed`, at least 0) while four frames remain; returns the frame it stopped
// at and leaves `fixed` there. A position's fraction is its low 32 bits,
// which step in 32-bit lanes without the whole part; the whole parts come one
// by one from the 64-bit position, and each frame's two neighbours, next to
// each other in the buffer, arrive in one 64-bit load. With RAMP the gains
// move across the block; without, they are `steady`. Kept out of line: inlined
// into the voice's mix, its positions and pointers lose their registers to the
// caller's values.
template <bool RAMP>
__attribute__((noinline)) uint32_t mix_mono_stereo4(const float* __restrict b, float* __restrict left,
                                                    float* __restrict right, uint32_t k, uint32_t run, uint32_t first,
                                                    int64_t& fixed, int64_t fixed_step, const float* steady,
                                                    const float* gain_start, const float* gain_step,
                                                    float inv_frames) {
  const uint32_t low = (uint32_t)fixed, low_step = (uint32_t)fixed_step;
  __m128i fractions = _mm_setr_epi32((int32_t)low, (int32_t)(low + low_step), (int32_t)(low + 2 * low_step),
                                     (int32_t)(low + 3 * low_step));
  const __m128i fractions_step = _mm_set1_epi32((int32_t)(4 * low_step));
  const __m128 fraction = _mm_set1_ps(1.0f / 16777216.0f);
  const __m128 l0 = _mm_set1_ps(gain_start[0]), dl = _mm_set1_ps(gain_step[0]);
  const __m128 r0 = _mm_set1_ps(gain_start[1]), dr = _mm_set1_ps(gain_step[1]);
  const __m128 ls = _mm_set1_ps(steady[0]), rs = _mm_set1_ps(steady[1]), inv = _mm_set1_ps(inv_frames);
  __m128i frames = _mm_setr_epi32((int32_t)(first + k), (int32_t)(first + k + 1), (int32_t)(first + k + 2),
                                  (int32_t)(first + k + 3));
  const __m128i four = _mm_set1_epi32(4);
  int64_t p = fixed;
  // The outputs advance by pointer, so that no frame index is widened to
  // address them.
  const uint32_t quads = (run - k) / 4;
  float* __restrict l = left + k;
  float* __restrict r = right + k;
#pragma GCC unroll 2
  for (uint32_t n = 0; n < quads; ++n, l += 4, r += 4) {
    const int64_t p1 = p + fixed_step, p2 = p1 + fixed_step, p3 = p2 + fixed_step;
    const __m128 pair01 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(b + (int32_t)(p >> 32)))),
                                       (const __m64*)(b + (int32_t)(p1 >> 32)));
    const __m128 pair23 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(b + (int32_t)(p2 >> 32)))),
                                       (const __m64*)(b + (int32_t)(p3 >> 32)));
    p = p3 + fixed_step;
    const __m128 x0 = _mm_shuffle_ps(pair01, pair23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 x1 = _mm_shuffle_ps(pair01, pair23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 frac = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fractions, 8)), fraction);
    const __m128 sample = _mm_add_ps(x0, _mm_mul_ps(_mm_sub_ps(x1, x0), frac));
    __m128 gl = ls, gr = rs;
    if (RAMP) {
      const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(frames), inv);
      gl = _mm_add_ps(l0, _mm_mul_ps(dl, t));
      gr = _mm_add_ps(r0, _mm_mul_ps(dr, t));
      frames = _mm_add_epi32(frames, four);
    }
    _mm_storeu_ps(l, _mm_add_ps(_mm_loadu_ps(l), _mm_mul_ps(sample, gl)));
    _mm_storeu_ps(r, _mm_add_ps(_mm_loadu_ps(r), _mm_mul_ps(sample, gr)));
    fractions = _mm_add_epi32(fractions, fractions_step);
  }
  fixed = p;
  return k + 4 * quads;
}
#endif

// Adds `run` frames of voice `v` into `out` (planar, `stride` apart), read
// from its buffer at positions in 32.32 fixed point from `fixed` by
// `fixed_step`, with gains that ramp from `gain_start` by `gain_step` across
// the block; `first` is the run's first frame in the block. Every position
// read is buffered; positions below 0 read the frame before the buffer.
void mix_run(const voice_t* v, float* out, uint32_t stride, uint32_t first, uint32_t run, uint32_t out_channels,
             const float* gain_start, const float* gain_step, float inv_frames, int64_t fixed, int64_t fixed_step) {
  const uint32_t in_channels = v->instance->channels;
  // A position's fraction keeps its top 24 bits, all that a float holds.
  const float FRACTION = 1.0f / 16777216.0f;
  if (in_channels == 1 && out_channels == 2) {
    const float* __restrict b = v->buffer;
    const float prev = v->prev[0];
    float* __restrict left = out;
    float* __restrict right = out + stride;
    const float l0 = gain_start[0], dl = gain_step[0], r0 = gain_start[1], dr = gain_step[1];
    // A gain that does not change across the block is l0 + dl * t with dl
    // = +-0, which is l0 + dl at every t: taken once, the frames need only
    // their multiply.
    const bool steady = dl == 0.0f && dr == 0.0f;
    const float ls = l0 + dl, rs = r0 + dr;
    uint32_t k = 0;
    for (; k < run && fixed < 0; ++k, fixed += fixed_step) {  // only at a run's start
      float frac = (float)((uint32_t)fixed >> 8) * FRACTION;
      float sample = prev + (b[0] - prev) * frac;
      float t = (float)(int32_t)(first + k) * inv_frames;
      left[k] += sample * (l0 + dl * t);
      right[k] += sample * (r0 + dr * t);
    }
#if defined(__SSE2__)
    if (k + 4 <= run) {
      const float steady_gains[2] = {ls, rs};
      k = steady ? mix_mono_stereo4<false>(b, left, right, k, run, first, fixed, fixed_step, steady_gains, gain_start,
                                           gain_step, inv_frames)
                 : mix_mono_stereo4<true>(b, left, right, k, run, first, fixed, fixed_step, steady_gains, gain_start,
                                          gain_step, inv_frames);
    }
#endif
    for (; k < run; ++k, fixed += fixed_step) {
      int32_t a = (int32_t)(fixed >> 32);
      float frac = (float)((uint32_t)fixed >> 8) * FRACTION;
      float sample = b[a] + (b[a + 1] - b[a]) * frac;
      float t = (float)(int32_t)(first + k) * inv_frames;
      left[k] += sample * (steady ? ls : l0 + dl * t);
      right[k] += sample * (steady ? rs : r0 + dr * t);
    }
    return;
  }
  // The frame counter runs in floating point (exact at these sizes).
  float frame = (float)first;
  for (uint32_t k = 0; k < run; ++k, fixed += fixed_step, frame += 1.0f) {
    int32_t a = (int32_t)(fixed >> 32);
    float frac = (float)((uint32_t)fixed >> 8) * FRACTION;
    float t = frame * inv_frames;
    float sample[MAX_CHANNELS];
    for (uint32_t c = 0; c < in_channels; ++c) {
      const float* b = v->buffer + c * SAMPLE_GRANULARITY;
      float x0 = a < 0 ? v->prev[c] : b[a];
      sample[c] = x0 + (b[a + 1] - x0) * frac;
    }
    for (uint32_t c = 0; c < out_channels; ++c) {
      float s;
      if (out_channels == 1) {
        s = 0.0f;
        for (uint32_t m = 0; m < in_channels; ++m) s += sample[m];
        s /= (float)in_channels;
      } else {
        s = c < in_channels ? sample[c] : 0.0f;
      }
      out[c * stride + k] += s * (gain_start[c] + gain_step[c] * t);
    }
  }
}

}  // namespace

// Adds `frames` frames of one voice into a planar buffer of `out_channels`
// channels played at `out_rate`. Stops the voice when it has played out.
void engine::mix_voice_internal(voice_t* v, float* buffer, uint32_t frames, uint32_t stride, uint32_t out_channels,
                                float out_rate) {
  audio_source_instance* inst = v->instance;
  double step = (double)inst->base_samplerate * v->speed / out_rate;
  double end_time = v->stream_time + frames / (double)out_rate;

  if (v->fading) {
    double t = (end_time - v->fade_start) / (v->fade_end - v->fade_start);
    if (t >= 1.0) {
      v->volume = v->fade_to;
      v->fading = false;
    } else {
      v->volume = v->fade_from + (v->fade_to - v->fade_from) * (float)t;
    }
  }
  float target[MAX_CHANNELS] = {};
  for (uint32_t c = 0; c < out_channels; ++c) target[c] = v->volume;
  if (out_channels == 2) {
    float l, r;
    pan_gains(v->pan, &l, &r);
    target[0] *= l;
    target[1] *= r;
  }
  if (!v->gain_known) {
    memcpy(v->applied_gain, target, sizeof target);
    v->gain_known = true;
  }

  float gain_start[MAX_CHANNELS], gain_step[MAX_CHANNELS];
  for (uint32_t c = 0; c < out_channels; ++c) {
    gain_start[c] = v->applied_gain[c];
    gain_step[c] = target[c] - gain_start[c];
  }
  const float inv_frames = 1.0f / (float)frames;

  // The block goes in runs that need no refill. Within a run the position
  // steps in 32.32 fixed point, so the frames do not wait on one another and
  // no frame converts it.
  const double ONE = 4294967296.0;
  const int64_t fixed_step = std::max<int64_t>(1, (int64_t)llround(step * ONE));
  bool finished = false;
  uint32_t i = 0;
  while (i < frames) {
    // Frames may run while the position stays below `limit`: the last frame
    // read must be buffered, and a drained voice ends after its valid frames.
    int64_t limit = (int64_t)v->count - 1;
    if (v->draining && (int64_t)v->valid < limit) limit = (int64_t)v->valid;
    const int64_t fixed = (int64_t)llround(v->pos * ONE);
    if (fixed >= limit * (int64_t)ONE) {
      if ((v->draining && v->pos >= (double)v->valid) || !refill_voice_internal(v)) {
        finished = true;
        break;
      }
      continue;
    }
    uint64_t fit = (uint64_t)(limit * (int64_t)ONE - fixed - 1) / (uint64_t)fixed_step + 1;
    uint32_t run = fit < frames - i ? (uint32_t)fit : frames - i;
    mix_run(v, buffer + i, stride, i, run, out_channels, gain_start, gain_step, inv_frames, fixed, fixed_step);
    v->pos = (double)(fixed + (int64_t)run * fixed_step) / ONE;
    i += run;
  }
  memcpy(v->applied_gain, target, sizeof target);
  v->stream_time += i / (double)out_rate;
  if (finished) stop_voice_internal((v->handle & HANDLE_SLOT_MASK) - 1);
}

void engine::mix_bus_internal(float* buffer, uint32_t frames, uint32_t stride, handle_t bus_voice,
                              uint32_t out_channels, float out_rate) {
  for (uint32_t i = 0; i < highest_voice; ++i) {
    voice_t* v = voices[i];
    if (v && v->bus == bus_voice && v->active && !v->paused)
      mix_voice_internal(v, buffer, frames, stride, out_channels, out_rate);
  }
}

void engine::mix(float* out, uint32_t frames) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  if (!ready) {
    memset(out, 0, (size_t)frames * (channels ? channels : 2) * sizeof(float));
    return;
  }
  while (frames > 0) {
    uint32_t n = frames < mix_buffer_frames ? frames : mix_buffer_frames;
    memset(mix_buffer, 0, (size_t)n * channels * sizeof(float));
    update_active_voices_internal();
    mix_bus_internal(mix_buffer, n, n, 0, channels, (float)samplerate);
    uint32_t i = 0;
#if defined(__SSE2__)
    if (channels == 2) {
      // minps and maxps answer their second operand when one is NaN, so with
      // the limits first a NaN passes as the comparisons below let it.
      const __m128 volume = _mm_set1_ps(global_volume), one = _mm_set1_ps(1.0f), minus_one = _mm_set1_ps(-1.0f);
      for (; i + 4 <= n; i += 4) {
        __m128 l = _mm_mul_ps(_mm_loadu_ps(mix_buffer + i), volume);
        __m128 r = _mm_mul_ps(_mm_loadu_ps(mix_buffer + n + i), volume);
        l = _mm_max_ps(minus_one, _mm_min_ps(one, l));
        r = _mm_max_ps(minus_one, _mm_min_ps(one, r));
        _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(l, r));
        _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(l, r));
      }
    }
#endif
    for (; i < n; ++i) {
      for (uint32_t c = 0; c < channels; ++c) {
        float s = mix_buffer[c * n + i] * global_volume;
        out[i * channels + c] = s > 1.0f ? 1.0f : s < -1.0f ? -1.0f : s;
      }
    }
    out += (size_t)n * channels;
    frames -= n;
  }
}

void engine::mix_signed16(int16_t* out, uint32_t frames) {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  uint32_t ch = channels ? channels : 2;
  if (!ready) {
    memset(out, 0, (size_t)frames * ch * sizeof(int16_t));
    return;
  }
  float* scratch = mix_buffer + (size_t)mix_buffer_frames * channels;
  while (frames > 0) {
    uint32_t n = frames < mix_buffer_frames ? frames : mix_buffer_frames;
    mix(scratch, n);
    for (uint32_t i = 0; i < n * ch; ++i) out[i] = (int16_t)lrintf(scratch[i] * 32767.0f);
    out += (size_t)n * ch;
    frames -= n;
  }
}

}  // namespace mixer
