/*
 * Sets the hints ahead of SDL_Init, since SDL reads them as its subsystems start.
 */
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

namespace zmx {

SdlPlatform::SdlPlatform() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
}

SdlPlatform::~SdlPlatform() { SDL_Quit(); }

}  // namespace zmx
