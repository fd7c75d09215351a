/*
 * Names keyboard codes as plain integers, so they compare directly with stored or received key
 * numbers.
 */
#pragma once
// Windows virtual-key codes: the codes that config.ini stores and that the
// key handlers receive.

namespace zmx::vk {

inline constexpr int Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17,
                     Menu = 18, Pause = 19, Capital = 20, Escape = 27, Space = 32, Prior = 33,
                     Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                     Insert = 45, Delete = 46;
// Digits and capital letters have their ASCII values, so the codes between each pair of ends
// follow by addition: C is KeyA + 2 = 67.
inline constexpr int Key0 = 48, Key9 = 57, KeyA = 65, KeyZ = 90;
inline constexpr int Numpad0 = 96, Numpad9 = 105, Multiply = 106, Add = 107, Subtract = 109,
                     Decimal = 110, Divide = 111;
inline constexpr int F1 = 112, F12 = 123;
inline constexpr int Oem1 = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190,
                     Oem2 = 191, Oem3 = 192, Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222;
// One past the largest one-byte code, 255.
inline constexpr int Count = 256;

}  // namespace zmx::vk
