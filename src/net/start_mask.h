#pragma once
// The key that starts a match (fire on the host: Space is also player 1's
// bomb key) must not reach play. A bomb or detonate control held when this
// machine's first step is read counts only after it has been let go.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/messages.h"

namespace zmx::net {

class StartMask {
 public:
  // This machine's control states for its next step, one per local place,
  // with the controls still held since the first step taken out.
  std::vector<uint8_t> Apply(std::vector<uint8_t> controls) {
    constexpr uint8_t kMasked = kBomb | kDetonate;
    if (!started_) {
      started_ = true;
      held_.clear();
      for (uint8_t c : controls) held_.push_back(uint8_t(c & kMasked));
    }
    held_.resize(controls.size(), 0);
    for (size_t i = 0; i < controls.size(); ++i) {
      held_[i] &= controls[i];
      controls[i] &= uint8_t(~held_[i]);
    }
    return controls;
  }

 private:
  bool started_ = false;
  std::vector<uint8_t> held_;
};

}  // namespace zmx::net
