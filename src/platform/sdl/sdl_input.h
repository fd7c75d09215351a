#pragma once
#include <array>

#include "platform/controller_list.h"
#include "platform/keyboard.h"

struct _SDL_GameController;
struct _SDL_Joystick;

namespace zmx {

// Keyboard state by virtual-key code, the Alt state, and player 1's game
// controller or joystick.
//
// The controller subsystem starts with the first joystick query. Before any
// device is opened, the controller mappings are loaded: SDL's own, those of
// SDL_GAMECONTROLLERCONFIG / SDL_GAMECONTROLLERCONFIG_FILE, then a
// "gamecontrollerdb.txt" beside the real resource.dat (when resource.dat is
// a link) and one in the current folder, later mappings replacing earlier
// ones. Devices plugged in or pulled out while the game runs are noticed
// through DevicesChanged (called by the event pump).
class SdlInput final : public IInputDevices {
 public:
  SdlInput() = default;
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  bool KeyDown(int vk) const override;
  bool AltDown() const override;
  JoystickState Joystick() override;
  bool HasFocus() const override;

  // A joystick or game controller was attached or detached.
  void DevicesChanged();
  // The device playing as player 1 (none before the first joystick query).
  std::optional<InputDevice> ActiveDevice() const { return open_.id >= 0 ? std::optional(open_) : std::nullopt; }

 private:
  bool Start();
  void LoadMappings();
  void Close();
  _SDL_GameController* controller_ = nullptr;
  _SDL_Joystick* joystick_ = nullptr;
  InputDevice open_;  // what controller_ / joystick_ hold; id -1 when nothing
  ControllerList devices_;
  bool started_ = false;
  bool startFailed_ = false;
};

}  // namespace zmx
