// Four players on controllers of their own, on the headless platform:
// play, pause when a controller is pulled out, the control set-up screen,
// the menus' controller commands and the rumble requests.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/pad_commands.h"
#include "app/pad_settings.h"
#include "app/settings.h"
#include "flow/pad_setup.h"
#include "flow/passwords.h"
#include "platform/vk.h"
#include "test_support.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/rumble_requests.h"

namespace zmx {
namespace {

constexpr uint32_t kA = 1u << kPadButtonA, kB = 1u << kPadButtonB, kX = 1u << 2, kBack = 1u << kPadButtonBack,
                   kStart = 1u << kPadButtonStart;

class PadsTest : public test::StartedGameTest {
 protected:
  std::string Config() const override { return "wait_vblank=0\nfullscreen=0\n"; }
  HeadlessInput& Input() { return game->hp.input; }
  // The state of the controller in `place` (0 to 3).
  JoystickState& Pad(int place) { return place == 0 ? Input().joystick : Input().pads[size_t(place)]; }
  void PlugAll() {
    for (int p = 0; p < kPadPlaces; ++p) Pad(p) = {true, 0, 0, 0, 0};
  }
  void Run(uint32_t ms) { game->RunFor(ms); }
  // Sets a controller's buttons for a while, then lets them go.
  void Push(int place, uint32_t buttons, uint32_t holdMs = 60) {
    Pad(place).buttons = buttons;
    Run(holdMs);
    Pad(place).buttons = 0;
    Run(60);
  }
  void StartBattle(int players) {
    GameKind = GameKinds::Battle;
    PlayerCount = players;
    PendingScreenMode = ScreenModes::Play;
    for (int i = 0; i < 200 && StagePhase != StagePhases::Running; ++i) Run(16);
    ASSERT_EQ(ScreenMode, ScreenModes::Play);
    ASSERT_EQ(StagePhase, StagePhases::Running);
  }
  static TPlayerSprite& Player(int p) { return *PlayerSprites[size_t(p)]; }
};

TEST_F(PadsTest, FourControllersPlayAFourPlayerBattle) {
  PlugAll();
  Run(40);
  EXPECT_EQ(game->form->Pads.Notice(), "Player 4: Pad 4") << "each controller plugged in is named";
  StartBattle(4);

  // Each player walks toward the middle on their own stick (or d-pad:
  // the platform gives both as one direction) and nobody else's.
  double col[5], row[5];
  for (int p = 1; p <= 4; ++p) {
    col[p] = Player(p).Col;
    row[p] = Player(p).Row;
    Pad(p - 1).x = col[p] < 10 ? 1000 : -1000;
  }
  Run(400);
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(testing::Message() << "player " << p);
    const double moved = Player(p).Col - col[p];
    EXPECT_GT(col[p] < 10 ? moved : -moved, 0.5);
    EXPECT_DOUBLE_EQ(Player(p).Row, row[p]);
    Pad(p - 1).x = 0;
  }
  Run(200);

  // A lays a bomb for the player of that controller only.
  for (int p = 1; p <= 4; ++p) {
    Push(p - 1, kA);
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(BombsOut[size_t(q)], q <= p ? 1 : 0) << "A of player " << p;
  }

  // Start pauses and resumes; Back is Esc (the quit question), B is not.
  Push(2, kStart);
  EXPECT_TRUE(Paused);
  EXPECT_TRUE(PausedByKey);
  Push(3, kStart);
  EXPECT_FALSE(Paused);
  Push(1, kB);
  EXPECT_EQ(PlayOverlay, PlayOverlays::None) << "B detonates in play; it is no Esc";
  Push(1, kBack);
  EXPECT_EQ(PlayOverlay, PlayOverlays::QuitConfirm);
}

TEST_F(PadsTest, PulledControllerPausesUntilOneTakesItsPlaceOrAKeyIsPressed) {
  PlugAll();
  StartBattle(3);

  // A controller of a place nobody plays in may come and go.
  Pad(3).present = false;
  Run(50);
  EXPECT_FALSE(Paused);
  EXPECT_EQ(game->form->Pads.WaitingPlayer(), 0);

  // Player 3's is pulled out: play stands still and the notice names them.
  Pad(2).present = false;
  Run(20);
  ASSERT_TRUE(Paused);
  EXPECT_EQ(game->form->Pads.WaitingPlayer(), 3);
  const uint32_t clockAtPause = GameClock;
  Run(500);
  EXPECT_EQ(GameClock, clockAtPause);

  // Plugging one in (in the free place) resumes.
  Pad(2) = {true, 0, 0, 0, 0};
  Input().padNames[2] = "Other Pad";
  Run(50);
  EXPECT_FALSE(Paused);
  EXPECT_EQ(game->form->Pads.WaitingPlayer(), 0);
  EXPECT_EQ(game->form->Pads.Notice(), "Player 3: Other Pad");
  EXPECT_GT(GameClock, clockAtPause);

  // Or any key resumes, and does nothing else: Esc opens no quit question.
  Pad(0).present = false;
  Run(20);
  ASSERT_EQ(game->form->Pads.WaitingPlayer(), 1);
  Input().Tap(vk::Escape);
  Run(50);
  EXPECT_FALSE(Paused);
  EXPECT_EQ(PlayOverlay, PlayOverlays::None);
  EXPECT_EQ(game->form->Pads.WaitingPlayer(), 0);
}

TEST_F(PadsTest, ControllersDriveTheMenus) {
  PlugAll();
  Run(40);
  // B on the top page does not leave the game (Esc would).
  Push(2, kB);
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
  const double start = MenuPointerPos;
  Pad(3).y = 1000;
  Run(100);
  Pad(3).y = 0;
  Run(60);
  EXPECT_EQ(MenuPointerPos, start + 1) << "any controller's stick moves the pointer";
  Push(1, kA);
  EXPECT_EQ(MenuPage, MenuPages::Battle) << "A chooses the item (the battle game)";
  Push(3, kB);
  EXPECT_EQ(MenuPage, MenuPages::Main) << "B goes back";
}

// Up or down held on the password screen goes on offering letters: the push,
// then after 0.4 s ten a second.
TEST_F(PadsTest, AHeldDirectionRunsThroughTheLetters) {
  Pad(1) = {true, 0, 0, 0, 0};
  MenuPage = MenuPages::Password;
  PendingScreenMode = ScreenModes::Password;
  Run(40);
  ASSERT_EQ(ScreenMode, ScreenModes::Password);
  const struct {
    int y;
    uint32_t holdMs;
    int letter;  // offered afterwards
  } cases[] = {{1000, 60, 1}, {1000, 450, 3}, {-1000, 960, 22}, {-1000, 390, 21}};
  for (const auto& c : cases) {
    Pad(1).y = c.y;
    Run(c.holdMs);
    Pad(1).y = 0;
    Run(60);
    EXPECT_EQ(PadPasswordLetter, c.letter) << c.y << " held " << c.holdMs << " ms";
  }
}

// On the password screen a controller types too: up and down offer the
// letters, A types the one offered, B takes one back (or leaves), Start enters.
TEST_F(PadsTest, ControllerTypesAPassword) {
  GameKind = GameKinds::Story;
  StageNumber = 12;
  WorldNumber = 2;
  for (int p = 1; p <= 4; ++p) CarriedFlameLength[size_t(p)] = CarriedMaxBombs[size_t(p)] = 2;
  BuildStagePassword();
  const std::string password = StagePassword;
  StageNumber = WorldNumber = 0;
  Pad(1) = {true, 0, 0, 0, 0};
  MenuPage = MenuPages::Password;
  PendingScreenMode = ScreenModes::Password;
  Run(40);
  ASSERT_EQ(ScreenMode, ScreenModes::Password);
  auto offer = [&](char letter) {
    while (PadPasswordLetter != letter - 'A') {
      const bool up = (PadPasswordLetter - (letter - 'A') + 26) % 26 <= 13;
      Pad(1).y = up ? -1000 : 1000;
      Run(40);
      Pad(1).y = 0;
      Run(40);
    }
  };
  offer('Z');
  Push(1, kA);
  EXPECT_EQ(TypedPassword, "Z");
  Push(1, kB);
  EXPECT_EQ(TypedPassword, "");
  EXPECT_EQ(ScreenMode, ScreenModes::Password) << "B with letters typed takes one back, and stays";
  for (char c : password) {
    offer(c);
    Push(1, kA);
  }
  EXPECT_EQ(TypedPassword, password);
  Push(1, kStart);
  EXPECT_EQ(StageNumber, 12);
  EXPECT_EQ(MenuPage, MenuPages::Story) << "the password was taken: the story page follows";
  // B on an empty password leaves the screen.
  MenuPage = MenuPages::Password;
  PendingScreenMode = ScreenModes::Password;
  Run(40);
  TypedPassword.clear();
  Push(1, kB);
  EXPECT_TRUE(PendingScreenMode == ScreenModes::MainMenu || ScreenMode == ScreenModes::MainMenu)
      << "B on an empty password leaves the screen";
}

TEST_F(PadsTest, ControlSetUpClaimsPlacesAndBindsControllerInputs) {
  PlugAll();
  MenuPage = MenuPages::ControlSetup;
  PendingScreenMode = ScreenModes::ControlSetup;
  Run(40);
  ASSERT_EQ(ScreenMode, ScreenModes::ControlSetup);

  // A on player 3's controller, with player 1's column selected, claims
  // place 1: the two controllers swap.
  Pad(2).buttons = kA;
  Run(60);
  Pad(0).buttons = 0;  // the held A moved to place 1 with its controller
  Run(60);
  EXPECT_EQ(Input().PadName(0), "Pad 3");
  EXPECT_EQ(Input().PadName(2), "Pad 1");
  EXPECT_EQ(AwaitingKey, 0);

  // A in its own column waits for an input; X becomes player 1's "up".
  Push(0, kA);
  EXPECT_EQ(AwaitingKey, 1);
  Push(3, kX);
  EXPECT_EQ(AwaitingKey, 0);
  EXPECT_EQ(PadControls[0], (PadActionBindings{3, kPadDown, kPadLeft, kPadRight, 1, 2}));

  // The d-pad moves the cursor; a direction bound to "bomb" leaves "down".
  Pad(0).y = 1000;
  Run(60);
  Pad(0).y = 0;
  Run(60);
  EXPECT_EQ(SetupRow, 2);
  for (int i = 0; i < 3; ++i) {
    Pad(0).y = 1000;
    Run(60);
    Pad(0).y = 0;
    Run(60);
  }
  ASSERT_EQ(SetupRow, 5);
  uint16_t enter = vk::Return;
  game->form->FormKeyDown(enter);
  Pad(1).y = 1000;
  Run(60);
  Pad(1).y = 0;
  Run(60);
  EXPECT_EQ(PadControls[0], (PadActionBindings{3, 0, kPadLeft, kPadRight, kPadDown, 2}));

  // Back while waiting binds nothing and stays on the screen.
  Push(0, kA);
  ASSERT_EQ(AwaitingKey, 1);
  Push(0, kBack);
  EXPECT_EQ(AwaitingKey, 0);
  EXPECT_EQ(ScreenMode, ScreenModes::ControlSetup);
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);
  EXPECT_EQ(PadControls[0][4], kPadDown);

  // B goes back to the options page and the bindings are saved.
  Push(0, kB);
  EXPECT_EQ(MenuPage, MenuPages::Options);
  EXPECT_NE(folder.Read("config.ini").find("pad1=3,0,35,36,34,2\n"), std::string::npos) << folder.Read("config.ini");
  EXPECT_EQ(folder.Read("config.ini").find("pad2="), std::string::npos) << "defaults are not written";
}

TEST(PadRumble, RequestsShakeTheirPlayersControllerUnlessRumbleIsOff) {
  for (const bool on : {true, false}) {
    HeadlessInput input;
    rumbleEnabled = on;
    RequestRumble(2, RumbleKind::FlameOnCell);
    RequestRumble(4, RumbleKind::FlameOnCell);
    RequestRumble(4, RumbleKind::Death);  // the stronger request of a step wins
    RequestRumble(4, RumbleKind::FlameOnCell);
    RequestRumble(5, RumbleKind::Death);  // no such player
    PadCommands::CarryOutRumble(input);
    const std::vector<HeadlessInput::RumbleCall> expected =
        on ? std::vector<HeadlessInput::RumbleCall>{{1, kRumbleFlameStrength, kRumbleFlameMs},
                                                    {3, kRumbleDeathStrength, kRumbleDeathMs}}
           : std::vector<HeadlessInput::RumbleCall>{};
    EXPECT_EQ(input.rumbles, expected) << "rumble " << on;
    for (RumbleKind k : RumbleRequests) EXPECT_EQ(k, RumbleKind::None) << "requests are cleared";
  }
  rumbleEnabled = true;
}

TEST(PadBindingCaption, NamesButtonsAndDirections) {
  const std::pair<int, const char*> cases[] = {{0, ""},       {1, "A"},       {2, "B"},     {5, "Back"},
                                               {7, "Start"},  {11, "RB"},  {12, "B12"},  {32, "B32"},
                                               {kPadUp, "Up"}, {kPadRight, "Right"}, {37, ""}, {-1, ""}};
  for (auto [binding, caption] : cases) EXPECT_EQ(PadBindingCaption(binding), caption) << binding;
}

}  // namespace
}  // namespace zmx
