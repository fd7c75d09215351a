#include "app/pad_commands.h"

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/net_match.h"
#include "app/pad_settings.h"
#include "flow/network_screen.h"
#include "flow/pad_setup.h"
#include "platform/input_state_set.h"
#include "platform/text.h"
#include "platform/vk.h"
#include "world/rumble_requests.h"

namespace zmx {

namespace {

bool Pressed(const JoystickState& now, const JoystickState& before, int button) {
  return now.present && before.present && ((now.buttons & ~before.buttons) >> button) & 1u;
}

bool Playing() { return ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Running; }

}  // namespace

void PadCommands::Tick(TMainForm& form) {
  IInputDevices& input = form.P.input;
  if (waitingPlayer_ != 0 && !(Playing() && Paused)) waitingPlayer_ = 0;
  for (int place = 0; place < kPadPlaces; ++place) {
    const JoystickState now = input.Pad(place);
    const JoystickState before = last_[size_t(place)];
    last_[size_t(place)] = now;
    const int player = place + 1;
    if (now.present && !before.present) {
      notice_ = "Player " + std::to_string(player) + ": " + input.PadName(place);
      noticeUntil_ = TickClock + kNoticeMs;
      if (waitingPlayer_ == player) Resume();
      continue;
    }
    // In a network match a pause is every machine's (and a record's pauses
    // are its own): a lost controller does not pause this one alone.
    const LockstepPlay* lockstep = ActiveLockstepPlay();
    if (!now.present && before.present && Playing() && player <= PlayerCount && PlayOverlay == PlayOverlays::None &&
        !(lockstep && lockstep->Playing())) {
      if (!Paused) {
        Paused = true;
        PauseStart = TickClock;
        PausedByKey = true;
      }
      waitingPlayer_ = player;
      continue;
    }
    if (ScreenMode == ScreenModes::ControlSetup) {
      bool taken = false;
      for (int b = 1; b <= kPadBindingMax && !taken; ++b)
        if (PadBindingHeld(now, b) && !PadBindingHeld(before, b)) taken = ControlSetupPadPress(input, place, b);
      if (taken) {
        // A claim swaps controllers between places: what each place holds
        // now is its new starting point, so a held button is no new press.
        for (int q = 0; q < kPadPlaces; ++q) last_[size_t(q)] = input.Pad(q);
        return;
      }
    }
    // Up or down held, followed on every screen so that a direction held
    // into the password screen offers nothing until it repeats.
    const int direction = PadBindingHeld(now, kPadUp) ? kPadUp : PadBindingHeld(now, kPadDown) ? kPadDown : 0;
    const int letterMove = letterRepeat_[size_t(place)].Acts(direction, TickClock) ? direction : 0;
    uint16_t key = 0;
    if (ScreenMode == ScreenModes::Password) {
      // The password screen: up and down offer the letters in turn, A types
      // the one offered, B takes the last letter back (and leaves the screen
      // when there is none), Start enters the password.
      // A held direction goes on offering letters, as held keys repeat.
      if (letterMove) PadPasswordLetter = (PadPasswordLetter + (letterMove == kPadUp ? 25 : 1)) % 26;
      if (Pressed(now, before, kPadButtonA)) key = uint16_t(vk::KeyA + PadPasswordLetter);
      else if (Pressed(now, before, kPadButtonB)) key = TypedPassword.empty() ? vk::Escape : vk::Back;
      else if (Pressed(now, before, kPadButtonStart)) key = vk::Return;
    }
    if (ScreenMode == ScreenModes::Network) {
      for (int b = 1; b <= kPadBindingMax && key == 0; ++b)
        if (PadBindingHeld(now, b) && !PadBindingHeld(before, b)) key = NetworkScreenPadKey(b);
    }
    if (key != 0) {
      // taken above
    } else if (Pressed(now, before, kPadButtonBack)) key = vk::Escape;
    else if (Pressed(now, before, kPadButtonStart) && Playing()) key = vk::Pause;
    else if (Pressed(now, before, kPadButtonB) && ScreenMode != ScreenModes::Play &&
             !(ScreenMode == ScreenModes::MainMenu && MenuPage == MenuPages::Main))
      key = vk::Escape;
    if (key != 0) form.FormKeyDown(key);
    if (form.Closed()) return;
  }
}

bool PadCommands::TakeKey() {
  if (waitingPlayer_ == 0) return false;
  Resume();
  return true;
}

void PadCommands::Resume() {
  waitingPlayer_ = 0;
  noticeUntil_ = TickClock;
  if (Playing() && Paused) Paused = PausedByKey = false;
}

void PadCommands::CarryOutRumble(IInputDevices& input) {
  for (int p = 1; p <= kPadPlaces; ++p) {
    const RumbleKind kind = RumbleRequests[size_t(p)];
    RumbleRequests[size_t(p)] = RumbleKind::None;
    if (!rumbleEnabled || kind == RumbleKind::None) continue;
    if (kind == RumbleKind::Death) input.Rumble(p - 1, kRumbleDeathStrength, kRumbleDeathMs);
    else input.Rumble(p - 1, kRumbleFlameStrength, kRumbleFlameMs);
  }
}

void PadCommands::Draw(Surface& back) const {
  std::string text;
  if (waitingPlayer_ != 0)
    text = "Player " + std::to_string(waitingPlayer_) + ": controller out - plug one in or press a key";
  else if (int32_t(noticeUntil_ - TickClock) > 0)
    text = notice_;
  if (text.empty()) return;
  constexpr int kSize = 10;
  const int x = (640 - TextWidth(text, kSize)) / 2;
  TextOut(back, x + 1, 447, text, Rgb(0, 0, 0), kSize);
  TextOut(back, x, 446, text, Rgb(255, 255, 160), kSize);
}

}  // namespace zmx
