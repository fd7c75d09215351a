#pragma once
// The soundtrack's composer: a tune is a key, a tempo, a set of
// instruments, a groove, a few melodies (rhythms and a seed) and a list of
// sections (chord progressions and which layers play); Compose turns it
// into an S3M song for the game's mixer.
//
// Every pattern is self-contained: each melodic note fades out with volume
// slides over its last row or two and ends inside its pattern, so a new
// note always starts from silence and no chord outlives its section; drums
// are one-shots shorter than the gap to the next hit on their channel. The
// last pattern jumps back to the loop section on its last row.
#include <string>
#include <vector>

#include "music_synth.h"
#include "s3m.h"

namespace zmx::gen {

// A melody: one rhythm per bar, repeated over the section ('x' a note
// starts, '-' it holds, '.' rest; 16 steps a bar), a seed for its pitches
// and its range (MIDI notes). A bar whose rhythm equals the one two bars
// before repeats that bar's contour on the new chord (a sequence).
struct Melody {
  std::vector<std::string> rhythm;
  unsigned seed = 1;
  int low = 62, high = 81;
};

enum class Bass { None, Held, Pulse, Walk, Drive };
enum class Beat { None, Hats, Half, Full, Fill };
enum class Counter { None, Arpeggio, Bells, Line };

struct Section {
  std::string name;
  // One chord a bar as Roman numerals of the key: I ii iii IV V vi vii,
  // lower case minor, with b or # before them (bVII, bVI) and an optional
  // 7, sus4 or dim after them. Four bars make a pattern.
  std::vector<std::string> chords;
  int melody = -1;  // index into Tune::melodies; -1 none
  int octave = 0;   // the melody moved by this many octaves (a lifting chorus)
  Counter counter = Counter::None;
  int counterMelody = -1;  // the melody of Counter::Line
  Bass bass = Bass::None;
  bool pads = true;
  Beat beat = Beat::None;
  int level = 2;  // 0 quiet to 3 full
  int transpose = 0;  // semitones the section's key lies above the tune's
};

struct Tune {
  std::string title;  // the module's song name
  std::string entry;  // archive entry name
  std::string file;   // file name, ending in .s3m
  int tonic = 57;     // MIDI note of the key's tonic
  bool minor = true;
  int speed = 6, tempo = 125;
  Tone lead = Tone::Lead, counter = Tone::Pluck, bass = Tone::Bass, pad = Tone::Pad;
  std::string kicks = "k.......s.......";  // drum channel, 16 steps: k kick, s snare, t tom
  std::string hats = "h.h.h.h.h.h.h.h.";   // hat channel: h closed, o open, c shaker
  std::vector<Melody> melodies;
  std::vector<Section> sections;
  int loopSection = 0;  // where the song returns after its last section
};

// Channels of every module, in order.
enum Channel { kLeadChannel, kCounterChannel, kBassChannel, kPadChannel1, kPadChannel2, kPadChannel3,
               kDrumChannel, kHatChannel, kChannelCount };

// Composes the tune; false with *error when its data are inconsistent
// (an unknown chord, a rhythm that is not 16 steps, no sections).
bool Compose(const Tune& tune, S3mSong* song, std::string* error);

// The tunes of the game (music_tunes.cpp).
std::vector<Tune> Soundtrack();

}  // namespace zmx::gen
