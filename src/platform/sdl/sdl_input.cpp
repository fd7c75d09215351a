#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/sdl/sdl_keymap.h"
#include "platform/vk.h"

namespace zmx {

SdlInput::~SdlInput() {
  if (controller_) SDL_GameControllerClose(controller_);
  else if (joystick_) SDL_JoystickClose(joystick_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

bool SdlInput::KeyDown(int vk) const {
  // Scancodes of each virtual key, built once.
  static const auto kScancodes = [] {
    std::array<std::array<int, 4>, vk::Count> table{};
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      const int v = VirtualKeyOfScancode(sc);
      if (v <= 0 || v >= vk::Count) continue;
      for (int& slot : table[size_t(v)])
        if (slot == 0) {
          slot = sc;
          break;
        }
    }
    return table;
  }();
  if (vk <= 0 || vk >= vk::Count) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int sc : kScancodes[size_t(vk)])
    if (sc > 0 && sc < count && state[sc]) return true;
  return false;
}

bool SdlInput::AltDown() const { return (SDL_GetModState() & KMOD_ALT) != 0; }

bool SdlInput::HasFocus() const { return SDL_GetKeyboardFocus() != nullptr; }

void SdlInput::OpenJoystick() {
  if (!started_) {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
    if (!started_) return;
  }
  for (int i = 0; i < SDL_NumJoysticks() && !controller_ && !joystick_; ++i) {
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    else joystick_ = SDL_JoystickOpen(i);
  }
}

JoystickState SdlInput::Joystick() {
  JoystickState j;
  if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
  }
  if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }
  if (!controller_ && !joystick_) OpenJoystick();
  auto scale = [](int v) { return v * 1000 / 32768; };
  if (controller_) {
    j.present = true;
    j.x = scale(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
    j.y = scale(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) j.x = -1000;
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) j.x = 1000;
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP)) j.y = -1000;
    if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) j.y = 1000;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_DPAD_UP && b < 32; ++b)
      if (SDL_GameControllerGetButton(controller_, SDL_GameControllerButton(b))) j.buttons |= 1u << b;
  } else if (joystick_) {
    j.present = true;
    if (SDL_JoystickNumAxes(joystick_) > 0) j.x = scale(SDL_JoystickGetAxis(joystick_, 0));
    if (SDL_JoystickNumAxes(joystick_) > 1) j.y = scale(SDL_JoystickGetAxis(joystick_, 1));
    if (SDL_JoystickNumAxes(joystick_) > 2) j.z = scale(SDL_JoystickGetAxis(joystick_, 2));
    const int n = SDL_JoystickNumButtons(joystick_);
    for (int b = 0; b < n && b < 32; ++b)
      if (SDL_JoystickGetButton(joystick_, b)) j.buttons |= 1u << b;
  }
  return j;
}

}  // namespace zmx
