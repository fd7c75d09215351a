/*
 * Drains SDL's event queue and turns events into calls on the sink, the display or the input
 * devices. Pointer positions first pass through the display's window-to-picture mapping. The last
 * reported pixel outlives the pump, so motion that ends on it stays silent.
 */
#include "platform/sdl/sdl_events.h"

#include <SDL.h>

#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_keymap.h"

namespace zmx {

void SdlEvents::Pump(IEventSink& sink) {
  // Of the moves in one pump only the last position is told, before the
  // next other event (so a click comes after the move to its place).
  bool moved = false;
  int moveX = 0, moveY = 0;
  const auto tellMove = [&] {
    if (!moved) return;
    moved = false;
    // With 5,5 last reported, uninterrupted moves to 9,5 and back to 5,5 tell nothing.
    if (moveX == mouseX_ && moveY == mouseY_) return;
    mouseX_ = moveX;
    mouseY_ = moveY;
    sink.MouseMove(moveX, moveY);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type != SDL_MOUSEMOTION) tellMove();
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        uint16_t key = uint16_t(VirtualKeyOfScancode(e.key.keysym.scancode));
        if (key == 0) break;
        if (e.type == SDL_KEYDOWN && display_) display_->KeyPressed();
        if (e.type == SDL_KEYDOWN) sink.KeyDown(key); else sink.KeyUp(key);
        break;
      }
      case SDL_MOUSEMOTION: {
        if (!display_ || e.motion.which == SDL_TOUCH_MOUSEID) break;
        display_->MouseMoved();
        int x = 0, y = 0;
        // On false, an earlier pending position stays and is still told.
        if (display_->WindowToPicture(e.motion.x, e.motion.y, x, y)) {
          moved = true;
          moveX = x;
          moveY = y;
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN: {
        if (!display_ || e.button.which == SDL_TOUCH_MOUSEID) break;
        display_->MouseMoved();
        int x = 0, y = 0;
        if (display_->WindowToPicture(e.button.x, e.button.y, x, y)) {
          // Recorded so that later motion within the pressed pixel is not told as a move.
          mouseX_ = x;
          mouseY_ = y;
          sink.MouseDown(e.button.button, x, y);
        }
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sink.Activate();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sink.Deactivate();
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) sink.CloseRequested();
        break;
      // SDL also posts this after the last window's close event, so one close can reach the sink
      // twice.
      case SDL_QUIT: sink.CloseRequested(); break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEREMAPPED: input_.DevicesChanged(); break;
      default: break;
    }
  }
  // The pending move is local: motion that ends the queue would be lost without this.
  tellMove();
}

}  // namespace zmx
