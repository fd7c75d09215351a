#pragma once
// Translation of SDL scancodes into Windows virtual-key codes.
namespace zmx {

// The virtual-key code of an SDL scancode; 0 when the key has none.
int VirtualKeyOfScancode(int scancode);

}  // namespace zmx
