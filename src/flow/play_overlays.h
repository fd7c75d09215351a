#pragma once
// The pictures over play and the battle results.
#include <array>
#include <cstdint>

namespace zmx {

// The results order: player numbers in rank order and their rounds won,
// filled once when the results are first shown.
extern std::array<int32_t, 5> ResultRank, ResultWins;

// Ranks the players by rounds won (an exchange sort; equal players may
// change places).
void RankBattleResults();

}  // namespace zmx
