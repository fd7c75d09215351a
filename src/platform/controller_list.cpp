#include "platform/controller_list.h"

#include <algorithm>

namespace zmx {

void ControllerList::Sync(const std::vector<InputDevice>& attached) {
  auto find = [](const std::vector<InputDevice>& list, int32_t id) {
    return std::find_if(list.begin(), list.end(), [id](const InputDevice& d) { return d.id == id; });
  };
  std::vector<InputDevice> next;
  next.reserve(attached.size());
  for (const InputDevice& known : devices_) {
    auto now = find(attached, known.id);
    if (now != attached.end()) next.push_back(*now);
  }
  for (const InputDevice& d : attached)
    if (find(next, d.id) == next.end()) next.push_back(d);
  devices_ = std::move(next);
}

std::optional<InputDevice> ControllerList::Active() const {
  auto first = std::find_if(devices_.begin(), devices_.end(), [](const InputDevice& d) { return d.controller; });
  if (first != devices_.end()) return *first;
  if (!devices_.empty()) return devices_.front();
  return std::nullopt;
}

}  // namespace zmx
