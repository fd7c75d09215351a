/*
 * Runs the menu pages on globals shared with the mouse code: MenuPage, MenuPointerPos and
 * MenuAction. MainMenuTick creates the pointer and flags while MenuPointerPos is 0, then moves the
 * sprites. During that move the pointer turns MenuInput into a new row, a changed value or, for
 * fire, MenuAction 2, which the same tick hands to CarryOutMenuItem. Drawing reads the same
 * globals and changes none of them on the menu pages; the password screen's drawing also advances
 * its own blink mark.
 */
#include "flow/menu.h"

#include <algorithm>

#include "ai/seats.h"
#include "app/clock_marks.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/screen_modes.h"
#include "app/settings.h"
#include "audio/module.h"
#include "audio/sound_effects.h"
#include "flow/controls.h"
#include "flow/key_repeat.h"
#include "flow/network_screen.h"
#include "flow/passwords.h"
#include "flow/screens.h"
#include "platform/text.h"
#include "render/picture_draw.h"
#include "render/presentation.h"

namespace zmx {



namespace {

// The picture that lists the items of each page.
const char* ItemListPicture(int page) {
  switch (page) {
    case MenuPages::Story: return "menu_items_story";
    case MenuPages::Battle: return "menu_items_battle";
    case MenuPages::Options: return "menu_items_options";
    default: return "menu_items_main";
  }
}

// framePos is the frame the animation starts from, so flags sharing one rate can wave out of step
// with each other.
void CreateFlag(TSpriteEngine& engine, const char* name, double x, double y, double framePos) {
  TMyImageSprite* flag = engine.Create<TMyImageSprite>();
  flag->LoadPicture(name);
  flag->X = x;
  flag->Y = y;
  flag->FrameCount = 4;
  flag->FrameRate = 0.01;
  flag->Looped = true;
  flag->Z = 10;
  flag->FramePos = framePos;
}

// Runs for each input on the options page, whichever row is chosen. Only 3 (left) and 4 (right) on
// rows 1 and 2 move a volume, by one step within 0 to 16. The old values are kept because both the
// save and the restart from silence depend on what changed.
void ChangeVolumes(int input) {
  const int oldMusic = musicVolume, oldSound = soundVolume;
  const int delta = input == 3 ? -1 : input == 4 ? 1 : 0;
  if (MenuPointerPos == 1.0 && delta) musicVolume = std::clamp(musicVolume + delta, 0, 16);
  if (MenuPointerPos == 2.0 && delta) soundVolume = std::clamp(soundVolume + delta, 0, 16);
  if (musicVolume != oldMusic || soundVolume != oldSound) LoadSaveSettings(SettingsMode::Save);
  // Only the step up from 0 loads the module again; a move from 5 to 6 leaves the playing music
  // alone.
  if (oldMusic == 0 && musicVolume > 0) {
    LoadModule();
    musicEnabled = true;
  }
  if (musicVolume == 0) musicEnabled = false;
  SetEffectsVolume();
  if (oldSound == 0 && soundVolume > 0) {
    soundEnabled = false;
    if (MainForm) MainForm->SoundChange();
  }
}

// PlayerCount must be set before the call: the controls check and the lives both read it, two
// players getting 6 lives. When a control is lacking, it returns before any score, life or screen
// is touched.
void StartGame(int kind) {
  if (!ControlsComplete(PlayerCount, kind)) return;
  GameKind = kind;
  PowersInitialised = false;
  LastRoundResult = 0;
  Score = 0;
  Lives = 3 * PlayerCount;
  PlayOverlay = PlayOverlays::None;
  OpenScreenMode(ScreenModes::Play);
}

}  // namespace

void CreateMenuFlags() {
  if (!MainForm) return;
  TSpriteEngine& engine = MainForm->SpriteEngine;
  CreateFlag(engine, "flag1", 237, 126, 0);
  CreateFlag(engine, "flag2", 308, 128, 0);
  CreateFlag(engine, "flag3", 370, 126, 0);
  CreateFlag(engine, "flag4", 441, 129, 3);
}

// Both the pointer's lower limit and the mouse's hit test come from here, so a count must agree
// with the item numbers CarryOutMenuItem handles. The default covers the battle page.
int MenuPageItems(int page) {
  switch (page) {
    case MenuPages::Main: return 7;
    case MenuPages::Story: return 6;
    case MenuPages::Options: return kOptionsBackItem;
    default: return 5;
  }
}

// Each number of computer players takes three steps, one for each skill. Two computer players
// whose highest skill is 2 give 1 + 3 * 1 + 1 = 5.
int BattleLineUpIndex(int players) {
  int computers = 0, skill = 0;
  for (int p = 1; p <= players && p <= 4; ++p)
    if (SeatIsComputer(p, GameKinds::Battle, players)) {
      ++computers;
      skill = std::max(skill, int(PlaceKinds[size_t(p)]));
    }
  return computers == 0 ? 0 : 1 + 3 * (computers - 1) + (skill - 1);
}

// The inverse of BattleLineUpIndex: index 5 gives (5 - 1) / 3 + 1 = 2 computer players of skill 4
// % 3 + 1 = 2, in places 3 and 4 of four. The remaining places up to `players` go back to Keys,
// and places beyond it are left as they were. The index is not limited here; the caller keeps it
// in range.
void SetBattleLineUp(int players, int index) {
  const int computers = index <= 0 ? 0 : (index - 1) / 3 + 1;
  const auto skill = PlaceKind(index <= 0 ? 0 : (index - 1) % 3 + 1);
  for (int p = 1; p <= players && p <= 4; ++p)
    PlaceKinds[size_t(p)] = p > players - computers ? skill : PlaceKind::Keys;
}

// The limit 3 * (players - 1), 9 for four players, keeps place 1 for a person. Comparing the
// places rather than the index means a mixed line-up made uniform at the last step is still saved,
// while a press that changes nothing writes no file.
void StepBattleLineUp(int players, int step) {
  const auto before = PlaceKinds;
  SetBattleLineUp(players, std::clamp(BattleLineUpIndex(players) + step, 0, 3 * (players - 1)));
  if (PlaceKinds != before) LoadSaveSettings(SettingsMode::Save);
}

// A skill is named only if its count equals the number of computer players. One easy and one hard
// among four players count 1 each against 2, so the text stays "2 PEOPLE, 2 CPU MIXED".
std::string BattleLineUpText(int players) {
  int computers = 0, skills[4] = {};
  for (int p = 1; p <= players && p <= 4; ++p)
    if (SeatIsComputer(p, GameKinds::Battle, players)) {
      ++computers;
      ++skills[int(PlaceKinds[size_t(p)])];
    }
  const int people = players - computers;
  if (computers == 0) return std::to_string(people) + " PEOPLE";
  std::string skill = "MIXED";
  for (int s = 1; s <= 3; ++s)
    if (skills[s] == computers) skill = s == 1 ? "EASY" : s == 2 ? "NORMAL" : "HARD";
  return std::to_string(people) + (people == 1 ? " PERSON, " : " PEOPLE, ") + std::to_string(computers) + " CPU " +
         skill;
}

// The pointer, the mouse bands and ItemLine all use this pitch, so they move together when it
// changes.
int MenuItemPitch(int page) { return page == MenuPages::Main ? 32 : 36; }

// Item 4 of the options page lies on 248 + 36 * 3 = 356.
int ItemLine(int page, int item) { return 248 + MenuItemPitch(page) * (item - 1); }

TMenuPointer::TMenuPointer(TSpriteEngine& engine) : TMyImageSprite(engine) {
  // The width is read from the picture, so it is set only once the picture has loaded.
  if (LoadPicture("menu_pointer")) Width = Picture->FrameWidth();
}

void TMenuPointer::Draw(Surface& target) { DrawFrame(target, 0); }

// A move held on a menu page repeats (fire does not).
void MenuPointerAct(int input) {
  // The click sounds for every input that gets here, even one that changes no value.
  PlaySound("stuk");
  if (MenuPage == MenuPages::Options) ChangeVolumes(input);
  // Left means off and right means on, rather than a toggle, so a held key settles on one state
  // and saves once. Fire on this row toggles instead, in CarryOutMenuItem.
  if (MenuPage == MenuPages::Options && MenuPointerPos == double(kOptionsMarksItem) && (input == 3 || input == 4) &&
      marks != (input == 4 ? 1 : 0)) {
    marks = input == 4 ? 1 : 0;
    LoadSaveSettings(SettingsMode::Save);
  }
  // Row 1 is the two-player battle, hence the row plus one.
  if (MenuPage == MenuPages::Battle && MenuPointerPos >= 1.0 && MenuPointerPos <= 3.0 && (input == 3 || input == 4))
    StepBattleLineUp(int(MenuPointerPos) + 1, input == 4 ? 1 : -1);
  // The number of wins stays within 1 to 5, and is locked while a battle password is in force.
  if (MenuPage == MenuPages::Battle && MenuPointerPos == 4.0 && !BattlePasswordTaken) {
    const int old = num_of_wins;
    if (input == 4 && num_of_wins < 5) ++num_of_wins;
    if (input == 3 && num_of_wins > 1) --num_of_wins;
    if (num_of_wins != old) LoadSaveSettings(SettingsMode::Save);
  }
  if (MenuPage == MenuPages::Story && MenuPointerPos == 5.0) {
    const int old = difficulty;
    if (input == 4 && difficulty < 3) ++difficulty;
    if (input == 3 && difficulty > 1) --difficulty;
    if (difficulty != old) LoadSaveSettings(SettingsMode::Save);
  }
}

// The repeat state is static, so it outlives any single pointer sprite.
static HeldRepeat& MenuRepeat() {
  static HeldRepeat repeat;
  return repeat;
}

// Input counts when it differs from the last one or when the repeat falls due, and is used up in
// the same move. While the key notice is up, input is left unread and the row stays put.
void TMenuPointer::Move(int moveCount) {
  TMyImageSprite::Move(moveCount);
  if (KeyErrorNotice == 0) {
    int step = 0;
    // Fire is passed as 0, so holding it never repeats. Asking on every move, even without input,
    // also lets the repeat see a release.
    const bool repeat = MenuRepeat().Repeats(MenuInput == 5 ? 0 : MenuInput, TickClock);
    // Forgetting the last input on release lets a second press of the same key count as new.
    if (MenuInput == 0) LastMenuInput = -1;
    if (MenuInput != 0 && (MenuInput != LastMenuInput || repeat)) {
      if (MenuInput == 5) MenuAction = 2;
      if (MenuInput == 1) step = -1;
      if (MenuInput == 2) step = 1;
      MenuPointerAct(MenuInput);
      LastMenuInput = MenuInput;
      MenuInput = 0;
    }
    MenuPointerPos += step;
    if (step != 0) PlaySound("stuk");
    MenuInput = 0;
    // The list does not wrap at its ends. The upper limit is that of the current page, so a
    // position left over from a longer page is pulled back too.
    if (MenuPointerPos < 1.0) MenuPointerPos = 1.0;
    const int highest = MenuPageItems(MenuPage);
    if (MenuPointerPos > highest) MenuPointerPos = highest;
    X = MenuPage == MenuPages::Options ? 130 : 198;
  }
  Y = (MenuPointerPos - 1) * MenuItemPitch(MenuPage) + 248;
}

// Starting a game sets PlayerCount and puts the page and pointer back to the top before StartGame,
// so the menu reopens there. Value rows such as the volumes, the difficulty and the wins match no
// branch, and fire does nothing on them.
void CarryOutMenuItem() {
  const int item = int(MenuPointerPos);
  switch (MenuPage) {
    case MenuPages::Main:
      switch (item) {
        case 1:
        case 2:
          StageNumber = 0;
          WorldNumber = 0;
          MenuPage = item == 1 ? MenuPages::Story : MenuPages::Battle;
          OpenScreenMode(ScreenModes::MainMenu);
          break;
        case 3: MenuPage = MenuPages::Options; OpenScreenMode(ScreenModes::MainMenu); break;
        case 4: MenuPage = MenuPages::Password; OpenScreenMode(ScreenModes::Password); break;
        case 5: OpenScreenMode(ScreenModes::Help); break;
        case 6: OpenNetworkChoice(); break;
        case 7: OpenScreenMode(ScreenModes::Farewell); break;
        default: break;
      }
      break;
    case MenuPages::Story:
      if (item == 6) {
        MenuPage = MenuPages::Main;
        OpenScreenMode(ScreenModes::MainMenu);
      } else if (item >= 1 && item <= 4) {
        MenuPage = MenuPages::Main;
        PlayerCount = item;
        MenuPointerPos = 1.0;
        StartGame(GameKinds::Story);
      }
      break;
    case MenuPages::Battle:
      if (item == 5) {
        MenuPage = MenuPages::Main;
        OpenScreenMode(ScreenModes::MainMenu);
      } else if (item >= 1 && item <= 3) {
        MenuPage = MenuPages::Main;
        PlayerCount = item + 1;
        MenuPointerPos = 1.0;
        // Places are numbered from 1. Rounds won survive when a battle password was taken, while
        // the frags start from zero in either case.
        for (int p = 1; p <= 4; ++p) {
          if (!BattlePasswordTaken) RoundsWon[size_t(p)] = 0;
          Frags[size_t(p)] = EnemyFrags[size_t(p)] = 0;
        }
        StartGame(GameKinds::Battle);
      }
      break;
    case MenuPages::Options:
      if (item == 3) {
        MenuPage = MenuPages::ControlSetup;
        OpenScreenMode(ScreenModes::ControlSetup);
      } else if (item == 4) {
        // The toggled 3D setting is written before StartSelf and Close, so that it is already on
        // disk for the next start.
        LoadSaveSettings(SettingsMode::SaveToggling3d);
        if (MainForm) {
          MainForm->P.program.StartSelf();
          MainForm->Close();
        }
      } else if (item == kOptionsFullScreenItem) {
        if (MainForm) MainForm->ToggleFullScreen();
      } else if (item == kOptionsMarksItem) {
        marks = marks ? 0 : 1;
        LoadSaveSettings(SettingsMode::Save);
      } else if (item == kOptionsBackItem) {
        MenuPage = MenuPages::Main;
        OpenScreenMode(ScreenModes::MainMenu);
      }
      break;
    default: break;
  }
}

// Sprites move before MenuAction is looked at, so a fire press read by the pointer is carried out
// in the same tick.
void MainMenuTick() {
  if (!MainForm) return;
  TSpriteEngine& engine = MainForm->SpriteEngine;
  if (MenuPointerPos == 0) {
    TMenuPointer* pointer = engine.Create<TMenuPointer>();
    pointer->X = 200;
    pointer->Y = 262;
    MenuPointerPos = 1.0;
    CreateMenuFlags();
  }
  MoveMenuSprites();
  engine.FreeKilledSprites();
  if (MenuAction == 2) {
    PlaySound("SceneMov");
    CarryOutMenuItem();
    // Reset after the item is carried out, so one press acts once.
    MenuAction = 1;
  }
}

void MoveMenuSprites() {
  if (!MainForm) return;
  if (MarkReached(TickClock, NextMenuMoveTime)) {
    MainForm->SpriteEngine.Move(16);
    // The next move is timed from now, not from the missed mark, so a late tick causes one move of
    // 16 and no burst to catch up.
    NextMenuMoveTime = MarkAt(TickClock + uint32_t(move_cnt));
    MainForm->SpriteEngine.FreeKilledSprites();
  }
}

void DrawMainMenuBackground(Surface& target) {
  DrawPictureOpaque(target, "zast_mainmenu", 0, 0, 0);
  // A page outside Main to Options shows the top page's list. The test relies on those page
  // numbers lying in one unbroken range.
  const int page = MenuPage >= MenuPages::Main && MenuPage <= MenuPages::Options ? MenuPage : MenuPages::Main;
  DrawPictureOpaque(target, ItemListPicture(page), 0, 0, 192);
}

namespace {
// The symbol frames count from A as 0, as the password screen's `shown[i] - 65` does: 14 is O, 13
// is N and 5 is F, set 16 pixels apart.
void DrawOnOff(Surface& target, bool on, int y) {
  constexpr int x = 404;
  DrawPicture(target, "passw_symbols", 14, x, y);
  if (on) {
    DrawPicture(target, "passw_symbols", 13, x + 16, y);
  } else {
    DrawPicture(target, "passw_symbols", 5, x + 16, y);
    DrawPicture(target, "passw_symbols", 5, x + 32, y);
  }
}
}  // namespace

void DrawMenuTexts(Surface& target) {
  if (ScreenMode != ScreenModes::MainMenu || MenuPage != MenuPages::Battle) return;
  // Who plays, beside each number of players, and how to change it.
  for (int row = 1; row <= 3; ++row) {
    // The 36 is the battle page's pitch from MenuItemPitch written out, so the two must change
    // together. Row 2 gives 248 + 36 + 10 = 294.
    const int y = 248 + 36 * (row - 1) + 10;
    const bool chosen = MenuPointerPos == double(row);
    TextOut(target, 416, y, BattleLineUpText(row + 1), chosen ? Rgb(255, 214, 90) : Rgb(190, 180, 240), 8);
  }
  // The hint appears only on the rows where left and right change the line-up.
  if (MenuPointerPos >= 1.0 && MenuPointerPos <= 3.0) {
    const std::string hint = "LEFT, RIGHT: COMPUTER PLAYERS";
    TextOut(target, (640 - TextWidth(hint, 8)) / 2, 452, hint, Rgb(120, 220, 210), 8);
  }
}

// Order decides what covers what: background, then the page's values, then the flags and pointer,
// and the key notice over everything.
void DrawMainMenu(Surface& target) {
  DrawMainMenuBackground(target);
  switch (MenuPage) {
    case MenuPages::Story:
      DrawPicture(target, "num_players", 0, 213, 229);
      // Frames 0 to 25 are the letters, so a difficulty of 2 picks frame 28, past them.
      DrawPicture(target, "passw_symbols", difficulty + 26, 352, 375);
      break;
    case MenuPages::Battle:
      DrawPicture(target, "num_players_battle", 0, 213, 229);
      DrawPicture(target, "passw_symbols", num_of_wins + 26, 440, 339);
      break;
    case MenuPages::Options:
      DrawPicture(target, "setup", 0, 136, 207);
      // The volume is itself the frame number, so each bar picture needs a frame for every value
      // from 0 to 16.
      DrawPicture(target, "dvig1", musicVolume, 345, 231);
      DrawPicture(target, "dvig2", soundVolume, 344, ItemLine(MenuPages::Options, 2) - 19);
      // ON or OFF for the 3D view, full screen and the marks, clear of the
      // longest label.
      DrawOnOff(target, mode3dEnabled, ItemLine(MenuPages::Options, kOptions3dItem) - 18);
      DrawOnOff(target, fullscreen, ItemLine(MenuPages::Options, kOptionsFullScreenItem) - 18);
      DrawOnOff(target, marks != 0, ItemLine(MenuPages::Options, kOptionsMarksItem) - 18);
      // Testing one bit of the clock makes the note blink, 256 ticks on and 256 off.
      if (MenuPointerPos == double(kOptions3dItem) && (TickClock & 256)) DrawPicture(target, "note_for_3d", 0, 100, 190);
      break;
    default: break;
  }
  MainForm->SpriteEngine.Draw(target);
  if (KeyErrorNotice != 0) DrawPicture(target, "keyb_error", 0, 168, 200);
}

}  // namespace zmx

namespace zmx {

void SetupPasswordScreen() { CreateMenuFlags(); }

// One blink cycle lasts about 500 ticks from BlinkMark: the controller's letter may show up to
// 250, the cursor after that, and then the mark is set anew. The first letter stands at x 270 and
// each further one 20 pixels on.
void DrawPasswordScreen(Surface& target) {
  DrawPicture(target, "password", 0, 158, 240);
  // The code offered stands in the boxes until a letter is typed.
  const std::string& shown = TypedPassword.empty() ? OfferedPassword : TypedPassword;
  for (size_t i = 0; i < shown.size(); ++i)
    DrawPicture(target, "passw_symbols", shown[i] - 65, 250 + 20 * int(i + 1), 251);
  const uint32_t elapsed = TickClock - BlinkMark;
  // The cursor stands under the next letter's box; with all ten typed (or
  // offered) it stays under the last one, inside the code field.
  const int box = int(std::min<size_t>(shown.size(), kPasswordLetters - 1));
  if (elapsed > 250) DrawPicture(target, "passw_cursor", 0, 276 + 20 * box, 251);
  // With a controller attached, the letter it offers blinks in the next box,
  // by turns with the cursor.
  if (MainForm && elapsed <= 250 && shown.size() < kPasswordLetters) {
    bool pad = false;
    for (int place = 0; place < kPadPlaces; ++place) pad |= MainForm->P.input.Pad(place).present;
    if (pad) DrawPicture(target, "passw_symbols", PadPasswordLetter, 270 + 20 * int(TypedPassword.size()), 251);
  }
  if (elapsed > 500) BlinkMark = TickClock;
  if (PasswordRefusalVisible(TickClock)) DrawPicture(target, "passw_refused", 0, 158, 300);
}

}  // namespace zmx
