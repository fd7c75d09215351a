#include "sessions.h"

#include <functional>
#include <map>

#include "app/game_state.h"
#include "driver.h"
#include "platform/vk.h"

namespace zmx::replay {

namespace {

using Script = std::function<bool(Driver&, std::string&)>;

bool StoryClear(Driver& d, std::string& error) {
  d.Run(500);
  d.Pick(1);
  d.Pick(1);
  if (!d.WaitForPlay()) return error = "the story game did not start", false;
  d.AddBots(1, 1001);
  // Real play first; should the bot not clear the stage in a minute the
  // kill-all cheat leaves it the exit to find.
  if (!d.RunUntil([] { return StageNumber >= 2; }, 60000)) {
    d.Type("QORVANDEX");

    if (!d.RunUntil([] { return StageNumber >= 2; }, 180000)) return error = "stage 1 was not cleared", false;
  }
  d.RunUntil([&] { return d.InPlay(); }, 15000);
  d.Run(1000);
  return true;
}

bool LifeLost(Driver& d, std::string& error) {
  d.Run(500);
  d.Pick(1);
  d.Pick(1);
  if (!d.WaitForPlay()) return error = "the story game did not start", false;
  const int32_t lives = Lives;
  bot::Style careless;
  careless.fleeFlames = false;
  careless.bombPercent = 100;
  d.AddBots(1, 2002, careless);
  if (!d.RunUntil([&] { return Lives < lives; }, 60000)) return error = "no life was lost", false;
  d.botsOn = false;
  d.RunUntil([&] { return d.InPlay(); }, 15000);
  d.Run(3000);
  return true;
}

bool BossFight(Driver& d, std::string& error) {
  d.Run(500);
  d.Pick(1);
  d.Pick(1);
  if (!d.WaitForPlay()) return error = "the story game did not start", false;
  while (StageNumber < 8)
    if (!d.SkipStage()) return error = "the stage cheat did not move on", false;
  d.AddBots(1, 3003);
  d.Run(60000);
  return true;
}

bool BattleMatch(Driver& d, std::string& error) {
  d.Run(500);
  d.Pick(2);
  d.Pick(1);
  if (!d.WaitForPlay()) return error = "the battle did not start", false;
  // Player 2 plays carelessly, so rounds end by blasts before time runs out.
  d.AddBots(2, 4004);
  d.bots[1].GetStyle().fleeFlames = false;
  // Until a player has the wins the match asks for: the results show.
  if (!d.RunUntil([&] { return ScreenMode != ScreenModes::Play || PlayOverlay != PlayOverlays::None; }, 240000))
    return error = "the match was not decided", false;
  d.Run(3000);
  d.Tap(vk::Escape);
  if (!d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu; }, 5000))
    return error = "the results did not lead to the menu", false;
  d.Run(500);
  return true;
}

bool MenusAndPasswords(Driver& d, std::string& error) {
  d.Run(500);
  // Options: volume down and up again, back with Esc.
  d.Pick(3);
  d.Tap(vk::Down);
  d.Tap(vk::Left);
  d.Tap(vk::Right);
  d.Tap(vk::Escape);
  d.Run(300);
  // Help: a page down, a scroll, back.
  d.Pick(5);
  d.Tap(vk::Next);
  d.Tap(vk::Down, 400);
  d.Tap(vk::Escape);
  d.Run(300);
  // A story game moved on to stage 3 by the cheat; its password is read
  // off the board, then the game is left through the quit question.
  d.Pick(1);
  d.Pick(1);
  if (!d.WaitForPlay()) return error = "the story game did not start", false;
  d.SkipStage();
  if (!d.SkipStage() || StageNumber != 3) return error = "stage 3 was not reached", false;
  const std::string password = StagePassword;
  d.Tap(vk::Pause);
  d.Run(500);
  d.Tap(vk::Pause);
  d.Tap(vk::Escape);
  d.Run(200);
  d.Tap(vk::Return);
  if (!d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu; }, 5000))
    return error = "the quit question did not lead to the menu", false;
  d.Run(300);
  // The password screen: a wrong word, then the right one.
  d.Pick(4);
  d.Type("WRONGWORDS");
  d.Tap(vk::Return);
  d.Type(password);
  d.Tap(vk::Return);
  if (!d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu && MenuPage == MenuPages::Story; }, 5000))
    return error = "the password was refused", false;
  d.Run(300);
  d.Pick(1);
  if (!d.WaitForPlay() || StageNumber != 3) return error = "the password did not lead to stage 3", false;
  d.Run(2000);
  // Out through the quit question, the farewell screen and Esc.
  d.Tap(vk::Escape);
  d.Run(200);
  d.Tap(vk::Return);
  d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu; }, 5000);
  d.Run(300);
  d.Tap(vk::Escape);
  d.Run(500);
  d.Tap(vk::Escape);
  d.Run(500);
  if (!d.closed) return error = "the game did not close from the farewell screen", false;
  return true;
}

const std::map<std::string, Script>& Scripts() {
  static const std::map<std::string, Script> scripts = {
      {"story_clear", StoryClear}, {"life_lost", LifeLost},           {"boss_fight", BossFight},
      {"battle_match", BattleMatch}, {"menus_passwords", MenusAndPasswords},
  };
  return scripts;
}

}  // namespace

std::vector<std::string> SessionNames() {
  std::vector<std::string> names;
  for (const auto& [name, script] : Scripts()) names.push_back(name);
  return names;
}

bool RecordSession(const std::string& name, const std::string& resourcePath, const std::string& outPath,
                   std::string& error) {
  const auto it = Scripts().find(name);
  if (it == Scripts().end()) {
    error = "no session named " + name;
    return false;
  }
  LiveGame game(resourcePath, DefaultSessionSettings(), outPath);
  if (!game.Start()) {
    error = "the game did not start with " + resourcePath;
    return false;
  }
  Driver driver(game);
  const bool ok = it->second(driver, error);
  if (!game.FinishRecording()) {
    error = "cannot write " + outPath;
    return false;
  }
  return ok;
}

}  // namespace zmx::replay
