// Catalogue and pack-list text, and inflating untrusted zlib data.
#include <cstdint>
#include <string_view>

#include "assets/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zmx::Inflate(data, size, 1 << 20);
  for (const std::string& line : zmx::SplitCrLines(std::string_view(reinterpret_cast<const char*>(data), size)))
    for (int n = 0; n < 10; ++n) zmx::GetField(line, n);
  return 0;
}
