/*
 * Holds the controller bindings and the rumble switch, and turns them into config lines and back.
 * ApplyPadSetting changes only the values a line gives, so the defaults must be in place before it
 * runs.
 */
#include "app/pad_settings.h"

#include <ostream>
#include <string>

#include "app/settings.h"

namespace zmx {

std::array<PadActionBindings, kPadPlaces> PadControls;
bool rumbleEnabled = true;

void SetDefaultPadControls() { PadControls.fill(kDefaultPadBindings); }

void SetDefaultPadSettings() {
  SetDefaultPadControls();
  rumbleEnabled = true;
}

bool ApplyPadSetting(std::string_view key, std::string_view value) {
  if (key == "rumble") {
    // A value that is no number changes nothing, yet the key still counts as taken.
    if (auto v = ParseDecimal(value)) rumbleEnabled = *v != 0;
    return true;
  }
  if (key.size() != 4 || key.substr(0, 3) != "pad") return false;
  const int player = key[3] - '0';
  if (player < 1 || player > kPadPlaces) return false;
  // Fields one by one, as the key lines are read: a bad field leaves its action as it was.
  size_t start = 0;
  // With "5,99,7" up becomes 5, down keeps its binding because 99 is above the limit, left becomes
  // 7 and the other three stay.
  for (int a = 0; a < kPadActions; ++a) {
    const size_t comma = value.find(',', start);
    const std::string_view field = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
    if (auto v = ParseDecimal(TrimBlanks(field)); v && *v >= 0 && *v <= kPadBindingMax)
      PadControls[size_t(player - 1)][size_t(a)] = *v;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

void WritePadSettings(std::ostream& out) {
  for (int p = 0; p < kPadPlaces; ++p) {
    if (PadControls[size_t(p)] == kDefaultPadBindings) continue;
    out << "pad" << p + 1 << '=';
    for (int a = 0; a < kPadActions; ++a) out << (a > 0 ? "," : "") << PadControls[size_t(p)][size_t(a)];
    out << '\n';
  }
  if (!rumbleEnabled) out << "rumble=0\n";
}

}  // namespace zmx
