#pragma once
// What the controllers do beside the players' six actions and the menu
// pointer: Back (or Select) is Esc everywhere, Start is Pause in play, B is
// Esc outside play (but not on the main menu's top page, where Esc leaves
// the game); on the network screen the controllers choose, fire and add or
// take away players (flow/network_screen.h); a short notice names the
// player whose place a controller takes when it is plugged in; and a playing
// player's controller pulled out during play pauses the game until a
// controller takes that place again or any key is pressed.
#include <array>
#include <cstdint>
#include <string>

#include "app/game_state.h"
#include "flow/key_repeat.h"
#include "platform/controller_list.h"
#include "platform/keyboard.h"
#include "platform/surface.h"

namespace zmx {

class TMainForm;

// Game-controller button numbers (bit n of JoystickState::buttons).
inline constexpr int kPadButtonA = 0, kPadButtonB = 1, kPadButtonBack = 4, kPadButtonStart = 6;

class PadCommands {
 public:
  // Once per tick, after TickClock is read and before the input update.
  void Tick(TMainForm& form);
  // A key-down while play waits for a controller resumes play and is taken
  // (true); otherwise false and the key goes on as usual.
  bool TakeKey();
  // Shakes the controllers the players' sprites asked for (when rumble is
  // on) and clears the requests.
  static void CarryOutRumble(IInputDevices& input);
  // The notice of the moment, if any, at the foot of the screen.
  void Draw(Surface& back) const;

  // Whether a notice stands at the foot of the screen now.
  bool Showing() const { return waitingPlayer_ != 0 || int32_t(noticeUntil_ - TickClock) > 0; }
  // The player (1 to 4) whose pulled-out controller holds play; 0 none.
  int WaitingPlayer() const { return waitingPlayer_; }
  const std::string& Notice() const { return notice_; }

  static constexpr uint32_t kNoticeMs = 2500;

 private:
  void Resume();
  std::array<JoystickState, kPadPlaces> last_{};
  std::array<HeldRepeat, kPadPlaces> letterRepeat_{};  // up and down on the password screen
  std::string notice_;
  uint32_t noticeUntil_ = 0;
  int waitingPlayer_ = 0;
};

}  // namespace zmx
