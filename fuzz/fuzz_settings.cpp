// Lines of config.ini.
#include <cstdint>
#include <string_view>

#include "app/settings.h"
#include "assets/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : zmx::SplitCrLines(text)) zmx::ApplySettingsLine(line, true);
  return 0;
}
