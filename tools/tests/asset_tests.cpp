// Tests of the generated asset set: the archive the build puts beside the
// game, the level file, the help text, the sounds and the music module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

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
  for (const NeededName& n : NeededNames()) {
    if (n.actor) continue;  // playfield actors and tiles come with other asset sets
    const auto& packs = packsOf[Lower(n.name)];
    EXPECT_TRUE(packs.count("pack_static") || packs.count(n.pack)) << n.name << " is missing for " << n.where;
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
    int bricks = 0, enemies = 0, extras = 0;
    bool boss = false;
    for (int k = 1; k <= n; ++k) {
      const std::string& obj = lines[nLine + size_t(k)];
      int code = std::atoi(Field(obj, 1).c_str()), count = std::atoi(Field(obj, 2).c_str());
      ASSERT_GT(count, 0) << head << ": " << obj;
      if (code == 1) bricks += count;
      else if (code >= 5001 && code <= 5019) enemies += count;
      else if (bosses.count(code)) boss = true;
      else if (code >= 6001 && code <= 6018) extras += count;
      else ADD_FAILURE() << head << ": unexpected object code " << code;
    }
    EXPECT_LE(extras, bricks) << head << ": more extras than bricks to hide them";
    EXPECT_LE(bricks + enemies * 2, 150) << head << ": too crowded";  // difficulty 3 doubles enemies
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
    EXPECT_LT(peak, 32000) << name << " clips";
    EXPECT_GT(peak, 16000) << name << " is too quiet";
    EXPECT_LT(std::abs(int(int16_t(GetU16(s)))), 600) << name << " starts with a click";
    EXPECT_LT(std::abs(int(int16_t(GetU16(s + 2 * (info->frames - 1))))), 600) << name << " ends with a click";
  }
}

TEST_F(GeneratedArchive, MusicIsAValidLoopingS3m) {
  Bytes m = Entry("music");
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
  EXPECT_LE(channels, 10);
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
  EXPECT_GE(seconds, 120.0);
  EXPECT_LE(seconds, 180.0);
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
