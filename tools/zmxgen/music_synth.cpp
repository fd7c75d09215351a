/*
 * Synthesizes the instrument samples from formulas, with no recorded audio. Pitched tones other
 * than the bell are built by adding sines, in LoopedTone, as an attack and decay followed by a
 * seamless loop; the bell and the drums are one-shots that pass through ShapeEnds and then
 * OneShot. Both routes end in ToPcm, which scales each sample to the same peak, so balance between
 * instruments can't be set here. Noise and phases come from seeded generators, so equal arguments
 * give equal samples.
 */
#include "music_synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zmx::gen {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr int kDrumRate = 44100;
constexpr int kMaxFrames = 65535;

double MidiHz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// Scales the largest magnitude to 0.97 of full range, 31784. The tiny starting peak keeps silent
// input from dividing by zero.
std::vector<int16_t> ToPcm(const std::vector<double>& s) {
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(s[i] / peak * 0.97 * 32767));
  return out;
}

// A linear congruential generator that relies on 32-bit wraparound. Next drops the low 8 bits, the
// least random ones, and maps the other 24 to -1 up to but not including 1.
struct NoiseSource {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 23) - 1.0;
  }
};

// A looped tone: a head of whole cycles carrying the attack and the decay,
// then a loop of whole cycles at the sustain level, its spectrum morphing
// from `a` to `b` and back, so the loop's last sample leads into its first
// exactly as any two neighbours do. Times are seconds at `typicalMidi`.
struct ToneShape {
  int cycle = 256;
  int refMidi = 48;
  // The times below are turned into cycles at this pitch, so a note an octave higher runs through
  // its attack and decay twice as fast.
  int typicalMidi = 60;
  double attack = 0.01, decay = 0.3, sustain = 0.5;
  int loopCycles = 32;
  // Index 0 is the fundamental, index h the harmonic h + 1. The lists may differ in length; the
  // shorter one counts as zeros.
  std::vector<double> a, b;
};

S3mSample LoopedTone(const std::string& name, const ToneShape& t, unsigned seed) {
  const double f = MidiHz(t.typicalMidi);
  // Rounded up to whole cycles so that the loop begins at phase 0 of a cycle. For the pad, 0.55 s
  // at 261.6 Hz gives 144 cycles; with 96 loop cycles of 256 frames that is 61440, within
  // kMaxFrames. A longer shape would first give up loop cycles, down to 4, and then head cycles.
  int head = int(std::ceil((t.attack + t.decay) * f));
  int loop = t.loopCycles;
  while ((head + loop) * t.cycle > kMaxFrames && loop > 4) --loop;
  while ((head + loop) * t.cycle > kMaxFrames && head > 1) --head;
  const size_t headFrames = size_t(head) * size_t(t.cycle), loopFrames = size_t(loop) * size_t(t.cycle);
  const size_t n = headFrames + loopFrames;
  std::vector<double> phases(std::max(t.a.size(), t.b.size()));
  NoiseSource rnd{seed * 7919u + 17u};
  // Maps the noise to 0 up to a full turn. The fundamental keeps phase 0, and head and loop share
  // these phases, so the wave runs on unbroken where they meet.
  for (size_t h = 1; h < phases.size(); ++h) phases[h] = kTau * 0.5 * (rnd.Next() + 1);
  const double headSeconds = double(head) / f;
  const double decayEnd = std::exp(-4.0);
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) {
    const double phase = double(i % size_t(t.cycle)) / t.cycle;
    double env = t.sustain, morph = 0;
    if (i < headFrames) {
      const double sec = double(i) / t.cycle / f;
      if (sec < t.attack) {
        env = 0.5 - 0.5 * std::cos(M_PI * sec / t.attack);
      } else {
        // The decay is spread over whatever the head has left after the attack, not over t.decay,
        // so rounding or trimming the head still brings the level to the sustain where the loop
        // starts.
        const double x = std::min(1.0, (sec - t.attack) / std::max(1e-6, headSeconds - t.attack));
        // An exponential only approaches its limit; subtracting decayEnd and rescaling makes it
        // run from exactly 1 at x = 0 to exactly the sustain at x = 1.
        env = t.sustain + (1 - t.sustain) * (std::exp(-4.0 * x) - decayEnd) / (1 - decayEnd);
      }
    } else {
      // Runs from 0 at the loop's start to 1 halfway and back. The head uses morph 0, so its
      // spectrum matches the loop's first frame.
      morph = 0.5 - 0.5 * std::cos(kTau * double(i - headFrames) / double(loopFrames));
    }
    double v = 0;
    for (size_t h = 0; h < phases.size(); ++h) {
      const double amp = (1 - morph) * (h < t.a.size() ? t.a[h] : 0) + morph * (h < t.b.size() ? t.b[h] : 0);
      v += amp * std::sin(kTau * double(h + 1) * phase + phases[h]);
    }
    s[i] = env * v;
  }
  S3mSample smp;
  smp.name = name;
  smp.data = ToPcm(s);
  smp.data[0] = 0;
  smp.loopBegin = int(headFrames);
  // The playback rate at which one cycle sounds at refMidi: 256 frames at MIDI 48 and 1024 at MIDI
  // 24 both give 33488.
  smp.c2spd = int(std::lround(t.cycle * MidiHz(t.refMidi)));
  return smp;
}

// Harmonic amplitudes 1/h^slope over `count` harmonics, odd ones scaled by
// `odd` and even ones by `even`.
std::vector<double> Spectrum(int count, double slope, double odd = 1, double even = 1) {
  std::vector<double> v(static_cast<size_t>(count));
  for (int h = 1; h <= count; ++h) v[size_t(h - 1)] = (h % 2 ? odd : even) / std::pow(double(h), slope);
  return v;
}

// Fades the last `fraction` of a one-shot to 0 along a half cosine and
// raises the first `attackFrames` from 0.
void ShapeEnds(std::vector<double>& s, double fraction, size_t attackFrames) {
  // At least one frame, so the division by fade below is defined even for a very short sample.
  const size_t fade = std::max<size_t>(1, size_t(double(s.size()) * fraction));
  for (size_t i = 0; i < fade && i < s.size(); ++i) s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * double(i) / double(fade));
  for (size_t i = 0; i < attackFrames && i < s.size(); ++i) s[i] *= double(i) / double(attackFrames);
  if (!s.empty()) s.front() = 0, s.back() = 0;
}

S3mSample OneShot(const std::string& name, int rate, std::vector<double> s) {
  S3mSample smp;
  smp.name = name;
  smp.data = ToPcm(s);
  smp.c2spd = rate;
  return smp;
}

S3mSample BellTone(const std::string& name) {
  // Reference C3 at 256 samples a cycle; 1.95 s at that pitch, a quarter
  // of that two octaves up.
  const double f = 33488.0 / 256.0;
  // 65301 frames, just under kMaxFrames.
  const size_t n = size_t(33488 * 1.95);
  // Each row is a frequency ratio, an amplitude and a decay rate per second. Higher partials die
  // sooner, and the 4.2 ratio is off the harmonic series, which gives the metallic strike.
  const double partials[4][3] = {{1.0, 1.0, 1.4}, {2.0, 0.3, 3.0}, {3.0, 0.1, 5.0}, {4.2, 0.12, 7.0}};
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / 33488.0;
    double v = 0;
    for (const auto& p : partials) v += p[1] * std::exp(-t * p[2]) * std::sin(kTau * f * p[0] * t);
    s[i] = v;
  }
  // The fundamental still has about 6% of its level at the end, so without this fade the bell
  // would stop with a click.
  ShapeEnds(s, 0.1, 50);
  S3mSample smp = OneShot(name, kToneC2Spd, std::move(s));
  return smp;
}

}  // namespace

Instrument MakeTone(Tone tone, const std::string& name, unsigned seed) {
  // The cases below fill this by position, in the order the fields are declared; reordering
  // ToneShape's fields would silently change the sounds.
  ToneShape t;
  Instrument ins;
  switch (tone) {
    case Tone::Lead:
      t = {256, 48, 69, 0.008, 0.25, 0.75, 40, Spectrum(8, 1.15, 1.0, 0.45), Spectrum(8, 1.3, 1.0, 0.75)};
      break;
    case Tone::SoftLead:
      t = {256, 48, 72, 0.03, 0.2, 0.8, 48, {1, 0.3, 0.12, 0.05, 0.02}, {1, 0.18, 0.2, 0.03, 0.03}};
      break;
    case Tone::Pluck:
      t = {256, 48, 72, 0.002, 0.28, 0.06, 16, Spectrum(7, 1.4), Spectrum(7, 1.7)};
      break;
    case Tone::Pad:
      t = {256, 48, 60, 0.25, 0.3, 0.85, 96, {1, 0.45, 0.25, 0.15, 0.08, 0.05}, {1, 0.3, 0.35, 0.1, 0.12, 0.03}};
      break;
    case Tone::Organ:
      t = {256, 48, 60, 0.012, 0.12, 0.85, 64, {1, 0.6, 0.4, 0.25, 0, 0.15, 0, 0.1}, {1, 0.5, 0.45, 0.2, 0, 0.2, 0, 0.06}};
      break;
    case Tone::Bass:
      t = {1024, 24, 40, 0.004, 0.35, 0.22, 8, {1, 0.5, 0.22, 0.1, 0.05}, {1, 0.38, 0.3, 0.07, 0.07}};
      break;
    case Tone::SynthBass:
      t = {1024, 24, 40, 0.003, 0.25, 0.25, 8, Spectrum(10, 1.3, 1.0, 0.8), Spectrum(10, 1.5, 1.0, 0.6)};
      break;
    // Returns early because the bell has its own synthesis and no loop; neither t nor seed affects
    // it.
    case Tone::Bell:
      ins.sample = BellTone(name);
      ins.refMidi = 48;
      return ins;
  }
  ins.sample = LoopedTone(name, t, seed);
  ins.refMidi = t.refMidi;
  return ins;
}

Instrument MakeDrum(Drum drum, const std::string& name, double maxSeconds, double tune) {
  NoiseSource noise{0x2468ACEu + unsigned(drum) * 101u};
  // The cap cuts the sample short without speeding up its decay: with maxSeconds 0.2 the kick has
  // 8820 frames instead of 14112. ShapeEnds then fades the shortened end.
  auto length = [&](double natural) { return size_t(kDrumRate * std::min(natural, maxSeconds)); };
  std::vector<double> s;
  switch (drum) {
    case Drum::Kick: {
      s.resize(length(0.32));
      double ph = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kDrumRate;
        // The pitch falls from 166 Hz towards 46 Hz, times tune, so the phase is summed frame by
        // frame; multiplying the current frequency by t would bend the sweep.
        ph += kTau * tune * (46 + 120 * std::exp(-t * 30)) / kDrumRate;
        // tanh flattens the loud start into a punchier tone, while the noise is a click that is
        // nearly gone after 10 ms.
        s[i] = std::tanh(2.0 * std::sin(ph) * std::exp(-t * 8)) + 0.15 * noise.Next() * std::exp(-t * 300);
      }
      ShapeEnds(s, 0.25, 30);
      break;
    }
    case Drum::Snare: {
      s.resize(length(0.22));
      double lp = 0, prev = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kDrumRate;
        const double w = noise.Next();
        lp += 0.35 * (w - lp);
        // The difference between neighbouring low-passed values removes the lows, leaving the
        // bright rattle; lp itself supplies the duller body of the noise.
        const double hp = lp - prev;
        prev = lp;
        s[i] = 1.6 * hp * std::exp(-t * 15) + 0.7 * lp * std::exp(-t * 22) +
               0.55 * std::sin(kTau * 185 * tune * t) * std::exp(-t * 30) + 0.25 * std::sin(kTau * 330 * tune * t) * std::exp(-t * 40);
      }
      ShapeEnds(s, 0.25, 20);
      break;
    }
    case Drum::ClosedHat:
    case Drum::OpenHat: {
      const bool open = drum == Drum::OpenHat;
      s.resize(length(open ? 0.42 : 0.07));
      // Six detuned square oscillators and noise, high-passed twice: a
      // metallic hiss rather than plain noise.
      const double freqs[6] = {430.0, 639.0, 776.0, 1097.0, 1134.0, 1680.0};
      double x1 = 0, y1 = 0, y2 = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kDrumRate;
        double metal = 0;
        for (double fr : freqs) metal += std::fmod(fr * t, 1.0) < 0.5 ? 1 : -1;
        const double x = 0.5 * metal / 6 + 0.6 * noise.Next();
        const double y = 0.82 * (y1 + x - x1);  // one-pole high-pass
        x1 = x;
        // The second high-pass needs the previous y, still held in y1, so y1 may be updated only
        // after this line.
        const double z = 0.8 * (y2 + y - y1);
        y1 = y;
        y2 = z;
        const double env = open ? std::exp(-t * 6.5) : std::exp(-t * 70);
        s[i] = z * env;
      }
      // The open hat still has about 6% of its level at full length, against under 1% for the
      // closed one, hence the longer fade.
      ShapeEnds(s, open ? 0.3 : 0.2, 15);
      break;
    }
    case Drum::Tom: {
      s.resize(length(0.3));
      double ph = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kDrumRate;
        ph += kTau * tune * (95 + 60 * std::exp(-t * 18)) / kDrumRate;
        s[i] = std::sin(ph) * std::exp(-t * 10) + 0.1 * noise.Next() * std::exp(-t * 80);
      }
      ShapeEnds(s, 0.25, 30);
      break;
    }
    case Drum::Shaker: {
      s.resize(length(0.1));
      double lp = 0, prev = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kDrumRate;
        lp += 0.5 * (noise.Next() - lp);
        const double hp = lp - prev;
        prev = lp;
        // The level climbs for 12 ms before the decay wins, a soft onset instead of a hit.
        s[i] = hp * std::min(1.0, t / 0.012) * std::exp(-t * 35);
      }
      ShapeEnds(s, 0.2, 10);
      break;
    }
    case Drum::Crash: {
      // The hat's metal, lower and denser, with a long wash.
      s.resize(length(1.6));
      const double freqs[8] = {312.0, 401.0, 527.0, 669.0, 787.0, 913.0, 1187.0, 1433.0};
      double x1 = 0, y1 = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kDrumRate;
        double metal = 0;
        for (double fr : freqs) metal += std::fmod(fr * tune * t, 1.0) < 0.5 ? 1 : -1;
        const double x = 0.35 * metal / 8 + 0.65 * noise.Next();
        const double y = 0.7 * (y1 + x - x1);
        x1 = x;
        y1 = y;
        // Two decays added together: the fast one is the strike, and by half a second nearly all
        // that remains is the slow one, the wash.
        s[i] = y * (0.35 * std::exp(-t * 2.2) + 0.65 * std::exp(-t * 9)) * std::min(1.0, t / 0.002);
      }
      ShapeEnds(s, 0.4, 10);
      break;
    }
    case Drum::Rim: {
      s.resize(length(0.06));
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kDrumRate;
        s[i] = (std::sin(kTau * 1650 * tune * t) + 0.5 * std::sin(kTau * 560 * tune * t)) * std::exp(-t * 70) +
               0.3 * noise.Next() * std::exp(-t * 200);
      }
      ShapeEnds(s, 0.2, 10);
      break;
    }
  }
  Instrument ins;
  ins.sample = OneShot(name, kDrumRate, std::move(s));
  // A nominal note paired with kDrumRate, unlike a tone's refMidi, which is the pitch its cycle
  // really has.
  ins.refMidi = 60;
  return ins;
}

}  // namespace zmx::gen
