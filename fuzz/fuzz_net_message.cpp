// Network messages as a machine receives them from another (every kind,
// with its sizes, counts, machine and step numbers checked), and the match
// records written when machines went out of step; what decodes is encoded
// again and must decode to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/match_record.h"
#include "net/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto record = zmx::net::DecodeMatchRecord(bytes, error)) {
    const std::string again = zmx::net::EncodeMatchRecord(*record);
    const auto back = zmx::net::DecodeMatchRecord(again, error);
    if (!back || zmx::net::EncodeMatchRecord(*back) != again) std::abort();
    return 0;
  }
  const auto message = zmx::net::Decode(bytes, error);
  if (!message) return 0;
  const std::string again = zmx::net::Encode(*message);
  const auto back = zmx::net::Decode(again, error);
  if (!back || zmx::net::Encode(*back) != again) std::abort();
  return 0;
}
