/*
 * Decides from the place settings and the kind of game which places a computer plays; the other
 * queries go through the same rule, so they agree with it.
 */
#include "ai/seats.h"

#include "app/game_state.h"
#include "app/settings.h"

namespace zmx {

bool ComputerOnlyGames = false;

bool SeatIsComputer(int place, int gameKind, int playerCount) {
  if (place < 1 || place > 4 || place > playerCount) return false;
  if (PlaceKinds[size_t(place)] == PlaceKind::Keys) return false;
  if (place != 1 || ComputerOnlyGames) return true;
  if (gameKind != GameKinds::Battle) return false;
  for (int p = 2; p <= playerCount && p <= 4; ++p)
    if (PlaceKinds[size_t(p)] == PlaceKind::Keys) return true;
  return false;
}

bool SeatIsComputer(int place) { return SeatIsComputer(place, GameKind, PlayerCount); }

bool AnyComputerSeat() {
  for (int p = 1; p <= 4; ++p)
    if (SeatIsComputer(p)) return true;
  return false;
}

// The cast relies on a computer place's PlaceKinds value being its skill number.
int SeatSkill(int place) { return SeatIsComputer(place) ? int(PlaceKinds[size_t(place)]) : 0; }

}  // namespace zmx
