#include "platform/sdl/sdl_clock.h"

#include <SDL.h>

namespace zmx {

// SDL_GetTicks wraps after 49.7 days exactly as a 32-bit tick count does.
uint32_t SdlClock::TickCount() { return SDL_GetTicks(); }
void SdlClock::SleepMs(uint32_t ms) { SDL_Delay(ms); }

}  // namespace zmx
