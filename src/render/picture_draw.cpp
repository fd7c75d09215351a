#include "render/picture_draw.h"

#include "app/main_form.h"

namespace zmx {

std::vector<DrawRecord>* DrawLog;

void DrawPicture(Surface& target, std::string_view name, int frame, int x, int y) {
  if (DrawLog) DrawLog->push_back({std::string(name), frame, x, y});
  if (!MainForm) return;
  if (const TPictureCollectionItem* item = MainForm->ImageList.Find(name)) item->Draw(target, x, y, frame);
}

void DrawPictureOpaque(Surface& target, std::string_view name, int frame, int x, int y) {
  if (DrawLog) DrawLog->push_back({std::string(name), frame, x, y});
  if (!MainForm) return;
  if (const TPictureCollectionItem* item = MainForm->ImageList.Find(name)) {
    if (auto r = item->FrameRect(frame)) target.Blit(item->Picture, *r, x, y);
  }
}

}  // namespace zmx
