#pragma once
// Construction of a stage or battle arena from its section of the level
// file, and the placements the stage step makes later in a story stage.
#include <cstdint>

namespace zmx {

extern int32_t StageTimeLimit;    // seconds allowed for the stage
extern bool TimeUpEnemiesSent;    // the time-up enemies have come
extern bool PowersInitialised;    // player powers set by the first build of a game

// Retries allowed for one placement of an object line before the line's
// remaining placements are dropped, so a line asking for more objects than
// fit cannot hang the build.
inline constexpr int32_t kMaxRejectedDraws = 10000;
// Placements the last StageBuild dropped that way (0 for a level file whose
// counts all fit).
extern int32_t DroppedPlacements;

// Builds the stage StageNumber (story, "#" sections) or arena StageNumber
// (battle, "!" sections) from LevelLines. Leaves StagePhase at Built. When the
// section is missing it shows "Level not found!" and closes the form.
// Returns whether the section was found.
bool StageBuild();
// Whether the level file has the section StageBuild would build.
bool StageSectionExists(bool battle, int32_t stage);

// The exit (kExitPicture) on cell (col, row) as the build places it; it becomes
// ExitWall, ExitCol and ExitRow.
class TWall;
TWall* CreateExit(int32_t col, int32_t row, bool visible);

// Later placements, made by the stage step when their conditions hold:
// Time up (time left 0, no play overlay, story game): fifteen enemies of
// kind WingedEye on random empty cells. Does nothing once TimeUpEnemiesSent.
void PlaceTimeUpEnemies();
// Boss exit (every enemy dead or dying, ExitCol 0, StageNumber a multiple
// of 8, story game): the open-able exit at (9, 7) with its shadow.
void PlaceBossExit();
// Hint pointers (every enemy dead or dying, HintPointersShown false): a
// pointer on every hidden extra and on the exit while it is covered.
void PlaceHintPointers();
// Kills every hint pointer and clears the list and HintPointersShown.
void RemoveHintPointers();

}  // namespace zmx
