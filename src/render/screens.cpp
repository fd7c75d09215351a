// The playfield backdrop, the ending and the farewell screen.
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "render/picture_draw.h"
#include "render/presentation.h"

namespace zmx {

namespace {
bool RotorToggle;
}  // namespace

void DrawBackdrop(Surface& layer) {
  const std::string d = std::to_string(WorldNumber);
  if (mode3dEnabled) {
    // The floor as one quad repeating its tile; the frame pieces queue
    // their quads through the ordinary picture draw below.
    AddBackdropQuad();
  } else {
    for (int i = 0; i <= 9; ++i)
      for (int j = 0; j <= 7; ++j) DrawPicture(layer, "0000_" + d, 0, 16 + 64 * i, 20 + 64 * j);
  }
  DrawPicture(layer, d + "_top", 0, 0, 0);
  DrawPicture(layer, d + "_bottom", 0, 0, 448);
  DrawPicture(layer, d + "_left", 0, 0, 64);
  DrawPicture(layer, d + "_right", 0, 576, 64);
}

void DrawEnding(Surface& target) {
  DrawPictureOpaque(target, "congr_fon", 0, 0, 0);
  DrawPicture(target, "vertolet", 0, 150, 231);
  const bool was = RotorToggle;
  RotorToggle = !RotorToggle;
  DrawPicture(target, was ? "vint2" : "vint3", 0, 215, 258);
  for (int n = 1; n <= PlayerCount && n <= 4; ++n) {
    const int x = 302 - 48 * (n - 1);
    const std::string player = "player" + std::to_string(n) + "_down";
    for (const char* name : {"shadow_player", player.c_str()}) {
      if (!MainForm) break;
      if (TPictureCollectionItem* item = MainForm->ImageList.Find(name)) {
        item->Transparent = true;
        item->TransparentColor = Rgb(255, 0, 255);
      }
    }
    DrawPicture(target, "shadow_player", 0, x + 12, 437);
    DrawPicture(target, player, 0, x, 400);
  }
}

void DrawFarewell(Surface&) {
  // The farewell screen's first drawn frame ends the program.
  if (MainForm) MainForm->Close();
}

}  // namespace zmx
