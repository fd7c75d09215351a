// zmxsoak: a long game on the virtual clock. Bots play every story stage
// (the stage cheat moves them on, a password brings them back after a game
// over) and battle matches; between them the menus, the help, the options
// and the password screen are visited. After every pass of the message
// loop the playfield, bomb, enemy-slot and sprite-reference checks run;
// the heap is compared each time the game is back on the menu.
//
//   zmxsoak RESOURCE [--game-minutes N] [--stage-seconds N] [--seed N]
//
// Exit status 0 when every check held.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver.h"
#include "invariants.h"
#include "app/settings.h"
#include "world/player_state.h"

namespace zmx::soak {
namespace {

using replay::Driver;
using replay::LiveGame;

// The values used when the command line leaves an option out. Both times are in game time, not
// wall time.
struct Options {
  std::string resource;
  double gameMinutes = 10;
  double stageSeconds = 20;
  uint32_t seed = 1;
};

// Plays story games, battles and menu visits one after another until the game time is used up, 50
// faults are counted or the game closes. Each activity starts on the main menu and BackOnMenu()
// brings the game there again. The choices made here come from rand_, so a seed repeats them as
// long as the game answers alike. The options and the game are held by reference and must outlive
// this object.
class Soak {
 public:
  // Next() could never leave a state of 0, so the lowest bit is forced on: seed 0 starts from 1.
  // The hooks capture `this`, so the object must stay where it is.
  Soak(const Options& o, LiveGame& game) : opt(o), g(game), d(game), rand_(o.seed * 2654435761u | 1u) {
    d.afterPass = [this] { Check(); };
    // Counted before the pass, while the events still wait in the queue. An event that stays
    // queued is counted again, which at most brings one more check.
    d.beforePass = [this] { keyEvents_ += g.Input().queue.size(); };
  }

  int Run() {
    const auto wallStart = std::chrono::steady_clock::now();
    // Minutes to milliseconds, the unit of the clock: 10 minutes are 600000.
    budget_ = uint64_t(opt.gameMinutes * 60000.0);
    start_ = g.Now();
    d.Run(500);
    int activity = 0;
    while (!d.closed && Elapsed() < budget_ && faults_ < 50) {
      // The first three visit everything once; then chance decides.
      const uint32_t pick = activity < 3 ? uint32_t(5 - 2 * activity) : Next(6);
      ++activity;
      // Of the six values 0 to 2 mean a story game, 3 and 4 a battle, 5 the menus. The first three
      // picks are 5, 3 and 1: menus, battle, story.
      if (pick < 3) Story();
      else if (pick < 5) Battle();
      else Menus();
      BackOnMenu();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("game time %.1f min in %.1f s of wall time (%.1f game seconds per wall second)\n",
                Elapsed() / 60000.0, wall, Elapsed() / 1000.0 / (wall > 0 ? wall : 1));
    std::printf("story games %d, stages played %d (every stage 1..64 at least once: %s), endings %d\n", storyGames_,
                stagesPlayed_, AllStagesSeen() ? "yes" : "no", endings_);
    std::printf("battle matches %d, rounds %d; menu visits %d; checked passes %llu; heap on the menu %zu .. %zu bytes\n",
                battles_, rounds_, menuVisits_, (unsigned long long)checks_, heapLow_, heapHigh_);
    std::printf("heap at stage starts: at most %zu bytes in the first eight, %zu after\n", stageHeapBase_,
                stageHeapHigh_);
    std::printf("faults %d\n", faults_);
    // A game that closed by itself fails the run even when no fault was counted.
    return faults_ == 0 && !d.closed ? 0 : 1;
  }

 private:
  // The 32-bit subtraction stays right when the clock wraps: from 4294967000 to 704 is 1000 ms. It
  // holds for runs shorter than 2^32 ms, about 49 days.
  uint64_t Elapsed() const { return uint32_t(g.Now() - start_); }
  // One xorshift step, then a value from 0 to n - 1. With n = 0 the result is 0, but the state
  // still moves on.
  uint32_t Next(uint32_t n) {
    rand_ ^= rand_ << 13;
    rand_ ^= rand_ >> 17;
    rand_ ^= rand_ << 5;
    return n ? rand_ % n : 0;
  }
  bool AllStagesSeen() const {
    for (int s = 1; s <= 64; ++s)
      if (!seen_[size_t(s)]) return false;
    return true;
  }

  // Counts each fault but prints only the first 50. Run() looks at the count between activities,
  // so one activity can take it past 50.
  void Fault(const std::string& what) {
    ++faults_;
    if (faults_ <= 50)
      std::printf("FAULT at game time %.3f s, screen %d, stage %d: %s\n", Elapsed() / 1000.0, int(ScreenMode), StageNumber,
                  what.c_str());
  }

  void Check() {
    // The play state changes only in fixed steps and key events; a pass
    // with neither (most passes wait for the next step) is not checked again.
    const bool changed = StepAccumulator != lastStep_ || StageNumber != lastStage_ ||
                         keyEvents_ != lastKeyEvents_;
    // Saved on each pass, checked or not, so the next comparison is with the pass just before it.
    lastStep_ = StepAccumulator;
    lastStage_ = StageNumber;
    lastKeyEvents_ = keyEvents_;
    if (changed && ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Running && ScreenReady) {
      ++checks_;
      for (const std::string& f : CheckPlayInvariants()) Fault(f);
      // In a battle StageNumber is the arena, which must not count as a story stage seen.
      if (StageNumber >= 1 && StageNumber <= kLastStoryStage && GameKind == GameKinds::Story &&
          !seen_[size_t(StageNumber)]) {
        seen_[size_t(StageNumber)] = true;
      }
    }
  }

  // Something a player does now and then while playing.
  void Interlude() {
    // Cases 0 to 4 come up once in eight each; the other three values just let play go on for 0.5
    // to 3.5 seconds.
    switch (Next(8)) {
      case 0:  // pause and resume
        d.Tap(vk::Pause);
        d.Run(200 + Next(2000));
        d.Tap(vk::Pause);
        break;
      case 1:  // the quit question, answered no by Esc
        d.Tap(vk::Escape);
        d.Run(200 + Next(800));
        d.Tap(vk::Escape);
        break;
      case 2:  // the quit question, pointer moved and answered "no"
        d.Tap(vk::Escape);
        d.Run(150);
        d.Tap(vk::Down);
        d.Tap(vk::Return);
        break;
      case 3:  // the window loses and regains the focus
        g.Input().Push({HeadlessEvent::Deactivate});
        d.Run(300 + Next(500));
        g.Input().Push({HeadlessEvent::Activate});
        d.Run(100);
        d.Tap(vk::Pause);
        break;
      case 4:  // detonate
        d.Tap(ControlKeys[1][6]);
        break;
      default: d.Run(500 + Next(3000)); break;
    }
  }

  // Bots flee flames three times out of four; the bomb percentage lies in 10 to 89 and the wander
  // percentage in 0 to 39.
  bot::Style RandomStyle() {
    bot::Style s;
    s.fleeFlames = Next(4) != 0;
    s.bombPercent = 10 + int(Next(80));
    s.wanderPercent = int(Next(40));
    return s;
  }

  // Plays in stretches of 1 to 5 seconds, with an interlude after about one in three. It returns
  // early when play stops or an overlay opens, so the caller has to look at the state afterwards.
  // The last stretch is not shortened, so the time can be overrun by a few seconds.
  void PlayFor(uint32_t ms) {
    const uint32_t end = g.Now() + ms;
    // The signed difference keeps the comparison right when the clock wraps between now and `end`.
    while (!d.closed && int32_t(g.Now() - end) < 0 && d.InPlay() && PlayOverlay == PlayOverlays::None) {
      d.RunUntil([&] { return !d.InPlay() || PlayOverlay != PlayOverlays::None; }, 1000 + Next(4000));
      if (d.InPlay() && PlayOverlay == PlayOverlays::None && Next(3) == 0) Interlude();
    }
  }

  void Story() {
    ++storyGames_;
    const int players = 1 + int(Next(2));
    d.Pick(1);
    d.Pick(players);
    if (!d.WaitForPlay()) return Fault("a story game did not start");
    while (!d.closed && StageNumber <= kLastStoryStage && ScreenMode == ScreenModes::Play && Elapsed() < budget_) {
      const int32_t stage = StageNumber;
      // Counts turns, not different stages: a stage played again after a lost life or a game over
      // counts again.
      ++stagesPlayed_;
      // Kept from the start of the turn, because Resume() needs it once the game is over.
      const std::string password = StagePassword;
      StageHeap();
      d.AddBots(players, Next(1u << 30), RandomStyle());
      // Between 0.5 and 1.49 times the stage time: 20 seconds become 10 to 29.8.
      PlayFor(uint32_t(opt.stageSeconds * 1000 * (0.5 + Next(100) / 100.0)));
      if (PlayOverlay == PlayOverlays::GameOver) {
        // Game over: back to the menu, and on through the password.
        d.Run(1000);
        d.Tap(vk::Escape);
        if (!d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu; }, 5000))
          return Fault("game over did not lead to the menu");
        d.Run(300);
        if (!Resume(password, players)) return;
        continue;
      }
      if (!d.InPlay()) {
        if (!d.RunUntil([&] { return d.InPlay() || ScreenMode != ScreenModes::Play; }, 10000))
          return Fault("play did not go on");
        // Play resumed on the same stage, so it gets another turn. If the play screen is gone, the
        // loop condition ends the loop.
        if (StageNumber == stage || ScreenMode != ScreenModes::Play) continue;
      }
      // The bots have already moved on to another stage, so no cheat is needed.
      if (StageNumber != stage) continue;
      if (Next(4) == 0) d.Type("QORVANDEX");
      d.Type("BRISKOLT");
      d.RunUntil([&] { return StageNumber != stage || ScreenMode != ScreenModes::Play; }, 10000);
      // After the last stage there is no next one to wait for; the ending is dealt with below the
      // loop.
      if (StageNumber == kStoryFinished || ScreenMode == ScreenModes::Ending) break;
      if (!d.RunUntil([&] { return d.InPlay() || ScreenMode != ScreenModes::Play; }, 10000))
        return Fault("the next stage did not start");
    }
    if (ScreenMode == ScreenModes::Play && PlayOverlay == PlayOverlays::None &&
        StageNumber <= kLastStoryStage) {  // out of time: quit
      d.Tap(vk::Escape);
      d.Run(200);
      d.Tap(vk::Return);
      return;
    }
    if (d.RunUntil([] { return ScreenMode == ScreenModes::Ending; }, 5000)) {
      ++endings_;
      d.Run(2000);
      d.Tap(vk::Escape);
    }
  }

  // The heap as each stage starts: after the first eight stages it may not
  // grow by more than a margin over the most they took.
  void StageHeap() {
    const size_t heap = HeapBytesInUse();
    // Story() has already raised stagesPlayed_ for this stage, so turns 1 to 8 set the base and
    // the ninth is the first to be compared. The margin is 16 MiB: with a base of 40 MiB, a heap
    // above 56 MiB is a fault.
    if (stagesPlayed_ <= 8) {
      stageHeapBase_ = std::max(stageHeapBase_, heap);
      return;
    }
    stageHeapHigh_ = std::max(stageHeapHigh_, heap);
    if (heap > stageHeapBase_ + (16u << 20))
      Fault("the heap at the start of a stage grew to " + std::to_string(heap) + " bytes from " +
            std::to_string(stageHeapBase_));
  }

  // Expects the main menu. An accepted password opens the story page, so only the number of
  // players is left to pick. Failures are reported here, and the caller just gives up its story
  // game.
  bool Resume(const std::string& password, int players) {
    d.Pick(4);
    d.Type(password);
    d.Tap(vk::Return);
    if (!d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu && MenuPage == MenuPages::Story; }, 5000)) {
      Fault("the password " + password + " was refused");
      return false;
    }
    d.Run(300);
    d.Pick(players);
    if (!d.WaitForPlay()) {
      Fault("the game from a password did not start");
      return false;
    }
    return true;
  }

  void Battle() {
    ++battles_;
    const int players = 2 + int(Next(3));
    d.Pick(2);
    // The first entry stands for two players, so a battle of 2 to 4 players is entry 1 to 3.
    d.Pick(players - 1);
    if (!d.WaitForPlay()) return Fault("a battle did not start");
    int32_t roundsBefore = 0;
    for (int p = 1; p <= 4; ++p) roundsBefore += RoundsWon[size_t(p)];
    // Six stage times but at least 30 seconds: 120 seconds with the default of 20.
    const uint32_t end = g.Now() + uint32_t(std::max(30.0, opt.stageSeconds * 6) * 1000);
    while (!d.closed && ScreenMode == ScreenModes::Play && PlayOverlay != PlayOverlays::BattleResultsUnranked &&
           int32_t(g.Now() - end) < 0 && Elapsed() < budget_) {
      d.AddBots(players, Next(1u << 30), RandomStyle());
      // Starts at 1 because the first bot keeps the style given to AddBots(); the others each get
      // one of their own.
      for (size_t b = 1; b < d.bots.size(); ++b) d.bots[b].GetStyle() = RandomStyle();
      PlayFor(uint32_t(opt.stageSeconds * 1000));
      if (!d.InPlay())
        d.RunUntil([&] { return d.InPlay() || PlayOverlay != PlayOverlays::None || ScreenMode != ScreenModes::Play; },
                   10000);
    }
    int32_t roundsAfter = 0;
    for (int p = 1; p <= 4; ++p) roundsAfter += RoundsWon[size_t(p)];
    rounds_ += roundsAfter - roundsBefore;
    d.Run(1000);
    // An undecided match is left through the quit question, Esc and then Return. Otherwise Esc
    // alone is enough.
    if (ScreenMode == ScreenModes::Play && PlayOverlay == PlayOverlays::None) {
      d.Tap(vk::Escape);
      d.Run(200);
      d.Tap(vk::Return);
    } else {
      d.Tap(vk::Escape);
    }
  }

  void Menus() {
    switch (Next(3)) {
      case 0:
        d.Pick(5);
        d.Tap(vk::Next);
        d.Tap(vk::Down, 200 + Next(600));
        d.Tap(vk::Prior);
        d.Tap(vk::Escape);
        break;
      case 1:
        d.Pick(3);
        d.Tap(vk::Down);
        d.Tap(Next(2) ? vk::Left : vk::Right);
        d.Tap(vk::Escape);
        break;
      default: {
        d.Pick(4);
        std::string word;
        for (int i = 0; i < 10; ++i) word.push_back(char('A' + Next(26)));
        d.Type(word);
        d.Tap(vk::Return);
        d.Run(300);
        // Should the random word be accepted, the password screen is already gone, and Esc would
        // act on the menu instead.
        if (ScreenMode == ScreenModes::Password) d.Tap(vk::Escape);
        break;
      }
    }
  }

  void BackOnMenu() {
    // The bots are switched off first, so that they press no keys while the game is on the menus.
    d.botsOn = false;
    if (!d.RunUntil([] { return ScreenMode == ScreenModes::MainMenu; }, 10000)) {
      Fault("the game did not come back to the menu (screen " + std::to_string(int(ScreenMode)) + ")");
      // Whatever is open, Esc leads back.
      for (int i = 0; i < 3 && ScreenMode != ScreenModes::MainMenu; ++i) {
        d.Tap(vk::Escape);
        d.Run(500);
      }
    }
    d.Run(500);
    ++menuVisits_;
    const size_t heap = HeapBytesInUse();
    if (menuVisits_ == 2) heapLow_ = heapHigh_ = heap;  // after the first visits have loaded every pack
    if (menuVisits_ > 2) {
      // The comparison is with the lowest heap so far, not the last one, so slow growth adds up
      // until it shows. The margin is 8 MiB: with a low of 30 MiB, anything above 38 MiB is a
      // fault.
      heapLow_ = std::min(heapLow_, heap);
      heapHigh_ = std::max(heapHigh_, heap);
      if (heap > heapLow_ + (8u << 20))
        Fault("the heap on the menu grew to " + std::to_string(heap) + " bytes from " + std::to_string(heapLow_));
    }
  }

  const Options& opt;
  LiveGame& g;
  Driver d;
  uint32_t rand_;
  uint32_t start_ = 0;
  uint64_t budget_ = 0;
  int faults_ = 0, storyGames_ = 0, stagesPlayed_ = 0, endings_ = 0, battles_ = 0, rounds_ = 0, menuVisits_ = 0;
  uint64_t checks_ = 0;
  // Stage numbers in play start at 1, so -1 makes the first pass in a stage count as a change.
  int64_t lastStep_ = -1;
  int32_t lastStage_ = -1;
  uint64_t keyEvents_ = 0, lastKeyEvents_ = 0;
  size_t heapLow_ = 0, heapHigh_ = 0, stageHeapBase_ = 0, stageHeapHigh_ = 0;
  // Indexed by stage number, so 65 places are needed for stages 1 to 64; place 0 stays unused.
  std::array<bool, 65> seen_{};
};

}  // namespace
}  // namespace zmx::soak

// Returns 2 for wrong usage or a game that does not start, which keeps these apart from the 1 of a
// run that failed.
int main(int argc, char** argv) {
  zmx::soak::Options o;
  if (argc < 2) {
    std::fprintf(stderr, "usage: zmxsoak RESOURCE [--game-minutes N] [--stage-seconds N] [--seed N]\n");
    return 2;
  }
  o.resource = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    const double v = std::atof(argv[i + 1]);
    if (k == "--game-minutes") o.gameMinutes = v;
    else if (k == "--stage-seconds") o.stageSeconds = v;
    else if (k == "--seed") o.seed = uint32_t(v);
    else {
      std::fprintf(stderr, "zmxsoak: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  zmx::replay::LiveGame game(o.resource, zmx::replay::DefaultSessionSettings());
  if (!game.Start()) {
    std::fprintf(stderr, "zmxsoak: the game did not start with %s\n", o.resource.c_str());
    return 2;
  }
  zmx::soak::Soak soak(o, game);
  return soak.Run();
}
