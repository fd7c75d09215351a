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

// Every effect peaks at -12 dBFS. The sound device adds up the copies that
// play at once and the music and limits the sum to 16 bits: with this much
// headroom three effects at the same instant (a double menu click and the
// choice sound, two blasts and a death) stay within range over the music at
// its default volume, and the music, itself far below full scale, is not
// drowned by them.
constexpr double kEffectPeak = 0.2512;  // -12 dBFS

// Scales to the effects' peak, with 3 ms fades at both ends so the sound
// starts and stops without a click.
std::vector<int16_t> Master(std::vector<double> s) {
  size_t fade = size_t(kRate * 0.003);
  for (size_t i = 0; i < fade && i < s.size(); ++i) {
    double g = double(i) / double(fade);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  double gain = kEffectPeak / peak;
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(std::clamp(s[i] * gain, -1.0, 1.0) * 32767));
  return out;
}

std::vector<int16_t> Explosion() {
  const size_t n = size_t(kRate * 1.3);
  std::vector<double> s(n);
  NoiseGen noise{12345};
  Svf lp;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double env = std::exp(-t * 3.2) * std::min(1.0, t / 0.004);
    double cutoff = 200 + 3800 * std::exp(-t * 6);
    lp.Step(noise.Next(), cutoff, 0.9);
    double freq = 32 + 70 * std::exp(-t * 9);
    phase += kTau * freq / kRate;
    double thump = std::sin(phase) * std::exp(-t * 5.5);
    s[i] = std::tanh(1.6 * (lp.low * 1.4 * env + thump * 0.9));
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
  return Master(std::move(s));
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
  return Master(std::move(s));
}

std::vector<int16_t> Stuk() {
  const size_t n = size_t(kRate * 0.03);
  std::vector<double> s(n);
  NoiseGen noise{777};
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    s[i] = std::sin(kTau * 1900 * t) * std::exp(-t * 260) + 0.4 * noise.Next() * std::exp(-t * 900) +
           0.5 * std::sin(kTau * 650 * t) * std::exp(-t * 160);
  }
  return Master(std::move(s));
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
  return Master(std::move(s));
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
