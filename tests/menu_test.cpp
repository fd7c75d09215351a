/*
 * Puts virtual keys into a started game's input, lets its time run, and checks what the menu did
 * through the program's globals, the form and the text of config.ini. Keys go in by two ways:
 * MenuTest keeps a code in the held set for a span, while the network tests mostly hand over
 * single taps. The network tests also put a refusing network in the global Network, so they see
 * what was asked for without opening a connection. PlaceKinds is a global too, so the tests that
 * seat computers fill it with people again at their end.
 */
#include <gtest/gtest.h>

#include "ai/seats.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/net_match.h"
#include "app/settings.h"
#include "audio/audio_state.h"
#include "flow/menu.h"
#include "flow/network_screen.h"
#include "flow/passwords.h"
#include "net/messages.h"
#include "platform/vk.h"
#include "render/picture_draw.h"
#include "test_support.h"

namespace zmx {
namespace {

class MenuTest : public test::StartedGameTest {
 protected:
  void SetUp() override {
    StartedGameTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check Run
    // would go on with a game that may not have started.
    if (HasFatalFailure()) return;
    Run(40);
  }
  void Run(uint32_t ms) { game->RunFor(ms); }
  // Holds a key for a while, then lets it go for a while.
  void Press(int key, uint32_t holdMs = 100) {
    // The menu sees a key for as long as it stays in the held set. The 60 ms without it let the
    // next Press of the same key count as a new press, not as a repeat.
    game->hp.input.held.insert(key);
    Run(holdMs);
    game->hp.input.held.erase(key);
    Run(60);
  }
};

// A hold of 300 ms moves the pointer one row and 500 ms moves it two, from 2 to 4. The ends do not
// wrap: four Ups from 4 need three steps to reach 1, and eight Downs from 1 need six to reach 7.
TEST_F(MenuTest, HeldInputRepeatsAndThePointerStopsAtTheEnds) {
  ASSERT_EQ(MenuPointerPos, 1.0);
  Press(vk::Down, 300);
  EXPECT_EQ(MenuPointerPos, 2.0);
  Press(vk::Down, 500);  // the press and one repeat at 400 ms
  EXPECT_EQ(MenuPointerPos, 4.0);
  Press(vk::Up);
  Press(vk::Up);
  Press(vk::Up);
  Press(vk::Up);
  EXPECT_EQ(MenuPointerPos, 1.0);
  for (int i = 0; i < 8; ++i) Press(vk::Down);
  EXPECT_EQ(MenuPointerPos, 7.0);
}

TEST_F(MenuTest, StoryGameStartsFromItsPage) {
  Press(vk::Space);  // new story game
  EXPECT_EQ(MenuPage, MenuPages::Story);
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
  Press(vk::Down);
  Press(vk::Space);  // two players
  EXPECT_EQ(ScreenMode, ScreenModes::Play);
  EXPECT_EQ(GameKind, GameKinds::Story);
  EXPECT_EQ(PlayerCount, 2);
  EXPECT_EQ(Lives, 6);
  EXPECT_EQ(StageNumber, 1);
}

TEST_F(MenuTest, AStoryGameKeepsTheStageItReaches) {
  EXPECT_EQ(continue_code, "");
  Press(vk::Space);  // story page
  Press(vk::Space);  // one player
  Run(1000);
  ASSERT_EQ(ScreenMode, ScreenModes::Play);
  ASSERT_EQ(StagePhase, StagePhases::Running);
  EXPECT_EQ(continue_code, StagePassword);
  EXPECT_EQ(StoryStageOfPassword(continue_code), 1);
  // The line end in the searched text makes the whole value match; a longer code that merely
  // begins with the password would not pass.
  EXPECT_NE(folder.Read("config.ini").find("continue_code=" + StagePassword + "\n"), std::string::npos);
}

TEST_F(MenuTest, ControlSetUpShowsNoMenuItemsBelowItsTable) {
  // The same keys serve both pages, since each opens with the pointer on its first item and two
  // Downs reach the third.
  for (int page = 0; page < 2; ++page) {  // options, then controls
    Press(vk::Down);
    Press(vk::Down);
    Press(vk::Space);
  }
  ASSERT_EQ(ScreenMode, ScreenModes::ControlSetup);
  std::vector<DrawRecord> log;
  // DrawLog points at a local vector, so it is set back to null as soon as the frames are drawn
  // and before the vector goes away.
  DrawLog = &log;
  Run(100);
  DrawLog = nullptr;
  // A backdrop and no item list. (This archive has no pictures, so the
  // menu's backdrop stands in for the one without the item panel; the
  // golden picture of the screen shows the real one.)
  bool backdrop = false;
  for (const DrawRecord& r : log) {
    // With a start position of 0, rfind finds the text only at the front of the name, so this
    // rejects names that begin with menu_items.
    EXPECT_EQ(r.name.rfind("menu_items", 0), std::string::npos) << r.name;
    backdrop |= r.name == "zast_mainmenu";
  }
  EXPECT_TRUE(backdrop);
}

// Index 0 is people only; above it the index is 1 + 3 * (computers - 1) + skill, with easy 0,
// normal 1 and hard 2. Three easy computers give 1 + 6 + 0 = 7. Computers take the last places
// first, and element 0 of the array stays Keys because places count from 1.
TEST(BattleLineUp, StepsAndTexts) {
  struct Case {
    int players, index;
    std::array<PlaceKind, 5> places;
    const char* text;
  };
  using K = PlaceKind;
  const Case cases[] = {
      {2, 0, {K::Keys, K::Keys, K::Keys, K::Keys, K::Keys}, "2 PEOPLE"},
      {2, 3, {K::Keys, K::Keys, K::Hard, K::Keys, K::Keys}, "1 PERSON, 1 CPU HARD"},
      {4, 2, {K::Keys, K::Keys, K::Keys, K::Keys, K::Normal}, "3 PEOPLE, 1 CPU NORMAL"},
      {4, 7, {K::Keys, K::Keys, K::Easy, K::Easy, K::Easy}, "1 PERSON, 3 CPU EASY"},
      {4, 9, {K::Keys, K::Keys, K::Hard, K::Hard, K::Hard}, "1 PERSON, 3 CPU HARD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The whole array is compared below, so a computer left by the row before would spoil a case
    // with fewer players.
    PlaceKinds.fill(K::Keys);
    SetBattleLineUp(c.players, c.index);
    EXPECT_EQ(PlaceKinds, c.places);
    EXPECT_EQ(BattleLineUpIndex(c.players), c.index);
    EXPECT_EQ(BattleLineUpText(c.players), c.text);
  }
  // A line-up set place by place reads as its count and highest skill.
  PlaceKinds = {K::Keys, K::Keys, K::Easy, K::Keys, K::Hard};
  // Two computers, of which the higher skill is hard: 1 + 3 * (2 - 1) + 2 = 6. The index cannot
  // tell this from two hard ones, but the text says MIXED.
  EXPECT_EQ(BattleLineUpIndex(4), 1 + 3 + 2);
  EXPECT_EQ(BattleLineUpText(4), "2 PEOPLE, 2 CPU MIXED");
  PlaceKinds.fill(K::Keys);
}

TEST_F(MenuTest, LeftAndRightOnABattleRowChooseTheComputerPlayers) {
  Press(vk::Down);
  Press(vk::Space);  // battle page
  ASSERT_EQ(MenuPage, MenuPages::Battle);
  Press(vk::Down);
  Press(vk::Down);  // 4 players
  Press(vk::Left);
  EXPECT_EQ(BattleLineUpIndex(4), 0) << "no step below people only";
  // From index 0, three Rights reach 3, one hard computer. Twelve more stop at 9, three hard ones,
  // and two Lefts then give 7, three easy ones.
  for (int i = 0; i < 3; ++i) Press(vk::Right);
  EXPECT_EQ(BattleLineUpText(4), "3 PEOPLE, 1 CPU HARD");
  for (int i = 0; i < 12; ++i) Press(vk::Right);
  EXPECT_EQ(BattleLineUpText(4), "1 PERSON, 3 CPU HARD") << "no step past the last";
  Press(vk::Left);
  Press(vk::Left);
  EXPECT_EQ(BattleLineUpText(4), "1 PERSON, 3 CPU EASY");
  // The file is read while the menu is still open, so the choice must be written when it is made
  // and not when the match starts.
  EXPECT_NE(folder.Read("config.ini").find("player4=easy\n"), std::string::npos);
  EXPECT_EQ(MenuPointerPos, 3.0) << "the pointer stays on its row";
  Press(vk::Space);
  ASSERT_EQ(ScreenMode, ScreenModes::Play);
  EXPECT_EQ(GameKind, GameKinds::Battle);
  EXPECT_EQ(PlayerCount, 4);
  EXPECT_FALSE(SeatIsComputer(1));
  // Easy at places 2 to 4 becomes skill 1 in the started match, while place 1 stays a person.
  for (int p = 2; p <= 4; ++p) EXPECT_EQ(SeatSkill(p), 1) << p;
  PlaceKinds.fill(PlaceKind::Keys);
}

TEST_F(MenuTest, MarksRowOfTheOptionsPage) {
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Space);  // options
  ASSERT_EQ(MenuPage, MenuPages::Options);
  for (int i = 0; i < 5; ++i) Press(vk::Down);
  // Five Downs from row 1 end on row 6, so this also ties the constant to the row's place on the
  // page.
  ASSERT_EQ(MenuPointerPos, double(kOptionsMarksItem));
  Press(vk::Right);
  EXPECT_EQ(marks, 1);
  EXPECT_NE(folder.Read("config.ini").find("marks=1\n"), std::string::npos);
  Press(vk::Space);
  EXPECT_EQ(marks, 0) << "fire turns it over";
  // Looking for the bare name shows that a setting of 0 leaves no line at all, not a line that
  // says 0.
  EXPECT_EQ(folder.Read("config.ini").find("marks"), std::string::npos);
  Press(vk::Down);
  Press(vk::Space);  // back
  EXPECT_EQ(MenuPage, MenuPages::Main);
}

TEST_F(MenuTest, IncompleteControlsShowTheNoticeOverTheTopPage) {
  // The third player's first key code is 0, a control without a key, so a game for three cannot
  // start while one for two still could.
  folder.Write("config.ini", "keys3=0,113,114,115,116,117\nwait_vblank=0\n");
  LoadSaveSettings(SettingsMode::StartUpLoad);
  Press(vk::Space);  // story page
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Space);  // three players
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
  EXPECT_EQ(MenuPage, MenuPages::Main);
  EXPECT_EQ(KeyErrorNotice, 1);
  std::vector<DrawRecord> log;
  DrawLog = &log;
  Run(40);
  DrawLog = nullptr;
  bool shown = false;
  // Name and position must match in one and the same record; a notice drawn elsewhere does not
  // count.
  for (const DrawRecord& r : log) shown |= r.name == "keyb_error" && r.x == 168 && r.y == 200;
  EXPECT_TRUE(shown);
  EXPECT_EQ(MenuPointerPos, 1.0);
  // The pointer takes no input while the notice stands; Esc after a key-up clears it.
  Press(vk::Down);
  EXPECT_EQ(MenuPointerPos, 1.0);
  uint16_t up = vk::Space;
  game->form->FormKeyUp(up);
  // The notice goes through 1 when it appears, 2 after a key is let go, and 0 once Esc is pressed.
  // The step between keeps the key that brought it up from also closing it.
  EXPECT_EQ(KeyErrorNotice, 2);
  uint16_t esc = vk::Escape;
  game->form->FormKeyDown(esc);
  EXPECT_EQ(KeyErrorNotice, 0);
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);  // the Esc was spent on the notice
}

TEST_F(MenuTest, MusicVolumeFromZeroStartsTheMusicAndIsWrittenAtOnce) {
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Space);  // options
  ASSERT_EQ(MenuPage, MenuPages::Options);
  // Set directly so that a single Left reaches 0, the value that turns the music off as well as
  // silencing it.
  musicVolume = 1;
  Press(vk::Left);
  EXPECT_EQ(musicVolume, 0);
  EXPECT_FALSE(musicEnabled);
  EXPECT_NE(folder.Read("config.ini").find("music=0\n"), std::string::npos);
  Press(vk::Right);
  EXPECT_EQ(musicVolume, 1);
  EXPECT_TRUE(musicEnabled);
  EXPECT_NE(folder.Read("config.ini").find("music=1\n"), std::string::npos);
  // Twenty Rights from 1 would give 21, so 16 shows the upper stop.
  for (int i = 0; i < 20; ++i) Press(vk::Right);
  EXPECT_EQ(musicVolume, 16);
}

TEST_F(MenuTest, WinsAreFixedByABattlePasswordAndDeadItemsOnlySound) {
  Press(vk::Down);
  Press(vk::Space);  // battle page
  ASSERT_EQ(MenuPage, MenuPages::Battle);
  for (int i = 0; i < 3; ++i) Press(vk::Down);
  ASSERT_EQ(MenuPointerPos, 4.0);
  // A known start: the first Left gives 2, and the second, with the password flag set, must leave
  // it at 2.
  num_of_wins = 3;
  Press(vk::Left);
  EXPECT_EQ(num_of_wins, 2);
  BattlePasswordTaken = true;
  Press(vk::Left);
  EXPECT_EQ(num_of_wins, 2);
  // Fire on the number of wins does nothing but play its sound.
  Press(vk::Space);
  EXPECT_EQ(MenuPage, MenuPages::Battle);
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
}

TEST_F(MenuTest, PresentationSwitchSavesTheOtherSettingAndRestarts) {
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Space);  // options
  ASSERT_EQ(MenuPage, MenuPages::Options);
  for (int i = 0; i < 3; ++i) Press(vk::Down);
  ASSERT_EQ(MenuPointerPos, 4.0);
  Press(vk::Space);
  EXPECT_EQ(game->hp.program.restarts, 1);
  EXPECT_TRUE(game->form->Closed());
  EXPECT_NE(folder.Read("config.ini").find("mode3d=1\n"), std::string::npos);
  // The new mode goes to the file for the next start; the running game keeps the mode it began
  // with until it closes.
  EXPECT_FALSE(mode3dEnabled);
}

// A network that hosts and joins nothing, and remembers what it was asked.
struct RefusingNetwork final : net::INetwork {
  // A null transport with the error text filled in is how the game learns of the refusal. The port
  // is noted first, so a test can check it although nothing was opened.
  std::unique_ptr<net::ITransport> Listen(uint16_t port, std::string& error) override {
    listened.push_back(port);
    error = "refused in the test";
    return nullptr;
  }
  std::unique_ptr<net::ITransport> Connect(const std::string& address, std::string& error) override {
    connected.push_back(address);
    error = "refused in the test";
    return nullptr;
  }
  std::vector<uint16_t> listened;
  std::vector<std::string> connected;
};

class NetworkItemTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Network is a global pointer to a member of this fixture, so TearDown clears it before the
    // member is destroyed.
    Network = &network;
  }
  void TearDown() override { Network = nullptr; }
  // Down to the network item, then Enter on it.
  void OpenFromTheMenu() {
    for (int i = 0; i < 5; ++i) Press(vk::Down);
    ASSERT_EQ(MenuPointerPos, 6.0);
    Press(vk::Return);
  }
  void Tap(int key) {
    // Run gives the game time to take this stroke before the next one is put in.
    game->hp.input.Tap(key);
    Run(40);
  }
  RefusingNetwork network;
};

TEST_F(NetworkItemTest, EnterOpensTheNetworkScreenAndEscReturnsToTheTopPage) {
  OpenFromTheMenu();
  EXPECT_EQ(ScreenMode, ScreenModes::Network);
  EXPECT_TRUE(network.listened.empty());  // nothing is hosted or joined before a choice
  EXPECT_TRUE(network.connected.empty());
  Tap(vk::Escape);
  EXPECT_EQ(ScreenMode, ScreenModes::MainMenu);
  EXPECT_EQ(MenuPage, MenuPages::Main);
  // The top page opens at its first row again, not at the network row it was left from.
  EXPECT_EQ(MenuPointerPos, 1.0);
  EXPECT_FALSE(game->form->Closed());
}

TEST_F(NetworkItemTest, LeavingTheGameIsStillTheLastItem) {
  for (int i = 0; i < 9; ++i) Press(vk::Down);
  EXPECT_EQ(MenuPointerPos, 7.0);
  Press(vk::Space);
  EXPECT_EQ(ScreenMode, ScreenModes::Farewell);
  EXPECT_TRUE(game->form->Closed());
}

TEST_F(NetworkItemTest, HostingTakesTheDefaultPort) {
  OpenFromTheMenu();
  Tap(vk::Up);  // already on hosting
  Tap(vk::Return);
  // Comparing the whole list also shows that one Enter asks for the port just once.
  EXPECT_EQ(network.listened, std::vector<uint16_t>{net::kDefaultPort});
  EXPECT_EQ(ScreenMode, ScreenModes::Network);  // the refusal is shown there
}

TEST_F(NetworkItemTest, JoiningAsksForTheAddressFirst) {
  OpenFromTheMenu();
  Tap(vk::Down);
  Tap(vk::Return);
  // The first Enter on joining only opens the address field; the connection is asked for by the
  // Enter after the typing.
  EXPECT_TRUE(network.connected.empty());
  constexpr int kFullStop = 110;  // the keypad's
  for (const int key : {int('1'), int('2'), int('7'), kFullStop, int('0'), kFullStop, int('0'), kFullStop, int('1')})
    Tap(key);
  Tap(vk::Return);
  EXPECT_EQ(network.connected, std::vector<std::string>{"127.0.0.1"});
  EXPECT_TRUE(network.listened.empty());
}

TEST_F(NetworkItemTest, PastingAnAddressKeepsItsCharactersAndFitsTheField) {
  // Ctrl+V and Shift+Insert paste after what is typed; blanks, line ends
  // and characters no address holds are left out, and the field's length
  // (60) is kept.
  struct Case {
    const char* what;
    std::string typed, clipboard;
    int modifier, key;
    std::string joined;
  };
  // Left out are blanks, line ends and signs such as ; / $ and round brackets, while letters,
  // digits, dots, colons, hyphens, % and square brackets stay. So "host;rm -rf /$(x)" becomes
  // "hostrm-rfx", and 70 letters are cut to 60.
  const Case cases[] = {
      {"Ctrl+V", "", " 192.168.1.20:24680\r\n", vk::Control, 'V', "192.168.1.20:24680"},
      {"Shift+Insert after typing", "1", "0.0.0.2", vk::Shift, vk::Insert, "10.0.0.2"},
      {"a bracketed IPv6 address", "", "[fe80::1%eth0]:99", vk::Control, 'V', "[fe80::1%eth0]:99"},
      {"a command line pasted", "", "host;rm -rf /$(x)", vk::Control, 'V', "hostrm-rfx"},
      {"too long", "", std::string(70, 'a'), vk::Control, 'V', std::string(60, 'a')},
      {"an empty clipboard", "2", "", vk::Control, 'V', "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is compared as a whole, so requests of the row before must go. The address field
    // starts empty too, as each row expects just its own text.
    network.connected.clear();
    OpenFromTheMenu();
    Tap(vk::Down);
    Tap(vk::Return);
    for (char ch : c.typed) Tap(ch);
    game->hp.input.clipboard = c.clipboard;
    // The modifier must still be down when the key arrives, or V would type a letter and Insert
    // would not paste.
    game->hp.input.Press(c.modifier);
    Tap(c.key);
    game->hp.input.Release(c.modifier);
    Run(40);
    Tap(vk::Return);
    ASSERT_EQ(network.connected, std::vector<std::string>{c.joined});
    // The join failed: Esc goes back to the address, kept; Enter tries it
    // again, and Esc on the address leaves.
    Tap(vk::Escape);
    ASSERT_EQ(ScreenMode, ScreenModes::Network);
    Tap(vk::Return);
    // Two equal entries: the failed join kept the address, and Enter sent the same one again.
    ASSERT_EQ(network.connected, (std::vector<std::string>{c.joined, c.joined}));
    Tap(vk::Escape);
    Tap(vk::Escape);
    ASSERT_EQ(ScreenMode, ScreenModes::MainMenu);
  }
  // V alone still types a letter.
  network.connected.clear();
  OpenFromTheMenu();
  Tap(vk::Down);
  Tap(vk::Return);
  game->hp.input.clipboard = "9.9.9.9";
  Tap('V');
  Tap(vk::Return);
  EXPECT_EQ(network.connected, std::vector<std::string>{"v"});
}

TEST_F(NetworkItemTest, AFireKeyHeldFromTheMenuChoosesNothingUntilReleased) {
  for (int i = 0; i < 5; ++i) Press(vk::Down);
  // The key goes down here and stays down across the change of screen, because Release comes only
  // further below.
  game->hp.input.Press(vk::Return);
  Run(300);
  ASSERT_EQ(ScreenMode, ScreenModes::Network);
  // The system's auto-repeat of the held key.
  game->hp.input.Press(vk::Return);
  Run(40);
  // Hosting is the choice the screen opens on, so a repeat taken as a new press would have left a
  // port in this list.
  EXPECT_TRUE(network.listened.empty());
  game->hp.input.Release(vk::Return);
  Run(40);
  Tap(vk::Return);
  EXPECT_EQ(network.listened.size(), 1u);
}

}  // namespace
}  // namespace zmx
