// The players' game controllers on the SDL platform, with SDL's virtual
// joysticks standing in for devices plugged in and pulled out while the game
// runs, and with a controller mapping file in the game folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <filesystem>

#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_input.h"
#include "../test_support.h"
#include "virtual_pads.h"

namespace zmx {
namespace {

class NoSink final : public IEventSink {
 public:
  void KeyDown(uint16_t&) override {}
  void KeyUp(uint16_t&) override {}
  void Activate() override {}
  void Deactivate() override {}
  void CloseRequested() override {}
};

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Real devices would mix into the lists: only SDL's virtual ones count.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
  }
  void TearDown() override {
    pads_.UnplugAll();
    input_.reset();
    SDL_Quit();
    if (!previous_.empty()) std::filesystem::current_path(previous_);
  }

  // Plugs in a virtual device (a named game controller with PlugNamed) and
  // returns its instance id.
  SDL_JoystickID Plug(SDL_JoystickType type) { return SDL_JoystickInstanceID(pads_.Plug(type)); }
  SDL_JoystickID PlugNamed(const char* name) { return SDL_JoystickInstanceID(pads_.PlugController(name)); }
  void Unplug(SDL_JoystickID id) { pads_.Unplug(SDL_JoystickFromInstanceID(id)); }
  SDL_Joystick* Handle(SDL_JoystickID id) { return SDL_JoystickFromInstanceID(id); }
  SdlInput& Input() {
    if (!input_) {
      input_ = std::make_unique<SdlInput>();
      events_ = std::make_unique<SdlEvents>(*input_);
    }
    return *input_;
  }
  // One frame: the event pump, then the joystick query.
  JoystickState Frame() {
    NoSink sink;
    Input();
    events_->Pump(sink);
    return input_->Joystick();
  }
  std::optional<int32_t> ActiveId() { return PlaceId(0); }
  std::optional<int32_t> PlaceId(int place) {
    auto d = Input().PlaceDevice(place);
    return d ? std::optional(d->id) : std::nullopt;
  }

  test::TempFolder folder_;
  std::filesystem::path previous_;
  test::VirtualPads pads_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<SdlEvents> events_;
};

TEST_F(SdlInputTest, AControllerReachesItsPlayerInTheControllerLayout) {
  EXPECT_FALSE(Frame().present);

  const SDL_JoystickID first = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  EXPECT_TRUE(Frame().present);
  EXPECT_EQ(ActiveId(), first);
  ASSERT_TRUE(Input().ActiveDevice()->controller) << "a virtual game controller has SDL's mapping";

  // Its buttons and stick reach the game in the controller layout.
  SDL_JoystickSetVirtualButton(Handle(first), SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickSetVirtualAxis(Handle(first), SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Frame();
  JoystickState j = Frame();
  EXPECT_EQ(j.buttons, 1u << SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(j.x, -1000);
  SDL_JoystickSetVirtualButton(Handle(first), SDL_CONTROLLER_BUTTON_B, 0);
  SDL_JoystickSetVirtualButton(Handle(first), SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
  SDL_JoystickSetVirtualAxis(Handle(first), SDL_CONTROLLER_AXIS_LEFTX, 0);
  Frame();
  j = Frame();
  EXPECT_EQ(j.buttons, 0u);
  EXPECT_EQ(j.y, 1000);

  Unplug(first);
  EXPECT_FALSE(Frame().present);
  EXPECT_EQ(ActiveId(), std::nullopt);
}

TEST_F(SdlInputTest, FourControllersTakePlacesInPlugOrderAndComeBack) {
  const char* names[] = {"Pad One", "Pad Two", "Pad Three", "Pad Four"};
  SDL_JoystickID ids[kPadPlaces];
  for (int p = 0; p < kPadPlaces; ++p) ids[p] = PlugNamed(names[p]);
  Frame();
  for (int p = 0; p < kPadPlaces; ++p) {
    EXPECT_EQ(PlaceId(p), ids[p]) << p;
    EXPECT_EQ(Input().PadName(p), names[p]);
    SDL_JoystickSetVirtualButton(Handle(ids[p]), p, 1);  // A, B, X, Y
  }
  Frame();
  for (int p = 0; p < kPadPlaces; ++p) EXPECT_EQ(Input().Pad(p).buttons, 1u << p) << "each reads its own controller";

  // A fifth waits, and takes the place of the next one pulled out.
  const SDL_JoystickID fifth = PlugNamed("Pad Five");
  Frame();
  for (int p = 0; p < kPadPlaces; ++p) EXPECT_NE(PlaceId(p), fifth);
  Unplug(ids[1]);
  Frame();
  EXPECT_EQ(PlaceId(1), fifth);
  EXPECT_EQ(Input().PadName(1), "Pad Five");

  // Pulled out with none waiting, the place is empty until the next one comes.
  Unplug(fifth);
  Frame();
  EXPECT_FALSE(Input().Pad(1).present);
  EXPECT_EQ(Input().PadName(1), "");
  EXPECT_TRUE(Input().Pad(2).present) << "the others play on";
  const SDL_JoystickID again = PlugNamed("Pad Two");
  Frame();
  EXPECT_EQ(PlaceId(1), again);
  EXPECT_TRUE(Input().Pad(1).present);

  // Claiming a place swaps two controllers; their inputs go with them.
  Input().SwapPads(1, 3);
  Frame();
  EXPECT_EQ(PlaceId(1), ids[3]);
  EXPECT_EQ(PlaceId(3), again);
  EXPECT_EQ(Input().Pad(1).buttons, 1u << 3);
  EXPECT_EQ(Input().Pad(3).buttons, 0u);

  // Rumble reaches the motor of the place's controller only.
  pads_.ClearRumbles();
  Input().Rumble(1, 0x6000, 100);
  ASSERT_EQ(pads_.Rumbles().size(), 1u);
  EXPECT_EQ(pads_.Rumbles()[0], (std::pair<Uint16, Uint16>{0x6000, 0x6000}));
  Input().Rumble(kPadPlaces, 0x6000, 100);  // no such place
  Input().Rumble(-1, 0x6000, 100);
  EXPECT_EQ(pads_.Rumbles().size(), 1u);
}

TEST_F(SdlInputTest, PlainJoystickTakesAPlaceAsControllersDo) {
  const SDL_JoystickID stick = Plug(SDL_JOYSTICK_TYPE_UNKNOWN);
  EXPECT_TRUE(Frame().present);
  ASSERT_EQ(ActiveId(), stick);
  EXPECT_FALSE(Input().ActiveDevice()->controller);
  SDL_JoystickSetVirtualButton(Handle(stick), 3, 1);
  Frame();
  EXPECT_EQ(Frame().buttons, 1u << 3);

  const SDL_JoystickID pad = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  Frame();
  EXPECT_EQ(ActiveId(), stick);
  EXPECT_EQ(PlaceId(1), pad);
  Unplug(stick);
  Frame();
  EXPECT_EQ(ActiveId(), std::nullopt);
  EXPECT_EQ(PlaceId(1), pad);
}

// A gamecontrollerdb.txt in the game folder is read before any device is
// opened: a joystick it describes plays as a controller from the start.
// Lines it cannot use are passed over.
TEST_F(SdlInputTest, MappingFileInTheGameFolderIsLoadedFirst) {
  const SDL_JoystickID stick = Plug(SDL_JOYSTICK_TYPE_UNKNOWN);
  char text[64] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(Handle(stick)), text, sizeof text);
  // Mapping files write the GUID without the name checksum (its bytes 2 and
  // 3), as SDL matches them.
  std::string guid = text;
  ASSERT_EQ(guid.size(), 32u);
  guid.replace(4, 4, "0000");
  folder_.Write("gamecontrollerdb.txt",
                "# made for the test\n"
                "not a mapping at all\n"
                "0123,,platform:Linux,\n" +
                    guid + ",Test Pad,a:b5,b:b6,leftx:a0,lefty:a1,platform:" + SDL_GetPlatform() +
                    ",\n");
  Frame();
  ASSERT_EQ(ActiveId(), stick);
  ASSERT_TRUE(Input().ActiveDevice()->controller) << "the mapping file was not read";
  SDL_JoystickSetVirtualButton(Handle(stick), 6, 1);  // "b" in the file
  Frame();
  EXPECT_EQ(Frame().buttons, 1u << SDL_CONTROLLER_BUTTON_B);
}

TEST_F(SdlInputTest, UnreadableMappingFileLeavesDevicesWorking) {
  static const char kGarbage[] = "\0\xff\xfe garbage,,,\n";
  folder_.Write("gamecontrollerdb.txt", std::string(kGarbage, sizeof kGarbage - 1));
  const SDL_JoystickID pad = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  EXPECT_TRUE(Frame().present);
  EXPECT_EQ(ActiveId(), pad);
}

}  // namespace
}  // namespace zmx
