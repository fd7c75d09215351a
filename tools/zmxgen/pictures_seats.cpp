// Who plays each place: the row of the control set-up screen that chooses
// keys or a computer player of a skill, and the badge that marks a computer
// player on the boards and the results.
#include <string>

#include "assets.h"
#include "style.h"

namespace zmx::gen {

namespace {

// The slot of place p on the set-up screens, as the key table's columns.
int SlotCentre(int p) { return 110 * p + 74 - 61; }

// A small chip: the computer's sign.
void Chip(Canvas& c, const Art& a, float x, float y, float s, Col body) {
  for (int i = 0; i < 3; ++i) {
    c.FillRect(int(x - 2), int(y + 2 + i * 3 * s / 2), int(s * 1.0f + 4), 1, a.ink);
    c.FillRect(int(x + 2 + i * 3 * s / 2), int(y - 2), 1, int(s + 4), a.ink);
  }
  c.Fill(RoundRect(x - 0.5f, y - 0.5f, s + 1, s + 1, 2), a.ink);
  c.Fill(RoundRect(x, y, s, s, 1.5f), LinearV(Shade(body, 1.3f), Shade(body, 0.7f), y, y + s));
  c.Fill(RoundRect(x + s * 0.3f, y + s * 0.3f, s * 0.4f, s * 0.4f, 1), Col{0, 0, 0, 0.45f});
}

Image WhoPlaysStrip(const Art& a) {
  Canvas c(528, 48);
  DialogPanel(c, a, 0, 0, 520, 46);
  LabelText(c, a, "WHO", 12, 8, 1);
  LabelText(c, a, "PLAYS", 12, 20, 1);
  for (int p = 1; p <= 4; ++p) c.Fill(RoundRect(float(SlotCentre(p) - 48), 8, 96, 30, 5), Col{0, 0, 0, 0.35f});
  return Finish(c.image(), Key::Magenta);
}

// Frames 0 keys, 1 easy, 2 normal, 3 hard, 96 x 30 each.
Image WhoKinds(const Art& a) {
  const char* words[4] = {"KEYS", "EASY", "NORMAL", "HARD"};
  const Col colours[4] = {a.lavender, Hex(0x5AE07A), a.amberTop, a.red};
  Canvas c(96 * 4, 30);
  for (int f = 0; f < 4; ++f) {
    const int x0 = 96 * f;
    if (f == 0) {
      ColourText(c, a, words[f], CentredX(a, words[f], x0 + 48, 2), CapTop(15, 2), 2, colours[f]);
      continue;
    }
    Chip(c, a, float(x0 + 6), 10, 10, colours[f]);
    ColourText(c, a, words[f], CentredX(a, words[f], x0 + 56, 2), CapTop(15, 2), 2, colours[f]);
  }
  return Finish(c.image(), Key::Magenta);
}

// "CPU" on a dark plate with a teal rim, 24 x 13.
Image ComputerBadge(const Art& a) {
  Canvas c(24, 13);
  c.Fill(RoundRect(0, 0, 24, 13, 3), a.ink);
  c.Fill(RoundRect(1, 1, 22, 11, 2.5f), LinearV(a.tealDark, Shade(a.tealDark, 0.6f), 1, 12));
  ColourText(c, a, "CPU", 12 - a.font.Width("CPU", 1) / 2, 2, 1, a.white, 0);
  return Finish(c.image(), Key::Magenta);
}

}  // namespace

void DrawSeatPictures(AssetWriter& out, const Art& a) {
  out.Picture("who_plays", WhoPlaysStrip(a), Key::Magenta, 0, 0, {"pack_keyboard"});
  out.Picture("who_kinds", WhoKinds(a), Key::Magenta, 96, 30, {"pack_keyboard"});
  out.Picture("cpu_mark", ComputerBadge(a), Key::Magenta, 0, 0,
              {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4", "pack_stage5", "pack_stage6",
               "pack_stage7", "pack_stage8"});
}

}  // namespace zmx::gen
