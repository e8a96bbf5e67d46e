// The four filters: biquad resonant, echo, flanger and lo-fi. Each filter object
// holds the parameters new instances start from; an instance keeps its own copy
// and state per channel, and delay lines sized on first use (when the rate is known).
#include <math.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mixer/mixer.h"

namespace mixer {

namespace {

const double TWO_PI = 6.283185307179586;

// Exact at wet 0 and wet 1.
inline float wet_mix(float dry, float wet_value, float wet) { return wet_value * wet + dry * (1.0f - wet); }

// ---- Biquad resonant ----

#if defined(__SSE2__)
// The biquad eight outputs at a time. Each output is its input part h (the
// block's own inputs run through the recursion from rest: h = g * f, g the
// recursion's impulse response, f the feed-forward part) plus p * y1 + q *
// y2, the response to the two outputs before the block. The eight wait only
// on the block before, not on one another, so the recursion's latency is
// paid once every eight samples. The second half's input part is its own
// inputs' plus the first half's carried on by the recursion (p and q of the
// first half's last two input parts).
struct biquad_blocks_t {
  __m128 g1, g2, g3;  // the impulse response's first terms, in every lane
  __m128 p_lo, q_lo, p_hi, q_hi;
  __m128 a0, a1, a2, wet, dry;
};

biquad_blocks_t biquad_blocks_make(float a0, float a1, float a2, float b1, float b2, float wet) {
  float g[9], p[8], q[8];
  g[0] = 1.0f;
  g[1] = -b1;
  for (int j = 2; j < 9; ++j) g[j] = -b1 * g[j - 1] - b2 * g[j - 2];
  for (int j = 0; j < 8; ++j) {
    p[j] = g[j + 1];  // y1 enters as the impulse one sample earlier
    q[j] = -b2 * g[j];
  }
  biquad_blocks_t k;
  k.g1 = _mm_set1_ps(g[1]), k.g2 = _mm_set1_ps(g[2]), k.g3 = _mm_set1_ps(g[3]);
  k.p_lo = _mm_loadu_ps(p), k.p_hi = _mm_loadu_ps(p + 4);
  k.q_lo = _mm_loadu_ps(q), k.q_hi = _mm_loadu_ps(q + 4);
  k.a0 = _mm_set1_ps(a0), k.a1 = _mm_set1_ps(a1), k.a2 = _mm_set1_ps(a2);
  k.wet = _mm_set1_ps(wet), k.dry = _mm_set1_ps(1.0f - wet);
  return k;
}

// Lane j of four inputs run through the recursion from rest: the sum of
// g[m] f[j - m], with the inputs shifted up m lanes (zeros shifted in).
inline __m128 biquad_input_part(const biquad_blocks_t& k, __m128 f) {
  const __m128i fi = _mm_castps_si128(f);
  const __m128 f1 = _mm_castsi128_ps(_mm_slli_si128(fi, 4)), f2 = _mm_castsi128_ps(_mm_slli_si128(fi, 8));
  const __m128 f3 = _mm_castsi128_ps(_mm_slli_si128(fi, 12));
  return _mm_add_ps(_mm_add_ps(f, _mm_mul_ps(k.g1, f1)), _mm_add_ps(_mm_mul_ps(k.g2, f2), _mm_mul_ps(k.g3, f3)));
}

// Filters the whole blocks of eight of b in place from the state (x1, x2,
// y1, y2), which it updates; returns the frames done. Without a dry part
// (fully wet) the output is the filtered value itself: y * 1 + x * 0 differs
// from y only in the sign of a zero.
template <bool DRY>
uint32_t biquad_blocks(const biquad_blocks_t& k, float* b, uint32_t frames, float* x1, float* x2, float* y1,
                       float* y2) {
  __m128 last_x = _mm_setr_ps(0, 0, *x2, *x1), last_y = _mm_setr_ps(0, 0, *y2, *y1);
  // The block advances by pointer, so that no frame index is widened to
  // address it.
  const uint32_t done = frames / 8 * 8;
  float* const end = b + done;
  for (; b != end; b += 8) {
    const __m128 x_lo = _mm_loadu_ps(b), x_hi = _mm_loadu_ps(b + 4);
    // The inputs one and two samples back: of the first half from the last
    // block's inputs, of the second from the buffer, not written yet.
    const __m128 t = _mm_shuffle_ps(last_x, x_lo, _MM_SHUFFLE(0, 0, 3, 3));
    const __m128 back1_lo = _mm_shuffle_ps(t, x_lo, _MM_SHUFFLE(2, 1, 2, 0));
    const __m128 back2_lo = _mm_shuffle_ps(last_x, x_lo, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128 back1_hi = _mm_loadu_ps(b + 3), back2_hi = _mm_loadu_ps(b + 2);
    const __m128 f_lo =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(k.a0, x_lo), _mm_mul_ps(k.a1, back1_lo)), _mm_mul_ps(k.a2, back2_lo));
    const __m128 f_hi =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(k.a0, x_hi), _mm_mul_ps(k.a1, back1_hi)), _mm_mul_ps(k.a2, back2_hi));
    const __m128 h_lo = biquad_input_part(k, f_lo);
    const __m128 h_hi = _mm_add_ps(biquad_input_part(k, f_hi),
                                   _mm_add_ps(_mm_mul_ps(k.p_lo, _mm_shuffle_ps(h_lo, h_lo, 0xFF)),
                                              _mm_mul_ps(k.q_lo, _mm_shuffle_ps(h_lo, h_lo, 0xAA))));
    const __m128 y1v = _mm_shuffle_ps(last_y, last_y, 0xFF), y2v = _mm_shuffle_ps(last_y, last_y, 0xAA);
    const __m128 y_lo = _mm_add_ps(h_lo, _mm_add_ps(_mm_mul_ps(k.p_lo, y1v), _mm_mul_ps(k.q_lo, y2v)));
    const __m128 y_hi = _mm_add_ps(h_hi, _mm_add_ps(_mm_mul_ps(k.p_hi, y1v), _mm_mul_ps(k.q_hi, y2v)));
    if (DRY) {
      _mm_storeu_ps(b, _mm_add_ps(_mm_mul_ps(y_lo, k.wet), _mm_mul_ps(x_lo, k.dry)));
      _mm_storeu_ps(b + 4, _mm_add_ps(_mm_mul_ps(y_hi, k.wet), _mm_mul_ps(x_hi, k.dry)));
    } else {
      _mm_storeu_ps(b, y_lo);
      _mm_storeu_ps(b + 4, y_hi);
    }
    last_x = x_hi;
    last_y = y_hi;
  }
  *x1 = _mm_cvtss_f32(_mm_shuffle_ps(last_x, last_x, 0xFF));
  *x2 = _mm_cvtss_f32(_mm_shuffle_ps(last_x, last_x, 0xAA));
  *y1 = _mm_cvtss_f32(_mm_shuffle_ps(last_y, last_y, 0xFF));
  *y2 = _mm_cvtss_f32(_mm_shuffle_ps(last_y, last_y, 0xAA));
  return done;
}
#endif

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
#if defined(__SSE2__)
    const biquad_blocks_t blocks = biquad_blocks_make(a0, a1, a2, b1, b2, wet);
#endif
    for (uint32_t c = 0; c < channel_count && c < MAX_CHANNELS; ++c) {
      float* b = buffer + c * stride;
      float x1 = state[c][0], x2 = state[c][1], y1 = state[c][2], y2 = state[c][3];
      uint32_t i = 0;
#if defined(__SSE2__)
      if (frames >= 8) {
        i = wet == 1.0f ? biquad_blocks<false>(blocks, b, frames, &x1, &x2, &y1, &y2)
                        : biquad_blocks<true>(blocks, b, frames, &x1, &x2, &y1, &y2);
      }
#endif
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

// One run of the echo over `run` frames of `b` and the ring slots `d` (which
// the run reads before it writes them); returns the last output (`last`
// when there is none). Fully wet, the output is the echoed value itself:
// n * 1 + x * 0 is n for every finite input x.
float echo_run(float* __restrict d, float* __restrict b, uint32_t run, float decay, float wet, float last) {
  if (wet == 1.0f) {
    for (uint32_t k = 0; k < run; ++k) {
      float n = b[k] + d[k] * decay;
      d[k] = n;
      b[k] = n;
    }
    return run ? d[run - 1] : last;
  }
  for (uint32_t k = 0; k < run; ++k) {
    float n = b[k] + d[k] * decay;
    d[k] = n;
    b[k] = wet_mix(b[k], n, wet);
  }
  return run ? d[run - 1] : last;
}

// The same with each delayed value smoothed towards the output before it.
float echo_run_smoothed(float* __restrict d, float* __restrict b, uint32_t run, float decay, float smooth, float wet,
                        float last) {
  for (uint32_t k = 0; k < run; ++k) {
    float delayed = smooth * last + (1.0f - smooth) * d[k];
    float n = b[k] + delayed * decay;
    d[k] = n;
    b[k] = wet_mix(b[k], n, wet);
    last = n;
  }
  return last;
}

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
        last = smooth == 0.0f ? echo_run(d + o, b + i, run, decay, wet, last)
                              : echo_run_smoothed(d + o, b + i, run, decay, smooth, wet, last);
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
