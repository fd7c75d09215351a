#pragma once
#include <array>

#include "platform/controller_list.h"
#include "platform/keyboard.h"

struct _SDL_GameController;
struct _SDL_Joystick;

namespace zmx {

// Keyboard state by virtual-key code, the Alt state, and the game
// controllers or joysticks of the four places (ControllerList says which
// device plays where).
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
  JoystickState Joystick() override { return Pad(0); }
  bool HasFocus() const override;
  JoystickState Pad(int place) override;
  std::string PadName(int place) const override;
  void SwapPads(int a, int b) override;
  void Rumble(int place, uint16_t strength, uint32_t ms) override;
  std::string ClipboardText() const override;

  // A joystick or game controller was attached or detached.
  void DevicesChanged();
  // The device playing as player 1 (none before the first joystick query).
  std::optional<InputDevice> ActiveDevice() const { return PlaceDevice(0); }
  std::optional<InputDevice> PlaceDevice(int place) const;

 private:
  // A device opened for one place.
  struct OpenDevice {
    InputDevice device;  // id -1 when nothing is open
    _SDL_GameController* controller = nullptr;
    _SDL_Joystick* joystick = nullptr;
  };
  bool Start();
  void LoadMappings();
  void Close(OpenDevice& d);
  void OpenPlaces();
  std::array<OpenDevice, kPadPlaces> open_{};
  ControllerList devices_;
  bool started_ = false;
  bool startFailed_ = false;
};

}  // namespace zmx
