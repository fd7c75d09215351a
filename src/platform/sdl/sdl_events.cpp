#include "platform/sdl/sdl_events.h"

#include <SDL.h>

#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_keymap.h"

namespace zmx {

void SdlEvents::Pump(IEventSink& sink) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        uint16_t key = uint16_t(VirtualKeyOfScancode(e.key.keysym.scancode));
        if (key == 0) break;
        if (e.type == SDL_KEYDOWN) sink.KeyDown(key); else sink.KeyUp(key);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sink.Activate();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sink.Deactivate();
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) sink.CloseRequested();
        break;
      case SDL_QUIT: sink.CloseRequested(); break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEREMAPPED: input_.DevicesChanged(); break;
      default: break;
    }
  }
}

}  // namespace zmx
