#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "platform/soft_quad_renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace zmx {

class GlQuadDevice;

// One resizable window titled "Zumbrix"; the 640 x 480 picture is scaled
// into it keeping its aspect ratio: by whole numbers when the window allows
// (ScaleMode::Sharp), or as large as it allows, filtered (ScaleMode::Fit).
class SdlDisplay final : public IDisplay {
 public:
  SdlDisplay();
  ~SdlDisplay() override;
  bool Open(const DisplayOptions& options) override;
  void Close() override;
  void SetFullScreen(bool on) override;
  bool CanDraw() const override;
  void Present(const Surface& backBuffer) override;
  // Counts and paces the frame without comparing or sending it, except when
  // the whole window is due to be sent again.
  void PresentAgain(const Surface& backBuffer) override;
  SDL_Window* Window() const { return window_; }
  // The 3D presentation's device: OpenGL when the platform has it, else the
  // software device (with a note on the error stream).
  IQuadRenderer* QuadRenderer() override;
  bool UsingOpenGl() const { return gl_ != nullptr; }
  // The OpenGL device, or null.
  const GlQuadDevice* OpenGlDevice() const { return gl_.get(); }
  // What draws the quads: the OpenGL version and renderer, or "software".
  std::string DeviceDescription() const;
  // The picture's pixel under the window point (x, y) (SDL's window
  // coordinates, as mouse events give them); false over a bar beside the
  // picture or while nothing is shown.
  bool WindowToPicture(int x, int y, int& px, int& py);
  // The mouse moved (the pointer shows) or a key went down (in full screen
  // the pointer hides until the mouse moves again).
  void MouseMoved();
  void KeyPressed();

 private:
  void DestroyRenderer();
  bool CreateWindow(bool openGl);
  void PaceVBlank();
  bool RealWindowSize(int& w, int& h) const;
  bool CachedRealWindowSize(int sdlW, int sdlH, uint32_t now, int& w, int& h);
  bool RendererRasterisesInSoftware() const;
  // The size of the output the picture is laid out in (pixels).
  void OutputSize(uint32_t now, int& w, int& h);
  void ShowPointer(bool on);
  std::unique_ptr<GlQuadDevice> gl_;
  std::unique_ptr<SoftwareQuadRenderer> softQuads_;
  bool mode3d_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Window* glWindow_ = nullptr;  // hidden, holds the 3D device's context
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool softwareRenderer_ = false;  // draws into the window's own pixels
  bool videoStarted_ = false;
  bool waitVBlank_ = false;
  bool fullscreen_ = false;
  bool pointerShown_ = true;
  uint32_t pointerMovedAt_ = 0;
  ScaleMode scale_ = ScaleMode::Sharp;
  FramePacer pacer_;  // in performance counter ticks
  // The frame last shown, its output size and when it was sent: a frame
  // identical to it is not sent again (the loop is still paced), except
  // now and then so that an uncovered window is repainted.
  std::vector<uint32_t> lastFrame_;
  int lastW_ = 0, lastH_ = 0;
  uint32_t lastSent_ = 0;
  // The X server's size of the window as last asked (a round trip), the
  // size SDL gave then and when: asked again when SDL's size changes or
  // the answer is older than the resend interval.
  struct RealSize {
    bool asked = false, known = false;
    int w = 0, h = 0, sdlW = 0, sdlH = 0;
    uint32_t at = 0;
  } realSize_;
  // Frames presented and sent, written out for ZMX_FRAME_COUNT.
  void WriteFrameCount(uint32_t now);
  std::string frameCountPath_;
  uint64_t framesPresented_ = 0, framesSent_ = 0;
  uint32_t lastCountWrite_ = 0;
};

}  // namespace zmx
