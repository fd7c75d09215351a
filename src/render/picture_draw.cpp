#include "render/picture_draw.h"

#include "app/main_form.h"
#include "app/settings.h"
#include "render/presentation.h"

namespace zmx {

// In the 3D presentation a draw queues the frame's quads instead; the
// transparency then comes from the picture's textures.
void DrawPicture(Surface& target, std::string_view name, int frame, int x, int y) {
  if (!MainForm) return;
  if (mode3dEnabled) {
    const int index = MainForm->ImageList.IndexOf(name);
    if (index >= 0) AddPictureQuads(index, frame, x, y);
    return;
  }
  if (const TPictureCollectionItem* item = MainForm->ImageList.Find(name)) item->Draw(target, x, y, frame);
}

void DrawPictureOpaque(Surface& target, std::string_view name, int frame, int x, int y) {
  if (!MainForm) return;
  if (mode3dEnabled) {
    DrawPicture(target, name, frame, x, y);
    return;
  }
  if (const TPictureCollectionItem* item = MainForm->ImageList.Find(name)) {
    if (auto r = item->FrameRect(frame)) target.Blit(item->Picture, *r, x, y);
  }
}

}  // namespace zmx
