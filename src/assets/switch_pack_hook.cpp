#include "assets/packs.h"

// Loading and freeing of the pack entries comes with the picture collection
// and the sound list.
namespace zmx {
void SwitchPack(const std::string&, const std::string&) {}
}  // namespace zmx
