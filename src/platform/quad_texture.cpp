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

TDirect3DTexture2::TDirect3DTexture2(const Surface& image, bool transparent, uint32_t transparentColor)
    : Transparent(transparent), TransparentColor(transparentColor & 0xFFFFFF), width_(image.Width()),
      height_(image.Height()), texels_(image.Pixels()) {
  {
    std::lock_guard g(Ids().lock);
    id_ = Ids().next++;
  }
  // Colour keying: a texel of the key colour is left out whatever its alpha.
  if (Transparent)
    for (uint32_t& t : texels_)
      if ((t & 0xFFFFFF) == TransparentColor) t &= 0xFFFFFF;
}

TDirect3DTexture2::~TDirect3DTexture2() {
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
