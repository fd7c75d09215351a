// The key that starts a network match does not reach its first steps: a
// bomb or detonate control held at the first step counts once let go.
#include <gtest/gtest.h>

#include "net/start_mask.h"

namespace zmx::net {
namespace {

TEST(NetStartMask, ControlsHeldAtTheStartCountOnlyAfterRelease) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> held;  // one row per step, one column per local place
    std::vector<std::vector<uint8_t>> sent;
  };
  const Case cases[] = {
      {"fire held through the first steps, then let go and pressed again",
       {{kBomb}, {kBomb}, {0}, {kBomb}},
       {{0}, {0}, {0}, {kBomb}}},
      {"a direction held at the start is played at once",
       {{kRight | kBomb}, {kRight | kBomb}, {kRight}},
       {{kRight}, {kRight}, {kRight}}},
      {"nothing held: nothing changes", {{0}, {kBomb}, {kDetonate}}, {{0}, {kBomb}, {kDetonate}}},
      {"each place on its own",
       {{kBomb, kDetonate}, {kBomb, 0}, {kBomb, kDetonate}},
       {{0, 0}, {0, 0}, {0, kDetonate}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartMask mask;
    for (size_t n = 0; n < c.held.size(); ++n) EXPECT_EQ(mask.Apply(c.held[n]), c.sent[n]) << "step " << n;
  }
}

}  // namespace
}  // namespace zmx::net
