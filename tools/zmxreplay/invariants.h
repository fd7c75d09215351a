#pragma once
// The consistency checks the soak makes after every pass of the message
// loop while a stage is in play.
#include <string>
#include <vector>

namespace zmx::soak {

// Empty when the playfield tables, the bomb counts, the enemy slots and
// every sprite reference agree with the sprites the engine holds.
std::vector<std::string> CheckPlayInvariants();

// Bytes the heap holds now (the sanitizer's count under AddressSanitizer).
size_t HeapBytesInUse();

}  // namespace zmx::soak
