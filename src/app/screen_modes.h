#pragma once
namespace zmx {
// Leaves the current screen mode and opens mode 1..7.
void OpenScreenMode(int mode);
}  // namespace zmx
