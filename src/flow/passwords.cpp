#include "flow/passwords.h"

#include "ai/seats.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "audio/sound_effects.h"
#include "platform/vk.h"

namespace zmx {

namespace {

// Each letter is base + step * value. Story flame lengths of player 1 give
// A..S, battle numbers of wins Z..V: letter 2 is a story letter below 'U'.
struct Rule {
  char base;
  int step;
  char Encode(int v) const { return char(base + step * v); }
  // The value of a letter; `exact` is false when the letter lies between
  // two values of a step-2 rule.
  int Decode(char c, bool& exact) const {
    const int d = c - base;
    exact = d % step == 0;
    return d / step;
  }
};

constexpr Rule kPlace{'C', 1};
constexpr Rule kStoryFlame[4] = {{'A' - 1, 1}, {'Y', -1}, {'C', 1}, {'G', 1}};
constexpr Rule kStoryBombs[4] = {{'Z', -2}, {'B', 2}, {'Q', 1}, {'M', -1}};
constexpr Rule kWins{'Z' + 1, -1};
constexpr Rule kRounds[4] = {{'K', 1}, {'T', -1}, {'E', 2}, {'W', -2}};
constexpr Rule kWorld{'R', -1};
constexpr char kStoryBoundary = 'U';
constexpr const char* kCheckLetters = "ZMX";

}  // namespace

std::string MakeStagePassword() {
  std::string p(10, 'A');
  if (GameKind == GameKinds::Battle) {
    const int place = StageNumber - kBattleArenasPerWorld * (WorldNumber - 1);
    p[0] = kPlace.Encode(place);
    p[1] = kWins.Encode(num_of_wins);
    for (int i = 0; i < 4; ++i) p[size_t(2 + i)] = kRounds[i].Encode(RoundsWon[size_t(i + 1)]);
    for (int i = 0; i < 3; ++i) p[size_t(6 + i)] = kCheckLetters[i];
  } else {
    const int place = StageNumber - kStoryStagesPerWorld * (WorldNumber - 1);
    p[0] = kPlace.Encode(place);
    for (int i = 0; i < 4; ++i) {
      p[size_t(1 + 2 * i)] = kStoryFlame[i].Encode(CarriedFlameLength[size_t(i + 1)]);
      p[size_t(2 + 2 * i)] = kStoryBombs[i].Encode(CarriedMaxBombs[size_t(i + 1)]);
    }
  }
  p[9] = kWorld.Encode(WorldNumber);
  // Out-of-range values would leave the alphabet; keep the text readable.
  for (char& c : p)
    if (c < 'A' || c > 'Z') c = 'A';
  return p;
}

int StoryStageOfPassword(const std::string& code) {
  if (code.size() != kPasswordLetters || code[1] >= kStoryBoundary) return 0;
  bool exact = true;
  const int world = kWorld.Decode(code[9], exact);
  const int place = kPlace.Decode(code[0], exact);
  if (world < 1 || world > kWorldCount || place < 1 || place > kStoryStagesPerWorld) return 0;
  return kStoryStagesPerWorld * (world - 1) + place;
}

void BuildStagePassword() {
  if (GameKind == GameKinds::Battle) {
    for (int p = 1; p <= 4; ++p) CarriedFlameLength[size_t(p)] = CarriedMaxBombs[size_t(p)] = 1;
  }
  StagePassword = MakeStagePassword();
}

bool RememberFurthestStage() {
  if (GameKind != GameKinds::Story || ComputerOnlyGames || StoryStageOfPassword(StagePassword) != StageNumber ||
      StageNumber <= StoryStageOfPassword(continue_code))
    return false;
  continue_code = StagePassword;
  LoadSaveSettings(SettingsMode::Save);
  return true;
}

bool CheckTypedPassword() {
  const std::string& t = TypedPassword;
  if (t.size() != 10) return false;
  bool exact = true;
  const int world = kWorld.Decode(t[9], exact);
  if (world < 1 || world > kWorldCount) return false;
  const int place = kPlace.Decode(t[0], exact);

  if (t[1] >= kStoryBoundary) {
    StageNumber = kBattleArenasPerWorld * (world - 1) + place;
    WorldNumber = (StageNumber - 1) / kBattleArenasPerWorld + 1;
    if (StageNumber < 1 || StageNumber > kLastBattleArena) return false;
    GameKind = GameKinds::Battle;
    // Wins outside 1 to 5, or a player's rounds outside 0 to wins - 1, are
    // no password the game shows: refused, and nothing is changed.
    // Otherwise the values are taken and the check letters decide.
    const int wins = kWins.Decode(t[1], exact);
    if (wins < 1 || wins > 5) return false;
    PlayerTable rounds{};
    for (int p = 0; p < 4; ++p) {
      const int won = kRounds[p].Decode(t[size_t(2 + p)], exact);
      if (won < 0 || won > wins - 1) return false;
      rounds[size_t(p + 1)] = won;
    }
    num_of_wins = wins;
    for (size_t p = 1; p <= 4; ++p) RoundsWon[p] = rounds[p];
    return t.compare(6, 3, kCheckLetters) == 0;
  }

  GameKind = GameKinds::Story;
  StageNumber = kStoryStagesPerWorld * (world - 1) + place;
  WorldNumber = (StageNumber - 1) / kStoryStagesPerWorld + 1;
  if (StageNumber < 1 || StageNumber > kLastStoryStage) return false;
  bool ok = true;
  for (int p = 0; p < 4; ++p) {
    bool e1 = true, e2 = true;
    const int flame = kStoryFlame[p].Decode(t[size_t(1 + 2 * p)], e1);
    const int bombs = kStoryBombs[p].Decode(t[size_t(2 + 2 * p)], e2);
    CarriedFlameLength[size_t(p + 1)] = flame;
    CarriedMaxBombs[size_t(p + 1)] = bombs;
    if (!e1 || !e2 || flame < 1 || flame > 19 || bombs < 1 || bombs > 9) ok = false;
  }
  return ok;
}

std::string OfferedPassword;
uint32_t PasswordRefusedAt;
bool PasswordRefusalShown = false;

bool PasswordRefusalVisible(uint32_t now) {
  return PasswordRefusalShown && now - PasswordRefusedAt < kPasswordRefusalMs;
}

void PasswordScreenKey(int key) {
  // Whatever is pressed next answers the refusal.
  PasswordRefusalShown = false;
  if (key >= vk::KeyA && key <= vk::KeyZ) {
    // A letter starts a code of its own in place of the one offered.
    OfferedPassword.clear();
    if (TypedPassword.size() < 10) TypedPassword.push_back(char(key));
  } else if (key == vk::Back) {
    if (!TypedPassword.empty()) TypedPassword.pop_back();
    else OfferedPassword.clear();
  } else if (key == vk::Return) {
    // Enter on the code offered confirms it.
    if (TypedPassword.empty() && !OfferedPassword.empty()) TypedPassword = OfferedPassword;
    OfferedPassword.clear();
    if (CheckTypedPassword()) {
      PlaySound("bonus");
      if (GameKind == GameKinds::Battle) {
        MenuPage = MenuPages::Battle;
        BattlePasswordTaken = true;
      } else {
        MenuPage = MenuPages::Story;
      }
      PendingScreenMode = ScreenModes::MainMenu;
      if (MainForm) MainForm->Input.Update(MainForm->P.input);
    } else {
      PlaySound("dead");
      TypedPassword.clear();
      PasswordRefusalShown = true;
      PasswordRefusedAt = TickClock;
    }
  }
}

}  // namespace zmx
