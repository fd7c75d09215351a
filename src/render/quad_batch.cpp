// The quad batch of the 3D presentation and the grid overlay.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/main_form.h"
#include "app/settings.h"
#include "assets/asset_refs.h"
#include "assets/texture_sheets.h"
#include "platform/game_display.h"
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
  const TextureSheet& s = TextureSheets[size_t(pictureIndex)];
  if (frame < 0 || size_t(frame) >= s.Frames.size()) return;
  const std::vector<SheetTile>& tiles = s.Frames[size_t(frame)].Tiles;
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

namespace {

// One quad as the device is given it, compared bit for bit between frames.
struct SceneQuadKey {
  uint64_t texture;
  int32_t smooth;
  float xyuv[16];
  bool opaque;  // of the texture, which the id names already
  bool operator==(const SceneQuadKey& o) const {
    return texture == o.texture && smooth == o.smooth && std::memcmp(xyuv, o.xyuv, sizeof xyuv) == 0;
  }
};

// A scene drawn: its quads, the back buffer it began over (kept only when
// that mattered) and the one it left. A pixel's colour after a scene
// depends only on its colour before and on the quads over it, in order; so
// a pixel that began the same and that no changed quad covers ends the same
// as in the last scene. Where opaque textures cover every pixel, what the
// scene began over does not matter at all.
struct SceneMemory {
  const IQuadRenderer* device = nullptr;
  std::vector<SceneQuadKey> quads;
  bool inputKept = false;
  Surface input, output;
  // Nothing of the scene may be trusted any more. The buffers keep their
  // storage, so a scene forgotten every frame allocates nothing anew.
  void Forget() {
    device = nullptr;
    quads.clear();
    inputKept = false;
  }
};
// The last scene and the one before: a picture that changes back and forth
// (something blinking) is taken from the one before.
SceneMemory Scenes[2];
// The keys of the scene being drawn. Its storage is kept from frame to
// frame (it trades places with the forgotten scene's keys), so a busy scene
// of some eighteen thousand quads allocates nothing.
std::vector<SceneQuadKey> NextQuads;

struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // empty when x0 >= x1 or y0 >= y1
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  void Add(int ax0, int ay0, int ax1, int ay1) {
    if (ax0 >= ax1 || ay0 >= ay1) return;
    if (Empty()) {
      *this = {ax0, ay0, ax1, ay1};
      return;
    }
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
  }
};

// The smallest rectangle holding a quad's four corners, in screen units.
struct QuadBounds {
  float minX, minY, maxX, maxY;
  explicit QuadBounds(const SceneQuadKey& q) : minX(q.xyuv[0]), minY(q.xyuv[1]), maxX(q.xyuv[0]), maxY(q.xyuv[1]) {
    for (int k = 1; k < 4; ++k) {
      minX = std::min(minX, q.xyuv[4 * k]);
      maxX = std::max(maxX, q.xyuv[4 * k]);
      minY = std::min(minY, q.xyuv[4 * k + 1]);
      maxY = std::max(maxY, q.xyuv[4 * k + 1]);
    }
  }
};

// The pixels a quad may touch, within the screen.
void AddQuadBox(PixelBox& box, const SceneQuadKey& q, int w, int h) {
  const auto [minX, minY, maxX, maxY] = QuadBounds(q);
  auto clampTo = [](float v, int hi) { return int(std::clamp(v, -1.0f, float(hi) + 1.0f)); };
  box.Add(std::clamp(clampTo(std::floor(minX), w), 0, w), std::clamp(clampTo(std::floor(minY), h), 0, h),
          std::clamp(clampTo(std::ceil(maxX), w), 0, w), std::clamp(clampTo(std::ceil(maxY), h), 0, h));
}

// True when opaque textures cover every pixel centre of the w x h screen
// (counted in cells of 8 x 8 pixels that a quad covers whole): the scene
// then does not depend on what it begins over.
bool CoversScreen(const std::vector<SceneQuadKey>& quads, int w, int h) {
  constexpr int kCell = 8;
  const int cw = w / kCell, ch = h / kCell;
  if (cw * kCell != w || ch * kCell != h) return false;
  std::vector<uint8_t> covered(size_t(cw) * size_t(ch), 0);
  size_t left = covered.size();
  for (const SceneQuadKey& q : quads) {
    if (!q.opaque) continue;
    const auto [minX, minY, maxX, maxY] = QuadBounds(q);
    // Pixels whose centres lie inside, then the cells inside those.
    auto firstPixel = [](float v, int hi) { return std::clamp(int(std::ceil(std::clamp(v, -1.0f, hi + 1.0f) - 0.5f)), 0, hi); };
    const int px0 = firstPixel(minX, w), px1 = firstPixel(maxX, w);
    const int py0 = firstPixel(minY, h), py1 = firstPixel(maxY, h);
    for (int cy = (py0 + kCell - 1) / kCell; cy < py1 / kCell; ++cy)
      for (int cx = (px0 + kCell - 1) / kCell; cx < px1 / kCell; ++cx) {
        uint8_t& c = covered[size_t(cy) * size_t(cw) + size_t(cx)];
        if (!c) {
          c = 1;
          if (--left == 0) return true;
        }
      }
  }
  return false;
}

// Where the scene about to be drawn may differ from the last one: the
// pixels that differ from the last scene's starting picture, and those of
// the quads between the longest common start and end of the two quad lists.
// Everything when there is no last scene to go by.
PixelBox ChangedBox(const std::vector<SceneQuadKey>& quads, const Surface& back, const IQuadRenderer* device,
                    bool inputFree) {
  const int w = back.Width(), h = back.Height();
  const SceneMemory& m = Scenes[0];
  if (m.device != device || m.output.Width() != w || m.output.Height() != h ||
      (!inputFree && (!m.inputKept || m.input.Width() != w || m.input.Height() != h)))
    return {0, 0, w, h};
  PixelBox box;
  for (int y = 0; y < h && !inputFree; ++y) {
    const uint32_t *a = back.Row(y), *b = m.input.Row(y);
    if (std::memcmp(a, b, size_t(w) * 4) == 0) continue;
    int x0 = 0, x1 = w;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1 - 1] == b[x1 - 1]) --x1;
    box.Add(x0, y, x1, y + 1);
  }
  const size_t n = quads.size(), o = m.quads.size();
  size_t head = 0;
  while (head < n && head < o && quads[head] == m.quads[head]) ++head;
  size_t tail = 0;
  while (tail < n - head && tail < o - head && quads[n - 1 - tail] == m.quads[o - 1 - tail]) ++tail;
  for (size_t i = head; i < n - tail; ++i) AddQuadBox(box, quads[i], w, h);
  for (size_t i = head; i < o - tail; ++i) AddQuadBox(box, m.quads[i], w, h);
  return box;
}

// Where the outputs of the two scenes remembered may differ; everywhere
// else they are the same. Unknown (the whole screen) after a reset.
struct OutputDifference {
  bool known = false;
  PixelBox box;
};
OutputDifference OutputsDiffer;

// Copies the rows y0 <= y < y1 of `from` into `to`, leaving out the
// columns x0 <= x < x1 when `hole` is set.
void CopyRows(const Surface& from, Surface& to, int y0, int y1, bool hole, int x0, int x1) {
  const int w = from.Width();
  for (int y = y0; y < y1; ++y) {
    const uint32_t* s = from.Row(y);
    uint32_t* d = to.Row(y);
    if (!hole) {
      std::memcpy(d, s, size_t(w) * 4);
      continue;
    }
    std::memcpy(d, s, size_t(x0) * 4);
    std::memcpy(d + x1, s + x1, size_t(w - x1) * 4);
  }
}

}  // namespace

void ForgetLastScene() {
  Scenes[0].Forget();
  Scenes[1].Forget();
  OutputsDiffer = OutputDifference{};
}

void FlushQuadBatch() {
  if (!mode3dEnabled || !MainForm) return;
  IQuadRenderer* device = MainForm->P.display.QuadRenderer();
  if (!device) return;
  Surface& back = MainForm->Display.BackBuffer();
  const int w = back.Width(), h = back.Height();

  // The quads the device will be given, as they are compared.
  std::vector<SceneQuadKey>& quads = NextQuads;
  quads.clear();
  const int32_t count = std::min<int32_t>(QuadCount, int32_t(QuadBatch.size()));
  quads.reserve(size_t(std::max(count, 0)));
  for (int32_t n = 0; n < count; ++n) {
    const Quad& q = QuadBatch[size_t(n)];
    if (!HasTexture(q.sheet, q.texture)) continue;
    const QuadTexture& t = *TextureSheets[size_t(q.sheet)].Textures[size_t(q.texture)];
    SceneQuadKey key{t.Id(), q.smooth, {}, t.Opaque()};
    for (int k = 0; k < 4; ++k) {
      key.xyuv[4 * k] = q.vertices[k].x;
      key.xyuv[4 * k + 1] = q.vertices[k].y;
      key.xyuv[4 * k + 2] = q.vertices[k].tu;
      key.xyuv[4 * k + 3] = q.vertices[k].tv;
    }
    quads.push_back(key);
  }
  const bool inputFree = CoversScreen(quads, w, h);
  const SceneMemory& before = Scenes[1];
  const bool again = inputFree && before.device == device && before.output.Width() == w &&
                     before.output.Height() == h && before.quads == quads;
  PixelBox changed;
  if (!again) changed = ChangedBox(quads, back, device, inputFree);
  const bool whole = changed.x0 == 0 && changed.y0 == 0 && changed.x1 == w && changed.y1 == h;
  // The scene that becomes the last: the one before when it comes again,
  // else a new one made from the last.
  std::swap(Scenes[0], Scenes[1]);
  SceneMemory& scene = Scenes[0];
  const SceneMemory& previous = Scenes[1];
  if (!again && !inputFree) scene.input = back;

  // A picture seen the frame before last is not drawn again.
  if (again) {
    back = scene.output;
    scene.device = device;
    return;
  }
  if (!device->BeginScene(back)) {
    OutputsDiffer = OutputDifference{};
    return;
  }
  if (!whole) device->SetClip(changed.x0, changed.y0, changed.x1, changed.y1);
  if (inputFree) device->SetTargetCovered();
  bool first = true;
  int32_t smooth = 0;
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

  {
    // Outside the changed box the picture is the last scene's.
    if (!whole) {
      if (changed.Empty()) {
        CopyRows(previous.output, back, 0, h, false, 0, 0);
      } else {
        CopyRows(previous.output, back, 0, changed.y0, false, 0, 0);
        CopyRows(previous.output, back, changed.y0, changed.y1, true, changed.x0, changed.x1);
        CopyRows(previous.output, back, changed.y1, h, false, 0, 0);
      }
    }
    // The slot being filled holds the output of the scene before last. The
    // new output differs from the last one only inside the changed box, and
    // the last differs from the one before only where the two were known
    // to differ: only those rows are copied.
    const bool sameSize = scene.output.Width() == w && scene.output.Height() == h;
    if (!whole && sameSize && OutputsDiffer.known) {
      PixelBox rows = changed;
      rows.Add(OutputsDiffer.box.x0, OutputsDiffer.box.y0, OutputsDiffer.box.x1, OutputsDiffer.box.y1);
      if (!rows.Empty()) CopyRows(back, scene.output, rows.y0, rows.y1, false, 0, 0);
    } else {
      scene.output = back;
    }
    OutputsDiffer = OutputDifference{true, whole ? PixelBox{0, 0, w, h} : changed};
    std::swap(scene.quads, quads);
    scene.inputKept = !inputFree;
  }
  scene.device = device;
}

}  // namespace zmx
