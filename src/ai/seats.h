#pragma once
// Who plays each place of the game: a person at the keys or a computer
// player. The choice per place is a setting (PlaceKinds); these rules turn
// it into the seats of a game: place 1 is always a person in a story game,
// and in a battle when no other place of it is one, so a game started from
// the menu always has a person.
namespace zmx {

// Set by tools and benchmarks only: games of computer players alone.
extern bool ComputerOnlyGames;

// Place 1..4 of a game of `gameKind` (1 story, 2 battle) for `playerCount`
// players is played by a computer.
bool SeatIsComputer(int place, int gameKind, int playerCount);
// The same for the game being played (GameKind, PlayerCount).
bool SeatIsComputer(int place);
// Some place of the game being played is a computer's.
bool AnyComputerSeat();
// The skill of a computer place (1 easy, 2 normal, 3 hard); 0 for a person.
int SeatSkill(int place);

}  // namespace zmx
