// The SDL2 output: an audio device of 32-bit float samples whose callback mixes
// the engine. SDL converts to whatever the device takes, and its audio thread is
// started with a 2 MiB stack.
#include <SDL.h>

#include "mixer/mixer.h"

namespace mixer {

namespace {

// Feeds an SDL audio device with blocks mixed by the engine, keeping its state in the engine's
// output_data. Starting stores that state before opening the device, because the callback reads
// the channel count through it. Stopping closes the device first and frees the state last. Pausing
// and resuming only switch the callback off and on, and do nothing when no state is set.
struct sdl2_output_t {
  SDL_AudioDeviceID device;
  uint32_t channels;
  bool started_subsystem;  // this output initialised SDL's audio and quits it again
};

void sdl2_callback(void* user, Uint8* stream, int length) {
  engine* e = (engine*)user;
  sdl2_output_t* out = (sdl2_output_t*)e->output_data;
  // SDL counts bytes and mix counts frames: with 2 channels, 4096 bytes are 4096 / (4 * 2) = 512
  // frames.
  e->mix((float*)stream, (uint32_t)length / (uint32_t)(sizeof(float) * out->channels));
}

int32_t sdl2_start(engine* e, uint32_t samplerate, uint32_t buffer_frames, uint32_t channels) {
  sdl2_output_t* out = (sdl2_output_t*)mem_alloc(sizeof(sdl2_output_t));
  if (!out) return RESULT_OUT_OF_MEMORY;
  *out = sdl2_output_t{0, channels, false};
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      mem_free(out);
      return RESULT_OUTPUT_FAILED;
    }
    out->started_subsystem = true;
  }
  e->output_data = out;

  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = (int)samplerate;
  want.format = AUDIO_F32SYS;
  want.channels = (Uint8)channels;
  want.samples = (Uint16)buffer_frames;
  want.callback = sdl2_callback;
  want.userdata = e;
  // The hint is global to SDL, so it is changed only around the open. The old text is copied
  // first, since setting the hint can free the string SDL_GetHint returned.
  const char* old_stack = SDL_GetHint(SDL_HINT_THREAD_STACK_SIZE);
  char saved[32] = "";
  if (old_stack) SDL_strlcpy(saved, old_stack, sizeof saved);
  SDL_SetHint(SDL_HINT_THREAD_STACK_SIZE, "2097152");
  // With no changes allowed, the callback gets exactly the wanted format, so the stored channel
  // count stays right.
  out->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  SDL_SetHint(SDL_HINT_THREAD_STACK_SIZE, old_stack ? saved : nullptr);
  if (out->device == 0) {
    if (out->started_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    e->output_data = nullptr;
    mem_free(out);
    return RESULT_OUTPUT_FAILED;
  }
  // SDL opens devices paused; the callback first runs after this.
  SDL_PauseAudioDevice(out->device, 0);
  return RESULT_OK;
}

void sdl2_stop(engine* e) {
  sdl2_output_t* out = (sdl2_output_t*)e->output_data;
  if (!out) return;
  // Closing waits for a running callback to finish, so nothing uses the state once it is freed
  // below.
  SDL_CloseAudioDevice(out->device);
  if (out->started_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  e->output_data = nullptr;
  mem_free(out);
}

void sdl2_pause(engine* e) {
  if (sdl2_output_t* out = (sdl2_output_t*)e->output_data) SDL_PauseAudioDevice(out->device, 1);
}

void sdl2_resume(engine* e) {
  if (sdl2_output_t* out = (sdl2_output_t*)e->output_data) SDL_PauseAudioDevice(out->device, 0);
}

const output_ops_t s_sdl2_output = {"SDL2", OUTPUT_ID_SDL2, sdl2_start, sdl2_stop, sdl2_pause, sdl2_resume};

}  // namespace

const output_ops_t* output_sdl2() { return &s_sdl2_output; }
const output_ops_t* output_device() { return &s_sdl2_output; }

}  // namespace mixer
