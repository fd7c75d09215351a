#pragma once
// The program-wide game state: one instance of each, read and written
// directly. Everything starts at zero unless stated.
#include <array>
#include <cstdint>
#include <string>

namespace zmx {

class Surface;

// Screens and menus
extern uint8_t ScreenMode;
extern uint8_t PendingScreenMode;
extern bool ScreenReady;
extern int32_t MenuPage;
extern double MenuPointerPos;
extern int32_t MenuInput;
extern int32_t LastMenuInput;
extern int32_t MenuAction;
extern uint32_t NextMenuMoveTime;
extern int32_t OverlayInputLatch;
extern int32_t KeyErrorNotice;

// Clocks, pause and pacing
extern uint32_t TickClock;
extern uint32_t GameClock;
extern bool Paused;
extern bool PausedByKey;
extern uint32_t PauseStart;
extern bool WasPaused;
extern int32_t PausedTotal;
extern uint32_t StepBase;
extern int64_t StepAccumulator;
extern uint32_t NextFrameTime;
extern uint32_t FpsMark;
extern uint32_t FrameCounter;
extern uint32_t FramesPerSecond;

// The game being played (tables indexed 1..4; element 0 unused)
using PlayerTable = std::array<int32_t, 5>;
extern int32_t GameKind;
extern int32_t PlayerCount;
extern int32_t StageNumber;
extern int32_t WorldNumber;
extern int32_t StagePhase;
extern int32_t Lives;
extern int32_t Score;
extern int32_t TimeLeft;
extern double StageStartTime;
extern int32_t PlayOverlay;
extern PlayerTable RoundsWon;
extern PlayerTable Frags;
extern PlayerTable EnemyFrags;
extern PlayerTable CarriedFlameLength;
extern PlayerTable CarriedMaxBombs;
extern bool BattlePasswordTaken;
extern std::string StagePassword;
extern std::string TypedPassword;
// The letter a controller offers on the password screen (0 = A .. 25 = Z):
// up and down change it, A types it.
extern int32_t PadPasswordLetter;
extern bool KillAllRequest;
extern bool NextStageRequest;
extern bool LifeGained;
extern int32_t EnemyFreezeUntil;
extern int32_t RemoteBombSerial;
extern int32_t RemoteBombsLaid;
extern int32_t RemoteHintUntil;

// Display and application
extern bool StartupDone;
extern bool SecondInstance;
extern bool AppActive;
extern std::string VersionText;
extern Surface* PlayfieldSurface;
extern bool FullRedraw;
extern int32_t BoardOffset;
extern int32_t ScoreShown;
extern int32_t TimeShown;
extern int32_t LivesShown;

// Cheat codes (Part of the key handler's state, set at start-up)
extern std::string CheatCodes[2];
extern int32_t CheatProgress[2];

// Help screen scroll offset
extern int32_t HelpScroll;

// Control set-up screen and blink marks
extern uint32_t BlinkMark;
extern int32_t SetupColumn;
extern int32_t SetupRow;
extern int32_t AwaitingKey;

// Hint pointers shown on the playfield
extern int32_t HintPointerCount;
extern bool HintPointersShown;

// The folder that holds resource.dat and config.ini ("." by default).
extern std::string GameFolder;
std::string GamePath(const std::string& fileName);

// Puts every variable above back to its value at program start.
void ResetGameState();

}  // namespace zmx
