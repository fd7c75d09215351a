// zmx: the game.
#include "app/main_form.h"
#include "platform/sdl/sdl_platform.h"

int main() {
  zmx::SdlPlatform platform;
  return zmx::RunGame(platform.Get());
}
