// zmx_scripted_game: the game on the SDL platform, as zmx runs it, with a
// scripted player at the keyboard instead of a person. The sound tests start
// it under SDL's dummy video and disk audio drivers and listen to what it
// plays.
//
//     zmx_scripted_game SCRIPT
//
// SCRIPT is one of the named scripts below. The exit status is the game's,
// or 3 when the game never reached a state the script waits for.
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/game_state.h"
#include "app/main_form.h"
#include "audio/mixer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/vk.h"
#include "world/player_state.h"

namespace zmx {
namespace {

using Clock = std::chrono::steady_clock;

// One step of a script. A step runs once it is reached and, for waits,
// holds the script until its time has passed or its condition holds.
struct Step {
  enum class Kind { Wait, Until, Press, Release, Stall, Close };
  Kind kind = Kind::Wait;
  int ms = 0;                   // Wait, Stall: how long; Until: the time-out
  int key = 0;                  // Press, Release
  std::function<bool()> ready;  // Until
  std::string what;             // Until: named in the time-out message
};

using Script = std::vector<Step>;

Step MakeStep(Step::Kind kind, int ms = 0, int key = 0) {
  Step step;
  step.kind = kind;
  step.ms = ms;
  step.key = key;
  return step;
}
Step Wait(int ms) { return MakeStep(Step::Kind::Wait, ms); }
Step Stall(int ms) { return MakeStep(Step::Kind::Stall, ms); }
Step Close() { return MakeStep(Step::Kind::Close); }
Step Until(std::string what, std::function<bool()> ready, int timeoutMs) {
  Step step = MakeStep(Step::Kind::Until, timeoutMs);
  step.ready = std::move(ready);
  step.what = std::move(what);
  return step;
}
void Tap(Script& s, int key, int holdMs = 80) {
  s.push_back(MakeStep(Step::Kind::Press, 0, key));
  s.push_back(Wait(holdMs));
  s.push_back(MakeStep(Step::Kind::Release, 0, key));
}

// True while any effect copy is still being mixed (copies are numbered
// from 0 as they are made). Waiting on it rather than on the clock keeps a
// busy machine, whose sound thread runs late, from closing the game over
// the end of a sound.
bool AnyEffectPlaying(const ISoundDevice& sound) {
  for (int copy = 0; copy < 1024; ++copy)
    if (sound.EffectCopyPlaying(copy)) return true;
  return false;
}

// The script's end: the sounds started have played out, the device has
// passed them on, and the game closes.
void EndWhenQuiet(Script& s, const ISoundDevice& sound) {
  s.push_back(Until("every effect played out", [&sound] { return !AnyEffectPlaying(sound); }, 8000));
  s.push_back(Wait(400));
  s.push_back(Close());
}

// Two seconds of menu music; a 300 ms stall of the game thread at the worst
// moment, when the device holds the least music it is ever left with; more
// music; then four moves of the menu pointer (each plays its click twice at
// once).
Script MenuClicks(const ISoundDevice& sound) {
  Script s{Wait(2000),
           Until("a short music queue",
                 [&sound] { return sound.QueuedMusicFrames() < kMusicLeadFrames + kSoundRate / 40; }, 3000),
           Stall(300), Wait(1400)};
  for (int key : {vk::Down, vk::Up, vk::Down, vk::Up}) {
    Tap(s, key);
    s.push_back(Wait(420));
  }
  s.push_back(Wait(800));
  s.push_back(Close());
  return s;
}

// A story game for one player, who lays a bomb on the start cell and stands
// on it: the blast and the player's death sound together over the music.
Script BlastAndDeath(const ISoundDevice& sound) {
  Script s{Wait(1500)};
  Tap(s, vk::Return);  // story game
  s.push_back(Wait(500));
  Tap(s, vk::Return);  // one player
  s.push_back(Until(
      "play",
      [] {
        return ScreenMode == ScreenModes::Play && StagePhase == StagePhases::Running &&
               PlayOverlay == PlayOverlays::None;
      },
      20000));
  s.push_back(Wait(800));
  Tap(s, vk::Space, 100);
  s.push_back(Until("death of player 1", [] { return PlayerAlive[1] == 0; }, 5000));
  s.push_back(Wait(1500));  // the death sound follows the death
  EndWhenQuiet(s, sound);
  return s;
}

// The password screen over the menu music: a code that is refused (the
// death sound), then one that is taken (the bonus sound).
Script PasswordSounds(const ISoundDevice& sound) {
  Script s{Wait(1500)};
  for (int k = 0; k < 3; ++k) {
    Tap(s, vk::Down);  // to PASSWORD
    s.push_back(Wait(150));
  }
  Tap(s, vk::Return);
  s.push_back(Until("the password screen", [] { return ScreenMode == ScreenModes::Password; }, 5000));
  s.push_back(Wait(1500));
  Tap(s, vk::KeyA + ('X' - 'A'));
  s.push_back(Wait(100));
  Tap(s, vk::Return);  // refused
  s.push_back(Wait(1800));
  for (char c : std::string("FAXXDDRHLQ")) {  // story stage 3
    Tap(s, vk::KeyA + (c - 'A'), 40);
    s.push_back(Wait(40));
  }
  Tap(s, vk::Return);  // taken
  s.push_back(Wait(1500));
  EndWhenQuiet(s, sound);
  return s;
}

// The keyboard and the window events of the SDL platform, with the
// script's key presses added; the script runs at each pump of the message
// loop, on the game's thread.
class ScriptedKeyboard final : public IEventSource, public IInputDevices {
 public:
  ScriptedKeyboard(IEventSource& events, IInputDevices& input, Script script)
      : events_(events), input_(input), script_(std::move(script)) {}

  void Pump(IEventSink& sink) override {
    events_.Pump(sink);
    Advance(sink);
  }
  bool KeyDown(int key) const override { return held_.count(key) != 0 || input_.KeyDown(key); }
  bool AltDown() const override { return input_.AltDown(); }
  JoystickState Joystick() override { return input_.Joystick(); }
  // The scripted keyboard is the window's: it has the focus.
  bool HasFocus() const override { return true; }

  bool TimedOut() const { return timedOut_; }

 private:
  void Advance(IEventSink& sink) {
    while (next_ < script_.size() && !closing_) {
      const Step& step = script_[next_];
      const Clock::time_point now = Clock::now();
      if (!started_) {
        started_ = true;
        since_ = now;
      }
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - since_).count();
      switch (step.kind) {
        case Step::Kind::Wait:
          if (elapsed < step.ms) return;
          break;
        case Step::Kind::Until:
          if (!step.ready()) {
            if (elapsed < step.ms) return;
            std::fprintf(stderr, "zmx_scripted_game: no %s after %d ms\n", step.what.c_str(), step.ms);
            timedOut_ = true;
            closing_ = true;
            sink.CloseRequested();
            return;
          }
          break;
        case Step::Kind::Press: {
          held_.insert(step.key);
          uint16_t key = uint16_t(step.key);
          sink.KeyDown(key);
          break;
        }
        case Step::Kind::Release: {
          held_.erase(step.key);
          uint16_t key = uint16_t(step.key);
          sink.KeyUp(key);
          break;
        }
        case Step::Kind::Stall: std::this_thread::sleep_for(std::chrono::milliseconds(step.ms)); break;
        case Step::Kind::Close:
          closing_ = true;
          sink.CloseRequested();
          break;
      }
      ++next_;
      since_ = Clock::now();
    }
  }

  IEventSource& events_;
  IInputDevices& input_;
  Script script_;
  size_t next_ = 0;
  bool started_ = false;
  bool closing_ = false;
  bool timedOut_ = false;
  Clock::time_point since_;
  std::set<int> held_;
};

}  // namespace
}  // namespace zmx

int main(int argc, char** argv) {
  const std::map<std::string, std::function<zmx::Script(const zmx::ISoundDevice&)>> scripts = {
      {"menu_clicks", zmx::MenuClicks},
      {"blast_and_death", zmx::BlastAndDeath},
      {"password_sounds", zmx::PasswordSounds}};
  const auto found = argc == 2 ? scripts.find(argv[1]) : scripts.end();
  if (found == scripts.end()) {
    std::fprintf(stderr, "usage: zmx_scripted_game menu_clicks|blast_and_death|password_sounds\n");
    return 2;
  }
  zmx::SdlPlatform sdl;
  zmx::Platform& real = sdl.Get();
  zmx::ScriptedKeyboard keyboard(real.events, real.input, found->second(real.sound));
  zmx::Platform scripted{real.clock,      real.display,        keyboard,     keyboard,
                         real.messageBox, real.instanceMarker, real.program, real.sound};
  const int status = zmx::RunGame(scripted);
  return keyboard.TimedOut() ? 3 : status;
}
