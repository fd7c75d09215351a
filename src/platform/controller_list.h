#pragma once
// The attached game controllers and joysticks, in the order they were
// plugged in, and the four places (players 1 to 4) they play in. A device
// takes the first free place when it is plugged in; a place whose device is
// pulled out stays free until the next device comes (or one waiting because
// all four places were taken). A device may claim another place: the two
// swap.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zmx {

inline constexpr int kPadPlaces = 4;

struct InputDevice {
  int32_t id = -1;          // the device's instance id: unique while it stays plugged in
  bool controller = false;  // has a game-controller mapping
  bool operator==(const InputDevice&) const = default;
};

class ControllerList {
 public:
  // Brings the list up to date with the devices attached now (in the
  // system's order): devices no longer attached leave it and free their
  // place, new ones are appended in the given order and fill free places in
  // that order, known ones keep their place (and take the new controller
  // flag, which changes when a mapping is added later). Repeated ids in
  // `attached` count once.
  void Sync(const std::vector<InputDevice>& attached);

  // Moves device `id` to `place` (0-based). The device that played there
  // takes id's old place, or waits when id had none. False (and nothing
  // changes) for an unknown device or a place out of range.
  bool Claim(int32_t id, int place);

  // The device playing in `place` (0 = player 1), if any.
  std::optional<InputDevice> AtPlace(int place) const;
  // The place device `id` plays in, if it has one.
  std::optional<int> PlaceOf(int32_t id) const;
  // The device that plays as player 1, if any.
  std::optional<InputDevice> Active() const { return AtPlace(0); }

  const std::vector<InputDevice>& Devices() const { return devices_; }

 private:
  std::optional<InputDevice> Find(int32_t id) const;
  std::vector<InputDevice> devices_;
  std::array<int32_t, kPadPlaces> places_{-1, -1, -1, -1};
};

}  // namespace zmx
