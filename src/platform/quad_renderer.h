#pragma once
// Textured quads drawn in one scene per frame with alpha blending: the
// device side of the 3D presentation. The game queues quads and hands them
// over in painter's order; a renderer composes them onto the back buffer.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/surface.h"
#include "platform/texture_atlas.h"

namespace zmx {

// A transformed-and-lit vertex: screen pixels, no further transform.
struct QuadVertex {
  float x = 0, y = 0, z = 1.0f, rhw = 1.0f;
  uint32_t diffuse = 0x00FFFFFF, specular = 0;
  float tu = 0, tv = 0;
};

// A square texture made from a 32-bit tile image (0xAARRGGBB texels, alpha
// 0 transparent, 255 opaque). The image stays with its owner (the tile);
// the texture keeps the texels as the device will sample them: with the
// colour key applied when Transparent. Each texture has an id that is
// unique for the run, by which a device keeps its own copy; when the texture
// goes, the id is queued for the devices to drop that copy.
//
// Each texture has a place on an atlas page (texture_atlas.h): a rectangle
// of its own, or a spot inside a rectangle that it shares with the other
// tiles of its picture's frame, at the tile's offset within the frame.
class QuadTexture {
 public:
  QuadTexture(const Surface& image, bool transparent, uint32_t transparentColor = 0xFF00FF);
  // Placed at (offsetX, offsetY) inside `region`, which must hold it.
  QuadTexture(const Surface& image, bool transparent, uint32_t transparentColor,
                    std::shared_ptr<const AtlasRegion> region, int offsetX, int offsetY);
  ~QuadTexture();
  QuadTexture(const QuadTexture&) = delete;
  QuadTexture& operator=(const QuadTexture&) = delete;

  bool Transparent;
  uint32_t TransparentColor;  // 0x00RRGGBB

  uint64_t Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Texels row by row from the top, 0xAARRGGBB.
  const std::vector<uint32_t>& Texels() const { return texels_; }
  // True when every texel has alpha 255: the texture covers what is below.
  bool Opaque() const { return opaque_; }
  // True when every texel has alpha 255 or 0: each texel either covers what
  // is below or leaves it as it is (colour-keyed pictures).
  bool OpaqueOrClear() const { return opaqueOrClear_; }
  // Where the texels lie on their atlas page.
  uint64_t AtlasPage() const { return region_->Page(); }
  const AtlasRegion& Region() const { return *region_; }
  int AtlasX() const { return region_->X() + offsetX_; }
  int AtlasY() const { return region_->Y() + offsetY_; }

 private:
  uint64_t id_;
  std::shared_ptr<const AtlasRegion> region_;
  int offsetX_ = 0, offsetY_ = 0;
  bool opaque_ = false;
  bool opaqueOrClear_ = false;
  int width_, height_;
  std::vector<uint32_t> texels_;
};

// Ids of textures that have been freed since the last call; each device
// drops its copies of them.
std::vector<uint64_t> TakeReleasedTextureIds();

enum class TextureFilter { Point, Linear };

class IQuadRenderer {
 public:
  virtual ~IQuadRenderer() = default;
  // Device set-up after the display's surfaces were made: the viewport over
  // the whole surface with the given depth range; culling, dithering and
  // specular lighting off.
  virtual void SetupDevice(int width, int height, float minZ, float maxZ) = 0;
  // Begins a scene over the current content of `target` (the back buffer).
  virtual bool BeginScene(Surface& target) = 0;
  // Limits the scene begun last to the pixels x0 <= x < x1, y0 <= y < y1:
  // the caller will take the others from elsewhere, so a device may leave
  // them as they were. A device that draws them all the same is right too.
  virtual void SetClip(int x0, int y0, int x1, int y1) {
    (void)x0, (void)y0, (void)x1, (void)y1;
  }
  // Tells the device that the scene begun last draws, within its clip,
  // every pixel with a texel of full alpha: what the target held before
  // cannot show through, so a device may leave it out.
  virtual void SetTargetCovered() {}
  // Magnification filter of texture stage 0.
  virtual void SetMagFilter(TextureFilter filter) = 0;
  // One triangle strip of four vertices: top-left, top-right, bottom-left,
  // bottom-right, blended source-alpha over inverse-source-alpha.
  virtual void DrawQuad(const QuadTexture& texture, const QuadVertex (&v)[4]) = 0;
  // Ends the scene; `target` holds the composed frame afterwards.
  virtual void EndScene(Surface& target) = 0;
};

}  // namespace zmx
