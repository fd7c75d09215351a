// The help entry's mark-up.
#include <cstdint>
#include <string_view>

#include "render/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Nothing checks the result, so wrong output that does not crash goes unnoticed.
  zmx::ReduceHelpText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
