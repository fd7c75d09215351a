/*
 * Runs the real game on a simulated clock and brings it to a crowded stage whose make-up is
 * repeatable, so that timings can be compared. A BenchGame gives the game a folder and a platform,
 * frames carry it from start-up into a story stage, and populating then adds enemies and overdue
 * bombs. From there a benchmark either draws the stage or moves it on one logic step at a time.
 * Much of the state lives in the game's globals (clock, stage phase, player and enemy tables), so
 * a game has to be started and in its stage before populating, rebuilding or stepping.
 */
#include "bench_support.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/game_state.h"
#include "app/random.h"
#include "flow/screens.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx::bench {

// A variable that is set but empty counts as unset.
std::string ArchivePath() {
  if (const char* env = std::getenv("ZMX_BENCH_ARCHIVE"); env && *env) return env;
  return std::string(ZMX_GAME_DIR) + "/resource.dat";
}

TempFolder::TempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zmx-bench-XXXXXX").string();
  // mkdtemp replaces the X's inside tmpl itself, so tmpl holds the real name afterwards. On
  // failure the path stays empty, which the destructor takes as nothing to remove.
  path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(File(name), std::ios::binary) << bytes;
}

namespace {

// Counts the frames a wrapped display presents.
class CountingDisplay final : public IDisplay {
 public:
  CountingDisplay(IDisplay& inner, uint64_t& presents) : inner_(inner), presents_(presents) {}
  bool Open(const DisplayOptions& o) override { return inner_.Open(o); }
  void Close() override { inner_.Close(); }
  void SetFullScreen(bool on) override { inner_.SetFullScreen(on); }
  bool CanDraw() const override { return inner_.CanDraw(); }
  void Present(const Surface& b) override {
    inner_.Present(b);
    ++presents_;
  }
  void PresentAgain(const Surface& b) override {
    inner_.PresentAgain(b);
    ++presents_;
  }
  IQuadRenderer* QuadRenderer() override { return inner_.QuadRenderer(); }

 private:
  IDisplay& inner_;
  uint64_t& presents_;
};

// Kept here because the platform only refers to its display. There is one slot, so only one
// BenchGame with a display of its own can exist at a time.
std::unique_ptr<CountingDisplay> counting;

}  // namespace

BenchGame::BenchGame(const std::string& config, IDisplay* display) : display_(display) {
  std::error_code ec;
  std::filesystem::copy_file(ArchivePath(), folder.File("resource.dat"), ec);
  folder.Write("config.ini", config);
  ResetGameState();
  HeadlessInstanceMarker::ClearAll();
  GameFolder = folder.Path();
  IDisplay* shown = &hp.display;
  if (display_) {
    counting = std::make_unique<CountingDisplay>(*display_, ownPresents_);
    shown = counting.get();
  }
  platform = std::make_unique<Platform>(Platform{hp.clock, *shown, hp.input, hp.input, hp.messageBox,
                                                 hp.instanceMarker, hp.program, hp.sound});
  form = std::make_unique<TMainForm>(*platform);
}

BenchGame::~BenchGame() {
  // The form goes before the counting wrapper its platform refers to. The members, the temporary
  // folder among them, are destroyed only after this body.
  form.reset();
  counting.reset();
  GameFolder = std::string(".");
}

bool BenchGame::Start() {
  form->FormCreate();
  return StartupDone && !form->Closed();
}

uint64_t BenchGame::Presents() const { return display_ ? ownPresents_ : hp.display.presents; }

void BenchGame::Frames(int n) {
  const uint64_t target = Presents() + uint64_t(n);
  // The guard ends the loop after a million passes when nothing more is presented. Time here is
  // the headless clock, not real time.
  for (int guard = 0; guard < 1000000 && Presents() < target && !form->Closed(); ++guard) {
    RunMessageLoopOnce(*form);
    ++hp.clock.now;
  }
}

void RequestStoryGame() {
  GameKind = GameKinds::Story;
  PlayerCount = 4;
  Lives = 12;
  StageNumber = 0;
  PendingScreenMode = ScreenModes::Play;
}

// The fixed seed comes before any frame, so each run draws the same random numbers.
void EnterBusyStage(BenchGame& game) {
  Randomize(12345);
  game.Frames(3);
  RequestStoryGame();
  // Built, shown, and the boards slid in (50 frames) and drawn once more.
  game.Frames(60);
}

namespace {

constexpr int kEnemyTarget = 60;
constexpr int kBombCount = 10;
constexpr int kFlameLength = 8;

// Player positions can lie between cells, so the nearest cell counts as occupied.
bool PlayerOn(int c, int r) {
  for (size_t p = 1; p <= 4; ++p)
    if (PlayerSprites[p] && Round(PlayerCol[p]) == c && Round(PlayerRow[p]) == r) return true;
  return false;
}

// Cells a flame of kFlameLength would reach from (c, r) along open cells.
int Reach(int c, int r) {
  // The starting cell is not counted, so the result runs from 0 to 32 (four arms of 8).
  int n = 0;
  const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& d : dirs)
    for (int i = 1; i <= kFlameLength; ++i) {
      const int cc = c + d[0] * i, rr = r + d[1] * i;
      if (!InGrid(cc, rr) || BlockGrid[size_t(CellIndex(cc, rr))] != CellEmpty) break;
      ++n;
    }
  return n;
}

}  // namespace

BusyCounts PopulateBusyStage(TMainForm& form, bool burst) {
  TSpriteEngine& engine = form.SpriteEngine;
  for (size_t p = 1; p <= 4; ++p) {
    Fireproof[p] = 1;
    FlameLength[p] = kFlameLength;
  }
  // Enemies on the open cells, spread over the field.
  std::vector<std::pair<int, int>> open;
  for (int r = 1; r < kGridRows - 1; ++r)
    for (int c = 1; c < kGridCols - 1; ++c)
      if (BlockGrid[size_t(CellIndex(c, r))] == CellEmpty && !PlayerOn(c, r)) open.push_back({c, r});
  // Enemies the stage already has count towards the 60.
  int enemies = 0;
  for (int i = 1; i <= kEnemySlots; ++i)
    if (Enemies[size_t(i)]) ++enemies;
  static const char* kKinds[] = {"5001", "5002", "5003", "5004", "5005", "5008"};
  for (size_t k = 0; enemies < kEnemyTarget && !open.empty(); ++k) {
    // Steps of 7 scatter the enemies: with 50 open cells the picks are 0, 7, 14 ... 49, 6. A cell
    // can be picked again once the list wraps round.
    const auto [c, r] = open[(k * 7) % open.size()];
    if (!CreateEnemy(kKinds[k % 6], c, r)) break;
    ++enemies;
  }
  // Ten bombs on the open cells with the longest reach, none adjacent.
  std::vector<std::pair<int, std::pair<int, int>>> ranked;
  // The reach is negated so that an ascending sort puts the longest first; the stable sort keeps
  // ties in grid order.
  for (const auto& cell : open) ranked.push_back({-Reach(cell.first, cell.second), cell});
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<int, int>> chosen;
  for (const auto& [score, cell] : ranked) {
    if (int(chosen.size()) == kBombCount) break;
    bool near = false;
    // A distance below 2 means the same cell or a side neighbour; diagonal cells (1 + 1 = 2) are
    // allowed.
    for (const auto& o : chosen) near = near || (std::abs(o.first - cell.first) + std::abs(o.second - cell.second) < 2);
    if (near) continue;
    chosen.push_back(cell);
  }
  for (size_t i = 0; i < chosen.size(); ++i) {
    const auto [c, r] = chosen[i];
    const int owner = int(i % 4) + 1;
    TBomb* b = PlaceBomb(engine, owner, c, r, kFlameLength, 1);
    // Dated back past the whole fuse, so the bomb is due at the next step. Unsigned subtraction
    // wraps cleanly even when the clock is below the fuse time.
    b->LaidAt = int32_t(GameClock - uint32_t(kBombFuseMs) - 10);
  }
  if (burst) LogicStep(form);
  return CountSprites(form);
}

BusyCounts RebuildBusyStage(TMainForm& form, bool burst) {
  form.SpriteEngine.RemoveAllSprites();
  TickClock = GameClock;
  // StageStep acts on the phase, so Building is set just for this call. Running is then set by
  // hand, since LogicStep calls StageStep in no other phase.
  StagePhase = StagePhases::Building;
  StageStep();
  StagePhase = StagePhases::Running;
  StepBase = GameClock;
  return PopulateBusyStage(form, burst);
}

BusyCounts CountSprites(const TMainForm& form) {
  BusyCounts n;
  const TSpriteEngine& engine = form.SpriteEngine;
  n.sprites = engine.Count();
  for (int i = 0; i < engine.Count(); ++i) {
    TMyImageSprite* s = engine.Items(i);
    if (dynamic_cast<TExplosion*>(s)) ++n.flames;
    else if (dynamic_cast<TBomb*>(s)) ++n.bombs;
  }
  for (int i = 1; i <= kEnemySlots; ++i)
    if (Enemies[size_t(i)]) ++n.enemies;
  for (size_t p = 1; p <= 4; ++p)
    if (PlayerSprites[p]) ++n.players;
  return n;
}

void LogicStep(TMainForm& form) {
  // 267 sixteenths of a millisecond a step, as the frame loop counts them.
  static int64_t sixteenths = 0;
  // 267 / 16 is 16.6875 ms. The remainder is carried over, so steps last 16, 17, 17, 16 ... ms and
  // 16 steps add up to exactly 267 ms.
  sixteenths += 267;
  GameClock += uint32_t(sixteenths / 16);
  sixteenths %= 16;
  TickClock = GameClock;
  form.SpriteEngine.Move(16);
  form.SpriteEngine.FreeKilledSprites();
  if (StagePhase == StagePhases::Running) StageStep();
}

// Time the thread spends blocked or waiting is not counted.
int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ProcessCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t WallNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double Samples::MedianUs() const {
  if (ns_.empty()) return 0;
  // nth_element reorders its input, so it works on a copy. With an even count the upper middle
  // sample is taken: of four, the third smallest.
  std::vector<int64_t> v = ns_;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return double(v[v.size() / 2]) / 1000.0;
}

double Samples::MaxUs() const {
  return ns_.empty() ? 0 : double(*std::max_element(ns_.begin(), ns_.end())) / 1000.0;
}

void Samples::Report(benchmark::State& state, bool withMax) const {
  state.counters["median_us"] = MedianUs();
  if (withMax) state.counters["max_us"] = MaxUs();
}

}  // namespace zmx::bench
