// The quad batch of the 3D presentation and the grid overlay.
#include <algorithm>

#include "app/main_form.h"
#include "app/settings.h"
#include "assets/asset_refs.h"
#include "assets/texture_sheets.h"
#include "platform/dx_draw.h"
#include "render/picture_draw.h"
#include "render/presentation.h"

namespace zmx {

std::vector<Quad> QuadBatch;
int32_t QuadCount;
int32_t QuadCapacity;

namespace {

// The next record of the batch, grown by one when the frame needs more
// records than any frame before it.
Quad& NextQuad() {
  if (QuadCount < 0 || size_t(QuadCount) > QuadBatch.size()) QuadCount = int32_t(QuadBatch.size());
  if (size_t(QuadCount) == QuadBatch.size()) {
    QuadBatch.emplace_back();
    QuadCapacity = int32_t(QuadBatch.size());
  }
  return QuadBatch[size_t(QuadCount++)];
}

void SetCorners(Quad& q, float x0, float y0, float x1, float y1, float u1, float v1) {
  const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {0, u1, 0, u1}, vs[4] = {0, 0, v1, v1};
  for (int k = 0; k < 4; ++k) {
    QuadVertex& v = q.vertices[k];
    v.x = xs[k];
    v.y = ys[k];
    v.z = 1.0f;
    v.rhw = 1.0f;
    v.diffuse = 0x00FFFFFF;
    v.specular = 0;
    v.tu = us[k];
    v.tv = vs[k];
  }
}

bool HasTexture(int sheet, int texture) {
  return sheet >= 0 && size_t(sheet) < TextureSheets.size() && texture >= 0 &&
         size_t(texture) < TextureSheets[size_t(sheet)].Textures.size();
}

}  // namespace

void AddPictureQuads(int pictureIndex, int frame, int x, int y) {
  if (pictureIndex < 0 || size_t(pictureIndex) >= TextureSheets.size()) return;
  const my_bmptexture& s = TextureSheets[size_t(pictureIndex)];
  if (frame < 0 || size_t(frame) >= s.Frames.size()) return;
  const std::vector<my_tile>& tiles = s.Frames[size_t(frame)].Tiles;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int texture = frame * s.TilesPerFrame + int(i);
    if (!HasTexture(pictureIndex, texture)) return;
    Quad& q = NextQuad();
    q.sheet = pictureIndex;
    q.texture = texture;
    q.smooth = 0;
    const float left = float(x + tiles[i].TileLeft), top = float(y + tiles[i].TileTop);
    SetCorners(q, left, top, left + float(s.TileSize), top + float(s.TileSize), 1, 1);
  }
}

void AddScreenQuad(int sheet) {
  if (!HasTexture(sheet, 0)) return;
  Quad& q = NextQuad();
  q.sheet = sheet;
  q.texture = 0;
  q.smooth = 1;
  SetCorners(q, 0, 0, float(kScreenWidth), float(kScreenHeight), 1, 1);
}

void AddBackdropQuad() {
  if (!HasTexture(BackdropFloorIndex, 0)) return;
  Quad& q = NextQuad();
  q.sheet = BackdropFloorIndex;
  q.texture = 0;
  q.smooth = 0;
  SetCorners(q, 16, 20, 656, 532, 10, 8);
}

void DimScreen(Surface& target) {
  if (mode3dEnabled) {
    if (MainForm) AddScreenQuad(MainForm->ImageList.IndexOf("setka_3d"));
    return;
  }
  for (int i = 0; i <= 7; ++i)
    for (int j = 0; j <= 9; ++j) DrawPicture(target, "setka", 0, 64 * j, 64 * i);
}

void FlushQuadBatch() {
  if (!mode3dEnabled || !MainForm) return;
  IQuadRenderer* device = MainForm->P.display.QuadRenderer();
  if (!device) return;
  Surface& back = MainForm->DXDraw.BackBuffer();
  if (!device->BeginScene(back)) return;
  bool first = true;
  int32_t smooth = 0;
  const int32_t count = std::min<int32_t>(QuadCount, int32_t(QuadBatch.size()));
  for (int32_t n = 0; n < count; ++n) {
    const Quad& q = QuadBatch[size_t(n)];
    if (!HasTexture(q.sheet, q.texture)) continue;
    if (first || q.smooth != smooth) {
      device->SetMagFilter(q.smooth ? TextureFilter::Linear : TextureFilter::Point);
      smooth = q.smooth;
      first = false;
    }
    device->DrawQuad(*TextureSheets[size_t(q.sheet)].Textures[size_t(q.texture)], q.vertices);
  }
  device->EndScene(back);
}

}  // namespace zmx
