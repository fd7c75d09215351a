#pragma once
#include <array>

#include "platform/keyboard.h"

struct _SDL_GameController;
struct _SDL_Joystick;

namespace zmx {

// Keyboard state by virtual-key code, the Alt state, and the first game
// controller or joystick.
class SdlInput final : public IInputDevices {
 public:
  ~SdlInput() override;
  bool KeyDown(int vk) const override;
  bool AltDown() const override;
  JoystickState Joystick() override;
  bool HasFocus() const override;

 private:
  void OpenJoystick();
  _SDL_GameController* controller_ = nullptr;
  _SDL_Joystick* joystick_ = nullptr;
  bool started_ = false;
};

}  // namespace zmx
