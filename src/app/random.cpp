#include "app/random.h"

namespace zmx {

uint32_t RandSeed;

void Randomize(uint32_t seed) { RandSeed = seed; }

int32_t Random(int32_t n) {
  // A 32-bit linear congruential generator; the result is the high part of
  // seed * n, so every value below n is equally likely.
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return int32_t((uint64_t(RandSeed) * uint64_t(uint32_t(n))) >> 32);
}

}  // namespace zmx
