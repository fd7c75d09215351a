#pragma once
// The quad renderer in software: rasterises each quad straight into the
// back buffer with nearest or bilinear sampling, repeating texture
// addressing and source-alpha blending. Deterministic, so that tests can
// read its pixels; it also stands in where no graphics device exists.
#include "platform/quad_renderer.h"

namespace zmx {

class SoftwareQuadRenderer final : public IQuadRenderer {
 public:
  void SetupDevice(int width, int height, float minZ, float maxZ) override;
  bool BeginScene(Surface& target) override;
  void SetMagFilter(TextureFilter filter) override {
    filter_ = filter;
    ++filterChanges;
  }
  void DrawQuad(const QuadTexture& texture, const QuadVertex (&v)[4]) override;
  void SetClip(int x0, int y0, int x1, int y1) override;
  void EndScene(Surface&) override { target_ = nullptr; }

  // What the device was told, for tests.
  int viewportWidth = 0, viewportHeight = 0;
  float minZ = 0, maxZ = 0;
  int scenes = 0;
  int filterChanges = 0;  // SetMagFilter calls in all
  struct DrawnQuad {
    uint64_t texture;
    TextureFilter filter;
    QuadVertex v[4];
  };
  std::vector<DrawnQuad> lastScene;  // the quads of the last scene, in order
  // Per pixel of the last scene's target: 1 where a texel was blended in
  // (alpha between 0 and 255, or alpha 0 on a colour other than the magenta
  // key) or linearly filtered: where a blit of the same picture may differ.
  std::vector<uint8_t> blendedPixels;

 private:
  Surface* target_ = nullptr;
  TextureFilter filter_ = TextureFilter::Point;
  int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
};

// Blends a 0xAARRGGBB source over a 0x00RRGGBB destination.
uint32_t BlendOver(uint32_t src, uint32_t dst);

}  // namespace zmx
