#include "app/clock_marks.h"
#include "app/main_form.h"
#include "app/command_line.h"

#include <algorithm>
#include <filesystem>

#include <cstdio>

#include "ai/computer_players.h"
#include "app/game_state.h"
#include "app/menu_frame.h"
#include "app/net_match.h"
#include "app/record_playback.h"
#include "app/random.h"
#include "app/replay.h"
#include "app/screen_modes.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/packs.h"
#include "assets/texture_sheets.h"
#include "audio/mixer.h"
#include "audio/audio_state.h"
#include "audio/module.h"
#include "audio/sound_effects.h"
#include "flow/mouse_menus.h"
#include "flow/network_screen.h"
#include "flow/screens.h"
#include "platform/vk.h"
#include "render/presentation.h"

namespace zmx {

TMainForm* MainForm;

std::string MakeVersionText(const std::string& fileVersion) {
  size_t stops = 0;
  for (size_t i = 0; i < fileVersion.size(); ++i) {
    if (fileVersion[i] == '.' && ++stops == 2) return "version " + fileVersion.substr(0, i);
  }
  return "version " + fileVersion;
}

std::string InstanceMarkerName() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(GameFolder.empty() ? "." : GameFolder, ec);
  folder = std::filesystem::weakly_canonical(folder, ec);
  // FNV-1a of the path: short enough for any marker name.
  uint64_t hash = 1469598103934665603ull;
  for (const char c : folder.string()) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(kInstanceMarkerName) + " " + hex;
}

TMainForm::TMainForm(Platform& platform) : P(platform), Display(platform.display) {
  Display.OnInitializing = [this] { DisplayInitializing(); };
  Display.OnInitializeSurface = [this] { DisplayInitializeSurface(); };
  Display.OnInitialize = [this] { DisplayInitialize(); };
  Display.OnRestoreSurface = [this] { DisplayRestoreSurface(); };
  Display.OnFinalizeSurface = [this] { DisplayFinalizeSurface(); };
  Display.OnFinalize = [this] { DisplayFinalize(); };
  MainForm = this;
  SoundDevice = &P.sound;
}

TMainForm::~TMainForm() {
  FormDestroy();
  Display.Finalize();
  P.display.Close();
  if (P.sound.Initialized()) P.sound.Finalize();
  // The texture sheets run parallel to this form's picture collection.
  TextureSheets.clear();
  CloseArchive();
  if (MainForm == this) MainForm = nullptr;
  if (SoundDevice == &P.sound) SoundDevice = nullptr;
  PlayfieldSurface = nullptr;
}

void TMainForm::Fail(const char* text) {
  P.messageBox.ShowError("Error", text);
  ExitCode = 1;
  Close();
}

void TMainForm::FormCreate() {
  // The state of start-up.
  BattlePasswordTaken = false;
  StartupDone = false;
  QuadCount = QuadCapacity = 0;
  QuadBatch.clear();
  ForgetLastScene();
  TickClock = P.clock.TickCount();
  // The cheat codes.
  CheatCodes[0] = "QORVANDEX";
  CheatCodes[1] = "BRISKOLT";
  // Not known to be a second game yet; the version text.
  SecondInstance = false;
  VersionText = MakeVersionText(P.program.FileVersion());
  // A second game in this game folder ends at once.
  markerName_ = InstanceMarkerName();
  if (P.instanceMarker.Exists(markerName_)) {
    SecondInstance = true;
    ExitCode = 0;
    closed_ = true;  // ends at once: no window, no settings, no archive
    return;
  }
  markerAdded_ = P.instanceMarker.Add(markerName_);
  // Settings that config.ini does not hold, and the frame timing.
  beg_level = 0;
  no_sync = 0;
  KeyErrorNotice = 0;
  FpsMark = 0;
  NextFrameTime = 0;
  NextMenuMoveTime = 0;
  // The random sources, seeded from the clock.
  const uint32_t seed = P.clock.TickCount();
  Randomize(seed);
  SeedComputerPlayers(seed);
  // The menu starts on its main page.
  MenuPage = MenuPages::Main;
  // config.ini is read, and written back whole.
  LoadSaveSettings(SettingsMode::StartUpLoad);
  LoadSaveSettings(SettingsMode::Save);
  // The archive's catalogue.
  CatalogCount = 0;
  switch (ReadCatalog()) {
    case CatalogResult::Ok: break;
    case CatalogResult::NotFound: Fail("Resource file not found!"); return;
    case CatalogResult::Corrupted: Fail("Resource file was corrupted!"); return;
  }
  // The pack every screen uses.
  SwitchPack("", "pack_static");
  // Sound as the settings have it: the change below flips the setting, so it
  // is flipped first.
  soundEnabled = !soundEnabled;
  SoundChange();
  SetEffectsVolume();
  // The window or the full screen, the same way.
  fullscreen = !fullscreen;
  FullScreenChange();
  if (closed_) return;
  // The password glyph sheets are looked up by their own screens, and the
  // window's activation events are wired by the message loop.
  // No screen mode has its packs yet.
  LoadedMode = 0;
  // The music.
  if (musicEnabled) LoadModule();
  // Start-up has finished: the frame timer may run.
  StartupDone = true;
  AppActive = true;
  // The main menu.
  OpenScreenMode(ScreenModes::MainMenu);
}

void TMainForm::Close() {
  if (closed_) return;
  closed_ = true;
  FormClose();
}

void TMainForm::FormClose() {
  Timer.Enabled = false;
  if (!SecondInstance && markerAdded_ && P.instanceMarker.Exists(markerName_)) {
    P.instanceMarker.Remove(markerName_);
    markerAdded_ = false;
  }
}

void TMainForm::FormDestroy() { FormClose(); }

void TMainForm::AppActivate() { AppActive = true; }

void TMainForm::AppDeactivate() {
  // A network match goes on: pauses are every machine's (a record's pauses
  // are its own).
  const LockstepPlay* lockstep = ActiveLockstepPlay();
  if (ScreenMode == ScreenModes::Play && !(lockstep && lockstep->Playing()) && ScreenReady &&
      PlayOverlay == PlayOverlays::None && !Paused) {
    Paused = true;
    PauseStart = TickClock;
    PausedByKey = true;
  }
  AppActive = false;
}

void TMainForm::FullScreenChange() {
  const bool old = fullscreen;
  fullscreen = !old;
  Display.Finalize();
  Display.FullScreen = !old;
  Display.WaitVBlank = wait_vblank > 0;
  Display.Use3D = mode3dEnabled;
  Display.Scale = displayScale;
  if (!Display.Initialize()) Fail("The display could not be opened.");
}

void TMainForm::ToggleFullScreen() {
  fullscreen = !fullscreen;
  Display.SetFullScreen(fullscreen);
  LoadSaveSettings(SettingsMode::Save);
}

void TMainForm::SoundChange() { ApplySoundChange(); }

void TMainForm::DisplayInitializing() {
  // Border and cursor follow Display.FullScreen; the platform display applies
  // both when it opens.
}

// A back buffer made anew holds no frame that could be shown again.
void TMainForm::DisplayInitialize() {
  ForgetShownMenuFrame();
  Timer.Enabled = true;
}
void TMainForm::DisplayFinalize() {
  ForgetShownMenuFrame();
  Timer.Enabled = false;
}

void TMainForm::DisplayInitializeSurface() {
  if (!mode3dEnabled) {
    playfield_ = std::make_unique<Surface>();
    PlayfieldSurface = playfield_.get();
    return;
  }
  // The 3D device: viewport over the whole surface, culling, dithering and
  // specular lighting off.
  if (IQuadRenderer* device = P.display.QuadRenderer())
    device->SetupDevice(Display.BackBuffer().Width(), Display.BackBuffer().Height(), -20000.0f, 20000.0f);
}

void TMainForm::DisplayFinalizeSurface() {
  Timer.Enabled = false;
  if (!mode3dEnabled) {
    playfield_.reset();
    PlayfieldSurface = nullptr;
  }
}

void TMainForm::DisplayRestoreSurface() {
  if (!mode3dEnabled && playfield_) {
    playfield_->Resize(kScreenWidth, kScreenHeight);
    FullRedraw = true;
  }
}

void TMainForm::FormKeyDown(uint16_t& key) {
  // Alt+Enter switches between full screen and the window wherever it is
  // pressed, and is no Enter: the held Enter reads as up until released.
  if (key == vk::Return && P.input.AltDown()) {
    ToggleFullScreen();
    Input.HoldOffKey(vk::Return);
    key = 0;
    return;
  }
  if (Pads.TakeKey()) {
    key = 0;
    return;
  }
  DispatchKeyDown(key);
}
void TMainForm::FormKeyUp(uint16_t& key) { DispatchKeyUp(key); }

void TMainForm::MouseMove(int x, int y) { MenuMouseMove(x, y); }
void TMainForm::MouseDown(int button, int x, int y) { MenuMouseDown(button, x, y); }

bool RunMessageLoopOnce(TMainForm& form) {
  form.P.events.Pump(form);
  if (form.Closed()) return false;
  bool drew = false;
  if (form.Timer.Enabled) drew = form.FrameTimerTick();
  if (form.Closed()) return false;
  // A tick that drew nothing gives the processor away instead of spinning:
  // on the main menu, while frames are paced by the frame cap, until the
  // next frame is due (music chunks and queued key events catch up in the
  // next tick; the menu's sprites move by the tick clock), otherwise for a
  // millisecond: play stamps its timers with the tick's game clock and the
  // help scrolls by the tick, so those keep their fine ticks.
  if (!drew) form.P.clock.SleepMs(form.Timer.Enabled ? IdleSleepMs(TickClock) : 1);
  return true;
}

uint32_t IdleSleepMs(uint32_t now) {
  if (!StartupDone || ScreenMode != ScreenModes::MainMenu || no_sync != 0 || wait_vblank != 0 || fps_max <= 0 ||
      frameInterval <= 0)
    return 1;
  if (NextFrameTime == 0) return 1;  // no frame drawn yet: one is due
  const int32_t left = int32_t(NextFrameTime - now);
  return uint32_t(std::clamp<int32_t>(left, 1, frameInterval));
}

int RunGame(Platform& platform) { return RunGame(platform, StartAction{}); }

int RunGame(Platform& platform, const StartAction& action) {
  ResetGameState();
  // ZMX_RECORD=FILE records the session into FILE (see app/replay.h).
  const std::unique_ptr<ReplayRecorder> recorder = RecorderFromEnvironment(platform);
  TMainForm form(recorder ? recorder->Wrapped() : platform);
  form.FormCreate();
  SetCommandLineLobby(action.lobby);
  if (!form.Closed() && action.kind == StartAction::Kind::Host) OpenNetworkHost(action.port);
  if (!form.Closed() && action.kind == StartAction::Kind::Room) OpenNetworkRoom(action.room);
  if (!form.Closed() && action.kind == StartAction::Kind::Join) OpenNetworkJoin(action.address);
  if (!form.Closed() && action.kind == StartAction::Kind::WatchMatch) {
    std::string error;
    if (!WatchMatchRecord(action.file, error)) {
      std::fprintf(stderr, "zmx: %s: %s\n", action.file.c_str(), error.c_str());
      form.ExitCode = 2;
      form.Close();
    }
  }
  while (!form.Closed() && RunMessageLoopOnce(form)) {
  }
  // The network game ends with the window: a last leave goes out.
  SetActiveNetMatch(nullptr);
  EndRecordWatch();
  return form.ExitCode;
}

}  // namespace zmx
