#pragma once
// A platform without a display: a virtual clock that the caller advances,
// injected keys and input states, a readable back buffer, recorded message
// boxes and a silent sound device. Deterministic.
#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/controller_list.h"
#include "platform/headless/headless_sound_device.h"
#include "platform/platform.h"
#include "platform/soft_quad_renderer.h"

namespace zmx {

class HeadlessClock final : public IClock {
 public:
  uint32_t now = 0;
  // Milliseconds the clock moves on by itself at every read (0: stands still).
  uint32_t autoAdvance = 0;
  uint32_t TickCount() override {
    const uint32_t t = now;
    now += autoAdvance;
    return t;
  }
  void SleepMs(uint32_t ms) override {
    now += ms;
    slept += ms;
  }
  uint64_t slept = 0;
};

class HeadlessDisplay final : public IDisplay {
 public:
  explicit HeadlessDisplay(HeadlessClock& clock) : clock_(clock) {}
  bool Open(const DisplayOptions& options) override {
    if (failOpen) return false;
    open = true;
    lastOptions = options;
    ++openCount;
    return true;
  }
  void Close() override { open = false; }
  void SetFullScreen(bool on) override {
    lastOptions.fullscreen = on;
    ++fullScreenChanges;
  }
  int fullScreenChanges = 0;
  bool CanDraw() const override { return open && canDraw; }
  // The software quad device, there while the display is open for mode3d.
  IQuadRenderer* QuadRenderer() override { return open && lastOptions.mode3d ? &quads : nullptr; }
  SoftwareQuadRenderer quads;
  void Present(const Surface& backBuffer) override {
    shown = backBuffer;
    ++presents;
    // A present that waits for the vertical blank takes one refresh period.
    if (lastOptions.waitVBlank) clock_.now += vblankMs;
  }
  // Presents as Present does, counted apart as well.
  void PresentAgain(const Surface& backBuffer) override {
    ++repeats;
    Present(backBuffer);
  }
  uint64_t repeats = 0;  // presents of a frame the game vouched unchanged
  bool open = false, canDraw = true, failOpen = false;
  int openCount = 0;
  uint64_t presents = 0;
  DisplayOptions lastOptions;
  Surface shown;  // the last presented frame
  uint32_t vblankMs = 16;

 private:
  HeadlessClock& clock_;
};

struct HeadlessEvent {
  enum Kind { KeyDown, KeyUp, Activate, Deactivate, Close, MouseMove, MouseDown } kind;
  uint16_t key = 0;  // the key; for MouseDown the button
  int x = 0, y = 0;  // the mouse's pixel of the picture
};

class HeadlessInput final : public IInputDevices, public IEventSource {
 public:
  // Presses a key: the key-down event is delivered at the next pump and the
  // key reads as held until Release.
  void Press(int vk) {
    queue.push_back({HeadlessEvent::KeyDown, uint16_t(vk)});
    held.insert(vk);
  }
  void Release(int vk) {
    queue.push_back({HeadlessEvent::KeyUp, uint16_t(vk)});
    held.erase(vk);
  }
  void Tap(int vk) {
    Press(vk);
    Release(vk);
  }
  void Push(HeadlessEvent e) { queue.push_back(e); }
  // The mouse moves to pixel (x, y) of the picture; a button goes down there.
  void MoveMouse(int x, int y) { queue.push_back({HeadlessEvent::MouseMove, 0, x, y}); }
  void Click(int x, int y, int button = 1) {
    MoveMouse(x, y);
    queue.push_back({HeadlessEvent::MouseDown, uint16_t(button), x, y});
  }

  bool KeyDown(int vk) const override { return held.count(vk) != 0; }
  bool AltDown() const override { return alt; }
  JoystickState Joystick() override { return joystick; }
  bool HasFocus() const override { return focus; }
  // Place 0 is `joystick`; places 1 to 3 are pads[1] to pads[3].
  JoystickState Pad(int place) override {
    if (place == 0) return joystick;
    return place > 0 && place < kPadPlaces ? pads[size_t(place)] : JoystickState{};
  }
  std::string PadName(int place) const override {
    const bool there = place == 0 ? joystick.present : place > 0 && place < kPadPlaces && pads[size_t(place)].present;
    return there ? padNames[size_t(place)] : std::string();
  }
  void SwapPads(int a, int b) override {
    if (a < 0 || b < 0 || a >= kPadPlaces || b >= kPadPlaces) return;
    pads[0] = joystick;
    std::swap(pads[size_t(a)], pads[size_t(b)]);
    std::swap(padNames[size_t(a)], padNames[size_t(b)]);
    joystick = pads[0];
    pads[0] = JoystickState{};
  }
  void Rumble(int place, uint16_t strength, uint32_t ms) override { rumbles.push_back({place, strength, ms}); }
  std::string ClipboardText() const override { return clipboard; }
  void Pump(IEventSink& sink) override;

  std::deque<HeadlessEvent> queue;
  std::set<int> held;
  bool alt = false, focus = true;
  JoystickState joystick;
  std::array<JoystickState, kPadPlaces> pads{};  // [0] unused: see joystick
  std::array<std::string, kPadPlaces> padNames{"Pad 1", "Pad 2", "Pad 3", "Pad 4"};
  struct RumbleCall {
    int place;
    uint16_t strength;
    uint32_t ms;
    bool operator==(const RumbleCall&) const = default;
  };
  std::vector<RumbleCall> rumbles;
  std::string clipboard;  // what a paste reads
};

class HeadlessMessageBox final : public IMessageBox {
 public:
  void ShowError(const std::string& caption, const std::string& text) override {
    shown.push_back(caption + ": " + text);
  }
  std::vector<std::string> shown;
};

// Markers live in one process-wide registry, so two forms in one test see
// each other's marker as another instance would.
class HeadlessInstanceMarker final : public IInstanceMarker {
 public:
  bool Exists(const std::string& name) override;
  bool Add(const std::string& name) override;
  bool Remove(const std::string& name) override;
  static void ClearAll();
};

class HeadlessProgram final : public IProgram {
 public:
  std::string version = "1.0.0.1";
  int restarts = 0;
  std::string FileVersion() override { return version; }
  bool StartSelf() override {
    ++restarts;
    return true;
  }
};

struct HeadlessPlatform {
  HeadlessClock clock;
  HeadlessDisplay display{clock};
  HeadlessInput input;
  HeadlessMessageBox messageBox;
  HeadlessInstanceMarker instanceMarker;
  HeadlessProgram program;
  HeadlessSoundDevice sound;
  Platform platform{clock, display, input, input, messageBox, instanceMarker, program, sound};
};

}  // namespace zmx
