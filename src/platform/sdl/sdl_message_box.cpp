#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include <cstdio>

namespace zmx {

void SdlMessageBox::ShowError(const std::string& caption, const std::string& text) {
  // Standard error first, so that a start without a display still explains
  // itself.
  std::fprintf(stderr, "zmx: %s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

}  // namespace zmx
