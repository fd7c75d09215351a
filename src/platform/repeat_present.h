#pragma once
#include "platform/surface.h"

namespace zmx {

// A display that can show the frame it presented last once more more
// cheaply than a new one: the caller vouches that the back buffer is
// unchanged since then, so it need not be compared or sent again.
class IFrameRepeater {
 public:
  virtual ~IFrameRepeater() = default;
  // Presents `backBuffer`, which holds the frame presented last, unchanged;
  // paced as Present is.
  virtual void PresentAgain(const Surface& backBuffer) = 0;
};

}  // namespace zmx
