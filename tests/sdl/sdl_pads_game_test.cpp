// Four of SDL's virtual game controllers play a four-player battle through
// the SDL platform's input devices; the rest of the game (display, clock,
// sound, keys) is headless. One controller is pulled out and another plugged
// in, and a controller button is bound on the control set-up screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <memory>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/pad_settings.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_input.h"
#include "platform/vk.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "../test_support.h"
#include "virtual_pads.h"

namespace zmx {
namespace {

// The SDL controllers with the headless keyboard, and a window that always
// has the focus (there is no window: SDL would say none has it).
class SdlControllersHeadlessKeys final : public IInputDevices, public IEventSource {
 public:
  SdlControllersHeadlessKeys(SdlInput& pads, SdlEvents& padEvents, HeadlessInput& keys)
      : pads_(pads), padEvents_(padEvents), keys_(keys) {}
  bool KeyDown(int vk) const override { return keys_.KeyDown(vk); }
  bool AltDown() const override { return false; }
  JoystickState Joystick() override { return pads_.Joystick(); }
  bool HasFocus() const override { return true; }
  JoystickState Pad(int place) override { return pads_.Pad(place); }
  std::string PadName(int place) const override { return pads_.PadName(place); }
  void SwapPads(int a, int b) override { pads_.SwapPads(a, b); }
  void Rumble(int place, uint16_t strength, uint32_t ms) override { pads_.Rumble(place, strength, ms); }
  void Pump(IEventSink& sink) override {
    padEvents_.Pump(sink);
    keys_.Pump(sink);
  }

 private:
  SdlInput& pads_;
  SdlEvents& padEvents_;
  HeadlessInput& keys_;
};

class SdlPadsGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
    folder_.Write("resource.dat", test::EmptyLevelsArchive());
    folder_.Write("config.ini", "wait_vblank=0\nfullscreen=0\nmusic=0\nsound=0\n");
    ResetGameState();
    HeadlessInstanceMarker::ClearAll();
    GameFolder = folder_.Path();
    form_ = std::make_unique<TMainForm>(platform_);
    form_->FormCreate();
    ASSERT_TRUE(StartupDone);
  }
  void TearDown() override {
    form_.reset();
    GameFolder = std::string(".");
    pads_.UnplugAll();
    SDL_Quit();
  }
  SDL_Joystick* Plug(const char* name) { return pads_.PlugController(name); }
  void Unplug(SDL_Joystick* j) { pads_.Unplug(j); }
  void Run(uint32_t ms) {
    const uint32_t end = hp_.clock.now + ms;
    while (int32_t(hp_.clock.now - end) < 0 && !form_->Closed()) {
      if (!RunMessageLoopOnce(*form_)) break;
      if (!form_->Timer.Enabled) hp_.clock.now += 1;
    }
  }
  void Press(SDL_Joystick* j, SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(j, b, 1);
    Run(60);
    SDL_JoystickSetVirtualButton(j, b, 0);
    Run(60);
  }
  static TPlayerSprite& Player(int p) { return *PlayerSprites[size_t(p)]; }

  test::TempFolder folder_;
  HeadlessPlatform hp_;
  SdlInput sdl_;
  SdlEvents sdlEvents_{sdl_};
  SdlControllersHeadlessKeys input_{sdl_, sdlEvents_, hp_.input};
  Platform platform_{hp_.clock, hp_.display, input_, input_, hp_.messageBox, hp_.instanceMarker, hp_.program, hp_.sound};
  std::unique_ptr<TMainForm> form_;
  test::VirtualPads pads_;
};

TEST_F(SdlPadsGameTest, FourControllersPlayABattleAndOneIsPulledAndReplaced) {
  std::array<SDL_Joystick*, 4> pads{Plug("First"), Plug("Second"), Plug("Third"), Plug("Fourth")};
  Run(40);
  EXPECT_EQ(form_->Pads.Notice(), "Player 4: Fourth");

  GameKind = GameKinds::Battle;
  PlayerCount = 4;
  PendingScreenMode = ScreenModes::Play;
  for (int i = 0; i < 200 && StagePhase != StagePhases::Running; ++i) Run(16);
  ASSERT_EQ(StagePhase, StagePhases::Running);

  double col[5];
  for (int p = 1; p <= 4; ++p) {
    col[p] = Player(p).Col;
    SDL_JoystickSetVirtualAxis(pads[size_t(p - 1)], SDL_CONTROLLER_AXIS_LEFTX, col[p] < 10 ? 32767 : -32768);
  }
  Run(400);
  for (int p = 1; p <= 4; ++p) {
    const double moved = Player(p).Col - col[p];
    EXPECT_GT(col[p] < 10 ? moved : -moved, 0.5) << "player " << p;
    SDL_JoystickSetVirtualAxis(pads[size_t(p - 1)], SDL_CONTROLLER_AXIS_LEFTX, 0);
  }
  Run(100);
  for (int p = 1; p <= 4; ++p) {
    Press(pads[size_t(p - 1)], SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(BombsOut[size_t(p)], 1) << "player " << p;
  }

  // Player 3's controller is pulled out: play waits for a controller.
  Unplug(pads[2]);
  Run(50);
  ASSERT_TRUE(Paused);
  EXPECT_EQ(form_->Pads.WaitingPlayer(), 3);
  const uint32_t clock = GameClock;
  Run(300);
  EXPECT_EQ(GameClock, clock);
  // Another one plugged in takes the free place and play goes on.
  pads[2] = Plug("Spare");
  Run(50);
  EXPECT_FALSE(Paused);
  EXPECT_EQ(form_->Pads.Notice(), "Player 3: Spare");
  const double before = Player(3).Col;
  SDL_JoystickSetVirtualAxis(pads[2], SDL_CONTROLLER_AXIS_LEFTX, before < 10 ? 32767 : -32768);
  Run(300);
  EXPECT_NE(Player(3).Col, before) << "the new controller steers player 3";
}

TEST_F(SdlPadsGameTest, AButtonIsBoundOnTheControlSetUpScreen) {
  SDL_Joystick* pad = Plug("Only");
  MenuPage = MenuPages::ControlSetup;
  PendingScreenMode = ScreenModes::ControlSetup;
  Run(40);
  ASSERT_EQ(ScreenMode, ScreenModes::ControlSetup);
  // Down to "bomb", A to wait, then the right shoulder button.
  for (int i = 0; i < 4; ++i) Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_EQ(SetupRow, 5);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(AwaitingKey, 1);
  Press(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(AwaitingKey, 0);
  EXPECT_EQ(PadControls[0][4], SDL_CONTROLLER_BUTTON_RIGHTSHOULDER + 1);
  Press(pad, SDL_CONTROLLER_BUTTON_B);  // back to the options page, saved
  EXPECT_EQ(MenuPage, MenuPages::Options);
  EXPECT_NE(folder_.Read("config.ini").find("pad1=33,34,35,36,11,2\n"), std::string::npos);
}

}  // namespace
}  // namespace zmx
