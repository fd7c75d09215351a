#pragma once
// One computer player: once per pass it looks at the view and answers with
// the six controls a person would hold. It decides anew every so often
// (its skill's reaction time) and walks its chosen way in between.
#include <cstdint>
#include <vector>

#include "ai/danger.h"
#include "ai/field_view.h"
#include "ai/random_source.h"
#include "ai/routes.h"
#include "ai/skill.h"

namespace zmx::ai {

struct Controls {
  bool up = false, down = false, left = false, right = false, bomb = false, detonate = false;
};

class Brain {
 public:
  Brain(int place, SkillLevel level, uint64_t seed);

  // One pass of play: the controls to hold during it.
  Controls Pass(const FieldView& view);
  // Drops the plan (a new stage or round).
  void Forget();

  int Place() const { return place_; }
  SkillLevel Level() const { return level_; }

 private:
  void Decide(const FieldView& view);
  bool ConsiderDetonating(const FieldView& view, const Walker& w);
  // Lays a bomb where it stands when that is worth it and leaves a way
  // out. `onTheRun`: it is fleeing fire already, and lays only a trap.
  bool ConsiderBomb(const FieldView& view, const Walker& w, const CellSet& avoid, bool onTheRun = false);
  // The way out of a bomb about to be laid (`bombs` holds it right after
  // the bombs seen, on the field `withBomb`; `bursts` their burst times)
  // still holds should a rival a step or two away lay a bomb that goes off
  // early and sets the new one off with it.
  bool HoldsAgainstEarlyAnswers(const FieldView& withBomb, const std::vector<BombView>& bombs,
                                const std::vector<BurstTime>& bursts, const DangerOptions& options,
                                const Walker& leaving, const CellSet& open) const;
  // Hard always; normal late in a duel.
  bool LaysTraps(const FieldView& view) const;
  // Late in a battle round, with a bomb in hand: it hunts the rivals.
  bool Hunts(const FieldView& view) const;
  // A battle round down to it and one rival.
  bool InDuel(const FieldView& view) const;
  void ChooseGoal(const FieldView& view, const Walker& w, const CellSet& avoid);
  void Wander(const Reach& reach);
  // What a bomb laid on `cell` in `layAt` ms would be worth; below 0: never.
  int BombWorth(const FieldView& view, int cell, bool deep, int32_t layAt = 0);
  Controls Steer(const FieldView& view);

  int place_;
  SkillLevel level_;
  Skill skill_;
  RandomSource random_;

  std::vector<BombView> seen_;  // the bombs noticed at the last decision
  DangerMap danger_;
  EnemyTimes enemyAt_{};        // when an enemy may first be in each cell (kForever: not soon)
  std::vector<int> path_;       // cells to walk through; a repeated cell is a wait
  int32_t waitUntil_ = 0;
  bool waiting_ = false;
  int32_t nextDecision_ = 0;
  int32_t lastDecision_ = 0;
  int lastCell_ = -1;           // the cell the walk last reached (or started from)
  int goal_ = -1;               // the cell it is heading for, kept while still worth it
  bool decided_ = false;
  size_t bombsNoticed_ = 0;
  bool pressBomb_ = false, pressDetonate_ = false;
  double lastCol_ = -1, lastRow_ = -1;
  int stuckPasses_ = 0;
};

// The cells within `radius` steps of every enemy, and those a few cells
// ahead the way it walks: a touch kills.
CellSet EnemyReach(const FieldView& view, int radius = 1);
// In a battle, the cells next to and under every rival of `self`.
CellSet RivalReach(const FieldView& view, int self);
// Extras a computer player keeps off in this kind of game.
bool UnwantedExtra(int32_t code, int gameKind);

}  // namespace zmx::ai
