/*
 * Draws pictures by name, either onto a surface or, in 3D mode, as quads queued for the frame.
 * Both entry points log the request first, then give up without a MainForm, and only then choose
 * the way to draw.
 */
#include "render/picture_draw.h"

#include "app/main_form.h"
#include "app/settings.h"
#include "render/presentation.h"

namespace zmx {

// Null means no logging. Requests are recorded even when the name is unknown or nothing can be
// drawn.
std::vector<DrawRecord>* DrawLog;

namespace {
// The 3D presentation queues the frame's quads instead of drawing; the
// transparency then comes from the picture's textures.
void QueueQuads(std::string_view name, int frame, int x, int y) {
  const int index = MainForm->ImageList.IndexOf(name);
  if (index >= 0) AddPictureQuads(index, frame, x, y);
}
}  // namespace

void DrawPicture(Surface& target, std::string_view name, int frame, int x, int y) {
  if (DrawLog) DrawLog->push_back({std::string(name), frame, x, y});
  if (!MainForm) return;
  if (mode3dEnabled) return QueueQuads(name, frame, x, y);
  if (const TPictureCollectionItem* item = MainForm->ImageList.Find(name)) item->Draw(target, x, y, frame);
}

// Blit copies every pixel of the frame, with no key colour left out. In 3D mode this does the same
// as DrawPicture.
void DrawPictureOpaque(Surface& target, std::string_view name, int frame, int x, int y) {
  if (DrawLog) DrawLog->push_back({std::string(name), frame, x, y});
  if (!MainForm) return;
  if (mode3dEnabled) return QueueQuads(name, frame, x, y);
  if (const TPictureCollectionItem* item = MainForm->ImageList.Find(name)) {
    if (auto r = item->FrameRect(frame)) target.Blit(item->Picture, *r, x, y);
  }
}

}  // namespace zmx
