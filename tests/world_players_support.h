#pragma once
// A small playfield for the player, bomb and wall tests: a stage built by
// the real stage build from a hand-written level, with hand-made pictures,
// and helpers that place bricks, bombs, extras and enemies on chosen cells
// the way the game's own creators do.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/random.h"
#include "app/settings.h"
#include "assets/level_file.h"
#include "audio/audio_state.h"
#include "platform/picture_collection.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"
#include "world/walls.h"
#include "world_test_support.h"

namespace zmx::test {

enum Action { kUp = 1, kDown, kLeft, kRight, kBomb, kDetonate };

class PlayfieldTest : public ::testing::Test, public WorldFixture {
 protected:
  PlayfieldTest() {
    for (int w = 1; w <= 3; ++w) {
      const std::string n = std::to_string(w);
      AddPictures({("1_" + n).c_str(), ("2_" + n).c_str(), ("wall_shadow_" + n).c_str()});
    }
    AddPictures({"shadow_player", "pointer", "pointer_door", "little_digits", "stage_digits",
                 "stage_passw_symbols", "big_digits", "explos_0"});
    AddPicture("shadow1", 32, 9);
    AddPicture("pole1", 128, 128, 4);
    AddPicture("pole2", 128, 128, 4);
    AddPicture("bomb", 32, 48, 4);
    AddPicture("flame", 32, 34, 4);
    AddPicture("5555", 32, 32, 14);
    for (const char* arm : {"explos_r", "explos_l", "explos_u", "explos_d"}) {
      AddPicture(arm, 32, 32, 6);
      AddPicture(std::string(arm) + "p", 32, 32, 6);
    }
    for (int p = 1; p <= 4; ++p)
      for (const char* s : {"_dead", "_left", "_right", "_up", "_down", "_out"})
        for (const char* variant : {"", "P"}) AddPicture("player" + std::to_string(p) + s + variant, 64, 64, 4);
    for (int k = 5001; k <= 5019; ++k) AddPicture(std::to_string(k), 32, 64, 8);
    for (int k = 6001; k <= 6018; ++k) AddPicture(std::to_string(k), 32, 32, 3);
    GameKind = GameKinds::Story;
    PlayerCount = 1;
    StageNumber = 1;
    WorldNumber = 1;
    PlayOverlay = PlayOverlays::None;
    difficulty = 1;
    num_of_wins = 5;
    Lives = 3;
    PowersInitialised = false;
    for (size_t p = 1; p <= 4; ++p) CarriedFlameLength[p] = CarriedMaxBombs[p] = 1;
    soundEnabled = true;  // with no waves loaded, each sound asked for is named in LastWaveError
    SoundList = TWaveList{};
    LastWaveError.clear();
  }
  ~PlayfieldTest() override { soundEnabled = false; }

  // Builds an empty stage (story) or arena (battle) for `players` players.
  void Build(int players = 1, int kind = 1) {
    GameKind = kind;
    PlayerCount = players;
    std::ostringstream level;
    level << (kind == 2 ? "!" : "#") << StageNumber << "\n";
    if (kind != 2) level << "Name\nline two\nline three\n";
    level << "0\n";
    LevelLines.clear();
    std::istringstream in(level.str());
    for (std::string line; std::getline(in, line);) LevelLines.push_back(line);
    LevelLineCount = int32_t(LevelLines.size());
    // The clocks only ever run forward, from test to test too, as they do
    // from stage to stage in a game.
    static uint32_t clockBase = 100000;
    clockBase += 1000000;
    TickClock = clockBase;
    Randomize(1);
    ASSERT_TRUE(StageBuild());
    FlameOwnerGrid.fill(0);
  }

  // One logic step of `ms` milliseconds of game and tick time: the move
  // pass, then the killed sprites are freed.
  void Step(int n = 1, uint32_t ms = 16) {
    for (int i = 0; i < n; ++i) {
      GameClock += ms;
      TickClock += ms;
      Engine().Move(16);
      Engine().FreeKilledSprites();
    }
  }
  void Hold(int p, Action a, bool on = true) { form->Input.ForceState(9 + 6 * (p - 1) + a, on); }
  void ReleaseAll() { form->Input.ClearStatesFrom(0); }

  static TPlayerSprite& Player(int p) { return *PlayerSprites[size_t(p)]; }
  static void Put(int p, double col, double row) {
    TPlayerSprite& pl = Player(p);
    pl.Col = pl.PrevCol = col;
    pl.Row = pl.PrevRow = row;
  }
  static int32_t& At(CellArray& a, int c, int r) { return a[size_t(CellIndex(c, r))]; }

  // A brick with its shadow on the cell below, as the stage build makes them.
  TWall* Brick(int c, int r, int code = 1) {
    const std::string w = std::to_string(WorldNumber);
    if (r < 13) {
      TWall* shadow = Engine().Create<TWall>("wall_shadow_" + w);
      shadow->Col = c;
      shadow->Row = r;
      shadow->X = CellLeft(c);
      shadow->Y = CellTop(r) + 32;
      shadow->Z = -1;
      ShadowSprites[size_t(CellIndex(c, r + 1))] = shadow;
    }
    TWall* b = Engine().Create<TWall>(std::to_string(code) + "_" + w);
    b->Col = c;
    b->Row = r;
    b->X = CellLeft(c);
    b->Y = CellTop(r);
    b->Z = Round(32.0 * r);
    b->FrameCount = 1;
    At(BlockGrid, c, r) = code;
    BlockSprites[size_t(CellIndex(c, r))] = b;
    return b;
  }
  // A bomb laid by `owner` as a player lays it.
  TBomb* Bomb(int owner, int c, int r, int length = 1, int kind = 1) {
    TBomb* b = PlaceBomb(Engine(), owner, c, r, length, kind);
    if (kind == 2) {
      b->Serial = ++RemoteBombSerial;
      for (size_t s = 1; s <= 9; ++s)
        if (RemoteBombSlots[size_t(owner)][s] == 0) {
          RemoteBombSlots[size_t(owner)][s] = b->Serial;
          break;
        }
    }
    return b;
  }
  // An extra as the stage build places it (hidden until its cell is clear).
  TExtra* Extra(int code, int c, int r, int points) {
    TExtra* e = Engine().Create<TExtra>(std::to_string(code));
    e->Col = c;
    e->Row = r;
    e->X = CellLeft(c);
    e->Y = CellTop(r);
    e->Points = points;
    At(ExtraGrid, c, r) = code;
    return e;
  }
  // An enemy standing on (c, r) in the next free slot.
  TEnemy* Enemy(int c, int r, int kind = 5001) {
    const int32_t slot = TakeEnemySlot();
    TEnemy* e = Engine().Create<TEnemy>(std::to_string(kind));
    e->Slot = slot;
    e->Col = c;
    e->Row = r;
    Enemies[size_t(slot)] = e;
    EnemySlotUsed[size_t(slot)] = 1;
    return e;
  }
  // The exit on (c, r) as the stage build makes it, hidden.
  TWall* Exit(int c, int r) { return CreateExit(c, r, false); }

  template <class T>
  std::vector<T*> Live() {
    std::vector<T*> out;
    for (int i = 0; i < Engine().Count(); ++i)
      if (auto* s = dynamic_cast<T*>(Engine().Items(i)))
        if (!s->IsDead()) out.push_back(s);
    return out;
  }
  // The picture name of the live flame on (c, r), "" when none.
  std::string FlameOn(int c, int r) {
    for (TExplosion* f : Live<TExplosion>())
      if (Round(f->Col) == c && Round(f->Row) == r) return f->Picture ? f->Picture->Name : "?";
    return "";
  }
  static bool Asked(const char* sound) { return LastWaveError == std::string("Wave '") + sound + "' not found"; }
};

}  // namespace zmx::test
