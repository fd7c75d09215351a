/*
 * Turns a physical key position into a virtual-key code, first by arithmetic for the runs of
 * letters, digits and function keys, then by a linear search of kTable. SdlInput::KeyDown calls it
 * once per scancode to build its reverse table, so the search is not repeated on each key query
 * there.
 */
#include "platform/sdl/sdl_keymap.h"

#include <SDL.h>

#include "platform/vk.h"

namespace zmx {

namespace {

struct Entry {
  SDL_Scancode sc;
  int vk;
};

// Left and right modifiers, and both Enter keys, share one code, so callers cannot tell them
// apart. Scancodes name positions on a US layout, so the punctuation entries follow the position
// of a key and not the character printed on it.
constexpr Entry kTable[] = {
    {SDL_SCANCODE_BACKSPACE, vk::Back},    {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_CLEAR, vk::Clear},       {SDL_SCANCODE_KP_CLEAR, vk::Clear},
    {SDL_SCANCODE_RETURN, vk::Return},     {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_LSHIFT, vk::Shift},      {SDL_SCANCODE_RSHIFT, vk::Shift},
    {SDL_SCANCODE_LCTRL, vk::Control},     {SDL_SCANCODE_RCTRL, vk::Control},
    {SDL_SCANCODE_LALT, vk::Menu},         {SDL_SCANCODE_RALT, vk::Menu},
    {SDL_SCANCODE_PAUSE, vk::Pause},       {SDL_SCANCODE_CAPSLOCK, vk::Capital},
    {SDL_SCANCODE_ESCAPE, vk::Escape},     {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_PAGEUP, vk::Prior},      {SDL_SCANCODE_PAGEDOWN, vk::Next},
    {SDL_SCANCODE_END, vk::End},           {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_LEFT, vk::Left},         {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_RIGHT, vk::Right},       {SDL_SCANCODE_DOWN, vk::Down},
    {SDL_SCANCODE_INSERT, vk::Insert},     {SDL_SCANCODE_DELETE, vk::Delete},
    {SDL_SCANCODE_KP_0, vk::Numpad0},      {SDL_SCANCODE_KP_1, vk::Numpad0 + 1},
    {SDL_SCANCODE_KP_2, vk::Numpad0 + 2},  {SDL_SCANCODE_KP_3, vk::Numpad0 + 3},
    {SDL_SCANCODE_KP_4, vk::Numpad0 + 4},  {SDL_SCANCODE_KP_5, vk::Numpad0 + 5},
    {SDL_SCANCODE_KP_6, vk::Numpad0 + 6},  {SDL_SCANCODE_KP_7, vk::Numpad0 + 7},
    {SDL_SCANCODE_KP_8, vk::Numpad0 + 8},  {SDL_SCANCODE_KP_9, vk::Numpad9},
    {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply}, {SDL_SCANCODE_KP_PLUS, vk::Add},
    {SDL_SCANCODE_KP_MINUS, vk::Subtract}, {SDL_SCANCODE_KP_PERIOD, vk::Decimal},
    {SDL_SCANCODE_KP_DIVIDE, vk::Divide},
    {SDL_SCANCODE_SEMICOLON, vk::Oem1},    {SDL_SCANCODE_EQUALS, vk::OemPlus},
    {SDL_SCANCODE_COMMA, vk::OemComma},    {SDL_SCANCODE_MINUS, vk::OemMinus},
    {SDL_SCANCODE_PERIOD, vk::OemPeriod},  {SDL_SCANCODE_SLASH, vk::Oem2},
    {SDL_SCANCODE_GRAVE, vk::Oem3},        {SDL_SCANCODE_LEFTBRACKET, vk::Oem4},
    {SDL_SCANCODE_BACKSLASH, vk::Oem5},    {SDL_SCANCODE_RIGHTBRACKET, vk::Oem6},
    {SDL_SCANCODE_APOSTROPHE, vk::Oem7},
};

}  // namespace

int VirtualKeyOfScancode(int scancode) {
  // Works because SDL numbers A to Z without gaps: SDL_SCANCODE_C is two past A and gives vk::KeyA
  // + 2.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return vk::KeyA + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  // SDL places 0 after 9, while in character order '0' comes before '1', so it can't join the
  // range above.
  if (scancode == SDL_SCANCODE_0) return '0';
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return vk::F1 + (scancode - SDL_SCANCODE_F1);
  for (const Entry& e : kTable)
    if (e.sc == scancode) return e.vk;
  // KeyDown relies on 0 here to leave unmapped keys, such as F13, out of its table.
  return 0;
}

}  // namespace zmx
