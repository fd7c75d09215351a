#pragma once
// A form on the headless platform with hand-made pictures, for the
// playfield tests.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_state.h"
#include "app/main_form.h"
#include "platform/headless/headless_platform.h"

namespace zmx::test {

// The game's level file, data/levels.ini of the source tree.
inline std::string LevelFileText() {
  std::ifstream in(std::filesystem::path(ZMX_SOURCE_DIR) / "data" / "levels.ini", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct WorldFixture {
  WorldFixture() {
    ResetGameState();
    form = std::make_unique<TMainForm>(hp.platform);
  }
  // A picture of frames frameW x frameH, `frames` of them in one row, each
  // frame filled with its own colour (frame k: colour + k).
  TPictureCollectionItem& AddPicture(std::string_view name, int frameW, int frameH, int frames = 1,
                                     uint32_t colour = 0x102030) {
    TPictureCollectionItem& item = form->ImageList.Add();
    item.Name = std::string(name);
    item.Picture.Resize(frameW * frames, frameH);
    for (int k = 0; k < frames; ++k) item.Picture.FillRect({k * frameW, 0, frameW, frameH}, colour + uint32_t(k));
    item.PatternWidth = frameW;
    item.PatternHeight = frameH;
    item.Transparent = false;
    return item;
  }
  void AddPictures(std::initializer_list<const char*> names, int w = 32, int h = 32, int frames = 1) {
    for (const char* n : names) AddPicture(n, w, h, frames);
  }
  TSpriteEngine& Engine() { return form->SpriteEngine; }

  HeadlessPlatform hp;
  std::unique_ptr<TMainForm> form;
};

}  // namespace zmx::test
