#pragma once
// The program-wide game state: one instance of each, read and written
// directly. Everything starts at zero unless stated.
#include <array>
#include <cstdint>
#include <string>

namespace zmx {

class Surface;

// Screens and menus
// The screen shown (ScreenMode) and the one to open at the start of the next
// frame (PendingScreenMode; None when no change is waiting). The values are
// written into replay hashes and state snapshots, so they never change.
namespace ScreenModes {
inline constexpr uint8_t None = 0;          // before the first screen opens; no change pending
inline constexpr uint8_t MainMenu = 1;      // the main menu and its pages
inline constexpr uint8_t Play = 2;          // a stage or an arena being played
inline constexpr uint8_t Farewell = 3;      // the goodbye picture before the program ends
inline constexpr uint8_t Help = 4;          // the scrolling help text
inline constexpr uint8_t Password = 5;      // typing a stage password
inline constexpr uint8_t ControlSetup = 6;  // choosing keys and controllers
inline constexpr uint8_t Ending = 7;        // the congratulations after the last story stage
inline constexpr uint8_t Network = 8;       // hosting or joining a network game
}  // namespace ScreenModes
extern uint8_t ScreenMode;
extern uint8_t PendingScreenMode;
extern bool ScreenReady;
// The page of the main menu shown; Password or ControlSetup while that
// screen, opened from the menu, is up (its keys and Escape look at it).
namespace MenuPages {
inline constexpr int32_t Main = 1;          // story, battle, options, password, help, network, quit
inline constexpr int32_t Story = 2;         // story: number of players and difficulty
inline constexpr int32_t Battle = 3;        // battle: number of players and wins needed
inline constexpr int32_t Options = 4;       // volumes, controls, 3D
inline constexpr int32_t Password = 5;      // the password screen is open
inline constexpr int32_t ControlSetup = 6;  // the control set-up is open
}  // namespace MenuPages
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
namespace GameKinds {
inline constexpr int32_t Story = 1;   // stages in worlds, lives, score, bosses
inline constexpr int32_t Battle = 2;  // players against each other in arenas, rounds won
}  // namespace GameKinds
extern int32_t GameKind;
extern int32_t PlayerCount;
// Both kinds of game run through the same worlds: the story has eight
// stages in each (the last of them a boss stage), a battle two arenas.
// StageNumber counts on through the worlds; the story's passes to
// kStoryFinished when its last stage is cleared, and the ending is shown.
inline constexpr int32_t kWorldCount = 8;
inline constexpr int32_t kStoryStagesPerWorld = 8;
inline constexpr int32_t kBattleArenasPerWorld = 2;
inline constexpr int32_t kLastStoryStage = kWorldCount * kStoryStagesPerWorld;    // 64
inline constexpr int32_t kLastBattleArena = kWorldCount * kBattleArenasPerWorld;  // 16
inline constexpr int32_t kStoryFinished = kLastStoryStage + 1;
extern int32_t StageNumber;
extern int32_t WorldNumber;
// How far the current stage has come: built in the first step of Play
// (Building), shown once (Built), then played (Running).
namespace StagePhases {
inline constexpr int32_t Building = 0;  // the stage is yet to be built
inline constexpr int32_t Built = 1;     // built; play starts after its first frame is shown
inline constexpr int32_t Running = 2;   // being played: steps run, input moves the players
}  // namespace StagePhases
extern int32_t StagePhase;
extern int32_t Lives;
extern int32_t Score;
extern int32_t TimeLeft;
extern double StageStartTime;
// What is laid over the playfield and stops play (None while playing).
namespace PlayOverlays {
inline constexpr int32_t None = 0;
inline constexpr int32_t GameOver = 1;               // story: no lives left; shows the password
inline constexpr int32_t BattleResultsUnranked = 2;  // battle won; ranked when first drawn
inline constexpr int32_t BattleResults = 3;          // battle results, ranked
inline constexpr int32_t QuitConfirm = 8;            // "leave the game?" with yes and no
}  // namespace PlayOverlays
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
// How the last round of a battle ended, for the banner over the next: the
// winner 1..4, a draw by the clock or by everyone down, or none (0).
inline constexpr int32_t kRoundTimeUp = -1;
inline constexpr int32_t kRoundAllDown = -2;
extern int32_t LastRoundResult;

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
