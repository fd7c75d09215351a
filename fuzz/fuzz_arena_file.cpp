// Arena files: whatever the text, reading it gives an arena or an error;
// an arena read is checked, and written back it reads as the same arena.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/arena_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto arena = zmx::ReadArenaFile(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!arena) {
    if (error.empty()) std::abort();
    return 0;
  }
  (void)zmx::ArenaProblem(*arena);
  (void)zmx::ArenaFileName(arena->name);
  const auto back = zmx::ReadArenaFile(zmx::WriteArenaFile(*arena), error);
  if (!back || !(*back == *arena)) std::abort();
  return 0;
}
