#pragma once
// The instruments of the soundtrack, synthesised for the game's mixer,
// which neither interpolates nor ramps volume:
// - pitched tones are wave tables of 256 samples a cycle whose C-4 plays
//   C3 (basses 1024 whose C-4 plays C1), so that even their lowest notes
//   step through the table at about one sample an output frame or faster
//   and the error of reading without interpolation stays some 35 dB or
//   more under the tone; the parts keep below G#5 (basses below A3), so
//   no sample plays faster than 223,704 Hz (period 64), the fastest that
//   players in the Scream Tracker tradition allow, and every note is in
//   octave 6 or below, where the game's period table is exact;
// - every sample starts at 0 and rises over a short attack; looped tones
//   decay into a loop of whole cycles (the join is exact), bass tones to a
//   quiet one; one-shots fade to 0 at their end;
// - the only detune is a slow morph between two harmonic spectra inside
//   the loop, so every note is in tune.
#include <string>

#include "s3m.h"

namespace zmx::gen {

// C2Spd of every pitched instrument: C-4 plays C3 from a 256-sample table
// and C1 from a 1024-sample one.
inline constexpr int kToneC2Spd = 33488;
// The fastest sample rate a note may ask for (period 64).
inline constexpr double kFastestSampleRate = 14317056.0 / 64;

struct Instrument {
  S3mSample sample;
  // MIDI note that the module's C-4 plays; a pitch m is written as the
  // module note m - refMidi semitones from C-4.
  int refMidi = 48;
};

enum class Tone {
  Lead,      // bright, sustained, a soft square-saw mix
  SoftLead,  // flute-like, few harmonics
  Pluck,     // short and decaying, for arpeggios and counter lines
  Bell,      // mallet and bell: inharmonic partials, one-shot
  Pad,       // slow attack, warm, slowly morphing
  Organ,     // drawbar-like, quick attack, steady
  Bass,      // round, decays to a quiet loop
  SynthBass  // brighter bass for the faster tunes
};

// A pitched instrument; `seed` varies the spectrum morph slightly between
// tunes.
Instrument MakeTone(Tone tone, const std::string& name, unsigned seed);

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Tom, Shaker, Crash, Rim };

// A drum at 44100 Hz (played on C-4), at most `maxSeconds` long, so that it
// has ended before the next hit on its channel. `tune` scales its pitches
// and the speed of its decay (1 as designed): each tune tunes its own kit.
Instrument MakeDrum(Drum drum, const std::string& name, double maxSeconds, double tune = 1.0);

}  // namespace zmx::gen
