/*
 * Drives the password screen, the control set-up, the cheat codes and the pause and menu keys of a
 * headless game through its key handler, and checks the global game state they leave behind. Key
 * presses act at once, whereas a change of screen is only requested in PendingScreenMode and needs
 * game->RunFor() before ScreenMode follows. Password cases set the globals, call
 * BuildStagePassword(), wipe the globals and decode the code from TypedPassword, so what is read
 * back comes from the code. Cases about what is drawn point the global DrawLog at a local vector
 * and search its records by picture name and position.
 */
#include <gtest/gtest.h>

#include <map>

#include "ai/seats.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "flow/controls.h"
#include "flow/passwords.h"
#include "platform/surface.h"
#include "platform/vk.h"
#include "render/picture_draw.h"
#include "test_support.h"

namespace zmx {
namespace {

class KeyboardTest : public test::StartedGameTest {
 protected:
  std::string Config() const override { return ""; }
  // Calls the form's handler directly: no frame runs and no key is marked as held in the headless
  // input, so a case can check the result on its next line.
  void Key(int code) {
    uint16_t k = uint16_t(code);
    game->form->FormKeyDown(k);
  }
  // Characters are passed as key codes, which works for capital letters and digits only, because
  // their virtual-key codes equal their ASCII codes. A lower-case letter would arrive as some
  // other key.
  void Type(const std::string& text) {
    for (char c : text) Key(c);
  }
  // Sets the running state by hand instead of asking for the play screen, so the key handler sees
  // play in progress without a stage having been started through PendingScreenMode.
  void EnterRunningPlay() {
    ScreenMode = ScreenModes::Play;
    StagePhase = StagePhases::Running;
    PlayOverlay = PlayOverlays::None;
    Paused = PausedByKey = false;
  }
};

TEST_F(KeyboardTest, PasswordsRoundTrip) {
  struct Case {
    int kind, stage, wins;
    std::array<int, 4> a, b;  // story: flame, bombs; battle: rounds won
  };
  // The rows take flame lengths from 1 to 19 and bombs from 1 to 9, stages 8 and 9 on either side
  // of a world's border, and the last stage (64) and arena (16). In battle rows the rounds stay
  // below the wins, as a code with a player already at the winning count is refused.
  const Case cases[] = {
      {1, 1, 5, {1, 1, 1, 1}, {1, 1, 1, 1}},      {1, 8, 5, {19, 2, 3, 4}, {9, 8, 7, 6}},
      {1, 9, 5, {5, 19, 1, 19}, {1, 9, 9, 1}},    {1, 64, 5, {19, 19, 19, 19}, {9, 9, 9, 9}},
      {2, 1, 1, {0, 0, 0, 0}, {}},                {2, 16, 5, {4, 3, 2, 1}, {}},
      {2, 7, 3, {2, 0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    GameKind = c.kind;
    StageNumber = c.stage;
    // Eight story stages or two battle arenas make a world: stage 9 gives 8 / 8 + 1 = 2, arena 7
    // gives 6 / 2 + 1 = 4.
    WorldNumber = c.kind == 1 ? (c.stage - 1) / 8 + 1 : (c.stage - 1) / 2 + 1;
    num_of_wins = c.wins;
    for (int p = 1; p <= 4; ++p) {
      if (c.kind == 1) {
        CarriedFlameLength[size_t(p)] = c.a[size_t(p - 1)];
        CarriedMaxBombs[size_t(p)] = c.b[size_t(p - 1)];
      } else {
        RoundsWon[size_t(p)] = c.a[size_t(p - 1)];
      }
    }
    BuildStagePassword();
    SCOPED_TRACE(StagePassword);
    ASSERT_EQ(StagePassword.size(), 10u);
    for (char ch : StagePassword) ASSERT_TRUE(ch >= 'A' && ch <= 'Z');

    // Wiped so that a value that was not decoded shows up as a mismatch. The wins go to 5, so the
    // battle rows with 1 and 3 wins are the ones that prove the wins travel in the code.
    GameKind = StageNumber = WorldNumber = 0;
    num_of_wins = 5;
    CarriedFlameLength = CarriedMaxBombs = RoundsWon = PlayerTable{};
    TypedPassword = StagePassword;
    ASSERT_TRUE(CheckTypedPassword());
    EXPECT_EQ(GameKind, c.kind);
    EXPECT_EQ(StageNumber, c.stage);
    for (int p = 1; p <= 4; ++p) {
      if (c.kind == 1) {
        EXPECT_EQ(CarriedFlameLength[size_t(p)], c.a[size_t(p - 1)]);
        EXPECT_EQ(CarriedMaxBombs[size_t(p)], c.b[size_t(p - 1)]);
      } else {
        EXPECT_EQ(RoundsWon[size_t(p)], c.a[size_t(p - 1)]);
      }
    }
    if (c.kind == 2) {
      EXPECT_EQ(num_of_wins, c.wins);
    }
  }
}

TEST_F(KeyboardTest, EveryStageAndArenaPasswordLeadsBack) {
  // Carried values: the lowest, the highest and mixed ones.
  const std::array<std::array<int, 8>, 3> carried = {{{1, 1, 1, 1, 1, 1, 1, 1},
                                                       {19, 9, 19, 9, 19, 9, 19, 9},
                                                       {7, 2, 1, 9, 13, 5, 19, 3}}};
  for (int stage = 1; stage <= 64; ++stage) {
    for (const auto& v : carried) {
      GameKind = GameKinds::Story;
      StageNumber = stage;
      WorldNumber = (stage - 1) / 8 + 1;
      for (int p = 1; p <= 4; ++p) {
        // Each row holds flame and bombs in pairs, player by player: player 3 takes v[4] and v[5],
        // which are 13 and 5 in the mixed row.
        CarriedFlameLength[size_t(p)] = v[size_t(2 * p - 2)];
        CarriedMaxBombs[size_t(p)] = v[size_t(2 * p - 1)];
      }
      BuildStagePassword();
      TypedPassword = StagePassword;
      GameKind = StageNumber = WorldNumber = 0;
      CarriedFlameLength = CarriedMaxBombs = PlayerTable{};
      ASSERT_TRUE(CheckTypedPassword()) << stage << " " << TypedPassword;
      EXPECT_EQ(GameKind, GameKinds::Story);
      EXPECT_EQ(StageNumber, stage);
      EXPECT_EQ(WorldNumber, (stage - 1) / 8 + 1);
      for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(CarriedFlameLength[size_t(p)], v[size_t(2 * p - 2)]);
        EXPECT_EQ(CarriedMaxBombs[size_t(p)], v[size_t(2 * p - 1)]);
      }
    }
  }
  for (int arena = 1; arena <= 16; ++arena) {
    for (int wins = 1; wins <= 5; ++wins) {
      GameKind = GameKinds::Battle;
      StageNumber = arena;
      WorldNumber = (arena - 1) / 2 + 1;
      num_of_wins = wins;
      // The remainder keeps each player below the wins needed, which a valid code requires. Arena
      // 7 with 3 wins gives 1, 2, 0 and 2; with 1 win all are 0. Entry 0 is no player and is not
      // compared.
      RoundsWon = {0, (arena + 0) % wins, (arena + 1) % wins, (arena + 2) % wins, wins - 1};
      const PlayerTable rounds = RoundsWon;
      BuildStagePassword();
      TypedPassword = StagePassword;
      GameKind = StageNumber = WorldNumber = 0;
      num_of_wins = 5;
      RoundsWon = PlayerTable{};
      ASSERT_TRUE(CheckTypedPassword()) << arena << " " << TypedPassword;
      EXPECT_EQ(GameKind, GameKinds::Battle);
      EXPECT_EQ(StageNumber, arena);
      EXPECT_EQ(num_of_wins, wins);
      for (int p = 1; p <= 4; ++p) EXPECT_EQ(RoundsWon[size_t(p)], rounds[size_t(p)]);
    }
  }
}

TEST_F(KeyboardTest, PasswordScreenAcceptsAndRejects) {
  GameKind = GameKinds::Story;
  StageNumber = 12;
  WorldNumber = 2;
  for (int p = 1; p <= 4; ++p) CarriedFlameLength[size_t(p)] = CarriedMaxBombs[size_t(p)] = 2;
  BuildStagePassword();
  const std::string good = StagePassword;

  MenuPage = MenuPages::Password;
  PendingScreenMode = ScreenModes::Password;
  game->RunFor(20);
  ASSERT_EQ(ScreenMode, ScreenModes::Password);

  // Backspace on nothing does nothing; an eleventh letter is ignored.
  Key(vk::Back);
  EXPECT_EQ(TypedPassword, "");
  Type(good + "Q");
  EXPECT_EQ(TypedPassword, good);

  // A nine-letter password is rejected without a value being changed.
  Key(vk::Back);
  // A marker that differs from the 12 in the code, so a short code that was decoded after all
  // would be noticed.
  StageNumber = 3;
  Key(vk::Return);
  EXPECT_EQ(StageNumber, 3);
  EXPECT_EQ(TypedPassword, "");

  // A flame length of 20 is rejected.
  std::string bad = good;
  bad[1] = 'T';
  Type(bad);
  Key(vk::Return);
  EXPECT_EQ(TypedPassword, "");
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);

  // Typed without clearing first: the ten letters fit only because each refusal emptied the box.
  Type(good);
  Key(vk::Return);
  EXPECT_EQ(PendingScreenMode, ScreenModes::MainMenu);
  EXPECT_EQ(MenuPage, MenuPages::Story);
  EXPECT_EQ(StageNumber, 12);
  EXPECT_EQ(WorldNumber, 2);
  EXPECT_FALSE(BattlePasswordTaken);
}

TEST_F(KeyboardTest, ARefusedPasswordIsSaidUnderTheBox) {
  MenuPage = MenuPages::Password;
  PendingScreenMode = ScreenModes::Password;
  game->RunFor(20);
  ASSERT_EQ(ScreenMode, ScreenModes::Password);
  std::vector<DrawRecord> log;
  DrawLog = &log;
  // Runs the game for `ms` and tells whether any frame in that span drew the notice. The log is
  // emptied first, so frames of earlier spans do not count; a false result means that not one
  // frame showed it.
  auto noticeShown = [&](uint32_t ms) {
    log.clear();
    game->RunFor(ms);
    for (const DrawRecord& r : log)
      if (r.name == "passw_refused") return true;
    return false;
  };
  EXPECT_FALSE(noticeShown(100));
  Type("ABCDEFGHIJ");
  Key(vk::Return);
  EXPECT_EQ(TypedPassword, "");
  EXPECT_TRUE(noticeShown(100));
  EXPECT_TRUE(noticeShown(2000));
  // Together with the spans before it, 2600 ms have now passed since the refusal.
  game->RunFor(500);
  EXPECT_FALSE(noticeShown(20)) << "gone after its time";
  Type("ABC");
  Key(vk::Return);
  EXPECT_TRUE(noticeShown(100));
  Key(vk::KeyA);
  EXPECT_FALSE(noticeShown(100)) << "gone at the next key";
  DrawLog = nullptr;
}

TEST_F(KeyboardTest, PasswordScreenOffersTheFurthestStageReached) {
  GameKind = GameKinds::Story;
  StageNumber = 20;
  WorldNumber = 3;
  for (int p = 1; p <= 4; ++p) CarriedFlameLength[size_t(p)] = CarriedMaxBombs[size_t(p)] = 3;
  BuildStagePassword();
  const std::string code = StagePassword;
  continue_code = code;
  // Opens the password screen anew, which is when the kept code is offered. ASSERT_EQ needs a
  // function returning void, so this lambda returns nothing.
  auto open = [&] {
    MenuPage = MenuPages::Password;
    PendingScreenMode = ScreenModes::Password;
    game->RunFor(20);
    ASSERT_EQ(ScreenMode, ScreenModes::Password);
  };
  std::vector<DrawRecord> log;
  // Reads the code off the drawn picture instead of TypedPassword, since an offered code is shown
  // before any letter is typed. A later frame overwrites the same box, and the map's order by x
  // gives the letters from left to right.
  auto shownLetters = [&] {
    log.clear();
    DrawLog = &log;
    game->RunFor(20);
    DrawLog = nullptr;
    // The letters of the last frame, by their box.
    std::map<int, char> boxes;
    for (const DrawRecord& r : log)
      if (r.name == "passw_symbols" && r.y == 251) boxes[r.x] = char('A' + r.frame);
    std::string letters;
    for (const auto& [x, letter] : boxes) letters.push_back(letter);
    return letters;
  };

  // Shown and taken with Enter alone.
  open();
  EXPECT_EQ(shownLetters(), code);
  // Moved away from 20 so that the check below proves Enter decoded the offered code.
  StageNumber = 1;
  Key(vk::Return);
  EXPECT_EQ(PendingScreenMode, ScreenModes::MainMenu);
  EXPECT_EQ(MenuPage, MenuPages::Story);
  EXPECT_EQ(StageNumber, 20);
  // Lets the requested menu be entered before open() asks for the password screen again.
  game->RunFor(20);

  // A letter starts a code of its own.
  open();
  Key('Q');
  EXPECT_EQ(TypedPassword, "Q");
  EXPECT_EQ(shownLetters(), "Q");
  Key(vk::Back);
  EXPECT_EQ(shownLetters(), "") << "the offer does not come back";

  // Backspace clears the offer; Enter on nothing is then refused.
  Key(vk::Escape);
  game->RunFor(20);
  open();
  Key(vk::Back);
  EXPECT_EQ(shownLetters(), "");
  Key(vk::Return);
  EXPECT_EQ(PendingScreenMode, ScreenModes::None);
  EXPECT_TRUE(PasswordRefusalShown);

  // Nothing kept: nothing offered.
  Key(vk::Escape);
  game->RunFor(20);
  continue_code.clear();
  open();
  EXPECT_EQ(shownLetters(), "");
}

TEST_F(KeyboardTest, TheFurthestStoryStageReachedIsKept) {
  // Besides returning the code, this leaves the kind, stage, world and StagePassword set. The call
  // for the current game must therefore come last before RememberFurthestStage(), which takes no
  // arguments and works from the global state.
  auto codeOf = [](int kind, int stage) {
    GameKind = kind;
    StageNumber = stage;
    WorldNumber = kind == GameKinds::Story ? (stage - 1) / kStoryStagesPerWorld + 1
                                           : (stage - 1) / kBattleArenasPerWorld + 1;
    BuildStagePassword();
    return StagePassword;
  };
  struct Case {
    int keptStage;  // 0: nothing kept
    int kind, stage;
    bool computersOnly, kept;
  };
  // Only a later story stage than the kept one replaces it. The same stage, an earlier one, a
  // battle arena and a game of computer players alone leave the kept code as it was: with 40 kept,
  // reaching 9 still gives 40.
  const Case cases[] = {
      {0, GameKinds::Story, 1, false, true},   {5, GameKinds::Story, 6, false, true},
      {5, GameKinds::Story, 5, false, false},  {40, GameKinds::Story, 9, false, false},
      {5, GameKinds::Battle, 7, false, false}, {5, GameKinds::Story, 6, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kept " + std::to_string(c.keptStage) + ", kind " + std::to_string(c.kind) + ", stage " +
                 std::to_string(c.stage));
    const std::string before = c.keptStage ? codeOf(GameKinds::Story, c.keptStage) : "";
    continue_code = before;
    ComputerOnlyGames = c.computersOnly;
    const std::string now = codeOf(c.kind, c.stage);
    EXPECT_EQ(RememberFurthestStage(), c.kept);
    ComputerOnlyGames = false;
    EXPECT_EQ(continue_code, c.kept ? now : before);
    EXPECT_EQ(StoryStageOfPassword(continue_code), c.kept ? c.stage : c.keptStage);
    // Keeping a stage also writes the settings file at once; the line break in the search makes
    // sure that the whole value matches.
    if (c.kept) EXPECT_NE(folder.Read("config.ini").find("continue_code=" + now + "\n"), std::string::npos);
  }
}

// The blinking cursor stands under the box of the next letter, and under the
// last box once all ten are typed: never outside the code field.
TEST_F(KeyboardTest, PasswordCursorStaysInsideTheCodeField) {
  MenuPage = MenuPages::Password;
  PendingScreenMode = ScreenModes::Password;
  game->RunFor(20);
  ASSERT_EQ(ScreenMode, ScreenModes::Password);
  std::vector<DrawRecord> log;
  DrawLog = &log;
  for (int typed = 0; typed <= 10; ++typed) {
    log.clear();
    game->RunFor(600);  // a whole blink period
    std::vector<int> xs;
    for (const DrawRecord& r : log)
      if (r.name == "passw_cursor") xs.push_back(r.x);
    ASSERT_FALSE(xs.empty()) << typed;
    // Boxes are 20 pixels apart: the cursor starts at 276, reaches 456 after nine letters and
    // stays at 456 after the tenth.
    for (int x : xs) EXPECT_EQ(x, 276 + 20 * std::min(typed, 9)) << typed;
    if (typed < 10) Key(vk::KeyA + typed);
  }
  DrawLog = nullptr;
  EXPECT_EQ(TypedPassword, "ABCDEFGHIJ");
}

// The wins and rounds are stored even though the check letter then makes the code fail, unlike a
// code with values out of range, which changes neither. Code that calls CheckTypedPassword()
// cannot take a false result to mean that nothing was touched.
TEST_F(KeyboardTest, BattlePasswordWithAWrongCheckLetterKeepsWhatItDecoded) {
  GameKind = GameKinds::Battle;
  StageNumber = 5;
  WorldNumber = 3;
  num_of_wins = 4;
  RoundsWon = {0, 1, 2, 3, 0};
  BuildStagePassword();
  std::string typed = StagePassword;
  // Picks a letter that differs from the right one whatever that is, so the code is wrong in every
  // case.
  typed[7] = typed[7] == 'A' ? 'B' : 'A';
  num_of_wins = 5;
  RoundsWon = PlayerTable{};
  TypedPassword = typed;
  EXPECT_FALSE(CheckTypedPassword());
  EXPECT_EQ(num_of_wins, 4);
  EXPECT_EQ(RoundsWon[3], 3);
  TypedPassword = StagePassword;
  EXPECT_TRUE(CheckTypedPassword());
}

// Battle passwords whose wins or rounds the game could never show are
// refused, and a refused one changes neither the wins nor the rounds.
TEST_F(KeyboardTest, BattlePasswordsOutOfRangeAreRefused) {
  struct Case {
    const char* typed;
    bool taken;
    int wins;
    PlayerTable rounds;
  };
  // As the rows show, the second letter counts the wins back from Z (V is 5, U is 6). Letters
  // three to six hold the rounds of players 1 to 4, with K, T, E and W standing for 0: one letter
  // up, one down, two up and two down per round. So O, P, M and O are 4 each, and C for player 3
  // is (2 - 4) / 2 = -1.
  const Case cases[] = {
      {"DUKTEWZMXQ", false, 0, {}},     // 6 wins
      {"DZAAAAZMXQ", false, 0, {}},     // 1 win; rounds -10, 19, -2, 11
      {"DVKTEWZMXQ", true, 5, {0, 0, 0, 0, 0}},
      {"DVOPMOZMXQ", true, 5, {0, 4, 4, 4, 4}},
      {"DVPTEWZMXQ", false, 0, {}},     // player 1 with 5 rounds of 5
      {"DZKSEWZMXQ", false, 0, {}},     // 1 win, and player 2 already has one
      {"DZKTEWZMXQ", true, 1, {0, 0, 0, 0, 0}},
      {"DYKTCWZMXQ", false, 0, {}},     // player 3 at -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    num_of_wins = 3;
    // These starting values match no accepted row, so both a missing change and an unwanted one
    // are noticed.
    RoundsWon = {0, 1, 1, 1, 1};
    TypedPassword = c.typed;
    EXPECT_EQ(CheckTypedPassword(), c.taken);
    EXPECT_EQ(num_of_wins, c.taken ? c.wins : 3);
    const PlayerTable unchanged{0, 1, 1, 1, 1};
    EXPECT_EQ(RoundsWon, c.taken ? c.rounds : unchanged);
  }
}

TEST_F(KeyboardTest, ControlSetUpAssignsMovesAndCancels) {
  MenuPage = MenuPages::ControlSetup;
  PendingScreenMode = ScreenModes::ControlSetup;
  game->RunFor(20);
  ASSERT_EQ(ScreenMode, ScreenModes::ControlSetup);
  EXPECT_EQ(SetupColumn, 1);
  EXPECT_EQ(SetupRow, 1);

  // Player 2's "up" gets the Up arrow, which player 1's "up" loses.
  Key(vk::Right);
  Key(vk::Return);
  EXPECT_EQ(AwaitingKey, 1);
  Key(vk::Up);
  EXPECT_EQ(AwaitingKey, 0);
  EXPECT_EQ(ControlKeys[2][1], vk::Up);
  EXPECT_EQ(ControlKeys[1][1], 0);
  EXPECT_FALSE(ControlsComplete(1));
  EXPECT_EQ(KeyErrorNotice, 1);
  KeyErrorNotice = 0;

  // Tab, Esc and Pause are never assigned; they only end the wait.
  for (int k : {vk::Tab, vk::Escape, vk::Pause, vk::Capital}) {
    Key(vk::Return);
    Key(k);
    EXPECT_EQ(AwaitingKey, 0);
    EXPECT_EQ(ControlKeys[2][1], vk::Up) << k;
    EXPECT_EQ(ScreenMode, ScreenModes::ControlSetup);
    EXPECT_EQ(PendingScreenMode, ScreenModes::None);
  }

  // Ctrl with Alt down (AltGr) is stored as Alt. (Alt goes down after
  // Enter: Alt+Enter is the full-screen switch.)
  Key(vk::Down);
  Key(vk::Return);
  game->hp.input.alt = true;
  Key(vk::Control);
  EXPECT_EQ(ControlKeys[2][2], vk::Menu);
  game->hp.input.alt = false;

  // The cursor stays inside the table.
  for (int i = 0; i < 8; ++i) Key(vk::Right);
  for (int i = 0; i < 8; ++i) Key(vk::Down);
  EXPECT_EQ(SetupColumn, 4);
  EXPECT_EQ(SetupRow, 6);

  // Esc saves and goes back to the options page.
  Key(vk::Escape);
  EXPECT_EQ(PendingScreenMode, ScreenModes::MainMenu);
  EXPECT_EQ(MenuPage, MenuPages::Options);
  // The saved list follows the action order: 38 is the Up arrow and 18 is Alt, the two keys
  // assigned above.
  EXPECT_NE(folder.Read("config.ini").find("keys2=38,18,"), std::string::npos);
}

// A caption is a list of glyph numbers: 0 to 25 are the letters and 26 to 35 the digits, so '7' is
// 26 + 7 = 33, F9 is 5 and 35, and Return spells ENTER.
TEST_F(KeyboardTest, KeyCaptionsAndTheirPlace) {
  EXPECT_EQ(KeyCaption('Q'), (std::vector<int>{16}));
  EXPECT_EQ(KeyCaption('7'), (std::vector<int>{33}));
  // Keypad keys read "KP" and the key, as the README and the help name them.
  EXPECT_EQ(KeyCaption(vk::Numpad0 + 5), (std::vector<int>{'K' - 'A', 'P' - 'A', 26 + 5}));
  EXPECT_EQ(KeyCaption(vk::Numpad0), (std::vector<int>{'K' - 'A', 'P' - 'A', 26}));
  for (int code : {106, 107, 109, 110, 111}) {
    const std::vector<int> caption = KeyCaption(code);
    ASSERT_EQ(caption.size(), 3u) << code;
    EXPECT_EQ(caption[0], 'K' - 'A') << code;
    EXPECT_EQ(caption[1], 'P' - 'A') << code;
  }
  EXPECT_EQ(KeyCaption(vk::F1 + 8), (std::vector<int>{5, 35}));
  EXPECT_EQ(KeyCaption(vk::F12), (std::vector<int>{5, 27, 28}));
  EXPECT_EQ(KeyCaption(vk::Return), (std::vector<int>{4, 13, 19, 4, 17}));
  EXPECT_TRUE(KeyCaption(vk::Tab).empty());
  // Ties the two functions together over all key codes: a key can be assigned exactly when it has
  // a caption, so no bound key shows as an empty slot. A new caption needs the matching change in
  // IsAssignableKey(), and the other way round.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(IsAssignableKey(code), !KeyCaption(code).empty()) << code;
}

TEST_F(KeyboardTest, CaptionsAreCentredOnTheirSlot) {
  SetDefaultControlKeys();
  ControlKeys[2][1] = 'Q';
  ControlKeys[3][4] = vk::Return;
  std::vector<DrawRecord> log;
  DrawLog = &log;
  Surface target(640, 480);
  DrawControlSetup(target);
  DrawLog = nullptr;
  // Looks for one glyph at an exact place. Each further glyph moves the start of a caption 10
  // pixels to the left: 66 for one glyph, 66 - 40 = 26 for five, so player 3's ENTER in row 4
  // starts at (356, 258).
  auto drawnAt = [&](int glyph, int x, int y) {
    for (const DrawRecord& r : log)
      if (r.name == "passw_symbols" && r.frame == glyph && r.x == x && r.y == y) return true;
    return false;
  };
  EXPECT_TRUE(drawnAt(16, 110 * 2 + 66, 37 * 1 + 110));  // one glyph: w = -46
  // Five glyphs: w = -6, the first at 110 p + 26; arrows stand 4 pixels higher.
  EXPECT_TRUE(drawnAt(4, 110 * 3 + 26, 37 * 4 + 110));
  EXPECT_TRUE(drawnAt(52, 110 * 1 + 66, 37 * 1 + 106));  // player 1's up arrow
}

TEST_F(KeyboardTest, BindingWritesTheFirstSlotOfStates10To33) {
  // Six actions for each of four players fill states 10 to 33 in order, state = 10 + 6 * (player -
  // 1) + (action - 1). Player 3's action 6 is thus 10 + 12 + 5 = 27, and player 4's is 33.
  ControlKeys[3][6] = 'P';
  BindControlKeys();
  EXPECT_EQ(game->form->Input.Keys[10][0], 38);
  EXPECT_EQ(game->form->Input.Keys[12][0], 37);  // the F2 of state 12 gave way to player 1's left
  EXPECT_EQ(game->form->Input.Keys[27][0], 'P');
  EXPECT_EQ(game->form->Input.Keys[33][0], 54);
}

TEST_F(KeyboardTest, CheatCodesCountOnlyInRunningPlay) {
  EnterRunningPlay();
  Type("QORVANDEX");
  EXPECT_TRUE(KillAllRequest);
  // Cleared by hand, as no frame runs here that could act on the request; otherwise the last check
  // of this case would see the old flag.
  KillAllRequest = false;

  // A wrong letter in the middle restarts the code.
  Type("BRISQKOLT");
  EXPECT_FALSE(NextStageRequest);
  // The whole code counts straight after the spoilt attempt, so the letters left over from that
  // one do not get in the way.
  Type("BRISKOLT");
  EXPECT_TRUE(NextStageRequest);

  NextStageRequest = false;
  Key(vk::Pause);
  ASSERT_TRUE(Paused);
  Type("QORVANDEX");
  EXPECT_FALSE(KillAllRequest);
}

TEST_F(KeyboardTest, EscAndPauseInPlay) {
  EnterRunningPlay();
  // Esc with a pause of the Pause key resumes instead of asking to quit.
  Key(vk::Pause);
  EXPECT_TRUE(Paused && PausedByKey);
  Key(vk::Escape);
  EXPECT_FALSE(Paused);
  EXPECT_EQ(PlayOverlay, PlayOverlays::None);

  // The same key now opens the quit question, because no pause is active. That pause belongs to
  // the overlay, which PausedByKey being false records, and it ends together with the overlay.
  Key(vk::Escape);
  EXPECT_EQ(PlayOverlay, PlayOverlays::QuitConfirm);
  EXPECT_TRUE(Paused);
  EXPECT_FALSE(PausedByKey);
  Key(vk::Pause);  // a pause held by an overlay is not ended by Pause
  EXPECT_TRUE(Paused);
  Key(vk::Escape);
  EXPECT_EQ(PlayOverlay, PlayOverlays::None);
  EXPECT_FALSE(Paused);

  PlayOverlay = PlayOverlays::GameOver;  // game over: Esc returns to the main menu
  Key(vk::Escape);
  EXPECT_EQ(PendingScreenMode, ScreenModes::MainMenu);
  EXPECT_EQ(MenuPage, MenuPages::Main);
}

TEST_F(KeyboardTest, DigitShortcutsActOnlyOnTheirItem) {
  ScreenMode = ScreenModes::MainMenu;
  MenuPage = MenuPages::Battle;
  MenuPointerPos = 3.0;
  Key('2');
  EXPECT_EQ(num_of_wins, 5);
  MenuPointerPos = 4.0;
  Key('2');
  EXPECT_EQ(num_of_wins, 2);
  Key('7');
  EXPECT_EQ(num_of_wins, 2);
  // Once a battle password was taken, the number of wins is fixed, so a digit that would otherwise
  // be valid is ignored.
  BattlePasswordTaken = true;
  Key('4');
  EXPECT_EQ(num_of_wins, 2);

  MenuPage = MenuPages::Story;
  MenuPointerPos = 5.0;
  Key('3');
  EXPECT_EQ(difficulty, 3);
  // 4 is beyond the highest difficulty, so the 3 stays, and it is the 3 that the settings file
  // must hold.
  Key('4');
  EXPECT_EQ(difficulty, 3);
  EXPECT_NE(folder.Read("config.ini").find("difficulty=3"), std::string::npos);
}

}  // namespace
}  // namespace zmx
