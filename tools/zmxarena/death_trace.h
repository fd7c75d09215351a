#pragma once
// A look back at how a player came to die in its own flames: the field as
// it was when the fatal bomb was laid, the bombs then lying, and the way
// the players walked until the death. Written for tuning the computer
// players (zmxarena --trace-deaths 1).
#include <deque>
#include <string>

#include "ai/field_view.h"

namespace zmx::arena {

class DeathTrace {
 public:
  // Keeps the view of one pass (about the last five seconds are kept).
  void Keep(const ai::FieldView& view);
  void Clear() { history_.clear(); }
  // The story of a death in `cell` in the flames of place `owner`'s bomb,
  // from the kept views.
  std::string Tell(int cell, int owner) const;
  // The field as the clock ran out, and how the players stood then.
  std::string TellClockOut() const;

 private:
  std::deque<ai::FieldView> history_;
};

}  // namespace zmx::arena
