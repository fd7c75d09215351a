#pragma once
#include <string>

namespace zmx {

// The program file itself: its version and its restart.
class IProgram {
 public:
  virtual ~IProgram() = default;
  // The file version string ("1.4.0.40"); empty when there is none.
  virtual std::string FileVersion() = 0;
  // Starts the running executable anew (same file, same working folder,
  // no arguments). False when it could not be started.
  virtual bool StartSelf() = 0;
};

}  // namespace zmx
