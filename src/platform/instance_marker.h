#pragma once
#include <string>

namespace zmx {

// A named, system-wide marker that says an instance of the game runs.
// It never outlives the process that added it.
class IInstanceMarker {
 public:
  virtual ~IInstanceMarker() = default;
  virtual bool Exists(const std::string& name) = 0;
  virtual bool Add(const std::string& name) = 0;
  // Removes the marker this process added; false when it holds none.
  virtual bool Remove(const std::string& name) = 0;
};

}  // namespace zmx
