// Pacing presents where the display does not wait for the vertical blank.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/frame_pacer.h"

namespace zmx {
namespace {

TEST(FramePacer, EachWaitEndsAPeriodAfterTheLastWasDue) {
  struct Step {
    uint64_t now, wait;
  };
  // Period 100. The first present starts the schedule; waits are due to
  // end at 150, 250, 350, ... whenever the presents come; a present late
  // by less than a period waits for nothing and the schedule holds; one
  // more than a period behind starts it again.
  const Step steps[] = {{50, 0},  {120, 30}, {160, 90}, {260, 90}, {380, 70},  // due 150 .. 450
                        {560, 0}, {700, 0},                                    // due 550, 650: late
                        {900, 0}, {950, 50}};                                  // 750 missed by more than 100
  FramePacer pacer;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    EXPECT_EQ(pacer.WaitAfterPresent(s.now, 100), s.wait);
  }
  EXPECT_EQ(pacer.WaitAfterPresent(800, 0), 0u);
}

// A loop that draws for 4 ms, then sleeps whole milliseconds that overrun
// by up to 3 ms (a busy machine), presents 60 frames a second on average.
TEST(FramePacer, KeepsTheRateWhenSleepsOverrun) {
  constexpr uint64_t kPeriodUs = 1000000 / 60;
  FramePacer pacer;
  uint64_t t = 1000, first = 0, last = 0, lcg = 12345;
  constexpr int kFrames = 600;
  for (int f = 0; f < kFrames; ++f) {
    t += 4000;  // drawing
    if (f == 0) first = t;
    last = t;
    const uint64_t wait = pacer.WaitAfterPresent(t, kPeriodUs);
    lcg = lcg * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t overrun = (lcg >> 33) % 3000;
    t += (wait + 500) / 1000 * 1000 + overrun;
  }
  const double meanUs = double(last - first) / (kFrames - 1);
  EXPECT_NEAR(meanUs, double(kPeriodUs), kPeriodUs * 0.005);
}

}  // namespace
}  // namespace zmx
