/*
 * Plays a range of story stages with one or two computer players and records how each stage went.
 * PlayStory sets up a new game in the global state, then repeats the work of the frame loop: open
 * a requested mode, build the stage, set it running, advance one fixed step. After each step it
 * compares the lives and the stage number with what it noted before, and so learns of lost lives
 * and cleared stages. StoryReport turns the records into text.
 */
#include "story.h"

#include <cstdio>
#include <sstream>

#include "ai/computer_players.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/screen_modes.h"
#include "assets/packs.h"
#include "flow/screens.h"
#include "platform/headless/headless_platform.h"
#include "headless_run.h"
#include "replay_run.h"
#include "world/stage_build.h"

namespace zmx::arena {

namespace {

std::string ConfigText(const StoryOptions& o) {
  std::string text = replay::DefaultSessionSettings();
  for (size_t p = 0; p < o.players.size(); ++p)
    text += "player" + std::to_string(p + 1) + "=" + PlaceKindWord(o.players[p]) + "\r\n";
  return text;
}

// Splits at the first two dots: 3..7 gives 3 and 7, while a lone 5 or a reversed 7..3 is refused.
// The outputs are written only once everything has passed, so a failure leaves them as they were.
bool ReadStages(const std::string& v, int& first, int& last) {
  const size_t dots = v.find("..");
  if (dots == std::string::npos) return false;
  const auto a = ParseDecimal(v.substr(0, dots)), b = ParseDecimal(v.substr(dots + 2));
  if (!a || !b || *a < 1 || *b > kLastStoryStage || *a > *b) return false;
  first = *a;
  last = *b;
  return true;
}

}  // namespace

bool WantsStory(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--story") return true;
  return false;
}

bool ParseStoryOptions(const std::vector<std::string>& args, StoryOptions& o, std::string& error) {
  bool havePlayers = false, haveStages = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // This option has no value, so it is skipped before the check for one; otherwise a --story at
    // the end of the line would be refused.
    if (a == "--story") continue;
    if (i + 1 >= args.size()) return error = a + " needs a value", false;
    const std::string& v = args[++i];
    if (a == "--players") {
      o.players.clear();
      std::string word;
      std::istringstream in(v);
      while (std::getline(in, word, ',')) {
        const auto kind = PlaceKindFromWord(word);
        if (!kind || *kind == PlaceKind::Keys) return error = "unknown skill '" + word + "' (easy, normal or hard)", false;
        o.players.push_back(*kind);
      }
      if (o.players.empty() || o.players.size() > 2) return error = "--players takes one or two skills in a story", false;
      havePlayers = true;
    } else if (a == "--stages") {
      if (!ReadStages(v, o.first, o.last))
        return error = "--stages takes FIRST..LAST, stage numbers 1 to " + std::to_string(kLastStoryStage) +
                       " with FIRST no later than LAST",
               false;
      haveStages = true;
    } else if (a == "--seed") {
      const auto n = ParseDecimal(v);
      if (!n) return error = "--seed takes a whole number", false;
      o.seed = uint32_t(*n);
    } else if (a == "--archive") {
      o.archive = v;
    } else {
      return error = "unknown option " + a + " in a story", false;
    }
  }
  if (!havePlayers || !haveStages) return error = "--story needs --players and --stages", false;
  return true;
}

StoryResult PlayStory(const StoryOptions& o) {
  StoryResult result;
  HeadlessRun run(o.archive, ConfigText(o), o.seed);
  if (!run.Error().empty()) {
    result.error = run.Error();
    return result;
  }
  TMainForm& form = run.Form();
  {
    // A new story game, as the menu starts one, from the first stage asked for.
    GameKind = GameKinds::Story;
    PlayerCount = int32_t(o.players.size());
    Score = 0;
    // The lives form one pool, 3 for a single player and 6 for two.
    Lives = 3 * PlayerCount;
    PowersInitialised = false;
    // Sets the carried powers of all four places to 1, so that nothing from an earlier game
    // reaches the first stage.
    for (size_t p = 1; p <= 4; ++p) CarriedFlameLength[p] = CarriedMaxBombs[p] = 1;
    StageNumber = o.first;
    WorldNumber = (o.first - 1) / kStoryStagesPerWorld + 1;
    PlayOverlay = PlayOverlays::None;
    PendingScreenMode = ScreenModes::Play;

    StoryStage now;
    now.stage = o.first;
    uint32_t stageBegan = GameClock;
    int32_t livesBefore = Lives;
    int64_t sixteenths = 0;
    for (;;) {
      // What the frame loop does between fixed steps: a screen mode asked
      // for (a lost life restarts the stage) opens, a stage is built and
      // starts running.
      if (PendingScreenMode != ScreenModes::None) {
        OpenScreenMode(PendingScreenMode);
        PendingScreenMode = ScreenModes::None;
      }
      // These are separate tests and not alternatives, so a request can be opened, built and set
      // running within one pass. The game clock stands still meanwhile, and building costs the
      // stage no time.
      if (StagePhase == StagePhases::Building) {
        LoadPacksForMode();
        TickClock = GameClock;
        StageStep();
        // A closed form after the building step means failure. The stages already finished stay in
        // the result beside the error.
        if (form.Closed()) {
          result.error = "stage " + std::to_string(StageNumber) + " could not be built";
          break;
        }
      }
      if (StagePhase == StagePhases::Built) {
        StagePhase = StagePhases::Running;
        // Cleared before the stage runs, so that a request still set does not carry over into it.
        KillAllRequest = false;
        StepBase = GameClock;
      }
      // One fixed step.
      sixteenths += 267;
      GameClock += uint32_t(sixteenths / 16);
      sixteenths %= 16;
      TickClock = GameClock;
      DriveComputerPlayers(form.SpriteEngine, form.Input);
      form.SpriteEngine.Move(16);
      form.SpriteEngine.FreeKilledSprites();
      StageStep();

      // Lives: a life gained (an extra) is not a life lost.
      if (Lives < livesBefore) now.livesLost += livesBefore - Lives;
      livesBefore = Lives;
      now.seconds = double(int32_t(GameClock - stageBegan)) / 1000.0;
      // Tested before the stage number, so the stage on which the game ends is recorded as not
      // cleared.
      if (PlayOverlay == PlayOverlays::GameOver) {
        ++now.livesLost;  // the last one
        result.stages.push_back(now);
        break;
      }
      // A restart after a lost life keeps the stage number, so the seconds and losses of all
      // attempts gather in one record. With --stages 3..5 the run ends when the number goes past
      // 5.
      if (StageNumber != now.stage) {
        now.cleared = true;
        result.stages.push_back(now);
        if (StageNumber > o.last) break;
        now = StoryStage{};
        now.stage = StageNumber;
        stageBegan = GameClock;
      } else if (now.seconds >= kStoryStageCapSeconds) {
        result.stages.push_back(now);
        break;
      }
    }
  }
  return result;
}

std::string StoryReport(const StoryResult& r) {
  std::ostringstream out;
  int lost = 0;
  for (const StoryStage& s : r.stages) {
    // Stages not cleared count towards the total as well. Their time is left out of the line,
    // since it tells only how long the attempts lasted.
    lost += s.livesLost;
    if (s.cleared) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.0f", s.seconds);
      out << "stage " << s.stage << " cleared in " << seconds << " s, lives lost " << s.livesLost << '\n';
    } else {
      out << "stage " << s.stage << " not cleared, lives lost " << s.livesLost << '\n';
    }
  }
  out << "lives lost " << lost << " over " << r.stages.size() << " stages\n";
  return out.str();
}

}  // namespace zmx::arena
