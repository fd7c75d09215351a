// The sound effects, synthesised: oscillators, noise, envelopes and filters.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assets.h"

namespace zmx::gen {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

struct NoiseGen {
  uint32_t s;
  double Next() {  // white noise in [-1, 1)
    s = s * 1664525u + 1013904223u;
    return double(s >> 8) / double(1u << 23) - 1.0;
  }
};

// State-variable filter, one sample at a time.
struct Svf {
  double low = 0, band = 0;
  void Step(double in, double cutoff, double q) {
    double f = 2 * std::sin(M_PI * std::min(cutoff, kRate / 6.0) / kRate);
    low += f * band;
    double high = in - low - q * band;
    band += f * high;
  }
};

// The effects are balanced against the music by what the ear hears: the
// momentary loudness (ITU-R BS.1770: K-weighted, over 400 ms) from each
// effect's attack. The music plays at about -30 LUFS momentary at its
// default volume; an effect sits 6 dB over it, the middle of the 4 to 8 dB
// that keeps it clear without covering the music (scripts/loudness.py
// measures both in the running game, the sound process test holds them
// there).
constexpr double kOverTheMusic = -24.0;  // LUFS, both channels
// No effect peaks over -12 dBFS. The sound device adds up the copies that
// play at once and the music and limits the sum to 16 bits: with this much
// headroom three effects at the same instant (a double menu click and the
// choice sound, two blasts and a death) stay within range over the music.
constexpr double kEffectPeak = 0.2512;  // -12 dBFS

// One biquad, direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The two K-weighting filters at 44.1 kHz, from their analog prototypes: a
// high shelf of +4 dB above about 1.7 kHz and a high pass at about 38 Hz.
std::vector<Biquad> KWeighting() {
  double k = std::tan(M_PI * 1681.974450955533 / kRate), q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  k = std::tan(M_PI * 38.13547087602444 / kRate);
  q = 0.5003270373238773;
  a0 = 1 + k / q + k * k;
  Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  return {shelf, highPass};
}

// Momentary loudness of the first 400 ms of a mono effect played on both
// channels, in LUFS (full scale 1.0).
double AttackLoudness(const std::vector<double>& s) {
  std::vector<Biquad> k = KWeighting();
  const size_t window = size_t(kRate * 0.4);
  double sum = 0;
  for (size_t i = 0; i < window; ++i) {
    const double y = k[1].Step(k[0].Step(i < s.size() ? s[i] : 0.0));
    sum += y * y;
  }
  return -0.691 + 10 * std::log10(std::max(2 * sum / double(window), 1e-12));
}

// Scales an effect to its attack loudness (never over the peak limit),
// with 3 ms fades at both ends so it starts and stops without a click.
std::vector<int16_t> Master(std::vector<double> s, double loudness = kOverTheMusic) {
  size_t fade = size_t(kRate * 0.003);
  for (size_t i = 0; i < fade && i < s.size(); ++i) {
    double g = double(i) / double(fade);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  const double gain = std::min(kEffectPeak / peak, std::pow(10.0, (loudness - AttackLoudness(s)) / 20));
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(std::clamp(s[i] * gain, -1.0, 1.0) * 32767));
  return out;
}

// A blast: a crack of bright noise, a short thump that falls from 150 to
// 55 Hz and is gone within a tenth of a second, and a rumble of noise
// that darkens as it dies away, held above 100 Hz so that the music's bass
// and kick go on under it. The tail is over in 0.7 s.
std::vector<int16_t> Explosion() {
  const double length = 0.7;
  const size_t n = size_t(kRate * length);
  std::vector<double> s(n);
  NoiseGen noise{12345};
  Svf body, crack, lowCut;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    const double attack = std::min(1.0, t / 0.003);
    // The rumble ends in a half cosine over its last 0.25 s.
    const double end = std::min(1.0, (length - t) / 0.25);
    const double fade = 0.5 - 0.5 * std::cos(M_PI * std::max(0.0, end));
    const double white = noise.Next();
    body.Step(white, 500 + 4500 * std::exp(-t * 9), 0.8);
    lowCut.Step(body.low, 110, 1.0);  // what the rumble keeps over about 110 Hz
    const double rumble = (body.low - lowCut.low) * std::exp(-t * 5.5) * attack * fade;
    crack.Step(white, 3500, 0.7);
    const double bright = (white - crack.low) * std::exp(-t * 60) * attack;
    double freq = 55 + 95 * std::exp(-t * 30);
    phase += kTau * freq / kRate;
    double thump = std::sin(phase) * std::exp(-t * 22) * attack;
    s[i] = std::tanh(1.8 * (1.5 * rumble + 0.6 * bright + 0.8 * thump)) * fade;
  }
  return Master(std::move(s));
}

std::vector<int16_t> Bonus() {
  const double notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};  // C6 E6 G6 C7
  const double step = 0.065;
  const size_t n = size_t(kRate * (step * 4 + 0.35));
  std::vector<double> s(n, 0.0);
  for (int k = 0; k < 4; ++k) {
    size_t start = size_t(kRate * step * k);
    for (size_t i = start; i < n; ++i) {
      double t = double(i - start) / kRate;
      double env = std::exp(-t * (k == 3 ? 7 : 14)) * std::min(1.0, t / 0.002);
      double f = notes[k];
      s[i] += env * (std::sin(kTau * f * t) + 0.35 * std::sin(kTau * 2 * f * t) + 0.12 * std::sin(kTau * 3.01 * f * t));
    }
  }
  // A decibel under the others: on the password screen it answers
  // the key's click, and the two sound together.
  return Master(std::move(s), kOverTheMusic - 1);
}

std::vector<int16_t> Dead() {
  const double notes[4] = {392.0, 329.6, 261.6, 196.0};  // G4 E4 C4 G3
  // The last note sinks and dies away over its final 0.35 s rather than
  // stopping while still audible.
  const double len[4] = {0.14, 0.14, 0.14, 0.85};
  const double tail = 0.35;
  std::vector<double> s;
  double phase = 0;
  Svf lp;
  for (int k = 0; k < 4; ++k) {
    size_t m = size_t(kRate * len[k]);
    for (size_t i = 0; i < m; ++i) {
      double t = double(i) / kRate;
      double glide = k == 3 ? std::pow(0.5, t / 0.5) : 1.0;  // the last note sinks an octave
      double vib = 1 + 0.012 * std::sin(kTau * 6 * t);
      phase += kTau * notes[k] * glide * vib / kRate;
      double sq = std::tanh(3 * std::sin(phase)) * 0.7 + 0.3 * std::sin(2 * phase);
      lp.Step(sq, 2500, 1.0);
      const double release = k == 3 ? std::min(1.0, (len[k] - t) / tail) : std::min(1.0, (len[k] - t) / 0.01);
      const double fade = k == 3 ? 0.5 - 0.5 * std::cos(M_PI * release) : release;
      double env = (k == 3 ? std::exp(-t * 3.5) : std::exp(-t * 4)) * std::min(1.0, t / 0.004) * fade;
      s.push_back(lp.low * env);
    }
  }
  // A decibel under the others: on the password screen it answers
  // the key's click, and the two sound together.
  return Master(std::move(s), kOverTheMusic - 1);
}

// The menu's click: a short knock of wood, its tone ringing for a few tens
// of milliseconds. A move of the menu pointer plays it twice at the same
// instant (6 dB louder), so one click sits 6 dB under the other effects.
std::vector<int16_t> Stuk() {
  const size_t n = size_t(kRate * 0.08);
  std::vector<double> s(n);
  NoiseGen noise{777};
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    s[i] = std::sin(kTau * 1900 * t) * std::exp(-t * 85) + 0.4 * noise.Next() * std::exp(-t * 900) +
           0.6 * std::sin(kTau * 650 * t) * std::exp(-t * 55);
  }
  return Master(std::move(s), kOverTheMusic - 5.5);
}

std::vector<int16_t> SceneMov() {
  const size_t n = size_t(kRate * 0.38);
  std::vector<double> s(n);
  NoiseGen noise{4242};
  Svf bp;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / n;
    double cutoff = 500 + 3500 * std::sin(M_PI * t);
    bp.Step(noise.Next(), cutoff, 0.35);
    double env = std::sin(M_PI * std::pow(t, 0.7));
    s[i] = bp.band * env * env;
  }
  // The choice's sound: a click starts with it, and the two together stand
  // where the other effects do.
  return Master(std::move(s), kOverTheMusic - 1);
}

}  // namespace

void MakeSounds(AssetWriter& out) {
  out.Sound("explosion", Explosion(), kRate, {"pack_static"});
  out.Sound("dead", Dead(), kRate, {"pack_static"});
  out.Sound("bonus", Bonus(), kRate, {"pack_static"});
  out.Sound("stuk", Stuk(), kRate, {"pack_static"});
  out.Sound("scenemov", SceneMov(), kRate, {"pack_static"});
}

}  // namespace zmx::gen
