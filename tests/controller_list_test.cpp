// Which plugged-in device plays in which place, as devices come and go.
#include <gtest/gtest.h>

#include "platform/controller_list.h"

namespace zmx {
namespace {

constexpr InputDevice Pad(int32_t id) { return {id, true}; }
constexpr InputDevice Stick(int32_t id) { return {id, false}; }

using Places = std::array<int32_t, kPadPlaces>;  // instance id per place, -1 free

Places PlacesOf(const ControllerList& list) {
  Places p{};
  // A free place becomes -1 rather than 0, because 0 is a valid instance id, as the "one
  // controller" case shows.
  for (int i = 0; i < kPadPlaces; ++i) p[size_t(i)] = list.AtPlace(i) ? list.AtPlace(i)->id : -1;
  return p;
}

struct Case {
  const char* name;
  std::vector<std::vector<InputDevice>> steps;  // what is attached after each event
  // Kept in plug order and including devices that wait without a place, so it can be longer than
  // kPadPlaces.
  std::vector<InputDevice> devices;             // the list after the last step
  Places places;
};

TEST(ControllerList, DevicesTakePlacesInPlugOrder) {
  // Devices keep their places when others leave; a newcomer takes the lowest free one. With five
  // attached, 5 waits until 2 leaves, then takes place 1, giving 1, 5, 3, 4.
  const std::vector<Case> cases = {
      {"nothing plugged in", {{}}, {}, {-1, -1, -1, -1}},
      {"one controller", {{Pad(0)}}, {Pad(0)}, {0, -1, -1, -1}},
      // The system may list a later device first; the first plugged in stays first.
      {"second controller listed first", {{Pad(3)}, {Pad(7), Pad(3)}}, {Pad(3), Pad(7)}, {3, 7, -1, -1}},
      {"first one pulled out: its place stays free", {{Pad(3)}, {Pad(3), Pad(7)}, {Pad(7)}}, {Pad(7)}, {-1, 7, -1, -1}},
      {"the next one plugged in takes the free place",
       {{Pad(3)}, {Pad(3), Pad(7)}, {Pad(7)}, {Pad(7), Pad(9)}},
       {Pad(7), Pad(9)},
       {9, 7, -1, -1}},
      {"all pulled out", {{Pad(3), Pad(7)}, {}}, {}, {-1, -1, -1, -1}},
      {"plain joysticks take places as controllers do", {{Stick(1)}, {Stick(1), Pad(2)}}, {Stick(1), Pad(2)}, {1, 2, -1, -1}},
      // A mapping added while the game runs turns a joystick into a controller in place.
      {"remapped joystick keeps its place", {{Stick(1), Pad(2)}, {Pad(1), Pad(2)}}, {Pad(1), Pad(2)}, {1, 2, -1, -1}},
      {"repeated id counts once", {{Pad(4), Pad(4)}}, {Pad(4)}, {4, -1, -1, -1}},
      {"a fifth device waits", {{Pad(1), Pad(2), Pad(3), Pad(4), Pad(5)}}, {Pad(1), Pad(2), Pad(3), Pad(4), Pad(5)},
       {1, 2, 3, 4}},
      {"the waiting device takes a place freed later",
       {{Pad(1), Pad(2), Pad(3), Pad(4), Pad(5)}, {Pad(1), Pad(3), Pad(4), Pad(5)}},
       {Pad(1), Pad(3), Pad(4), Pad(5)},
       {1, 5, 3, 4}},
  };
  for (const Case& c : cases) {
    ControllerList list;
    // Sync gets the full set attached at that moment, not the change, and the list works out who
    // came and went from its earlier state.
    for (const auto& attached : c.steps) list.Sync(attached);
    EXPECT_EQ(list.Devices(), c.devices) << c.name;
    EXPECT_EQ(PlacesOf(list), c.places) << c.name;
    // Active follows place 0 even when that is free: with only device 7 left in place 1, there is
    // no active device.
    EXPECT_EQ(list.Active(), list.AtPlace(0)) << c.name;
  }
}

TEST(ControllerList, ClaimSwapsPlacesOrSeatsAWaitingDevice) {
  ControllerList list;
  list.Sync({Pad(1), Pad(2), Pad(3)});
  // Device 3 takes place 0 and device 1 gets place 2 in exchange. Claiming a free place instead
  // leaves the old one empty, which device 4 fills at the next Sync.
  EXPECT_TRUE(list.Claim(3, 0));
  EXPECT_EQ(PlacesOf(list), (Places{3, 2, 1, -1}));
  EXPECT_TRUE(list.Claim(2, 3)) << "a free place";
  EXPECT_EQ(PlacesOf(list), (Places{3, -1, 1, 2}));
  EXPECT_TRUE(list.Claim(2, 3)) << "its own place";
  EXPECT_EQ(PlacesOf(list), (Places{3, -1, 1, 2}));

  list.Sync({Pad(1), Pad(2), Pad(3), Pad(4), Pad(5)});
  EXPECT_EQ(PlacesOf(list), (Places{3, 4, 1, 2}));
  EXPECT_EQ(list.PlaceOf(5), std::nullopt);
  EXPECT_TRUE(list.Claim(5, 2)) << "a waiting device seats itself";
  EXPECT_EQ(PlacesOf(list), (Places{3, 4, 5, 2}));
  EXPECT_EQ(list.PlaceOf(1), std::nullopt) << "the one it displaced waits";

  // An id that is not attached, or a place outside 0 to kPadPlaces - 1, is refused, and the
  // seating must stay exactly as it was.
  for (auto [id, place] : {std::pair{9, 0}, {5, -1}, {5, kPadPlaces}}) {
    EXPECT_FALSE(list.Claim(id, place)) << id << " to " << place;
    EXPECT_EQ(PlacesOf(list), (Places{3, 4, 5, 2}));
  }
}

}  // namespace
}  // namespace zmx
