// zmxgen's tune compiler and note check, run as the build runs them
// (`zmxgen tune FILE OUT`) on small tunes written for each case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TuneRun {
  int status = -1;
  std::string output;  // stdout and stderr
  std::string module;  // the S3M written, when it compiled
};

// A tune in A minor whose one section is four bars of the given chords
// and lead (each a line of four bars), with a kick on every downbeat.
std::string Tune(const std::string& chords, const std::string& lead, const std::string& drums = "k...............") {
  return "title Test\nentry music_test\nfile test.s3m\nkey a minor\ntempo 120\n"
         "sound lead lead\nsound kick kick length=200\n"
         "part lead lead voices=2\npart drums drums\nhit drums k kick 50\n"
         "section a\nchords " + chords + "\nlead " + lead + "\ndrums | " + drums + " | " + drums + " | " + drums +
         " | " + drums + " |\nform @a\n";
}

std::string WithForm(std::string text, const std::string& form) {
  return text.replace(text.find("form @a"), 7, form);
}

TuneRun Compile(const std::string& text) {
  const fs::path dir = fs::temp_directory_path() / ("zmx_tune_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "t.tune") << text;
  const std::string cmd = std::string(ZMXGEN_BINARY) + " tune " + (dir / "t.tune").string() + " " +
                          (dir / "t.s3m").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  TuneRun r;
  r.status = std::system(cmd.c_str());
  std::ifstream in(dir / "out.txt");
  r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (r.status == 0 && !fs::exists(dir / "t.s3m")) r.status = -2;
  if (r.status == 0) {
    std::ifstream m(dir / "t.s3m", std::ios::binary);
    r.module.assign(std::istreambuf_iterator<char>(m), std::istreambuf_iterator<char>());
  }
  fs::remove_all(dir);
  return r;
}

// Notes against the chord: reported always, failing only when a quarter
// note or longer that does not step to a chord tone.
TEST(ZmxgenTune, NotesAgainstTheChordAreReportedAndLongUnresolvedOnesFail) {
  struct Case {
    const char* what;
    const char* chords;
    const char* lead;
    bool passes;
    const char* report;  // a line the report must hold ("" none)
  } cases[] = {
      {"chord tones only", "| Am | F | C | G |", "| a4:16 | a4:16 | g4:16 | g4:16 |", true, ""},
      {"a short passing note", "| Am | F | C | G |", "| a4:4 b4:2 c5:10 | a4:16 | g4:16 | g4:16 |", true,
       "note a bar 1 step 5 lead b4 over Am: a semitone from a chord tone"},
      {"a long semitone clash that steps to a chord tone", "| Am | F | C | G |",
       "| b4:8 a4:8 | a4:16 | g4:16 | g4:16 |", true, "note a bar 1 step 1 lead b4 over Am"},
      {"a long semitone clash that leaps away", "| Am | F | C | G |", "| b4:8 e4:8 | a4:16 | g4:16 | g4:16 |",
       false, "FAIL a bar 1 step 1 lead b4 over Am: a semitone from a chord tone"},
      {"out of key and held", "| Am | F | C | G |", "| a4:8 d#5:8 | a4:16 | g4:16 | g4:16 |", false,
       "FAIL a bar 1 step 9 lead eb5 over Am: out of key"},
      {"the natural seventh over the major dominant", "| Am | F | Dm | E |", "| a4:16 | a4:16 | a4:16 | g4:8 e4:8 |",
       false, "FAIL a bar 4 step 1 lead g4 over E: a semitone from a chord tone, the minor seventh against the major "
              "fifth chord"},
      {"a held note the next chord clashes with", "| Am | Am | F | G |", "| a4:16 | e4:16 | e4:8 c5:8 | b4:16 |", false,
       "FAIL a bar 3 step 1 lead e4 over F: a semitone from a chord tone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TuneRun r = Compile(Tune(c.chords, c.lead));
    EXPECT_EQ(r.status == 0, c.passes) << r.output;
    EXPECT_NE(r.output.find(c.report), std::string::npos) << r.output;
  }
}

// The effects on row `row` of pattern `pattern` of an S3M module, as
// channel -> (command, parameter).
std::map<int, std::pair<int, int>> RowEffects(const std::string& m, int pattern, int row) {
  const auto u8 = [&](size_t at) { return at < m.size() ? int(static_cast<unsigned char>(m[at])) : 0; };
  const auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
  const size_t orders = size_t(u16(0x20)), instruments = size_t(u16(0x22));
  size_t at = size_t(u16(0x60 + orders + 2 * instruments + 2 * size_t(pattern))) * 16 + 2;
  std::map<int, std::pair<int, int>> out;
  for (int r = 0; r <= row && at < m.size();) {
    const int what = u8(at++);
    if (what == 0) {
      ++r;
      continue;
    }
    if (what & 32) at += 2;
    if (what & 64) at += 1;
    if (what & 128) {
      if (r == row) out[what & 31] = {u8(at), u8(at + 1)};
      at += 2;
    }
  }
  return out;
}

// A section may play at a tempo of its own: its first row sets it, and the
// section after it sets the tune's tempo back. The opening section, played
// once before the loop, starts at the header's tempo and keeps its first
// row for the channels' pan.
TEST(ZmxgenTune, ASectionAtATempoOfItsOwnSetsItAndTheNextSetsItBack) {
  const std::string bars = " | a4:16 | a4:16 | g4:16 | g4:16 |\n";
  const std::string kicks = "drums | k............... | k............... | k............... | k............... |\n";
  auto tune = [&](const std::string& aOptions, const std::string& form) {
    std::string t = Tune("| Am | F | C | G |", "| a4:16 | a4:16 | g4:16 | g4:16 |");
    t = t.substr(0, t.find("section a")) + "section a " + aOptions + "\nchords | Am | F | C | G |\nlead" + bars + kicks;
    for (const char* s : {"section b tempo=140\n", "section c\n"})
      t += std::string(s) + "chords | Am | F | C | G |\nlead" + bars + kicks;
    return t + form + "\n";
  };
  const TuneRun r = Compile(tune("", "form a @b c"));
  ASSERT_EQ(r.status, 0) << r.output;
  constexpr int kTempo = 20, kSpecial = 19;  // T and S
  // Patterns in the order the sections are written: a, b, c. The drums
  // (channel 2, after the lead's two) carry the tempo.
  EXPECT_EQ(RowEffects(r.module, 0, 0).at(2).first, kSpecial) << "the opening's first row pans the drums";
  EXPECT_EQ(RowEffects(r.module, 1, 0).at(2), std::make_pair(kTempo, 140));
  EXPECT_EQ(RowEffects(r.module, 2, 0).at(2), std::make_pair(kTempo, 120));

  struct Case {
    std::string aOptions, form;
    const char* message;
  } faults[] = {
      {"", "form @a b c", "a tune that changes tempo opens with a section of its own before the loop (@)"},
      // An opening at a tempo of its own reaches the loop at that tempo, which
      // the form's end at the tune's tempo cannot join.
      {"tempo=100", "form a @b c", "the loop would not join"},
  };
  for (const Case& c : faults) {
    const TuneRun f = Compile(tune(c.aOptions, c.form));
    EXPECT_NE(f.status, 0) << c.message;
    EXPECT_NE(f.output.find(c.message), std::string::npos) << f.output;
  }
}

// A section may change the tempo. The first section's first row has no
// room for a tempo mark beside the pans; the song's header tempo makes the
// mark needless there unless the loop comes back to that section. A tempo
// holds from a section's second row, so the loop joins only if the form
// ends at the tempo it first reaches the loop at.
TEST(ZmxgenTune, ASectionMayChangeTheTempo) {
  const auto text = [](const std::string& introTempo, const std::string& form) {
    std::string t = "title Test\nentry music_test\nfile test.s3m\nkey a minor\ntempo 120\n"
                    "sound lead lead\nsound kick kick length=200\n"
                    "part lead lead voices=2\npart drums drums\nhit drums k kick 50\n";
    for (const std::string& s : {"intro" + introTempo, std::string("fast tempo=140"), std::string("outro")})
      t += "section " + s + "\nchords | Am | F | C | G |\nlead | a4:16 | a4:16 | g4:16 | g4:16 |\n"
           "drums | k............... | k............... | k............... | k............... |\n";
    return t + "form " + form + "\n";
  };
  const std::string pan = "a tune that changes tempo opens with a section of its own before the loop (@)";
  const std::string join = "the loop would not join";
  struct Case {
    const char* what;
    std::string text;
    std::string failure;  // "" when it compiles
  } cases[] = {
      {"an intro at the tune's tempo, a faster part, back for the end", text("", "intro @fast outro"), ""},
      {"an intro that names the tune's tempo itself", text(" tempo=120", "intro @fast outro"), ""},
      {"a loop back to the intro", text("", "@intro fast outro"), pan},
      {"a form that ends at the faster tempo", text("", "intro @outro fast"), join},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TuneRun r = Compile(c.text);
    EXPECT_EQ(r.status == 0, c.failure.empty()) << r.output;
    if (!c.failure.empty()) {
      EXPECT_NE(r.output.find(c.failure), std::string::npos) << r.output;
    }
  }
}

// Text the compiler cannot make a tune of: a clear message with the line.
TEST(ZmxgenTune, FaultsInTheTextAreNamed) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {Tune("| Am | F | C | G |", "| a4:16 | a4:15 | g4:16 | g4:16 |"), "bar 2 of lead is 15 steps, not 16"},
      {Tune("| Am | F | C | G |", "| a4:16 | a4:16 | g4:16 |"), "lead has 3 bars of 4"},
      {Tune("| Am | F | C | Q |", "| a4:16 | a4:16 | g4:16 | g4:16 |"), "unknown chord Q"},
      {Tune("| Am | F | C | G |", "| a4:16 | h4:16 | g4:16 | g4:16 |"), "cannot read note 'h4:16'"},
      {Tune("| Am | F | C | G |", "| a4:16 | a4:16 | g4:16 | g4:16 |", "kk.............."),
       "the k of drums at bar 1 step 1 still rings when the next hit comes"},
      {WithForm(Tune("| Am | F | C | G |", "| a4:16 | a4:16 | g4:16 | g4:16 |"), "form @a b"),
       "the form names no section b"},
      // Drum lengths and pitches the synthesiser cannot make.
      {[] {
         std::string t = Tune("| Am | F | C | G |", "| a4:16 | a4:16 | g4:16 | g4:16 |");
         return t.replace(t.find("length=200"), 10, "length=-5");
       }(),
       "sound kick: at least 10 ms"},
      {[] {
         std::string t = Tune("| Am | F | C | G |", "| a4:16 | a4:16 | g4:16 | g4:16 |");
         return t.replace(t.find("length=200"), 10, "length=200 pitch=0");
       }(),
       "sound kick: a pitch from 25 to 400 percent"},
  };
  for (const Case& c : cases) {
    const TuneRun r = Compile(c.text);
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

}  // namespace
