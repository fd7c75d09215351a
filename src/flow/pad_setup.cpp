/*
 * Edits and shows the controller bindings in PadControls, which has one row per player.
 * AwaitingKey decides what a press does: while it is set, the press is stored as a binding;
 * otherwise it claims a column, starts the wait or goes on to ControlSetupKey as an arrow key.
 * Drawing reads the same table, so a new binding shows at the next draw.
 */
#include "flow/pad_setup.h"

#include <array>

#include "app/game_state.h"
#include "app/pad_settings.h"
#include "audio/sound_effects.h"
#include "flow/controls.h"
#include "platform/input_state_set.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "platform/text.h"
#include "platform/vk.h"

namespace zmx {

namespace {

// Game-controller buttons in bit order (the d-pad and those after it are
// read as directions or not at all; a plain joystick's further buttons go
// by number).
constexpr std::array<const char*, 11> kButtonNames = {"A", "B", "X", "Y", "Back", "Guide", "Start", "LS", "RS", "LB", "RB"};
constexpr int kBackBinding = 5;  // button 5: Back

}  // namespace

std::string PadBindingCaption(int binding) {
  switch (binding) {
    case kPadUp: return "Up";
    case kPadDown: return "Down";
    case kPadLeft: return "Left";
    case kPadRight: return "Right";
    default: break;
  }
  // Bindings count from 1, so 5 takes index 4, "Back", and 12 is past the names and becomes "B12"
  // if kPadButtonCount reaches it. An unbound 0 gives an empty caption.
  if (binding >= 1 && binding <= int(kButtonNames.size())) return kButtonNames[size_t(binding - 1)];
  if (binding >= 1 && binding <= kPadButtonCount) return "B" + std::to_string(binding);
  return {};
}

bool ControlSetupPadPress(IInputDevices& input, int place, int binding) {
  if (place < 0 || place >= kPadPlaces || binding < 1 || binding > kPadBindingMax) return false;
  // The place is not compared here: a controller in another column can supply the binding too.
  if (AwaitingKey) {
    if (binding == kBackBinding) return false;  // Back is Esc: the wait ends with nothing bound
    PlaySound("stuk");
    PadActionBindings& row = PadControls[size_t(SetupColumn - 1)];
    // Clearing comes before storing, or the new binding would be wiped as well. It keeps an input
    // on one action per player; other players' rows are untouched.
    for (int& b : row)
      if (b == binding) b = 0;
    row[size_t(SetupRow - 1)] = binding;
    AwaitingKey = 0;
    return true;
  }
  int arrow = 0;
  switch (binding) {
    case 1:
      PlaySound("stuk");
      // Places count from 0 and columns from 1: with column 1 selected, place 0 starts the wait,
      // while place 2 calls SwapPads(2, 0) and must press again to bind.
      if (place == SetupColumn - 1) {
        AwaitingKey = 1;
      } else {
        input.SwapPads(place, SetupColumn - 1);
      }
      return true;
    case kPadUp: arrow = vk::Up; break;
    case kPadDown: arrow = vk::Down; break;
    case kPadLeft: arrow = vk::Left; break;
    case kPadRight: arrow = vk::Right; break;
    default: return false;
  }
  PlaySound("stuk");
  ControlSetupKey(arrow, false);
  return true;
}

void DrawPadSetup(Surface& target, const IInputDevices& input) {
  constexpr int kSize = 8;
  const uint32_t nameColour = Rgb(160, 220, 255), bindingColour = Rgb(255, 230, 140);
  for (int p = 1; p <= kPadPlaces; ++p) {
    const int centre = 110 * p + 76;
    std::string name = input.PadName(p - 1);
    if (name.empty()) name = "-";
    // At most 16 characters remain, the dot included, as columns are only 110 apart.
    if (name.size() > 16) name = name.substr(0, 15) + ".";
    TextOut(target, centre - TextWidth(name, kSize) / 2, 106, name, nameColour, kSize);  // over the column heading
    for (int a = 1; a <= kPadActions; ++a) {
      const std::string caption = PadBindingCaption(PadControls[size_t(p - 1)][size_t(a - 1)]);
      if (caption.empty()) continue;
      TextOut(target, centre - TextWidth(caption, kSize) / 2, 37 * a + 141, caption, bindingColour, kSize);  // under the key's cell
    }
  }
}

}  // namespace zmx
