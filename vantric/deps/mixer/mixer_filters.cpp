// The four filters: biquad resonant, echo, flanger and lo-fi. Each filter object
// holds the parameters new instances start from; an instance keeps its own copy
// and state per channel, and delay lines sized on first use (when the rate is known).
#include <math.h>
#include <string.h>

#include "mixer/mixer.h"

namespace mixer {

namespace {

const double TWO_PI = 6.283185307179586;

// Exact at wet 0 and wet 1.
inline float wet_mix(float dry, float wet_value, float wet) { return wet_value * wet + dry * (1.0f - wet); }

// ---- Biquad resonant ----

class biquad_resonant_instance : public filter_instance {
 public:
  explicit biquad_resonant_instance(const biquad_resonant_filter& f) : type(f.type) {
    init_params(4);
    params[biquad_resonant_filter::SAMPLERATE] = f.samplerate;
    params[biquad_resonant_filter::FREQUENCY] = f.frequency;
    params[biquad_resonant_filter::RESONANCE] = f.resonance;
    memset(state, 0, sizeof state);
  }

  void filter(float* buffer, uint32_t frames, uint32_t stride, uint32_t channel_count, float, double) override {
    if (params_changed) update_coefficients();
    if (type == biquad_resonant_filter::NONE) return;
    const float wet = params[biquad_resonant_filter::WET];
    // In locals: the stores to the buffer could otherwise alias the members.
    const float a0 = this->a0, a1 = this->a1, a2 = this->a2, b1 = this->b1, b2 = this->b2;
    // Four outputs at a time: each is its input part h (the block's own
    // inputs run through the recursion from rest) plus p * y1 + q * y2, the
    // response to the two outputs before the block. The four wait only on the
    // block before, not on one another, so the recursion's latency is paid
    // once a block instead of once a sample.
    float p[4], q[4];
    for (int j = 0; j < 4; ++j) {
      float p1 = j > 0 ? p[j - 1] : 1.0f, p2 = j > 1 ? p[j - 2] : j == 1 ? 1.0f : 0.0f;
      float q1 = j > 0 ? q[j - 1] : 0.0f, q2 = j > 1 ? q[j - 2] : j == 0 ? 1.0f : 0.0f;
      p[j] = -b1 * p1 - b2 * p2;
      q[j] = -b1 * q1 - b2 * q2;
    }
    for (uint32_t c = 0; c < channel_count && c < MAX_CHANNELS; ++c) {
      float* b = buffer + c * stride;
      float x1 = state[c][0], x2 = state[c][1], y1 = state[c][2], y2 = state[c][3];
      uint32_t i = 0;
      for (; i + 4 <= frames; i += 4) {
        const float x[4] = {b[i], b[i + 1], b[i + 2], b[i + 3]};
        const float f0 = a0 * x[0] + a1 * x1 + a2 * x2;
        const float f1 = a0 * x[1] + a1 * x[0] + a2 * x1;
        const float f2 = a0 * x[2] + a1 * x[1] + a2 * x[0];
        const float f3 = a0 * x[3] + a1 * x[2] + a2 * x[1];
        const float h0 = f0, h1 = f1 - b1 * h0, h2 = f2 - b1 * h1 - b2 * h0, h3 = f3 - b1 * h2 - b2 * h1;
        const float y[4] = {h0 + (p[0] * y1 + q[0] * y2), h1 + (p[1] * y1 + q[1] * y2),
                            h2 + (p[2] * y1 + q[2] * y2), h3 + (p[3] * y1 + q[3] * y2)};
        for (int j = 0; j < 4; ++j) b[i + j] = wet_mix(x[j], y[j], wet);
        x2 = x[2];
        x1 = x[3];
        y2 = y[2];
        y1 = y[3];
      }
      for (; i < frames; ++i) {
        float x = b[i];
        float y = a0 * x + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        b[i] = wet_mix(x, y, wet);
      }
      state[c][0] = x1;
      state[c][1] = x2;
      state[c][2] = y1;
      state[c][3] = y2;
    }
  }

 private:
  // The low-pass, high-pass and band-pass of the audio-EQ cookbook, with the
  // frequency kept below the Nyquist rate and the resonance above 0 so that
  // live changes cannot make the filter unstable.
  void update_coefficients() {
    params_changed = 0;
    float rate = params[biquad_resonant_filter::SAMPLERATE];
    if (!(rate > 0.0f)) rate = 44100.0f;
    float freq = params[biquad_resonant_filter::FREQUENCY];
    if (!(freq > 1.0f)) freq = 1.0f;
    if (freq > rate * 0.499f) freq = rate * 0.499f;
    float res = params[biquad_resonant_filter::RESONANCE];
    if (!(res > 0.01f)) res = 0.01f;
    float omega = (float)(TWO_PI * freq / rate);
    float sin_omega = sinf(omega);
    float cos_omega = cosf(omega);
    float alpha = sin_omega / (2.0f * res);
    float scalar = 1.0f / (1.0f + alpha);
    switch (type) {
      case biquad_resonant_filter::HIGHPASS:
        a0 = 0.5f * (1.0f + cos_omega) * scalar;
        a1 = -(1.0f + cos_omega) * scalar;
        a2 = a0;
        break;
      case biquad_resonant_filter::BANDPASS:
        a0 = alpha * scalar;
        a1 = 0.0f;
        a2 = -a0;
        break;
      default:
        a0 = 0.5f * (1.0f - cos_omega) * scalar;
        a1 = (1.0f - cos_omega) * scalar;
        a2 = a0;
        break;
    }
    b1 = -2.0f * cos_omega * scalar;
    b2 = (1.0f - alpha) * scalar;
  }

  int32_t type;
  float a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  float state[MAX_CHANNELS][4];
};

// ---- Delay line shared by echo and flanger ----

// A planar ring of `length` frames per channel, allocated through the hooks.
struct delay_line_t {
  float* data = nullptr;
  uint32_t length = 0;
  uint32_t channels = 0;

  bool ensure(uint32_t frames, uint32_t channel_count) {
    if (data) return true;
    if (frames == 0) frames = 1;
    data = (float*)mem_alloc((size_t)frames * channel_count * sizeof(float));
    if (!data) return false;
    memset(data, 0, (size_t)frames * channel_count * sizeof(float));
    length = frames;
    channels = channel_count;
    return true;
  }
  ~delay_line_t() { mem_free(data); }
};

// ---- Echo ----

class echo_instance : public filter_instance {
 public:
  explicit echo_instance(const echo_filter& f) {
    init_params(4);
    params[echo_filter::DELAY] = f.delay;
    params[echo_filter::DECAY] = f.decay;
    params[echo_filter::FILTER] = f.filter_amount;
  }

  void filter(float* buffer, uint32_t frames, uint32_t stride, uint32_t channel_count, float samplerate,
              double) override {
    uint32_t want = (uint32_t)ceilf(params[echo_filter::DELAY] * samplerate);
    if (!line.ensure(want, channel_count)) return;
    // The delay may shrink live but never grow past the line made at first use.
    uint32_t length = want < 1 ? 1 : want > line.length ? line.length : want;
    if (offset >= length) offset = 0;
    float decay = params[echo_filter::DECAY];
    float smooth = params[echo_filter::FILTER];
    float wet = params[echo_filter::WET];
    uint32_t ch = channel_count < line.channels ? channel_count : line.channels;
    // Channels share the ring position: each runs from the same start. Each
    // output is stored at the ring's offset, and the offset before it (`prev`)
    // holds the last output, so the smoothing reads it from a register.
    uint32_t start_offset = offset, start_prev = prev;
    for (uint32_t c = 0; c < ch; ++c) {
      float* d = line.data + c * line.length;
      float* b = buffer + c * stride;
      uint32_t o = start_offset;
      float last = d[start_prev];
      for (uint32_t i = 0; i < frames;) {
        // A run up to the ring's end reads every slot before writing it.
        uint32_t run = frames - i < length - o ? frames - i : length - o;
        float* __restrict rd = d + o;
        float* __restrict rb = b + i;
        if (smooth == 0.0f) {
          for (uint32_t k = 0; k < run; ++k) {
            float n = rb[k] + rd[k] * decay;
            rd[k] = n;
            rb[k] = wet_mix(rb[k], n, wet);
          }
        } else {
          for (uint32_t k = 0; k < run; ++k) {
            float delayed = smooth * last + (1.0f - smooth) * rd[k];
            float n = rb[k] + delayed * decay;
            rd[k] = n;
            rb[k] = wet_mix(rb[k], n, wet);
            last = n;
          }
        }
        i += run;
        o += run;
        if (o == length) o = 0;
      }
      offset = o;
      prev = o == 0 ? length - 1 : o - 1;
      if (frames == 0) prev = start_prev;
    }
  }

 private:
  delay_line_t line;
  uint32_t offset = 0;
  uint32_t prev = 0;
};

// ---- Flanger ----

class flanger_instance : public filter_instance {
 public:
  explicit flanger_instance(const flanger_filter& f) {
    init_params(3);
    params[flanger_filter::DELAY] = f.delay;
    params[flanger_filter::FREQ] = f.freq;
  }

  void filter(float* buffer, uint32_t frames, uint32_t stride, uint32_t channel_count, float samplerate,
              double) override {
    uint32_t want = (uint32_t)ceilf(params[flanger_filter::DELAY] * samplerate);
    if (!line.ensure(want + 1, channel_count)) return;
    uint32_t max_delay = want < line.length ? want : line.length - 1;
    double step = params[flanger_filter::FREQ] * TWO_PI / samplerate;
    float wet = params[flanger_filter::WET];
    uint32_t ch = channel_count < line.channels ? channel_count : line.channels;
    for (uint32_t i = 0; i < frames; ++i) {
      // The delay sweeps from max_delay down to 0 and back once per period.
      uint32_t delay = (uint32_t)floor(max_delay * (1.0 + cos(phase)) * 0.5);
      uint32_t from = (offset + line.length - delay) % line.length;
      for (uint32_t c = 0; c < ch; ++c) {
        float* d = line.data + c * line.length;
        float* b = buffer + c * stride;
        d[offset] = b[i];
        b[i] = wet_mix(b[i], 0.5f * (b[i] + d[from]), wet);
      }
      offset = (offset + 1) % line.length;
      phase = fmod(phase + step, TWO_PI);
    }
  }

 private:
  delay_line_t line;
  uint32_t offset = 0;
  double phase = 0.0;
};

// ---- Lo-fi ----

class lofi_instance : public filter_instance {
 public:
  explicit lofi_instance(const lofi_filter& f) {
    init_params(3);
    params[lofi_filter::SAMPLERATE] = f.samplerate;
    params[lofi_filter::BITDEPTH] = f.bitdepth;
    memset(held, 0, sizeof held);
    memset(countdown, 0, sizeof countdown);
  }

  void filter_channel(float* buffer, uint32_t frames, float samplerate, double, uint32_t channel,
                      uint32_t) override {
    if (channel >= MAX_CHANNELS) return;
    float rate = params[lofi_filter::SAMPLERATE];
    float hold = rate > 0.0f ? samplerate / rate : 1.0f;
    float bits = params[lofi_filter::BITDEPTH];
    float steps = exp2f(bits < 0.0f ? 0.0f : bits > 24.0f ? 24.0f : bits);
    float wet = params[lofi_filter::WET];
    for (uint32_t i = 0; i < frames; ++i) {
      if (countdown[channel] <= 0.0f) {
        countdown[channel] += hold;
        held[channel] = floorf(buffer[i] * steps) / steps;
      }
      countdown[channel] -= 1.0f;
      buffer[i] = wet_mix(buffer[i], held[channel], wet);
    }
  }

 private:
  float held[MAX_CHANNELS];
  float countdown[MAX_CHANNELS];
};

}  // namespace

biquad_resonant_filter::biquad_resonant_filter() {}

int32_t biquad_resonant_filter::set_params(int32_t t, float rate, float freq, float res) {
  if (t < NONE || t > BANDPASS || !(rate > 0.0f) || !(freq > 0.0f) || !(res > 0.0f)) return RESULT_INVALID_PARAMETER;
  type = t;
  samplerate = rate;
  frequency = freq;
  resonance = res;
  return RESULT_OK;
}

filter_instance* biquad_resonant_filter::create_instance() { return new biquad_resonant_instance(*this); }

echo_filter::echo_filter() {}

int32_t echo_filter::set_params(float d, float dec, float f) {
  if (!(d > 0.0f) || !(dec > 0.0f) || !(f >= 0.0f && f < 1.0f)) return RESULT_INVALID_PARAMETER;
  delay = d;
  decay = dec;
  filter_amount = f;
  return RESULT_OK;
}

filter_instance* echo_filter::create_instance() { return new echo_instance(*this); }

flanger_filter::flanger_filter() {}

int32_t flanger_filter::set_params(float d, float f) {
  if (!(d > 0.0f) || !(f > 0.0f)) return RESULT_INVALID_PARAMETER;
  delay = d;
  freq = f;
  return RESULT_OK;
}

filter_instance* flanger_filter::create_instance() { return new flanger_instance(*this); }

lofi_filter::lofi_filter() {}

int32_t lofi_filter::set_params(float rate, float depth) {
  if (!(rate > 0.0f) || !(depth > 0.0f)) return RESULT_INVALID_PARAMETER;
  samplerate = rate;
  bitdepth = depth;
  return RESULT_OK;
}

filter_instance* lofi_filter::create_instance() { return new lofi_instance(*this); }

}  // namespace mixer
