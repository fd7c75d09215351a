#include "app/menu_frame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/settings.h"
#include "flow/menu.h"
#include "platform/picture_collection.h"
#include "world/sprite_engine.h"

namespace zmx {

namespace {

// Everything the main menu's drawing and the frame's end read.
struct MenuFrameKey {
  struct SpriteLook {
    // Compared for sameness only: which picture a sprite shows.
    const TPictureCollectionItem* picture = nullptr;
    double x = 0, y = 0;
    int32_t width = 0, height = 0, frame = 0;
    bool operator==(const SpriteLook&) const = default;
  };
  int32_t page = 0;
  double pointerPos = 0;
  int32_t difficulty = 0, wins = 0, music = 0, sound = 0;
  bool mode3d = false, fullscreen = false, note = false, keyError = false;
  int32_t marks = 0;
  std::array<PlaceKind, 5> places{};
  std::string version;
  std::vector<SpriteLook> sprites;  // the visible ones, in drawing order
  bool operator==(const MenuFrameKey&) const = default;
};

std::optional<MenuFrameKey>& ShownFrame() {
  static std::optional<MenuFrameKey> shown;
  return shown;
}

MenuFrameKey CurrentKey(const TSpriteEngine& engine) {
  MenuFrameKey key;
  key.page = MenuPage;
  key.pointerPos = MenuPointerPos;
  key.difficulty = difficulty;
  key.wins = num_of_wins;
  key.music = musicVolume;
  key.sound = soundVolume;
  key.mode3d = mode3dEnabled;
  key.fullscreen = fullscreen;
  key.marks = marks;
  key.places = PlaceKinds;
  // The options page's note blinks with bit 8 of the tick clock.
  key.note = MenuPage == MenuPages::Options && MenuPointerPos == double(kOptions3dItem) && (TickClock & 256) != 0;
  key.keyError = KeyErrorNotice != 0;
  key.version = VersionText;
  key.sprites.reserve(engine.DrawOrder().size());
  for (const TMyImageSprite* s : engine.DrawOrder()) {
    if (!s->Visible) continue;
    // The pointer always draws its first frame, whatever its animation
    // fields say.
    const int32_t frame = dynamic_cast<const TMenuPointer*>(s) ? 0 : s->CurrentFrame();
    key.sprites.push_back({s->Picture, s->X, s->Y, s->Width, s->Height, frame});
  }
  return key;
}

}  // namespace

bool MenuFrameUnchanged(const TSpriteEngine& sprites, bool noticeShown) {
  std::optional<MenuFrameKey>& shown = ShownFrame();
  if (ScreenMode != ScreenModes::MainMenu || fps_show != 0 || FullRedraw || noticeShown) {
    shown.reset();
    return false;
  }
  MenuFrameKey key = CurrentKey(sprites);
  if (shown && *shown == key) return true;
  shown = std::move(key);
  return false;
}

void ForgetShownMenuFrame() { ShownFrame().reset(); }

}  // namespace zmx
