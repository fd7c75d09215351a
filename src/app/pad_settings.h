#pragma once
// The controller settings of config.ini: "pad1" to "pad4" bind the six
// actions of players 1 to 4 (up, down, left, right, bomb, detonate) to
// controller inputs (binding numbers as in platform/input_state_set.h: 1 to 32
// buttons, 33 to 36 stick or d-pad directions, 0 none), comma-separated;
// "rumble" is 1 (shake the controllers, the default) or 0. A file without
// these lines plays with the defaults, and the defaults are not written, so
// such a file is written back as it was.
#include <array>
#include <iosfwd>
#include <string_view>

#include "platform/input_state_set.h"

namespace zmx {

extern std::array<PadActionBindings, kPadPlaces> PadControls;  // [place][action - 1]
extern bool rumbleEnabled;

void SetDefaultPadControls();
void SetDefaultPadSettings();  // PadControls and rumble
// Applies a lower-case, trimmed key and value if the key is a controller
// setting; returns whether it was one. Values out of range are ignored.
bool ApplyPadSetting(std::string_view key, std::string_view value);
// Appends the lines of the settings that differ from the defaults.
void WritePadSettings(std::ostream& out);

}  // namespace zmx
