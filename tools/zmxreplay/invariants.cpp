/*
 * Cross-checks the sprites the engine holds against the global tables that describe the same
 * stage, and reports each mismatch as text. One pass over the live sprites tallies flames, bombs,
 * owners and enemy slots; later passes compare the tallies with the grids, the players' bomb
 * counts and the slot tables. Pointers kept in globals are looked up in the set of held sprites. A
 * separate function reads the heap's size in use.
 */
#include "invariants.h"

#include <malloc.h>

#include <array>
#include <unordered_set>

#include "app/game_state.h"
#include "app/main_form.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/walls.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, Clang through __has_feature. That test is nested
// because a preprocessor without __has_feature could not parse the call.
#define ZMX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZMX_ASAN 1
#endif
#endif
#ifdef ZMX_ASAN
// The sanitizer runtime's count of bytes allocated and not yet freed (its
// interface header is not installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zmx::soak {

// The sanitizer replaces malloc, so glibc's own statistics would not see its allocations; each
// build asks the allocator it really uses.
size_t HeapBytesInUse() {
#ifdef ZMX_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

std::vector<std::string> CheckPlayInvariants() {
  std::vector<std::string> faults;
  if (!MainForm) return faults;
  const TSpriteEngine& engine = MainForm->SpriteEngine;
  // Sprites the engine holds; killed ones stay until the next free, which
  // may come after this check, so only a freed sprite is a fault here.
  std::unordered_set<const TMyImageSprite*> held, live;
  for (int i = 0; i < engine.Count(); ++i) {
    held.insert(engine.Items(i));
    if (!engine.Items(i)->IsDead()) live.insert(engine.Items(i));
  }
  auto fault = [&](std::string what) {
    // Keeps the first 20 faults, so one broken table cannot flood the report.
    if (faults.size() < 20) faults.push_back(std::move(what));
  };
  auto checkRef = [&](const TMyImageSprite* s, const std::string& name) {
    // Compares the address only and never follows it, which is what makes the test possible on a
    // pointer to freed memory. Null passes.
    if (s && !held.count(s)) fault(name + " refers to a freed sprite");
  };

  std::array<int32_t, kGridCells> flames{}, bombs{};
  PlayerTable bombsOwned{};
  std::array<int32_t, kEnemySlots + 1> slotHolders{};
  for (const TMyImageSprite* s : live) {
    if (const auto* f = dynamic_cast<const TExplosion*>(s)) {
      const int32_t c = Round(f->Col), r = Round(f->Row);
      if (InGrid(c, r)) ++flames[size_t(CellIndex(c, r))];
    } else if (const auto* b = dynamic_cast<const TBomb*>(s)) {
      const int32_t c = Round(b->Col), r = Round(b->Row);
      if (InGrid(c, r)) ++bombs[size_t(CellIndex(c, r))];
      if (b->Owner >= 1 && b->Owner <= 4) ++bombsOwned[size_t(b->Owner)];
      checkRef(b->Shadow, "a bomb's shadow");
    } else if (const auto* e = dynamic_cast<const TEnemy*>(s)) {
      checkRef(e->Shadow, "an enemy's shadow");
      checkRef(e->Pole, "an enemy's shield");
      // The slot is used as an index from here on, so a bad one is reported and the enemy's other
      // slot checks are skipped.
      if (e->Slot < 1 || e->Slot > kEnemySlots) {
        fault("an enemy has slot " + std::to_string(e->Slot));
        continue;
      }
      ++slotHolders[size_t(e->Slot)];
      const std::string slot = "enemy slot " + std::to_string(e->Slot);
      if (!EnemySlotUsed[size_t(e->Slot)]) fault(slot + " holds an enemy but its flag is clear");
      if (e->Slot > EnemySlotCount) fault(slot + " lies above the slot count " + std::to_string(EnemySlotCount));
      // A dying enemy must have left the Enemies table, yet its slot flag must still be set until
      // the sprite is killed.
      if (e->DeathTime == 0 && Enemies[size_t(e->Slot)] != e) fault(slot + ": a living enemy is missing from its slot");
      if (e->DeathTime != 0 && Enemies[size_t(e->Slot)] == e) fault(slot + ": a dying enemy is still in its slot");
    }
  }
  for (size_t i = 0; i < size_t(kGridCells); ++i) {
    const std::string cell = "cell " + std::to_string(i % kGridCols) + "," + std::to_string(i / kGridCols);
    // FlameGrid is a count and not a flag: two flames on one cell must give 2.
    if (FlameGrid[i] != flames[i])
      fault(cell + ": FlameGrid " + std::to_string(FlameGrid[i]) + " but " + std::to_string(flames[i]) + " flames");
    // A cell coded as a bomb must hold exactly one live bomb, and a single bomb must have its cell
    // coded so.
    if ((BlockGrid[i] == CellBomb) != (bombs[i] == 1))
      fault(cell + ": BlockGrid " + std::to_string(BlockGrid[i]) + " with " + std::to_string(bombs[i]) + " bombs");
    checkRef(BlockSprites[i], cell + ": BlockSprites");
    checkRef(ShadowSprites[i], cell + ": ShadowSprites");
    if (BlockSprites[i] && (BlockGrid[i] < CellSoftBlock || BlockGrid[i] >= 1000))
      fault(cell + ": a block sprite stands on code " + std::to_string(BlockGrid[i]));
    // The reverse check covers CellSoftBlock alone; other codes below 1000 may stand without a
    // sprite.
    if (BlockGrid[i] == CellSoftBlock && !BlockSprites[i]) fault(cell + ": a brick without its sprite");
  }
  for (size_t p = 1; p <= 4; ++p) {
    // Only live bombs were tallied, so a killed bomb must already be off its owner's count.
    if (BombsOut[p] != bombsOwned[p])
      fault("player " + std::to_string(p) + ": BombsOut " + std::to_string(BombsOut[p]) + " but " +
            std::to_string(bombsOwned[p]) + " bombs lie");
    checkRef(PlayerSprites[p], "PlayerSprites[" + std::to_string(p) + "]");
    checkRef(PlayerPoles[p], "PlayerPoles[" + std::to_string(p) + "]");
  }
  for (size_t s = 1; s <= size_t(kEnemySlots); ++s) {
    // Stricter than checkRef: a killed enemy still held by the engine is a fault here too.
    if (Enemies[s] && !live.count(Enemies[s])) fault("Enemies[" + std::to_string(s) + "] is killed or freed");
    if (slotHolders[s] > 1) fault("enemy slot " + std::to_string(s) + " is held by " + std::to_string(slotHolders[s]));
    if (EnemySlotUsed[s] && slotHolders[s] == 0)
      fault("enemy slot " + std::to_string(s) + " is flagged but no enemy holds it");
  }
  checkRef(ExitWall, "ExitWall");
  for (int i = 1; i <= HintPointerCount && i <= kMaxHintPointers; ++i)
    checkRef(HintPointers[size_t(i)], "HintPointers[" + std::to_string(i) + "]");
  return faults;
}

}  // namespace zmx::soak
