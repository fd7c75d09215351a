/*
 * Answers keyboard queries from SDL's current state and keeps one open joystick or controller
 * handle for each occupied place. Start runs on the first Pad or SwapPads call, loads the mappings
 * and calls DevicesChanged, which hands the attached devices to devices_; OpenPlaces then makes
 * the handles in open_ match the places assigned there. PadName, PlaceDevice and Rumble only read
 * open_, so they find nothing until Start has succeeded.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/sdl/sdl_keymap.h"
#include "platform/vk.h"

namespace zmx {

namespace {

constexpr const char* kMappingFile = "gamecontrollerdb.txt";

// A missing file is skipped silently; one that SDL can't read is reported and loading goes on.
void AddMappingFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  if (SDL_GameControllerAddMappingsFromFile(file.string().c_str()) < 0)
    std::fprintf(stderr, "zmx: controller mappings in %s not read: %s\n", file.string().c_str(), SDL_GetError());
}

}  // namespace

SdlInput::~SdlInput() {
  // After SDL_Quit the devices are closed already and the handles are gone.
  if (!started_ || SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  // Handles must be closed before their subsystem is shut down.
  for (OpenDevice& d : open_) Close(d);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

// Several scancodes can share one virtual key, and the key counts as down while any of them is
// held: either Shift key answers for vk::Shift.
bool SdlInput::KeyDown(int vk) const {
  // Scancodes of each virtual key, built once.
  static const auto kScancodes = [] {
    std::array<std::array<int, 4>, vk::Count> table{};
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      const int v = VirtualKeyOfScancode(sc);
      if (v <= 0 || v >= vk::Count) continue;
      // Keeps the first four scancodes of a key in ascending order. 0 can mark a free slot because
      // scancode 0 is SDL_SCANCODE_UNKNOWN; vk::Shift ends up with left Shift, right Shift and two
      // zeros.
      for (int& slot : table[size_t(v)])
        if (slot == 0) {
          slot = sc;
          break;
        }
    }
    return table;
  }();
  if (vk <= 0 || vk >= vk::Count) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  // The test against 0 skips free slots, and the one against count keeps the index inside SDL's
  // array.
  for (int sc : kScancodes[size_t(vk)])
    if (sc > 0 && sc < count && state[sc]) return true;
  return false;
}

bool SdlInput::AltDown() const { return (SDL_GetModState() & KMOD_ALT) != 0; }

bool SdlInput::HasFocus() const { return SDL_GetKeyboardFocus() != nullptr; }

void SdlInput::LoadMappings() {
  // SDL_InitSubSystem has read SDL's own mappings and those named by the
  // environment; an installation's file comes next, the player's last.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path archive = "resource.dat";
  if (fs::is_symlink(archive, ec)) {
    const fs::path real = fs::canonical(archive, ec);
    if (!ec) {
      const fs::path shared = real.parent_path() / kMappingFile;
      const fs::path own = fs::absolute(kMappingFile, ec);
      // When both paths name one file, the call at the end loads it, so it is not read twice.
      if (!fs::equivalent(shared, own, ec)) AddMappingFile(shared);
    }
  }
  AddMappingFile(kMappingFile);
}

bool SdlInput::Start() {
  if (started_) return true;
  // A failure is remembered, so later Pad and SwapPads calls return at once instead of
  // initialising SDL again.
  if (startFailed_) return false;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
    startFailed_ = true;
    return false;
  }
  // Must be set before DevicesChanged, which does nothing while it is false.
  started_ = true;
  LoadMappings();
  DevicesChanged();
  return true;
}

void SdlInput::Close(OpenDevice& d) {
  if (d.controller) SDL_GameControllerClose(d.controller);
  else if (d.joystick) SDL_JoystickClose(d.joystick);
  // Puts the id back to -1 and clears both pointers, so closing the same place twice is harmless
  // and OpenPlaces sees it as empty.
  d = OpenDevice{};
}

void SdlInput::DevicesChanged() {
  if (!started_) return;  // Start looks at every device anyway
  std::vector<InputDevice> attached;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    // Device indices shift as devices come and go, so devices are tracked by instance id, which
    // stays the same while one is attached.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id >= 0) attached.push_back({id, SDL_IsGameController(i) == SDL_TRUE});
  }
  devices_.Sync(attached);
  OpenPlaces();
}

void SdlInput::OpenPlaces() {
  const int n = SDL_NumJoysticks();
  for (int place = 0; place < kPadPlaces; ++place) {
    OpenDevice& open = open_[size_t(place)];
    const std::optional<InputDevice> want = devices_.AtPlace(place);
    // Skips places that already match, so other players keep their handles when one device
    // changes. A failed open leaves id -1, so the next call tries again.
    if (want == std::optional(open.device) || (!want && open.device.id < 0)) continue;
    Close(open);
    if (!want) continue;
    // SDL opens by index, so the wanted id is looked up among the current indices; if it has gone,
    // the place stays empty.
    for (int i = 0; i < n; ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) != want->id) continue;
      if (want->controller) open.controller = SDL_GameControllerOpen(i);
      else open.joystick = SDL_JoystickOpen(i);
      if (open.controller || open.joystick) open.device = *want;
      else std::fprintf(stderr, "zmx: cannot open joystick %d: %s\n", int(want->id), SDL_GetError());
      break;
    }
  }
}

std::optional<InputDevice> SdlInput::PlaceDevice(int place) const {
  if (place < 0 || place >= kPadPlaces || open_[size_t(place)].device.id < 0) return std::nullopt;
  return open_[size_t(place)].device;
}

void SdlInput::SwapPads(int a, int b) {
  if (!Start() || a < 0 || b < 0 || a >= kPadPlaces || b >= kPadPlaces || a == b) return;
  const std::optional<InputDevice> da = devices_.AtPlace(a), db = devices_.AtPlace(b);
  // Makes a single claim: a's device for place b or, when a is empty, b's device for place a.
  if (da) devices_.Claim(da->id, b);
  else if (db) devices_.Claim(db->id, a);
  // Handles move with their devices: both places are opened afresh.
  Close(open_[size_t(a)]);
  Close(open_[size_t(b)]);
  OpenPlaces();
}

// An empty result means that nothing is open at the place; an open device without a name is called
// "Controller".
std::string SdlInput::PadName(int place) const {
  if (place < 0 || place >= kPadPlaces) return {};
  const OpenDevice& d = open_[size_t(place)];
  const char* name = d.controller ? SDL_GameControllerName(d.controller) : d.joystick ? SDL_JoystickName(d.joystick) : nullptr;
  if (d.device.id < 0) return {};
  return name && *name ? name : "Controller";
}

void SdlInput::Rumble(int place, uint16_t strength, uint32_t ms) {
  if (place < 0 || place >= kPadPlaces) return;
  const OpenDevice& d = open_[size_t(place)];
  // Devices without motors say so; there is nothing to do about it.
  if (d.controller) SDL_GameControllerRumble(d.controller, strength, strength, ms);
  else if (d.joystick) SDL_JoystickRumble(d.joystick, strength, strength, ms);
}

JoystickState SdlInput::Pad(int place) {
  JoystickState j;
  if (!Start() || place < 0 || place >= kPadPlaces) return j;
  // A device pulled out between two event pumps reads as detached here.
  OpenDevice* d = &open_[size_t(place)];
  if ((d->controller && !SDL_GameControllerGetAttached(d->controller)) ||
      (d->joystick && !SDL_JoystickGetAttached(d->joystick)))
    DevicesChanged();
  // Read only now, because DevicesChanged may have closed or replaced the handles; d itself still
  // points into the fixed array open_.
  _SDL_GameController* const controller = d->controller;
  _SDL_Joystick* const joystick = d->joystick;
  // Maps -32768..32767 to -1000..999: 16384 gives 500, and 32767 gives 999 because the division
  // truncates.
  auto scale = [](int v) { return v * 1000 / 32768; };
  if (controller) {
    j.present = true;
    j.x = scale(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    j.y = scale(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    // A pressed D-pad direction overrides the stick with full deflection; if opposite directions
    // are held, right and down win, being tested last.
    if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) j.x = -1000;
    if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) j.x = 1000;
    if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP)) j.y = -1000;
    if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) j.y = 1000;
    // SDL's button number is the bit number, so A is bit 0 and B is bit 1. The loop stops before
    // the D-pad, which is already in x and y.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_DPAD_UP && b < 32; ++b)
      if (SDL_GameControllerGetButton(controller, SDL_GameControllerButton(b))) j.buttons |= 1u << b;
  } else if (joystick) {
    j.present = true;
    if (SDL_JoystickNumAxes(joystick) > 0) j.x = scale(SDL_JoystickGetAxis(joystick, 0));
    if (SDL_JoystickNumAxes(joystick) > 1) j.y = scale(SDL_JoystickGetAxis(joystick, 1));
    if (SDL_JoystickNumAxes(joystick) > 2) j.z = scale(SDL_JoystickGetAxis(joystick, 2));
    const int n = SDL_JoystickNumButtons(joystick);
    // Buttons past the 32nd are dropped, since 1u cannot be shifted that far.
    for (int b = 0; b < n && b < 32; ++b)
      if (SDL_JoystickGetButton(joystick, b)) j.buttons |= 1u << b;
  }
  return j;
}

}  // namespace zmx

namespace zmx {

std::string SdlInput::ClipboardText() const {
  // SDL's clipboard calls need the video subsystem, so without it the text reads as empty.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return {};
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  std::string out(text);
  // The string is SDL's allocation and has to go back through SDL_free once copied.
  SDL_free(text);
  return out;
}

}  // namespace zmx
