// config.ini as the game reads it: split into lines (over-long ones cut),
// each applied to the settings.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  zmx::SetDefaultSettings();
  zmx::ReadSettingsLines(in, [](std::string_view line) { zmx::ApplySettingsLine(line, true); });
  return 0;
}
