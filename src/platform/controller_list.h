#pragma once
// The attached game controllers and joysticks, in the order they were
// plugged in. Player 1 plays with the first game controller (a device with a
// known button layout); without one, with the first plain joystick.
#include <cstdint>
#include <optional>
#include <vector>

namespace zmx {

struct InputDevice {
  int32_t id = -1;          // the device's instance id: unique while it stays plugged in
  bool controller = false;  // has a game-controller mapping
  bool operator==(const InputDevice&) const = default;
};

class ControllerList {
 public:
  // Brings the list up to date with the devices attached now (in the
  // system's order): devices no longer attached leave it, new ones are
  // appended in the given order, known ones keep their place (and take the
  // new controller flag, which changes when a mapping is added later).
  // Repeated ids in `attached` count once.
  void Sync(const std::vector<InputDevice>& attached);

  // The device that plays as player 1, if any.
  std::optional<InputDevice> Active() const;

  const std::vector<InputDevice>& Devices() const { return devices_; }

 private:
  std::vector<InputDevice> devices_;
};

}  // namespace zmx
