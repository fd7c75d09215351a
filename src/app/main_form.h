#pragma once
// The one window of the game and the components it owns.
#include <cstdint>
#include <memory>
#include <string>

#include "app/pad_commands.h"
#include "platform/game_display.h"
#include "platform/input_state_set.h"
#include "platform/picture_collection.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "world/sprite_engine.h"

namespace zmx {

inline constexpr const char* kInstanceMarkerName = "Tovrin's ZMX fool-protection...";
// The marker of the game folder in use: one game per folder, so that two
// games never write one config.ini; games in other folders may run beside
// it (two machines' worth of network play on one computer). The folder's
// absolute path, hashed, follows kInstanceMarkerName.
std::string InstanceMarkerName();
inline constexpr const char* kApplicationTitle = "Zumbrix";

struct FrameTimer {
  bool Enabled = false;
};

class TMainForm final : public IEventSink {
 public:
  explicit TMainForm(Platform& platform);
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  Platform& P;
  GameDisplay Display;
  FrameTimer Timer;
  InputStateSet Input;
  TPictureCollection ImageList;
  TSpriteEngine SpriteEngine;
  PadCommands Pads;

  // Start-up and shutdown
  void FormCreate();
  void FormClose();
  void FormDestroy();
  void Close();  // closes the form: FormClose, then the message loop ends
  bool Closed() const { return closed_; }
  // Exit status of the program once the form is closed.
  int ExitCode = 0;

  // Application and device events
  void AppActivate();
  void AppDeactivate();
  void FullScreenChange();
  // Alt+Enter and the options page: full screen or the window, at once,
  // and kept in config.ini.
  void ToggleFullScreen();
  void SoundChange();
  void DisplayInitializing();
  void DisplayInitialize();
  void DisplayFinalize();
  void DisplayInitializeSurface();
  void DisplayFinalizeSurface();
  void DisplayRestoreSurface();

  // One tick of the frame loop; true when a frame was presented.
  bool FrameTimerTick();

  // Keys (virtual-key codes)
  void FormKeyDown(uint16_t& key);
  void FormKeyUp(uint16_t& key);

  // IEventSink
  void KeyDown(uint16_t& key) override { FormKeyDown(key); }
  void KeyUp(uint16_t& key) override { FormKeyUp(key); }
  void Activate() override { AppActivate(); }
  void Deactivate() override { AppDeactivate(); }
  void CloseRequested() override { Close(); }
  void MouseMove(int x, int y) override;
  void MouseDown(int button, int x, int y) override;

  bool SoundInitialized() const { return P.sound.Initialized(); }

  // Draws the current screen into the back buffer (step 11 of a tick).
  void DrawFrame();
  // The network page and the notices over play: text drawn straight onto
  // the back buffer, last in DrawFrame when flat and after the quad batch
  // in 3D.
  void DrawTextOverQuads();

 private:
  void RunFixedSteps();
  // A stage that is built starts running (its clocks start).
  void StartBuiltStage();
  void Fail(const char* text);

  bool closed_ = false;
  bool markerAdded_ = false;
  std::string markerName_;
  std::unique_ptr<Surface> playfield_;
};

extern TMainForm* MainForm;

// Builds the version text from a file version: "version " and the version
// cut before its second full stop.
std::string MakeVersionText(const std::string& fileVersion);

// The program entry: creates the form, runs FormCreate and the message
// loop until the form closes. Returns the exit status.
int RunGame(Platform& platform);
// The same, then opens the network screen as `action` says.
struct StartAction;
int RunGame(Platform& platform, const StartAction& action);

// One pass of the message loop: pumps the window events and runs one tick
// of the frame timer while it is enabled. Returns false once the form is
// closed.
bool RunMessageLoopOnce(TMainForm& form);

// Milliseconds a tick that drew nothing sleeps at tick count `now`: on the
// main menu, up to the next frame while the frame cap paces the frames (1
// to frameInterval); else 1.
uint32_t IdleSleepMs(uint32_t now);

}  // namespace zmx
