#pragma once
// Controllers on the control set-up screen. A controller's A claims the
// place of the selected column (its player) for that controller; pressed
// again in its own column it waits for an input to bind, like Enter does
// for a key. While an input is awaited (after Enter or A), any controller
// button or stick or d-pad direction, Back excepted, becomes the selected
// player's binding for the selected action. The stick and d-pad move the
// cursor as the arrow keys do. Each column shows the name of the controller
// playing there and each action its controller binding.
#include <string>

namespace zmx {

class IInputDevices;
class Surface;

// A controller input (binding number, platform/input_state_set.h) newly pressed on
// the controller in `place` while the control set-up screen is shown.
// Returns true when the screen took it.
bool ControlSetupPadPress(IInputDevices& input, int place, int binding);
// The caption of a binding number: "A", "Start", "Up" and so on.
std::string PadBindingCaption(int binding);
// Draws the controller names and bindings over the screen (after the rest
// of the frame).
void DrawPadSetup(Surface& target, const IInputDevices& input);

}  // namespace zmx
