#include <mutex>

#include "platform/quad_renderer.h"

namespace zmx {

namespace {
// Texture ids of the run and the ids freed since the devices last looked.
struct TextureIdState {
  std::mutex lock;
  uint64_t next = 1;
  std::vector<uint64_t> released;
};
TextureIdState& Ids() {
  static TextureIdState state;
  return state;
}
}  // namespace

QuadTexture::QuadTexture(const Surface& image, bool transparent, uint32_t transparentColor)
    : QuadTexture(image, transparent, transparentColor, ReserveAtlasRegion(image.Width(), image.Height()), 0,
                        0) {}

QuadTexture::QuadTexture(const Surface& image, bool transparent, uint32_t transparentColor,
                                     std::shared_ptr<const AtlasRegion> region, int offsetX, int offsetY)
    : Transparent(transparent), TransparentColor(transparentColor & 0xFFFFFF), width_(image.Width()),
      height_(image.Height()), texels_(image.Pixels()) {
  // A place that does not hold the texture gets a rectangle of its own.
  if (!region || offsetX < 0 || offsetY < 0 || offsetX + width_ > region->Width() ||
      offsetY + height_ > region->Height()) {
    region = ReserveAtlasRegion(width_, height_);
    offsetX = offsetY = 0;
  }
  region_ = std::move(region);
  offsetX_ = offsetX;
  offsetY_ = offsetY;
  {
    std::lock_guard g(Ids().lock);
    id_ = Ids().next++;
  }
  // Colour keying: a texel of the key colour is left out whatever its alpha.
  if (Transparent)
    for (uint32_t& t : texels_)
      if ((t & 0xFFFFFF) == TransparentColor) t &= 0xFFFFFF;
  opaque_ = opaqueOrClear_ = !texels_.empty();
  for (const uint32_t t : texels_) {
    const uint32_t alpha = t >> 24;
    opaque_ = opaque_ && alpha == 255;
    opaqueOrClear_ = opaqueOrClear_ && (alpha == 255 || alpha == 0);
  }
}

QuadTexture::~QuadTexture() {
  std::lock_guard g(Ids().lock);
  Ids().released.push_back(id_);
}

std::vector<uint64_t> TakeReleasedTextureIds() {
  std::lock_guard g(Ids().lock);
  std::vector<uint64_t> out;
  out.swap(Ids().released);
  return out;
}

}  // namespace zmx
