#pragma once
namespace zmx {
// Leaves the current screen mode and opens `mode`, one of ScreenModes.
void OpenScreenMode(int mode);
}  // namespace zmx
