/*
 * Holds the state shared by the screens, the clocks and the stage in play, as plain globals. Those
 * without an initializer start at zero or empty. ResetGameState puts them back to their starting
 * values, and GamePath builds file names from the one it leaves alone, GameFolder.
 */
#include "app/game_state.h"

namespace zmx {

uint8_t ScreenMode;
// FrameTimerTick opens this mode at the start of a tick and then sets it back to None.
uint8_t PendingScreenMode;
bool ScreenReady;
int32_t MenuPage;
double MenuPointerPos;
int32_t MenuInput;
int32_t LastMenuInput;
int32_t MenuAction;
uint32_t NextMenuMoveTime;
int32_t OverlayInputLatch;
int32_t KeyErrorNotice;

uint32_t TickClock;
// TickClock less PausedTotal, so it stands still during a pause.
uint32_t GameClock;
bool Paused;
bool PausedByKey;
uint32_t PauseStart;
// Lets the first tick after a pause add its length to PausedTotal: paused at 5000 and resumed at
// 8000 adds 3000.
bool WasPaused;
int32_t PausedTotal;
uint32_t StepBase;
// Grows by 267 for each fixed step; RunFixedSteps goes on while this divided by the elapsed time
// is below move_cnt.
int64_t StepAccumulator;
// 0 means a frame is due at once.
uint32_t NextFrameTime;
uint32_t FpsMark;
uint32_t FrameCounter;
uint32_t FramesPerSecond;

int32_t GameKind;
int32_t PlayerCount;
int32_t StageNumber;
int32_t WorldNumber;
int32_t StagePhase;
int32_t Lives;
int32_t Score;
int32_t TimeLeft;
double StageStartTime;
int32_t PlayOverlay;
PlayerTable RoundsWon;
PlayerTable Frags;
PlayerTable EnemyFrags;
PlayerTable CarriedFlameLength;
PlayerTable CarriedMaxBombs;
bool BattlePasswordTaken;
std::string StagePassword;
std::string TypedPassword;
int32_t PadPasswordLetter;
bool KillAllRequest;
bool NextStageRequest;
bool LifeGained;
int32_t EnemyFreezeUntil;
int32_t RemoteBombSerial;
int32_t RemoteBombsLaid;
int32_t RemoteHintUntil;
int32_t LastRoundResult;

bool StartupDone;
bool SecondInstance;
bool AppActive;
std::string VersionText;
Surface* PlayfieldSurface;
bool FullRedraw;
// While negative, it rises by one with each play frame drawn after building.
int32_t BoardOffset;
int32_t ScoreShown;
int32_t TimeShown;
int32_t LivesShown;

std::string CheatCodes[2];
int32_t CheatProgress[2];
int32_t HelpScroll;
uint32_t BlinkMark;
int32_t SetupColumn;
int32_t SetupRow;
int32_t AwaitingKey;
int32_t HintPointerCount;
bool HintPointersShown;

std::string GameFolder = ".";

// A folder of "." or "" leaves the name as it is; "data" and "a.ini" give "data/a.ini".
std::string GamePath(const std::string& fileName) {
  if (GameFolder.empty() || GameFolder == ".") return fileName;
  return GameFolder + "/" + fileName;
}

// Resets each variable above except GameFolder, so file paths stay valid. A variable added above
// needs a line here too, or its old value lives on.
void ResetGameState() {
  ScreenMode = PendingScreenMode = ScreenModes::None;
  ScreenReady = false;
  MenuPage = 0;
  MenuPointerPos = 0;
  MenuInput = LastMenuInput = MenuAction = 0;
  NextMenuMoveTime = 0;
  OverlayInputLatch = KeyErrorNotice = 0;
  TickClock = GameClock = 0;
  Paused = PausedByKey = WasPaused = false;
  PauseStart = 0;
  PausedTotal = 0;
  StepBase = 0;
  StepAccumulator = 0;
  NextFrameTime = FpsMark = FrameCounter = FramesPerSecond = 0;
  GameKind = PlayerCount = StageNumber = WorldNumber = 0;
  StagePhase = StagePhases::Building;
  Lives = Score = TimeLeft = 0;
  StageStartTime = 0;
  PlayOverlay = PlayOverlays::None;
  RoundsWon = Frags = EnemyFrags = CarriedFlameLength = CarriedMaxBombs = PlayerTable{};
  BattlePasswordTaken = false;
  StagePassword.clear();
  TypedPassword.clear();
  PadPasswordLetter = 0;
  KillAllRequest = NextStageRequest = LifeGained = false;
  EnemyFreezeUntil = RemoteBombSerial = RemoteBombsLaid = RemoteHintUntil = 0;
  LastRoundResult = 0;
  StartupDone = SecondInstance = AppActive = false;
  VersionText.clear();
  PlayfieldSurface = nullptr;
  FullRedraw = false;
  BoardOffset = ScoreShown = TimeShown = LivesShown = 0;
  CheatCodes[0].clear();
  CheatCodes[1].clear();
  CheatProgress[0] = CheatProgress[1] = 0;
  HelpScroll = 0;
  BlinkMark = 0;
  SetupColumn = SetupRow = AwaitingKey = 0;
  HintPointerCount = 0;
  HintPointersShown = false;
}

}  // namespace zmx
