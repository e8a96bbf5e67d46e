// The XAudio2 output: one source voice of 32-bit float samples on the
// mastering voice of the default sound device (none: the start fails), fed from a thread of its own (with a 2 MiB stack) that
// mixes the engine into a ring of buffers, one each time XAudio2 finishes one.
#include <windows.h>
#include <mmdeviceapi.h>
#include <xaudio2.h>

#include "mixer/mixer.h"

namespace mixer {

namespace {

enum : uint32_t { XAUDIO2_RING = 3 };  // buffers queued on the voice at once

struct xaudio2_output_t;

// Wakes the feeding thread whenever the voice is done with a buffer.
struct buffer_callback_t : IXAudio2VoiceCallback {
  HANDLE done;
  void STDMETHODCALLTYPE OnBufferEnd(void*) override { SetEvent(done); }
  void STDMETHODCALLTYPE OnVoiceProcessingPassStart(UINT32) override {}
  void STDMETHODCALLTYPE OnVoiceProcessingPassEnd() override {}
  void STDMETHODCALLTYPE OnStreamEnd() override {}
  void STDMETHODCALLTYPE OnBufferStart(void*) override {}
  void STDMETHODCALLTYPE OnLoopEnd(void*) override {}
  void STDMETHODCALLTYPE OnVoiceError(void*, HRESULT) override {}
};

struct xaudio2_output_t {
  engine* e;
  IXAudio2* xaudio;
  IXAudio2MasteringVoice* master;
  IXAudio2SourceVoice* voice;
  buffer_callback_t callback;
  HANDLE thread;
  volatile LONG stopping;
  bool com_started;  // this output initialised COM on the caller's thread
  uint32_t channels, frames;
  float* samples;  // XAUDIO2_RING buffers of `frames` frames
};

// Queues ring buffer `index`, freshly mixed.
void xaudio2_submit(xaudio2_output_t* out, uint32_t index) {
  float* buffer = out->samples + (size_t)index * out->frames * out->channels;
  out->e->mix(buffer, out->frames);
  XAUDIO2_BUFFER submit = {};
  submit.AudioBytes = out->frames * out->channels * (uint32_t)sizeof(float);
  submit.pAudioData = (const BYTE*)buffer;
  out->voice->SubmitSourceBuffer(&submit, nullptr);
}

DWORD WINAPI xaudio2_feed(void* user) {
  xaudio2_output_t* out = (xaudio2_output_t*)user;
  uint32_t next = 0;
  while (!InterlockedCompareExchange(&out->stopping, 0, 0)) {
    XAUDIO2_VOICE_STATE state;
    out->voice->GetState(&state, XAUDIO2_VOICE_NOSAMPLESPLAYED);
    if (state.BuffersQueued < XAUDIO2_RING) {
      xaudio2_submit(out, next);
      next = (next + 1) % XAUDIO2_RING;
      continue;
    }
    WaitForSingleObject(out->callback.done, 100);
  }
  return 0;
}

void xaudio2_release(xaudio2_output_t* out) {
  if (out->voice) out->voice->DestroyVoice();
  if (out->master) out->master->DestroyVoice();
  if (out->xaudio) out->xaudio->Release();
  if (out->callback.done) CloseHandle(out->callback.done);
  if (out->com_started) CoUninitialize();
  mem_free(out->samples);
  mem_free(out);
}

// Whether the system has a sound device to play on: XAudio2 is only asked for
// a mastering voice when it has one (some implementations fail hard without).
bool xaudio2_device_present() {
  IMMDeviceEnumerator* devices = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                              (void**)&devices))) {
    return false;
  }
  IMMDevice* device = nullptr;
  const bool present = SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)) && device;
  if (device) device->Release();
  devices->Release();
  return present;
}

int32_t xaudio2_start(engine* e, uint32_t samplerate, uint32_t buffer_frames, uint32_t channels) {
  xaudio2_output_t* out = (xaudio2_output_t*)mem_alloc(sizeof(xaudio2_output_t));
  if (!out) return RESULT_OUT_OF_MEMORY;
  new (out) xaudio2_output_t{};
  out->e = e;
  out->channels = channels;
  out->frames = buffer_frames;
  out->samples = (float*)mem_alloc((size_t)XAUDIO2_RING * buffer_frames * channels * sizeof(float));
  out->callback.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  out->com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));

  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  format.nChannels = (WORD)channels;
  format.nSamplesPerSec = samplerate;
  format.wBitsPerSample = 32;
  format.nBlockAlign = (WORD)(channels * sizeof(float));
  format.nAvgBytesPerSec = samplerate * format.nBlockAlign;
  if (!out->samples || !out->callback.done || !xaudio2_device_present() || FAILED(XAudio2Create(&out->xaudio, 0, XAUDIO2_DEFAULT_PROCESSOR)) ||
      FAILED(out->xaudio->CreateMasteringVoice(&out->master, channels, samplerate, 0, nullptr, nullptr,
                                               AudioCategory_GameEffects)) ||
      FAILED(out->xaudio->CreateSourceVoice(&out->voice, &format, 0, XAUDIO2_DEFAULT_FREQ_RATIO, &out->callback,
                                            nullptr, nullptr))) {
    xaudio2_release(out);
    return RESULT_OUTPUT_FAILED;
  }
  e->output_data = out;
  out->thread = CreateThread(nullptr, 2u << 20, xaudio2_feed, out, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!out->thread || FAILED(out->voice->Start(0, XAUDIO2_COMMIT_NOW))) {
    if (out->thread) {
      InterlockedExchange(&out->stopping, 1);
      SetEvent(out->callback.done);
      WaitForSingleObject(out->thread, INFINITE);
      CloseHandle(out->thread);
    }
    e->output_data = nullptr;
    xaudio2_release(out);
    return RESULT_OUTPUT_FAILED;
  }
  return RESULT_OK;
}

void xaudio2_stop(engine* e) {
  xaudio2_output_t* out = (xaudio2_output_t*)e->output_data;
  if (!out) return;
  InterlockedExchange(&out->stopping, 1);
  SetEvent(out->callback.done);
  WaitForSingleObject(out->thread, INFINITE);
  CloseHandle(out->thread);
  out->voice->Stop(0, XAUDIO2_COMMIT_NOW);
  out->voice->FlushSourceBuffers();
  e->output_data = nullptr;
  xaudio2_release(out);
}

void xaudio2_pause(engine* e) {
  if (xaudio2_output_t* out = (xaudio2_output_t*)e->output_data) out->voice->Stop(0, XAUDIO2_COMMIT_NOW);
}

void xaudio2_resume(engine* e) {
  if (xaudio2_output_t* out = (xaudio2_output_t*)e->output_data) out->voice->Start(0, XAUDIO2_COMMIT_NOW);
}

const output_ops_t s_xaudio2_output = {"XAudio2", OUTPUT_ID_XAUDIO2, xaudio2_start, xaudio2_stop, xaudio2_pause,
                                       xaudio2_resume};

}  // namespace

const output_ops_t* output_xaudio2() { return &s_xaudio2_output; }
const output_ops_t* output_device() { return &s_xaudio2_output; }

}  // namespace mixer
