/*
 * Joins a network session to the game's step-by-step play. Poll moves the session on, sets the
 * game up once the session runs and closes play when it ends. Play asks NextStep for its steps,
 * which first hands in this machine's controls if the session wants them and then returns a step
 * if one is ready. One match at most is held here, and EndNetworkGame drops it and goes back to
 * the menu.
 */
#include "app/net_match.h"

#include <fstream>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/pad_settings.h"
#include "app/screen_modes.h"
#include "app/settings.h"
#include "net/match_record.h"

namespace zmx {

net::INetwork* Network = nullptr;
std::optional<uint32_t> DisturbNetPlayAfterStep;

namespace {

std::unique_ptr<NetMatch>& Current() {
  static std::unique_ptr<NetMatch> match;
  return match;
}

}  // namespace

NetMatch* ActiveNetMatch() { return Current().get(); }
// A match already held is destroyed by the assignment, and its destructor leaves its session.
void SetActiveNetMatch(std::unique_ptr<NetMatch> match) { Current() = std::move(match); }

void EndNetworkGame() {
  if (!ActiveNetMatch()) return;
  ActiveNetMatch()->Leave();
  SetActiveNetMatch(nullptr);
  // The host's wins, difficulty and places were never written: the file's
  // come back.
  LoadSaveSettings(SettingsMode::GameStartLoad);
  Paused = PausedByKey = false;
  PlayOverlay = PlayOverlays::None;
  MenuPage = MenuPages::Main;
  PendingScreenMode = ScreenModes::MainMenu;
}

NetMatch::NetMatch(std::unique_ptr<net::ITransport> transport, net::Session session)
    : transport_(std::move(transport)), session_(std::move(session)) {
  // Copied once here, so setting DisturbNetPlayAfterStep later touches only matches made after
  // that.
  play_.disturbAfterStep = DisturbNetPlayAfterStep;
}

NetMatch::~NetMatch() { session_.Leave(); }

void NetMatch::Poll(uint32_t nowMs) {
  session_.Poll(sessionClock ? sessionClock() : nowMs);
  for (std::string& n : session_.TakeNotices()) messages_.push_back(std::move(n));
  if (!play_.Playing() && session_.GetPhase() == net::Phase::Running) play_.SetUpGame(session_.Settings());
  // endNoted_ lets this run on one tick only. Finish comes last because the message depends on
  // whether play had finished by itself before the session ended.
  if (session_.GetPhase() == net::Phase::Ended && !endNoted_) {
    endNoted_ = true;
    if (session_.GetEndReason() == net::EndReason::Desync) WriteDesyncRecord();
    if (session_.GetEndReason() != net::EndReason::Left && !play_.Finished()) messages_.push_back(session_.EndMessage());
    play_.Finish();
  }
}

// Gives one byte per place, with bit a - 1 set while action a is held: actions 1 and 5 together
// give 1 + 16 = 17. Without focus, and for places past the fourth, the byte stays 0.
std::vector<uint8_t> NetMatch::KeyControls(TMainForm& form, const std::vector<int>& places) const {
  std::vector<uint8_t> out(places.size(), 0);
  IInputDevices& in = form.P.input;
  if (!in.HasFocus()) return out;
  // The i-th player of this machine uses key set i + 1 and controller i.
  for (size_t i = 0; i < places.size() && i < 4; ++i) {
    const JoystickState pad = in.Pad(int(i));
    for (int a = 1; a <= 6; ++a) {
      const int key = ControlKeys[i + 1][size_t(a)];
      const bool held = (key > 0 && in.KeyDown(key)) || PadBindingHeld(pad, PadControls[i][size_t(a - 1)]);
      if (held) out[i] |= uint8_t(1u << (a - 1));
    }
  }
  return out;
}

std::optional<net::StepInput> NetMatch::NextStep(TMainForm& form) {
  if (session_.WantsLocal()) {
    const std::vector<int> places = session_.LocalPlaces();
    session_.SubmitLocal(startMask_.Apply(localControls ? localControls(places) : KeyControls(form, places)));
  }
  return session_.TryStep();
}

void NetMatch::Checkpoint(uint32_t step, uint32_t checksum) { session_.SubmitChecksum(step, checksum); }

void NetMatch::StepsDone() { transport_->Flush(); }

// Only asks the session; Paused itself is not changed here.
void NetMatch::TogglePause() { session_.RequestPause(!Paused); }

void NetMatch::Leave() {
  session_.Leave();
  play_.Finish();
  // Keeps a later Poll from noting this end a second time.
  endNoted_ = true;
}

std::vector<std::string> NetMatch::TakeMessages() { return std::exchange(messages_, {}); }

void NetMatch::WriteDesyncRecord() {
  // A match longer than the kept steps cannot be played again to where it
  // went out of step.
  if (!session_.HistoryComplete()) return;
  net::MatchRecord record;
  record.settings = session_.Settings();
  record.divergedAt = session_.DesyncStep().value_or(0);
  record.steps = session_.History();
  record.checksums = play_.Checksums();
  const std::string name = "netmatch-out-of-step-" + std::to_string(record.divergedAt) + ".zmxnet";
  std::ofstream out(GamePath(name), std::ios::binary);
  out << net::EncodeMatchRecord(record);
  if (out) desyncRecord_ = GamePath(name);
}

}  // namespace zmx
