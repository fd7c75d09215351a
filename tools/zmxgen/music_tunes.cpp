// The game's eleven tunes: the theme, one for each world, the main menu's
// and the battles'. Each is a key, a tempo, instruments, a groove, its
// melodies and its sections; music_compose.cpp writes the notes.
#include <sstream>

#include "music_compose.h"

namespace zmx::gen {

namespace {

// Reading with >> splits at whitespace, so "iv v bVI V" gives four entries, doubled spaces add
// none, and an empty text gives an empty vector. The names go on exactly as written, with no check
// here. Case matters: by the usual roman numeral convention v is a minor chord and V a major one.
// The progressions in these tunes hold four or eight chords each, so keep to that when adding one.
std::vector<std::string> Chords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Builds one row of a tune's section table. `melody` and `counterMelody` are zero-based positions
// in that tune's `melodies`, with -1 for none, and neither is checked against the list. The
// defaults are positional: to reach a late argument, the ones before it must be written out.
// "Counter::Line, 0, 4" therefore means octave 0 and melody 4 as the counter line, and "0, -1,
// false" is needed just to turn the pads off.
Section Sec(const std::string& name, const std::string& chords, int melody, Bass bass, Beat beat, int level,
            Counter counter = Counter::None, int octave = 0, int counterMelody = -1, bool pads = true) {
  // `transpose` is not among the parameters, so it keeps the default of Section unless the result
  // is passed through Key.
  Section s;
  s.name = name;
  s.chords = Chords(chords);
  s.melody = melody;
  s.bass = bass;
  s.beat = beat;
  s.level = level;
  s.counter = counter;
  s.octave = octave;
  s.counterMelody = counterMelody;
  s.pads = pads;
  return s;
}

// The section moved up by `semitones`.
Section Key(Section s, int semitones) {
  // Works on its own copy, so the section passed in is unchanged. The shift is assigned and not
  // added: Key(Key(s, 2), 3) ends at 3, not 5. The chord names stay as they are, since they are
  // relative to the tonic.
  s.transpose = semitones;
  return s;
}

// The theme: A minor, 125 a minute. Intro on pads and bells; two verses
// with melodies of their own over a walking bass; a chorus that lifts
// (higher melody, driving bass, arpeggios, full drums); a breakdown on
// arpeggios and hats; a bridge in new harmony; two last choruses, the
// last a whole tone up; an outro that leads back home to the first verse.
Tune Theme() {
  Tune t;
  t.title = "Zumbrix Theme";
  t.entry = "music";
  t.file = "zumbrix.s3m";
  // A note number in which multiples of 12 are C: 57 is 4 * 12 + 9, nine semitones above a C,
  // which is A. The tonics of the other tunes follow the same count.
  t.tonic = 57;
  // The flag does not change how the chords are spelled below. They are named against the major
  // scale, so a minor tune writes its flats out: bIII, bVI and bVII are C, F and G here.
  t.minor = true;
  t.tempo = 125;
  t.kicks = "k...s...k.k.s...";
  t.hats = "h.h.h.h.h.h.h.o.";
  // Sections refer to these by position, so a new melody belongs at the end; one put in front
  // would shift the numbers in the table below. Entries 0 and 1 serve the verses, 2 the choruses
  // and 3 the bridge. Entry 4 is never a lead: it is the counter line of verse 2b, build 2 and
  // chorus 2, and it has two patterns where the others have four.
  t.melodies = {
      {{"x---x-x-x---x---", "x-x-x---x-------", "x---x-x-x---x---", "x-x-x-x-x-------"}, 11, 60, 76},
      {{"..x-x-x-x---x-x-", "x-------x-x-x---", "..x-x-x-x---x-x-", "x---x---x-------"}, 23, 60, 76},
      {{"x-------x---x---", "x---x---x-------", "x-------x---x---", "x---x-x-x-------"}, 37, 63, 79},
      {{"x-----x-----x---", "x---------------", "x-----x-----x---", "x-x-x-x-x-------"}, 51, 62, 78},
      {{"....x---x---x---", "x-------........"}, 67, 64, 76},
  };
  // The two halves of a verse share their first four chords and part at the end. The first closes
  // on v (E minor, with a G), the second on V (E major, with a G sharp), whose pull towards A is
  // stronger.
  const std::string verse1 = "i bVI bIII bVII i bVI iv v", verse2 = "i bVI bIII bVII iv i bVI V";
  // Starts away from home on bVI and ends on two bars' worth of V, so what follows can resolve it.
  // All four choruses use this one text, so a change here reaches each of them.
  const std::string chorus = "bVI bVII bIII i bVI bVII V V";
  // Played from top to bottom. Levels rise from 0 in the intro to 3 in the choruses and drop to 1
  // for the breakdown. Chorus 4 is the same progression raised by 2, from A minor to B minor; the
  // outro is not wrapped in Key, so it is back in A minor, and its last chord V leads to the i
  // that opens verse 1a.
  t.sections = {
      Sec("intro", "i bVI bIII bVII", -1, Bass::None, Beat::None, 0, Counter::Bells),
      Sec("verse 1a", verse1, 0, Bass::Held, Beat::Half, 1),
      Sec("verse 1b", verse2, 0, Bass::Walk, Beat::Half, 1, Counter::Bells),
      Sec("build", "iv v bVI V", -1, Bass::Pulse, Beat::Full, 2, Counter::Arpeggio),
      Sec("chorus 1", chorus, 2, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("verse 2a", verse1, 1, Bass::Walk, Beat::Full, 2),
      Sec("verse 2b", verse2, 1, Bass::Walk, Beat::Half, 2, Counter::Line, 0, 4),
      Sec("build 2", "iv v bVI V", -1, Bass::Walk, Beat::Full, 2, Counter::Line, 0, 4),
      Sec("chorus 2", chorus, 2, Bass::Drive, Beat::Fill, 3, Counter::Line, 0, 4),
      Sec("breakdown", "bVI bIII bVII i bVI bIII iv V", -1, Bass::None, Beat::Hats, 1, Counter::Arpeggio),
      Sec("bridge", "iv bVII bIII bVI iv v bVI V", 3, Bass::Walk, Beat::Half, 2, Counter::Bells),
      Sec("chorus 3", chorus, 2, Bass::Pulse, Beat::Full, 3, Counter::Bells),
      Key(Sec("chorus 4", chorus, 2, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio), 2),
      Sec("outro", "i bVI bVII i i bVI bVII V", 0, Bass::Held, Beat::Half, 1, Counter::Bells),
  };
  // A zero-based position in `sections`: 1 is verse 1a, so the intro is heard once and is not part
  // of the loop. Putting a section in front of the loop target means raising this number too.
  t.loopSection = 1;
  return t;
}

// Main menu: D major, 112, calm and bright: soft lead, bells, organ.
Tune Menu() {
  Tune t;
  t.title = "Zumbrix Menu";
  t.entry = "music_menu";
  t.file = "menu.s3m";
  t.tonic = 62;
  t.minor = false;
  t.tempo = 112;
  // Tones that a tune does not set stay at the defaults of Tune. This one replaces lead, counter
  // and pad and leaves the bass alone; the theme replaces none.
  t.lead = Tone::SoftLead;
  t.counter = Tone::Bell;
  t.pad = Tone::Organ;
  t.kicks = "k.......s.....k.";
  t.hats = "..h...h...h...h.";
  t.melodies = {
      {{"x---x---x-x-x---", "x-------x-------", "x---x---x-x-x---", "x-x-x-------...."}, 5, 62, 79},
      {{"..x-x-x-x-------", "x---x---x---x---", "..x-x-x-x-------", "x-------x-------"}, 9, 62, 79},
  };
  // The one tune here whose opening section already carries a melody: the intro takes melody 0
  // over the same four chords that begin "a". Level 3 is reached once, in b2. "rest" drops bass
  // and drums and ends on I, the chord on which "a" begins again.
  t.sections = {
      Sec("intro", "I V vi IV", 0, Bass::Held, Beat::Hats, 2, Counter::Bells),
      Sec("a", "I V vi IV I iii IV V", 0, Bass::Held, Beat::Half, 1),
      Sec("b", "vi IV I V ii V I I", 1, Bass::Walk, Beat::Full, 2, Counter::Bells),
      Sec("a2", "I V vi IV I iii IV V", 0, Bass::Walk, Beat::Full, 2, Counter::Arpeggio),
      Sec("interlude", "IV V iii vi", -1, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("b2", "vi IV I V ii V I I", 1, Bass::Walk, Beat::Full, 3, Counter::Bells, 0),
      Sec("a3", "I V vi IV I iii IV V", 0, Bass::Held, Beat::Half, 2, Counter::Arpeggio),
      Sec("coda", "IV V I I", -1, Bass::Held, Beat::Hats, 1, Counter::Bells),
      Sec("b3", "vi IV I V ii V I I", 1, Bass::Walk, Beat::Half, 2, Counter::Arpeggio),
      Sec("rest", "IV V I I", -1, Bass::None, Beat::None, 0, Counter::Bells),
  };
  // Skips the intro on the repeat, so "rest" is followed directly by "a" with its bass and half
  // beat.
  t.loopSection = 1;
  return t;
}

// Battle: E minor, 150, hard and driving.
Tune Battle() {
  Tune t;
  t.title = "Zumbrix Battle";
  t.entry = "music_battle";
  t.file = "battle.s3m";
  t.tonic = 52;
  t.minor = true;
  t.tempo = 150;
  // Bass and pad are replaced here, while lead and counter keep the defaults.
  t.bass = Tone::SynthBass;
  t.pad = Tone::Organ;
  t.kicks = "k.k.s...k.k.s.k.";
  t.hats = "h.h.h.o.h.h.h.h.";
  // Melody 2 has two jobs: it leads in "low" and is the counter line in riff 2, charge 3 and break
  // 2. Changing it alters all four sections, so it has to work both alone and against melodies 0
  // and 1.
  t.melodies = {
      {{"x-x-x---x-x-x---", "x-x-x-x-x-------", "x-x-x---x-x-x---", "x---x---x-------"}, 13, 64, 79},
      {{"x---x---x-x-x-x-", "x-------x---x---", "x---x---x-x-x-x-", "x-x-x-x-x-------"}, 29, 63, 79},
      {{"x-----x-----x---", "x-----x-x-------"}, 41, 59, 74},
  };
  // The charges open with iv bVII bIII bVI, in E minor Am D G C, each root a fourth above the
  // last. The level falls to 0 in "break" and 1 in "low" before charge 2 returns to 3. "turn" ends
  // on V V (B major), which resolves to the i of "riff" when the song loops.
  t.sections = {
      Sec("intro", "i bVI bVII i", -1, Bass::Pulse, Beat::Hats, 1, Counter::Arpeggio),
      Sec("riff", "i bVI bVII i i bVI bVII V", 0, Bass::Drive, Beat::Full, 2),
      Sec("charge", "iv bVII bIII bVI iv bVII V V", 1, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("riff 2", "i bVI bVII i i bVI bVII V", 0, Bass::Drive, Beat::Full, 3, Counter::Line, 0, 2),
      Sec("break", "bVI bVII i i", -1, Bass::Pulse, Beat::Hats, 0, Counter::Arpeggio),
      Sec("low", "i iv bVI V i iv bVI V", 2, Bass::Pulse, Beat::Half, 1),
      Sec("charge 2", "iv bVII bIII bVI iv bVII V V", 1, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("riff 3", "i bVI bVII i i bVI bVII V", 0, Bass::Drive, Beat::Full, 3, Counter::Arpeggio),
      Sec("charge 3", "iv bVII bIII bVI iv bVII V V", 1, Bass::Drive, Beat::Fill, 3, Counter::Line, 0, 2),
      Sec("break 2", "bVI bVII i i", -1, Bass::Pulse, Beat::Half, 2, Counter::Line, 0, 2),
      Sec("riff 4", "i bVI bVII i i bVI bVII V", 0, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("turn", "bVI bVII V V", -1, Bass::Pulse, Beat::Full, 2, Counter::Arpeggio),
  };
  t.loopSection = 1;
  return t;
}

// World 1, the meadow: G major, 120, light and bouncy.
Tune Meadow() {
  Tune t;
  t.title = "Meadow";
  t.entry = "music_meadow";
  t.file = "meadow.s3m";
  t.tonic = 55;
  t.minor = false;
  t.tempo = 120;
  t.lead = Tone::SoftLead;
  t.kicks = "k.....k.s.......";
  t.hats = "..h...h...h...hh";
  // Two melodies for two kinds of section: 0 belongs to the "a" sections and 1 to the "b"
  // sections. The sections between them pass -1 and rely on chords, bass, drums and arpeggio.
  t.melodies = {
      {{"x-x-x---x-x-x---", "x---x---x-------", "x-x-x---x-x-x---", "x-x-x-x-x-------"}, 3, 62, 79},
      {{"x---x-x-x---x---", "x-x-x-x-x-------", "x---x-x-x---x---", "x-------x-------"}, 17, 62, 79},
  };
  t.sections = {
      Sec("intro", "I IV I V", -1, Bass::Held, Beat::Hats, 0, Counter::Arpeggio),
      Sec("a", "I IV I V I IV V I", 0, Bass::Walk, Beat::Half, 1),
      Sec("b", "IV V iii vi ii V I I", 1, Bass::Walk, Beat::Full, 2, Counter::Arpeggio),
      Sec("a2", "I IV I V I IV V I", 0, Bass::Walk, Beat::Full, 2, Counter::Arpeggio),
      Sec("rest", "vi IV I V", -1, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("b2", "IV V iii vi ii V I I", 1, Bass::Pulse, Beat::Full, 3, Counter::Arpeggio, 0),
      Sec("a3", "I IV I V I IV V I", 0, Bass::Walk, Beat::Half, 2),
      Sec("breeze", "IV I ii V IV I IV V", -1, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("hop", "I IV V I", -1, Bass::Pulse, Beat::Full, 2, Counter::Arpeggio),
      Sec("b3", "IV V iii vi ii V I I", 1, Bass::Walk, Beat::Full, 3, Counter::Arpeggio),
  };
  t.loopSection = 1;
  return t;
}

// World 2, the crystal caves: F sharp minor, 115, bell lead and echoing
// plucks over slow harmony.
Tune Caves() {
  Tune t;
  t.title = "Crystal Caves";
  t.entry = "music_caves";
  t.file = "caves.s3m";
  t.tonic = 54;
  t.minor = true;
  t.tempo = 115;
  t.lead = Tone::Bell;
  t.kicks = "k.........s.....";
  t.hats = "h...h...h...h.c.";
  // Sparse patterns, with at most four x marks in sixteen places, leave room for the arpeggio.
  t.melodies = {
      {{"x-----x-----x---", "x---x---x-------", "x-----x-----x---", "x-----------x---"}, 7, 61, 78},
      {{"x---x---x---x---", "x-------x-------", "x---x---x---x---", "x---------------"}, 19, 63, 79},
  };
  // The arpeggio runs through all nine sections, including those without a melody. Level 3 comes
  // once, in b2. The last chord of b3 is V, C sharp major, which leads into the F sharp minor
  // chord of "a" at the loop.
  t.sections = {
      Sec("intro", "i bVI iv v", -1, Bass::None, Beat::None, 0, Counter::Arpeggio),
      Sec("a", "i bVI iv v i bVI bVII i", 0, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("b", "bVI bIII bVII i bVI bIII iv V", 1, Bass::Held, Beat::Half, 2, Counter::Arpeggio),
      Sec("a2", "i bVI iv v i bVI bVII i", 0, Bass::Walk, Beat::Half, 2, Counter::Arpeggio),
      Sec("drip", "iv i iv V", -1, Bass::None, Beat::Hats, 1, Counter::Arpeggio),
      Sec("b2", "bVI bIII bVII i bVI bIII iv V", 1, Bass::Walk, Beat::Full, 3, Counter::Arpeggio),
      Sec("a3", "i bVI iv v i bVI bVII i", 0, Bass::Held, Beat::Half, 2, Counter::Arpeggio),
      Sec("echoes", "bVI bVII i i bVI bVII iv V", -1, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("b3", "bVI bIII bVII i bVI bIII iv V", 1, Bass::Walk, Beat::Half, 2, Counter::Arpeggio),
  };
  t.loopSection = 1;
  return t;
}

// World 3, the sea: F major, 105, rolling shaker and soft tones.
Tune Sea() {
  Tune t;
  t.title = "Sea";
  t.entry = "music_sea";
  t.file = "sea.s3m";
  t.tonic = 53;
  t.minor = false;
  t.tempo = 105;
  t.lead = Tone::SoftLead;
  // This tone is what sets the counter part apart from the soft lead; most sections below ask for
  // Counter::Bells.
  t.counter = Tone::Bell;
  t.kicks = "k.......k...s...";
  t.hats = "c.c.c.c.c.c.c.c.";
  t.melodies = {
      {{"x-----x-x-------", "x-----x-x-------", "x-----x-x---x---", "x---------------"}, 31, 60, 77},
      {{"x---x---x-----x-", "x---------x-x---", "x---x---x-----x-", "x-------x-------"}, 43, 62, 79},
  };
  // "swell" and "tide" borrow bVII, an E flat chord whose root is outside F major; the other
  // sections keep to chords of the key. b3 ends on V (C major), so the jump back to "a" lands on
  // its I.
  t.sections = {
      Sec("intro", "I vi IV V", -1, Bass::None, Beat::Hats, 0, Counter::Bells),
      Sec("a", "I vi IV V I vi ii V", 0, Bass::Held, Beat::Hats, 1, Counter::Bells),
      Sec("b", "IV I ii V IV I IV V", 1, Bass::Walk, Beat::Half, 2),
      Sec("a2", "I vi IV V I vi ii V", 0, Bass::Walk, Beat::Full, 2, Counter::Bells),
      Sec("swell", "bVII IV I I", -1, Bass::Held, Beat::Hats, 1, Counter::Bells),
      Sec("b2", "IV I ii V IV I IV V", 1, Bass::Walk, Beat::Full, 3, Counter::Bells),
      Sec("a3", "I vi IV V I vi ii V", 0, Bass::Held, Beat::Half, 1),
      Sec("tide", "IV I bVII I", -1, Bass::Held, Beat::Hats, 1, Counter::Bells),
      Sec("b3", "IV I ii V IV I IV V", 1, Bass::Walk, Beat::Full, 2),
  };
  t.loopSection = 1;
  return t;
}

// World 4, the forest: B minor, 110, woody plucks and a walking bass.
Tune Forest() {
  Tune t;
  t.title = "Forest";
  t.entry = "music_forest";
  t.file = "forest.s3m";
  t.tonic = 59;
  t.minor = true;
  t.tempo = 110;
  t.lead = Tone::SoftLead;
  t.kicks = "k.....t.k...s...";
  // The marks fall at places 1, 4, 7, 9, 12 and 15, that is in steps of 3, 3 and 2, twice over.
  // The melodies below use the same grouping, as in "x--x--x-x-------", so altering one without
  // the other loses the shared lilt.
  t.hats = "h..h..h.h..h..h.";
  t.melodies = {
      {{"x--x--x-x-------", "x--x--x-x---x---", "x--x--x-x-------", "x-------x-------"}, 47, 62, 78},
      {{"x-------x--x--x-", "x---x---x-------", "x-------x--x--x-", "x---------------"}, 59, 62, 79},
  };
  // The "a" sections move by fourths: i iv bVII bIII is Bm Em A D. The "b" sections end on V V, F
  // sharp major, which prepares either the next section or, after b3, the loop back to the i of
  // "a".
  t.sections = {
      Sec("intro", "i iv i v", -1, Bass::Held, Beat::Hats, 0, Counter::Arpeggio),
      Sec("a", "i iv bVII bIII i iv v i", 0, Bass::Walk, Beat::Half, 1, Counter::Arpeggio),
      Sec("b", "bVI bVII i i bVI bVII V V", 1, Bass::Walk, Beat::Full, 2, Counter::Arpeggio),
      Sec("a2", "i iv bVII bIII i iv v i", 0, Bass::Walk, Beat::Full, 2),
      Sec("glade", "iv i bVI V", -1, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("b2", "bVI bVII i i bVI bVII V V", 1, Bass::Drive, Beat::Full, 3, Counter::Arpeggio),
      Sec("a3", "i iv bVII bIII i iv v i", 0, Bass::Walk, Beat::Half, 2),
      Sec("clearing", "bVI bVII i i", -1, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("b3", "bVI bVII i i bVI bVII V V", 1, Bass::Walk, Beat::Full, 2, Counter::Arpeggio),
  };
  t.loopSection = 1;
  return t;
}

// World 5, the temple: C minor with a flat second, 100, bells, organ and
// toms.
Tune Temple() {
  Tune t;
  t.title = "Temple";
  t.entry = "music_temple";
  t.file = "temple.s3m";
  // 48 is exactly 4 * 12, so the tonic is C, the lowest one in the soundtrack.
  t.tonic = 48;
  t.minor = true;
  t.tempo = 100;
  t.lead = Tone::Bell;
  t.counter = Tone::SoftLead;
  t.pad = Tone::Organ;
  t.kicks = "k.....t.s.....t.";
  t.hats = "....h.......h...";
  // Melody 2 is kept for the counter line and never leads; its patterns hold one and two x marks,
  // slow enough to sit under the other two.
  t.melodies = {
      {{"x-----x-x-------", "x---x---x---x---", "x-----x-x-------", "x---------------"}, 61, 63, 79},
      {{"x-x-x-------x---", "x-------x-------", "x-x-x-------x---", "x-------x-------"}, 73, 62, 79},
      {{"x---------------", "x-------x-------"}, 83, 60, 72},
  };
  // The colour comes from bII, D flat major, a semitone above the C minor tonic. Among the minor
  // tunes this is the one that never uses the major V: it writes v, G minor, whose B flat avoids
  // the usual leading note. a3 ends on i and the loop begins on i, so the seam has no dominant to
  // resolve.
  t.sections = {
      Sec("intro", "i bII i bII", -1, Bass::Held, Beat::None, 0),
      Sec("a", "i bII i v i bVI bII i", 0, Bass::Held, Beat::Half, 1),
      Sec("b", "iv v bVI bII iv v bII i", 1, Bass::Held, Beat::Full, 2, Counter::Line, 0, 2),
      Sec("a2", "i bII i v i bVI bII i", 0, Bass::Walk, Beat::Full, 2, Counter::Line, 0, 2),
      Sec("chant", "bVI bII i i", -1, Bass::Held, Beat::Half, 1, Counter::Line, 0, 2),
      Sec("b2", "iv v bVI bII iv v bII i", 1, Bass::Walk, Beat::Fill, 3),
      Sec("sanctum", "i bII bVI v i bII iv i", -1, Bass::Held, Beat::Half, 1, Counter::Line, 0, 2),
      Sec("a3", "i bII i v i bVI bII i", 0, Bass::Held, Beat::Full, 2),
  };
  t.loopSection = 1;
  return t;
}

// World 6, the factory: G minor, 140, machine drums and a synth bass.
Tune Factory() {
  Tune t;
  t.title = "Factory";
  t.entry = "music_factory";
  t.file = "factory.s3m";
  // The same tonic number as the meadow, but with `minor` set: the chord on it is G minor, with B
  // flat in place of B.
  t.tonic = 55;
  t.minor = true;
  t.tempo = 140;
  t.bass = Tone::SynthBass;
  t.pad = Tone::Organ;
  t.kicks = "k.k.s.k.k.k.s.t.";
  t.hats = "hhhhhhhhhhhhhho.";
  t.melodies = {
      {{"x-x-x-x-x---x---", "x-x-x-x-x-------", "x-x-x-x-x---x---", "x---x---x-------"}, 71, 62, 79},
      {{"x---x---x---x-x-", "x---x---x-------", "x---x---x---x-x-", "x-x-x-x-x-------"}, 89, 62, 79},
  };
  // "start-up", "idle" and "cool-down" pass false for `pads`, which leaves them to pulse bass,
  // hats and arpeggio; the 0 and -1 before it just repeat the defaults. All three also have no
  // melody, so the sections after them sound fuller. "shift 2" ends on V V, D major, which leads
  // to the i of "line" at the loop.
  t.sections = {
      Sec("start-up", "i i bVI bVII", -1, Bass::Pulse, Beat::Hats, 1, Counter::Arpeggio, 0, -1, false),
      Sec("line", "i bVI bVII i i bVI iv V", 0, Bass::Pulse, Beat::Full, 2, Counter::Arpeggio),
      Sec("press", "iv v bVI bVII iv v bVI V", 1, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("line 2", "i bVI bVII i i bVI iv V", 0, Bass::Drive, Beat::Full, 3),
      Sec("idle", "i bVII bVI V", -1, Bass::Pulse, Beat::Hats, 1, Counter::Arpeggio, 0, -1, false),
      Sec("press 2", "iv v bVI bVII iv v bVI V", 1, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("line 3", "i bVI bVII i i bVI iv V", 0, Bass::Pulse, Beat::Full, 2, Counter::Arpeggio),
      Sec("shift", "bVI bVII V V", -1, Bass::Drive, Beat::Full, 2, Counter::Arpeggio),
      Sec("press 3", "iv v bVI bVII iv v bVI V", 1, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("cool-down", "i bVII bVI V", -1, Bass::Pulse, Beat::Hats, 1, Counter::Arpeggio, 0, -1, false),
      Sec("line 4", "i bVI bVII i i bVI iv V", 0, Bass::Drive, Beat::Full, 3, Counter::Arpeggio),
      Sec("shift 2", "bVI bVII V V", -1, Bass::Drive, Beat::Fill, 2, Counter::Arpeggio),
  };
  t.loopSection = 1;
  return t;
}

// World 7, the ice: E major, 90, sparse bells over long pads.
Tune Ice() {
  Tune t;
  t.title = "Ice";
  t.entry = "music_ice";
  t.file = "ice.s3m";
  t.tonic = 52;
  t.minor = false;
  t.tempo = 90;
  t.lead = Tone::SoftLead;
  t.counter = Tone::Bell;
  t.kicks = "k.........s.....";
  t.hats = "..c...c...c...c.";
  // Melody 1 has two patterns against the four of melody 0, although the "a" and "b" sections are
  // equally long at eight chords.
  t.melodies = {
      {{"x-------x---x---", "x---------------", "x-------x---x---", "x-------x-------"}, 97, 60, 79},
      {{"x---x---x---x---", "x-------x-------"}, 101, 62, 79},
  };
  t.sections = {
      Sec("intro", "I IV vi IV", -1, Bass::None, Beat::None, 0, Counter::Bells),
      Sec("a", "I IV vi IV I IV V V", 0, Bass::Held, Beat::None, 1, Counter::Bells),
      Sec("b", "vi IV I V vi IV V V", 1, Bass::Held, Beat::Hats, 2, Counter::Bells),
      Sec("a2", "I IV vi IV I IV V V", 0, Bass::Walk, Beat::Half, 2, Counter::Bells),
      Sec("frost", "IV iv I I", -1, Bass::Held, Beat::Hats, 1, Counter::Bells),
      Sec("b2", "vi IV I V vi IV V V", 1, Bass::Held, Beat::Half, 2, Counter::Bells),
      Sec("thaw", "IV I IV V", -1, Bass::Walk, Beat::Hats, 1, Counter::Bells),
      Sec("a3", "I IV vi IV I IV V V", 0, Bass::Held, Beat::Hats, 1, Counter::Bells),
  };
  t.loopSection = 1;
  return t;
}

// World 8, the citadel: D minor, 135, dark and grand.
Tune Citadel() {
  Tune t;
  t.title = "Citadel";
  t.entry = "music_citadel";
  t.file = "citadel.s3m";
  t.tonic = 50;
  t.minor = true;
  t.tempo = 135;
  t.bass = Tone::SynthBass;
  t.pad = Tone::Organ;
  t.kicks = "k...s...k.k.s.t.";
  t.hats = "h.h.h.h.h.h.h.o.";
  // Melody 2 leads in "descent" and is the counter line in march, throne 2, halls 2 and march 3,
  // so an edit to it must fit against both melody 0 and melody 1.
  t.melodies = {
      {{"x-----x-x---x---", "x-----x-x-------", "x-----x-x---x---", "x-x-x-x-x-------"}, 107, 62, 79},
      {{"x-------x---x---", "x---x---x-------", "x-------x---x---", "x---------------"}, 113, 61, 79},
      {{"x---x---x---x---", "x-------x-------"}, 127, 57, 72},
  };
  // "descent" is named by its chords: i bVII bVI V is Dm C Bb A, the roots going down by step.
  // "gate 2" repeats "gate" except for its last chord, V in place of i, because it has to lead
  // back into "march" when the song loops.
  t.sections = {
      Sec("gate", "i bVI bVII i", -1, Bass::Held, Beat::Half, 1),
      Sec("march", "i bVI bVII i iv bVI V V", 0, Bass::Drive, Beat::Full, 2, Counter::Line, 0, 2),
      Sec("throne", "bVI bIII bVII i bVI bIII V V", 1, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("halls", "iv i bVI V", -1, Bass::Held, Beat::Hats, 1, Counter::Arpeggio),
      Sec("march 2", "i bVI bVII i iv bVI V V", 0, Bass::Drive, Beat::Full, 3, Counter::Arpeggio),
      Sec("throne 2", "bVI bIII bVII i bVI bIII V V", 1, Bass::Drive, Beat::Fill, 3, Counter::Line, 0, 2),
      Sec("descent", "i bVII bVI V i bVII bVI V", 2, Bass::Walk, Beat::Half, 2, Counter::Arpeggio),
      Sec("halls 2", "iv i bVI V", -1, Bass::Held, Beat::Hats, 1, Counter::Line, 0, 2),
      Sec("march 3", "i bVI bVII i iv bVI V V", 0, Bass::Drive, Beat::Full, 3, Counter::Line, 0, 2),
      Sec("throne 3", "bVI bIII bVII i bVI bIII V V", 1, Bass::Drive, Beat::Fill, 3, Counter::Arpeggio),
      Sec("gate 2", "i bVI bVII V", -1, Bass::Held, Beat::Half, 1),
  };
  t.loopSection = 1;
  return t;
}

}  // namespace

// Builds the tunes afresh on each call and returns them by value, so a caller may change its copy.
// The order is the theme, worlds 1 to 8, then menu and battle, which differs from the order of the
// functions above. A new tune is not part of the soundtrack until it is listed here; give it an
// `entry` and a `file` of its own, as these eleven have.
std::vector<Tune> Soundtrack() {
  return {Theme(), Meadow(), Caves(), Sea(), Forest(), Temple(), Factory(), Ice(), Citadel(), Menu(), Battle()};
}

}  // namespace zmx::gen
