#pragma once
// The quad renderer on OpenGL (3.3 core, or OpenGL ES 3.0 where only that
// is offered) through SDL. The scene is composed in an off-screen
// framebuffer that starts from the back buffer's content and is read back
// into it at the end, so that what the game draws after the scene (texts)
// lands on top, as with the software device. Every GL entry point is
// fetched with SDL_GL_GetProcAddress; nothing links against libGL.
//
// Textures live on atlas pages (platform/texture_atlas.h), one GL texture
// per page, filled as each quad texture is first drawn. A scene's quads are
// kept until its end and drawn from one vertex upload in two passes: first
// the point-sampled quads whose texels are all opaque or clear, nearest
// first, writing depth (their place in the order), so that covered pixels
// are not shaded again; then the quads that blend, in their order, tested
// against that depth. Each pass makes one draw call per run of quads on the
// same page with the same filter. A small clipped scene with no quad that
// blends is drawn first to last instead, without depth (clearing part of the
// depth buffer costs more there than drawing over). The
// shader samples the page itself (texel fetches, with the repeating
// addressing and the bilinear filter done in the shader), so a texture's
// neighbours on the page never bleed into it. Consecutive quads that are the
// tiles of one picture frame, drawn 1:1 and point-sampled, are drawn as one
// quad over the frame's place on the page: the same texel lands on every
// pixel.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/quad_renderer.h"

struct SDL_Window;

namespace zmx {

struct GlFunctions;

// What the device did for the last scene.
struct GlSceneStats {
  int quads = 0;        // DrawQuad calls
  int drawnQuads = 0;   // quads sent to the GPU after joining tiles
  int64_t drawnPixels = 0;  // their screen area inside the clip (overdraw counted)
  int64_t coverPixels = 0;  // the part of it drawn by quads whose texels are opaque or clear
  int drawCalls = 0;
  int textureBinds = 0;  // page textures bound for drawing
  int uploads = 0;       // quad textures first copied onto their page
};

class GlQuadDevice final : public IQuadRenderer {
 public:
  GlQuadDevice();
  ~GlQuadDevice() override;
  GlQuadDevice(const GlQuadDevice&) = delete;
  GlQuadDevice& operator=(const GlQuadDevice&) = delete;

  // Creates a context on `window` (made with SDL_WINDOW_OPENGL; it may stay
  // hidden, since the scene has its own framebuffer) and the objects the
  // scenes need. False, with Error() saying why, when the platform offers
  // no usable OpenGL.
  bool Create(SDL_Window* window, int width, int height);
  void Destroy();
  const std::string& Error() const { return error_; }
  // "OpenGL 3.3 (renderer)" or "OpenGL ES 3.0 (renderer)".
  const std::string& Description() const { return description_; }
  const GlSceneStats& LastSceneStats() const { return stats_; }

  void SetupDevice(int width, int height, float minZ, float maxZ) override;
  bool BeginScene(Surface& target) override;
  void SetTargetCovered() override { targetCovered_ = inScene_; }
  // Scissors the scene; only the clip's rectangle of the back buffer is
  // sent and read back.
  void SetClip(int x0, int y0, int x1, int y1) override;
  void SetMagFilter(TextureFilter filter) override;
  void DrawQuad(const QuadTexture& texture, const QuadVertex (&v)[4]) override;
  void EndScene(Surface& target) override;

 private:
  struct Page {
    uint32_t texture = 0;
    std::unordered_set<uint64_t> uploaded;  // quad textures copied onto it
  };
  // One vertex: screen position, texel position inside the rectangle, the
  // rectangle on the page (x, y, width, height) and the quad's place in
  // the drawing order.
  struct Vertex {
    float x, y, u, v, rx, ry, rw, rh, order;
  };
  // A draw call: vertices [first, first + count) from one page, point
  // sampled (filter 0) or filtered (1).
  struct Batch {
    size_t first = 0, count = 0;
    uint64_t page = 0;
    int filter = 0;
  };
  // Tiles of one frame being joined: the same page, drawn 1:1 with the same
  // offset from the page to the screen, in rows from the top-left.
  struct TileRun {
    bool active = false;
    uint64_t page = 0;
    float dx = 0, dy = 0;  // screen position - page position
    float w = 0, h = 0;    // tile size
    float x0 = 0, y0 = 0;  // first tile's screen position
    float lastX = 0, lastY = 0;
    int cols = 0;  // tiles in a whole row, 0 while the first row is open
    int rows = 0;  // whole rows before the current one
    int col = 0;   // tiles in the current row
    bool opaqueOrClear = false;  // every tile so far has only opaque or clear texels
  };
  // The quads of a scene that cover what is below (or leave it), or those
  // that blend.
  struct Pass {
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    void Clear() {
      vertices.clear();
      batches.clear();
    }
  };
  static constexpr int kCoverPass = 0, kBlendedPass = 1;
  static constexpr int kPointProgram = 0, kLinearProgram = 1, kCutoutProgram = 2;

  bool MakeContext(SDL_Window* window, bool es);
  bool BuildObjects();
  Page& PageOf(const QuadTexture& texture);
  void Upload(Page& page, const QuadTexture& texture);
  bool JoinRun(const QuadTexture& texture, const QuadVertex (&v)[4]);
  void EndRun();
  void Emit(uint64_t page, const float (&x)[4], const float (&y)[4], const float (&u)[4], const float (&v)[4],
            float rx, float ry, float rw, float rh, int filter, bool opaqueOrClear);
  void DrawScene(bool painter);
  void ReleaseGone();

  std::unique_ptr<GlFunctions> gl_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  std::string error_, description_;
  int width_ = 0, height_ = 0;
  uint32_t programs_[3] = {0, 0, 0};  // point-sampled, filtered, point-sampled with clear texels left out
  int screenLocs_[3] = {-1, -1, -1};
  int quadsLocs_[3] = {-1, -1, -1};
  uint32_t vao_ = 0, vbo_ = 0, fbo_ = 0, depth_ = 0, target_ = 0;
  std::unordered_map<uint64_t, Page> pages_;
  std::unordered_map<uint64_t, uint64_t> pageOfTexture_;  // uploaded quad texture -> page
  std::vector<uint8_t> staging_;
  bool inScene_ = false;
  bool targetCovered_ = false;  // the scene's quads hide what the target held
  int sceneFilter_ = 0;
  Surface* sceneTarget_ = nullptr;
  int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
  TileRun run_;
  Pass passes_[2];
  // The scene's vertices and draw calls in the order they are drawn, kept
  // between scenes for their storage.
  std::vector<Vertex> upload_;
  std::vector<Batch> drawOrder_;
  GlSceneStats stats_;
};

}  // namespace zmx
