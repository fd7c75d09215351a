#pragma once
// The quad renderer on OpenGL (3.3 core, or OpenGL ES 3.0 where only that
// is offered) through SDL. The scene is composed in an off-screen
// framebuffer that starts from the back buffer's content and is read back
// into it at the end, so that what the game draws after the scene (texts)
// lands on top, as with the software device. Every GL entry point is
// fetched with SDL_GL_GetProcAddress; nothing links against libGL.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/quad_renderer.h"

struct SDL_Window;

namespace zmx {

struct GlFunctions;

class GlQuadDevice final : public IQuadRenderer {
 public:
  GlQuadDevice();
  ~GlQuadDevice() override;
  GlQuadDevice(const GlQuadDevice&) = delete;
  GlQuadDevice& operator=(const GlQuadDevice&) = delete;

  // Creates a context on `window` (made with SDL_WINDOW_OPENGL) and the
  // objects the scenes need. False, with Error() saying why, when the
  // platform offers no usable OpenGL.
  bool Create(SDL_Window* window, int width, int height);
  void Destroy();
  const std::string& Error() const { return error_; }
  // "OpenGL 3.3 (renderer)" or "OpenGL ES 3.0 (renderer)".
  const std::string& Description() const { return description_; }

  void SetupDevice(int width, int height, float minZ, float maxZ) override;
  bool BeginScene(Surface& target) override;
  void SetMagFilter(TextureFilter filter) override;
  void DrawQuad(const TDirect3DTexture2& texture, const QuadVertex (&v)[4]) override;
  void EndScene(Surface& target) override;

  // Shows a finished frame in the window: scaled into (x, y, w, h) of a
  // drawable of drawableW x drawableH, then swapped.
  void Present(const Surface& frame, int drawableW, int drawableH, int x, int y, int w, int h);

 private:
  bool MakeContext(SDL_Window* window, bool es);
  bool BuildObjects();
  uint32_t TextureOf(const TDirect3DTexture2& texture);
  void DrawStrip(const float (&xyuv)[16]);
  void DrawSceneQuads();

  std::unique_ptr<GlFunctions> gl_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  std::string error_, description_;
  int width_ = 0, height_ = 0;
  uint32_t program_ = 0, vao_ = 0, vbo_ = 0, fbo_ = 0, target_ = 0, presentTexture_ = 0;
  uint32_t samplers_[2] = {0, 0};  // point, linear
  int screenLoc_ = -1, flipLoc_ = -1, texLoc_ = -1;
  std::unordered_map<uint64_t, uint32_t> textures_;
  std::vector<uint8_t> staging_;
  bool inScene_ = false;
  // The scene's quads, drawn at its end: texture and sampler of each, and
  // four vertices (x, y, u, v) each.
  struct SceneQuad {
    uint32_t texture;
    int sampler;
  };
  std::vector<SceneQuad> sceneQuads_;
  std::vector<float> sceneVertices_;
  int sceneSampler_ = 0;
};

}  // namespace zmx
