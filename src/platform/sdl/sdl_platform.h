/*
 * Holds one object of each service and hands them out together as a Platform through Get.
 */
#pragma once
// The platform services on SDL2, owned together.
#include <memory>

#include "platform/platform.h"
#include "platform/sdl/linux_program.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_sound_device.h"
#include "platform/sdl/unix_instance_marker.h"

namespace zmx {

class SdlPlatform {
 public:
  SdlPlatform();
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  Platform& Get() { return platform_; }

 private:
  SdlClock clock_;
  SdlDisplay display_;
  SdlInput input_;
  // Takes input_ and display_, so both must stay declared above it.
  SdlEvents events_{input_, &display_};
  SdlMessageBox messageBox_;
  UnixInstanceMarker marker_;
  LinuxProgram program_;
  SdlSoundDevice sound_;
  // Built from the members above and therefore declared last, as members are constructed in
  // declaration order.
  Platform platform_{clock_, display_, events_, input_, messageBox_, marker_, program_, sound_};
};

}  // namespace zmx
