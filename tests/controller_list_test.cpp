// Which plugged-in device plays as player 1, as devices come and go.
#include <gtest/gtest.h>

#include "platform/controller_list.h"

namespace zmx {
namespace {

constexpr InputDevice Pad(int32_t id) { return {id, true}; }
constexpr InputDevice Stick(int32_t id) { return {id, false}; }

struct Case {
  const char* name;
  std::vector<std::vector<InputDevice>> steps;  // what is attached after each event
  std::vector<InputDevice> devices;             // the list after the last step
  std::optional<InputDevice> active;
};

TEST(ControllerList, FollowsPlugOrderAndPrefersControllers) {
  const std::vector<Case> cases = {
      {"nothing plugged in", {{}}, {}, std::nullopt},
      {"one controller", {{Pad(0)}}, {Pad(0)}, Pad(0)},
      // The system may list a later device first; the first plugged in stays first.
      {"second controller listed first", {{Pad(3)}, {Pad(7), Pad(3)}}, {Pad(3), Pad(7)}, Pad(3)},
      {"first one pulled out", {{Pad(3)}, {Pad(3), Pad(7)}, {Pad(7)}}, {Pad(7)}, Pad(7)},
      {"plugged back in: now last", {{Pad(3)}, {Pad(3), Pad(7)}, {Pad(7)}, {Pad(7), Pad(9)}}, {Pad(7), Pad(9)},
       Pad(7)},
      {"all pulled out", {{Pad(3), Pad(7)}, {}}, {}, std::nullopt},
      {"plain joystick alone plays", {{Stick(1)}}, {Stick(1)}, Stick(1)},
      {"a controller beats an earlier joystick", {{Stick(1)}, {Stick(1), Pad(2)}}, {Stick(1), Pad(2)}, Pad(2)},
      {"joystick takes over when the controller goes", {{Stick(1), Pad(2)}, {Stick(1)}}, {Stick(1)}, Stick(1)},
      // A mapping added while the game runs turns a joystick into a controller in place.
      {"remapped joystick keeps its place", {{Stick(1), Pad(2)}, {Pad(1), Pad(2)}}, {Pad(1), Pad(2)}, Pad(1)},
      {"repeated id counts once", {{Pad(4), Pad(4)}}, {Pad(4)}, Pad(4)},
  };
  for (const Case& c : cases) {
    ControllerList list;
    for (const auto& attached : c.steps) list.Sync(attached);
    EXPECT_EQ(list.Devices(), c.devices) << c.name;
    EXPECT_EQ(list.Active(), c.active) << c.name;
  }
}

}  // namespace
}  // namespace zmx
