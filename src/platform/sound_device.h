#pragma once
#include <cstdint>
#include <vector>

namespace zmx {

// The sound output: 44100 Hz, 16-bit stereo. The audio subsystem submits
// music chunks and one-shot effect copies; the device mixes and plays them
// by itself.
class ISoundDevice {
 public:
  virtual ~ISoundDevice() = default;
  virtual bool Initialize() = 0;  // false: no sound this run
  virtual void Finalize() = 0;
  virtual bool Initialized() const = 0;
};

}  // namespace zmx
