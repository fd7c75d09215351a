/*
 * Compiles a tune written as text into an S3M song. Run reads the text line by line: header lines
 * fill the tables of sounds, parts and hits, section lines collect chords and notes, and both work
 * on the state of one Compiler. When the whole text is read, Check compares the melodic notes with
 * the chords, and Write turns sections into patterns, the form into the order list and the loop
 * into a jump. Order matters: a sound comes before the part that uses it, a part before its echo,
 * hits and music. A failing step puts its message in the error string and ends the compile.
 */
#include "music_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "music_synth.h"

namespace zmx::gen {

namespace {

// Rows in one pattern. A bar is 16 steps and a step is one row, so a pattern holds four bars; this
// is why Run accepts only sections whose length is a multiple of four bars.
constexpr int kRows = 64;

// Synthesising an instrument takes far longer than reading a whole tune,
// and the same sound line (kind, seed, length, pitch) always gives the
// same samples: the last few made are kept for the tunes that follow
// (kits are much alike) and for a text read again.
Instrument Synthesised(const std::string& key, const std::function<Instrument()>& make) {
  // The cache outlives a Compiler, so tunes compiled one after another share it. The key leaves
  // out the sound's name, so a hit can carry the name of another tune's sound; Header sets the
  // name again after the call.
  static std::map<std::string, Instrument> made;
  if (const auto found = made.find(key); found != made.end()) return found->second;
  // Everything is dropped at once when the cache is full. That costs only time, as a missing key
  // is simply synthesised again.
  if (made.size() >= 32) made.clear();  // a bound, not a policy: a build needs a few dozen at most
  return made[key] = make();
}
constexpr int kBarSteps = 16;
constexpr int kQuarter = 4;
// Effects are numbered by their letter's place in the alphabet, A being 1: B jumps, D slides the
// volume, G slides to a note, H is vibrato, K is vibrato with a volume slide, Q retriggers, S is
// the extended set (S8x sets the pan) and T sets the tempo.
constexpr int kEffectB = 2, kEffectD = 4, kEffectG = 7, kEffectH = 8, kEffectK = 11, kEffectQ = 17, kEffectS = 19,
              kEffectT = 20;

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "key=value" words after the first few.
std::map<std::string, std::string> Options(const std::vector<std::string>& words, size_t from) {
  std::map<std::string, std::string> o;
  for (size_t i = from; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos) o[words[i]] = "";
    else o[words[i].substr(0, eq)] = words[i].substr(eq + 1);
  }
  return o;
}

// Reads a decimal number with an optional minus, or one or two hexadecimal digits after 0x (0x43
// gives 67). The whole string must match, so "12a", "-" and the empty string give nullopt, and
// callers turn that into an error or a default.
std::optional<int> Number(const std::string& s) {
  if (s.size() > 2 && s.size() <= 4 && s[0] == '0' && s[1] == 'x') {  // a hexadecimal parameter: 0x43
    int v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      const char c = char(std::tolower(static_cast<unsigned char>(s[i])));
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      v = v * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
    }
    return v;
  }
  // Six characters at most keep the value within 999999, so the sum below cannot overflow an int.
  if (s.empty() || s.size() > 6) return std::nullopt;
  size_t at = 0;
  const bool negative = s[0] == '-';
  if (negative) ++at;
  if (at == s.size()) return std::nullopt;
  int v = 0;
  for (; at < s.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(s[at]))) return std::nullopt;
    v = v * 10 + (s[at] - '0');
  }
  return negative ? -v : v;
}

// Takes lower case only and gives semitones above C, or -1 for another character. Callers add the
// sharp or flat themselves, so their result may be -1 or 12 until it is wrapped or added to an
// octave.
int PitchClassOfLetter(char c) {
  switch (c) {
    case 'c': return 0;
    case 'd': return 2;
    case 'e': return 4;
    case 'f': return 5;
    case 'g': return 7;
    case 'a': return 9;
    case 'b': return 11;
    default: return -1;
  }
}

// The second addition is for negative input, where % gives a negative remainder: Pc(-1) is 11, not
// -1. ParseChord relies on it for Cb, and Check for differences between pitches.
int Pc(int midi) { return ((midi % 12) + 12) % 12; }

// The harmony from one step to the next chord. Has accepts a MIDI note as well as a pitch class,
// since it wraps its argument; Major needs a major third and no minor one, so sus and fifth-only
// chords do not count as major.
struct Chord {
  int root = 0;             // pitch class
  std::vector<int> tones;   // pitch classes, root first
  std::string text;
  bool Has(int pc) const { return std::find(tones.begin(), tones.end(), Pc(pc)) != tones.end(); }
  bool Major() const { return Has(root + 4) && !Has(root + 3); }
};

// "Am", "F#m7", "Bb", "E7", "Cmaj7", "Bdim", "Dsus4", "Gsus2", "A5".
std::optional<Chord> ParseChord(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const int letter = PitchClassOfLetter(char(std::tolower(static_cast<unsigned char>(text[0]))));
  // The root must be a capital, unlike the letters of notes, which are lower case.
  if (letter < 0 || !std::isupper(static_cast<unsigned char>(text[0]))) return std::nullopt;
  size_t at = 1;
  int root = letter;
  // Only the character right after the letter can be an accidental; what follows must match a
  // quality exactly. "F#m7" has root 5 + 1 = 6 and quality "m7", which gives the pitch classes 6,
  // 9, 1 and 4.
  if (at < text.size() && (text[at] == '#' || text[at] == 'b')) root += text[at++] == '#' ? 1 : -1;
  // Intervals are listed root first, and in the four-note chords the fifth stands at index 2,
  // because ChordNotes drops that entry when it thins a chord to three tones. A new four-note
  // quality must keep this order.
  static const std::map<std::string, std::vector<int>> kQualities = {
      {"", {0, 4, 7}},       {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}},  {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},    {"sus4", {0, 5, 7}},   {"sus2", {0, 2, 7}},
      {"5", {0, 7}},         {"add9", {0, 4, 7, 2}}, {"madd9", {0, 3, 7, 2}}, {"6", {0, 4, 7, 9}},
      {"m6", {0, 3, 7, 9}}};
  const auto q = kQualities.find(text.substr(at));
  if (q == kQualities.end()) return std::nullopt;
  Chord c;
  c.root = Pc(root);
  for (int i : q->second) c.tones.push_back(Pc(root + i));
  c.text = text;
  return c;
}

std::optional<Tone> ToneNamed(const std::string& s) {
  static const std::map<std::string, Tone> k = {{"lead", Tone::Lead},   {"softlead", Tone::SoftLead},
                                                {"pluck", Tone::Pluck}, {"bell", Tone::Bell},
                                                {"pad", Tone::Pad},     {"organ", Tone::Organ},
                                                {"bass", Tone::Bass},   {"synthbass", Tone::SynthBass}};
  const auto it = k.find(s);
  if (it == k.end()) return std::nullopt;
  return it->second;
}

std::optional<Drum> DrumNamed(const std::string& s) {
  static const std::map<std::string, Drum> k = {{"kick", Drum::Kick},       {"snare", Drum::Snare},
                                                {"hat", Drum::ClosedHat},   {"openhat", Drum::OpenHat},
                                                {"tom", Drum::Tom},         {"shaker", Drum::Shaker},
                                                {"crash", Drum::Crash},     {"rim", Drum::Rim}};
  const auto it = k.find(s);
  if (it == k.end()) return std::nullopt;
  return it->second;
}

// What a "sound" line leaves behind for later lines: the index of its sample in the song and the
// pitch its C-4 plays. The drum flag stops a part from using a drum as a tone and a hit from using
// a tone as a drum.
struct Sound {
  int instrument = 0;  // 1-based
  int refMidi = 48;
  bool drum = false;
};

// What one letter of a drums part plays. The note is in the module's form, octave in the high four
// bits and semitone in the low four, so 4 * 16 is C-4, the sample's own speed.
struct Hit {
  int sound = 0;  // instrument
  int note = 4 * 16;
  int volume = 48;
  int roll = 0;  // retrigger every this many ticks; 0 none
};

// Melodic and drums parts have notes written in the sections; chord and echo parts are only
// switched on there, and Write derives their notes from the section's chords or from the source
// part.
enum class PartKind { Melodic, Drums, Chords, Echo };

// The values here are defaults that options on the "part" line replace. Vibrato and slide are raw
// effect parameters: 0x42 is vibrato speed 4 and depth 2.
struct Part {
  std::string name;
  PartKind kind = PartKind::Melodic;
  int sound = 0;
  int refMidi = 48;
  int pan = 8;
  int voices = 1;
  int volume = 48;
  int vibrato = 0x42;
  int slide = 0x20;
  std::map<char, Hit> hits;  // drums
  std::string source;        // echo: the part it repeats
  int delay = 3;             // echo: steps behind
  int share = 50;            // echo: volume in percent of the source's
  // Module channels that belong to this part alone, numbered on from the part before. A chord part
  // owns two for each voice, in pairs.
  std::vector<int> channels;
};

// One note or drum hit, timed in steps from the start of its section. Notes of a part are kept in
// order of start, which the search for the next note in Check and Write depends on.
struct Note {
  int start = 0, len = 1;
  int midi = -1;  // -1 a drum hit (hit letter in `letter`)
  char letter = 0;
  int volume = 48;
  bool vibrato = false, slide = false;
  int retrigger = 0;
  // -1 leaves the channel at the part's pan; 0 to 15 gives this note a pan of its own.
  int pan = -1;
};

// A section as read, before any pattern exists. Its bar count stays 0 until Run has seen the whole
// text and found the parts to agree on their length.
struct SectionText {
  std::string name;
  int line = 0;
  int bars = 0;
  int tempo = 0;  // 0: the tune's
  bool rest = false;  // the whole section rests on purpose (a break)
  std::vector<std::pair<int, Chord>> chords;  // from step, chord
  std::map<std::string, std::vector<Note>> notes;
  // Bars written so far for each part, with the chord line under the name "chords". PartLine
  // continues from this count, so a part may spread over several lines of a section.
  std::map<std::string, int> partBars;
  // For an echo only the presence of the key counts: it says that the section turned the echo on,
  // and the stored 1 is not used as a volume.
  std::map<std::string, int> chordVolume;  // chord parts that play, at this volume
};

// State for one tune. Run is called once on a fresh object, as nothing resets the fields between
// texts.
class Compiler {
 public:
  Compiler(const std::string& name, CompiledTune* out, std::string* error) : name_(name), out_(out), error_(error) {}
  bool Run(const std::string& text);

 private:
  // Returns false so that a caller can report and leave in one statement. The message carries
  // line_, which Run advances while reading and which is set to a section's first line when a
  // whole section is judged.
  bool Fail(const std::string& msg) {
    *error_ = name_ + ":" + std::to_string(line_) + ": " + msg;
    return false;
  }
  bool Header(const std::vector<std::string>& w);
  bool PartLine(SectionText& s, const std::string& partName, const std::string& rest);
  bool ChordLine(SectionText& s, const std::string& rest);
  bool ParseNote(const Part& p, const std::string& token, int* lastLen, Note* n, bool* tie, bool* rest);
  bool Check();
  bool Write();
  void ChordNotes(const SectionText& s, const Part& p, int volume, std::vector<std::vector<Note>>* voices);
  void EchoNotes(const SectionText& s, const Part& p, std::vector<Note>* notes);
  const Chord* ChordAt(const SectionText& s, int step) const;

  std::string name_;
  CompiledTune* out_;
  std::string* error_;
  int line_ = 0;
  // -1 until a "key" line is read; Run refuses a tune without one, because Check measures each
  // note from the tonic.
  int tonic_ = -1;
  bool minor_ = false;
  int speed_ = 6, tempo_ = 125;
  std::map<std::string, Sound> sounds_;
  std::vector<Part> parts_;
  std::vector<SectionText> sections_;
  std::vector<std::string> form_;
  // Index into the form of the section marked with '@', or -1 while there is no mark; Run then
  // makes the tune loop from its start.
  int loop_ = -1;
  // Volume set by an "@vNN" word for the rest of a line, or -1 when the part's own volume holds.
  // PartLine resets it for each line.
  int lineVolume_ = -1;
  bool tempoChanges_ = false;
  // The next free channel, and so also the number of channels in use. It only grows, and Write
  // checks it against the limit of 16.
  int channels_ = 0;
};

// The pointer goes into the vector, so it holds only until another part is added.
Part* FindPart(std::vector<Part>& parts, const std::string& name) {
  for (Part& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

// Reads one line outside a section, and the form. A known keyword with the wrong number of words
// matches no branch and ends in the last error, just like an unknown keyword.
bool Compiler::Header(const std::vector<std::string>& w) {
  const std::string& k = w[0];
  auto rest = [&] {
    std::string s;
    for (size_t i = 1; i < w.size(); ++i) s += (i > 1 ? " " : "") + w[i];
    return s;
  };
  if (k == "title") out_->title = rest();
  else if (k == "entry" && w.size() == 2) out_->entry = w[1];
  else if (k == "file" && w.size() == 2) out_->file = w[1];
  else if (k == "also" && w.size() == 3) out_->also.emplace_back(w[1], w[2]);
  else if (k == "pack" && w.size() == 2) out_->pack = w[1];
  else if (k == "key" && w.size() == 3) {
    const std::string t = Lower(w[1]);
    tonic_ = PitchClassOfLetter(t[0]);
    if (tonic_ < 0 || t.size() > 2 || (t.size() == 2 && t[1] != '#' && t[1] != 'b')) return Fail("unknown key " + w[1]);
    // Wrapped into 0 to 11, so that Cb becomes 11.
    if (t.size() == 2) tonic_ = Pc(tonic_ + (t[1] == '#' ? 1 : -1));
    if (w[2] != "minor" && w[2] != "major") return Fail("a key is major or minor");
    minor_ = w[2] == "minor";
  } else if ((k == "tempo" || k == "speed") && w.size() == 2) {
    const auto v = Number(w[1]);
    if (!v || (k == "tempo" && (*v < 32 || *v > 255)) || (k == "speed" && (*v < 1 || *v > 31)))
      return Fail("bad " + k);
    (k == "tempo" ? tempo_ : speed_) = *v;
  } else if (k == "sound" && w.size() >= 3) {
    // Names must be unique, since parts and hits look a sound up by name and a second one would
    // silently change what later lines mean.
    if (sounds_.count(w[1])) return Fail("sound " + w[1] + " twice");
    const std::map<std::string, std::string> o = Options(w, 3);
    // A missing or unreadable seed counts as 1. The seed is part of the cache key, so two tones of
    // one kind with different seeds are synthesised separately.
    const unsigned seed = o.count("seed") && Number(o.at("seed")) ? unsigned(*Number(o.at("seed"))) : 1u;
    Instrument ins;
    Sound s;
    if (const auto tone = ToneNamed(w[2])) {
      ins = Synthesised("tone " + std::to_string(int(*tone)) + " " + std::to_string(seed),
                        [&] { return MakeTone(*tone, w[1], seed); });
    } else if (const auto drum = DrumNamed(w[2])) {
      // The length is given in milliseconds and is 300 when absent. 1486 ms is 65532.6 frames at
      // 44100 Hz and passes the limit below; 1487 ms would be 65576.7.
      const double seconds = o.count("length") && Number(o.at("length")) ? *Number(o.at("length")) / 1000.0 : 0.3;
      // The game reads a sample's length as 16 bits: 65535 frames at most.
      if (seconds * 44100 > 65535) return Fail("sound " + w[1] + ": at most 1486 ms");
      if (seconds < 0.01) return Fail("sound " + w[1] + ": at least 10 ms");
      const double pitch = o.count("pitch") && Number(o.at("pitch")) ? *Number(o.at("pitch")) / 100.0 : 1.0;
      if (pitch < 0.25 || pitch > 4.0) return Fail("sound " + w[1] + ": a pitch from 25 to 400 percent");
      ins = Synthesised("drum " + std::to_string(int(*drum)) + " " + std::to_string(seconds) + " " +
                            std::to_string(pitch),
                        [&] { return MakeDrum(*drum, w[1], seconds, pitch); });
      s.drum = true;
    } else {
      return Fail("unknown sound " + w[2]);
    }
    // The instrument may come from the cache under another name, so the name is set here and not
    // left to the synthesis.
    ins.sample.name = w[1];
    out_->song.samples.push_back(ins.sample);
    // Taken after the sample is added, so the first sound is instrument 1; 0 means no instrument
    // in an event.
    s.instrument = int(out_->song.samples.size());
    s.refMidi = ins.refMidi;
    sounds_[w[1]] = s;
  } else if (k == "part" && w.size() >= 3) {
    if (FindPart(parts_, w[1])) return Fail("part " + w[1] + " twice");
    Part p;
    p.name = w[1];
    const std::map<std::string, std::string> o = Options(w, 3);
    if (w[2] == "drums") {
      p.kind = PartKind::Drums;
    } else if (w[2] == "echo") {
      p.kind = PartKind::Echo;
      // The source must already be defined, because its sound and reference pitch are copied now.
      // An echo plays the same instrument as its source, but on a channel, pan and volume share of
      // its own.
      if (!o.count("of") || !FindPart(parts_, o.at("of"))) return Fail("an echo names the part it repeats (of=PART)");
      p.source = o.at("of");
      const Part* src = FindPart(parts_, p.source);
      p.sound = src->sound;
      p.refMidi = src->refMidi;
    } else {
      if (!sounds_.count(w[2]) || sounds_.at(w[2]).drum) return Fail("part " + w[1] + ": no tone named " + w[2]);
      p.sound = sounds_.at(w[2]).instrument;
      p.refMidi = sounds_.at(w[2]).refMidi;
      if (o.count("chords")) p.kind = PartKind::Chords;
    }
    // A value out of range fails its own condition and falls through to the last branch, so it is
    // refused as firmly as an unknown key. Keys that take no number are skipped first.
    for (const auto& [key, value] : o) {
      if (key == "of" || key == "chords") continue;
      const auto v = Number(value);
      if (!v) return Fail("part " + w[1] + ": bad " + key);
      if (key == "pan" && *v >= 0 && *v <= 15) p.pan = *v;
      else if (key == "voices" && *v >= 1 && *v <= 4) p.voices = *v;
      else if (key == "volume" && *v >= 0 && *v <= 64) p.volume = *v;
      else if (key == "vibrato" && *v >= 0 && *v <= 255) p.vibrato = *v;
      else if (key == "slide" && *v > 0 && *v <= 255) p.slide = *v;
      else if (key == "delay" && *v > 0 && *v < kBarSteps) p.delay = *v;
      else if (key == "share" && *v > 0 && *v <= 100) p.share = *v;
      else return Fail("part " + w[1] + ": bad " + key);
    }
    // A drums part and an echo have one channel whatever "voices" says; the check on ringing drums
    // and the fading of echoes count on it.
    if (p.kind == PartKind::Drums || p.kind == PartKind::Echo) p.voices = 1;
    // A chord part needs two channels for each voice so that successive notes of a voice can
    // overlap: voices=3 takes six channels.
    const int channelCount = p.kind == PartKind::Chords ? 2 * p.voices : p.voices;
    for (int v = 0; v < channelCount; ++v) p.channels.push_back(channels_++);
    parts_.push_back(p);
  } else if (k == "hit" && w.size() >= 5) {
    // hit PART LETTER SOUND VOLUME [note=SEMITONES] [roll=TICKS]
    Part* p = FindPart(parts_, w[1]);
    if (!p || p->kind != PartKind::Drums) return Fail("hit: no drums part " + w[1]);
    // '.' is the empty step in a drum bar and '|' divides bars, so neither can name a hit.
    if (w[2].size() != 1 || w[2][0] == '.' || w[2][0] == '|') return Fail("hit: a letter");
    if (!sounds_.count(w[3]) || !sounds_.at(w[3]).drum) return Fail("hit: no drum sound " + w[3]);
    Hit h;
    h.sound = sounds_.at(w[3]).instrument;
    const auto vol = Number(w[4]);
    if (!vol || *vol < 0 || *vol > 64) return Fail("hit: volume 0 to 64");
    h.volume = *vol;
    const std::map<std::string, std::string> o = Options(w, 5);
    if (o.count("note")) {
      const auto n = Number(o.at("note"));
      if (!n || *n < -24 || *n > 24) return Fail("hit: note -24 to 24 semitones");
      // 48 is C-4 counted in semitones. note=7 gives 55, written as 4 * 16 + 7; the limit of +24
      // gives C-6, still inside the octave that Write allows.
      const int m = 48 + *n;
      h.note = (m / 12) * 16 + m % 12;
    }
    if (o.count("roll")) {
      const auto r = Number(o.at("roll"));
      if (!r || *r < 1 || *r > 15) return Fail("hit: roll 1 to 15 ticks");
      h.roll = *r;
    }
    p->hits[w[2][0]] = h;
  } else if (k == "form") {
    for (size_t i = 1; i < w.size(); ++i) {
      std::string s = w[i];
      if (s[0] == '@') {
        if (loop_ >= 0) return Fail("one loop mark (@) in the form");
        // The mark's position is the index the next section name will get, as the name is added
        // below without its '@'.
        loop_ = int(form_.size());
        s = s.substr(1);
      }
      form_.push_back(s);
    }
  } else {
    return Fail("cannot read '" + w[0] + "' here");
  }
  return true;
}

// Adds the chords of one line to the section, cut into bars at '|'. A bar's chords share it
// evenly: two start at steps 0 and 8, four at 0, 4, 8 and 12.
bool Compiler::ChordLine(SectionText& s, const std::string& rest) {
  std::string text = rest;
  std::replace(text.begin(), text.end(), '|', '\n');
  std::istringstream bars(text);
  int bar = int(s.chords.empty() ? 0 : (s.chords.back().first / kBarSteps) + 1);
  for (std::string b; std::getline(bars, b);) {
    const std::vector<std::string> w = Words(b);
    // Empty pieces are skipped without counting as bars, so a line may begin and end with '|'.
    if (w.empty()) continue;
    if (w.size() != 1 && w.size() != 2 && w.size() != 4) return Fail("one, two or four chords a bar");
    for (size_t i = 0; i < w.size(); ++i) {
      const int step = bar * kBarSteps + int(i) * kBarSteps / int(w.size());
      // The dash takes up its share of the bar but adds no entry; a chord lasts until the next
      // entry begins.
      if (w[i] == "-") continue;  // the chord before goes on
      const auto c = ParseChord(w[i]);
      if (!c) return Fail("unknown chord " + w[i]);
      s.chords.push_back({step, *c});
    }
    ++bar;
  }
  s.partBars["chords"] = bar;
  return true;
}

// Reads a token made of a pitch, 'r' or '_', then an optional ":length", then marks. "f#4:2!" in a
// part of volume 48 gives MIDI note 66, two steps and volume 56. The caller sets the start, since
// only it knows the position in the bar.
bool Compiler::ParseNote(const Part& p, const std::string& token, int* lastLen, Note* n, bool* tie, bool* rest) {
  size_t at = 0;
  *tie = *rest = false;
  // The starting volume is the line's, if set, or else the part's. Marks then change it in the
  // order they are written, so "v40!" ends at 48 while "!v40" ends at 40.
  n->volume = lineVolume_ >= 0 ? lineVolume_ : p.volume;
  const char c = token[0];
  if (c == 'r') {
    *rest = true;
    ++at;
  } else if (c == '_') {
    *tie = true;
    ++at;
  } else {
    int pc = PitchClassOfLetter(c);
    if (pc < 0) return Fail("cannot read note '" + token + "'");
    ++at;
    if (at < token.size() && (token[at] == '#' || token[at] == 'b')) pc += token[at++] == '#' ? 1 : -1;
    if (at >= token.size() || !std::isdigit(static_cast<unsigned char>(token[at])))
      return Fail("note '" + token + "' needs an octave");
    // c4 is 60. The octave belongs to the letter, not to the sounding pitch: cb4 is 59 and b#3 is
    // 60.
    n->midi = 12 * (token[at++] - '0' + 1) + pc;
  }
  if (at < token.size() && token[at] == ':') {
    size_t end = ++at;
    while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end]))) ++end;
    const auto len = Number(token.substr(at, end - at));
    if (!len || *len < 1 || *len > 64) return Fail("bad length in '" + token + "'");
    *lastLen = *len;
    at = end;
  }
  // Without a length of its own the token takes the one last written in the line, rests and ties
  // included.
  n->len = *lastLen;
  while (at < token.size()) {
    const char m = token[at++];
    // Reads the digits after a mark and moves past them. No digits at all give false, so a bare
    // "v", "p" or "*" ends in the error branch.
    auto number = [&](int* v) {
      size_t end = at;
      while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end]))) ++end;
      const auto x = Number(token.substr(at, end - at));
      at = end;
      if (!x) return false;
      *v = *x;
      return true;
    };
    int v = 0;
    if (m == '~') n->vibrato = true;
    else if (m == '/') n->slide = true;
    else if (m == '!') n->volume = std::min(64, n->volume + 8);
    else if (m == '?') n->volume = std::max(0, n->volume - 16);
    else if (m == 'v' && number(&v) && v <= 64) n->volume = v;
    else if (m == 'p' && number(&v) && v <= 15) n->pan = v;
    else if (m == '*' && number(&v) && v >= 1 && v <= 15) n->retrigger = v;
    else return Fail("cannot read '" + token + "'");
  }
  return true;
}

// Adds one line of music to a section. Echo and chord parts are only switched on; drums and
// melodic parts are read bar by bar into notes, after the bars that earlier lines of the section
// gave the part.
bool Compiler::PartLine(SectionText& s, const std::string& partName, const std::string& rest) {
  Part* p = FindPart(parts_, partName);
  if (!p) return Fail("no part named " + partName);
  if (p->kind == PartKind::Echo) {
    // An echo repeats its part by itself where a section turns it on.
    if (Words(rest) != std::vector<std::string>{"on"}) return Fail(partName + " is an echo: 'on' turns it on");
    s.chordVolume[partName] = 1;
    return true;
  }
  if (p->kind == PartKind::Chords) {
    const std::vector<std::string> w = Words(rest);
    int volume = p->volume;
    if (w.empty() || w[0] != "chords" || w.size() > 2) return Fail(partName + " plays 'chords' [vNN]");
    if (w.size() == 2) {
      const auto v = w[1][0] == 'v' ? Number(w[1].substr(1)) : std::nullopt;
      if (!v || *v > 64) return Fail("bad volume " + w[1]);
      volume = *v;
    }
    s.chordVolume[partName] = volume;
    return true;
  }
  std::vector<Note>& notes = s.notes[partName];
  // A reference, so the count kept in the section moves on with each bar read here.
  int& bar = s.partBars[partName];
  std::string text = rest;
  std::replace(text.begin(), text.end(), '|', '\n');
  std::istringstream bars(text);
  // Length and volume start afresh on each line: four steps, and the part's volume.
  int lastLen = 4;
  lineVolume_ = -1;
  for (std::string b; std::getline(bars, b);) {
    const std::vector<std::string> w = Words(b);
    if (w.empty()) continue;
    int step = bar * kBarSteps;
    if (p->kind == PartKind::Drums) {
      // The bar is one word with a character for each step, so it cannot contain blanks.
      if (w.size() != 1 || w[0].size() != kBarSteps) return Fail("a drum bar is 16 steps");
      for (int k = 0; k < kBarSteps; ++k) {
        const char c = w[0][size_t(k)];
        if (c == '.') continue;
        if (!p->hits.count(c)) return Fail(std::string("no hit '") + c + "' in " + partName);
        Note n;
        n.start = step + k;
        n.letter = c;
        // Only the letter and the volume are kept here; sound, pitch and roll are looked up from
        // the hit when Write places it.
        n.volume = p->hits.at(c).volume;
        notes.push_back(n);
      }
    } else {
      for (const std::string& token : w) {
        if (token.size() > 2 && token[0] == '@' && token[1] == 'v') {
          // The line's notes from here on at this volume.
          const auto v = Number(token.substr(2));
          if (!v || *v > 64) return Fail("bad volume " + token);
          lineVolume_ = *v;
          continue;
        }
        Note n;
        bool tie = false, isRest = false;
        if (!ParseNote(*p, token, &lastLen, &n, &tie, &isRest)) return false;
        n.start = step;
        step += n.len;
        if (isRest) continue;
        if (tie) {
          // The tie lengthens the last note and adds none, so that note must end exactly where the
          // tie begins. A rest between them, or a tie at a section's start, is refused. The test
          // works across bars and lines, because notes count steps from the section's start.
          if (notes.empty() || notes.back().start + notes.back().len != n.start)
            return Fail("a tie (_) follows a note");
          notes.back().len += n.len;
          continue;
        }
        notes.push_back(n);
      }
      // Each bar must fill its 16 steps exactly, so a length above 16 cannot pass here; a note
      // that goes on over the bar line is written with a tie in the next bar.
      if (step != (bar + 1) * kBarSteps)
        return Fail("bar " + std::to_string(bar + 1) + " of " + partName + " is " +
                    std::to_string(step - bar * kBarSteps) + " steps, not 16");
    }
    ++bar;
  }
  return true;
}

// The last chord that begins at or before the step, or null if none does. Chords stand in order of
// their start, so the last match wins.
const Chord* Compiler::ChordAt(const SectionText& s, int step) const {
  const Chord* c = nullptr;
  for (const auto& [from, chord] : s.chords)
    if (from <= step) c = &chord;
  return c;
}

// Pad voicing: the chord's three lowest tones (a four-note chord drops its
// fifth) near the voicing before, around middle C.
void Compiler::ChordNotes(const SectionText& s, const Part& p, int volume, std::vector<std::vector<Note>>* voices) {
  // Each voice gets a note list of its own. The voices stand from low to high, in the order of the
  // voicing.
  voices->assign(size_t(p.voices), {});
  std::vector<int> last;
  for (size_t i = 0; i < s.chords.size(); ++i) {
    const Chord& c = s.chords[i].second;
    const int from = s.chords[i].first;
    const int to = i + 1 < s.chords.size() ? s.chords[i + 1].first : s.bars * kBarSteps;
    std::vector<int> pcs = c.tones;
    // Index 2 is the fifth in each four-note quality of ParseChord; it colours the chord least, so
    // the third and the added tone stay.
    if (pcs.size() > 3) pcs.erase(pcs.begin() + 2);
    while (int(pcs.size()) < p.voices) pcs.push_back(pcs[pcs.size() % c.tones.size()]);
    std::vector<int> best;
    int bestCost = 1 << 30;
    for (size_t inversion = 0; inversion < pcs.size(); ++inversion) {
      // The 13 semitones from 53 to 65 contain each pitch class at least once, so each inversion
      // has a candidate and best cannot stay empty.
      for (int base = 53; base <= 65; ++base) {
        if (Pc(base) != pcs[inversion]) continue;
        std::vector<int> v = {base};
        for (size_t k = 1; k < pcs.size(); ++k) {
          // Each next tone is the nearest one above the tone before it, which keeps the voicing
          // close and rising.
          int m = v.back() + 1;
          while (Pc(m) != pcs[(inversion + k) % pcs.size()]) ++m;
          v.push_back(m);
        }
        // The cost is the total movement of the voices since the last chord. C opens as 60 64 67,
        // and Am then becomes 60 64 69 at a cost of 2, not 57 60 64 at 10, so two voices hold. The
        // first chord has nothing to follow and is judged by its second tone's distance from 62.
        int cost = 0;
        if (last.size() == v.size())
          for (size_t k = 0; k < v.size(); ++k) cost += std::abs(v[k] - last[k]);
        else
          cost = std::abs(v[1] - 62);
        if (cost < bestCost) bestCost = cost, best = v;
      }
    }
    last = best;
    for (int k = 0; k < p.voices; ++k) {
      std::vector<Note>& list = (*voices)[size_t(k)];
      // The same pitch without a gap lengthens the note already there, so a voice is struck again
      // only when it moves. The note keeps the volume it began with.
      if (!list.empty() && list.back().midi == best[size_t(k)] && list.back().start + list.back().len == from) {
        list.back().len += to - from;  // a common tone holds on
      } else {
        Note n;
        n.start = from;
        n.len = to - from;
        n.midi = best[size_t(k)];
        // Upper voices are softer by 3 a step: from volume 48 they play 48, 45, 42.
        n.volume = std::max(0, volume - 3 * k);
        list.push_back(n);
      }
    }
  }
}

// Copies the source part's notes in this section, shifted by the delay. Nothing crosses into the
// next section: a note that would start there is left out, and one that would last too long is cut
// at the end.
void Compiler::EchoNotes(const SectionText& s, const Part& p, std::vector<Note>* notes) {
  notes->clear();
  const auto it = s.notes.find(p.source);
  if (it == s.notes.end()) return;
  const int end = s.bars * kBarSteps;
  for (Note n : it->second) {
    n.start += p.delay;
    if (n.start >= end) continue;
    n.len = std::min(n.len, end - n.start);
    // Rounded down: half of 48 is 24, half of 25 is 12.
    n.volume = n.volume * p.share / 100;
    // The echo plays each note as a fresh one on its own channel, so the source's slides and pans
    // are dropped.
    n.slide = false;
    n.pan = -1;
    notes->push_back(n);
  }
}

// Compares each note of the melodic parts with the chords it sounds over and lists the clashes.
// Drums, chord parts and echoes are not examined. The findings stay in the result even if none is
// grave enough to fail the tune.
bool Compiler::Check() {
  const std::vector<int> scale =
      minor_ ? std::vector<int>{0, 2, 3, 5, 7, 8, 10} : std::vector<int>{0, 2, 4, 5, 7, 9, 11};
  for (const SectionText& s : sections_) {
    for (const Part& p : parts_) {
      if (p.kind != PartKind::Melodic) continue;
      const auto it = s.notes.find(p.name);
      if (it == s.notes.end()) continue;
      const std::vector<Note>& notes = it->second;
      for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        // The note's degree above the tonic in semitones, for comparison with the scale. Chord
        // tones are absolute pitch classes, so the chord tests use the note itself.
        const int pc = Pc(n.midi - tonic_);
        // Every chord the note sounds over, and how long.
        for (size_t c = 0; c < s.chords.size(); ++c) {
          const int from = std::max(n.start, s.chords[c].first);
          const int to = std::min(n.start + n.len,
                                  c + 1 < s.chords.size() ? s.chords[c + 1].first : s.bars * kBarSteps);
          // The note and this chord do not overlap. A note held over a chord change is judged
          // separately against each chord, by the time it spends over it.
          if (to <= from) continue;
          const Chord& chord = s.chords[c].second;
          // A chord tone is accepted even when it lies outside the key, such as the raised leading
          // note in the major fifth chord of a minor key.
          if (chord.Has(n.midi)) continue;
          std::vector<std::string> why;
          if (std::find(scale.begin(), scale.end(), pc) == scale.end()) why.push_back("out of key");
          for (int t : chord.tones)
            if (Pc(n.midi - t) == 1 || Pc(t - n.midi) == 1) {
              why.push_back("a semitone from a chord tone");
              break;
            }
          // In A minor, g over E or E7 meets the chord's g#. Since g is in the key and merely a
          // semitone off, this names the clash precisely beside the general reason.
          if (minor_ && chord.root == Pc(tonic_ + 7) && chord.Major() && pc == 10)
            why.push_back("the minor seventh against the major fifth chord");
          // A note of the scale at least a whole tone from each chord tone passes in silence: d
          // over C major, for example.
          if (why.empty()) continue;
          // A step (one or two semitones) to a tone of the chord under the
          // next note resolves it.
          bool resolved = false;
          if (i + 1 < notes.size() && notes[i + 1].start == n.start + n.len) {
            const Note& next = notes[i + 1];
            const Chord* under = ChordAt(s, next.start);
            const int step = std::abs(next.midi - n.midi);
            // The next note must follow at once, belong to the chord at its own start and lie one
            // or two semitones away. A repeated pitch does not resolve.
            resolved = under && under->Has(next.midi) && step >= 1 && step <= 2;
          }
          NoteFinding f;
          static const char* kNames[12] = {"c", "c#", "d", "eb", "e", "f", "f#", "g", "ab", "a", "bb", "b"};
          f.where = s.name + " bar " + std::to_string(from / kBarSteps + 1) + " step " +
                    std::to_string(from % kBarSteps + 1) + " " + p.name + " " + kNames[Pc(n.midi)] +
                    std::to_string(n.midi / 12 - 1) + " over " + chord.text;
          for (size_t k = 0; k < why.size(); ++k) f.what += (k ? ", " : "") + why[k];
          // Only a clash of at least four steps, a quarter note, with no resolution is fatal.
          // Shorter or resolved ones are listed as notes.
          f.fails = to - from >= kQuarter && !resolved;
          out_->findings.push_back(f);
        }
      }
    }
  }
  for (const NoteFinding& f : out_->findings)
    if (f.fails) {
      *error_ = name_ + ": notes against the chord:\n" + FindingsReport(out_->findings);
      return false;
    }
  return true;
}

// Converts a MIDI pitch to octave and semitone in four bits each: with refMidi 48, note 60 gives 5
// * 16. A pitch far too high is held in octave 9, which the range check at the end of Write still
// refuses.
int ModuleNote(int midi, int refMidi) {
  const int m = std::clamp(midi - refMidi + 48, 12, 12 * 9 + 11);
  return (m / 12) * 16 + m % 12;
}


// Builds the song in stages that rely on one another: sections become patterns, the form becomes
// the order list, and only then can the jump and the first row's pans be placed, as both need
// effect columns the earlier stages left free.
bool Compiler::Write() {
  S3mSong& song = out_->song;
  song.title = out_->title;
  song.speed = speed_;
  song.tempo = tempo_;
  if (channels_ > 16) return Fail("more than 16 channels");
  song.channelPan.clear();
  for (int c = 0; c < channels_; ++c) song.channelPan.push_back(c < 8 ? c : c);
  // Gives each channel a different value from 0 to 15: even channels take 0, 1, 2 and so on, odd
  // ones 8, 9, 10. The limit of 16 channels keeps the values in this range.
  for (int c = 0; c < channels_; ++c) song.channelPan[size_t(c)] = c % 2 ? 8 + c / 2 : c / 2;
  // A volume slide acts on each tick of a row but the first, so speed 6 gives five steps.
  const int slideTicks = std::max(1, speed_ - 1);
  // The smallest slide that silences the volume within a row, rounded up: at speed 6, 48 needs 10
  // a tick, five times 10 being 50. The cap of 14 means that at low speeds one row may not reach
  // silence.
  auto fadeParam = [&](int volume) { return std::clamp((volume + slideTicks - 1) / slideTicks, 1, 14); };

  // The control channel: the first drums part's (jumps and tempo go there).
  int control = -1;
  for (const Part& p : parts_)
    if (p.kind == PartKind::Drums) {
      control = p.channels[0];
      break;
    }
  if (control < 0) return Fail("a tune needs a drums part (it carries the jump and the tempo)");

  // The number of each section's first pattern, filled as sections are written and read when the
  // order list is built.
  std::map<std::string, int> firstPattern;
  std::vector<int> formOrders;
  // Sections are written once each, in the order of the form.
  const int loopSection = loop_;
  std::vector<int> sectionIndexOfForm;
  for (const std::string& f : form_) {
    int idx = -1;
    for (size_t i = 0; i < sections_.size(); ++i)
      if (sections_[i].name == f) idx = int(i);
    if (idx < 0) return Fail("the form names no section " + f);
    sectionIndexOfForm.push_back(idx);
  }
  // A tempo holds from a section's second row on, so the loop's first row
  // plays at the tempo the section before it ended at: the form's last
  // section must end at the tempo the first pass reaches the loop with.
  if (tempoChanges_) {
    // The tempo that holds while a section of the form plays; one without a tempo of its own plays
    // at the tune's.
    const auto tempoOf = [&](size_t f) {
      const int t = sections_[size_t(sectionIndexOfForm[f])].tempo;
      return t ? t : tempo_;
    };
    const int before = loopSection > 0 ? tempoOf(size_t(loopSection - 1)) : tempo_;
    if (tempoOf(form_.size() - 1) != before)
      return Fail("the form's last section is at another tempo than the loop is first reached at; "
                  "the loop would not join");
  }
  // Sections after which every note must end: the last of the form and the
  // one before the loop's first section (both lead into the loop's start).
  std::set<int> closed;
  // These are sections, not places in the form: a section used here and elsewhere ends its notes
  // in each place, since its patterns are written once.
  closed.insert(sectionIndexOfForm.back());
  if (loopSection > 0) closed.insert(sectionIndexOfForm[size_t(loopSection - 1)]);

  // Patterns follow the order in which the text defines the sections; the form's order appears
  // only in the order list below.
  for (size_t si = 0; si < sections_.size(); ++si) {
    const SectionText& s = sections_[si];
    line_ = s.line;
    const int rows = s.bars * kBarSteps;
    // Exact, because Run has refused lengths that are not a multiple of four bars.
    const int patterns = rows / kRows;
    std::vector<S3mPattern> pats(static_cast<size_t>(patterns));
    for (S3mPattern& pat : pats)
      for (auto& r : pat.rows) r.assign(size_t(channels_), S3mEvent{});
    // Finds the event for a row counted from the section's start, hiding the split into patterns.
    auto at = [&](int row, int ch) -> S3mEvent& { return pats[size_t(row / kRows)].rows[size_t(row % kRows)][size_t(ch)]; };
    const bool mustClose = closed.count(int(si)) > 0;

    for (const Part& p : parts_) {
      if (p.kind == PartKind::Drums) {
        const auto it = s.notes.find(p.name);
        if (it == s.notes.end()) continue;
        const std::vector<Note>& hits = it->second;
        for (size_t k = 0; k < hits.size(); ++k) {
          const Note& n = hits[k];
          const Hit& h = p.hits.at(n.letter);
          // A one-shot has ended before the next hit on its channel (a cut
          // would click) and, at the section's end, before the next section.
          const int next = k + 1 < hits.size() ? hits[k + 1].start : rows;
          const S3mSample& smp = song.samples[size_t(h.sound - 1)];
          // The hit's note as a distance from C-4 changes the playing rate, so a hit tuned an
          // octave up lasts half as long.
          const double rate = smp.c2spd * std::pow(2.0, ((h.note >> 4) * 12 + (h.note & 15) - 48) / 12.0);
          const double seconds = double(smp.data.size()) / rate;
          // A tick lasts 2.5 / tempo seconds and a row has speed_ ticks: 0.12 s at speed 6 and
          // tempo 125. A drum of 0.3 s on C-4 then needs three rows to itself.
          const double rowSeconds = speed_ * 2.5 / (s.tempo ? s.tempo : tempo_);
          if (seconds > (next - n.start) * rowSeconds)
            return Fail("section " + s.name + ": the " + std::string(1, n.letter) + " of " + p.name + " at bar " +
                        std::to_string(n.start / kBarSteps + 1) + " step " + std::to_string(n.start % kBarSteps + 1) +
                        " still rings when the next hit comes (or the section ends)");
          S3mEvent& e = at(n.start, p.channels[0]);
          e.note = h.note;
          e.instrument = h.sound;
          e.volume = n.volume;
          if (h.roll) e.effect = kEffectQ, e.param = h.roll;
        }
        continue;
      }
      // The part's notes in groups of channels: a melodic part is one group
      // of its voices, a chord part one group of two channels per voice.
      // Within a group each new note goes to the next channel, so the note
      // before fades while it starts (the mixer has no volume ramp of its
      // own); a slide stays on the channel it slides on.
      std::vector<std::pair<std::vector<int>, std::vector<Note>>> groups;
      if (p.kind == PartKind::Chords) {
        if (!s.chordVolume.count(p.name)) continue;
        std::vector<std::vector<Note>> voices;
        ChordNotes(s, p, s.chordVolume.at(p.name), &voices);
        for (size_t v = 0; v < voices.size(); ++v)
          groups.push_back({{p.channels[2 * v], p.channels[2 * v + 1]}, voices[v]});
      } else {
        std::vector<Note> line;
        if (p.kind == PartKind::Echo && !s.chordVolume.count(p.name)) continue;
        if (p.kind == PartKind::Echo) EchoNotes(s, p, &line);
        else if (s.notes.count(p.name)) line = s.notes.at(p.name);
        groups.push_back({p.channels, line});
      }
      for (const auto& [chans, line] : groups) {
        std::vector<int> channelOf(line.size());
        // Starts on the last channel, so that the first note steps round to the group's first one.
        // The first row of the next section depends on that when notes ring on.
        int c = int(chans.size()) - 1;
        for (size_t k = 0; k < line.size(); ++k) {
          if (!line[k].slide || k == 0) c = (c + 1) % int(chans.size());
          channelOf[k] = c;
        }
        for (size_t k = 0; k < line.size(); ++k) {
          const Note& n = line[k];
          const int ch = chans[size_t(channelOf[k])];
          // Looks ahead on this note's own channel only; a note elsewhere in the group does not
          // end it.
          int nextOnChannel = rows;
          bool nextIsSlide = false;
          for (size_t j = k + 1; j < line.size(); ++j)
            if (channelOf[j] == channelOf[k]) {
              nextOnChannel = line[j].start;
              nextIsSlide = line[j].slide;
              break;
            }
          const int end = std::min(n.start + n.len, nextOnChannel);
          // True when the next note begins just as this one ends, on another channel, and this
          // channel is still free on that row.
          const bool takenOver = k + 1 < line.size() && line[k + 1].start == n.start + n.len &&
                                 channelOf[k + 1] != channelOf[k] && end < nextOnChannel;
          // A note that reaches the section's end on any channel but the
          // group's first rings on into the next section, whose first note
          // starts on the first channel; the section fades it there.
          const bool ringsOn = end == rows && !mustClose && channelOf[k] != 0 && chans.size() > 1;
          // Normally the note fades in its last row. If another channel takes over, it keeps its
          // full length and fades under the new note, one row later. -1 means no fade: the note
          // rings into the next section or is slid away from on this channel.
          int fadeRow = end - 1;
          if (takenOver) fadeRow = end;
          if (ringsOn || (nextIsSlide && nextOnChannel == end)) fadeRow = -1;
          S3mEvent& e = at(n.start, ch);
          e.note = ModuleNote(n.midi, p.refMidi);
          e.volume = n.volume;
          // A slide has no instrument, so the sounding sample is bent to the new pitch and not
          // started again. A slide mark on a line's first note has nothing to slide from, so that
          // note starts normally.
          if (n.slide && k > 0) {
            e.effect = kEffectG;
            e.param = p.slide;
          } else {
            e.instrument = p.sound;
            if (n.pan >= 0) e.effect = kEffectS, e.param = 0x80 | n.pan;
          }
          // The fade row may lie one past the note, and the loop must reach it.
          const int lastRow = std::max(end - 1, fadeRow);
          for (int r = n.start; r <= lastRow && r < rows; ++r) {
            S3mEvent& x = at(r, ch);
            if (n.retrigger && r < end) {
              // The retrigger is repeated on each row of the note, which leaves no effect column
              // for a volume slide.
              if (x.effect == 0 || r == n.start) x.effect = kEffectQ, x.param = n.retrigger;
              // The volume column therefore does the fading: the last row plays at a third, 16 for
              // a note at 48. When the fade falls on the row after the note, the ordinary slide
              // below handles it.
              if (r == fadeRow) x.volume = n.volume / 3;
              continue;
            }
            if (r == fadeRow) {
              // K goes on with the vibrato while it lowers the volume, so the wobble does not stop
              // before the note does.
              x.effect = n.vibrato ? kEffectK : kEffectD;
              x.param = fadeParam(n.volume);
            } else if (r > n.start && x.effect == 0) {
              // The slide's second row: a parameter of 0 goes on at the rate already given, so a
              // slide has two rows to arrive.
              if (n.slide && r == n.start + 1) x.effect = kEffectG, x.param = 0;
              else if (n.vibrato) x.effect = kEffectH, x.param = r == n.start + 1 ? p.vibrato : 0;
            }
          }
        }
      }
      // The next section fades every channel of the part on its first row
      // when it has no note there (a note from before may still ring).
      if (p.kind != PartKind::Echo) {
        for (int ch : p.channels) {
          S3mEvent& e = at(0, ch);
          // 255 is an event without a note. At speed 6, 14 a tick takes away 70, enough to silence
          // even volume 64 in that row.
          if (e.note == 255 && e.effect == 0) e.effect = kEffectD, e.param = 14;
        }
      }
    }
    // A section that ends in a rest on purpose says so in the module: S00
    // (no effect in a player) on the first row of its last bar, so that a
    // measure of the music can tell the rest from a drop-out.
    if (s.rest) {
      const int restRow = rows - kBarSteps;
      bool marked = false;
      // Tries the control channel first and then the others in turn, wrapping round, and marks
      // just one of them.
      for (int ch = control; !marked && ch < control + channels_; ++ch) {
        S3mEvent& e = at(restRow, ch % channels_);
        if (e.effect == 0) e.effect = kEffectS, e.param = 0, marked = true;
      }
      if (!marked) return Fail("section " + s.name + ": no free effect to mark its rest");
    }
    // Tempo at each section's start when the tune changes it. The song's
    // first section, played once before the loop at the header's tempo,
    // needs none: its first row carries every channel's pan.
    const bool openingOnly = int(si) == sectionIndexOfForm[0] && loopSection > 0 &&
                             std::count(sectionIndexOfForm.begin(), sectionIndexOfForm.end(), int(si)) == 1;
    if (tempoChanges_ && openingOnly && s.tempo && s.tempo != tempo_)
      return Fail("section " + s.name + ": the first section plays at the tune's tempo (set it with 'tempo')");
    // Without an opening section that plays once, the song's first row would need both the tempo
    // and the pan in the control channel's one effect column.
    if (tempoChanges_ && int(si) == sectionIndexOfForm[0] && !openingOnly)
      return Fail("a tune that changes tempo opens with a section of its own before the loop (@)");
    // Sections without a tempo are marked too, or they would go on at the tempo of whichever
    // section came before them.
    if (tempoChanges_ && !openingOnly) {
      S3mEvent& e = at(0, control);
      e.effect = kEffectT;
      e.param = s.tempo ? s.tempo : tempo_;
    }
    firstPattern[s.name] = int(song.patterns.size());
    for (S3mPattern& pat : pats) song.patterns.push_back(std::move(pat));
  }
  int row = 0;
  for (size_t f = 0; f < form_.size(); ++f) {
    const SectionText& s = sections_[size_t(sectionIndexOfForm[f])];
    // The jump counts entries of the order list, not sections: after an opening of eight bars, two
    // patterns, the loop starts at order 2.
    if (int(f) == loopSection) out_->loopOrder = int(song.order.size());
    // Rows counted from the song's start, with the end exclusive; the rest is the section's last
    // bar.
    if (s.rest) out_->rests.push_back({row + (s.bars - 1) * kBarSteps, row + s.bars * kBarSteps});
    for (int p = 0; p < s.bars / 4; ++p) song.order.push_back(firstPattern[s.name] + p);
    row += s.bars * kBarSteps;
  }
  // The jump back on the last row of the last pattern.
  S3mPattern& last = song.patterns[size_t(song.order.back())];
  S3mEvent& jump = last.rows[kRows - 1][size_t(control)];
  // A drum hit with a roll on the last step is what can take this column.
  if (jump.effect != 0 && jump.effect != kEffectB) return Fail("the last row's drums carry an effect; the jump needs it");
  if (jump.effect == kEffectB && jump.param != out_->loopOrder)
    return Fail("a section ending the form is used elsewhere with another jump");
  jump.effect = kEffectB;
  jump.param = out_->loopOrder;
  // The jump is stored in the pattern itself, so it would fire wherever that pattern plays. A form
  // such as "a b a" is refused for this reason.
  for (size_t i = 0; i + 1 < song.order.size(); ++i)
    if (song.order[i] == song.order.back())
      return Fail("the form's last section is played elsewhere too; give it a section of its own");
  // Every channel takes its pan on the song's first row.
  S3mPattern& first = song.patterns[size_t(song.order.front())];
  // The song starts at the header's tempo, so a first section at that
  // tempo needs no mark of its own when nothing comes back to it (it plays
  // once and the loop starts later): its first row is then free for pans.
  S3mEvent& firstTempo = first.rows[0][size_t(control)];
  if (firstTempo.effect == kEffectT && firstTempo.param == song.tempo && out_->loopOrder != 0 &&
      std::count(song.order.begin(), song.order.end(), song.order.front()) == 1)
    firstTempo.effect = 0, firstTempo.param = 0;
  for (const Part& p : parts_) {
    for (int ch : p.channels) {
      S3mEvent& e = first.rows[0][size_t(ch)];
      // A fade may be replaced here: nothing sounds before the song's first row, and sections that
      // lead into the loop let no note ring on. A roll, a retrigger or a pan on the first note
      // itself keeps the column and fails.
      if (e.effect == 0 || e.effect == kEffectD) {
        // A channel that is empty on the first row gets a C-4 at volume 0 to go with its pan, so
        // nothing is heard.
        if (e.note == 255) {
          e.note = 4 * 16;
          e.instrument = p.kind == PartKind::Drums ? p.hits.begin()->second.sound : p.sound;
          e.volume = 0;
        }
        e.effect = kEffectS;
        e.param = 0x80 | p.pan;
      } else {
        return Fail("the first row of " + p.name + " needs its effect for the pan");
      }
    }
  }
  // Range: above octave 6 the game's periods lose their tuning.
  for (const S3mPattern& pat : song.patterns)
    for (const auto& r : pat.rows)
      for (const S3mEvent& e : r) {
        // Events without a note or without an instrument are passed over, as the rate depends on
        // the instrument's sample.
        if (e.note >= 254 || e.instrument < 1) continue;
        if ((e.note >> 4) > 6) return Fail("a note above octave 6 of its instrument");
        const double rate = song.samples[size_t(e.instrument - 1)].c2spd *
                            std::pow(2.0, ((e.note >> 4) * 12 + (e.note & 15) - 48) / 12.0);
        // At kToneC2Spd, G#-6 asks for about 212,600 Hz and passes, while A-6 would need about
        // 225,300 and fails.
        if (rate > kFastestSampleRate) return Fail("a note too high for its instrument");
      }
  return true;
}

// Reads the whole text before judging lengths, since a part may continue on later lines. The
// header comes first, and once a section is open each line belongs to it until the next "section"
// or the "form" line.
bool Compiler::Run(const std::string& text) {
  std::istringstream in(text);
  SectionText* section = nullptr;
  std::string raw;
  while (std::getline(in, raw)) {
    ++line_;
    // A comment begins with '#' at the line's start or after a blank (a
    // '#' after a letter is a sharp: f#4, F#m).
    size_t hash = 0;
    while (hash < raw.size() && !(raw[hash] == '#' && (hash == 0 || raw[hash - 1] == ' ' || raw[hash - 1] == '\t')))
      ++hash;
    std::string l = raw.substr(0, hash);
    const std::vector<std::string> w = Words(l);
    if (w.empty()) continue;
    if (w[0] == "section") {
      if (w.size() < 2) return Fail("a section has a name");
      for (const SectionText& s : sections_)
        if (s.name == w[1]) return Fail("section " + w[1] + " twice");
      SectionText s;
      s.name = w[1];
      s.line = line_;
      const std::map<std::string, std::string> o = Options(w, 2);
      for (const auto& [k, v] : o) {
        // A tempo out of range misses this condition and is reported as unreadable by the last
        // branch.
        if (k == "tempo" && Number(v) && *Number(v) >= 32 && *Number(v) <= 255) {
          s.tempo = *Number(v);
          tempoChanges_ = true;
        } else if (k == "rest") {
          s.rest = true;
        } else {
          return Fail("section " + w[1] + ": cannot read " + k);
        }
      }
      sections_.push_back(s);
      // Adding a section may move the earlier ones in memory, so the pointer is taken again after
      // each addition.
      section = &sections_.back();
      continue;
    }
    if (!section) {
      if (!Header(w)) return false;
      continue;
    }
    const size_t bar = l.find('|');
    // With bar lines the music begins at the first '|'; without them it is what follows the first
    // word, as in "on" or "chords v40".
    const std::string rest = bar == std::string::npos ? l.substr(l.find(w[0]) + w[0].size()) : l.substr(bar);
    if (w[0] == "chords") {
      if (!ChordLine(*section, rest)) return false;
    } else if (w[0] == "form") {
      if (!Header(w)) return false;
      // Closes the section, so that the lines after the form are read as header lines again.
      section = nullptr;
    } else {
      if (!PartLine(*section, w[0], rest)) return false;
    }
  }
  if (tonic_ < 0) return Fail("no key");
  if (out_->entry.empty() || out_->file.empty()) return Fail("no entry or file");
  if (sections_.empty() || form_.empty()) return Fail("no sections or no form");
  // Without a mark the whole form repeats.
  if (loop_ < 0) loop_ = 0;
  for (SectionText& s : sections_) {
    line_ = s.line;
    int bars = 0;
    // Only the chord line and parts with written music are counted; echo and chord parts take
    // their length from the section.
    for (const auto& [part, n] : s.partBars) bars = std::max(bars, n);
    if (bars == 0 || bars % 4) return Fail("section " + s.name + " is " + std::to_string(bars) + " bars; make it four, eight, ...");
    for (const auto& [part, n] : s.partBars)
      if (n != bars) return Fail("section " + s.name + ": " + part + " has " + std::to_string(n) + " bars of " + std::to_string(bars));
    s.bars = bars;
    // With a chord at step 0, each step of the section has one, so ChordAt finds a chord wherever
    // Check asks.
    if (s.chords.empty() || s.chords.front().first != 0) return Fail("section " + s.name + " needs its chords from its first bar");
  }
  // What follows concerns the whole tune; Write sets the line again for each section it works on.
  line_ = 0;
  if (!Check()) return false;
  return Write();
}

}  // namespace

bool CompileTune(const std::string& text, const std::string& name, CompiledTune* out, std::string* error) {
  *out = CompiledTune{};
  // The result is cleared first, so nothing of an earlier tune remains in it. After a failure it
  // may be partly filled, and only the error text is meant to be used.
  Compiler c(name, out, error);
  return c.Run(text);
}

// One line for each finding, fatal or not, in the order Check met them: by section, then part,
// then note.
std::string FindingsReport(const std::vector<NoteFinding>& findings) {
  std::string r;
  for (const NoteFinding& f : findings) r += (f.fails ? "  FAIL " : "  note ") + f.where + ": " + f.what + "\n";
  return r;
}

}  // namespace zmx::gen
