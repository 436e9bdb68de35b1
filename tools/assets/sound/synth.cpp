// Implementation of the synthesis toolkit. Oscillators keep their phase in
// cycles (double) and evaluate sin_cycles, so frequency sweeps and FM stay
// continuous; envelopes are evaluated per sample, which is cheap enough for the
// few minutes of audio the game needs and keeps the voices easy to read.
#include "sound/synth.h"

#include <algorithm>
#include <cmath>

namespace qv::assets::synth {

// Durations of zero or less give 0 samples, because casting a negative count to an unsigned size
// would wrap to a huge one. 0.01 s gives 441.
std::size_t samples_for(double duration_s) {
  return duration_s <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(duration_s * kRateHz));
}

// Twelve notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
double midi_hz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

double db_gain(double level_db) { return std::pow(10.0, level_db / 20.0); }

// The xorshift steps would keep a zero state at zero for good, so a seed must not be 0.
float Noise::next() {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  const std::uint64_t r = state * 0x2545F4914F6CDD1Dull;
  // The top 53 bits fit a double exactly. Scaling by 2/2^53 and subtracting 1 maps 0 to -1 and
  // 2^52 to 0.
  return static_cast<float>(static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0);
}

// Uses up one draw, so an extra call shifts the values that later bursts get from the same
// generator.
double Noise::uniform(double lo, double hi) { return lo + (hi - lo) * (0.5 * (next() + 1.0)); }

// The held curve covers attack, decay and sustain, and the release scales down its value at the
// gate. With the default settings and a 0.055 s gate, the decay is half done at key-up, so the
// level is 0.85; halfway through the release it is 0.85 * 0.25 = 0.2125.
double Adsr::level(double t_s, double gate_s) const {
  auto held = [this](double t) {
    if (t < 0.0) return 0.0;
    // With a zero attack or decay time the matching test fails, so neither division sees a zero.
    if (t < attack_s) return t / attack_s;
    const double into_decay = t - attack_s;
    if (into_decay < decay_s) return 1.0 - (1.0 - sustain) * (into_decay / decay_s);
    return sustain;
  };
  if (t_s < gate_s) return held(t_s);
  if (release_s <= 0.0) return 0.0;
  const double u = (t_s - gate_s) / release_s;
  if (u >= 1.0) return 0.0;
  // Starting from held(gate_s) rather than from sustain avoids a jump when the key is let go
  // during the attack or decay.
  return held(gate_s) * (1.0 - u) * (1.0 - u);  // a curved release sounds less abrupt than a ramp
}

namespace {

struct Rbj {
  double cos_w, alpha;
};

Rbj rbj(double freq_hz, double q) {
  // The clamp keeps w strictly between 0 and pi, so alpha stays positive and the a0 that the
  // filters divide by (1 + alpha) is above 1.
  const double w = kTwoPi * std::clamp(freq_hz, 10.0, 0.49 * kRateHz) / kRateHz;
  return {std::cos(w), std::sin(w) / (2.0 * std::max(q, 0.05))};
}

Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
  return f;
}

}  // namespace

// The b coefficients sum to 2(1 - c), as do the a coefficients, so a constant input passes at gain
// 1.
Biquad Biquad::lowpass(double cutoff_hz, double q) {
  const auto [c, alpha] = rbj(cutoff_hz, q);
  return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(double cutoff_hz, double q) {
  const auto [c, alpha] = rbj(cutoff_hz, q);
  return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(double centre_hz, double q) {
  const auto [c, alpha] = rbj(centre_hz, q);
  return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

// z1 and z2 are left out on purpose: replacing them in mid-sound would make the output jump.
void Biquad::retune(const Biquad& other) {
  b0 = other.b0;
  b1 = other.b1;
  b2 = other.b2;
  a1 = other.a1;
  a2 = other.a2;
}

float Biquad::process(float x) {
  const double y = b0 * x + z1;
  // z1 needs the old z2, so it must be updated first.
  z1 = b1 * x - a1 * y + z2;
  z2 = b2 * x - a2 * y;
  return static_cast<float>(y);
}

Buffer fm_note(const FmVoice& voice, double freq_hz, double gate_s) {
  Buffer out(samples_for(voice.env.length_s(gate_s)));
  double carrier = 0.0;
  double modulator = 0.0;
  const double dt = 1.0 / kRateHz;
  // The decaying part of the index is stepped by a constant factor rather than an exp per sample.
  const double index_step = std::exp(-dt / std::max(voice.index_decay_s, 1e-4));
  // An index of 2 with floor 0.2 splits into a constant 0.4 and a decaying 1.6, so the sum starts
  // at 2 and settles toward 0.4.
  double index_decaying = voice.index * (1.0 - voice.index_floor);
  const double index_floor = voice.index * voice.index_floor;
  const bool vibrato = voice.vibrato_hz > 0.0 && voice.vibrato_cents > 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    double f = freq_hz;
    if (vibrato) {
      const double depth = std::min(1.0, t / std::max(voice.vibrato_delay_s, 1e-3));
      // 1200 cents are one octave, so the pitch swings by equal ratios up and down.
      f *= std::exp2(voice.vibrato_cents * depth * sin_cycles(voice.vibrato_hz * t) / 1200.0);
    }
    const double mod = (index_floor + index_decaying) * sin_cycles(modulator);
    // The index is in radians but sin_cycles takes cycles, hence the division by 2 pi.
    out[i] = static_cast<float>(voice.env.level(t, gate_s) * sin_cycles(carrier + mod * (1.0 / kTwoPi)));
    index_decaying *= index_step;
    carrier += f * dt;
    // The modulator follows the vibrato too, which keeps its ratio to the carrier, and so the
    // timbre, steady.
    modulator += f * voice.ratio * dt;
  }
  return out;
}

Buffer partials_note(std::span<const Partial> partials, double freq_hz, double attack_s, double max_length_s) {
  double longest_s = 0.0;
  for (const Partial& p : partials) longest_s = std::max(longest_s, p.decay_s * 9.2);  // e^-9.2 = -80 dB
  // A longest decay of 0.5 s asks for 4.6 s, which the default limit cuts to 4 s. An empty list
  // gives an empty buffer.
  Buffer out(samples_for(std::min(longest_s, max_length_s)));
  const double dt = 1.0 / kRateHz;
  for (const Partial& p : partials) {
    const double f = freq_hz * p.ratio;
    if (f >= 0.45 * kRateHz) continue;  // would alias
    const double step = std::exp(-dt / p.decay_s);
    double amp = p.gain;
    double phase = 0.0;
    // Short partials stop at their own -80 dB point instead of running through the whole buffer.
    const std::size_t n = std::min(out.size(), samples_for(p.decay_s * 9.2));
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) * dt;
      const double attack = attack_s > 0.0 && t < attack_s ? t / attack_s : 1.0;
      out[i] += static_cast<float>(amp * attack * sin_cycles(phase));
      amp *= step;
      phase += f * dt;
    }
  }
  return out;
}

// The filter is a copy, so the caller's state is untouched, but the generator is shared and
// advances one draw per sample: reordering bursts changes their noise. decay_s must be above 0.
Buffer noise_burst(Noise& noise, Biquad filter, double length_s, double attack_s, double decay_s) {
  Buffer out(samples_for(length_s));
  const double dt = 1.0 / kRateHz;
  const double step = std::exp(-dt / decay_s);
  double amp = 1.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    const double attack = attack_s > 0.0 && t < attack_s ? t / attack_s : 1.0;
    out[i] = static_cast<float>(amp * attack * filter.process(noise.next()));
    amp *= step;
  }
  fade(out, 0.0, std::min(0.005, 0.25 * length_s));  // the burst may be cut before it has died away
  return out;
}

Buffer sweep_tone(double start_hz, double end_hz, double glide_s, double decay_s, double length_s) {
  Buffer out(samples_for(length_s));
  const double dt = 1.0 / kRateHz;
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    // The glide is even in pitch, not in Hz: from 200 to 50 Hz, it reaches about 83 Hz after one
    // glide_s. Both frequencies must be positive.
    const double f = end_hz * std::pow(start_hz / end_hz, std::exp(-t / glide_s));
    out[i] = static_cast<float>(std::exp(-t / decay_s) * sin_cycles(phase));
    phase += f * dt;
  }
  fade(out, 0.0, std::min(0.005, 0.25 * length_s));
  return out;
}

void mix(Buffer& dst, const Buffer& src, double start_s, double gain, bool wrap) {
  // An empty dst would also make the modulo below divide by zero.
  if (dst.empty() || src.empty()) return;
  const auto size = static_cast<std::ptrdiff_t>(dst.size());
  const auto g = static_cast<float>(gain);
  std::ptrdiff_t at = std::lround(start_s * kRateHz);
  std::size_t from = 0;
  if (wrap) {
    at %= size;
    // The remainder of a negative start is negative: -30 in a buffer of 100 becomes 70.
    if (at < 0) at += size;
  } else if (at < 0) {
    // Without wrap, the part of src before time 0 is skipped so that the rest stays in time.
    from = static_cast<std::size_t>(-at);
    at = 0;
  }
  // Copy in contiguous runs: up to the end of dst, then (wrapping) again from its start.
  while (from < src.size() && at < size) {
    const std::size_t run = std::min(src.size() - from, static_cast<std::size_t>(size - at));
    float* out = dst.data() + at;
    const float* in = src.data() + from;
    for (std::size_t i = 0; i < run; ++i) out[i] += g * in[i];
    from += run;
    at += static_cast<std::ptrdiff_t>(run);
    if (!wrap) break;
    // With 100 samples in dst, a 30-sample note at 90 fills 90 to 99, then 0 to 19. A src longer
    // than dst goes round repeatedly, adding to itself.
    at = 0;
  }
}

void scale(Buffer& buffer, double gain) {
  for (float& s : buffer) s = static_cast<float>(s * gain);
}

// Each fade is limited to the buffer length; where the two overlap, their gains multiply.
void fade(Buffer& buffer, double fade_in_s, double fade_out_s) {
  const std::size_t n = buffer.size();
  const std::size_t in = std::min(n, samples_for(fade_in_s));
  const std::size_t out = std::min(n, samples_for(fade_out_s));
  // Raised-cosine shapes: no corner where the fade meets the sound, so no soft click either.
  auto shape = [](std::size_t i, std::size_t len) {
    // A squared quarter sine: 0 at i = 0, 0.5 halfway, close to 1 at the end. len is not 0 here,
    // since the loops below do not run for an empty fade.
    const double s = sin_cycles(0.25 * static_cast<double>(i) / static_cast<double>(len));
    return static_cast<float>(s * s);
  };
  for (std::size_t i = 0; i < in; ++i) buffer[i] *= shape(i, in);
  // Counts back from the end, so the very last sample becomes 0.
  for (std::size_t i = 0; i < out; ++i) buffer[n - 1 - i] *= shape(i, out);
}

float peak(std::span<const float> samples) {
  float p = 0.0f;
  for (float s : samples) p = std::max(p, std::abs(s));
  return p;
}

// One gain for the whole span keeps the balance between interleaved channels. A peak of 0.25 with
// a 0 dB target gives a gain of 4.
void normalise(std::span<float> samples, double peak_db) {
  const float p = peak(samples);
  // Also covers an empty span, whose peak is 0, and keeps the division below from blowing up.
  if (p <= 1e-9f) return;
  const auto gain = static_cast<float>(db_gain(peak_db) / p);
  for (float& s : samples) s *= gain;
}

}  // namespace qv::assets::synth
