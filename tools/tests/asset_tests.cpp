// Tests of the generated asset set: the archive the build puts beside the
// game, the level file, the help text, the sounds and the music module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive.h"
#include "game_names.h"
#include "picture.h"
#include "wav.h"

namespace fs = std::filesystem;
using namespace zmx::tools;

namespace {

class GeneratedArchive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto a = LoadArchive(ZMX_RESOURCE_DAT);
    ASSERT_TRUE(a) << a.error();
    archive_ = new Archive(std::move(*a));
  }
  static void TearDownTestSuite() {
    delete archive_;
    archive_ = nullptr;
  }
  static Bytes Entry(const std::string& name) {
    const CatalogEntry* e = archive_->Find(name);
    if (!e) return {};
    auto d = archive_->Fetch(*e);
    return d ? *d : Bytes{};
  }
  static std::string Text(const std::string& name) {
    Bytes b = Entry(name);
    return std::string(b.begin(), b.end());
  }
  static Archive* archive_;
};
Archive* GeneratedArchive::archive_ = nullptr;

}  // namespace

TEST_F(GeneratedArchive, EveryEntryReadsAndEveryInterfaceNameIsInItsPack) {
  std::map<std::string, std::set<std::string>> packsOf;
  for (const CatalogEntry& e : archive_->catalog) {
    ASSERT_FALSE(e.comment);
    auto d = archive_->Fetch(e);
    ASSERT_TRUE(d) << d.error();
    if (e.kind == EntryKind::Picture) {
      auto p = DecodeArchivePicture(*d);
      ASSERT_TRUE(p) << e.name << ": " << p.error();
    }
    if (e.kind == EntryKind::Pack) {
      for (const std::string& n : PackListNames(std::string(d->begin(), d->end()))) {
        EXPECT_TRUE(archive_->Find(n)) << e.name << " lists " << n;
        packsOf[Lower(n)].insert(e.name);
      }
    }
  }
  std::vector<NeededName> needed = NeededNames();
  for (NeededName& n : NeededNamesOfLevels(Text("levels"))) needed.push_back(std::move(n));
  for (const NeededName& n : needed) {
    const auto& packs = packsOf[Lower(n.name)];
    EXPECT_TRUE(packs.count("pack_static") || packs.count(n.pack)) << n.name << " is missing for " << n.where;
  }
  // Names built at run time: the fireproof variants of the player pictures
  // and the middle pieces of the blast arms, in every stage pack.
  for (int w = 1; w <= 8; ++w) {
    const std::string pack = "pack_stage" + std::to_string(w);
    std::vector<std::string> names = {"explos_up", "explos_dp", "explos_lp", "explos_rp", "shadow2", "shadow3"};
    for (int p = 1; p <= 4; ++p) {
      for (const char* s : {"_up", "_down", "_left", "_right", "_dead", "_out"}) {
        names.push_back("player" + std::to_string(p) + s + "P");
      }
    }
    for (const std::string& n : names) EXPECT_TRUE(packsOf[Lower(n)].count(pack)) << n << " is missing in " << pack;
  }
  for (const char* p : {"pack_static", "pack_menu", "pack_stage1", "pack_stage8", "pack_goodby", "pack_help",
                        "pack_password", "pack_keyboard", "pack_congratulations"}) {
    EXPECT_TRUE(archive_->Find(p)) << p;
  }
}

TEST_F(GeneratedArchive, PicturesHaveTheFramesTheScreensUse) {
  struct Want {
    const char* name;
    int fw, fh, minFrames, transparency;
  } wants[] = {
      {"zast_mainmenu", 640, 480, 1, 0}, {"menu_items_main", 640, 288, 1, 0},   {"passw_symbols", 16, 32, 61, 1},
      {"big_digits", 16, 24, 11, 1},     {"little_digits", 8, 16, 11, 1},  {"stage_digits", 32, 32, 9, 1},
      {"stage_passw_symbols", 8, 16, 26, 1}, {"game_over_passw_symbols", 16, 24, 26, 1},
      {"little_bonuses", 16, 16, 12, 1}, {"dvig1", 112, 32, 17, 1},        {"dvig2", 112, 32, 17, 1},
      {"keyb_cursor", 96, 48, 2, 1},     {"flag1", 32, 24, 4, 1},          {"flag4", 32, 24, 4, 1},
      {"help_symbols_white", 8, 16, 94, 1}, {"fon_out", 80, 80, 1, 0},     {"congr_fon", 640, 480, 1, 0},
      {"setka", 64, 64, 1, 1},
      // the playfield: backdrop pieces, blocks, shadows, exit
      {"0000_1", 64, 64, 1, 0},          {"0000_8", 64, 64, 1, 0},         {"3_top", 640, 64, 1, 1},
      {"3_bottom", 640, 32, 1, 1},       {"3_left", 64, 384, 1, 1},        {"3_right", 64, 384, 1, 1},
      {"1_1", 32, 32, 5, 1},             {"1_8", 32, 32, 5, 1},            {"2_5", 32, 32, 1, 1},
      {"0001_2", 32, 32, 1, 1},          {"8888_7", 32, 32, 1, 1},         {"wall_shadow_4", 32, 32, 1, 1},
      {"5555", 32, 32, 14, 1},
      // actors: players, bombs, blast, fire, pointers, shield
      {"player1_down", 64, 64, 2, 1},    {"player4_leftP", 64, 64, 2, 1},  {"player2_dead", 64, 64, 4, 1},
      {"player3_deadP", 64, 64, 4, 1},   {"player2_out", 64, 64, 4, 1},    {"bomb", 32, 48, 2, 1},
      {"shadow1", 32, 9, 1, 1},          {"shadow3", 32, 9, 1, 1},         {"explos_0", 32, 32, 6, 1},
      {"explos_u", 32, 32, 6, 1},        {"explos_rp", 32, 32, 6, 1},      {"flame", 32, 32, 4, 1},
      {"pointer", 32, 32, 2, 1},         {"pointer_door", 32, 32, 2, 1},   {"pole1", 128, 128, 2, 1},
      {"pole2", 128, 128, 2, 1},
      // extras: two idle frames and the burning one
      {"6001", 32, 32, 3, 1},            {"6018", 32, 32, 3, 1},
      // enemies: their walking frames, then the death frames that the
      // shrinking shadow counts through (first death frame + 4)
      {"5001", 32, 64, 4 + 5, 1},        {"5003", 32, 64, 8 + 5, 1},       {"5007", 32, 64, 2 + 5, 1},
      {"5019", 32, 64, 8 + 5, 1},        {"5207", 32, 64, 2 + 5, 1},       {"5204", 32, 48, 1, 1},
      // bosses
      {"boss1_left", 48, 48, 1, 1},      {"boss1_seg_up", 40, 40, 2, 1},   {"boss1_hvost_down", 40, 40, 4, 1},
      {"boss1_dead", 48, 48, 4, 1},      {"5201", 64, 64, 4, 1},           {"5203", 64, 64, 4 + 5, 1},
      {"boss3_1_down", 64, 64, 4, 1},    {"boss3_4_down", 64, 64, 4 + 5, 1}, {"5306", 64, 64, 4 + 5, 1},
      {"5404", 64, 64, 4 + 5, 1},
  };
  for (const Want& w : wants) {
    const CatalogEntry* e = archive_->Find(w.name);
    ASSERT_TRUE(e) << w.name;
    auto pic = DecodeArchivePicture(Entry(w.name));
    ASSERT_TRUE(pic) << w.name;
    int fw = std::atoi(Field(e->line, 6).c_str()), fh = std::atoi(Field(e->line, 7).c_str());
    if (!fw) fw = pic->image.width;
    if (!fh) fh = pic->image.height;
    EXPECT_EQ(fw, w.fw) << w.name;
    EXPECT_EQ(fh, w.fh) << w.name;
    EXPECT_GE((pic->image.width / fw) * (pic->image.height / fh), w.minFrames) << w.name;
    EXPECT_EQ(std::atoi(Field(e->line, 3).c_str()), w.transparency) << w.name;
  }
  // Player pictures are one row of frames, so that cutting the frame height
  // to 36 rows in the water world keeps every frame's upper body.
  for (int p = 1; p <= 4; ++p) {
    for (const char* s : {"_up", "_down", "_left", "_right", "_dead", "_out", "_upP", "_deadP"}) {
      std::string name = "player" + std::to_string(p) + s;
      auto pic = DecodeArchivePicture(Entry(name));
      ASSERT_TRUE(pic) << name;
      EXPECT_EQ(pic->image.height, 64) << name;
    }
  }
  // A keyed picture really uses its key, and an opaque one has no key pixels.
  auto pointer = DecodeArchivePicture(Entry("menu_pointer"));
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->image.at(0, 0) & 0xFFFFFFu, 0xFF00FFu);
  auto menu = DecodeArchivePicture(Entry("zast_mainmenu"));
  ASSERT_TRUE(menu);
  size_t keyed = 0;
  for (uint32_t c : menu->image.px) keyed += (c & 0xFFFFFFu) == 0xFF00FFu;
  EXPECT_EQ(keyed, 0u);
}

// The floor tile repeats over the field: the change of colour across its
// edges (from the last column to the first, the last row to the first) does
// not stand out from the changes across the lines inside the tile. Only the
// floor half of each edge is compared: the top-left cell holds the pillar.
TEST_F(GeneratedArchive, FloorTilesRepeatWithoutSeams) {
  auto diff = [](uint32_t a, uint32_t b) {
    return std::abs(ChR(a) - ChR(b)) + std::abs(ChG(a) - ChG(b)) + std::abs(ChB(a) - ChB(b));
  };
  for (int w = 1; w <= 8; ++w) {
    const std::string name = "0000_" + std::to_string(w);
    auto pic = DecodeArchivePicture(Entry(name));
    ASSERT_TRUE(pic) << name;
    const Image& im = pic->image;
    ASSERT_EQ(im.width, 64);
    ASSERT_EQ(im.height, 64);
    // line j lies between column (row) j and j + 1; line 63 is the wrap
    auto across = [&](int j, bool columns) {
      double sum = 0;
      for (int k = 32; k < 64; ++k) {
        sum += columns ? diff(im.at(j, k), im.at((j + 1) % 64, k)) : diff(im.at(k, j), im.at(k, (j + 1) % 64));
      }
      return sum / 32;
    };
    for (bool columns : {true, false}) {
      double inside = 0;
      for (int j = 32; j < 63; ++j) inside = std::max(inside, across(j, columns));
      EXPECT_LE(across(63, columns), 1.25 * inside + 4) << name << (columns ? " left/right" : " top/bottom");
    }
  }
}

TEST_F(GeneratedArchive, LevelFileHasEveryStageAndArenaInTheReadableForm) {
  std::string text = Text("levels");
  ASSERT_FALSE(text.empty());
  ASSERT_TRUE(text.ends_with("\r\n"));  // the reader drops a last line without CR
  // Lines as the game keeps them: cut at ";", trimmed, empty ones dropped.
  std::vector<std::string> lines;
  for (const std::string& raw : SplitCatalogText(text)) {
    std::string l = Trim(raw.substr(0, raw.find(';')));
    if (!l.empty()) lines.push_back(l);
  }
  std::map<std::string, int> seen;
  const std::set<int> bosses = {5101, 5201, 5301, 5305, 5401};
  for (size_t i = 0; i < lines.size(); ++i) {
    char kind = lines[i][0];
    if (kind != '#' && kind != '!') continue;
    // The header's number is field 1 from its second character on.
    std::string head = std::string(1, kind) + std::to_string(std::atoi(Field(lines[i], 1).c_str() + 1));
    ++seen[head];
    size_t nLine = i + (kind == '#' ? 4 : 1);
    ASSERT_LT(nLine, lines.size()) << head;
    int n = std::atoi(lines[nLine].c_str());
    ASSERT_GT(n, 0) << head;
    int bricks = 0, solid = 0, enemies = 0, extras = 0;
    bool boss = false;
    for (int k = 1; k <= n; ++k) {
      const std::string& obj = lines[nLine + size_t(k)];
      int code = std::atoi(Field(obj, 1).c_str()), count = std::atoi(Field(obj, 2).c_str());
      ASSERT_GT(count, 0) << head << ": " << obj;
      if (code == 1) bricks += count;
      else if (code >= 2 && code <= 999) solid += count;
      else if (code >= 5001 && code <= 5019) enemies += count;
      else if (bosses.count(code)) boss = true;
      else if (code >= 6001 && code <= 6018) extras += count;
      else ADD_FAILURE() << head << ": unexpected object code " << code;
    }
    EXPECT_LE(extras, bricks) << head << ": more extras than bricks to hide them";
    EXPECT_LE(bricks + solid + enemies * 2, 150) << head << ": too crowded";  // difficulty 3 doubles enemies
    if (kind == '#') {
      int stage = std::atoi(head.c_str() + 1);
      EXPECT_EQ(boss, stage % 8 == 0) << head;
      if (!boss) {
        EXPECT_GT(enemies, 0) << head;
      }
    }
  }
  for (int s = 1; s <= 64; ++s) EXPECT_EQ(seen["#" + std::to_string(s)], 1) << "stage " << s;
  for (int a = 1; a <= 16; ++a) EXPECT_EQ(seen["!" + std::to_string(a)], 1) << "arena " << a;
}

// The help entry reduced to the help string the way the help screen does it.
std::string ReduceHelp(const std::string& in) {
  std::string out, run, word;
  enum { Start, InText, Word } state = Start;
  bool body = false;
  auto act = [&] {
    if (word == "\\pard") body = true;
    else if (word.rfind("\\cf", 0) == 0) {
      std::string d = word.substr(3, 3);
      if (d.size() == 1) d += ' ';
      out += "#" + d;
    } else if (body && word == "\\par") out += '\r';
    else if (body && (word.rfind("\\'93", 0) == 0 || word.rfind("\\'94", 0) == 0)) out += "\"" + word.substr(4);
    else if (body && word.rfind("\\'", 0) == 0) out += "A";
  };
  for (char c : in) {
    if (c == '\n' || c == '\r' || c == '{' || c == '}') continue;
    if (state == Word) {
      if (c == ' ' || c == '\\') {
        act();
        word.clear();
        if (c == '\\') word = "\\";
        else state = InText, run.clear();
      } else {
        word += c;
      }
    } else if (c == '\\') {
      if (state == InText && body) out += run;
      run.clear();
      state = Word;
      word = "\\";
    } else {
      state = InText;
      run += c;
    }
  }
  return out;
}

TEST_F(GeneratedArchive, HelpTextUsesKnownColoursPicturesAndGlyphs) {
  std::string help = ReduceHelp(Text("help"));
  ASSERT_GT(help.size(), 500u);
  EXPECT_NE(help.find("Walk the maze"), std::string::npos);
  const std::set<int> colours = {3, 4, 7, 8, 18};
  const std::set<int> pictures = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18, 19, 20, 21, 22};
  int column = 0, lines = 1, maxColumn = 0;
  for (size_t i = 0; i < help.size(); ++i) {
    char c = help[i];
    if (c == '\r') {
      ++lines;
      column = 0;
    } else if (c == '#') {
      ASSERT_LT(i + 2, help.size());
      int n = help[i + 1] - '0';
      if (help[i + 2] != ' ' && help[i + 2] != '\r') n = n * 10 + (help[i + 2] - '0');
      EXPECT_TRUE(colours.count(n)) << "colour " << n;
      i += help[i + 2] == '\r' ? 1 : 2;
    } else if (c == '$') {
      ASSERT_LT(i + 2, help.size());
      int n = std::atoi(help.substr(i + 1, 2).c_str());
      EXPECT_TRUE(pictures.count(n)) << "picture code " << n;
      i += 2;
    } else {
      EXPECT_TRUE(c == ' ' || (c >= 33 && c <= 126)) << "no glyph for code " << int(static_cast<unsigned char>(c));
      maxColumn = std::max(maxColumn, ++column);
    }
  }
  EXPECT_LE(4 + 8 * maxColumn, 640) << "a line runs off the screen";
  EXPECT_LE(lines * 12, 1560 + 480) << "more text than the scroll range shows";
}

TEST_F(GeneratedArchive, SoundsAreCleanPcm) {
  for (const char* name : {"explosion", "dead", "bonus", "stuk", "scenemov"}) {
    Bytes w = Entry(name);
    auto info = InspectWav(w);
    ASSERT_TRUE(info) << name << ": " << info.error();
    EXPECT_EQ(info->rate, 44100) << name;
    EXPECT_EQ(info->bits, 16) << name;
    ASSERT_GT(info->frames, 1000u) << name;
    const uint8_t* s = w.data() + 44;
    int peak = 0;
    for (size_t i = 0; i < info->frames; ++i) peak = std::max(peak, std::abs(int(int16_t(GetU16(s + 2 * i)))));
    // -12 dBFS (8231) leaves the headroom for effects that sound at once.
    // How loud each one is against the music is measured by ear, in the
    // running game (Sound.* in the process tests).
    EXPECT_LE(peak, 8231) << name << " leaves too little headroom";
    EXPECT_GT(peak, 1000) << name << " is all but silent";
    EXPECT_LT(std::abs(int(int16_t(GetU16(s)))), 150) << name << " starts with a click";
    EXPECT_LT(std::abs(int(int16_t(GetU16(s + 2 * (info->frames - 1))))), 150) << name << " ends with a click";
  }
}

// The blast is short and leaves the low end to the music: its tail is over
// in 0.6 to 0.8 s, less than a fifth of its energy lies under 100 Hz
// (the music's bass and kick), and it is loudest at its start.
TEST_F(GeneratedArchive, TheBlastIsShortAndLeavesTheBassToTheMusic) {
  Bytes w = Entry("explosion");
  auto info = InspectWav(w);
  ASSERT_TRUE(info) << info.error();
  const double seconds = double(info->frames) / info->rate;
  EXPECT_GE(seconds, 0.6);
  EXPECT_LE(seconds, 0.8);
  std::vector<double> x(info->frames);
  for (size_t i = 0; i < x.size(); ++i) x[i] = int16_t(GetU16(w.data() + 44 + 2 * i));
  double total = 0;
  for (double v : x) total += v * v;
  // Parseval: the energy of the DFT bins under 100 Hz against the whole.
  const size_t n = x.size(), bins = size_t(100.0 * double(n) / info->rate);
  double low = 0;
  for (size_t k = 0; k <= bins; ++k) {
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
      const double a = 2 * M_PI * double(k) * double(i) / double(n);
      re += x[i] * std::cos(a);
      im -= x[i] * std::sin(a);
    }
    low += (k == 0 ? 1 : 2) * (re * re + im * im) / double(n);
  }
  EXPECT_LT(low / total, 0.2) << "the blast covers the music's bass";
  // Punch: the loudest 10 ms lie in its first 50 ms.
  const size_t ten = size_t(info->rate / 100);
  size_t loudestAt = 0;
  double loudest = 0;
  for (size_t at = 0; at + ten <= n; at += ten) {
    double e = 0;
    for (size_t i = at; i < at + ten; ++i) e += x[i] * x[i];
    if (e > loudest) loudest = e, loudestAt = at;
  }
  EXPECT_LT(loudestAt, 5 * ten);
}

// Checks a module's structure: header, instruments, every pattern's 64
// rows, the jump back that loops it, and its length from minSeconds to
// five minutes.
void CheckLoopingS3m(const Bytes& m, double minSeconds);

// The shared theme ("music"), each world's tune (listed by the world's
// stage pack), the menu's (listed by the menu pack) and the battles'.
TEST_F(GeneratedArchive, EveryTuneIsAValidLoopingS3m) {
  struct Tune {
    const char* name;
    const char* pack;
    double minSeconds;
  };
  const Tune tunes[] = {{"music", nullptr, 180},        {"music_meadow", "pack_stage1", 120},
                        {"music_caves", "pack_stage2", 120}, {"music_sea", "pack_stage3", 120},
                        {"music_forest", "pack_stage4", 120}, {"music_temple", "pack_stage5", 120},
                        {"music_factory", "pack_stage6", 120}, {"music_ice", "pack_stage7", 120},
                        {"music_citadel", "pack_stage8", 120}, {"music_menu", "pack_menu", 120},
                        {"music_battle", nullptr, 120}};
  for (const Tune& t : tunes) {
    SCOPED_TRACE(t.name);
    if (t.pack) {
      EXPECT_NE(Text(t.pack).find(std::string("\r\n") + t.name + "\r\n"), std::string::npos) << t.pack;
    }
    CheckLoopingS3m(Entry(t.name), t.minSeconds);
  }
}

void CheckLoopingS3m(const Bytes& m, double minSeconds) {
  ASSERT_GE(m.size(), 0x60u);
  ASSERT_EQ(std::memcmp(&m[0x2C], "SCRM", 4), 0);
  EXPECT_EQ(m[0x1D], 16);
  size_t ordNum = GetU16(&m[0x20]), insNum = GetU16(&m[0x22]), patNum = GetU16(&m[0x24]);
  int speed = m[0x31], tempo = m[0x32];
  ASSERT_GT(speed, 0);
  ASSERT_GT(tempo, 0);
  double rowSeconds = speed * 2.5 / tempo;
  EXPECT_LT(rowSeconds * 44100, 15000) << "a row must fit the mixer's chunk";
  int channels = 0;
  for (int c = 0; c < 32; ++c) channels += m[0x40 + size_t(c)] < 16;
  EXPECT_GE(channels, 6);
  EXPECT_LE(channels, 16);  // a tune written by hand gives a legato part two channels
  ASSERT_LE(0x60 + ordNum + 2 * (insNum + patNum), m.size());
  std::vector<int> order;
  for (size_t i = 0; i < ordNum && m[0x60 + i] != 255; ++i) order.push_back(m[0x60 + i]);
  ASSERT_FALSE(order.empty());
  for (int o : order) ASSERT_LT(size_t(o), patNum);
  for (size_t i = 0; i < insNum; ++i) {
    size_t at = size_t(GetU16(&m[0x60 + ordNum + 2 * i])) * 16;
    ASSERT_LE(at + 80, m.size());
    EXPECT_EQ(m[at], 1);
    EXPECT_EQ(std::memcmp(&m[at + 0x4C], "SCRS", 4), 0);
    size_t data = ((size_t(m[at + 0x0D]) << 16) | GetU16(&m[at + 0x0E])) * 16;
    size_t len = GetU32(&m[at + 0x10]);
    EXPECT_LE(len, 65535u);
    EXPECT_LE(data + len * 2, m.size()) << "instrument " << i;
    if (m[at + 0x1F] & 1) {
      EXPECT_LE(GetU32(&m[at + 0x18]), len);
    }
  }
  // Every pattern decodes to exactly 64 rows inside its packed length; find
  // the jump that makes the song loop.
  int loopTarget = -1;
  std::vector<int> jumpOfPattern(patNum, -1);
  for (size_t k = 0; k < patNum; ++k) {
    size_t at = size_t(GetU16(&m[0x60 + ordNum + 2 * insNum + 2 * k])) * 16;
    ASSERT_LE(at + 2, m.size());
    size_t len = GetU16(&m[at]), p = at + 2;
    ASSERT_LE(at + len, m.size());
    int rows = 0;
    while (rows < 64) {
      ASSERT_LT(p, at + len) << "pattern " << k << " ends early";
      uint8_t w = m[p++];
      if (w == 0) {
        ++rows;
        continue;
      }
      if (w & 32) {
        EXPECT_TRUE(m[p] < 0x9C || m[p] >= 254) << "note byte";
        EXPECT_LE(m[p + 1], insNum);
        p += 2;
      }
      if (w & 64) {
        EXPECT_LE(m[p], 64);
        ++p;
      }
      if (w & 128) {
        if (m[p] == 2) jumpOfPattern[k] = m[p + 1];
        p += 2;
      }
    }
    EXPECT_EQ(p, at + len) << "pattern " << k << " has bytes after row 64";
  }
  loopTarget = jumpOfPattern[size_t(order.back())];
  ASSERT_GE(loopTarget, 0) << "the last pattern must jump back";
  ASSERT_LT(size_t(loopTarget), order.size());
  double seconds = double(order.size() * 64) * rowSeconds;
  EXPECT_GE(seconds, minSeconds);
  EXPECT_LE(seconds, 300.0);
}

TEST(Generator, TwoRunsGiveTheSameArchive) {
  fs::path base = fs::temp_directory_path() / ("zmxgen_test_" + std::to_string(::getpid()));
  fs::remove_all(base);
  for (const char* run : {"a", "b"}) {
    std::string cmd = std::string(ZMXGEN_BINARY) + " " + ZMX_DATA_DIR + " " + (base / run).string() + " && " +
                      ZMXPACK_BINARY + " create " + (base / run).string() + ".dat " + (base / run / "manifest.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  auto a = ReadFile(base / "a.dat"), b = ReadFile(base / "b.dat");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_TRUE(*a == *b);
  auto built = ReadFile(ZMX_RESOURCE_DAT);
  ASSERT_TRUE(built);
  EXPECT_TRUE(*a == *built) << "the archive in the game folder is not current";
  fs::remove_all(base);
}

TEST(Generator, ExtractingAndPackingAgainGivesTheSameArchive) {
  fs::path base = fs::temp_directory_path() / ("zmxpack_rt_" + std::to_string(::getpid()));
  fs::remove_all(base);
  std::string cmd = std::string(ZMXPACK_BINARY) + " extract " + ZMX_RESOURCE_DAT + " " + (base / "x").string() + " && " +
                    ZMXPACK_BINARY + " create " + (base / "again.dat").string() + " " + (base / "x" / "manifest.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  auto again = ReadFile(base / "again.dat"), built = ReadFile(ZMX_RESOURCE_DAT);
  ASSERT_TRUE(again);
  ASSERT_TRUE(built);
  EXPECT_TRUE(*again == *built);
  fs::remove_all(base);
}
