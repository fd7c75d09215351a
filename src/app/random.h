#pragma once
// The one shared random source: uniform integers 0 .. n-1.
#include <cstdint>

namespace zmx {

extern uint32_t RandSeed;
void Randomize(uint32_t seed);
// 0 .. n-1; 0 when n <= 0.
int32_t Random(int32_t n);

}  // namespace zmx
