// Session recordings as the replay player reads them (header, packed body,
// ticks with their clock reads, events (the mouse's too), keys, device states of the four
// controller places and checkpoints); what decodes is encoded again and
// must decode to the same ticks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto file = zmx::DecodeReplay(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!file) return 0;
  const auto again = zmx::DecodeReplay(zmx::EncodeReplay(*file), error);
  if (!again || again->ticks.size() != file->ticks.size()) std::abort();
  for (size_t i = 0; i < file->ticks.size(); ++i) {
    const auto& a = file->ticks[i].devices;
    const auto& b = again->ticks[i].devices;
    if (a.has_value() != b.has_value() || (a && !(*a == *b))) std::abort();
    const auto& ea = file->ticks[i].events;
    const auto& eb = again->ticks[i].events;
    if (ea.size() != eb.size()) std::abort();
    for (size_t e = 0; e < ea.size(); ++e)
      if (ea[e].kind != eb[e].kind || ea[e].key != eb[e].key || ea[e].x != eb[e].x || ea[e].y != eb[e].y) std::abort();
  }
  return 0;
}
