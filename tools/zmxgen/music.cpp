// The music: reads the score (data/music), synthesises its instruments and
// writes the S3M module. The score notation is described in tools/README.md.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "assets.h"
#include "s3m.h"

namespace zmx::gen {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kMiddleC = 261.6255653;

// ---- instruments ----

// Scales a sample to full scale: how loud an instrument plays is set by its
// volume in the score.
std::vector<int16_t> ToPcm(const std::vector<double>& s, double peak = 1.0) {
  double m = 1e-9;
  for (double v : s) m = std::max(m, std::fabs(v));
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(s[i] / m * peak * 32767));
  return out;
}

// A looped tone: `cycles` periods of 64 samples of wave a, plus cycles + 1
// periods of wave b over the same length (a slow chorus beat that still
// loops seamlessly), softened by a one-pole low-pass run to its steady state.
S3mSample LoopedTone(const std::string& name, int cycles, double mixB, double lp,
                     double (*waveA)(double), double (*waveB)(double)) {
  const int n = 64 * cycles;
  std::vector<double> raw(static_cast<size_t>(n)), s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double pa = std::fmod(double(i) / 64.0, 1.0), pb = std::fmod(double(i) * (cycles + 1) / double(n), 1.0);
    raw[size_t(i)] = waveA(pa) * (1 - mixB) + waveB(pb) * mixB;
  }
  double y = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      y += lp * (raw[size_t(i)] - y);
      s[size_t(i)] = y;
    }
  }
  double mean = 0;
  for (double v : s) mean += v / n;
  for (double& v : s) v -= mean;
  S3mSample smp;
  smp.name = name;
  smp.data = ToPcm(s);
  smp.loopBegin = 0;
  smp.c2spd = int(std::lround(64 * kMiddleC));
  return smp;
}

double Saw(double p) { return 2 * p - 1; }
double Square(double p) { return p < 0.5 ? 0.8 : -0.8; }
double Pulse25(double p) { return p < 0.25 ? 0.8 : -0.5; }
double Triangle(double p) { return p < 0.5 ? 4 * p - 1 : 3 - 4 * p; }
double SineOct(double p) { return 0.7 * std::sin(kTau * p) + 0.3 * std::sin(2 * kTau * p); }

// A one-shot sample synthesised at `rate`; `f0` is the pitch it holds (0 for
// drums, which play at their own rate on C-4).
S3mSample OneShot(const std::string& name, int rate, double f0, std::vector<double> s) {
  S3mSample smp;
  smp.name = name;
  size_t fade = size_t(rate / 200);
  for (size_t i = 0; i < fade && i < s.size(); ++i) s[s.size() - 1 - i] *= double(i) / double(fade);
  smp.data = ToPcm(s);
  smp.c2spd = f0 > 0 ? int(std::lround(rate * kMiddleC / f0)) : rate;
  return smp;
}

uint32_t g_noise = 1;
double NoiseSample() {
  g_noise = g_noise * 1664525u + 1013904223u;
  return double(g_noise >> 8) / double(1u << 23) - 1.0;
}

S3mSample Synth(const std::string& name, const std::string& recipe, std::string* error) {
  g_noise = 0x1234567u;
  if (recipe == "lead") return LoopedTone(name, 128, 0.45, 0.35, Saw, Pulse25);
  if (recipe == "bass") return LoopedTone(name, 32, 0.4, 0.25, Triangle, Square);
  if (recipe == "pad") return LoopedTone(name, 128, 0.5, 0.5, Triangle, SineOct);
  if (recipe == "bell") {
    const int rate = 33488;
    const double f = 2 * kMiddleC;
    std::vector<double> s(size_t(rate * 1.4));
    for (size_t i = 0; i < s.size(); ++i) {
      double t = double(i) / rate;
      double mod = 2.2 * std::exp(-t * 5) * std::sin(kTau * f * 3.5 * t);
      s[i] = std::sin(kTau * f * t + mod) * std::exp(-t * 3) * std::min(1.0, t / 0.002);
    }
    return OneShot(name, rate, f, std::move(s));
  }
  if (recipe == "kick") {
    const int rate = 22050;
    std::vector<double> s(size_t(rate * 0.32));
    double ph = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      double t = double(i) / rate;
      ph += kTau * (45 + 120 * std::exp(-t * 30)) / rate;
      s[i] = std::tanh(2.2 * std::sin(ph) * std::exp(-t * 9)) + 0.3 * NoiseSample() * std::exp(-t * 200);
    }
    return OneShot(name, rate, 0, std::move(s));
  }
  if (recipe == "snare") {
    const int rate = 22050;
    std::vector<double> s(size_t(rate * 0.22));
    double lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      double t = double(i) / rate;
      double n = NoiseSample();
      lp += 0.5 * (n - lp);
      s[i] = (n - 0.5 * lp) * std::exp(-t * 16) * 0.8 + std::sin(kTau * 185 * t) * std::exp(-t * 28) * 0.7;
    }
    return OneShot(name, rate, 0, std::move(s));
  }
  if (recipe == "hat") {
    const int rate = 22050;
    std::vector<double> s(size_t(rate * 0.09));
    double prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      double t = double(i) / rate;
      double n = NoiseSample();
      s[i] = (n - prev) * std::exp(-t * 55);  // high-passed noise
      prev = n;
    }
    return OneShot(name, rate, 0, std::move(s));
  }
  *error = "unknown instrument recipe '" + recipe + "'";
  return {};
}

// ---- score ----

// "C5", "C#5", "Db4" -> octave * 16 + semitone.
int ParseNote(const std::string& t) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return -1;
  int semi = base[t[0] - 'A'];
  size_t i = 1;
  if (t[i] == '#') semi++, i++;
  else if (t[i] == 'b') semi--, i++;
  if (i + 1 != t.size() || t[i] < '0' || t[i] > '9') return -1;
  int oct = t[i] - '0';
  if (semi < 0) semi += 12, oct--;
  if (semi > 11) semi -= 12, oct++;
  if (oct < 0 || oct > 9) return -1;
  return oct * 16 + semi;
}
int Transpose(int note, int semis) {
  int abs = (note >> 4) * 12 + (note & 15) + semis;
  return (abs / 12) * 16 + abs % 12;
}

struct Score {
  std::string title = "Zumbrix";
  int speed = 6, tempo = 125;
  std::map<std::string, int> instruments;  // name -> 1-based number
  std::vector<S3mSample> samples;
  std::map<std::string, int> channels;     // name -> index
  std::vector<int> pans;
  std::map<std::string, int> patternIndex;
  std::vector<S3mPattern> patterns;
  std::vector<std::string> order;
  int loop = 0;
};

class ScoreReader {
 public:
  bool Read(const std::filesystem::path& file, Score& score, std::string* error);

 private:
  bool Fail(const std::string& msg) {
    *error_ = file_ + " line " + std::to_string(line_) + ": " + msg;
    return false;
  }
  bool Channel(const std::string& n, int* c) {
    auto it = score_->channels.find(n);
    if (it == score_->channels.end()) return Fail("unknown channel '" + n + "'");
    *c = it->second;
    return true;
  }
  bool Instrument(const std::string& n, int* i) {
    auto it = score_->instruments.find(n);
    if (it == score_->instruments.end()) return Fail("unknown instrument '" + n + "'");
    *i = it->second;
    return true;
  }
  // NOTE/LEN or -/LEN; advances the channel's row cursor.
  bool Place(int ch, int ins, const std::string& tok, std::vector<int>& cursor, int volume = -1) {
    size_t slash = tok.find('/');
    if (slash == std::string::npos) return Fail("expected NOTE/LENGTH, got '" + tok + "'");
    int len = std::atoi(tok.c_str() + slash + 1);
    if (len <= 0) return Fail("bad length in '" + tok + "'");
    std::string what = tok.substr(0, slash);
    int& row = cursor[size_t(ch)];
    if (row + len > 64) return Fail("channel runs past row 64 at '" + tok + "'");
    S3mEvent& e = pat_->rows[size_t(row)][size_t(ch)];
    if (what == "-") {
      e.volume = 0;
    } else {
      int note = ParseNote(what);
      if (note < 0) return Fail("bad note '" + what + "'");
      e.note = note;
      e.instrument = ins;
      if (volume >= 0) e.volume = volume;
    }
    row += len;
    return true;
  }

  Score* score_ = nullptr;
  S3mPattern* pat_ = nullptr;
  std::string file_;
  int line_ = 0;
  std::string* error_ = nullptr;
};

bool ScoreReader::Read(const std::filesystem::path& file, Score& score, std::string* error) {
  score_ = &score;
  error_ = error;
  file_ = file.string();
  std::ifstream in(file);
  if (!in) {
    *error = "cannot open score '" + file_ + "'";
    return false;
  }
  std::vector<int> cursor;
  std::string raw;
  while (std::getline(in, raw)) {
    ++line_;
    // A comment starts at a '#' that begins a word ("G#5" is a note).
    size_t hash = 0;
    while (hash < raw.size() && !(raw[hash] == '#' && (hash == 0 || raw[hash - 1] == ' ' || raw[hash - 1] == '\t'))) ++hash;
    std::string text = raw.substr(0, hash);
    std::istringstream ls(text);
    std::vector<std::string> t;
    for (std::string w; ls >> w;) t.push_back(w);
    if (t.empty()) continue;
    const std::string& k = t[0];
    if (k == "title") {
      score.title = text.substr(text.find("title") + 6);
    } else if (k == "speed" && t.size() == 2) {
      score.speed = std::atoi(t[1].c_str());
    } else if (k == "tempo" && t.size() == 2) {
      score.tempo = std::atoi(t[1].c_str());
    } else if (k == "instrument" && t.size() == 4) {
      std::string err;
      S3mSample s = Synth(t[1], t[2], &err);
      if (!err.empty()) return Fail(err);
      s.volume = std::clamp(std::atoi(t[3].c_str()), 0, 64);
      score.samples.push_back(std::move(s));
      score.instruments[t[1]] = int(score.samples.size());
    } else if (k == "channel" && t.size() == 3) {
      int pan = std::atoi(t[2].c_str());
      if (pan < 0 || pan > 15) return Fail("pan must be 0 to 15");
      score.channels[t[1]] = int(score.pans.size());
      score.pans.push_back(pan);
    } else if (k == "pattern" && t.size() == 2) {
      if (pat_) return Fail("pattern inside a pattern (missing 'end')");
      score.patternIndex[t[1]] = int(score.patterns.size());
      score.patterns.emplace_back();
      pat_ = &score.patterns.back();
      for (auto& row : pat_->rows) row.assign(score.pans.size(), S3mEvent{});
      cursor.assign(score.pans.size(), 0);
    } else if (k == "end") {
      if (!pat_) return Fail("'end' outside a pattern");
      pat_ = nullptr;
    } else if (k == "order") {
      for (size_t i = 1; i < t.size(); ++i) {
        if (!score.patternIndex.count(t[i])) return Fail("order names unknown pattern '" + t[i] + "'");
        score.order.push_back(t[i]);
      }
    } else if (k == "loop" && t.size() == 2) {
      score.loop = std::atoi(t[1].c_str());
    } else if (pat_ && k.back() == ':') {
      // CHANNEL INSTRUMENT [mode]: tokens   (the first token ends with ':' when
      // there is neither instrument nor mode, as for beats)
      return Fail("expected CHANNEL INSTRUMENT: ...");
    } else if (pat_ && t.size() >= 2) {
      // Find the word that ends with ':'.
      size_t colon = 0;
      while (colon < t.size() && t[colon].back() != ':') ++colon;
      if (colon == t.size()) return Fail("expected a ':' after the channel and instrument");
      std::vector<std::string> head(t.begin(), t.begin() + long(colon) + 1);
      head.back().pop_back();
      std::vector<std::string> body(t.begin() + long(colon) + 1, t.end());
      std::string mode = head.size() >= 3 ? head[2] : (head.size() == 2 && head[1] == "beat" ? "beat" : "notes");
      if (mode == "beat") {
        int ch = 0;
        if (!Channel(head[0], &ch)) return false;
        std::string steps;
        for (const std::string& b : body) steps += b;
        if (steps.empty() || 64 % steps.size()) return Fail("beat length must divide 64");
        for (int r = 0; r < 64; ++r) {
          char c = steps[size_t(r) % steps.size()];
          if (c == '.') continue;
          const char* ins = c == 'k' ? "kick" : c == 's' ? "snare" : (c == 'h' || c == 'o') ? "hat" : nullptr;
          if (!ins) return Fail(std::string("beat step '") + c + "' (k, s, h, o or .)");
          int i = 0;
          if (!Instrument(ins, &i)) return false;
          S3mEvent& e = pat_->rows[size_t(r)][size_t(ch)];
          e.note = 4 * 16;  // C-4: the drum's own rate
          e.instrument = i;
          if (c == 'h') e.volume = 36;
        }
        continue;
      }
      int ins = 0;
      if (!Instrument(head[1], &ins)) return false;
      if (mode == "notes") {
        int ch = 0;
        if (!Channel(head[0], &ch)) return false;
        for (const std::string& tok : body) {
          if (!Place(ch, ins, tok, cursor)) return false;
        }
      } else if (mode == "pump") {
        // ROOT/LEN: root and octave above alternating every 2 rows.
        int ch = 0;
        if (!Channel(head[0], &ch)) return false;
        for (const std::string& tok : body) {
          size_t slash = tok.find('/');
          int len = slash == std::string::npos ? 0 : std::atoi(tok.c_str() + slash + 1);
          int root = ParseNote(tok.substr(0, slash));
          if (root < 0 || len <= 0 || len % 2) return Fail("pump wants ROOT/EVEN-LENGTH, got '" + tok + "'");
          for (int k2 = 0; k2 < len / 2; ++k2) {
            int n = k2 % 2 ? Transpose(root, 12) : root;
            int& row = cursor[size_t(ch)];
            if (row + 2 > 64) return Fail("channel runs past row 64");
            S3mEvent& e = pat_->rows[size_t(row)][size_t(ch)];
            e.note = n;
            e.instrument = ins;
            e.volume = k2 % 2 ? 44 : 60;
            row += 2;
          }
        }
      } else if (mode == "chords") {
        // CHANNEL,CHANNEL,CHANNEL pad chords: Am/16 F/16 ...
        std::vector<int> chs;
        std::stringstream cs(head[0]);
        for (std::string n; std::getline(cs, n, ',');) {
          int ch = 0;
          if (!Channel(n, &ch)) return false;
          chs.push_back(ch);
        }
        if (chs.size() != 3) return Fail("chords need three channels");
        for (const std::string& tok : body) {
          size_t slash = tok.find('/');
          if (slash == std::string::npos) return Fail("expected CHORD/LENGTH");
          std::string name = tok.substr(0, slash);
          bool minor = name.size() > 1 && name.back() == 'm';
          if (minor) name.pop_back();
          int root = ParseNote(name + "4");
          if (root < 0) return Fail("bad chord '" + tok + "'");
          if ((root & 15) > 7) root = Transpose(root, -12);  // keep the voicing near middle C
          const int iv[3] = {0, minor ? 3 : 4, 7};
          for (int v = 0; v < 3; ++v) {
            std::string len = tok.substr(slash);
            int n = Transpose(root, iv[v]);
            int& row = cursor[size_t(chs[size_t(v)])];
            if (row + std::atoi(len.c_str() + 1) > 64) return Fail("chords run past row 64");
            S3mEvent& e = pat_->rows[size_t(row)][size_t(chs[size_t(v)])];
            e.note = n;
            e.instrument = ins;
            row += std::atoi(len.c_str() + 1);
          }
        }
      } else if (mode == "echo") {
        // CHANNEL INSTRUMENT echo: SOURCE DELAY VOLUME
        int ch = 0, src = 0;
        if (body.size() != 3 || !Channel(head[0], &ch) || !Channel(body[0], &src)) {
          return error_->empty() ? Fail("echo wants SOURCE DELAY VOLUME") : false;
        }
        int delay = std::atoi(body[1].c_str()), vol = std::atoi(body[2].c_str());
        for (int r = 0; r < 64; ++r) {
          const S3mEvent& from = pat_->rows[size_t(r)][size_t(src)];
          if (r + delay >= 64 || from.empty()) continue;
          S3mEvent& e = pat_->rows[size_t(r + delay)][size_t(ch)];
          if (from.note != 255) {
            e.note = from.note;
            e.instrument = ins;
            e.volume = vol;
          } else if (from.volume == 0) {
            e.volume = 0;
          }
        }
      } else {
        return Fail("unknown mode '" + mode + "'");
      }
    } else {
      return Fail("cannot read '" + text + "'");
    }
  }
  if (pat_) return Fail("pattern without 'end'");
  if (score.order.empty()) return Fail("no order");
  if (score.loop < 0 || score.loop >= int(score.order.size())) return Fail("loop target outside the order");
  // Every row must fit the mixer's chunk of 15,000 frames at 44.1 kHz.
  if (score.speed <= 0 || score.tempo <= 0 || score.speed * 2.5 / score.tempo * 44100 >= 15000) {
    return Fail("speed and tempo give rows too long for the mixer");
  }
  return true;
}

}  // namespace

bool MakeMusic(AssetWriter& out, const std::filesystem::path& scoreFile, std::string* error) {
  Score score;
  ScoreReader reader;
  if (!reader.Read(scoreFile, score, error)) return false;
  S3mSong song;
  song.title = score.title;
  song.speed = score.speed;
  song.tempo = score.tempo;
  song.channelPan = score.pans;
  song.samples = score.samples;
  song.patterns = score.patterns;
  for (const std::string& n : score.order) song.order.push_back(score.patternIndex[n]);
  // The last pattern of the order gets a copy that jumps back to the loop
  // point on its last row, so the tune repeats without a pause.
  S3mPattern last = song.patterns[size_t(song.order.back())];
  S3mEvent& jump = last.rows[63][0];
  jump.effect = 2;  // B
  jump.param = score.loop;
  song.patterns.push_back(last);
  song.order.back() = int(song.patterns.size()) - 1;
  tools::Bytes data = WriteS3m(song);
  out.File("music", "music", "zumbrix.s3m", data, {});
  return true;
}

}  // namespace zmx::gen
