/*
 * Keeps the device list and the four places in step. Sync rebuilds the list and then repairs the
 * places from it, while Claim only rearranges places. A place holds a device id, or -1 when free.
 */
#include "platform/controller_list.h"

#include <algorithm>

namespace zmx {

namespace {

auto FindIn(const std::vector<InputDevice>& list, int32_t id) {
  return std::find_if(list.begin(), list.end(), [id](const InputDevice& d) { return d.id == id; });
}

}  // namespace

void ControllerList::Sync(const std::vector<InputDevice>& attached) {
  std::vector<InputDevice> next;
  next.reserve(attached.size());
  // Walking the old list first keeps the plugging order: 5, 7 with 7, 9, 5 attached gives 5, 7, 9.
  // The new record is copied, so a changed controller flag arrives.
  for (const InputDevice& known : devices_) {
    auto now = FindIn(attached, known.id);
    if (now != attached.end()) next.push_back(*now);
  }
  for (const InputDevice& d : attached)
    if (FindIn(next, d.id) == next.end()) next.push_back(d);
  devices_ = std::move(next);

  // Places are freed before any are filled, so a newcomer can take a place given up in the same
  // call.
  for (int32_t& id : places_)
    if (id >= 0 && FindIn(devices_, id) == devices_.end()) id = -1;
  for (const InputDevice& d : devices_) {
    if (PlaceOf(d.id)) continue;
    auto free = std::find(places_.begin(), places_.end(), -1);
    if (free == places_.end()) break;
    *free = d.id;
  }
}

bool ControllerList::Claim(int32_t id, int place) {
  if (place < 0 || place >= kPadPlaces || !Find(id)) return false;
  const std::optional<int> from = PlaceOf(id);
  const int32_t previous = places_[size_t(place)];
  places_[size_t(place)] = id;
  // With places 5, 7, Claim(7, 0) gives 7, 5. Without an old place, the displaced device waits for
  // a later Sync.
  if (from && *from != place) places_[size_t(*from)] = previous;
  return true;
}

std::optional<InputDevice> ControllerList::AtPlace(int place) const {
  if (place < 0 || place >= kPadPlaces || places_[size_t(place)] < 0) return std::nullopt;
  return Find(places_[size_t(place)]);
}

std::optional<int> ControllerList::PlaceOf(int32_t id) const {
  if (id < 0) return std::nullopt;
  for (int p = 0; p < kPadPlaces; ++p)
    if (places_[size_t(p)] == id) return p;
  return std::nullopt;
}

std::optional<InputDevice> ControllerList::Find(int32_t id) const {
  auto it = FindIn(devices_, id);
  if (it == devices_.end()) return std::nullopt;
  return *it;
}

}  // namespace zmx
