#pragma once
#include <map>
#include <string>

#include "platform/instance_marker.h"

namespace zmx {

// A marker is an abstract-namespace Unix socket bound to the marker's name:
// the kernel frees the name when the process ends in any way, so a crash
// never blocks the next start.
class UnixInstanceMarker final : public IInstanceMarker {
 public:
  ~UnixInstanceMarker() override;
  bool Exists(const std::string& name) override;
  bool Add(const std::string& name) override;
  bool Remove(const std::string& name) override;

 private:
  std::map<std::string, int> held_;
};

}  // namespace zmx
