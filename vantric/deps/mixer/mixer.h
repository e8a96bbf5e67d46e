// The mixing library: voices, buses, a queue, filters and wave streams, mixed
// into one interleaved float output by an engine object.
//
//     mixer::set_alloc_hooks(my_alloc, my_free, user);   // optional, before anything else
//     mixer::engine engine;
//     if (engine.init(mixer::output_sdl2(), 48000, 1024) < 0) engine.init(mixer::output_null(), 48000, 2048);
//     mixer::wav_stream sound;
//     sound.load_mem(bytes, size);                       // WAV, FLAC, Ogg Vorbis or MP3
//     mixer::handle_t voice = engine.play(sound, 0.5f, -0.3f, true);   // paused, to set it up first
//     engine.set_relative_play_speed(voice, 1.5f);
//     engine.set_pause(voice, false);
//     ...
//     engine.deinit();
//
// A voice is one playing instance of a source. Its handle is the voice slot + 1 in
// the low 12 bits and a play index in the high 20 bits, so a handle whose voice
// ended, or whose slot now plays something else, is refused by every call (calls
// on it do nothing and getters answer 0). Handles with the high 20 bits all set
// are voice-group handles, which this library does not make: they are never valid.
//
// Sources are objects the caller owns. A source must outlive any queue holding
// it; destroying it stops its voices on the engine that last played it (stop a
// source played on several engines on the others first). A class derived from
// audio_source calls stop() in its own destructor, so that no instance outlives
// the derived part. Instances belong to their voice: the engine deletes an
// instance when its voice stops, on whichever thread stops it.
//
// Every allocation the library makes (voices, instances, filter buffers, copies of
// sound files) goes through the two global hooks; objects of the library's classes
// created with `new` use them too. libsndfile's own internal memory does not.
//
// Threads: the output mixes on its own thread. Every engine call takes the
// engine's mutex, a recursive one, so a caller may hold lock_audio_mutex() across
// several calls (for instance to walk the voices with get_voice_handle_at).
//
// Not here: 3D audio, voice groups, speech, per-voice resampler choice, clipping
// other than a hard limit at +-1.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <mutex>

namespace mixer {

typedef uint32_t handle_t;  // voice handle; 0 is none

enum : int32_t {
  RESULT_OK = 0,
  RESULT_INVALID_PARAMETER = -1,
  RESULT_FILE_LOAD_FAILED = -2,
  RESULT_OUT_OF_MEMORY = -3,
  RESULT_NOT_IMPLEMENTED = -4,
  RESULT_OUTPUT_FAILED = -5,
};

enum : uint32_t {
  VOICE_COUNT = 1024,               // voice slots of one engine
  FILTERS_PER_STREAM = 8,           // filter slots of a source and of its voices
  MAX_CHANNELS = 8,                 // channels of a source or instance
  SAMPLE_GRANULARITY = 512,         // frames a voice pulls from its instance at a time
  QUEUE_CAPACITY = 32,              // sources a queue holds
  FILTER_PARAM_CAPACITY = 8,        // parameters of one filter instance
  DEFAULT_MAX_ACTIVE_VOICES = 16,   // voices mixed at once unless changed
  OUTPUT_ID_SDL2 = 2,               // get_backend_id of the SDL2 output
  OUTPUT_ID_XAUDIO2 = 5,            // get_backend_id of the XAudio2 output (Windows)
  OUTPUT_ID_NOSOUND = 15,           // get_backend_id of the null output
};

// ---- Allocation hooks ----------------------------------------------------------------------------------------------

typedef void* (*alloc_fn)(size_t size, void* user);
typedef void (*free_fn)(void* ptr, void* user);

// Routes every later allocation of the library through `alloc` and `free`
// (memory aligned as malloc's). Null for either restores malloc and free. Set the
// hooks before creating anything: memory is freed through the hooks current then.
void set_alloc_hooks(alloc_fn alloc, free_fn free, void* user);

// Allocates through the hooks; null when they fail.
void* mem_alloc(size_t size);
void mem_free(void* ptr);

// Base of the library's classes: `new` and `delete` of them use the hooks, and
// `new` answers null (without constructing) when the hooks fail.
struct hooked_new {
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* ptr) noexcept;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};

class engine;
class filter_instance;
class audio_source_instance;

// ---- Filters --------------------------------------------------------------------------------------------------------

// A filter describes an effect; each voice it is set on gets its own instance.
class filter : public hooked_new {
 public:
  virtual ~filter();
  virtual filter_instance* create_instance() = 0;
};

// The running effect of one voice. Parameter 0 of every filter is WET: the
// output is dry + (filtered - dry) * wet.
class filter_instance : public hooked_new {
 public:
  virtual ~filter_instance();
  // Filters `frames` planar frames in place; channel c starts at buffer + c * stride.
  // The default runs filter_channel for each channel.
  virtual void filter(float* buffer, uint32_t frames, uint32_t stride, uint32_t channels, float samplerate,
                      double time);
  virtual void filter_channel(float* buffer, uint32_t frames, float samplerate, double time, uint32_t channel,
                              uint32_t channels);
  // Out-of-range attributes are ignored (get answers 0).
  virtual float get_filter_parameter(uint32_t attribute);
  virtual void set_filter_parameter(uint32_t attribute, float value);

 protected:
  void init_params(uint32_t count);  // count parameters, all 0 except WET = 1

  uint32_t param_count = 0;
  uint32_t params_changed = 0;  // bit per parameter set since the instance last looked
  float params[FILTER_PARAM_CAPACITY] = {};
};

// Two-pole resonant filter. Its coefficients use the sample rate given here, not
// the rate of the voice it runs on.
class biquad_resonant_filter : public filter {
 public:
  enum : int32_t { NONE = 0, LOWPASS = 1, HIGHPASS = 2, BANDPASS = 3 };
  enum : uint32_t { WET = 0, SAMPLERATE = 1, FREQUENCY = 2, RESONANCE = 3 };

  biquad_resonant_filter();
  // INVALID_PARAMETER (and no change) for a type outside 0..3 or a rate, frequency or resonance <= 0.
  int32_t set_params(int32_t type, float samplerate, float frequency, float resonance);
  filter_instance* create_instance() override;

  int32_t type = LOWPASS;
  float samplerate = 44100.0f;
  float frequency = 1000.0f;
  float resonance = 2.0f;
};

// Feedback echo: out = in + decay * (what came out `delay` seconds ago), the
// fed-back signal low-passed by `filter` (0 none, towards 1 stronger).
class echo_filter : public filter {
 public:
  enum : uint32_t { WET = 0, DELAY = 1, DECAY = 2, FILTER = 3 };

  echo_filter();
  // INVALID_PARAMETER for delay <= 0, decay <= 0, or filter outside [0, 1).
  int32_t set_params(float delay, float decay = 0.7f, float filter = 0.0f);
  filter_instance* create_instance() override;

  float delay = 0.3f;
  float decay = 0.7f;
  float filter_amount = 0.0f;
};

// Flanger: the signal mixed with a copy delayed by a time that sweeps between 0
// and `delay` seconds `freq` times a second.
class flanger_filter : public filter {
 public:
  enum : uint32_t { WET = 0, DELAY = 1, FREQ = 2 };

  flanger_filter();
  // INVALID_PARAMETER for delay <= 0 or freq <= 0.
  int32_t set_params(float delay, float freq);
  filter_instance* create_instance() override;

  float delay = 0.005f;
  float freq = 10.0f;
};

// Lo-fi: holds each sample for 1/samplerate seconds and rounds it down to
// `bitdepth` bits (steps of 2^-bitdepth).
class lofi_filter : public filter {
 public:
  enum : uint32_t { WET = 0, SAMPLERATE = 1, BITDEPTH = 2 };

  lofi_filter();
  // INVALID_PARAMETER for samplerate <= 0 or bitdepth <= 0.
  int32_t set_params(float samplerate, float bitdepth);
  filter_instance* create_instance() override;

  float samplerate = 4000.0f;
  float bitdepth = 3.0f;
};

// ---- Sources --------------------------------------------------------------------------------------------------------

// Something that can be played. A derived class sets channels and
// base_samplerate and makes instances.
class audio_source : public hooked_new {
 public:
  enum : uint32_t {
    SHOULD_LOOP = 1,      // new voices loop
    SINGLE_INSTANCE = 2,  // playing again stops the earlier voice
    IS_BUS = 4,           // set by bus
  };

  audio_source();
  virtual ~audio_source();  // stops the source's voices
  // A new instance (allocated with `new`, through the hooks), or null.
  virtual audio_source_instance* create_instance() = 0;

  void set_volume(float volume);  // the volume of voices played with volume < 0
  void set_looping(bool loop);
  void set_single_instance(bool single);
  // Puts `f` (null empties) into a filter slot for voices played from now on.
  // A slot outside 0..FILTERS_PER_STREAM-1 is ignored.
  virtual void set_filter(uint32_t slot, filter* f);
  // Stops every voice that plays this source.
  void stop();

  uint32_t flags = 0;
  float base_samplerate = 44100.0f;
  uint32_t channels = 1;
  float volume = 1.0f;
  filter* filters[FILTERS_PER_STREAM] = {};
  engine* owner = nullptr;  // the engine that last played the source
};

// One playing copy of a source. The engine sets channels, base_samplerate and
// flags from the source before the first get_audio.
class audio_source_instance : public hooked_new {
 public:
  enum : uint32_t { LOOPING = 1 };

  virtual ~audio_source_instance();
  // Writes up to `frames` planar frames (channel c at buffer + c * stride) and
  // answers how many it wrote; the engine zero-fills the rest.
  virtual uint32_t get_audio(float* buffer, uint32_t frames, uint32_t stride) = 0;
  // True once the instance has nothing more to give; a looping voice then rewinds.
  virtual bool has_ended() = 0;
  // Moves to `seconds` of the source. The default rewinds when going back and
  // then reads and drops frames into `scratch` (scratch_frames frames per channel).
  virtual int32_t seek(double seconds, float* scratch, uint32_t scratch_frames);
  // Back to the start; NOT_IMPLEMENTED by default.
  virtual int32_t rewind();

  uint32_t channels = 1;
  float base_samplerate = 44100.0f;
  uint32_t flags = 0;
  double stream_position = 0.0;  // seconds of the source given so far (kept by the engine)
};

// A wave file decoded while it plays (WAV, FLAC, Ogg Vorbis or MP3, through libsndfile).
class wav_stream : public audio_source {
 public:
  wav_stream();
  ~wav_stream() override;
  // Reads the file's format from memory. With `copy` the bytes are copied (through
  // the hooks); without it they are used in place, and `take_ownership` makes the
  // stream free them with mem_free. A WAV file with chunks other than its
  // format and data is played from a copy that holds just those two.
  // FILE_LOAD_FAILED when the bytes are no WAV, FLAC, Ogg or MP3 file that
  // libsndfile reads (other kinds libsndfile knows are refused): the stream
  // then has 0 frames and its voices end at once.
  int32_t load_mem(const void* data, uint32_t size, bool copy = true, bool take_ownership = false);
  double get_length() const;  // sample_count / base_samplerate; 0 when not loaded
  audio_source_instance* create_instance() override;

  uint32_t sample_count = 0;  // frames of the file

 private:
  friend class wav_stream_instance;
  void release();

  const uint8_t* data = nullptr;
  uint32_t size = 0;
  bool owns_data = false;
};

// A mix point: sources played on a bus are mixed together, then through the
// bus's own filters and volume, into the voice that plays the bus.
class bus : public audio_source {
 public:
  bus();
  ~bus() override;
  // Plays `s` into this bus; 0 while the bus itself does not play.
  handle_t play(audio_source& s, float volume = -1.0f, float pan = 0.0f, bool paused = false);
  // The voice that plays the bus; 0 while it does not.
  handle_t get_handle() const;
  // Also replaces the filter instance of the playing bus voice in that slot.
  void set_filter(uint32_t slot, filter* f) override;
  uint32_t get_active_voice_count();  // voices playing into this bus
  audio_source_instance* create_instance() override;

 private:
  friend class engine;
  handle_t channel_handle = 0;
};

// Plays queued sources one after another, without gaps. A child plays at the
// queue's base_samplerate (queue sources of one rate; set_params_from_audio_source
// takes it from one of them) and is converted from its own channel count to the
// queue's. The queue voice ends once it has played something and nothing is left.
class queue : public audio_source {
 public:
  queue();
  ~queue() override;
  // Appends an instance of `s`; INVALID_PARAMETER when QUEUE_CAPACITY sources wait,
  // OUT_OF_MEMORY when no instance could be made. Works before the queue plays.
  int32_t play(audio_source& s);
  uint32_t get_queue_count();  // sources queued, the one playing included
  bool is_currently_playing(audio_source& s);
  int32_t set_params_from_audio_source(audio_source& s);
  int32_t set_params(float samplerate, uint32_t channels = 2);
  audio_source_instance* create_instance() override;

 private:
  friend class queue_instance;
  void lock();
  void unlock();

  audio_source_instance* pending[QUEUE_CAPACITY] = {};
  audio_source* pending_source[QUEUE_CAPACITY] = {};
  uint32_t read_index = 0;
  uint32_t write_index = 0;
  uint32_t count = 0;
};

// ---- Output ---------------------------------------------------------------------------------------------------------

// An output drives engine::mix from its own thread (or, for the null output, not
// at all: tests call mix themselves).
struct output_ops_t {
  const char* name;
  uint32_t id;
  // Opens the device; RESULT_OK or a negative code. May store state in e->output_data.
  int32_t (*start)(engine* e, uint32_t samplerate, uint32_t buffer_frames, uint32_t channels);
  void (*stop)(engine* e);
  void (*pause)(engine* e);   // may be null
  void (*resume)(engine* e);  // may be null
};

const output_ops_t* output_sdl2();     // SDL2 audio device, 32-bit float (Linux)
const output_ops_t* output_xaudio2();  // XAudio2 source voice, 32-bit float (Windows)
const output_ops_t* output_device();   // the build's device output: SDL2 on Linux, XAudio2 on Windows
const output_ops_t* output_null();  // no device: "null driver", id OUTPUT_ID_NOSOUND

// ---- Engine ---------------------------------------------------------------------------------------------------------

struct voice_t;

class engine {
 public:
  engine();  // allocates nothing; init does
  ~engine();
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  // Allocates the voice table and starts `output`. On failure the engine stays
  // uninitialised (init may be called again, e.g. with output_null()).
  int32_t init(const output_ops_t* output, uint32_t samplerate = 48000, uint32_t buffer_frames = 1024,
               uint32_t channels = 2);
  void deinit();  // stops the output and every voice

  // Starts `s` with `volume` (< 0: the source's own) and `pan` (-1 left .. 1 right)
  // on the main output (bus 0) or on the bus whose voice is `bus`. When every slot
  // is taken the oldest voice that is neither protected nor a bus gives its slot up.
  // 0 when nothing plays: not initialised, a source without channels or rate, a bus
  // voice that does not exist, no instance, or no voice to give up.
  handle_t play(audio_source& s, float volume = -1.0f, float pan = 0.0f, bool paused = false, handle_t bus = 0);
  void stop(handle_t voice);
  void stop_all();
  void stop_audio_source(audio_source& s);
  int32_t seek(handle_t voice, double seconds);

  void set_volume(handle_t voice, float volume);  // ends a running fade
  float get_volume(handle_t voice);
  void set_pan(handle_t voice, float pan);  // constant power: left cos, right sin of (pan + 1) * pi / 4
  float get_pan(handle_t voice);
  int32_t set_relative_play_speed(handle_t voice, float speed);  // INVALID_PARAMETER for speed <= 0
  float get_relative_play_speed(handle_t voice);
  void set_pause(handle_t voice, bool pause);
  bool get_pause(handle_t voice);
  void set_looping(handle_t voice, bool loop);
  bool get_looping(handle_t voice);
  // A protected voice is never stolen for a new one and is mixed before the others.
  void set_protect_voice(handle_t voice, bool protect);
  bool get_protect_voice(handle_t voice);
  // Moves the volume linearly to `to` over `seconds` of play (0 or less sets it at once).
  void fade_volume(handle_t voice, float to, double seconds);
  double get_stream_time(handle_t voice);      // seconds the voice has played
  double get_stream_position(handle_t voice);  // seconds into the source, of what was heard
  // Takes no lock: the output's thread mixes under the mutex, and a caller
  // that only asks whether a voice still plays need not wait for a mix.
  bool is_valid_voice_handle(handle_t voice);

  // The voice's own filter instance in `slot` (made from the source's slot at play time).
  void set_filter_parameter(handle_t voice, uint32_t slot, uint32_t attribute, float value);
  float get_filter_parameter(handle_t voice, uint32_t slot, uint32_t attribute);

  // At most `count` (1..VOICE_COUNT) voices are mixed at once: protected ones
  // first, then the loudest. The others wait where they are. Voices that play a bus
  // are always mixed and do not count.
  int32_t set_max_active_voice_count(uint32_t count);
  uint32_t get_max_active_voice_count();
  uint32_t get_active_voice_count();  // voices mixed in the last block
  uint32_t get_voice_count();         // voices that exist
  void set_global_volume(float volume);
  float get_global_volume();

  // The mixer lock. Hold it to make several calls one step for the mixing thread.
  void lock_audio_mutex();
  void unlock_audio_mutex();
  // Walking the voices (under the lock): slots 0 .. get_voice_slot_count() - 1,
  // each holding a voice's handle or 0; get_voice_bus answers the handle of the
  // bus voice a voice plays into, 0 for the main output.
  uint32_t get_voice_slot_count();
  handle_t get_voice_handle_at(uint32_t slot);
  handle_t get_voice_bus(handle_t voice);

  // Mixes `frames` interleaved frames of get_backend_channels() channels. The
  // output calls this; with output_null() a test calls it.
  void mix(float* out, uint32_t frames);
  void mix_signed16(int16_t* out, uint32_t frames);

  const char* get_backend_string();  // the output's name; null before init
  uint32_t get_backend_id();
  uint32_t get_backend_samplerate();
  uint32_t get_backend_buffer_size();
  uint32_t get_backend_channels();
  const output_ops_t* get_output();

  void* output_data = nullptr;  // the output's own state

 private:
  friend class bus;
  friend class bus_instance;
  friend engine* live_engine(engine* e);

  voice_t* voice_of(handle_t voice);
  void stop_voice_internal(uint32_t slot);
  int32_t find_free_voice_internal();
  void update_active_voices_internal();
  void mix_bus_internal(float* buffer, uint32_t frames, uint32_t stride, handle_t bus, uint32_t channels,
                        float samplerate);
  void mix_voice_internal(voice_t* v, float* buffer, uint32_t frames, uint32_t stride, uint32_t channels,
                          float samplerate);
  bool refill_voice_internal(voice_t* v);

  std::recursive_mutex mutex;
  const output_ops_t* output = nullptr;
  voice_t** voices = nullptr;  // VOICE_COUNT slots
  // The handle of each slot's voice (0 for none), written under the mutex
  // whenever a slot is taken or freed, read without it.
  std::atomic<handle_t> slot_handles[VOICE_COUNT] = {};
  float* mix_buffer = nullptr; // planar scratch of the top-level mix
  uint32_t mix_buffer_frames = 0;
  uint32_t highest_voice = 0;  // slots below this may be in use
  uint32_t play_index = 0;
  uint32_t max_active = DEFAULT_MAX_ACTIVE_VOICES;
  uint32_t active_count = 0;
  uint32_t samplerate = 0;
  uint32_t buffer_frames = 0;
  uint32_t channels = 0;
  float global_volume = 1.0f;
  bool ready = false;
  engine* next_live = nullptr;  // the registry of engines that exist
};

}  // namespace mixer
