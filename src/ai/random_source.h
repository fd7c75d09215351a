#pragma once
// A computer player's own random source (SplitMix64), apart from the game's
// shared one, so that thinking never changes what the game draws.
#include <cstdint>

namespace zmx::ai {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 0) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; 0 when n <= 0.
  int Below(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }
  // True with the given chance in percent.
  bool Percent(int p) { return Below(100) < p; }

 private:
  uint64_t state_;
};

}  // namespace zmx::ai
