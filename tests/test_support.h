#pragma once
// Shared fixtures: a temporary game folder, a small archive writer and a
// game started on the headless platform.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/main_form.h"
#include "platform/headless/headless_platform.h"

namespace zmx::test {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zmx-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

inline std::string Deflate(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), 9);
  out.resize(size);
  return out;
}

// Builds an archive: the catalogue text is given with "{offset:N}" and
// "{size:N}" placeholders for entry N of `entries`.
inline std::string BuildArchive(std::string catalog, const std::vector<std::string>& entries,
                                const std::string& header = "Tovrin's resource file") {
  std::string data;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string packed = Deflate(entries[i]);
    auto replace = [&](const std::string& key, const std::string& value) {
      for (size_t p; (p = catalog.find(key)) != std::string::npos;) catalog.replace(p, key.size(), value);
    };
    replace("{offset:" + std::to_string(i) + "}", std::to_string(data.size()));
    replace("{size:" + std::to_string(i) + "}", std::to_string(packed.size()));
    data += packed;
  }
  const std::string packedCatalog = Deflate(catalog);
  std::string out = header + "\r\n";
  out.push_back(char(packedCatalog.size() & 0xFF));
  out.push_back(char((packedCatalog.size() >> 8) & 0xFF));
  return out + packedCatalog + data;
}

// An archive with a static pack holding a level file whose every story
// stage and battle arena is empty.
inline std::string EmptyLevelsArchive() {
  std::string levels;
  for (int s = 1; s <= 64; ++s) levels += "#" + std::to_string(s) + "\r\n-\r\n-\r\n-\r\n0\r\n";
  for (int a = 1; a <= 16; ++a) levels += "!" + std::to_string(a) + "\r\n0\r\n";
  return BuildArchive(
      "pack_static,static.txt,{offset:0},{size:0}\r\n"
      "levels,levels.ini,{offset:1},{size:1}\r\n",
      {"levels\r\n", levels});
}

// A game on the headless platform, started in its own folder.
struct HeadlessGame {
  explicit HeadlessGame(const std::string& folder) {
    ResetGameState();
    HeadlessInstanceMarker::ClearAll();
    GameFolder = folder;
    form = std::make_unique<TMainForm>(hp.platform);
  }
  ~HeadlessGame() {
    form.reset();
    GameFolder = std::string(".");
  }
  // Runs message-loop passes until the virtual clock reaches `ms` later.
  void RunFor(uint32_t ms) {
    const uint32_t end = hp.clock.now + ms;
    while (int32_t(hp.clock.now - end) < 0 && !form->Closed()) {
      if (!RunMessageLoopOnce(*form)) break;
      if (!form->Timer.Enabled) hp.clock.now += 1;
    }
  }
  HeadlessPlatform hp;
  std::unique_ptr<TMainForm> form;
};

// A test that starts with the game on the main menu, started in its own
// folder from EmptyLevelsArchive() and the settings text of Config().
class StartedGameTest : public ::testing::Test {
 protected:
  // config.ini written before start-up; empty: no file. By default frames
  // are paced by the frame cap, not by presents that wait.
  virtual std::string Config() const { return "wait_vblank=0\nfullscreen=0\n"; }
  // resource.dat's bytes.
  virtual std::string ArchiveBytes() const { return EmptyLevelsArchive(); }
  void SetUp() override {
    folder.Write("resource.dat", ArchiveBytes());
    if (const std::string config = Config(); !config.empty()) folder.Write("config.ini", config);
    game = std::make_unique<HeadlessGame>(folder.Path());
    game->form->FormCreate();
    ASSERT_TRUE(StartupDone);
  }
  TempFolder folder;
  std::unique_ptr<HeadlessGame> game;
};

}  // namespace zmx::test
