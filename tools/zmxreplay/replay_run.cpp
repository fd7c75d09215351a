/*
 * Runs the game on the headless platform in a temporary folder, either live (LiveGame, with a
 * recorder if a path is given) or from a recording (PlayBack), and sums up what happened as text.
 * The game keeps its state in globals, so both ways reset them and point GameFolder at the
 * temporary folder before the form is made, and set it back to "." at the end; two games must not
 * overlap in one process. During playback StageLog looks at the globals after each pass and keeps
 * copies, from which it writes a line once a stage is over.
 */
#include "replay_run.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_state.h"
#include "app/random.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx::replay {

namespace fs = std::filesystem;

// ok_ turns true only at the very end, so an early return leaves Ok() false. path_ is set as soon
// as the folder exists, which lets the destructor remove it even when the copy failed. mkdtemp
// writes the final name over the X's, hence the writable string.
GameFolderCopy::GameFolderCopy(const std::string& resourcePath, const std::string& settings) {
  std::string tmpl = (fs::temp_directory_path() / "zmx-replay-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return;
  path_ = tmpl;
  std::error_code ec;
  fs::copy_file(resourcePath, fs::path(path_) / "resource.dat", ec);
  if (ec) return;
  if (!settings.empty()) {
    std::ofstream out(fs::path(path_) / "config.ini", std::ios::binary);
    out << settings;
    if (!out) return;
  }
  ok_ = true;
}

// The error code overload keeps a failed removal from throwing a filesystem error out of the
// destructor. An empty path means that no folder was made.
GameFolderCopy::~GameFolderCopy() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string DefaultSessionSettings() { return "wait_vblank=0\r\nfullscreen=0\r\nmusic=0\r\nsound=0\r\n"; }

namespace {

// Joins the entries of players 1 to `players`, four at most; entry 0 is not used. With 3 players,
// {0, 2, 0, 1, 0} gives "2/0/1".
std::string Table(const std::array<int32_t, 5>& t, int32_t players) {
  std::string s;
  for (int p = 1; p <= players && p <= 4; ++p) s += (p > 1 ? "/" : "") + std::to_string(t[size_t(p)]);
  return s;
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// Puts the playfield tables back to their state at program start, so that a
// game started after another in the same process starts alike.
void ResetWorld() {
  ClearPlayfield();
  FlameOwnerGrid.fill(0);
  Enemies.fill(nullptr);
  EnemySlotUsed.fill(0);
  EnemySlotCount = 0;
  PlayerSprites.fill(nullptr);
  PlayerAlive.fill(0);
  BombsOut = PlayerTable{};
  ExitCol = ExitRow = ExitState = ExitOpenSteps = 0;
  ExitWall = nullptr;
  HintPointers.fill(nullptr);
}

}  // namespace

// Has to run after each pass, since a stage's end is noticed only by comparing the globals with
// the copies of the pass before. A stage still being built does not count as play.
void StageLog::Observe() {
  const bool playing = ScreenMode == ScreenModes::Play && StagePhase != StagePhases::Building && StageNumber >= 1 &&
                       StageNumber <= kLastStoryStage;
  // The start time tells a stage begun again from the same stage going on, as number and game kind
  // are equal in both.
  if (inStage_ && (!playing || StageNumber != stage_ || GameKind != kind_ || StageStartTime != started_)) {
    std::string how;
    if (ScreenMode != ScreenModes::Play)
      how = "left for screen " + std::to_string(int(ScreenMode == ScreenModes::None ? PendingScreenMode : ScreenMode));
    else if (StageNumber != stage_) how = "next stage " + std::to_string(StageNumber);
    else how = "built anew";
    // Comes before any copy is refreshed, so the line shows the values of the last pass in play
    // and not those of the next stage or screen.
    EndStage(how);
  }
  if (!playing) return;
  if (!inStage_) {
    inStage_ = true;
    ++stagesSeen_;
    kind_ = GameKind;
    stage_ = StageNumber;
    started_ = StageStartTime;
    kills_ = 0;
    // Forgets the slots of the stage before; otherwise enemies left over from it could count as
    // kills in this one.
    enemies_.fill(nullptr);
  }
  // A slot that empties while its flag stays set holds an enemy that has
  // started to die.
  for (size_t i = 1; i <= size_t(kEnemySlots); ++i) {
    if (enemies_[i] && !Enemies[i] && EnemySlotUsed[i]) ++kills_;
    enemies_[i] = Enemies[i];
  }
  // Copied on each pass in play, because by the time the end is noticed the globals may already
  // belong to something else.
  score_ = Score;
  lives_ = Lives;
  timeLeft_ = TimeLeft;
  rounds_ = RoundsWon;
  frags_ = Frags;
  enemyFrags_ = EnemyFrags;
  CopyGridAndSprites(grid_);
}

void StageLog::EndStage(const std::string& how) {
  inStage_ = false;
  std::ostringstream line;
  if (kind_ == 2) {
    line << "battle arena " << stage_ << ": " << how << "; rounds won " << Table(rounds_, PlayerCount) << ", frags "
         << Table(frags_, PlayerCount) << ", enemy frags " << Table(enemyFrags_, PlayerCount);
  } else {
    line << "story stage " << stage_ << ": " << how << "; score " << score_ << ", lives " << lives_;
  }
  line << ", time left " << timeLeft_ << ", enemies killed " << kills_ << ", grid and sprites " << Hex(GridAndSpritesChecksum(grid_));
  lines_.push_back(line.str());
}

// EndStage() clears inStage_, so a second call adds no line and returns the same text.
std::string StageLog::Finish() {
  if (inStage_) EndStage("session ended");
  std::string text;
  for (const std::string& l : lines_) text += l + "\n";
  return text;
}

// The globals are reset before the form is made, so nothing from an earlier game in the process
// reaches it. With a record path the form gets the recorder's platform, which wraps the headless
// one; without it the headless platform directly.
LiveGame::LiveGame(const std::string& resourcePath, const std::string& settings, const std::string& recordPath)
    : folder_(resourcePath, settings) {
  ResetGameState();
  ResetWorld();
  HeadlessInstanceMarker::ClearAll();
  GameFolder = folder_.Path();
  if (!recordPath.empty()) recorder_ = std::make_unique<ReplayRecorder>(hp.platform, recordPath, settings);
  form_ = std::make_unique<TMainForm>(recorder_ ? recorder_->Wrapped() : hp.platform);
}

// The form goes first because it may be using the recorder's platform. The temporary folder is
// removed after this body, when the members are destroyed.
LiveGame::~LiveGame() {
  form_.reset();
  recorder_.reset();
  GameFolder = ".";
}

bool LiveGame::Start() {
  if (!folder_.Ok()) return false;
  form_->FormCreate();
  return StartupDone && !form_->Closed();
}

bool LiveGame::Pass() {
  if (form_->Closed()) return false;
  if (!RunMessageLoopOnce(*form_)) return false;
  // With the form's timer off, the pass itself moves the clock on by 1.
  if (!form_->Timer.Enabled) hp.clock.now += 1;
  return true;
}

// `error` is set when nothing could be played, `divergence` when the playback ran but went another
// way than the recording; in the second case the summary is filled as well.
PlaybackResult PlayBack(const std::string& replayPath, const std::string& resourcePath) {
  PlaybackResult result;
  std::optional<ReplayFile> file = LoadReplay(replayPath, result.error);
  if (!file) return result;
  // The settings come from the recording, so the game starts with the ones it was recorded with.
  // They are read here because the file is moved into the player further down.
  GameFolderCopy folder(resourcePath, file->settings);
  if (!folder.Ok()) {
    result.error = "cannot make a game folder with " + resourcePath;
    return result;
  }
  ResetGameState();
  ResetWorld();
  HeadlessInstanceMarker::ClearAll();
  GameFolder = folder.Path();
  HeadlessPlatform hp;
  ReplayPlayer player(std::move(*file));
  Platform platform{player, hp.display, player, player, hp.messageBox, hp.instanceMarker, hp.program, hp.sound};
  StageLog log;
  {
    TMainForm form(platform);
    form.FormCreate();
    while (!form.Closed()) {
      // Tested before the pass, so no further pass is run once the player stands at its last tick.
      if (player.AtLastTick()) break;
      RunMessageLoopOnce(form);
      log.Observe();
    }
    player.EndTick();
    if (form.Closed() && !player.AtLastTick() && !player.FirstDivergence())
      result.divergence = ReplayPlayer::Divergence{player.Tick(), "the game closed before the recording ended"};
    std::ostringstream end;
    end << log.Finish();
    end << "end: screen " << int(ScreenMode) << ", menu page " << MenuPage << ", game kind " << GameKind << ", players "
        << PlayerCount << ", stage " << StageNumber << ", score " << Score << ", lives " << Lives << ", password "
        << (StagePassword.empty() ? "-" : StagePassword) << ", closed " << (form.Closed() ? "yes" : "no") << "\n";
    end << "ticks " << player.File().ticks.size() - 1 << ", game time " << (GameClock / 1000) << " s, checkpoints "
        << player.CheckpointsCompared() << "\n";
    result.summary = end.str();
  }
  // An early close is noted above only when the player has no divergence of its own, so this does
  // not hide an earlier one.
  if (!result.divergence) result.divergence = player.FirstDivergence();
  GameFolder = ".";
  return result;
}

}  // namespace zmx::replay
