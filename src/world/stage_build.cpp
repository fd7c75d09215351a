#include "world/stage_build.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "assets/object_codes.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "audio/mixer.h"
#include "flow/passwords.h"
#include "flow/status_boards.h"
#include "flow/screens.h"
#include "world/boss_state.h"
#include "world/enemy.h"
#include "assets/level_file.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/walls.h"

namespace zmx {

int32_t StageTimeLimit;
bool TimeUpEnemiesSent;
bool PowersInitialised;
int32_t DroppedPlacements;

namespace {

// A count above this (after scaling) is taken as this; no stage needs more
// and it keeps the draw loops short.
constexpr int64_t kMaxCount = 100000;

struct FixedCell {
  int32_t col, row;
};
// The fixed bricks that close off the corners: two per playing player.
constexpr FixedCell kFixedBricks[8] = {{3, 1}, {1, 3}, {17, 11}, {15, 13},
                                       {15, 1}, {17, 3}, {1, 11}, {3, 13}};

TSpriteEngine& Engine() { return MainForm->SpriteEngine; }

std::string WorldText() { return std::to_string(WorldNumber); }

// The code's class is its value div 1000; codes below 1 belong to none.
int32_t ObjectClass(int32_t code) { return code >= 1 ? code / 1000 : -1; }

std::string CutAndTrim(std::string_view line) {
  const size_t semicolon = line.find(';');
  return TrimBlanks(line.substr(0, semicolon));
}

// The number of a section header line ("#3", "! 12 ..."), cut and trimmed.
std::optional<int32_t> SectionNumber(const std::string& line) {
  return ParseDecimal(TrimBlanks(std::string_view(GetField(line, 1)).substr(1)));
}

int32_t ExtraPoints(int32_t code, int32_t unchanged) {
  switch (code) {
    case ExtraCode::Bomb:
    case ExtraCode::Flame: return 200;
    case ExtraCode::BombWalker:
    case ExtraCode::WallWalker: return 300;
    case ExtraCode::Boots:
    case ExtraCode::Remote: return 350;
    case ExtraCode::Heart: return 400;
    case ExtraCode::FireCoat: return 650;
    case ExtraCode::Surprise: return 500;
    case ExtraCode::GateKey:
    case ExtraCode::Clock:
    case ExtraCode::Thunder: return 1000;
    case ExtraCode::Gem: return 15000;
    case ExtraCode::Drill: return 2000;
    default: return unchanged;
  }
}

// The shadow cast by the block or pillar at (i, j) onto the cell below.
void CreateCellShadow(int32_t col, int32_t row) {
  TWall* shadow = Engine().Create<TWall>("wall_shadow_" + WorldText());
  shadow->Col = col;
  shadow->Row = row;
  shadow->X = CellLeft(col);
  shadow->Y = CellTop(row) + 32;
  shadow->Z = -1;
  TWall*& slot = ShadowSprites[size_t(CellIndex(col, row + 1))];
  if (slot) slot->Kill();  // a block placed over another casts the one shadow
  slot = shadow;
}

void PrepareGrid() {
  ClearPlayfield();
  for (int32_t r = 0; r < kGridRows; ++r)
    for (int32_t c = 0; c < kGridCols; ++c)
      if (r == 0 || r == kGridRows - 1 || c == 0 || c == kGridCols - 1)
        BlockGrid[size_t(CellIndex(c, r))] = CellBorder;
  for (int32_t row = 1; row <= 13; ++row)
    for (int32_t col = 1; col <= 17; ++col)
      if (col % 2 == 0 && row % 2 == 0) {
        BlockGrid[size_t(CellIndex(col, row))] = CellPillar;
        CreateCellShadow(col, row);
      }
}

bool AcceptCell(int32_t col, int32_t row, int32_t code, int32_t objectClass) {
  if (col % 2 == 0 && row % 2 == 0) return false;
  if (col < 3 && row < 3) return false;
  if (PlayerCount >= 2 && col > 15 && row > 11) return false;
  if (PlayerCount >= 3 && col > 15 && row < 3) return false;
  if (PlayerCount >= 4 && col < 3 && row > 11) return false;
  const bool flyer = code == EnemyCode::Bat || code == EnemyCode::JellyGhost || code == EnemyCode::WingedEye;
  if (flyer && (col < 5 || col > 11 || row < 4 || row > 8))
    return false;
  const size_t idx = size_t(CellIndex(col, row));
  const int32_t present = BlockGrid[idx];
  if (present != 0) {
    if (present == code) return false;
    if (present / 1000 == 5 && objectClass == 0) return false;
    if (present / 1000 == 0 && objectClass == 5) return false;
  }
  if (objectClass == 6) {
    // Extras hide under bricks only: under a solid level block, which is
    // never destroyed, one could never be reached.
    if (present != CellSoftBlock) return false;
    if (ExtraGrid[idx] / 1000 == 6) return false;
    if (col == ExitCol && row == ExitRow) return false;
  }
  return true;
}

}  // namespace

TWall* CreateExit(int32_t col, int32_t row, bool visible) {
  TWall* exit = Engine().Create<TWall>(kExitPicture);
  exit->Width = 32;
  exit->Col = col;
  exit->Row = row;
  exit->X = CellLeft(col);
  exit->Y = CellTop(row);
  exit->Z = 0;
  exit->FrameRate = 0.016;
  exit->FrameCount = 1;
  exit->Looped = false;
  exit->IsExit = true;
  exit->Visible = visible;
  ExitWall = exit;
  ExitCol = col;
  ExitRow = row;
  return exit;
}

namespace {

void PlaceBlock(const std::string& name, int32_t code, int32_t col, int32_t row) {
  const size_t idx = size_t(CellIndex(col, row));
  BlockGrid[idx] = code;
  if (row < 13 && col % 2 == 1) CreateCellShadow(col, row);
  TWall* block = Engine().Create<TWall>(name + "_" + WorldText());
  block->Col = col;
  block->Row = row;
  block->X = CellLeft(col);
  block->Y = CellTop(row);
  block->Z = Round(32.0 * row);
  block->Width = block->Height = 32;
  block->FrameCount = 1;
  // A block placed over another replaces it on screen as in the grid.
  if (BlockSprites[idx]) BlockSprites[idx]->Kill();
  BlockSprites[idx] = block;
}

void PlaceEnemy(const std::string& kindText, int32_t code, int32_t drawnCol, int32_t drawnRow, int32_t& bossNo) {
  if (EnemySlotCount >= kEnemySlots) return;  // every slot taken: refused
  // The worm tables hold two worms: a worm that would be boss 3 or later
  // is refused.
  if (code == EnemyCode::WormHead && bossNo >= kMaxWorms) return;
  ++EnemySlotCount;
  TEnemy* enemy = Engine().Create<TEnemy>(kindText);
  enemy->Slot = EnemySlotCount;
  int32_t col = drawnCol, row = drawnRow;
  if (code == EnemyCode::WormHead || code == EnemyCode::QueenPhase1) {
    ++bossNo;
    enemy->BossNo = bossNo;
    BossTimer[size_t(bossNo)] = 0;
    if (code == EnemyCode::WormHead) {
      if (bossNo <= kMaxWorms) WormOffset[size_t(bossNo)] = 0.0;
      enemy->ShownDir = 3;
    } else {
      BossMinions[size_t(bossNo)] = 0;
    }
    // Their start cells run down column 9; a boss number whose row would
    // leave the field keeps the drawn cell.
    if (5 + 2 * bossNo <= 13) {
      col = 9;
      row = 5 + 2 * bossNo;
    }
  } else if ((enemy->EnemyKind >= EnemyCode::BeetlePhase1 && enemy->EnemyKind <= EnemyCode::GolemBossPhase1) ||
             enemy->EnemyKind == EnemyCode::SentinelPhase1) {
    ++bossNo;
    enemy->BossNo = bossNo;
    BossTimer[size_t(bossNo)] = 0;
  }
  enemy->Col = col;
  enemy->Row = row;
  enemy->X = CellLeft(col);
  enemy->Y = CellTop(row) - 16;
  enemy->Z = Round(32.0 * row) + 10000;
  Enemies[size_t(EnemySlotCount)] = enemy;
  EnemySlotUsed[size_t(EnemySlotCount)] = 1;
}

void PlaceExtra(const std::string& name, int32_t code, int32_t col, int32_t row) {
  TExtra* extra = Engine().Create<TExtra>(name);
  extra->Col = col;
  extra->Row = row;
  extra->X = CellLeft(col);
  extra->Y = CellTop(row);
  extra->Points = ExtraPoints(code, extra->Points);
  ExtraGrid[size_t(CellIndex(col, row))] = code;
}

void PlaceObjectLine(const std::string& line, int32_t& bossNo) {
  const std::string name = TrimBlanks(GetField(line, 1));
  const auto parsedCode = ParseDecimal(name);
  if (!parsedCode) return;  // not an object line: nothing placed, nothing drawn
  const int32_t code = *parsedCode;
  int64_t count = std::max<int32_t>(0, ParseDecimal(TrimBlanks(GetField(line, 2))).value_or(0));
  if (code >= EnemyCode::FirstOrdinary && code <= EnemyCode::LastDifficultyScaled) {
    if (difficulty == 2) count = (count * 3 + 1) / 2;  // Ceil(count * 1.5)
    else if (difficulty == 3) count = count * 2;
  }
  count = std::min(count, kMaxCount);
  const int32_t objectClass = ObjectClass(code);
  const bool battle = GameKind == GameKinds::Battle;

  int64_t exitAt = 0;
  if (battle) {
    ExitCol = ExitRow = 0;
  } else if (objectClass == 0) {
    exitAt = 1 + Random(int32_t(count));
  }
  ExitOpenSteps = 0;
  ExitState = ExitStates::Hidden;

  const int64_t fixedCount = code == 1 ? 2 * std::clamp<int64_t>(PlayerCount, 0, 4) : 0;
  for (int64_t placement = 1; placement <= count; ++placement) {
    bool fixed = placement <= fixedCount;
    int32_t col = 0, row = 0, rejected = 0;
    for (;;) {
      if (fixed) {
        col = kFixedBricks[placement - 1].col;
        row = kFixedBricks[placement - 1].row;
      } else {
        col = 1 + Random(17);
        row = 1 + Random(13);
      }
      if (AcceptCell(col, row, code, objectClass)) break;
      // A fixed cell is only ever refused for already holding a brick;
      // drawing it again could never succeed, so this placement goes to a
      // random cell instead.
      fixed = false;
      if (++rejected >= kMaxRejectedDraws) {
        // The line's remaining placements are dropped.
        DroppedPlacements += int32_t(count - placement + 1);
        return;
      }
    }
    switch (objectClass) {
      case 0:
        PlaceBlock(name, code, col, row);
        if (!battle && placement == exitAt) CreateExit(col, row, false);
        break;
      case 5: PlaceEnemy(name, code, col, row, bossNo); break;
      case 6: PlaceExtra(name, code, col, row); break;
      default: break;  // no object of this code; the draw still counted
    }
  }
}

void CreatePlayers() {
  for (int32_t p = 1; p <= PlayerCount && p <= 4; ++p) {
    if (PlayOverlay != PlayOverlays::None) break;
    const size_t pi = size_t(p);
    PlayerCol[pi] = kStartCol[pi];
    PlayerRow[pi] = kStartRow[pi];
    TPlayerSprite* player = Engine().Create<TPlayerSprite>(p);
    PlayerSprites[pi] = player;
    PiercingFlames[pi] = 0;
    player->Col = kStartCol[pi];
    player->Row = kStartRow[pi];
    player->PlayerNo = p;
    PlayerAlive[pi] = 1;
    player->Z = Round(32.0 * player->Row) + 10000;
    ExitSteps[pi] = 0;
    LastSteerTime[pi] = 0;
    TWall* shadow = Engine().Create<TWall>("shadow_player");
    shadow->FollowPlayer = p;
  }
}

TWall* CreatePointer(const char* picture, int32_t col, int32_t row) {
  if (HintPointerCount >= kMaxHintPointers) return nullptr;
  TWall* pointer = Engine().Create<TWall>(picture);
  pointer->Width = 32;
  pointer->Col = col;
  pointer->Row = row;
  pointer->X = CellLeft(col);
  pointer->Y = CellTop(row);
  pointer->Z = Round(pointer->Y) + 1;
  pointer->FrameRate = 0.008;
  pointer->FrameCount = 2;
  pointer->Looped = true;
  HintPointers[size_t(++HintPointerCount)] = pointer;
  return pointer;
}

}  // namespace

bool StageSectionExists(bool battle, int32_t stage) {
  const char mark = battle ? '!' : '#';
  for (const std::string& raw : LevelLines) {
    const std::string line = CutAndTrim(raw);
    if (!line.empty() && line[0] == mark && SectionNumber(line) == stage) return true;
  }
  return false;
}

bool StageBuild() {
  if (!MainForm) return false;
  TSpriteEngine& engine = Engine();
  DroppedPlacements = 0;
  // The stage starts built, with its pictures looked up and its clocks and
  // counters reset.
  FullRedraw = true;
  StagePhase = StagePhases::Built;
  engine.FindPicture("little_digits");
  engine.FindPicture("stage_digits");
  engine.FindPicture("stage_passw_symbols");
  StageTimeLimit = 300;
  RemoteHintUntil = 0;
  EnemyFreezeUntil = 0;
  for (size_t p = 1; p <= 4; ++p) {
    BombsOut[p] = 0;
    NextBombTime[p] = 0;
  }
  BoardOffset = -50;
  // Each battle round starts every player with one bomb and the shortest flame.
  const bool battle = GameKind == GameKinds::Battle;
  if (battle)
    for (size_t p = 1; p <= 4; ++p) CarriedFlameLength[p] = CarriedMaxBombs[p] = 1;
  // The stage's password.
  BuildStagePassword();
  // No enemies, exit or players yet.
  EnemySlotCount = 0;
  Enemies.fill(nullptr);
  EnemySlotUsed.fill(0);
  ExitCol = ExitRow = 0;
  ExitWall = nullptr;
  PlayerSprites.fill(nullptr);
  int32_t bossNo = 0;
  // The level file's section for this stage places its objects.
  const char mark = battle ? '!' : '#';
  const int64_t m = battle ? 1 : 4;
  bool found = false;
  int64_t counter = 0, n = 0;
  for (const std::string& raw : LevelLines) {
    RenderMusic();
    const std::string line = CutAndTrim(raw);
    if (line.empty()) continue;
    if (line[0] == mark) {
      // Headers of the kind in use are never lines of a section. Only the
      // first section with the number is used.
      const auto number = SectionNumber(line);
      if (!found && number && *number == StageNumber) {
        found = true;
        counter = 1;
        PrepareGrid();
      }
      continue;
    }
    if (!found) continue;
    if (counter == m) n = ParseDecimal(line).value_or(0);
    else if (counter > m && counter <= m + n) PlaceObjectLine(line, bossNo);
    ++counter;
  }
  // A stage missing from the level file ends the game with an error.
  if (!found) {
    MainForm->P.messageBox.ShowError("Program error", "Level not found!");
    MainForm->ExitCode = 1;
    MainForm->Close();
    return false;
  }
  // The players.
  CreatePlayers();
  // Remote bombs and the timed extras start anew.
  WormPath = {};
  LifeGained = false;
  RemoteBombSerial = 0;
  DetonateRequest.fill(0);
  RemoteBombSlots = {};
  for (size_t p = 1; p <= 4; ++p) NextDetonateTime[p] = TimedExtra[p] = TimedExtraEnd[p] = 0;
  // The timed extras' effects (speed, slowness, fireproofing, walking
  // through bombs or bricks) last for the rest of the stage they were taken
  // on: every story stage starts without them. A battle resets every power
  // with each round below.
  if (GameKind == GameKinds::Story) EndTimedEffects();
  // The powers players carry, set once per story game (a stage cleared
  // hands its powers on to the next) and anew for every battle round,
  // however the last one ended: by a death or by the clock.
  if (!PowersInitialised || battle) {
    PowersInitialised = true;
    for (size_t p = 1; p <= 4; ++p) {
      FlameLength[p] = CarriedFlameLength[p];
      MaxBombs[p] = CarriedMaxBombs[p];
      BombType[p] = 1;
      PlayerSpeed[p] = 1.0;
      Fireproof[p] = 0;
      ShownFireproof[p] = 1;
      WallWalk[p] = 0;
      BombWalk[p] = 0;
    }
  }
  // The stage's clocks start.
  TimeUpEnemiesSent = false;
  StageStartTime = TickClock;
  GameClock = TickClock;
  PausedTotal = 0;
  Paused = PausedByKey = WasPaused = false;
  // The boards are drawn anew.
  ResetBattleBoardMemory();
  engine.FindPicture("big_digits");
  RenderMusic();
  ScoreShown = TimeShown = LivesShown = -1;
  return true;
}

void PlaceTimeUpEnemies() {
  if (TimeUpEnemiesSent || !MainForm) return;
  TimeUpEnemiesSent = true;
  for (int placed = 0; placed < 15; ++placed) {
    int32_t col = 0, row = 0;
    bool found = false;
    for (int32_t tries = 0; tries < kMaxRejectedDraws && !found; ++tries) {
      col = 1 + Random(17);
      row = 1 + Random(13);
      found = BlockGrid[size_t(CellIndex(col, row))] == CellEmpty;
    }
    if (!found) continue;
    const int32_t slot = TakeEnemySlot();
    if (slot == 0) return;
    TEnemy* enemy = Engine().Create<TEnemy>(CodePicture(EnemyCode::WingedEye));
    enemy->Slot = slot;
    enemy->Col = col;
    enemy->Row = row;
    enemy->X = CellLeft(col);
    enemy->Y = CellTop(row) - 16;
    enemy->Z = Round(32.0 * row) + 10000;
    enemy->FrameCount = 8;
    enemy->Points = 700;
    Enemies[size_t(slot)] = enemy;
    EnemySlotUsed[size_t(slot)] = 1;
  }
}

void PlaceBossExit() {
  if (!MainForm) return;
  CreateExit(9, 7, true);
  ExitOpenSteps = 0;
  ExitState = ExitStates::Closed;
  TWall* shadow = Engine().Create<TWall>("wall_shadow_1");
  shadow->Col = 9;
  shadow->Row = 7;
  shadow->X = 48 + 32 * 8;
  shadow->Y = 52 + 32 * 6 + 32;
  shadow->Z = -1;
}

void PlaceHintPointers() {
  if (!MainForm) return;
  for (int32_t row = 1; row <= 13; ++row)
    for (int32_t col = 1; col <= 17; ++col) {
      const size_t idx = size_t(CellIndex(col, row));
      if (ExtraGrid[idx] != 0 && BlockGrid[idx] != CellEmpty) CreatePointer("pointer", col, row);
    }
  if (ExitCol != 0 && InGrid(ExitCol, ExitRow) && BlockGrid[size_t(CellIndex(ExitCol, ExitRow))] != CellEmpty)
    CreatePointer("pointer_door", ExitCol, ExitRow);
  HintPointersShown = true;
}

void RemoveHintPointers() {
  for (int32_t k = 1; k <= HintPointerCount && k <= kMaxHintPointers; ++k) {
    if (HintPointers[size_t(k)]) HintPointers[size_t(k)]->Kill();
    HintPointers[size_t(k)] = nullptr;
  }
  HintPointerCount = 0;
  HintPointersShown = false;
}

}  // namespace zmx
