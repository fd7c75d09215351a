#pragma once
// The services the game takes from the machine. A Platform only refers to
// them; its owner (the SDL or the headless platform) keeps
// them alive for as long as the game runs.
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/instance_marker.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/program.h"
#include "platform/sound_device.h"

namespace zmx {

struct Platform {
  IClock& clock;
  IDisplay& display;
  IEventSource& events;
  IInputDevices& input;
  IMessageBox& messageBox;
  IInstanceMarker& instanceMarker;
  IProgram& program;
  ISoundDevice& sound;
};

}  // namespace zmx
