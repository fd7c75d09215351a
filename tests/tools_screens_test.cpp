// The screens outside play, run on the headless platform with the archive
// that the build puts into the game folder. Each test saves the shown frame
// as a bitmap under <build>/screenshots for review and checks that the
// screen's pictures came out of their packs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/main_form.h"
#include "platform/vk.h"
#include "test_support.h"

namespace zmx {
namespace {

using test::HeadlessGame;
using test::TempFolder;

void SaveBitmap(const Surface& s, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(ZMX_TEST_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  const int w = s.Width(), h = s.Height();
  const uint32_t stride = uint32_t(w * 3 + 3) & ~3u, size = 54 + stride * uint32_t(h);
  std::vector<uint8_t> b(size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.data() + 54 + size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = s.At(x, y);
      row[3 * x] = uint8_t(c);
      row[3 * x + 1] = uint8_t(c >> 8);
      row[3 * x + 2] = uint8_t(c >> 16);
    }
  }
  std::ofstream(dir / (name + ".bmp"), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(size));
}

// How long a tapped key is held. Longer holds can reach the page that the
// tap opens (see the report on held keys across a page change).
int HoldMs = 10;

class ToolsScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string archive = std::string(ZMX_TEST_BINARY_DIR) + "/game/resource.dat";
    std::ifstream in(archive, std::ios::binary);
    ASSERT_TRUE(in) << archive;
    folder_.Write("resource.dat", std::string(std::istreambuf_iterator<char>(in), {}));
    folder_.Write("config.ini", "fullscreen=0\nwait_vblank=0\nmusic=0\n");
    game_ = std::make_unique<HeadlessGame>(folder_.Path());
    game_->form->FormCreate();
    ASSERT_TRUE(game_->hp.messageBox.shown.empty());
    game_->RunFor(300);
  }
  void Key(int vk) {
    // A short tap: a key still held when the next page opens would act there too.
    game_->hp.input.Press(vk);
    game_->RunFor(HoldMs);
    game_->hp.input.Release(vk);
    game_->RunFor(150);
  }
  // The shown frame is not one flat colour and the names are loaded.
  void Check(const std::string& shot, std::initializer_list<const char*> names) {
    game_->RunFor(400);
    const Surface& s = game_->hp.display.shown;
    ASSERT_EQ(s.Width(), 640);
    ASSERT_EQ(s.Height(), 480);
    SaveBitmap(s, shot);
    size_t differing = 0;
    for (int y = 0; y < 480; y += 7) {
      for (int x = 0; x < 640; x += 7) differing += s.At(x, y) != s.At(0, 0);
    }
    EXPECT_GT(differing, 1000u) << shot << " looks empty";
    for (const char* n : names) EXPECT_NE(game_->form->ImageList.Find(n), nullptr) << shot << ": " << n;
    EXPECT_TRUE(game_->hp.messageBox.shown.empty()) << game_->hp.messageBox.shown.front();
  }
  TempFolder folder_;
  std::unique_ptr<HeadlessGame> game_;
};

TEST_F(ToolsScreens, MainMenuPages) {
  Check("menu_top", {"zast_mainmenu", "menu_items_main", "menu_pointer", "flag1", "passw_symbols"});
  Key(vk::Return);
  EXPECT_EQ(MenuPage, MenuPages::Story);
  Check("menu_story", {"menu_items_story", "num_players"});
  for (int i = 0; i < 5; ++i) Key(vk::Down);
  Key(vk::Return);  // back
  Key(vk::Down);
  Key(vk::Return);
  EXPECT_EQ(MenuPage, MenuPages::Battle);
  Check("menu_battle", {"menu_items_battle", "num_players_battle"});
  for (int i = 0; i < 4; ++i) Key(vk::Down);
  Key(vk::Return);  // back
  Key(vk::Down);
  Key(vk::Down);
  Key(vk::Return);
  EXPECT_EQ(MenuPage, MenuPages::Options);
  Check("menu_options", {"menu_items_options", "setup", "dvig1", "dvig2", "note_for_3d"});
  Key(vk::Down);
  Key(vk::Down);
  Key(vk::Return);
  EXPECT_EQ(ScreenMode, ScreenModes::ControlSetup);
  Check("control_setup", {"def_controls", "keyb_cursor", "hat1", "setka"});
}

TEST_F(ToolsScreens, PasswordEntry) {
  for (int i = 0; i < 3; ++i) Key(vk::Down);
  Key(vk::Return);
  EXPECT_EQ(ScreenMode, ScreenModes::Password);
  for (int k : {'Z', 'U', 'M', 'B'}) Key(k);
  Check("password", {"password", "passw_cursor", "setka", "flag4"});
}

TEST_F(ToolsScreens, Help) {
  for (int i = 0; i < 4; ++i) Key(vk::Down);
  Key(vk::Return);
  EXPECT_EQ(ScreenMode, ScreenModes::Help);
  Check("help", {"help_top", "help_bottom", "fon_out", "help_symbols_green", "help_symbols_yellow"});
}

}  // namespace
}  // namespace zmx
