#include "music_compose.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace zmx::gen {

namespace {

constexpr int kRows = 64;
constexpr int kBarRows = 16;
constexpr int kEffectB = 2, kEffectD = 4, kEffectS = 19;

struct Chord {
  int root = 0;                // semitones above the tonic
  std::vector<int> intervals;  // above the root
};

bool ParseChord(const std::string& text, Chord* chord) {
  static const std::map<std::string, int> kDegrees = {{"i", 0}, {"ii", 2}, {"iii", 4}, {"iv", 5},
                                                      {"v", 7}, {"vi", 9}, {"vii", 11}};
  size_t at = 0;
  int shift = 0;
  if (at < text.size() && (text[at] == 'b' || text[at] == '#')) shift = text[at++] == 'b' ? -1 : 1;
  size_t end = at;
  while (end < text.size() && std::string("ivIV").find(text[end]) != std::string::npos) ++end;
  if (end == at) return false;
  std::string numeral = text.substr(at, end - at);
  const bool major = std::isupper(static_cast<unsigned char>(numeral[0]));
  for (char& c : numeral) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto it = kDegrees.find(numeral);
  if (it == kDegrees.end()) return false;
  chord->root = (it->second + shift + 12) % 12;
  const std::string suffix = text.substr(end);
  if (suffix == "sus4") chord->intervals = {0, 5, 7};
  else chord->intervals = {0, major ? 4 : 3, 7};
  // A seventh: major on a major chord, but the dominant's (V7) is minor.
  if (suffix == "7") chord->intervals.push_back(major && numeral != "v" ? 11 : 10);
  else if (suffix == "dim") chord->intervals = {0, 3, 6};
  else if (!suffix.empty() && suffix != "sus4") return false;
  return true;
}

struct Random {
  uint32_t state;
  int Below(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 12) % uint32_t(n));
  }
};

// Pitch classes of the key's scale (natural minor or major), from the tonic.
std::vector<int> ScaleOf(bool minor) {
  return minor ? std::vector<int>{0, 2, 3, 5, 7, 8, 10} : std::vector<int>{0, 2, 4, 5, 7, 9, 11};
}

bool InSet(int midi, int tonic, const std::vector<int>& pcs) {
  const int pc = ((midi - tonic) % 12 + 12) % 12;
  return std::find(pcs.begin(), pcs.end(), pc) != pcs.end();
}

std::vector<int> ChordPcs(const Chord& c) {
  std::vector<int> v;
  for (int i : c.intervals) v.push_back((c.root + i) % 12);
  return v;
}

// The nearest note to `from` in [low, high] whose pitch class is in pcs,
// preferring the given direction on ties.
int Nearest(int from, int low, int high, int tonic, const std::vector<int>& pcs, int direction) {
  int best = from, bestDist = 1000;
  for (int m = low; m <= high; ++m) {
    if (!InSet(m, tonic, pcs)) continue;
    int d = std::abs(m - from) * 2 + ((m - from) * direction < 0 ? 1 : 0);
    if (d < bestDist) bestDist = d, best = m;
  }
  return best;
}

// The scale note `steps` scale steps from `from` (which need not be in
// the scale); a step that would leave [low, high] turns back instead.
int ScaleStep(int from, int steps, int low, int high, int tonic, const std::vector<int>& scale) {
  auto walk = [&](int n) {
    int m = from;
    const int dir = n > 0 ? 1 : -1;
    for (int k = 0; k != n; k += dir) {
      do m += dir;
      while (!InSet(m, tonic, scale));
    }
    return m;
  };
  const int m = walk(steps);
  if (m >= low && m <= high) return m;
  return std::clamp(walk(-steps), low, high);
}

// Position of a note counted in scale steps (a note outside the scale
// counts as the scale note below it).
int DegreeIndex(int midi, int tonic, const std::vector<int>& scale) {
  const int rel = midi - tonic;
  const int octave = rel >= 0 ? rel / 12 : (rel - 11) / 12;
  const int pc = rel - 12 * octave;
  int idx = 0;
  for (size_t k = 0; k < scale.size(); ++k)
    if (scale[k] <= pc) idx = int(k);
  return octave * int(scale.size()) + idx;
}

struct Note {
  int row = 0, len = 1, midi = 60, volume = 64;
};

// The notes of one pattern, channel by channel, and how they are written.
class PatternNotes {
 public:
  std::array<std::vector<Note>, kChannelCount> notes;
  void Add(int ch, int row, int len, int midi, int volume) {
    if (row < 0 || row >= kRows || len <= 0) return;
    notes[size_t(ch)].push_back({row, std::min(len, kRows - row), midi, std::clamp(volume, 0, 64)});
  }
};

struct Layout {
  std::array<int, kChannelCount> instrument{};  // 1-based
  std::array<int, kChannelCount> refMidi{};
  std::array<int, kChannelCount> pan{};         // S8x position
  int hatClosed = 0, hatOpen = 0, shaker = 0, kick = 0, snare = 0, tom = 0;
};

// The module note that plays MIDI note `midi` on an instrument whose C-4
// plays refMidi.
int ModuleNote(int midi, int refMidi) {
  const int m = std::clamp(midi - refMidi + 48, 12, 12 * 9 + 11);
  return (m / 12) * 16 + m % 12;
}

// Writes a melodic channel: every note ends with a volume slide down to 0
// over its last row (its last two rows when it lasts six or more), so the
// next note on the channel starts from silence; the start row carries the
// channel's pan where its effect is free.
void WriteMelodic(S3mPattern& p, int ch, std::vector<Note> notes, const Layout& lay, int speed) {
  std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.row < b.row; });
  const int slideTicks = std::max(1, speed - 1);
  for (size_t k = 0; k < notes.size(); ++k) {
    Note n = notes[k];
    if (k + 1 < notes.size()) n.len = std::min(n.len, notes[k + 1].row - n.row);
    if (n.len <= 0) continue;
    S3mEvent& e = p.rows[size_t(n.row)][size_t(ch)];
    e.note = ModuleNote(n.midi, lay.refMidi[size_t(ch)]);
    e.instrument = lay.instrument[size_t(ch)];
    e.volume = n.volume;
    e.effect = kEffectS;
    e.param = 0x80 | lay.pan[size_t(ch)];
    const int fadeRows = n.len >= 6 ? 2 : 1;
    const int step = std::clamp((n.volume + fadeRows * slideTicks - 1) / (fadeRows * slideTicks), 1, 14);
    for (int r = n.row + n.len - fadeRows; r < n.row + n.len; ++r) {
      S3mEvent& f = p.rows[size_t(r)][size_t(ch)];
      f.effect = kEffectD;
      f.param = step;  // D0x: down by x on every tick after the first
    }
  }
}

// Writes a drum channel: one-shots that end by themselves.
void WriteHits(S3mPattern& p, int ch, const std::vector<Note>& hits, const Layout& lay) {
  for (const Note& h : hits) {
    S3mEvent& e = p.rows[size_t(h.row)][size_t(ch)];
    e.note = 4 * 16;  // C-4: the drum's own rate
    e.instrument = h.midi;  // the instrument number rides in midi for hits
    e.volume = h.volume;
    e.effect = kEffectS;
    e.param = 0x80 | lay.pan[size_t(ch)];
  }
}

class Composer {
 public:
  Composer(const Tune& t, std::string* error) : tune_(t), error_(error), scale_(ScaleOf(t.minor)), tonic_(t.tonic) {}

  bool Run(S3mSong* song);

 private:
  bool Fail(const std::string& msg) {
    *error_ = tune_.title + ": " + msg;
    return false;
  }
  int Instrument(S3mSong* song, const gen::Instrument& ins) {
    song->samples.push_back(ins.sample);
    return int(song->samples.size());
  }
  std::vector<Note> MelodyNotes(const Melody& m, const std::vector<Chord>& chords, int octave, int volume);
  void Pads(PatternNotes& pn, const std::vector<Chord>& bars, int volume);
  void BassLine(PatternNotes& pn, const std::vector<Chord>& bars, const Chord& next, Bass style, int volume);
  void CounterPart(PatternNotes& pn, const Section& s, const std::vector<Chord>& bars, int volume);
  void Drums(PatternNotes& pn, Beat beat, int level, bool lastOfSection);

  const Tune& tune_;
  std::string* error_;
  std::vector<int> scale_;
  int tonic_;  // the key of the section being written
  Layout lay_;
  std::vector<int> padVoicing_;
};

std::vector<Note> Composer::MelodyNotes(const Melody& m, const std::vector<Chord>& chords, int octave, int volume) {
  std::vector<Note> out;
  Random rnd{m.seed * 2654435761u + 1};
  const int low = m.low + 12 * octave, high = m.high + 12 * octave;
  int prev = (low + high) / 2;
  int direction = 1;
  std::vector<std::vector<int>> barNotes(chords.size());
  for (size_t b = 0; b < chords.size(); ++b) {
    const std::string& rhythm = m.rhythm[b % m.rhythm.size()];
    const std::vector<int> chordPcs = ChordPcs(chords[b]);
    const int phrasePos = int(b % 4);
    const bool sequence = b >= 2 && rhythm == m.rhythm[(b - 2) % m.rhythm.size()] && phrasePos != 3;
    std::vector<int> pitches;
    int onset = 0;
    const int onsets = int(std::count(rhythm.begin(), rhythm.end(), 'x'));
    for (int step = 0; step < kBarRows; ++step) {
      if (rhythm[size_t(step)] != 'x') continue;
      int len = 1;
      while (step + len < kBarRows && rhythm[size_t(step + len)] == '-') ++len;
      int pitch;
      if (sequence && onset < int(barNotes[b - 2].size())) {
        // The bar two before, moved diatonically so its first note lands
        // on this chord.
        const std::vector<int>& model = barNotes[b - 2];
        if (onset == 0) {
          pitch = Nearest(prev + direction * 2, low, high, tonic_, chordPcs, direction);
        } else {
          const int steps = DegreeIndex(model[size_t(onset)], tonic_, scale_) -
                            DegreeIndex(model[size_t(onset - 1)], tonic_, scale_);
          pitch = steps == 0 ? prev : ScaleStep(prev, steps, low, high, tonic_, scale_);
        }
      } else if (phrasePos == 3 && onset == onsets - 1) {
        // The phrase closes on the chord's root (the tonic on the last
        // phrase of a section ending on I).
        pitch = Nearest(prev, low, high, tonic_, {chords[b].root}, -1);
      } else if (step % 8 == 0 || onset == 0) {
        if (rnd.Below(4) == 0) direction = -direction;
        pitch = Nearest(prev + direction * (1 + rnd.Below(4)), low, high, tonic_, chordPcs, direction);
      } else {
        const int leap = rnd.Below(5) == 0 ? 2 : 1;
        pitch = ScaleStep(prev, direction * leap, low, high, tonic_, scale_);
        if (rnd.Below(5) == 0) direction = -direction;
      }
      if (pitch >= high - 1) direction = -1;
      if (pitch <= low + 1) direction = 1;
      const int accent = step % 4 == 0 ? 0 : -6;
      out.push_back({int(b) * kBarRows + step, len, pitch, volume + accent});
      pitches.push_back(pitch);
      prev = pitch;
      ++onset;
    }
    barNotes[b] = pitches;
  }
  return out;
}

void Composer::Pads(PatternNotes& pn, const std::vector<Chord>& bars, int volume) {
  for (size_t b = 0; b < bars.size(); ++b) {
    const Chord& c = bars[b];
    // The three lowest chord tones (a seventh chord drops its fifth),
    // voiced near the last voicing.
    std::vector<int> pcs = ChordPcs(c);
    if (pcs.size() > 3) pcs.erase(pcs.begin() + 2);
    std::vector<int> best;
    int bestCost = 1 << 30;
    for (int inversion = 0; inversion < 3; ++inversion) {
      for (int base = 55; base <= 67; ++base) {
        if (((base - tonic_) % 12 + 12) % 12 != pcs[size_t(inversion)]) continue;
        std::vector<int> v = {base};
        for (int k = 1; k < 3; ++k) {
          int m = v.back() + 1;
          while (((m - tonic_) % 12 + 12) % 12 != pcs[size_t((inversion + k) % 3)]) ++m;
          v.push_back(m);
        }
        int cost = 0;
        if (padVoicing_.size() == 3)
          for (int k = 0; k < 3; ++k) cost += std::abs(v[size_t(k)] - padVoicing_[size_t(k)]);
        else
          cost = std::abs(v[1] - 64);
        if (cost < bestCost) bestCost = cost, best = v;
      }
    }
    padVoicing_ = best;
    for (int k = 0; k < 3; ++k) {
      auto& list = pn.notes[size_t(kPadChannel1 + k)];
      // A common tone holds on into the next bar instead of starting again.
      if (b > 0 && !list.empty() && list.back().midi == best[size_t(k)] &&
          list.back().row + list.back().len == int(b) * kBarRows) {
        list.back().len += kBarRows;
      } else {
        pn.Add(kPadChannel1 + k, int(b) * kBarRows, kBarRows, best[size_t(k)], volume - 4 * k);
      }
    }
  }
}

void Composer::BassLine(PatternNotes& pn, const std::vector<Chord>& bars, const Chord& next, Bass style, int volume) {
  for (size_t b = 0; b < bars.size(); ++b) {
    const int row = int(b) * kBarRows;
    int root = tonic_ + bars[b].root;
    while (root >= 45) root -= 12;
    while (root < 33) root += 12;
    const int fifth = root + 7, third = root + bars[b].intervals[1];
    const Chord& following = b + 1 < bars.size() ? bars[b + 1] : next;
    int nextRoot = tonic_ + following.root;
    while (nextRoot > root + 6) nextRoot -= 12;
    while (nextRoot < root - 6) nextRoot += 12;
    switch (style) {
      case Bass::None: break;
      case Bass::Held:
        pn.Add(kBassChannel, row, 8, root, volume);
        pn.Add(kBassChannel, row + 8, 8, b % 2 ? fifth : root, volume - 6);
        break;
      case Bass::Pulse:
        for (int k = 0; k < 8; ++k) pn.Add(kBassChannel, row + 2 * k, 2, k % 4 == 3 ? root + 12 : root, k % 2 ? volume - 10 : volume);
        break;
      case Bass::Walk: {
        const int approach = nextRoot > root ? nextRoot - 1 : nextRoot + (nextRoot == root ? 2 : 1);
        const int line[4] = {root, third, fifth, InSet(approach, tonic_, scale_) ? approach : fifth - 2};
        for (int k = 0; k < 4; ++k) pn.Add(kBassChannel, row + 4 * k, 4, line[k], k == 0 ? volume : volume - 6);
        break;
      }
      case Bass::Drive: {
        const int at[6] = {0, 3, 6, 8, 11, 14};
        const int pitch[6] = {root, root, root + 12, root, fifth, root + 12};
        const int len[6] = {3, 3, 2, 3, 3, 2};
        for (int k = 0; k < 6; ++k) pn.Add(kBassChannel, row + at[k], len[k], pitch[k], k % 3 == 0 ? volume : volume - 8);
        break;
      }
    }
  }
}

void Composer::CounterPart(PatternNotes& pn, const Section& s, const std::vector<Chord>& bars, int volume) {
  switch (s.counter) {
    case Counter::None: break;
    case Counter::Arpeggio:
      for (size_t b = 0; b < bars.size(); ++b) {
        std::vector<int> tones;
        for (int i : bars[b].intervals) tones.push_back(i);
        tones.push_back(12);
        int base = tonic_ + bars[b].root;
        while (base < 55) base += 12;
        while (base >= 67) base -= 12;
        const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int k = 0; k < 8; ++k) {
          const int tone = tones[size_t(order[k] % int(tones.size()))];
          pn.Add(kCounterChannel, int(b) * kBarRows + 2 * k, 2, base + tone, k % 2 ? volume - 8 : volume);
        }
      }
      break;
    case Counter::Bells:
      for (size_t b = 0; b < bars.size(); ++b) {
        const std::vector<int> pcs = ChordPcs(bars[b]);
        int top = tonic_ + pcs[b % 2 ? 1 : 2];
        while (top < 67) top += 12;
        while (top >= 79) top -= 12;
        pn.Add(kCounterChannel, int(b) * kBarRows, 6, top, volume);
        pn.Add(kCounterChannel, int(b) * kBarRows + 8, 6, top - (b % 2 ? 5 : 3), volume - 10);
      }
      break;
    case Counter::Line:
      if (s.counterMelody >= 0 && s.counterMelody < int(tune_.melodies.size())) {
        for (const Note& n : MelodyNotes(tune_.melodies[size_t(s.counterMelody)], bars, 0, volume))
          pn.Add(kCounterChannel, n.row, n.len, n.midi, n.volume);
      }
      break;
  }
}

void Composer::Drums(PatternNotes& pn, Beat beat, int level, bool lastOfSection) {
  if (beat == Beat::None) return;
  const int drumVol = 26 + 4 * level, hatVol = 17 + 4 * level;
  int lastDrum = -10, lastHat = -10;
  bool lastHatOpen = false;
  for (int row = 0; row < kRows; ++row) {
    const int step = row % kBarRows;
    const bool fillBar = beat == Beat::Fill && lastOfSection && row >= kRows - kBarRows;
    char d = '.';
    if (beat == Beat::Half) d = step == 0 ? 'k' : step == 8 ? 's' : '.';
    else if (beat == Beat::Full || beat == Beat::Fill) d = tune_.kicks[size_t(step)];
    if (fillBar && step >= 8) d = step % 2 ? '.' : (step >= 12 ? 's' : 't');
    // At least two rows between hits, and none on a pattern's last row,
    // so every hit has ended before the next one and within its pattern.
    if (d != '.' && row - lastDrum >= 2 && row < kRows - 1) {
      const int ins = d == 'k' ? lay_.kick : d == 's' ? lay_.snare : lay_.tom;
      pn.notes[kDrumChannel].push_back({row, 1, ins, d == 'k' ? drumVol + 4 : drumVol - (d == 't' ? 6 : 0)});
      lastDrum = row;
    }
    char h = tune_.hats[size_t(step)];
    if (beat == Beat::Half && h == 'o') h = 'h';
    if (h != '.' && row - lastHat >= (lastHatOpen ? 2 : 1) && !(h == 'o' && row >= kRows - 2)) {
      const int ins = h == 'o' ? lay_.hatOpen : h == 'c' ? lay_.shaker : lay_.hatClosed;
      const int accent = step % 4 == 0 ? 0 : step % 2 == 0 ? -4 : -8;
      pn.notes[kHatChannel].push_back({row, 1, ins, hatVol + accent + (h == 'o' ? 2 : 0)});
      lastHat = row;
      lastHatOpen = h == 'o';
    }
  }
}

bool Composer::Run(S3mSong* song) {
  if (tune_.sections.empty()) return Fail("no sections");
  if (tune_.kicks.size() != kBarRows || tune_.hats.size() != kBarRows) return Fail("grooves need 16 steps");
  for (const Melody& m : tune_.melodies) {
    if (m.rhythm.empty()) return Fail("a melody without rhythm");
    for (const std::string& r : m.rhythm)
      if (r.size() != kBarRows || r[0] == '-') return Fail("rhythm '" + r + "' is not 16 steps starting with x or .");
  }
  song->title = tune_.title;
  song->speed = tune_.speed;
  song->tempo = tune_.tempo;
  const double rowSeconds = tune_.speed * 2.5 / tune_.tempo;
  const unsigned seed = unsigned(tonic_ * 31 + tune_.tempo);
  // Instruments.
  const gen::Instrument lead = MakeTone(tune_.lead, "lead", seed), counter = MakeTone(tune_.counter, "counter", seed + 1),
                        bass = MakeTone(tune_.bass, "bass", seed + 2), pad = MakeTone(tune_.pad, "pad", seed + 3);
  lay_.instrument[kLeadChannel] = Instrument(song, lead);
  lay_.refMidi[kLeadChannel] = lead.refMidi;
  lay_.instrument[kCounterChannel] = Instrument(song, counter);
  lay_.refMidi[kCounterChannel] = counter.refMidi;
  lay_.instrument[kBassChannel] = Instrument(song, bass);
  lay_.refMidi[kBassChannel] = bass.refMidi;
  const int padIns = Instrument(song, pad);
  for (int c = kPadChannel1; c <= kPadChannel3; ++c) lay_.instrument[size_t(c)] = padIns, lay_.refMidi[size_t(c)] = pad.refMidi;
  const double twoRows = 2 * rowSeconds - 0.003, oneRow = rowSeconds - 0.003;
  lay_.kick = Instrument(song, MakeDrum(Drum::Kick, "kick", twoRows));
  lay_.snare = Instrument(song, MakeDrum(Drum::Snare, "snare", twoRows));
  lay_.tom = Instrument(song, MakeDrum(Drum::Tom, "tom", twoRows));
  lay_.hatClosed = Instrument(song, MakeDrum(Drum::ClosedHat, "closed hat", oneRow));
  lay_.hatOpen = Instrument(song, MakeDrum(Drum::OpenHat, "open hat", twoRows));
  lay_.shaker = Instrument(song, MakeDrum(Drum::Shaker, "shaker", oneRow));
  lay_.instrument[kDrumChannel] = lay_.kick;
  lay_.instrument[kHatChannel] = lay_.hatClosed;
  // Melody and bass in the centre (pan 8 of 0 to 15), the pads spread.
  lay_.pan = {8, 6, 8, 4, 8, 11, 8, 10};
  song->channelPan = {0, 1, 2, 3, 8, 9, 10, 11};  // all enabled; the pans come from S8x

  std::vector<int> sectionStart;
  for (size_t si = 0; si < tune_.sections.size(); ++si) {
    const Section& s = tune_.sections[si];
    tonic_ = tune_.tonic + s.transpose;
    if (s.chords.empty() || s.chords.size() % 4) return Fail("section " + s.name + " needs a multiple of four chords");
    std::vector<Chord> chords;
    for (const std::string& c : s.chords) {
      Chord ch;
      if (!ParseChord(c, &ch)) return Fail("unknown chord '" + c + "' in " + s.name);
      chords.push_back(ch);
    }
    Chord next;
    const Section& following = tune_.sections[si + 1 < tune_.sections.size() ? si + 1 : size_t(tune_.loopSection)];
    if (!ParseChord(following.chords.front(), &next)) return Fail("unknown chord in " + following.name);
    if (s.melody >= int(tune_.melodies.size()) || s.counterMelody >= int(tune_.melodies.size()))
      return Fail("section " + s.name + " names a melody that does not exist");
    const int level = std::clamp(s.level, 0, 3);
    std::vector<Note> melody;
    if (s.melody >= 0) melody = MelodyNotes(tune_.melodies[size_t(s.melody)], chords, s.octave, 49 + 5 * level);
    sectionStart.push_back(int(song->order.size()));
    for (size_t p = 0; p * 4 < chords.size(); ++p) {
      const std::vector<Chord> bars(chords.begin() + long(p * 4), chords.begin() + long(p * 4 + 4));
      PatternNotes pn;
      for (const Note& n : melody)
        if (n.row >= int(p) * kRows && n.row < int(p + 1) * kRows) pn.Add(kLeadChannel, n.row - int(p) * kRows, n.len, n.midi, n.volume);
      if (s.pads) Pads(pn, bars, 40 + 8 * level);
      BassLine(pn, bars, p * 4 + 4 < chords.size() ? chords[p * 4 + 4] : next, s.bass, 46 + 6 * level);
      CounterPart(pn, s, bars, 42 + 7 * level);
      Drums(pn, s.beat, level, p * 4 + 4 == chords.size());
      S3mPattern pat;
      for (auto& row : pat.rows) row.assign(kChannelCount, S3mEvent{});
      for (int c = 0; c < kChannelCount; ++c) {
        if (c == kDrumChannel || c == kHatChannel) WriteHits(pat, c, pn.notes[size_t(c)], lay_);
        else WriteMelodic(pat, c, pn.notes[size_t(c)], lay_, tune_.speed);
      }
      song->patterns.push_back(std::move(pat));
      song->order.push_back(int(song->patterns.size()) - 1);
    }
  }
  if (tune_.loopSection < 0 || tune_.loopSection >= int(sectionStart.size())) return Fail("loop section outside the song");
  // Above octave 6 the game's periods are cut to whole numbers and notes
  // go out of tune; above period 64 other players hold the pitch.
  for (const S3mPattern& pat : song->patterns) {
    for (const auto& row : pat.rows) {
      for (const S3mEvent& e : row) {
        if (e.note >= 254 || e.instrument < 1) continue;
        if ((e.note >> 4) > 6) return Fail("a note above octave 6; lower the part's range");
        const double rate = song->samples[size_t(e.instrument - 1)].c2spd *
                            std::pow(2.0, ((e.note >> 4) * 12 + (e.note & 15) - 48) / 12.0);
        if (rate > kFastestSampleRate) return Fail("a note too high for its instrument; lower the part's range");
      }
    }
  }
  // Every channel takes its pan on the song's first row: a silent note
  // carries S8x where the row has nothing else (the pan is heard from the
  // row after the one that sets it).
  S3mPattern& first = song->patterns[size_t(song->order.front())];
  for (int c = 0; c < kChannelCount; ++c) {
    S3mEvent& e = first.rows[0][size_t(c)];
    if (e.note == 255) {
      e.note = ModuleNote(lay_.refMidi[size_t(c)], lay_.refMidi[size_t(c)]);
      e.instrument = lay_.instrument[size_t(c)];
      e.volume = 0;
    }
    e.effect = kEffectS;
    e.param = 0x80 | lay_.pan[size_t(c)];
  }
  // The last pattern jumps back to the loop section on its last row, on
  // the drum channel, which never has a hit there.
  S3mPattern& last = song->patterns[size_t(song->order.back())];
  S3mEvent& jump = last.rows[kRows - 1][kDrumChannel];
  jump.effect = kEffectB;
  jump.param = sectionStart[size_t(tune_.loopSection)];
  return true;
}

}  // namespace

bool Compose(const Tune& tune, S3mSong* song, std::string* error) {
  Composer composer(tune, error);
  return composer.Run(song);
}

}  // namespace zmx::gen
