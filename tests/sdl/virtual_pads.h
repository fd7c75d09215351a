#pragma once
// SDL's virtual joysticks standing in for controllers plugged in and pulled
// out during a test. Every device still plugged in goes with the object.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zmx::test {

class VirtualPads {
 public:
  VirtualPads() = default;
  VirtualPads(const VirtualPads&) = delete;
  VirtualPads& operator=(const VirtualPads&) = delete;
  ~VirtualPads() { UnplugAll(); }

  // Plugs in a device of `type` with every controller axis and button;
  // `name`, when given, is the name it reports. Returns the opened device,
  // whose buttons and axes the test sets.
  SDL_Joystick* Plug(SDL_JoystickType type, const char* name = nullptr) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(type);
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    desc.userdata = &rumbles_;
    desc.Rumble = [](void* data, Uint16 low, Uint16 high) {
      static_cast<std::vector<std::pair<Uint16, Uint16>>*>(data)->push_back({low, high});
      return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    if (j) handles_.push_back(j);
    return j;
  }
  // A named game controller.
  SDL_Joystick* PlugController(const char* name) { return Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, name); }

  void Unplug(SDL_Joystick* j) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    std::erase(handles_, j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  void UnplugAll() {
    for (SDL_Joystick* j : handles_) SDL_JoystickClose(j);
    handles_.clear();
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
  }

  // The rumble calls that reached the devices: (low, high) strengths.
  const std::vector<std::pair<Uint16, Uint16>>& Rumbles() const { return rumbles_; }
  void ClearRumbles() { rumbles_.clear(); }

 private:
  std::vector<SDL_Joystick*> handles_;
  std::vector<std::pair<Uint16, Uint16>> rumbles_;
};

}  // namespace zmx::test
